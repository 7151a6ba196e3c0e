// UTF-8 validation, the encoding guess, counting and stepping by characters,
// URL encoding and white space. Pure functions over the caller's bytes;
// walks never step over a terminating zero.

#include <cstring>

#include "kernel/core/common_symbols_internal.h"
#include "zel/charset.h"
#include "zel/symbol.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Continuation bytes a lead byte takes, or -1 when it leads nothing.
int followers(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return 1;
  if (c >= 0xE0 && c <= 0xEF) return 2;
  if (c >= 0xF0 && c <= 0xF4) return 3;
  return -1;
}

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Validates up to length bytes (negative: up to the zero). A zero ends the
// scan and is valid only unbounded or as the last counted byte.
bool scanUtf8(const unsigned char *p, t_ptr_size length, bool &ascii) {
  ascii = true;
  if (!p) return true;
  bool bounded = length >= 0;
  for (t_ptr_size i = 0; !bounded || i < length;) {
    unsigned char c = p[i];
    if (c == 0) return !bounded || i == length - 1;
    if (c < 0x80) {
      ++i;
      continue;
    }
    ascii = false;
    int n = followers(c);
    if (n < 0) return false;
    for (int k = 1; k <= n; ++k)
      if ((bounded && i + k >= length) || !isContinuation(p[i + k])) return false;
    i += n + 1;
  }
  return true;
}

// Steps over the character at p, never past a zero; its byte count, 0 when
// p holds a zero or a continuation byte.
t_ptr_size stepChar(const char *p) {
  long n = charset_utf8_char_bytelength(p);
  t_ptr_size k = n > 0 ? 1 : 0;
  while (k < n && p[k]) ++k;
  return k;
}

bool keptInUrl(unsigned char c) {
  return c == 0x21 || c == 0x24 || c == 0x26 || (c >= 0x2A && c <= 0x39) || c == 0x3B ||
         c == 0x3D || (c >= 0x3F && c <= 0x5A) || (c >= 0x5F && c <= 0x7A);
}

}  // namespace

extern "C" {

long charset_isvalidutf8(const char *bytes, t_ptr_size length, long *isascii) {
  bool ascii;
  bool valid = scanUtf8(reinterpret_cast<const unsigned char *>(bytes), length, ascii);
  if (isascii) *isascii = ascii;
  return valid;
}

t_symbol *charset_whichencoding(const char *bytes, t_ptr_size length, long *isascii) {
  if (charset_isvalidutf8(bytes, length, isascii)) return ps_utf_8;
  auto *p = reinterpret_cast<const unsigned char *>(bytes);
  t_ptr_size remaining = length;
  if (length >= 2) {
    if (p[0] == 0xFE && p[1] == 0xFF) return ps_utf_16be;
    if (p[0] == 0xFF && p[1] == 0xFE) return ps_utf_16le;
    t_ptr_size limit = length / 10;
    if (length >= 41 && limit < 11) limit = 10;
    bool highThenZero = false, zeroThenHigh = false;
    // Whole pairs only: an odd byte at the end is never read past.
    for (const unsigned char *q = p; remaining > limit && remaining >= 2; q += 2, remaining -= 2) {
      if (!q[0] && !q[1]) return ps_binary;
      highThenZero |= q[0] && !q[1];
      zeroThenHigh |= !q[0] && q[1];
      if (highThenZero && zeroThenHigh) return ps_binary;
    }
  }
  if (length > 0 && std::memchr(p, 0, (size_t)remaining)) return ps_binary;
  return ps_macroman;
}

long charset_utf8_char_bytelength(const char *p) {
  if (!p) return 0;
  auto c = (unsigned char)*p;
  if (c == 0 || isContinuation(c)) return 0;
  if (c < 0x80) return 1;
  if ((c & 0xF8) == 0xF0) return 4;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xE0) == 0xC0) return 2;
  return 1;
}

t_ptr_size charset_utf8_count(const char *text, t_ptr_size *bytecount) {
  t_ptr_size chars = 0, bytes = 0;
  if (text) {
    while (t_ptr_size n = stepChar(text + bytes)) {
      bytes += n;
      ++chars;
    }
  }
  if (bytecount) *bytecount = bytes;
  return chars;
}

char *charset_utf8_offset(const char *p, t_ptr_size n, t_ptr_size *bytesmoved) {
  if (bytesmoved) *bytesmoved = 0;
  if (!p) return nullptr;
  const char *q = p;
  for (; n > 0 && *q; --n) {
    t_ptr_size step = stepChar(q);
    if (!step) return nullptr;
    q += step;
  }
  for (; n < 0; ++n) {
    --q;
    while (isContinuation((unsigned char)*q)) --q;
  }
  if (bytesmoved) *bytesmoved = q - p;
  return const_cast<char *>(q);
}

t_zel_err charset_urlencode(const char *text, char *out) {
  if (!text || !out) return KERR_GENERIC;
  for (; *text; ++text) {
    auto c = (unsigned char)*text;
    if (keptInUrl(c)) {
      *out++ = (char)c;
    } else {
      *out++ = '%';
      *out++ = kHexDigits[c >> 4];
      *out++ = kHexDigits[c & 15];
    }
  }
  *out = 0;
  return KERR_NONE;
}

long charset_isspace(unsigned long c) { return c == 32 || (c >= 9 && c <= 13); }

}  // extern "C"
