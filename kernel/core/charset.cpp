// Converters between named encodings over glibc's iconv, one-call
// conversions, and the two shared Mac Roman converters that message lists
// and symbols use. A converter record starts with an object header so that
// it can serve as the instance of the "charset_converter" class.

#include "zel/charset.h"

#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <mutex>

#include "kernel/core/common_symbols_internal.h"
#include "zel/post.h"
#include "zel/stringutils.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

struct charset_converter {
  t_object ob;
  iconv_t cd;
  const char *from;  // converter names, static texts
  const char *to;
};

namespace {

struct EncodingName {
  t_symbol *symbol;
  const char *converter;
};

constexpr EncodingName kEncodings[] = {
    {ps_utf_8, "UTF-8"},       {ps_utf_16, "UTF-16BE"},       {ps_utf_16be, "UTF-16BE"},
    {ps_utf_16le, "UTF-16LE"}, {ps_iso_8859_1, "ISO-8859-1"}, {ps_us_ascii, "US-ASCII"},
    {ps_macroman, "MACROMAN"}, {ps_ms_ansi, "MS-ANSI"},       {ps_shift_jis, "SHIFT_JIS"},
};
// Room for the worst growth among the encodings above (a Mac Roman or
// Shift JIS byte becoming three UTF-8 bytes).
constexpr t_ptr_size kGrowthFactor = 4;
const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

const char *converterName(t_symbol *s) {
  if (!s) return nullptr;
  for (const EncodingName &e : kEncodings)
    if (e.symbol == s) return e.converter;
  return nullptr;
}

// glibc's iconv knows Mac Roman as "MACINTOSH".
const char *systemName(const char *converter) {
  return std::strcmp(converter, "MACROMAN") == 0 ? "MACINTOSH" : converter;
}

// A converter kept for the life of the process. The lock makes its first
// making and each use one call at a time, as an iconv descriptor needs.
struct SharedConverter {
  const char *from;
  const char *to;
  std::mutex lock;
  t_charset_converter *converter = nullptr;
};

SharedConverter g_toMacRoman{"utf-8", "macroman", {}, nullptr};
SharedConverter g_fromMacRoman{"macroman", "utf-8", {}, nullptr};

t_zel_err convertShared(SharedConverter &shared, const char *in, t_ptr_size length, char **out,
                        t_ptr_size *outlength) {
  std::lock_guard<std::mutex> guard(shared.lock);
  if (!shared.converter) shared.converter = charset_converter_new(gensym(shared.from), gensym(shared.to));
  if (!shared.converter) return KERR_GENERIC;
  return charset_converter_convert(shared.converter, in, length, out, outlength);
}

// Moves a result into a block one byte longer ending with a zero.
t_zel_err appendZero(char **out, t_ptr_size *outlength) {
  auto *grown = static_cast<char *>(sysmem_resizeptr(*out, (t_ptr_uint)*outlength + 1));
  if (!grown) {
    sysmem_freeptr(*out);
    *out = nullptr;
    *outlength = 0;
    return KERR_OUTOFMEM;
  }
  grown[*outlength] = 0;
  *out = grown;
  ++*outlength;
  return KERR_NONE;
}

}  // namespace

