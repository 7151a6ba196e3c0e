// The parameter-bank edits: a new bank, a deleted bank and a changed bank
// of the top patcher's parameter hub as undoable steps. The hub is found
// again on every call (it goes with its patcher); the box that asked is
// named by moniker, or by the empty symbol when it is no box.

#include <vector>

#include "zel/host/param_banks.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_internal.h"
#include "zel/host/symbols.h"
#include "zel/parameter.h"

namespace zel::patcheredit {
namespace {

namespace pb = zel::parameters;

enum class Bank { New, Delete, Edit };

t_object *hubOf(Controller *x) {
  t_object *top = x && x->patcher ? jpatcher_get_toppatcher(x->patcher) : nullptr;
  return top ? parameter_get_hub_for_patcher(top, 0) : nullptr;
}

// The sender's moniker, or the empty symbol for a sender that is no box.
t_atom senderAtom(Controller *x, t_object *sender) {
  t_atom a;
  if (t_object *m = sender ? monikerFor(x, sender) : nullptr)
    atom_setobj(&a, m);
  else
    atom_setsym(&a, ps_);
  return a;
}

// A copy of the sender atom (a fresh moniker when it names a box).
t_atom senderCopy(Controller *x, t_atom *a) { return senderAtom(x, resolve(x, a)); }

t_object *cloned(Controller *x, const char *message, long argc, t_atom *argv) {
  long n = 0;
  t_atom *copy = nullptr;
  if (cloneatoms(argc, argv, &n, &copy) != 0) return nullptr;
  t_object *inv = invocationOf(x, message, n, copy);
  sysmem_freeptr(copy);
  return inv;
}

// The bank at the index as the 11 atoms that make it again.
t_object *bankInvocation(Controller *x, const char *message, t_atom *sender, t_object *hub, t_atom_long index) {
  t_atom atoms[11];
  atoms[0] = senderCopy(x, sender);
  atom_setlong(&atoms[1], index);
  atom_setsym(&atoms[2], pb::param_banks_getbankname(hub, index));
  pb::param_banks_getbankparamnames(hub, index, 8, atoms + 3);
  return invocationOf(x, message, 11, atoms);
}

long change(Bank b, t_object *hub, t_object *sender, long argc, t_atom *argv) {
  const t_atom_long index = atom_getlong(argv + 1);
  t_symbol *name = argc > 2 ? atom_getsym(argv + 2) : ps_;
  const long count = argc > 3 ? argc - 3 : 0;
  t_atom *params = argc > 3 ? argv + 3 : nullptr;
  switch (b) {
    case Bank::New: return pb::param_banks_newbank_fromcontroller(hub, sender, index, name, count, params);
    case Bank::Delete: return pb::param_banks_deletebank_fromcontroller(hub, sender, index);
    case Bank::Edit: return pb::param_banks_editbank_fromcontroller(hub, sender, index, name, count, params);
  }
  return -1;
}

long runBank(Controller *x, Bank b, long argc, t_atom *argv) {
  t_object *hub = hubOf(x);
  const long least = b == Bank::Delete ? 2 : 3;
  if (!hub || argc < least || !argv || !isNumber(argv + 1) || (b != Bank::Delete && !isSym(argv + 2))) return -1;
  t_object *sender = resolve(x, argv);
  if (!recording(x)) return change(b, hub, sender, argc, argv);
  const t_atom_long index = atom_getlong(argv + 1);
  t_object *undo = nullptr;
  const char *key = "parameterbanks_newbank";
  const char *message = "parameterbanks_newbank";
  switch (b) {
    case Bank::New: {
      // A bank made at the end is deleted again where it went.
      t_atom atoms[2] = {senderCopy(x, argv), {}};
      atom_setlong(&atoms[1], index < 0 ? pb::param_banks_getbankcount(hub) : index);
      undo = invocationOf(x, "parameterbanks_deletebank", 2, atoms);
      break;
    }
    case Bank::Delete:
      undo = bankInvocation(x, "parameterbanks_newbank", argv, hub, index);
      message = "parameterbanks_deletebank";
      break;
    case Bank::Edit:
      undo = bankInvocation(x, "parameterbanks_editbank", argv, hub, index);
      key = message = "parameterbanks_editbank";
      break;
  }
  t_object *redo = cloned(x, message, argc, argv);
  beginEdit(x, key, nullptr);
  record(x, false, undo);
  const long r = change(b, hub, sender, argc, argv);
  if (r != 0) {
    // A refused change leaves no step behind.
    if (redo) freeobject(redo);
    jpatchercontroller_wrapper_end(&x->ob, 1);
    return r;
  }
  record(x, true, redo);
  jpatchercontroller_endtransaction(&x->ob);
  return r;
}

long methodNew(Controller *x, t_symbol *, long argc, t_atom *argv) { return runBank(x, Bank::New, argc, argv); }
long methodDelete(Controller *x, t_symbol *, long argc, t_atom *argv) { return runBank(x, Bank::Delete, argc, argv); }
long methodEdit(Controller *x, t_symbol *, long argc, t_atom *argv) { return runBank(x, Bank::Edit, argc, argv); }

// The direct form: the sender's moniker, the index, the name and the
// parameter atoms, handed to the message form.
long direct(t_object *controller, Bank b, t_object *sender, long index, t_symbol *name, long count, t_atom *atoms) {
  Controller *x = asController(controller);
  if (!x) return -1;
  std::vector<t_atom> list(3);
  list[0] = senderAtom(x, sender);
  atom_setlong(&list[1], index);
  atom_setsym(&list[2], name ? name : ps_);
  if (b == Bank::Delete) list.pop_back();
  for (long i = 0; i < count && atoms; ++i) list.push_back(atoms[i]);
  const long r = runBank(x, b, (long)list.size(), list.data());
  if (isObj(&list[0])) freeobject(static_cast<t_object *>(atom_getobj(&list[0])));
  return r;
}

}  // namespace

void addBankEdits(t_class *c) {
  class_addmethod(c, asMethod(methodNew), "parameterbanks_newbank", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodDelete), "parameterbanks_deletebank", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodEdit), "parameterbanks_editbank", atomtype_gimme, 0);
}

}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

