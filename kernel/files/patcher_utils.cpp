// Small patcher utilities over the patcher and window classes, reached by
// class name and message only: recognising patchers, asking an object box
// whether its object understands a message, and walking the patchers of
// every open top-level window once each.

#include <cerrno>
#include <cstdlib>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/files/loader_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/hashtab.h"
#include "zel/loadbang.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace {

bool classIs(t_object *x, const char *name) { return x && !object_isnogood(x) && object_classname(x) == gensym(name); }

// Whether the method for the selector is of the variable-result kind.
bool answersThroughAtom(t_object *x, t_symbol *selector) {
  t_object *m = class_getmethod_object(object_class(x), selector);
  t_messlist *record = m ? method_object_getmesslist(m) : nullptr;
  return record && record->argtypes[0] == atomtype_gimmeback;
}

// The object's sub-patcher number index, or null.
t_object *subpatcherOf(t_object *x, long index, void *arg) {
  t_symbol *selector = ps_subpatcher;
  if (!zgetfn(x, selector)) return nullptr;
  if (answersThroughAtom(x, selector)) {
    t_atom in, out;
    atom_setlong(&in, index);
    atom_setlong(&out, 0);
    if (object_method_typed(x, selector, 1, &in, &out) != 0 || out.a_type != atomtype_obj) return nullptr;
    return static_cast<t_object *>(atom_getobj(&out));
  }
  return static_cast<t_object *>(object_method(x, selector, (void *)(t_ptr_int)index, arg));
}

bool answersWithObject(t_object *x, const char *selector) {
  return zgetfn(x, gensym(selector)) && object_method(x, gensym(selector)) != nullptr;
}

struct EachDo {
  t_patcher_eachdo_fn fn;
  void *arg;
  t_hashtab *visited;
};

long visitWindow(t_object *x, void *context) {
  auto *each = static_cast<EachDo *>(context);
  if (!x) return 0;
  for (long index = 0;; ++index) {
    t_object *sub = subpatcherOf(x, index, each->arg);
    if (!sub) break;
    t_object *holder = sub == x ? x : static_cast<t_object *>(object_attr_getobj(x, ps_patcher));
    // A patcher inside a box or another patcher is reached from its top.
    if (sub == holder && (answersWithObject(sub, "getvnewobj") || answersWithObject(sub, "getparent"))) continue;
    long stop = 0;
    object_method(sub, ps_traverseunique, zel::asMethod(each->fn), each->arg, each->visited, &stop);
    if (stop) break;
  }
  return 0;
}

}  // namespace

namespace zel::files::loader {

void iterateWindows(PatcherVisit visit, void *arg) {
  t_class *windows = class_getifloaded(ps_nobox, ps_jwind);
  t_object *iterate = windows ? class_getmethod_object(windows, ps_iterate) : nullptr;
  method fn = iterate ? method_object_getmethod(iterate) : nullptr;
  if (fn) zel::invoke(fn, visit, arg);
}

}  // namespace zel::files::loader

extern "C" {

long ispatcher(t_object *x) { return classIs(x, "jpatcher") ? 1 : 0; }

long isbpatcher(t_object *x) { return classIs(x, "bpatcher") ? 1 : 0; }

long newex_knows(t_object *box, t_symbol *selector) {
  if (!classIs(box, "newobj") || !selector) return 0;
  t_atom in, out;
  atom_setsym(&in, selector);
  atom_setlong(&out, 0);
  out.a_type = atomtype_nothing;
  if (object_method_typed(box, ps_understands, 1, &in, &out) != 0) return 0;
  switch (out.a_type) {
    case atomtype_long:
      return atom_getlong(&out) ? -1 : 0;
    case atomtype_float:
      return (t_atom_long)atom_getfloat(&out) ? -1 : 0;
    case atomtype_sym: {
      const char *text = atom_getsym(&out)->s_name;
      char *end = nullptr;
      errno = 0;
      long long v = std::strtoll(text, &end, 10);
      if (end == text || *end) {
        warn("%s: bad number", text);
        return 0;
      }
      return v ? -1 : 0;
    }
    default:
      return 0;
  }
}

void patcher_eachdo(t_patcher_eachdo_fn fn, void *arg) {
  if (!fn || !class_getifloaded(ps_nobox, ps_jwind)) return;
  EachDo each{fn, arg, hashtab_new(0)};
  if (!each.visited) return;
  // The table only marks patchers; it owns none of them.
  hashtab_flags(each.visited, ownflag_reference);
  zel::files::loader::iterateWindows(visitWindow, &each);
  hashtab_clear(each.visited);
  freeobject(reinterpret_cast<t_object *>(each.visited));
}

}  // extern "C"
