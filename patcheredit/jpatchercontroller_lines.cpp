// Patch-cord edits: cords made from their saved dictionaries, removed,
// connected, completed by a drag, and their bend points moved, removed,
// lined up and routed. Cords are recorded by moniker and by their saved
// dictionary, so a redo makes a cord again as it was just after it was made.

#include <string>
#include <vector>

#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_internal.h"
#include "patcheredit/patcheredit_links_internal.h"
#include "patcheredit/patcheredit_neighbours_internal.h"
#include "zel/host/symbols.h"

namespace zel::patcheredit {
namespace {

// The usual shape of a cord edit is to check for recording, open a transaction, save what undo
// needs, change the cords, save what redo needs and end the transaction. Making and removing are
// each other's inverse: "newlines" invocations carry saved dictionaries, "removelines" invocations
// carry monikers. Bend-point edits save the midpoints attribute before and after the change
// instead. The message methods and the C functions further down call into each other, so a cord
// edited by message and one edited by a direct call leave the same kind of record.
bool isCord(t_object *o) { return o && !object_isnogood(o) && object_classname(o) == ps_jpatchline; }

// The atom may hold a moniker or, as with the cords methodNewlines has just made, the cord itself;
// both go through the patcher's lookup. A lookup that ends at a box or at nothing gives null,
// which lets callers skip the atom with one test. The cord is borrowed.
t_object *cordOf(Controller *x, t_atom *a) {
  if (!isObj(a)) return nullptr;
  t_object *o = jpatcher_objectformoniker(x->patcher, static_cast<t_object *>(atom_getobj(a)));
  return isCord(o) ? o : nullptr;
}

// Monikers of the cords an atom list names; the caller owns them.
std::vector<t_atom> monikers(Controller *x, long count, t_atom *cords) {
  // Atoms that lead to no cord, or to one that gets no moniker, are left out, so the result can be
  // shorter than count or empty.
  std::vector<t_atom> out;
  for (long i = 0; i < count; ++i)
    if (t_object *cord = cordOf(x, &cords[i]))
      if (t_object *m = monikerFor(x, cord)) {
        t_atom a;
        atom_setobj(&a, m);
        out.push_back(a);
      }
  return out;
}

// The flag picks the side of the open command: false before a change, for undo, and true after it,
// for redo. Calling it on the wrong side of the change would store the same points twice.
void saveMidpoints(Controller *x, bool intodo, long count, t_atom *cords) {
  jpatchercontroller_saveattr(&x->ob, intodo ? 1 : 0, count, cords, ps_midpoints);
}

// Each object atom is a saved cord dictionary handed to the patcher. While recording, the answer
// is that of ending the transaction; otherwise it is the result of the last cord tried, so an
// earlier failure does not show in it.
long methodNewlines(Controller *x, t_symbol *, long argc, t_atom *argv) {
  const bool rec = recording(x);
  if (rec) jpatchercontroller_begintransaction_localized(&x->ob, gensym(argc < 2 ? "insertline" : "insertlines"));
  long result = 0;
  std::vector<t_atom> made;
  for (long i = 0; i < argc; ++i) {
    if (!isObj(&argv[i])) continue;
    t_atom rv;
    // Preset to null so that a call that leaves rv alone is not read as having returned a cord.
    atom_setobj(&rv, nullptr);
    result = object_method_typed(x->patcher, ps_newpatchline, 1, &argv[i], &rv);
    if (result == 0 && isCord(static_cast<t_object *>(atom_getobj(&rv)))) made.push_back(rv);
  }
  // New cords are selected in an open view, but not while a history is being restored.
  if (x->view && !restoring(x))
    for (t_atom &a : made) links::view_selectline(x->view, static_cast<t_object *>(atom_getobj(&a)));
  if (!rec) return result;
  // Recording waits until the cords exist, because both sides are built from them: undo needs
  // their monikers, and redo saves fresh dictionaries from them instead of reusing argv. If no
  // cord was made, neither side gets an invocation.
  if (!made.empty()) {
    record(x, false, jpatchercontroller_create_removelines_invocation(&x->ob, (long)made.size(), made.data()));
    jpatchercontroller_savelines(&x->ob, doList(x), (long)made.size(), made.data());
  }
  return jpatchercontroller_endtransaction(&x->ob);
}

// The undo side saves the cords' dictionaries, so everything is recorded while the cords are still
// alive; once they are freed there is nothing left to save.
long methodRemovelines(Controller *x, t_symbol *, long argc, t_atom *argv) {
  const bool rec = recording(x);
  if (rec) {
    jpatchercontroller_begintransaction_localized(&x->ob, gensym(argc < 2 ? "removeline" : "removelines"));
    record(x, true, jpatchercontroller_create_removelines_invocation(&x->ob, argc, argv));
    jpatchercontroller_savelines(&x->ob, undoList(x), argc, argv);
  }
  // All atoms are resolved before the first cord is freed, so the lookups run against a patcher
  // this loop has not yet changed.
  std::vector<t_object *> doomed;
  for (long i = 0; i < argc; ++i)
    if (t_object *cord = cordOf(x, &argv[i])) doomed.push_back(cord);
  for (t_object *cord : doomed)
    if (!object_isnogood(cord)) freeobject(cord);
  return rec ? jpatchercontroller_endtransaction(&x->ob) : 0;
}

// Finishes a cord that is being dragged. The arguments are the cord, the box and a number whose
// atom must be an integer; a float is refused with -1. The transaction is opened and ended whether
// or not recording is on, and the cord's own answer is returned rather than that of the
// transaction.
long methodCompleteconnection(Controller *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 3 || !isObj(&argv[0]) || !isObj(&argv[1]) || argv[2].a_type != atomtype_long) return -1;
  auto *cord = static_cast<t_object *>(atom_getobj(&argv[0]));
  auto *box = static_cast<t_object *>(atom_getobj(&argv[1]));
  if (!isCord(cord)) return -1;
  jpatchercontroller_begintransaction_localized(&x->ob, ps_connect);
  const long answer =
      (long)(t_ptr_int)object_method(cord, ps_completeconnection, box, (void *)(t_ptr_int)atom_getlong(&argv[2]));
  // An answer of 0 counts as connected, and nothing is recorded for other answers. Undo removes
  // the whole cord instead of returning it to its half-drawn state, and redo makes it again from
  // the dictionary saved here.
  if (recording(x) && answer == 0) {
    t_atom a;
    atom_setobj(&a, cord);
    jpatchercontroller_savelines(&x->ob, doList(x), 1, &a);
    record(x, false, jpatchercontroller_create_removelines_invocation(&x->ob, 1, &a));
  }
  jpatchercontroller_endtransaction(&x->ob);
  return answer;
}

// Redo restores the bend points saved after the change and does not run the routing again, so it
// gives the same points even if boxes have moved since.
long lineupOrRoute(Controller *x, long argc, t_atom *argv, const char *message) {
  const bool rec = recording(x);
  if (rec) {
    jpatchercontroller_begintransaction_command(&x->ob, gensym(message == std::string("lineup") ? "lineup" : "route"));
    saveMidpoints(x, false, argc, argv);
  }
  // Cords without a method for the message are passed over.
  for (long i = 0; i < argc; ++i)
    if (t_object *cord = cordOf(x, &argv[i]))
      if (zgetfn(cord, gensym(message))) object_method(cord, gensym(message));
  if (rec) {
    saveMidpoints(x, true, argc, argv);
    jpatchercontroller_endtransaction(&x->ob);
  }
  return 0;
}

// The edit is called "alignlines" on the controller, but the message each cord receives is
// "lineup".
long methodAlignlines(Controller *x, t_symbol *, long argc, t_atom *argv) { return lineupOrRoute(x, argc, argv, "lineup"); }
long methodRoute(Controller *x, t_symbol *, long argc, t_atom *argv) { return lineupOrRoute(x, argc, argv, "route"); }

// An empty list gives null, so no invocation is made that would name no cords. The objects in the
// atoms pass to the invocation.
t_object *listInvocation(Controller *x, const char *message, std::vector<t_atom> atoms) {
  if (atoms.empty()) return nullptr;
  return invocationOf(x, message, (long)atoms.size(), atoms.data());
}

}  // namespace

