// The least "zelpcre": a hidden class made with a regular expression text
// whose "execute" answers the first match of a text as an atom array: the
// whole match, then an atom array of the groups (numbers where a group reads
// wholly as one, else symbols; an unmatched group is the empty symbol).
// Registered only when no class of that name exists, so the message
// objects' own class wins once it is built.

#include <pcre.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "kernel/core/object_method_internal.h"
#include "parameters/param_symbols.h"
#include "parameters/parameters_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/object.h"

namespace zel::parameters::neighbours {
namespace {

constexpr int kMaxGroups = 16;

struct t_zelpcre {
  t_object ob;
  pcre *re;
};

t_class *g_class = nullptr;

bool readsAsLong(const std::string &s, t_atom_long *v) {
  if (s.empty()) return false;
  char *end = nullptr;
  errno = 0;
  long long n = std::strtoll(s.c_str(), &end, 10);
  if (errno || *end) return false;
  *v = n;
  return true;
}

// Plain decimal numbers only: "INF" and "NAN" stay symbols.
bool readsAsFloat(const std::string &s, double *v) {
  if (s.find_first_of("0123456789") == std::string::npos) return false;
  if (s.find_first_not_of("+-.0123456789eE") != std::string::npos) return false;
  char *end = nullptr;
  double d = std::strtod(s.c_str(), &end);
  if (*end) return false;
  *v = d;
  return true;
}

void setGroup(t_atom *a, const std::string &s) {
  t_atom_long n;
  double d;
  if (readsAsLong(s, &n))
    atom_setlong(a, n);
  else if (readsAsFloat(s, &d))
    atom_setfloat(a, d);
  else
    atom_setsym(a, gensym(s.c_str()));
}

t_atomarray *matchResult(const char *text, const int *ov, int groups) {
  t_atomarray *all = atomarray_new(0, nullptr);
  t_atomarray *parts = atomarray_new(0, nullptr);
  if (!all || !parts) {
    if (all) object_free(all);
    if (parts) object_free(parts);
    return nullptr;
  }
  atomarray_flags(all, 1);
  t_atom a;
  atom_setsym(&a, gensym(std::string(text + ov[0], ov[1] - ov[0]).c_str()));
  atomarray_appendatom(all, &a);
  for (int g = 1; g < groups; ++g) {
    std::string s = ov[2 * g] >= 0 ? std::string(text + ov[2 * g], ov[2 * g + 1] - ov[2 * g]) : std::string();
    setGroup(&a, s);
    atomarray_appendatom(parts, &a);
  }
  atom_setobj(&a, parts);
  atomarray_appendatom(all, &a);
  return all;
}

void *pcreNew(t_symbol *pattern) {
  const char *error = nullptr;
  int offset = 0;
  pcre *re = pcre_compile(pattern ? pattern->s_name : "", 0, &error, &offset, nullptr);
  if (!re) return nullptr;
  auto *x = static_cast<t_zelpcre *>(object_alloc(g_class));
  if (!x) {
    pcre_free(re);
    return nullptr;
  }
  x->re = re;
  return x;
}

void pcreFree(t_zelpcre *x) {
  if (x->re) pcre_free(x->re);
}

// The result is also written to *out when the caller gives a place.
void *pcreExecute(t_zelpcre *x, const char *text, t_atomarray **out) {
  if (out) *out = nullptr;
  if (!text) return nullptr;
  int ov[3 * kMaxGroups];
  int len = (int)std::char_traits<char>::length(text);
  int n = pcre_exec(x->re, nullptr, text, len, 0, 0, ov, 3 * kMaxGroups);
  if (n <= 0) return nullptr;
  if (ov[0] == ov[1] && ov[0] == len && len > 0) return nullptr;
  int groups = 0;
  pcre_fullinfo(x->re, nullptr, PCRE_INFO_CAPTURECOUNT, &groups);
  for (int g = n; g <= groups && g < kMaxGroups; ++g) ov[2 * g] = ov[2 * g + 1] = -1;
  t_atomarray *result = matchResult(text, ov, (groups < kMaxGroups ? groups : kMaxGroups - 1) + 1);
  if (out) *out = result;
  return result;
}

}  // namespace

void zelpcre_ensure_class() {
  if (g_class || class_findbyname(psyms().nobox, psyms().zelpcre)) return;
  g_class = class_new("zelpcre", asMethod(pcreNew), asMethod(pcreFree), sizeof(t_zelpcre), nullptr,
                      atomtype_sym, 0);
  class_addmethod(g_class, asMethod(pcreExecute), "execute", atomtype_cant, 0);
  class_register(psyms().nobox, g_class);
}

}  // namespace zel::parameters::neighbours
