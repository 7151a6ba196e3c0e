// The mapping edits: the whole mapping state, a changed, a deleted and a
// new mapping of the patcher's parameters as undoable steps. Invocations
// hold copies of the mapping dictionaries; the mapping table is found from
// the patcher on every call.

#include "parameters/mapping/parameter_map.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_internal.h"
#include "zel/host/symbols.h"

namespace zel::patcheredit {
namespace {

// Four kinds of mapping change run through one function, runMapping, whether they arrive as a
// message, through an _imp function or through a direct call. It checks the dictionaries, builds
// an undo and a redo invocation, lets change() alter the patcher's mappings and files both
// invocations in one transaction. The invocations carry the same four messages that are registered
// on the class, so a replay comes back through the same methods. With recording off, the change is
// made and nothing is stored.
enum class Mapping { State, Update, Delete, Create };

t_symbol *category() { return ps_parameter_map; }

// Gives null when the index is past the end, the atom holds no object, or the object is freed or
// not a dictionary. The dictionary stays the caller's.
t_dictionary *dictAt(long argc, t_atom *argv, long i) {
  t_object *o = i < argc && isObj(argv + i) ? static_cast<t_object *>(atom_getobj(argv + i)) : nullptr;
  return o && !object_isnogood(o) && object_classname(o) == ps_dictionary ? reinterpret_cast<t_dictionary *>(o)
                                                                          : nullptr;
}

// An invocation takes over the objects in its atoms, while a and b still belong to the caller,
// hence the clones. Without b the second atom stays unset and is not counted.
t_object *withCopies(Controller *x, const char *message, t_dictionary *a, t_dictionary *b = nullptr) {
  t_atom atoms[2];
  atom_setobj(&atoms[0], dictionary_clone(a));
  if (b) atom_setobj(&atoms[1], dictionary_clone(b));
  return invocationOf(x, message, b ? 2 : 1, atoms);
}

// The mappings as they are, as a new dictionary; an empty table is saved
// as an empty "parameter_map", so that restoring it clears the table.
t_dictionary *stateNow(Controller *x) {
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  parameter_map_appendtodictionary(x->patcher, d);
  if (!dictionary_hasentry(d, ps_parameter_map))
    dictionary_appenddictionary(d, ps_parameter_map, reinterpret_cast<t_object *>(dictionary_new()));
  return d;
}

// Zero counts as success for the caller. Only an update uses b, the mapping as it is to become;
// the others may pass null.
long change(Controller *x, Mapping m, t_dictionary *a, t_dictionary *b) {
  switch (m) {
    case Mapping::State: return parameter_map_fromdictionary_direct(x->patcher, a, 1);
    case Mapping::Update: return parameter_map_doupdate_direct(x->patcher, a, b);
    case Mapping::Delete: return parameter_map_dodelete_direct(x->patcher, a);
    case Mapping::Create: return parameter_map_docreate_direct(x->patcher, a);
  }
  return -1;
}

// The text serves twice: as the message stored for redo and as the key that names the transaction.
// It must match the names in addMappingEdits.
const char *messageOf(Mapping m) {
  switch (m) {
    case Mapping::State: return "mapping_state";
    case Mapping::Update: return "mapping_update";
    case Mapping::Delete: return "mapping_delete";
    case Mapping::Create: return "mapping_create";
  }
  return "";
}

// perform false: the caller made the change already; only record it.
long runMapping(Controller *x, Mapping m, long argc, t_atom *argv, bool perform) {
  if (!x || argc < 1 || !argv) return -1;
  t_dictionary *a = dictAt(argc, argv, 0);
  t_dictionary *b = m == Mapping::Update ? dictAt(argc, argv, 1) : nullptr;
  // An update needs both the old and the new mapping. Refusing here, before a transaction is
  // opened, leaves nothing to clean up.
  if (!a || (m == Mapping::Update && !b)) return -1;
  // With neither recording nor a change to make, there is nothing to do and the answer is 0.
  if (!recording(x)) return perform ? change(x, m, a, b) : 0;
  t_object *undo = nullptr;
  switch (m) {
    // The old state is read from the patcher, so this has to come before change(). It also relies
    // on the State callers passing perform as true; after a change made elsewhere it would save
    // the new state as the old one.
    case Mapping::State: {
      t_dictionary *before = stateNow(x);
      if (before) {
        t_atom atom;
        // This dictionary was made for the purpose, so it is handed over without another copy.
        atom_setobj(&atom, before);
        undo = invocationOf(x, "mapping_state", 1, &atom);
      }
      break;
    }
    // The pair is swapped: for an update from A to B, undo stores B, A and redo stores A, B.
    case Mapping::Update: undo = withCopies(x, "mapping_update", b, a); break;
    // Deleting and creating undo each other with the same dictionary.
    case Mapping::Delete: undo = withCopies(x, "mapping_create", a); break;
    case Mapping::Create: undo = withCopies(x, "mapping_delete", a); break;
  }
  t_object *redo = withCopies(x, messageOf(m), a, b);
  beginEdit(x, messageOf(m), category());
  record(x, false, undo);
  const long r = perform ? change(x, m, a, b) : 0;
  // On failure the redo invocation has not been recorded and is still owned here, so it is freed.
  // The undo invocation was already given to the open command and must not be freed as well.
  if (r != 0) {
    if (redo) freeobject(redo);
    jpatchercontroller_wrapper_end(&x->ob, 1);
    return r;
  }
  record(x, true, redo);
  jpatchercontroller_endtransaction(&x->ob);
  return 0;
}

// The message forms always perform the change; recording without performing is open only to the
// direct delete and create calls.
long methodState(Controller *x, t_symbol *, long argc, t_atom *argv) {
  return runMapping(x, Mapping::State, argc, argv, true);
}
long methodUpdate(Controller *x, t_symbol *, long argc, t_atom *argv) {
  return runMapping(x, Mapping::Update, argc, argv, true);
}
long methodDelete(Controller *x, t_symbol *, long argc, t_atom *argv) {
  return runMapping(x, Mapping::Delete, argc, argv, true);
}
long methodCreate(Controller *x, t_symbol *, long argc, t_atom *argv) {
  return runMapping(x, Mapping::Create, argc, argv, true);
}

// Wraps plain pointers in atoms that only borrow them. A null a is refused here, and a null b of
// an update is refused by runMapping, both with -1.
long direct(t_object *controller, Mapping m, t_object *a, t_object *b, bool perform) {
  t_atom atoms[2];
  atom_setobj(&atoms[0], a);
  atom_setobj(&atoms[1], b);
  const long n = m == Mapping::Update ? 2 : 1;
  return a ? runMapping(asController(controller), m, n, atoms, perform) : -1;
}

}  // namespace

void addMappingEdits(t_class *c) {
  class_addmethod(c, asMethod(methodState), "mapping_state", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodUpdate), "mapping_update", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodDelete), "mapping_delete", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodCreate), "mapping_create", atomtype_gimme, 0);
}

}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

