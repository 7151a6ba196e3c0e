// Copies, case, quoting, escaping, four-character codes and formatting
// through the interface translation (symbol_tr). Texts are bytes; only stringutils_substitute reads UTF-8, so
// that its case-free match covers letters outside ASCII as JUCE's does.

#include "zel/stringutils.h"

#include <utf8proc.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

constexpr size_t kQuoteBuffer = 2048;
// Two quotes and a zero must fit around what is kept of the text.
constexpr size_t kQuoteKeep = kQuoteBuffer - 3;
// debug_printf keeps what a length-prefixed string of 200 bytes can carry.
constexpr size_t kDebugChars = 199;
constexpr int32_t kNotUnicode = 0x110000;

char g_quoted[kQuoteBuffer];
char g_ostype[5];

bool isBlank(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

// One character at p (of at most n bytes): its length, its code point in cp.
// A byte that starts no valid character stands for itself, outside Unicode.
size_t nextChar(const char *p, size_t n, int32_t &cp) {
  utf8proc_int32_t c = 0;
  utf8proc_ssize_t len = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t *>(p),
                                          (utf8proc_ssize_t)n, &c);
  if (len <= 0) {
    cp = kNotUnicode + (unsigned char)*p;
    return 1;
  }
  cp = c;
  return (size_t)len;
}

bool sameIgnoringCase(int32_t a, int32_t b) {
  return a == b || (a < kNotUnicode && b < kNotUnicode && utf8proc_toupper(a) == utf8proc_toupper(b));
}

// How many bytes of text at p match all of find; 0 for no match.
size_t matchAt(const char *p, size_t left, const char *find, size_t findLen, bool ignorecase) {
  if (!ignorecase) return left >= findLen && std::memcmp(p, find, findLen) == 0 ? findLen : 0;
  size_t i = 0;
  for (size_t j = 0; j < findLen;) {
    if (i >= left) return 0;
    int32_t a, b;
    i += nextChar(p + i, left - i, a);
    j += nextChar(find + j, findLen - j, b);
    if (!sameIgnoringCase(a, b)) return 0;
  }
  return i;
}

struct Substitution {
  const char *text, *find, *replace;
  size_t textLen, findLen, replaceLen;
  bool ignorecase;
};

// Writes the substituted text into out when given; its length either way.
size_t substituteInto(const Substitution &s, char *out) {
  size_t i = 0, o = 0;
  while (i < s.textLen) {
    size_t m = s.findLen ? matchAt(s.text + i, s.textLen - i, s.find, s.findLen, s.ignorecase) : 0;
    const char *from = m ? s.replace : s.text + i;
    size_t step = m ? s.replaceLen : 1;
    if (!m && s.ignorecase) {
      int32_t cp;
      step = nextChar(s.text + i, s.textLen - i, cp);
    }
    if (out) std::memcpy(out + o, from, step);
    o += step;
    i += m ? m : step;
  }
  return o;
}

}  // namespace

extern "C" {

void ptoccpy(char *zstring, const unsigned char *pstring) {
  size_t n = pstring[0];
  std::memmove(zstring, pstring + 1, n);
  zstring[n] = 0;
}

void ctopcpy(unsigned char *pstring, const char *zstring) {
  size_t n = std::strlen(zstring);
  if (n > 255) n = 255;
  std::memmove(pstring + 1, zstring, n);
  pstring[0] = (unsigned char)n;
}

void pstrcpy(const unsigned char *source, unsigned char *destination) {
  std::memmove(destination, source, (size_t)source[0] + 1);
}

char *newstr(const char *zstring) {
  if (!zstring) return nullptr;
  size_t n = std::strlen(zstring) + 1;
  auto *copy = static_cast<char *>(sysmem_newptr((t_ptr_size)n));
  if (copy) std::memcpy(copy, zstring, n);
  return copy;
}

void freestring(char *copy) { sysmem_freeptr(copy); }

char *stringutils_substitute(const char *text, const char *find, const char *replace,
                             long ignorecase) {
  if (!text || !find || !replace) return nullptr;
  Substitution s{text, find, replace, std::strlen(text), std::strlen(find), std::strlen(replace),
                 ignorecase != 0};
  size_t n = substituteInto(s, nullptr);
  auto *out = static_cast<char *>(sysmem_newptrclear((t_ptr_size)n + 1));
  if (out) substituteInto(s, out);
  return out;
}

char char_tolower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c + 32) : c; }

char char_toupper(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 32) : c; }

void lower_string(char *s) {
  for (; s && *s; ++s) *s = char_tolower(*s);
}

void upper_string(char *s) {
  for (; s && *s; ++s) *s = char_toupper(*s);
}

void debracket(char *s) {
  if (!s) return;
  while (s[0] == '[') {
    size_t n = std::strlen(s);
    size_t keep = n >= 2 ? n - 2 : 0;
    std::memmove(s, s + 1, keep);
    s[keep] = 0;
  }
}

char *quotestring(char *s) {
  if (!s || s == g_quoted || !s[0]) return s;
  size_t n = std::strlen(s);
  if (n >= 2 && s[0] == '"' && s[n - 1] == '"') return s;
  if (n > kQuoteKeep) n = kQuoteKeep;
  bool blank = false;
  for (size_t i = 0; i < n && !blank; ++i) blank = isBlank((unsigned char)s[i]);
  if (!blank) return s;
  std::memmove(g_quoted + 1, s, n);
  g_quoted[0] = '"';
  g_quoted[n + 1] = '"';
  g_quoted[n + 2] = 0;
  return g_quoted;
}

char *OSTypeString(t_fourcc code) {
  for (int i = 0; i < 4; ++i) g_ostype[i] = (char)(code >> (24 - 8 * i));
  g_ostype[4] = 0;
  return g_ostype;
}

char *sqlstring_escape(const char *s) {
  if (!s) return nullptr;
  size_t n = std::strlen(s);
  auto *out = static_cast<char *>(sysmem_newptr((t_ptr_size)(3 * n + 1)));
  if (!out) return nullptr;
  char *p = out;
  for (; *s; ++s) {
    bool pattern = *s == '_' || *s == '%';
    if (pattern) *p++ = '[';
    *p++ = *s;
    if (pattern) *p++ = ']';
  }
  *p = 0;
  return out;
}

void debug_printf(const char *format, ...) {
  char text[kDebugChars + 1];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  std::fprintf(stderr, "%s\n", text);
}

long sprintf_tr(char *buffer, const char *format, ...) {
  // The translation map goes by interned text; without a translation the
  // caller's format is used as it is (gensym keeps at most 32767 characters).
  t_symbol *own = gensym(format);
  t_symbol *translated = symbol_tr(own);
  const char *used = translated && translated != own ? translated->s_name : format;
  va_list ap;
  va_start(ap, format);
  int n = std::vsprintf(buffer, used, ap);
  va_end(ap);
  return n;
}

}  // extern "C"