long jpatchercontroller_parameterbanks_newbank_imp(t_object *c, t_symbol *s, long argc, t_atom *argv) {
  return methodNew(asController(c), s, argc, argv);
}
long jpatchercontroller_parameterbanks_deletebank_imp(t_object *c, t_symbol *s, long argc, t_atom *argv) {
  return methodDelete(asController(c), s, argc, argv);
}
long jpatchercontroller_parameterbanks_editbank_imp(t_object *c, t_symbol *s, long argc, t_atom *argv) {
  return methodEdit(asController(c), s, argc, argv);
}

// The texts lack their closing parenthesis as they always have.
long jpatchercontroller_parameterbanks_newbank(t_object *controller, t_object *object, long index, t_symbol *name,
                                               long count, t_atom *atoms) {
  if (count < 0 || count > 8) {
    object_error(nullptr, "new bank: bad number of parameter arguments (%ld provided, should be between 0 and 8",
                 count);
    return -1;
  }
  return direct(controller, Bank::New, object, index, name, count, atoms);
}

long jpatchercontroller_parameterbanks_deletebank(t_object *controller, t_object *object, long index) {
  return direct(controller, Bank::Delete, object, index, nullptr, 0, nullptr);
}

long jpatchercontroller_parameterbanks_editbank(t_object *controller, t_object *object, long index, t_symbol *name,
                                                long count, t_atom *atoms) {
  if (count < 0 || count > 16) {
    object_error(nullptr, "edit bank: bad number of parameter arguments (%ld provided, should be between 0 and 16",
                 count);
    return -1;
  }
  return direct(controller, Bank::Edit, object, index, name, count, atoms);
}

}  // extern "C"
