// Least forms of the patcher's declared dependency list, and the "#CX"
// evaluation the collectors share.

#include "content/projects/projects_neighbours_internal.h"

namespace zel::projects::neighbours {

namespace {

t_symbol *key() { return gensym("#zel_declared_dependencies"); }

// Looks the list up without creating it. Null stands for a null patcher and for one that has no
// list yet, and the callers below treat that as an empty list.
t_atomarray *listOf(t_object *patcher) {
  t_object *o = nullptr;
  if (!patcher || object_obex_lookup(patcher, key(), &o) != KERR_NONE) return nullptr;
  return reinterpret_cast<t_atomarray *>(o);
}

}  // namespace

// The list is flat, name and type alternating, so two entries fill four atoms. Answers 0 when an
// entry was appended, and -1 for a null argument, a duplicate or a failed allocation. Type 0
// matches an entry of that name whatever its type, but a stored type 0 does not stop a later typed
// entry.
long adddependency(t_object *patcher, t_symbol *name, t_fourcc type) {
  if (!patcher || !name) return -1;
  t_atomarray *a = listOf(patcher);
  long n = 0;
  t_atom *av = nullptr;
  if (a) atomarray_getatoms(a, &n, &av);
  for (long i = 0; i + 1 < n; i += 2)
    if (atom_getsym(av + i) == name && (type == 0 || (t_fourcc)atom_getlong(av + i + 1) == type)) return -1;
  if (!a) {
    a = atomarray_new(0, nullptr);
    if (!a) return -1;
    object_obex_store(patcher, key(), reinterpret_cast<t_object *>(a));
  }
  t_atom pair[2];
  atom_setsym(pair, name);
  atom_setlong(pair + 1, (t_atom_long)type);
  atomarray_appendatom(a, pair);
  atomarray_appendatom(a, pair + 1);
  return 0;
}

void cleardependencies(t_object *patcher) {
  if (t_atomarray *a = listOf(patcher)) atomarray_clear(a);
}

long getnumdependencies(t_object *patcher) {
  t_atomarray *a = listOf(patcher);
  if (!a) return 0;
  return static_cast<long>(atomarray_getsize(a) / 2);
}

// With two entries n is 4: index 1 reads atoms 2 and 3, while index 2 would need atom 5 and
// answers -1.
long getdependencyat(t_object *patcher, long index, t_symbol **name, t_fourcc *type) {
  if (name) *name = nullptr;
  if (type) *type = 0;
  t_atomarray *a = listOf(patcher);
  long n = 0;
  t_atom *av = nullptr;
  if (!a || index < 0 || atomarray_getatoms(a, &n, &av) != KERR_NONE || 2 * index + 1 >= n) return -1;
  if (name) *name = atom_getsym(av + 2 * index);
  if (type) *type = (t_fourcc)atom_getlong(av + 2 * index + 1);
  return 0;
}

void evalFileUsage(t_binbuf *list, t_object *collector) {
  if (!list) return;
  t_symbol *cx = gensym("#CX");
  t_object *previous = cx->s_thing;
  cx->s_thing = collector;
  binbuf_eval(list, 0, nullptr, nullptr);
  cx->s_thing = previous;
}

}  // namespace zel::projects::neighbours
