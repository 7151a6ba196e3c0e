// The snapshot edits: adding, replacing, deleting, moving and renaming the
// snapshots of an object's snapshot list, and its automatic saving, as
// undoable steps. Invocations name the object by moniker and the snapshot
// by its id, and hold copies of container dictionaries, so an undo finds
// everything again (or does nothing) after the object or list was freed.

#include <vector>

#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_internal.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/typedmess.h"

namespace zel::patcheredit {
namespace {

// Each edit here turns its first atom into an object and its snapshot list, then asks the list to
// make the change by message. With recording on, it also builds an undo and a redo invocation, and
// finish() files them as a pair or drops both. Those invocations carry the message names
// registered on the class, so a replay enters the same methods with the same argument layout.
// Autosaving differs, as it saves an attribute before and after the change. The direct C functions
// wrap their arguments in atoms around a temporary moniker and call the message forms.
bool answers(t_object *o, t_symbol *s) {
  if (!o || object_isnogood(o)) return false;
  // The object's own methods first (a snapshot list adds its owner's).
  if (object_getmethod_object(o, s)) return true;
  // A lookup may give method_false instead of null for a method that is absent, so that function
  // counts as no answer.
  method m = object_getmethod(o, s);
  return m && m != asMethod(method_false);
}

// The object an atom names and its snapshot list; a box stands for the
// object it holds when the box itself keeps no list.
struct Target {
  // The object that keeps the list, which may be the one inside the box that was named. It can be
  // set while list is null.
  t_object *object = nullptr;
  // Null when there is no usable list; the edits then do nothing. Neither pointer is owned.
  t_object *list = nullptr;
};

Target targetOf(Controller *x, t_atom *a) {
  Target t;
  t.object = resolve(x, a);
  // The box is asked first, and the object inside takes its place only if it keeps a list itself.
  if (t.object && !answers(t.object, ps_snapshotlist))
    if (t_object *inside = jbox_get_object(t.object); inside && answers(inside, ps_snapshotlist)) t.object = inside;
  if (answers(t.object, ps_snapshotlist)) t.list = static_cast<t_object *>(object_method(t.object, ps_snapshotlist));
  if (t.list && object_isnogood(t.list)) t.list = nullptr;
  return t;
}

// The dictionary is borrowed from the atom; whoever stores it in an invocation must copy it first.
t_dictionary *asDict(t_atom *a) {
  t_object *o = isObj(a) ? static_cast<t_object *>(atom_getobj(a)) : nullptr;
  return o && object_classname(o) == ps_dictionary ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

// The id under which the list keeps a container: its "ID".
t_symbol *idOf(t_dictionary *container) {
  // A container without a usable "ID" gives null, and the lookups by id below accept that null.
  t_symbol *id = nullptr;
  if (!container || dictionary_getsym(container, ps_ID, &id) != 0 || !id || id == ps_) return nullptr;
  return id;
}

// The container still belongs to the list, so it has to be copied before an edit replaces or
// deletes it.
t_dictionary *containerById(t_object *list, t_symbol *id) {
  return id ? static_cast<t_dictionary *>(object_method(list, ps_getcontainerbyid, id)) : nullptr;
}

// A negative position means the list does not hold the id; a null id gives -1 without asking the
// list.
long positionOf(t_object *list, t_symbol *id) {
  return id ? (long)(t_ptr_int)object_method(list, ps_getcontainerposition, id) : -1;
}

// Stores the pointer as it is; who owns the object does not change.
t_atom objAtom(void *o) {
  t_atom a;
  atom_setobj(&a, o);
  return a;
}
t_atom symAtom(t_symbol *s) {
  t_atom a;
  atom_setsym(&a, s);
  return a;
}
t_atom longAtom(t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  return a;
}

// An invocation whose first atom is a fresh moniker of the object and whose
// dictionary atoms are copies; null when no moniker can be made.
t_object *snapshotInvocation(Controller *x, const char *message, t_object *object, std::vector<t_atom> rest) {
  t_object *m = monikerFor(x, object);
  if (!m) {
    // The caller has already given up the copies in rest, so they are freed here when no
    // invocation will take them over.
    for (t_atom &a : rest)
      if (isObj(&a)) freeobject(static_cast<t_object *>(atom_getobj(&a)));
    return nullptr;
  }
  // The moniker goes first because the methods read their target from the first atom.
  rest.insert(rest.begin(), objAtom(m));
  return invocationOf(x, message, (long)rest.size(), rest.data());
}

// Without a dictionary the atom holds a null object.
t_atom copyOf(t_dictionary *d) { return objAtom(d ? dictionary_clone(d) : nullptr); }

void beginSnapshotEdit(Controller *x, const char *key) { beginEdit(x, key, ps_snapshotlist); }

// Records the two invocations around a change already made; a missing one
// leaves the command empty, which ending the transaction drops.
void finish(Controller *x, t_object *undo, t_object *redo) {
  // Both are recorded or neither, so a command never gets a change it could undo but not redo.
  // Recording hands the invocations over; otherwise they are freed here.
  if (undo && redo) {
    record(x, false, undo);
    record(x, true, redo);
  } else {
    if (undo) freeobject(undo);
    if (redo) freeobject(redo);
  }
  jpatchercontroller_endtransaction(&x->ob);
}

// Takes the object, the id to replace and the new container. The new container may bring another
// id, and the undo must use that one, because it is what the list holds afterwards.
long methodReplace(Controller *x, t_symbol *, long argc, t_atom *argv) {
  if (!x || argc < 3 || !isSym(argv + 1)) return 0;
  Target t = targetOf(x, argv);
  t_dictionary *d = asDict(argv + 2);
  t_symbol *id = atom_getsym(argv + 1);
  if (!t.list || !d) return 0;
  if (!recording(x)) {
    object_method(t.list, ps_replacecontainer, id, d);
    return 0;
  }
  t_symbol *newid = idOf(d);
  // Looked up and copied before the list changes. Replacing "a" by a container with the ID "b"
  // stores "replace b with the old a" for undo and "replace a with the new b" for redo.
  t_dictionary *old = containerById(t.list, id);
  t_object *undo = nullptr;
  if (newid && old)
    undo = snapshotInvocation(x, "replacesnapshot", t.object, {symAtom(newid), copyOf(old)});
  else if (newid)
    undo = snapshotInvocation(x, "deletesnapshot", t.object, {symAtom(newid), longAtom(0)});
  t_object *redo = snapshotInvocation(x, "replacesnapshot", t.object, {symAtom(id), copyOf(d)});
  beginSnapshotEdit(x, "snapshot");
  object_method(t.list, ps_replacecontainer, id, d);
  // If the list does not hold the new id after the change, the undo would find nothing. Dropping
  // it makes finish() drop the redo too.
  if (undo && positionOf(t.list, newid) < 0) {
    freeobject(undo);
    undo = nullptr;
  }
  finish(x, undo, redo);
  return 0;
}

// Takes the object, the container and the index. The change comes before the invocations, because
// the place where the snapshot landed is known only afterwards.
long methodAdd(Controller *x, t_symbol *, long argc, t_atom *argv) {
  if (!x || argc < 3 || !isNumber(argv + 2)) return 0;
  Target t = targetOf(x, argv);
  t_dictionary *d = asDict(argv + 1);
  const t_atom_long index = atom_getlong(argv + 2);
  if (!t.list || !d) return 0;
  const bool rec = recording(x);
  if (!rec) {
    object_method(t.list, ps_insertcontainer, d, (void *)(t_ptr_int)index, (void *)(t_ptr_int)1);
    return 0;
  }
  t_symbol *id = idOf(d);
  beginSnapshotEdit(x, "snapshot");
  object_method(t.list, ps_insertcontainer, d, (void *)(t_ptr_int)index, (void *)(t_ptr_int)0);
  // Only a snapshot the list took can be deleted again.
  const long at = positionOf(t.list, id);
  // Undo stores the position found and redo the index asked for: if 9 was asked for and the
  // snapshot landed at 3, undo holds 3 and redo holds 9. A container without an id has no
  // position, so nothing is recorded for it.
  t_object *undo = at >= 0 ? snapshotInvocation(x, "deletesnapshot", t.object, {symAtom(id), longAtom(at)}) : nullptr;
  t_object *redo = at >= 0 ? snapshotInvocation(x, "addsnapshot", t.object, {copyOf(d), longAtom(index)}) : nullptr;
  finish(x, undo, redo);
  return 0;
}

// Reads the object and the id only. The position is looked up afresh, so an index passed along as
// a third atom has no influence and an invocation still works after the snapshots were reordered.
long methodDelete(Controller *x, t_symbol *, long argc, t_atom *argv) {
  if (!x || argc < 2 || !isSym(argv + 1)) return 0;
  Target t = targetOf(x, argv);
  t_symbol *id = atom_getsym(argv + 1);
  if (!t.list) return 0;
  const long at = positionOf(t.list, id);
  if (at < 0) return 0;
  if (!recording(x)) {
    object_method(t.list, ps_deletecontainerandfile, (void *)(t_ptr_int)at);
    return 0;
  }
  // The container is copied while the list still holds it. For a snapshot at position 2, undo adds
  // the copy at 2 again.
  t_object *undo = snapshotInvocation(x, "addsnapshot", t.object, {copyOf(containerById(t.list, id)), longAtom(at)});
  t_object *redo = snapshotInvocation(x, "deletesnapshot", t.object, {symAtom(id), longAtom(at)});
  beginSnapshotEdit(x, "deletesnapshot");
  object_method(t.list, ps_deletecontainerandfile, (void *)(t_ptr_int)at);
  finish(x, undo, redo);
  return 0;
}

// An id the list does not hold ends the edit before a transaction is opened.
long methodMove(Controller *x, t_symbol *, long argc, t_atom *argv) {
  if (!x || argc < 3 || !isSym(argv + 1) || !isNumber(argv + 2)) return 0;
  Target t = targetOf(x, argv);
  t_symbol *id = atom_getsym(argv + 1);
  const t_atom_long to = atom_getlong(argv + 2);
  if (!t.list) return 0;
  const long from = positionOf(t.list, id);
  if (from < 0) return 0;
  if (!recording(x)) {
    object_method(t.list, ps_movecontainer, id, (void *)(t_ptr_int)to);
    return 0;
  }
  // The old position has to be read before the move. Going from 1 to 4, undo moves the id to 1 and
  // redo moves it to 4.
  t_object *undo = snapshotInvocation(x, "movesnapshot", t.object, {symAtom(id), longAtom(from)});
  t_object *redo = snapshotInvocation(x, "movesnapshot", t.object, {symAtom(id), longAtom(to)});
  beginSnapshotEdit(x, "deletesnapshot");
  object_method(t.list, ps_movecontainer, id, (void *)(t_ptr_int)to);
  finish(x, undo, redo);
  return 0;
}

// Takes the object, the id, the old name and the new name. The old name is trusted as given and
// not read from the list, so the caller must pass the right one for undo to restore it.
long methodName(Controller *x, t_symbol *, long argc, t_atom *argv) {
  if (!x || argc < 4 || !isSym(argv + 1) || !isSym(argv + 2) || !isSym(argv + 3)) return 0;
  Target t = targetOf(x, argv);
  t_symbol *id = atom_getsym(argv + 1), *oldname = atom_getsym(argv + 2), *newname = atom_getsym(argv + 3);
  if (!t.list) return 0;
  if (!recording(x)) {
    object_method(t.list, ps_namecontainer, id, newname);
    return 0;
  }
  // The names trade places, since the last atom is the name that gets set.
  t_object *undo = snapshotInvocation(x, "namesnapshot", t.object, {symAtom(id), symAtom(newname), symAtom(oldname)});
  t_object *redo = snapshotInvocation(x, "namesnapshot", t.object, {symAtom(id), symAtom(oldname), symAtom(newname)});
  beginSnapshotEdit(x, "deletesnapshot");
  object_method(t.list, ps_namecontainer, id, newname);
  finish(x, undo, redo);
  return 0;
}

// The list is required although only an attribute of the object changes, so an object without
// snapshots is left alone.
long methodAutosave(Controller *x, t_symbol *, long argc, t_atom *argv) {
  if (!x || argc < 2 || !isNumber(argv + 1)) return 0;
  Target t = targetOf(x, argv);
  if (!t.list) return 0;
  const bool rec = recording(x);
  // This is the object that keeps the list, so the attribute is saved on the same object that is
  // changed below.
  t_atom box = objAtom(t.object);
  if (rec) {
    beginSnapshotEdit(x, "autosavesnapshot");
    jpatchercontroller_saveattr(&x->ob, 0, 1, &box, ps_autosavesnapshot);
  }
  // Any nonzero number is stored as 1.
  object_attr_setlong(t.object, ps_autosavesnapshot, atom_getlong(argv + 1) ? 1 : 0);
  if (rec) {
    jpatchercontroller_saveattr(&x->ob, 1, 1, &box, ps_autosavesnapshot);
    jpatchercontroller_endtransaction(&x->ob);
  }
  return 0;
}

// The direct functions hand the message forms a moniker they free after.
template <typename F>
void withMoniker(t_object *controller, t_object *object, F body) {
  // The body may use the moniker only during the call, as it is freed right after; recorded
  // invocations make their own. Without a controller or a moniker the edit is skipped silently.
  Controller *x = asController(controller);
  t_object *m = x ? monikerFor(x, object) : nullptr;
  if (!m) return;
  body(m);
  freeobject(m);
}

}  // namespace

// These names are also written into the invocations above, so the two must stay the same.
void addSnapshotEdits(t_class *c) {
  class_addmethod(c, asMethod(methodReplace), "replacesnapshot", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodAdd), "addsnapshot", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodDelete), "deletesnapshot", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodMove), "movesnapshot", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodName), "namesnapshot", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodAutosave), "autosavesnapshot", atomtype_gimme, 0);
}

}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

