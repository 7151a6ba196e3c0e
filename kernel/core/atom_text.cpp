// Atoms written back as text: the plain text of atoms_totext, and the pieces
// the message-list writers share (symbol escaping, quoting, float tidying).
// Escaping and quoting keep one promise: a symbol without tabs or line breaks,
// written by slash_flags and requote, reads back as the same symbol.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/core/atom_internal.h"

namespace {

constexpr size_t kTextLimit = kAtomTextBytes - 1;

// One atom of atoms_totext into a scratch of kAtomTextBytes; its length.
size_t printAtom(const t_atom *a, char *scratch) {
  int n = 0;
  const size_t size = kAtomTextBytes;
  switch (a->a_type) {
    case atomtype_long: n = std::snprintf(scratch, size, "%lld ", (long long)a->a_w.w_long); break;
    case atomtype_float: n = std::snprintf(scratch, size, "%f ", a->a_w.w_float); break;
    case atomtype_sym:
      n = std::snprintf(scratch, size, "%s ", a->a_w.w_sym ? a->a_w.w_sym->s_name : "");
      break;
    case atomtype_obj: n = std::snprintf(scratch, size, "%s ", atom_classnametext(a->a_w.w_obj)); break;
    case atomtype_dollar: n = std::snprintf(scratch, size, "$%lld ", (long long)a->a_w.w_long); break;
    case atomtype_dollsym:
      n = std::snprintf(scratch, size, "$%s ", a->a_w.w_sym ? a->a_w.w_sym->s_name : "");
      break;
    default: scratch[0] = '\0'; break;
  }
  if (n < 0) return 0;
  return (size_t)n < size ? (size_t)n : kTextLimit;
}

bool isEscaped(char c, long flags) {
  return c == '"' || c == '\\' || (c == ';' && !(flags & 0x2)) || (c == ',' && !(flags & 0x1));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void appendatom(const t_atom *a, char *dst) {
  char scratch[kAtomTextBytes];
  size_t n = printAtom(a, scratch);
  std::memcpy(dst + std::strlen(dst), scratch, n + 1);
}

// A leading "$<digit>" gets a backslash so it is not read back as a
// placeholder; the rest of such a text is escaped like any other.
bool slash_flags(char *dst, const char *text, long flags) {
  dst[0] = '\0';
  if (!text) return false;
  const bool dollar = text[0] == '$' && isDigit(text[1]);
  bool any = dollar;
  for (const char *p = text; *p && !any; ++p) any = isEscaped(*p, flags);
  if (!any) return false;
  size_t n = 0;
  if (dollar) dst[n++] = '\\';
  for (const char *p = text; *p; ++p) {
    bool esc = isEscaped(*p, flags);
    if (n + (esc ? 2 : 1) > kTextLimit) break;
    if (esc) dst[n++] = '\\';
    dst[n++] = *p;
  }
  dst[n] = '\0';
  return true;
}

// Quoted: texts with a space, the empty text and texts the readers would take
// for a number. Inside the quotes only backslashes before a backslash or a
// quote stay.
void requote(char *text) {
  size_t len = std::strlen(text);
  // Any white space the readers split at, not only the space: a tab or a
  // line break left bare would read back as two symbols.
  bool white = false;
  for (size_t i = 0; i < len && !white; ++i) white = text[i] == ' ' || (text[i] >= 9 && text[i] <= 13);
  bool needs = len == 0 || white || token_numberform(text, len) != t_tokennumber::none;
  if (!needs) {
    if (len > kTextLimit) text[kTextLimit] = '\0';
    return;
  }
  char out[kAtomTextBytes];
  size_t n = 0;
  out[n++] = '"';
  for (size_t i = 0; i < len; ++i) {
    char c = text[i];
    bool pair = c == '\\' && i + 1 < len && (text[i + 1] == '\\' || text[i + 1] == '"');
    if (c == '\\' && !pair) continue;
    if (n + (pair ? 2 : 1) > kTextLimit - 1) break;
    out[n++] = c;
    if (pair) out[n++] = text[++i];
  }
  out[n++] = '"';
  out[n] = '\0';
  std::memcpy(text, out, n + 1);
}

void eatzeros(char *text, long long intpart) {
  char *point = std::strchr(text, '.');
  if (!point) return;
  char *frac = point + 1;
  size_t n = std::strlen(frac);
  while (n && frac[n - 1] == '0') frac[--n] = '\0';
  if (intpart >= -1 && intpart <= 1) return;
  if (n < 5) return;
  const char f0 = frac[0], f1 = frac[1], f2 = frac[2], f3 = frac[3];
  if (f1 == '9' && f2 == '9') {
    if (f0 != '9') {
      frac[0] = (char)(f0 + 1);
      frac[1] = '\0';
      return;
    }
    // The fraction rounds up into the integer part.
    errno = 0;
    long long whole = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE) return;
    whole += text[0] == '-' ? -1 : 1;
    std::snprintf(text, (size_t)(frac - text) + n + 1, "%lld.", whole);
  } else if (f1 == '9') {
    if (f2 == '0' && f3 == '0') frac[2] = '\0';
  } else if (f2 == '9') {
    if (f3 == '8' || f3 == '9') {
      frac[1] = (char)(f1 + 1);
      frac[2] = '\0';
    }
  } else if (f2 == '0') {
    if (f1 == '0')
      frac[f0 == '0' ? 0 : 1] = '\0';
    else if (f3 == '0')
      frac[2] = '\0';
  }
}

extern "C" void atoms_totext(char *dst, short count, const t_atom *atoms) {
  if (!dst) return;
  dst[0] = '\0';
  if (!atoms) return;
  char scratch[kAtomTextBytes];
  size_t len = 0;
  for (short i = 0; i < count; ++i) {
    size_t n = printAtom(atoms + i, scratch);
    std::memcpy(dst + len, scratch, n);
    len += n;
  }
  if (len && dst[len - 1] == ' ') --len;
  dst[len] = '\0';
}