// "newlines" and "removelines" are also the messages stored in the invocations, so a rename here
// must be made where those are built too.
void addLineEdits(t_class *c) {
  class_addmethod(c, asMethod(methodNewlines), "newlines", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodRemovelines), "removelines", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodCompleteconnection), "completeconnection", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodAlignlines), "alignlines", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodRoute), "route", atomtype_gimme, 0);
}

}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

// Answers -1 without a controller; otherwise it takes the same path as the message.
long jpatchercontroller_removelines(t_object *controller, long count, t_atom *cords) {
  Controller *x = asController(controller);
  return x ? methodRemovelines(x, ps_removelines, count, cords) : -1;
}

// Saves the cords as a "newlines" invocation in one of the open command's two lists. Cords that
// yield no dictionaries are not an error: the answer is then 0 and the list stays as it was.
t_zel_err jpatchercontroller_savelines(t_object *controller, t_linklist *list, long count, t_atom *cords) {
  Controller *x = asController(controller);
  if (!x || !list) return -1;
  long n = 0;
  t_atom *dicts = nullptr;
  const t_zel_err err = links::linesToDictionaries(x->patcher, count, cords, &n, &dicts);
  if (err || n == 0) return err;
  t_object *inv = invocationOf(x, "newlines", n, dicts);
  // Only the atom array is released here; the dictionaries in it now belong to the invocation.
  sysmem_freeptr(dicts);
  if (!inv) return -1;
  // The list is told apart by identity. The do list grows at its tail, and another list is taken
  // as an undo list and grows at its head, so what was changed last stands first there.
  if (list == doList(x))
    linklist_append(list, inv);
  else
    linklist_insertindex(list, inv, 0);
  return 0;
}

