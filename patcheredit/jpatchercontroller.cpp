// The editing controller of a patcher: named transactions that nest, the
// hand-over of the collected command to the undo manager at the outermost
// end, merging of a quickly repeated transaction when asked, and the undo
// and redo entry points. Invariant: opencommand is set exactly while
// nesting is above 0, and loadbang delivery is suspended once for that span.

#include <cstdio>
#include <cstring>

#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_internal.h"
#include "patcheredit/patcheredit_links_internal.h"
#include "zel/jpatcher_bulk.h"
#include "zel/host/symbols.h"

namespace zel::patcheredit {

void initManagerClass();
void dropLog(Controller *c);
void addAttributeEdits(t_class *c);
void addGeometryEdits(t_class *c);
void addArrangementEdits(t_class *c);
void addLineEdits(t_class *c);
void addBoxEdits(t_class *c);
void addTextEdits(t_class *c);
void addClipboardEdits(t_class *c);
void clipboard_initclass();

namespace {

// A transaction of the same name begun sooner than this after the last
// push reopens that command, when merging was asked for (colour drags).
constexpr double kMergeWindowMs = 200.0;

// Null until jpatchercontroller_initclass has registered the class; asController answers null for
// any object before then.
t_class *g_class = nullptr;

// Index 0 is the top of either stack. An empty stack gives null here, which canundo, canredo and
// the name getters rely on.
Command *topOf(t_linklist *stack) { return stack ? static_cast<Command *>(linklist_getindex(stack, 0)) : nullptr; }

// Construction through the class takes the patcher as its first atom. Without an object atom there
// the controller is still made, with a null patcher, so code that uses x->patcher has to allow for
// that.
void *controllerNew(t_symbol *, long argc, t_atom *argv) {
  t_object *patcher = argc > 0 && argv[0].a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
  return jpatchercontroller_new(patcher);
}

// Takes both by reference so that pointer and count are cleared together; a stale count beside a
// null block would send a later loop through freed memory.
void freeBlock(t_atom *&atoms, long &count) {
  sysmem_freeptr(atoms);
  atoms = nullptr;
  count = 0;
}

// Runs for a complete controller and also for one whose undo manager could not be made, so the
// object pointers are tested before they are freed. Nothing is pushed and no end of transaction is
// announced.
void controllerFree(Controller *x) {
  // An open transaction suspended loadbangs for its span; that span ends here.
  if (x->opencommand) {
    freeobject(&x->opencommand->ob);
    // Resumes directly rather than through jpatchercontroller_endtransaction_loadbang, which would
    // also run the queued loadbangs. On this path the queue is dropped unrun further down.
    loadbang_resume();
  }
  x->opencommand = nullptr;
  x->nesting = 0;
  if (x->pendingtextcommand) freeobject(&x->pendingtextcommand->ob);
  if (x->pendingboxcommand) freeobject(&x->pendingboxcommand->ob);
  x->pendingtextcommand = x->pendingboxcommand = nullptr;
  if (x->undomanager) freeobject(&x->undomanager->ob);
  x->undomanager = nullptr;
  freeBlock(x->savedselectedboxes, x->savedselectedboxcount);
  freeBlock(x->savedselectedlines, x->savedselectedlinecount);
  if (x->pendingloadbangs) freeobject(reinterpret_cast<t_object *>(x->pendingloadbangs));
  x->pendingloadbangs = nullptr;
  dropLog(x);
}

// Decides whether a beginning transaction continues the command on top of the undo stack. All of
// these must hold: merging was asked for, the stack has a command, the names match byte for byte,
// and the window is still open. With the last push at 1000 ms, a begin at 1150 reopens the
// command, while one at exactly 1200 starts a new one.
bool shouldReopen(Controller *x, const char *name) {
  Command *top = topOf(x->undomanager ? x->undomanager->undostack : nullptr);
  return x->coalescenext && top && name && top->name && !std::strcmp(top->name, name) &&
         systimer_gettime() < x->lastendtime + kMergeWindowMs;
}

// Delivers the loadbangs held back during a transaction, then hands the same boxes to the
// parameter hub in one call.
void runPendingLoadbangs(Controller *x) {
  t_atomarray *list = x->pendingloadbangs;
  // The list is taken off the controller before anything is called. A loadbang can run code that
  // ends another transaction, and that end would otherwise find the same list and run it a second
  // time.
  x->pendingloadbangs = nullptr;
  long n = 0;
  t_atom *atoms = nullptr;
  atomarray_getatoms(list, &n, &atoms);
  for (long i = 0; i < n; ++i) {
    auto *box = static_cast<t_object *>(atom_getobj(&atoms[i]));
    // jpatchercontroller_notify empties the slot of a box freed while it waited, so a null entry
    // is expected here.
    if (!box) continue;
    object_detach_byptr(x, box);
    t_object *o = jbox_get_object(box);
    // The object inside the box gets the message, not the box, and then only if its class has a
    // loadbang method.
    if (o && zgetfn(o, ps_loadbang)) object_method(o, ps_loadbang);
  }
  t_object *hub = links::parameterHub(x->patcher);
  // The hub receives the full array with its original count, emptied slots included, so n can be
  // larger than the number of boxes that were banged.
  if (hub && zgetfn(hub, ps_backtodefault_selected))
    object_method(hub, ps_backtodefault_selected, (void *)(t_ptr_int)n, atoms);
  freeobject(reinterpret_cast<t_object *>(list));
}

// Ends the span of a transaction that leaves no undo entry. Callers have already brought nesting
// down to 0; clearing opencommand before the notification keeps the two in step for whoever reacts
// to it.
void closeOpen(Controller *x) {
  if (x->opencommand) freeobject(&x->opencommand->ob);
  x->opencommand = nullptr;
  jpatcher_notifyendtransaction(x->patcher, x->view);
  jpatchercontroller_endtransaction_loadbang(&x->ob);
}

// Undo, redo and revert: self-contained, framed like a transaction.
void framed(Controller *x, t_zel_err (*run)(t_object *)) {
  // Paired with the resume inside jpatchercontroller_endtransaction_loadbang below. A return added
  // between the two would leave loadbangs suspended.
  loadbang_suspend();
  jpatcher_notifybegintransaction(x->patcher, x->view);
  links::view_clearselection(x->view);
  // No command is opened and nesting stays 0, so jpatchercontroller_insidetransaction does not
  // report this span by itself, although views get the same begin and end notices as for a
  // transaction. The result of the run is ignored.
  run(&x->undomanager->ob);
  jpatcher_notifyendtransaction(x->patcher, x->view);
  jpatchercontroller_endtransaction_loadbang(&x->ob);
  if (x->patcher) jpatcher_updatedirty(x->patcher);
}

// Gives undomanager_revertchanges the signature that framed expects; the 0 carries no information.
t_zel_err revertRun(t_object *manager) {
  undomanager_revertchanges(manager);
  return 0;
}

// Plain-argument methods of the class.
void methodBegin(Controller *x, const char *name) { jpatchercontroller_begintransaction(&x->ob, name); }
t_zel_err methodEnd(Controller *x) { return jpatchercontroller_endtransaction(&x->ob); }
t_zel_err methodCancel(Controller *x, long rollback) { return jpatchercontroller_canceltransaction(&x->ob, (char)rollback); }
void methodDisableoffset(Controller *x, t_atom_long on) { x->offsetdisabled = (long)on; }
t_zel_err methodSetdefaults(Controller *x, long count, t_atom *boxes, long keepstyle) {
  return jpatchercontroller_setdefaults(&x->ob, count, boxes, keepstyle);
}

// The open transaction's name, for the parameters that tell a replacing
// edit from a plain deletion; null when none is open.
t_symbol *methodTransactionName(Controller *x) {
  // The name is turned into a symbol so the caller's result stays valid after the command and its
  // own copy of the name are freed.
  return x->opencommand && x->opencommand->name ? gensym(x->opencommand->name) : nullptr;
}

// The answer 1 or 0 travels as an integer in the pointer result. It is also 1 while
// jpatchercontroller_canceltransaction rolls back, because that raises the undoing count too.
void *methodUndoingOrRedoing(Controller *x) {
  UndoManager *u = x->undomanager;
  return reinterpret_cast<void *>((t_ptr_int)(u && (u->undoing || u->redoing) ? 1 : 0));
}

void addPlainMethods(t_class *c) {
  struct Plain {
    const char *name;
    method fn;
  };
  const Plain plain[] = {
      {"notify", asMethod(jpatchercontroller_notify)},
      {"begintransaction", asMethod(methodBegin)},
      {"endtransaction", asMethod(methodEnd)},
      {"canceltransaction", asMethod(methodCancel)},
      {"canundo", asMethod(jpatchercontroller_canundo)},
      {"canredo", asMethod(jpatchercontroller_canredo)},
      {"topundoname", asMethod(jpatchercontroller_topundoname)},
      {"topredoname", asMethod(jpatchercontroller_topredoname)},
      {"topserialnumber", asMethod(jpatchercontroller_topserialnumber)},
      {"marksaved", asMethod(jpatchercontroller_marksaved)},
      {"topundocategory", asMethod(jpatchercontroller_topundocategory)},
      {"topredocategory", asMethod(jpatchercontroller_topredocategory)},
      {"undo", asMethod(jpatchercontroller_undo)},
      {"redo", asMethod(jpatchercontroller_redo)},
      {"restoreundofromdictionary", asMethod(jpatchercontroller_restoreundofromdictionary)},
      {"setdefaults", asMethod(methodSetdefaults)},
      {"connectobjects", asMethod(jpatchercontroller_connectobjects)},
      {"gettransactionname", asMethod(methodTransactionName)},
      {"isundoingorredoing", asMethod(methodUndoingOrRedoing)},
  };
  // These are registered as untyped, so a caller must pass exactly the C arguments of the function
  // in the table; nothing checks or converts them. disableoffset below is the exception, with a
  // typed integer argument.
  for (const Plain &p : plain) class_addmethod(c, p.fn, p.name, atomtype_cant, 0);
  class_addmethod(c, asMethod(methodDisableoffset), "disableoffset", atomtype_long, 0);
}

}  // namespace

// The gate for the public functions: a null, dead or foreign object gives null, and callers then
// do nothing or return a neutral value. The object_isnogood test comes before the class is read,
// since a freed object has no class to ask.
Controller *asController(t_object *x) {
  return x && g_class && !object_isnogood(x) && object_class(x) == g_class ? reinterpret_cast<Controller *>(x)
                                                                           : nullptr;
}

// False while undo, redo or a rollback is replaying edits. Without this test a replayed edit would
// be recorded as a new one.
bool recording(const Controller *x) {
  return x && x->undomanager && !x->undomanager->undoing && !x->undomanager->redoing;
}

bool restoring(const Controller *x) { return x && x->undomanager && x->undomanager->restoringfromlog; }

// True for selectors in the list, compared as symbols, so spelling and case must match exactly. An
// edit recorded under a new selector needs its name added here, or it is reported as not
// replayable.
bool isReplayable(t_symbol *selector) {
  // What the edits record, and nothing that reaches beyond the patcher
  // ("setglobalattr" sets attributes of any named object).
  static const char *const recorded[] = {
      "setboxrect",       "setattr",          "setpatcherattr",     "setparameterattr",    "setzorder",
      "bringtofront",     "sendtoback",       "bringforward",       "sendbackward",        "includebg",
      "excludebg",        "newlines",         "removelines",        "newobjects",          "removeobjects",
      "replace",          "entertext",        "settext",            "replacesnapshot",     "addsnapshot",
      "deletesnapshot",   "movesnapshot",     "namesnapshot",       "autosavesnapshot",    "parameterbanks_newbank",
      "parameterbanks_deletebank", "parameterbanks_editbank", "boxgroup_create", "boxgroup_delete",
      "boxgroup_append",  "boxgroup_remove",  "mapping_state",      "mapping_update",      "mapping_delete",
      "mapping_create",   "parentlines"};
  for (const char *name : recorded)
    if (selector == gensym(name)) return true;
  return false;
}

}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {


// Safe to call repeatedly; the first call does the work and jpatchercontroller_new makes sure it
// has happened. The edit groups add their methods between class_new and class_register, and
// g_class is set last, once the class is complete.
void jpatchercontroller_initclass(void) {
  if (g_class) return;
  initManagerClass();
  t_class *c = class_new("jpatchercontroller", zel::asMethod(controllerNew), zel::asMethod(controllerFree), sizeof(Controller),
                         nullptr, atomtype_gimme, 0);
  class_obexoffset_set(c, offsetof(Controller, obex));
  addPlainMethods(c);
  addAttributeEdits(c);
  addGeometryEdits(c);
  addArrangementEdits(c);
  addLineEdits(c);
  addBoxEdits(c);
  addTextEdits(c);
  addClipboardEdits(c);
  addGroupEdits(c);
  addSnapshotEdits(c);
  addBankEdits(c);
  addMappingEdits(c);
  class_register(ps_nobox, c);
  g_class = c;
  clipboard_initclass();
}

t_object *jpatchercontroller_new(t_object *patcher) {
  jpatchercontroller_initclass();
  auto *x = static_cast<Controller *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->patcher = patcher;
  x->undomanager = reinterpret_cast<UndoManager *>(undomanager_new(&x->ob));
  if (!x->undomanager) {
    // Freeing runs controllerFree, which copes with the missing undo manager. A controller
    // returned from here therefore has a manager, and most functions below use it without testing.
    freeobject(&x->ob);
    return nullptr;
  }
  return &x->ob;
}

void jpatchercontroller_free(t_object *controller) {
  if (asController(controller)) freeobject(controller);
}

void jpatchercontroller_setpatcherview(t_object *controller, t_object *view) {
  // The view is borrowed and is not freed with the controller. Begin and end notices both read it
  // at the time they are sent, so changing it during a transaction sends the end to a different
  // view than the begin.
  if (Controller *x = asController(controller)) x->view = view;
}

void jpatchercontroller_setautoeditnextbox(t_object *controller) {
  if (Controller *x = asController(controller)) x->autoeditnextbox = 1;
}

// Forgets a box that is freed while its loadbang is still waiting.
t_zel_err jpatchercontroller_notify(t_object *controller, t_symbol *, t_symbol *message, t_object *sender, void *) {
  Controller *x = asController(controller);
  if (!x || message != ps_free || !sender || !x->pendingloadbangs) return 0;
  long n = 0;
  t_atom *atoms = nullptr;
  atomarray_getatoms(x->pendingloadbangs, &n, &atoms);
  // The slot is emptied rather than removed, which keeps the count and the other positions
  // unchanged. The loop runs to the end, so a box queued twice is cleared in both places.
  for (long i = 0; i < n; ++i)
    if (atom_getobj(&atoms[i]) == sender) atom_setobj(&atoms[i], nullptr);
  return 0;
}

// ---- transactions ----
t_zel_err jpatchercontroller_begintransaction(t_object *controller, const char *name) {
  Controller *x = asController(controller);
  if (!x) return -1;
  if (x->opencommand) {
    // An inner begin only deepens the nesting: its name is dropped, and a pending merge request is
    // left for the next outermost begin.
    ++x->nesting;
    return 0;
  }
  const char *text = name ? name : "";
  if (shouldReopen(x, text)) x->opencommand = static_cast<Command *>(linklist_getindex(x->undomanager->undostack, 0));
  if (x->opencommand) {
    // The command has to leave the stack without being freed, as opencommand now owns it. The
    // outermost end pushes it again with the new edits added, so a drag made of many short
    // transactions undoes in one step.
    linklist_chuckindex(x->undomanager->undostack, 0);
    dropJson(x->opencommand);
  }
  // The request serves one outermost begin, whether or not it led to a merge.
  x->coalescenext = 0;
  if (!x->opencommand) x->opencommand = asCommand(undoable_command_new(text));
  // Failing here leaves nesting at 0 and loadbangs running, so the caller must not send a matching
  // end.
  if (!x->opencommand) return -1;
  x->nesting = 1;
  loadbang_suspend();
  jpatcher_notifybegintransaction(x->patcher, x->view);
  return 0;
}

t_zel_err jpatchercontroller_begintransaction_localized(t_object *controller, t_symbol *key) {
  return jpatchercontroller_begintransaction(controller, links::localizedTransaction(key));
}

t_zel_err jpatchercontroller_begintransaction_command(t_object *controller, t_symbol *command) {
  const char *label = links::commandLabel(command);
  return jpatchercontroller_begintransaction(controller, label ? label : "");
}

t_zel_err jpatchercontroller_begintransaction_submenu_command(t_object *controller, t_symbol *menu,
                                                              t_symbol *command) {
  // A longer name is cut to fit the buffer. Missing labels become empty text, but the space
  // between them stays: two missing labels give a name of one space.
  char name[2048];
  const char *menuText = links::menuLabel(menu);
  const char *label = links::commandLabel(command);
  std::snprintf(name, sizeof name, "%s %s", menuText ? menuText : "", label ? label : "");
  return jpatchercontroller_begintransaction(controller, name);
}

t_zel_err jpatchercontroller_renametransaction_localized(t_object *controller, t_symbol *key) {
  Controller *x = asController(controller);
  if (!x || !x->opencommand) return -1;
  const char *text = links::localizedTransaction(key);
  // The copy is made before the old name is released, so running out of memory leaves the
  // transaction with its former name. The new name is also the one shouldReopen compares later.
  auto *copy = static_cast<char *>(sysmem_newptr((t_ptr_size)std::strlen(text) + 1));
  if (!copy) return -1;
  std::strcpy(copy, text);
  sysmem_freeptr(x->opencommand->name);
  x->opencommand->name = copy;
  return 0;
}

// May be called while a transaction is open; the flag then waits for the next outermost begin.
void jpatchercontroller_coalesce_next_transaction(t_object *controller) {
  if (Controller *x = asController(controller)) x->coalescenext = 1;
}

t_zel_err jpatchercontroller_endtransaction(t_object *controller) {
  Controller *x = asController(controller);
  if (!x || x->nesting <= 0) return -1;
  // Two begins need two ends: the first brings nesting from 2 to 1 and returns, the second reaches
  // 0 and closes the command.
  if (--x->nesting != 0) return 0;
  Command *c = x->opencommand;
  x->opencommand = nullptr;
  // A transaction that recorded no edit is freed instead of pushed, so it adds no empty step to
  // the undo stack. It also leaves lastendtime alone, and so does not extend the merge window.
  if (c && linklist_getsize(c->do_invocations) > 0) {
    dropMatchTables(c);
    undomanager_pushundoablecommand(&x->undomanager->ob, &c->ob);
    x->lastendtime = systimer_gettime();
    if (x->patcher) jpatcher_updatedirty(x->patcher);
  } else if (c) {
    freeobject(&c->ob);
  }
  jpatcher_notifyendtransaction(x->patcher, x->view);
  jpatchercontroller_endtransaction_loadbang(&x->ob);
  return 0;
}

// Cancels one level. At an inner level it just lowers the nesting, whatever rollback says; the
// outermost cancel does the work. Without rollback the edits stay in the patcher but cannot be
// undone through this command.
t_zel_err jpatchercontroller_canceltransaction(t_object *controller, char rollback) {
  Controller *x = asController(controller);
  if (!x || !x->opencommand) return -1;
  if (x->nesting-- != 1) return 0;
  if (rollback) {
    // Raised around the replay so that recording() is false and the inverse edits are not added to
    // the command being played. It is a counter, so it must come down by the same amount.
    ++x->undomanager->undoing;
    t_linklist *list = x->opencommand->undo_invocations;
    const long n = (long)linklist_getsize(list);
    for (long i = 0; i < n; ++i) invocation_invoke(static_cast<t_object *>(linklist_getindex(list, i)));
    --x->undomanager->undoing;
  }
  closeOpen(x);
  return 0;
}

long jpatchercontroller_insidetransaction(t_object *controller) {
  Controller *x = asController(controller);
  return x && x->opencommand ? 1 : 0;
}

// Does nothing during undo, redo or a rollback, and still returns 0.
// jpatchercontroller_wrapper_end makes the same test, so the pair stays balanced as long as that
// state is the same at both calls.
t_zel_err jpatchercontroller_wrapper_begin(t_object *controller, const char *key) {
  Controller *x = asController(controller);
  if (!recording(x)) return 0;
  jpatchercontroller_begintransaction_localized(controller, gensym(key ? key : ""));
  return 0;
}

t_zel_err jpatchercontroller_wrapper_end(t_object *controller, long discard) {
  Controller *x = asController(controller);
  if (!recording(x)) return 0;
  if (!discard) {
    jpatchercontroller_endtransaction(controller);
  } else if (x->opencommand && x->nesting-- == 1) {
    closeOpen(x);
  }
  return 0;
}

// Call once for each loadbang_suspend. Delivery resumes before the queue runs, so the queued
// objects are banged outside the suspension.
void jpatchercontroller_endtransaction_loadbang(t_object *controller) {
  Controller *x = asController(controller);
  if (!x) return;
  loadbang_resume();
  if (x->pendingloadbangs) runPendingLoadbangs(x);
}

// ---- undo and redo ----
long jpatchercontroller_canundo(t_object *controller) {
  Controller *x = asController(controller);
  return x && topOf(x->undomanager->undostack) ? 1 : 0;
}

long jpatchercontroller_canredo(t_object *controller) {
  Controller *x = asController(controller);
  return x && topOf(x->undomanager->redostack) ? 1 : 0;
}

const char *jpatchercontroller_topundoname(t_object *controller) {
  Controller *x = asController(controller);
  Command *c = x ? topOf(x->undomanager->undostack) : nullptr;
  return c && c->name ? c->name : "";
}

const char *jpatchercontroller_topredoname(t_object *controller) {
  Controller *x = asController(controller);
  Command *c = x ? topOf(x->undomanager->redostack) : nullptr;
  return c && c->name ? c->name : "";
}

t_symbol *jpatchercontroller_topundocategory(t_object *controller) {
  Controller *x = asController(controller);
  Command *c = x ? topOf(x->undomanager->undostack) : nullptr;
  return c && c->category ? c->category : ps_;
}

t_symbol *jpatchercontroller_topredocategory(t_object *controller) {
  Controller *x = asController(controller);
  Command *c = x ? topOf(x->undomanager->redostack) : nullptr;
  return c && c->category ? c->category : ps_;
}

// With the undo stack empty, the manager's saved serial number stands in for the top command's, so
// the state below the first command still has a number to compare with.
t_atom_long jpatchercontroller_topserialnumber(t_object *controller) {
  Controller *x = asController(controller);
  if (!x) return 0;
  Command *c = topOf(x->undomanager->undostack);
  return c ? c->serialnumber : x->undomanager->savedserialnumber;
}

void jpatchercontroller_undo(t_object *controller) {
  Controller *x = asController(controller);
  // An open transaction would mix its edits with the replayed ones.
  if (x && !x->opencommand) framed(x, undomanager_undo);
}

void jpatchercontroller_redo(t_object *controller) {
  Controller *x = asController(controller);
  if (x && !x->opencommand) framed(x, undomanager_redo);
}

t_zel_err jpatchercontroller_revertchanges(t_object *controller) {
  Controller *x = asController(controller);
  if (x && !x->opencommand) framed(x, revertRun);
  return 0;
}

void jpatchercontroller_restoreundofromdictionary(t_object *controller, t_dictionary *d) {
  Controller *x = asController(controller);
  if (x && x->undomanager) undomanager_fromdictionary(&x->undomanager->ob, d);
}

t_atom_long jpatchercontroller_getsavedserialnumber(t_object *controller) {
  Controller *x = asController(controller);
  return x ? x->patchersavedserial : 0;
}

void jpatchercontroller_setsavedserialnumber(t_object *controller, t_atom_long serial) {
  if (Controller *x = asController(controller)) x->patchersavedserial = serial;
}

void jpatchercontroller_marksaved(t_object *controller) {
  Controller *x = asController(controller);
  if (!x) return;
  x->patchersavedserial = jpatchercontroller_topserialnumber(controller);
  scheduleLogUpdate(x->undomanager);
}

// Compares positions in the history, not contents. If the patcher was marked saved at serial 7 and
// a command with serial 8 is pushed, this gives 1; undoing that command brings 7 back to the top
// and gives 0.
long jpatchercontroller_haschanges(t_object *controller) {
  Controller *x = asController(controller);
  return x && jpatchercontroller_topserialnumber(controller) != x->patchersavedserial ? 1 : 0;
}

// The text belongs to the controller: it changes with the next jpatchercontroller_setlogfilename
// and goes away with the controller.
const char *jpatchercontroller_logfilename(t_object *controller) {
  Controller *x = asController(controller);
  return x ? x->logfilename : "";
}

void jpatchercontroller_setlogfilename(t_object *controller, const char *name) {
  // Null clears the name, and one too long for the field is cut with its terminator kept.
  if (Controller *x = asController(controller)) std::snprintf(x->logfilename, sizeof x->logfilename, "%s", name ? name : "");
}

void jpatchercontroller_setlogpath(t_object *controller, short path) {
  if (Controller *x = asController(controller)) x->logpath = path;
}

}  // extern "C"
