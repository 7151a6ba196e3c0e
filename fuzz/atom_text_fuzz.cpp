// Typed text from outside: the first byte picks a reader and its flags, the
// rest is the text (in a block of exactly its size, so a read past the
// length is caught). Every reader must stop at the length and advance on
// each atom. The text is also read by the current reader without flags, for
// which two promises hold:
// - display text (atom_gettext with quoted numbers) reads back as the same
//   atoms, floats as their rendering;
// - each symbol escaped and quoted for message lists reads back as itself.
// Symbols holding tabs or line breaks are written raw by design and skipped.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/core/atom_internal.h"
#include "zel/atom.h"
#include "zel/atom_text.h"
#include "zel/sysmem.h"

namespace {

// Keeps escaped and quoted forms well under the token limit.
constexpr size_t kRoundTripBytes = 8000;

std::vector<t_atom> readAll(const char *text, size_t len, long flags) {
  static std::vector<char> buf(ZEL_READATOM_BUFSIZE);
  char *cursor = const_cast<char *>(text);
  t_atom_long pos = 0;
  std::vector<t_atom> out;
  t_atom a;
  for (;;) {
    t_atom_long before = pos;
    if (!readatom_flags(buf.data(), &cursor, &pos, (t_atom_long)len, &a, flags)) break;
    if (pos <= before || pos > (t_atom_long)len) __builtin_trap();
    out.push_back(a);
  }
  if (pos > (t_atom_long)len) __builtin_trap();
  return out;
}

bool hasLineWhite(const char *s) { return std::strpbrk(s, "\t\n\v\f\r") != nullptr; }

// Symbols that display text may legitimately not give back: raw white space,
// quoted dollar symbols (with a space or a numeric text: the quotes hide the
// dollar), and number forms that the display's numeric test does not see.
bool displayKeeps(const t_atom &a) {
  if (a.a_type != atomtype_sym && a.a_type != atomtype_dollsym) return true;
  const char *s = a.a_w.w_sym->s_name;
  if (hasLineWhite(s)) return false;
  if (a.a_type == atomtype_dollsym) return !std::strchr(s, ' ') && !text_is_numeric(s);
  return token_numberform(s, std::strlen(s)) == t_tokennumber::none || text_is_numeric(s);
}

std::string render(const t_atom &a) {
  long size = 0;
  char *text = nullptr;
  atom_gettext(1, &a, &size, &text, atomtext_quotenumbers);
  std::string s = text ? text : "";
  sysmem_freeptr(text);
  return s;
}

bool sameAtom(const t_atom &was, const t_atom &now) {
  if (was.a_type == atomtype_float) {
    std::string shown = render(was);
    if (now.a_type == atomtype_sym) return shown == now.a_w.w_sym->s_name;
    return now.a_type == atomtype_float && shown == render(now);
  }
  if (was.a_type != now.a_type) return false;
  switch (was.a_type) {
    case atomtype_semi:
    case atomtype_comma: return true;
    default: return was.a_w.w_long == now.a_w.w_long;  // integers, dollars, symbols
  }
}

void checkDisplayRoundTrip(const std::vector<t_atom> &atoms) {
  for (const t_atom &a : atoms)
    if (!displayKeeps(a)) return;
  long size = 0;
  char *text = nullptr;
  if (atom_gettext((long)atoms.size(), atoms.data(), &size, &text, atomtext_quotenumbers) != KERR_NONE ||
      !text)
    __builtin_trap();
  std::vector<t_atom> back = readAll(text, std::strlen(text), 0);
  sysmem_freeptr(text);
  if (back.size() != atoms.size()) __builtin_trap();
  for (size_t i = 0; i < atoms.size(); ++i)
    if (!sameAtom(atoms[i], back[i])) __builtin_trap();
}

void checkMessageListSymbol(const t_symbol *s) {
  if (hasLineWhite(s->s_name)) return;
  static char text[kAtomTextBytes];
  if (!slash_flags(text, s->s_name, 0)) std::snprintf(text, sizeof text, "%s", s->s_name);
  requote(text);
  std::vector<t_atom> back = readAll(text, std::strlen(text), 0);
  if (back.size() != 1 || back[0].a_type != atomtype_sym || back[0].a_w.w_sym != s) __builtin_trap();
}

// A tidied float is still a number the readers take; the tidying only drops
// noise below the third decimal.
void checkTidiedFloat(double v) {
  if (!std::isfinite(v) || std::fabs(v) > 1e12) return;
  char text[512];
  std::snprintf(text, sizeof text, "%f", v);
  eatzeros(text, (long long)std::trunc(v));
  if (token_numberform(text, std::strlen(text)) == t_tokennumber::none) __builtin_trap();
  if (std::fabs(std::strtod(text, nullptr) - v) > 1e-3) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const size_t len = size - 1;
  std::unique_ptr<char[]> text(new char[len ? len : 1]);
  std::memcpy(text.get(), data + 1, len);

  const long previous = cmdlex_setoldreadatom(mode & 0x20);
  readAll(text.get(), len, mode & 0x1f);
  cmdlex_setoldreadatom(0);
  if (len < kRoundTripBytes && !std::memchr(text.get(), '\0', len)) {
    std::vector<t_atom> atoms = readAll(text.get(), len, 0);
    checkDisplayRoundTrip(atoms);
    for (const t_atom &a : atoms) {
      if (a.a_type == atomtype_sym) checkMessageListSymbol(a.a_w.w_sym);
      if (a.a_type == atomtype_float) checkTidiedFloat(a.a_w.w_float);
    }
  }
  cmdlex_setoldreadatom(previous);
  return 0;
}
