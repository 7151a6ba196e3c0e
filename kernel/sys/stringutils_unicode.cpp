// UTF-8 / UTF-16 conversion and Unicode normalisation form C through
// utf8proc, in place of the platform's string objects. Validity follows
// utf8proc: no overlong forms, no surrogates, nothing past U+10FFFF.

#include <utf8proc.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "zel/post.h"
#include "zel/stringutils.h"
#include "kernel/sys/sysmem_internal.h"
#include "zel/sysmem.h"

namespace {

constexpr char kNonUtf8Error[] = "Attempting to convert non UTF-8 characters";
// The platform's worst case of UTF-8 bytes per UTF-16 unit.
constexpr size_t kUtf8PerUnit = 3;

struct MallocFree {
  void operator()(utf8proc_uint8_t *p) const { std::free(p); }
};
using Nfc = std::unique_ptr<utf8proc_uint8_t, MallocFree>;
using Block = zel::sysmem::Block<char>;

const utf8proc_uint8_t *bytes(const char *s) { return reinterpret_cast<const utf8proc_uint8_t *>(s); }

// Form C of n bytes of UTF-8; null when they are not valid UTF-8 or memory
// runs out.
Nfc normalise(const char *text, size_t n, size_t &outLength) {
  utf8proc_uint8_t *out = nullptr;
  utf8proc_ssize_t len =
      utf8proc_map(bytes(text), (utf8proc_ssize_t)n, &out, (utf8proc_option_t)(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  if (len < 0) return nullptr;
  outLength = (size_t)len;
  return Nfc(out);
}

bool isValidUtf8(const char *text, size_t n) {
  utf8proc_int32_t cp;
  for (size_t i = 0; i < n;) {
    utf8proc_ssize_t len = utf8proc_iterate(bytes(text + i), (utf8proc_ssize_t)(n - i), &cp);
    if (len <= 0) return false;
    i += (size_t)len;
  }
  return true;
}

// UTF-16 units of valid UTF-8: one per character, two for a four-byte one.
size_t unitsOf(const char *text, size_t n) {
  size_t units = 0;
  for (size_t i = 0; i < n; ++i) {
    auto c = (unsigned char)text[i];
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

// A new zero-terminated kernel block holding n bytes.
char *copyTerminated(const void *src, size_t n) {
  auto *out = static_cast<char *>(sysmem_newptr((t_ptr_size)n + 1));
  if (!out) return nullptr;
  if (n) std::memcpy(out, src, n);
  out[n] = 0;
  return out;
}

// UTF-16 to UTF-8 as it is, in a new block; null for an unpaired surrogate or
// when memory runs out.
char *encodeUnits(const uint16_t *units, size_t count, size_t &length) {
  Block out(static_cast<char *>(sysmem_newptr((t_ptr_size)(count * kUtf8PerUnit + 1))));
  if (!out) return nullptr;
  auto *p = reinterpret_cast<utf8proc_uint8_t *>(out.get());
  for (size_t i = 0; i < count; ++i) {
    int32_t cp = units[i];
    if (cp >= 0xDC00 && cp <= 0xDFFF) return nullptr;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 1 >= count || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return nullptr;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
    }
    p += utf8proc_encode_char(cp, p);
  }
  *p = 0;
  length = (size_t)(p - reinterpret_cast<utf8proc_uint8_t *>(out.get()));
  return out.release();
}

// Valid UTF-8 into UTF-16 units and a zero unit.
void decodeInto(const char *text, size_t n, uint16_t *out) {
  utf8proc_int32_t cp;
  for (size_t i = 0; i < n;) {
    i += (size_t)utf8proc_iterate(bytes(text + i), (utf8proc_ssize_t)(n - i), &cp);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      *out++ = (uint16_t)(0xD800 + (cp >> 10));
      *out++ = (uint16_t)(0xDC00 + (cp & 0x3FF));
    } else {
      *out++ = (uint16_t)cp;
    }
  }
  *out = 0;
}

}  // namespace

extern "C" {

bool zelstring_conform(const char *text, t_ptr_size length, char **copy, t_ptr_size *size) {
  if (!text || !copy) return false;
  bool ascii = true;
  for (t_ptr_size i = 0; i < length && text[i] && ascii; ++i) ascii = (unsigned char)text[i] < 0x80;
  if (ascii) return false;
  size_t n = 0;
  Nfc nfc = normalise(text, std::strlen(text), n);
  if (!nfc) return false;
  const char *composed = reinterpret_cast<const char *>(nfc.get());
  size_t blockSize = unitsOf(composed, n) * kUtf8PerUnit + 1;
  auto *out = static_cast<char *>(sysmem_newptrclear((t_ptr_size)blockSize));
  if (!out) return false;
  std::memcpy(out, composed, n);
  *copy = out;
  if (size) *size = (t_ptr_size)blockSize;
  return true;
}

char *UnicodeToUTF8(const uint16_t *units, t_ptr_size count, t_ptr_size *length) {
  if (length) *length = 0;
  if (!units) return nullptr;
  if (count <= 0)
    for (count = 0; units[count];) ++count;
  bool ascii = true;
  for (t_ptr_size i = 0; i < count && ascii; ++i) ascii = units[i] < 128;
  if (ascii) {
    auto *out = static_cast<char *>(sysmem_newptr(count + 1));
    if (!out) return nullptr;
    for (t_ptr_size i = 0; i < count; ++i) out[i] = (char)units[i];
    out[count] = 0;
    if (length) *length = count;
    return out;
  }
  size_t n = 0;
  Block plain(encodeUnits(units, (size_t)count, n));
  if (!plain) return nullptr;
  size_t composedLength = 0;
  // Without form C (utf8proc out of memory) the text goes out as it is.
  if (Nfc nfc = normalise(plain.get(), n, composedLength)) {
    char *out = copyTerminated(nfc.get(), composedLength);
    if (out && length) *length = (t_ptr_size)composedLength;
    return out;
  }
  if (length) *length = (t_ptr_size)n;
  return plain.release();
}

uint16_t *UTF8ToUnicode(const char *text, t_ptr_size *length) {
  if (length) *length = 0;
  const char *src = text ? text : "";
  size_t n = std::strlen(src);
  Block repaired;
  if (!isValidUtf8(src, n)) {
    repaired.reset(copyTerminated(src, n));
    if (!repaired) return nullptr;
    for (size_t i = 0; i < n; ++i)
      if ((unsigned char)repaired.get()[i] >= 0x80) repaired.get()[i] = '*';
    object_error(nullptr, "%s", kNonUtf8Error);
    src = repaired.get();
  }
  size_t units = unitsOf(src, n);
  auto *out = static_cast<uint16_t *>(sysmem_newptr((t_ptr_size)((units + 1) * sizeof(uint16_t))));
  if (!out) return nullptr;
  decodeInto(src, n, out);
  if (length) *length = (t_ptr_size)units;
  return out;
}

}  // extern "C"