// The _imp functions accept a null controller after the conversion, because the methods test for
// it and answer 0.
long jpatchercontroller_replacesnapshot_imp(t_object *c, t_symbol *s, long argc, t_atom *argv) {
  return methodReplace(asController(c), s, argc, argv);
}
long jpatchercontroller_addsnapshot_imp(t_object *c, t_symbol *s, long argc, t_atom *argv) {
  return methodAdd(asController(c), s, argc, argv);
}
long jpatchercontroller_deletesnapshot_imp(t_object *c, t_symbol *s, long argc, t_atom *argv) {
  return methodDelete(asController(c), s, argc, argv);
}
long jpatchercontroller_movesnapshot_imp(t_object *c, t_symbol *s, long argc, t_atom *argv) {
  return methodMove(asController(c), s, argc, argv);
}
long jpatchercontroller_namesnapshot_imp(t_object *c, t_symbol *s, long argc, t_atom *argv) {
  return methodName(asController(c), s, argc, argv);
}
long jpatchercontroller_autosavesnapshot_imp(t_object *c, t_symbol *s, long argc, t_atom *argv) {
  return methodAutosave(asController(c), s, argc, argv);
}

// The dictionary is only lent to the edit, and what gets recorded is a copy of it.
void jpatchercontroller_addsnapshot(t_object *controller, t_object *object, t_object *d, long index) {
  withMoniker(controller, object, [&](t_object *m) {
    t_atom a[3];
    atom_setobj(a, m);
    atom_setobj(a + 1, d);
    atom_setlong(a + 2, index);
    jpatchercontroller_addsnapshot_imp(controller, ps_addsnapshot, 3, a);
  });
}