// Like saving the lines, but the invocation goes to the caller, who then owns it. Null means no
// controller, a failed conversion or no cords.
t_object *jpatchercontroller_create_newlines_invocation(t_object *controller, long count, t_atom *cords) {
  Controller *x = asController(controller);
  long n = 0;
  t_atom *dicts = nullptr;
  if (!x || links::linesToDictionaries(x->patcher, count, cords, &n, &dicts) != 0 || n == 0) return nullptr;
  t_object *inv = invocationOf(x, "newlines", n, dicts);
  sysmem_freeptr(dicts);
  return inv;
}

// Null when none of the atoms leads to a cord.
t_object *jpatchercontroller_create_removelines_invocation(t_object *controller, long count, t_atom *cords) {
  Controller *x = asController(controller);
  return x ? listInvocation(x, "removelines", monikers(x, count, cords)) : nullptr;
}

// Two ends that are already joined the same way are left alone, so a repeated call adds no second
// cord and no undo step. The answer is 0 on all paths, so it does not tell whether a cord was
// made.
t_zel_err jpatchercontroller_connectobjects(t_object *controller, t_object *source, long outlet,
                                            t_object *destination, long inlet, t_symbol *name) {
  Controller *x = asController(controller);
  if (!x || jpatcher_getpatchline(x->patcher, source, outlet, destination, inlet)) return 0;
  jpatcher_connectobj(x->patcher, source, outlet, destination, inlet, 0, 0, 0);
  if (!recording(x)) return 0;
  // The cord is looked up again by its ends; if the patcher made none, the function leaves before
  // a transaction is opened.
  t_object *cord = jpatcher_getpatchline(x->patcher, source, outlet, destination, inlet);
  if (!cord) return 0;
  jpatchercontroller_begintransaction_localized(controller, name ? name : ps_insertobject);
  t_atom a;
  atom_setobj(&a, cord);
  jpatchercontroller_savelines(controller, doList(x), 1, &a);
  record(x, false, jpatchercontroller_create_removelines_invocation(controller, 1, &a));
  jpatchercontroller_endtransaction(controller);
  return 0;
}