// The _imp functions take the controller as a plain object; if it is not one, runMapping answers
// -1.
long jpatchercontroller_mapping_state_imp(t_object *c, t_symbol *s, long argc, t_atom *argv) {
  return methodState(asController(c), s, argc, argv);
}
long jpatchercontroller_mapping_update_imp(t_object *c, t_symbol *s, long argc, t_atom *argv) {
  return methodUpdate(asController(c), s, argc, argv);
}
long jpatchercontroller_mapping_delete_imp(t_object *c, t_symbol *s, long argc, t_atom *argv) {
  return methodDelete(asController(c), s, argc, argv);
}
long jpatchercontroller_mapping_create_imp(t_object *c, t_symbol *s, long argc, t_atom *argv) {
  return methodCreate(asController(c), s, argc, argv);
}

long jpatchercontroller_mapping_state(t_object *controller, t_object *d) {
  return direct(controller, Mapping::State, d, nullptr, true);
}
long jpatchercontroller_mapping_update(t_object *controller, t_object *before, t_object *after) {
  return direct(controller, Mapping::Update, before, after, true);
}
// Pass perform as 0 when the mapping is already deleted and only the undo step is wanted; the
// dictionary must still describe it, since undo creates it again from a copy.
long jpatchercontroller_mapping_delete(t_object *controller, t_object *d, unsigned char perform) {
  return direct(controller, Mapping::Delete, d, nullptr, perform != 0);
}
long jpatchercontroller_mapping_create(t_object *controller, t_object *d, unsigned char perform) {
  return direct(controller, Mapping::Create, d, nullptr, perform != 0);
}

}  // extern "C"