void jpatchercontroller_replacesnapshot(t_object *controller, t_object *object, t_symbol *id, t_object *d) {
  withMoniker(controller, object, [&](t_object *m) {
    t_atom a[3];
    atom_setobj(a, m);
    // A null id becomes ps_, so the atom still holds a symbol.
    atom_setsym(a + 1, id ? id : ps_);
    atom_setobj(a + 2, d);
    jpatchercontroller_replacesnapshot_imp(controller, ps_replacesnapshot, 3, a);
  });
}

namespace {

// Deleting and moving take the same arguments: the moniker, the id and an
// index.
void withIdAndIndex(t_object *controller, t_object *object, t_symbol *id, long index,
                    long (*edit)(t_object *, t_symbol *, long, t_atom *), const char *selector) {
  withMoniker(controller, object, [&](t_object *m) {
    t_atom a[3];
    atom_setobj(a, m);
    atom_setsym(a + 1, id ? id : ps_);
    atom_setlong(a + 2, index);
    edit(controller, gensym(selector), 3, a);
  });
}

}  // namespace

// The id decides which snapshot goes; the index is passed along but does not choose it.
void jpatchercontroller_deletesnapshot(t_object *controller, t_object *object, t_symbol *id, long index) {
  withIdAndIndex(controller, object, id, index, jpatchercontroller_deletesnapshot_imp, "deletesnapshot");
}

