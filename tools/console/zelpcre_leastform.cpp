// The least form of "zelpcre": compile, and find every whole match with the
// library's match limits set.
#include <pcre.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/dropload.h"
#include "kernel/core/object_method_internal.h"
#include "tools/console/console_neighbours_internal.h"
#include "zel/atomarray.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/symbol.h"

namespace zel::console::neighbours {

// Wraps a PCRE pattern as a "zelpcre" object: zelpcre_new compiles it as UTF-8 and attaches match
// limits, and zelpcre_execute walks a subject and returns its whole matches as symbols.
// zelpcre_initclass has to run before an object is made, since it sets the class that zelpcre_new
// allocates from.
DroploadFunction droploadfn = &::dropload;

namespace {

constexpr unsigned long kMatchLimit = 200000;
constexpr unsigned long kRecursionLimit = 5000;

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
  // pcre_study returns null when it has nothing to add, so a block is allocated here just to carry
  // the limits.
  if (!x->extra) x->extra = static_cast<pcre_extra *>(pcre_malloc(sizeof(pcre_extra)));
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

// Returns 0 with the matches, -1 for no match or a null subject, or PCRE's own negative code, in
// which case matches already found are dropped. Both outputs are nulled first, and substituted
// stays null.
long zelpcre_execute(Zelpcre *x, const char *subject, t_atomarray **matches, void **substituted) {
  if (matches) *matches = nullptr;
  if (substituted) *substituted = nullptr;
  if (!x->code || !subject) return -1;
  const int length = (int)strlen(subject);
  int offsets[3 * 16];
  std::vector<t_atom> found;
  int start = 0;
  while (start <= length) {
    const int rc = pcre_exec(x->code, x->extra, subject, length, start, 0, offsets, 3 * 16);
    if (rc == PCRE_ERROR_NOMATCH) break;
    if (rc < 0) return rc;
    t_atom a;
    atom_setsym(&a, gensym(std::string(subject + offsets[0], (size_t)(offsets[1] - offsets[0])).c_str()));
    // An empty match at the very end is left out: "a*" on "baa" gives an empty match at 0 and "aa"
    // from 1 to 3, but not the empty one at 3.
    if (!(offsets[0] == offsets[1] && offsets[0] == length)) found.push_back(a);
    start = offsets[1] > offsets[0] ? offsets[1] : offsets[1] + 1;
  }
  if (found.empty()) return -1;
  if (matches) *matches = atomarray_new((long)found.size(), found.data());
  return 0;
}

}  // namespace

void zelpcre_initclass() {
  if (class_findbyname(gensym("nobox"), gensym("zelpcre"))) return;
  s_class = class_new("zelpcre", asMethod(zelpcre_new), asMethod(zelpcre_free), sizeof(Zelpcre), nullptr,
                      atomtype_cant, 0);
  class_addmethod(s_class, asMethod(zelpcre_execute), "execute", atomtype_cant, 0);
  class_register(gensym("nobox"), s_class);
}

}  // namespace zel::console::neighbours