extern "C" {

t_zel_err charset_init(void) { return KERR_NONE; }

t_charset_converter *charset_converter_new(t_symbol *source, t_symbol *destination) {
  auto *x = static_cast<t_charset_converter *>(sysmem_newptrclear(sizeof(t_charset_converter)));
  if (!x) return nullptr;
  x->cd = kNoDescriptor;
  const char *from = converterName(source);
  const char *to = converterName(destination);
  if (!from || !to) {
    error("charset: could not create new converter (bad or no character set supplied)");
    sysmem_freeptr(x);
    return nullptr;
  }
  x->cd = iconv_open(systemName(to), systemName(from));
  if (x->cd == kNoDescriptor) {
    error("charset: could not create new converter (error initializing converter)");
    sysmem_freeptr(x);
    return nullptr;
  }
  x->from = from;
  x->to = to;
  return x;
}

void charset_converter_free(t_charset_converter *x) {
  if (!x) return;
  if (x->cd != kNoDescriptor) iconv_close(x->cd);
  sysmem_freeptr(x);
}

t_zel_err charset_converter_convert(t_charset_converter *x, const char *in, t_ptr_size inlength,
                                    char **out, t_ptr_size *outlength) {
  if (!x || !in || !out || !outlength || inlength <= 0 || !x->from || !x->to) return KERR_GENERIC;
  char *temp = inlength <= INT64_MAX / kGrowthFactor
                   ? static_cast<char *>(sysmem_newptr(inlength * kGrowthFactor))
                   : nullptr;
  if (!temp) {
    error("charset: memory error allocating temporary character buffer");
    return KERR_OUTOFMEM;
  }
  // A failed call may have left shift state behind; start each one clean.
  iconv(x->cd, nullptr, nullptr, nullptr, nullptr);
  char *src = const_cast<char *>(in);
  size_t srcLeft = (size_t)inlength;
  char *dst = temp;
  size_t room = (size_t)(inlength * kGrowthFactor);
  size_t answer = iconv(x->cd, &src, &srcLeft, &dst, &room);
  if (answer != 0) {
    error("charset: error %d converting character encodings", (int)answer);
    sysmem_freeptr(temp);
    return KERR_GENERIC;
  }
  t_ptr_size produced = dst - temp;
  char *result = produced > 0 ? static_cast<char *>(sysmem_newptr(produced)) : nullptr;
  if (!result) {
    error("charset: memory error allocating output character buffer");
    sysmem_freeptr(temp);
    return KERR_OUTOFMEM;
  }
  std::memcpy(result, temp, (size_t)produced);
  sysmem_freeptr(temp);
  *out = result;
  *outlength = produced;
  return KERR_NONE;
}

t_zel_err charset_convert(t_symbol *source, const char *in, t_ptr_size inlength, t_symbol *destination,
                          char **out, t_ptr_size *outlength) {
  if (!source || !in || !destination || !out) return KERR_GENERIC;
  *out = nullptr;
  if (outlength) *outlength = 0;
  t_charset_converter *x = charset_converter_new(source, destination);
  if (!x) return KERR_GENERIC;
  t_zel_err err = charset_converter_convert(x, in, inlength, out, outlength);
  charset_converter_free(x);
  if (err) return err;
  if ((*out)[*outlength - 1] != 0) return appendZero(out, outlength);
  return KERR_NONE;
}

char *charset_utf8tomacroman(const char *text, t_ptr_size length, t_ptr_size *outlength) {
  if (!text) return nullptr;
  if (length < 0) length = (t_ptr_size)std::strlen(text) + 1;
  char *out = nullptr;
  t_ptr_size n = 0;
  if (convertShared(g_toMacRoman, text, length, &out, &n)) return nullptr;
  if (outlength) *outlength = n;
  return out;
}

t_symbol *charset_macromantoutf8_sym(t_symbol *s) {
  if (!s) return nullptr;
  const char *text = s->s_name;
  bool ascii = true;
  for (const char *p = text; *p && ascii; ++p) ascii = (unsigned char)*p < 0x80;
  if (ascii) return s;
  char *out = nullptr;
  t_ptr_size n = 0;
  // The terminator goes through the conversion, so the result ends with one.
  if (convertShared(g_fromMacRoman, text, (t_ptr_size)std::strlen(text) + 1, &out, &n))
    return ps_;
  t_symbol *converted = gensym(out);
  sysmem_freeptr(out);
  return converted;
}

uint16_t *charset_utf8tounicode(const char *text, t_ptr_size *outlength) {
  return UTF8ToUnicode(text, outlength);
}

char *charset_unicodetoutf8(const uint16_t *units, t_ptr_size length, t_ptr_size *outlength) {
  return UnicodeToUTF8(units, length, outlength);
}

}  // extern "C"