// Here the index is the destination.
void jpatchercontroller_movesnapshot(t_object *controller, t_object *object, t_symbol *id, long index) {
  withIdAndIndex(controller, object, id, index, jpatchercontroller_movesnapshot_imp, "movesnapshot");
}

// Null names become ps_ as well, so the message form still finds the symbols it insists on.
void jpatchercontroller_namesnapshot(t_object *controller, t_object *object, t_symbol *id, t_symbol *oldname,
                                     t_symbol *newname) {
  withMoniker(controller, object, [&](t_object *m) {
    t_atom a[4];
    atom_setobj(a, m);
    atom_setsym(a + 1, id ? id : ps_);
    atom_setsym(a + 2, oldname ? oldname : ps_);
    atom_setsym(a + 3, newname ? newname : ps_);
    jpatchercontroller_namesnapshot_imp(controller, ps_namesnapshot, 4, a);
  });
}

void jpatchercontroller_autosavesnapshot(t_object *controller, t_object *object, char on) {
  withMoniker(controller, object, [&](t_object *m) {
    t_atom a[2];
    atom_setobj(a, m);
    atom_setlong(a + 1, on ? 1 : 0);
    jpatchercontroller_autosavesnapshot_imp(controller, ps_autosavesnapshot, 2, a);
  });
}

}  // extern "C"
