// The least form of the hidden class "zelpcre", until the regular-expression
// class is built: made with a pattern text, "execute" finds every match with
// the library's match limits set and answers, per match, its text and, when a
// group took part, an atom array of the groups (an unmatched group is the
// empty symbol). The limits keep a costly pattern from freezing the main
// thread.
#include <pcre.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "objects/message/message_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/symbol.h"

namespace zel::message::neighbours {
namespace {

constexpr unsigned long kMatchLimit = 200000;
constexpr unsigned long kRecursionLimit = 5000;
// Room for the whole match and 15 groups.
constexpr int kPairs = 16;

// A match or group text as one atom: a number when the whole text reads as
// one, else a symbol.
t_atom textAtom(const char *text, int length) {
  const std::string word(text, (size_t)(length > 32767 ? 32767 : length));
  t_atom a;
  char *end = nullptr;
  const long long whole = std::strtoll(word.c_str(), &end, 10);
  if (!word.empty() && end && *end == 0) {
    atom_setlong(&a, (t_atom_long)whole);
    return a;
  }
  const double number = std::strtod(word.c_str(), &end);
  if (!word.empty() && end && *end == 0) {
    atom_setfloat(&a, number);
    return a;
  }
  atom_setsym(&a, gensym(word.c_str()));
  return a;
}

t_atom emptyAtom() {
  t_atom a;
  atom_setsym(&a, ps_);
  return a;
}

struct Zelpcre {
  t_object ob;
  pcre *code;
  pcre_extra *extra;
};

t_class *s_class = nullptr;

void *zelpcre_new(const char *pattern) {
  if (!pattern) return nullptr;
  const char *message = nullptr;
  int offset = 0;
  pcre *code = pcre_compile(pattern, PCRE_UTF8, &message, &offset, nullptr);
  if (!code) return nullptr;
  auto *x = static_cast<Zelpcre *>(object_alloc(s_class));
  if (!x) {
    pcre_free(code);
    return nullptr;
  }
  x->code = code;
  x->extra = pcre_study(code, 0, &message);
  // A pattern study cannot speed up gives no block: make a cleared one, as
  // the limits below go in it and the matcher reads its flags.
  if (!x->extra && (x->extra = static_cast<pcre_extra *>(pcre_malloc(sizeof(pcre_extra)))))
    std::memset(x->extra, 0, sizeof(pcre_extra));
  if (x->extra) {
    if (!(x->extra->flags & PCRE_EXTRA_STUDY_DATA)) x->extra->flags = 0;
    x->extra->flags |= PCRE_EXTRA_MATCH_LIMIT | PCRE_EXTRA_MATCH_LIMIT_RECURSION;
    x->extra->match_limit = kMatchLimit;
    x->extra->match_limit_recursion = kRecursionLimit;
  }
  return x;
}

void zelpcre_free(Zelpcre *x) {
  if (x->extra) pcre_free_study(x->extra);
  if (x->code) pcre_free(x->code);
}

long zelpcre_execute(Zelpcre *x, const char *subject, t_atomarray **matches, void **substituted) {
  if (matches) *matches = nullptr;
  if (substituted) *substituted = nullptr;
  if (!x->code || !subject) return -1;
  const int length = (int)strlen(subject);
  int offsets[3 * kPairs];
  std::vector<t_atom> found;
  int start = 0;
  while (start <= length) {
    const int rc = pcre_exec(x->code, x->extra, subject, length, start, 0, offsets, 3 * kPairs);
    if (rc == PCRE_ERROR_NOMATCH) break;
    if (rc < 0) return rc;
    if (!(offsets[0] == offsets[1] && offsets[0] == length)) {
      found.push_back(textAtom(subject + offsets[0], offsets[1] - offsets[0]));
      const int count = rc == 0 ? kPairs : rc;
      if (count > 1) {
        std::vector<t_atom> groups;
        for (int g = 1; g < count; ++g)
          groups.push_back(offsets[2 * g] < 0 ? emptyAtom()
                                              : textAtom(subject + offsets[2 * g], offsets[2 * g + 1] - offsets[2 * g]));
        t_atom group;
        atom_setobj(&group, atomarray_new((long)groups.size(), groups.data()));
        found.push_back(group);
      }
    }
    start = offsets[1] > offsets[0] ? offsets[1] : offsets[1] + 1;
  }
  if (found.empty()) return -1;
  if (matches) *matches = atomarray_new((long)found.size(), found.data());
  return 0;
}

}  // namespace

void zelpcre_initclass() {
  if (class_findbyname(ps_nobox, ps_zelpcre)) return;
  s_class = class_new("zelpcre", asMethod(zelpcre_new), asMethod(zelpcre_free), sizeof(Zelpcre), nullptr,
                      atomtype_cant, 0);
  class_addmethod(s_class, asMethod(zelpcre_execute), "execute", atomtype_cant, 0);
  class_register(ps_nobox, s_class);
}

}  // namespace zel::message::neighbours