// Packs the arguments as the message form expects them; the integer atom matters, since that form
// refuses other types.
long jpatchercontroller_completeconnection(t_object *controller, t_object *cord, t_object *box, long number) {
  Controller *x = asController(controller);
  if (!x) return -1;
  t_atom a[3];
  atom_setobj(&a[0], cord);
  atom_setobj(&a[1], box);
  atom_setlong(&a[2], number);
  return methodCompleteconnection(x, ps_completeconnection, 3, a);
}

// Called for each step of a drag, with first nonzero on the opening step. That step alone saves
// the old points for undo. With a bend at x 100 and three steps of dx 5, undo is given 100 and the
// do side is given 105, 110 and 115 in turn.
long jpatchercontroller_movelines(t_object *controller, long first, long count, t_atom *cords, double dx,
                                  double dy) {
  Controller *x = asController(controller);
  if (!x) return -1;
  const bool rec = recording(x);
  // The old points go into a transaction of their own that ends before the cords move.
  if (rec && first) {
    jpatchercontroller_begintransaction_localized(controller, ps_movelines);
    saveMidpoints(x, false, count, cords);
    jpatchercontroller_endtransaction(controller);
  }
  for (long i = 0; i < count; ++i)
    if (t_object *cord = cordOf(x, &cords[i])) {
      t_atom d[2], rv;
      atom_setfloat(&d[0], dx);
      atom_setfloat(&d[1], dy);
      object_method_typed(cord, ps_offsetmidpoints, 2, d, &rv);
    }
  if (!rec) return 0;
  jpatchercontroller_begintransaction_localized(controller, ps_movelines);
  saveMidpoints(x, true, count, cords);
  return jpatchercontroller_endtransaction(controller);
}

// Records like movelines, for one segment of one cord. The result of the cord's own method reaches
// the caller only when nothing is recorded; otherwise the answer is that of ending the
// transaction.
long jpatchercontroller_movesegment(t_object *controller, t_object *cord, long first, long segment, double dx,
                                    double dy) {
  Controller *x = asController(controller);
  if (!x || !isCord(cord)) return -1;
  t_atom c;
  atom_setobj(&c, cord);
  const bool rec = recording(x);
  if (rec && first) {
    jpatchercontroller_begintransaction_localized(controller, ps_movelines);
    saveMidpoints(x, false, 1, &c);
    jpatchercontroller_endtransaction(controller);
  }
  // The cord moves its own segment and answers by the method's result.
  t_atom move[3], rv;
  atom_setlong(&move[0], segment);
  atom_setfloat(&move[1], dx);
  atom_setfloat(&move[2], dy);
  atom_setlong(&rv, 0);
  const long result = (long)object_method_typed(cord, ps_movesegment, 3, move, &rv);
  if (!rec) return result;
  jpatchercontroller_begintransaction_localized(controller, ps_movelines);
  saveMidpoints(x, true, 1, &c);
  return jpatchercontroller_endtransaction(controller);
}

// A single step and not a drag, so the points before and after go into one transaction.
long jpatchercontroller_removesegment(t_object *controller, t_object *cord, long segment) {
  Controller *x = asController(controller);
  if (!x || !isCord(cord)) return -1;
  t_atom c, a, rv;
  atom_setobj(&c, cord);
  atom_setlong(&a, segment);
  if (!recording(x)) {
    object_method_typed(cord, ps_removesegment, 1, &a, &rv);
    return 0;
  }
  jpatchercontroller_begintransaction_localized(controller, ps_removesegment);
  saveMidpoints(x, false, 1, &c);
  object_method_typed(cord, ps_removesegment, 1, &a, &rv);
  saveMidpoints(x, true, 1, &c);
  jpatchercontroller_endtransaction(controller);
  return 0;
}

}  // extern "C"
