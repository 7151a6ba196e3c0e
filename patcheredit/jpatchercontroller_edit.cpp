// What every edit of the controller shares: naming boxes and cords by
// monikers, building invocations of the controller's own messages, and
// recording them by the convention (undo invocations to the head, do
// invocations to the tail of the open command).

#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_internal.h"

namespace zel::patcheredit {

t_object *resolve(Controller *x, t_atom *a) {
  if (!x || !a) return nullptr;
  t_object *o = nullptr;
  if (a->a_type == atomtype_sym) {
    o = jpatcher_boxfromatom(x->patcher, a);
  } else if (a->a_type == atomtype_obj && atom_getobj(a)) {
    // A moniker names a box or a cord; any other object stands for itself.
    o = jpatcher_objectformoniker(x->patcher, static_cast<t_object *>(atom_getobj(a)));
  }
  return o && !object_isnogood(o) ? o : nullptr;
}

t_object *monikerFor(Controller *x, t_object *object) {
  return object ? jpatcher_monikerforobject(x->patcher, object) : nullptr;
}

t_object *invocationOf(Controller *x, const char *message, long argc, t_atom *argv) {
  return invocation_new(&x->ob, gensym(message), argc, argv);
}

t_linklist *doList(Controller *x) { return x && x->opencommand ? x->opencommand->do_invocations : nullptr; }
t_linklist *undoList(Controller *x) { return x && x->opencommand ? x->opencommand->undo_invocations : nullptr; }

void record(Controller *x, bool intodo, t_object *invocation) {
  if (!invocation) return;
  t_linklist *list = intodo ? doList(x) : undoList(x);
  if (!list) {
    freeobject(invocation);
    return;
  }
  if (intodo)
    linklist_append(list, invocation);
  else
    linklist_insertindex(list, invocation, 0);
}

void beginEdit(Controller *x, const char *key, t_symbol *category) {
  jpatchercontroller_begintransaction_localized(&x->ob, gensym(key));
  if (category && x->opencommand) x->opencommand->category = category;
}

bool isSym(const t_atom *a) { return a && a->a_type == atomtype_sym; }
bool isObj(const t_atom *a) { return a && a->a_type == atomtype_obj; }
bool isNumber(const t_atom *a) { return a && (a->a_type == atomtype_long || a->a_type == atomtype_float); }

}  // namespace zel::patcheredit
