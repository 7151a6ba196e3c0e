// Text of old single-byte and Asian encodings to UTF-8 through glibc's
// iconv. The encodings are named by their old numbers; a byte the source
// encoding cannot map becomes U+FFFD (the fallback), so only an unknown
// encoding, a text too long to convert or a failing converter is an error.

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "zel/charset.h"
#include "zel/fontinfo.h"
#include "zel/post.h"
#include "zel/sysmem.h"

namespace {

// The longest text converted: four output bytes per input byte must stay
// well inside memory and inside a long.
constexpr long kMaxTextBytes = 256L << 20;
constexpr long kUnknownEncoding = -1;

struct Encoding {
  long number;
  const char *iconvName;
};

// The old encoding numbers and glibc's names for them.
constexpr Encoding kEncodings[] = {
    {0, "MACINTOSH"},           {1, "SHIFT_JIS"},     {2, "BIG5"},        {3, "EUC-KR"},
    {7, "MAC-CYRILLIC"},        {25, "GB2312"},       {29, "MAC-CENTRALEUROPE"},
    {37, "MAC-IS"},             {152, "MACUKRAINIAN"}, {0x0201, "ISO-8859-1"}, {0x0500, "CP1252"},
    {0x0501, "CP1250"},         {0x0502, "CP1251"},   {0x0503, "CP1253"}, {0x0504, "CP1254"},
    {0x0505, "CP1255"},         {0x0506, "CP1256"},   {0x0507, "CP1257"}, {0x0508, "CP1258"},
    {0x0A01, "SHIFT_JIS"},      {0x0A03, "BIG5"},     {0x08000100, "UTF-8"}, {0x08000103, "UTF-8"},
};

const char *iconvName(long number) {
  for (const Encoding &e : kEncodings)
    if (e.number == number) return e.iconvName;
  return nullptr;
}

// Converts into out (capacity bytes); the count written, or -1.
long convert(iconv_t cd, const char *text, long length, char *out, long capacity) {
  static const char kReplacement[] = "\xEF\xBF\xBD";
  char *in = const_cast<char *>(text);
  size_t inLeft = (size_t)length, outLeft = (size_t)capacity;
  char *to = out;
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &to, &outLeft) != (size_t)-1) break;
    if ((errno != EILSEQ && errno != EINVAL) || outLeft < 3) return -1;
    std::memcpy(to, kReplacement, 3);
    to += 3;
    outLeft -= 3;
    ++in;
    --inLeft;
  }
  if (iconv(cd, nullptr, nullptr, &to, &outLeft) == (size_t)-1) return -1;
  return (long)(to - out);
}

}  // namespace

extern "C" {

t_zel_err fontinfo_convert(t_object *x, const char *text, long length, long encoding, char **out) {
  if (!out) return KERR_BADPTR;
  *out = nullptr;
  const char *name = iconvName(encoding);
  if (!text || length < 0 || length > kMaxTextBytes || !name) {
    const long code = name ? KERR_GENERIC : kUnknownEncoding;
    object_error(x, "error %ld converting text", code);
    return (t_zel_err)code;
  }
  iconv_t cd = iconv_open("UTF-8", name);
  if (cd == (iconv_t)-1) {
    object_error(x, "error %ld converting text", (long)KERR_GENERIC);
    return KERR_GENERIC;
  }
  const long capacity = length * 4 + 4;  // bounded by kMaxTextBytes
  auto *buffer = static_cast<char *>(sysmem_newptr((t_ptr_size)capacity + 1));
  const long written = buffer ? convert(cd, text, length, buffer, capacity) : -1;
  iconv_close(cd);
  if (written < 0) {
    sysmem_freeptr(buffer);
    const long code = buffer ? KERR_GENERIC : KERR_OUTOFMEM;
    object_error(x, "error %ld converting text", code);
    return (t_zel_err)code;
  }
  buffer[written] = 0;
  auto *result = static_cast<char *>(sysmem_newptr((t_ptr_size)written + 1));
  if (!result) {
    *out = buffer;  // the larger block still holds the text
    return KERR_NONE;
  }
  std::memcpy(result, buffer, (size_t)written + 1);
  sysmem_freeptr(buffer);
  *out = result;
  return KERR_NONE;
}

void fontinfo_reconverthandle(t_object *x, t_handle handle, long encoding) {
  if (!handle) return;
  sysmem_lockhandle(handle, 1);
  t_ptr_size legacyLength = 0;
  char *legacy = *handle ? charset_utf8tomacroman(*handle, -1, &legacyLength) : nullptr;
  if (!legacy) {
    sysmem_lockhandle(handle, 0);
    return;
  }
  // The Mac Roman text counts its zero.
  if (legacyLength > 0 && legacy[legacyLength - 1] == 0) --legacyLength;
  char *converted = nullptr;
  const t_zel_err err = fontinfo_convert(x, legacy, (long)legacyLength, encoding, &converted);
  sysmem_freeptr(legacy);
  sysmem_lockhandle(handle, 0);
  if (err != KERR_NONE || !converted) return;
  const size_t size = std::strlen(converted) + 1;
  if (sysmem_resizehandle(handle, (t_ptr_size)size) == KERR_NONE) std::memcpy(*handle, converted, size);
  sysmem_freeptr(converted);
}

}  // extern "C"
