// The undo manager: the two stacks of a patcher's commands, their serial
// numbers, running commands backwards and forwards, and the "undo"
// dictionary form of the history. Serial numbers only grow: a pushed
// command gets the next one, and undo and redo keep a command's number, so
// the top number alone says whether the patcher is at its saved state.

#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_internal.h"
#include "patcheredit/patcheredit_links_internal.h"
#include "zel/host/symbols.h"

namespace zel::patcheredit {

void initCommandClasses();

namespace {

t_class *g_managerClass = nullptr;

UndoManager *asManager(t_object *x) {
  return x && g_managerClass && !object_isnogood(x) && object_class(x) == g_managerClass
             ? reinterpret_cast<UndoManager *>(x)
             : nullptr;
}

void managerFree(UndoManager *x) {
  // The queue element goes first, so a pending log update can't run on a manager whose stacks are
  // gone.
  if (x->logqelem) qelem_free(x->logqelem);
  x->logqelem = nullptr;
  if (x->undostack) freeobject(reinterpret_cast<t_object *>(x->undostack));
  if (x->redostack) freeobject(reinterpret_cast<t_object *>(x->redostack));
  x->undostack = x->redostack = nullptr;
}

Command *top(t_linklist *stack) { return static_cast<Command *>(linklist_getindex(stack, 0)); }

// Takes index 0 off the stack without freeing it.
Command *pop(t_linklist *stack) {
  // The popped command is on no stack any more: the caller has to put it on one or free it.
  Command *c = top(stack);
  if (c) linklist_chuckindex(stack, 0);
  return c;
}

void runList(t_linklist *list) {
  // The count is taken once, so invocations added while the list runs are not run; the null check
  // covers a list that became shorter meanwhile.
  const long n = (long)linklist_getsize(list);
  for (long i = 0; i < n; ++i)
    if (auto *inv = static_cast<t_object *>(linklist_getindex(list, i))) invocation_invoke(inv);
}

t_atom_long patcherSaved(UndoManager *x) { return x->controller ? x->controller->patchersavedserial : 0; }

t_atom_long topSerial(UndoManager *x) {
  Command *c = top(x->undostack);
  // With an empty undo stack the manager's saved number stands for the state below the oldest
  // command. After loading a history saved at 7 with no commands, the top is 7; a push makes it 8,
  // and undoing that gives 7 again.
  return c ? c->serialnumber : x->savedserialnumber;
}

// ---- the dictionary form ----
t_dictionary *invocationToDictionary(Invocation *inv) {
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  // The target isn't written: a restored invocation gets the controller instead. A null message is
  // written as ps_, which invocationFromDictionary turns down.
  dictionary_appendsym(d, ps_message, inv->message ? inv->message : ps_);
  long n = 0;
  t_atom *copy = nullptr;
  // The dictionary gets clones because the invocation goes on owning its objects. Once they are
  // appended, only the array that carried them is freed.
  if (inv->argcount > 0 && cloneatoms(inv->argcount, inv->arguments, &n, &copy) == 0 && n > 0) {
    dictionary_appendatoms(d, ps_arguments, n, copy);
    sysmem_freeptr(copy);
  } else {
    dictionary_appendatomarray(d, ps_arguments, reinterpret_cast<t_object *>(atomarray_new(0, nullptr)));
  }
  return d;
}

// Appends an array of dictionaries (empty arrays too) under the key.
void appendDictionaries(t_dictionary *d, t_symbol *key, long n, t_atom *atoms) {
  if (n > 0)
    dictionary_appendatoms(d, key, n, atoms);
  else
    dictionary_appendatomarray(d, key, reinterpret_cast<t_object *>(atomarray_new(0, nullptr)));
}

void appendList(t_linklist *list, t_symbol *key, t_dictionary *d) {
  const long n = (long)linklist_getsize(list);
  auto *atoms = n > 0 ? static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * n)) : nullptr;
  // Counts only the dictionaries really made, so one that fails leaves no gap in the atoms.
  long written = 0;
  for (long i = 0; atoms && i < n; ++i)
    if (t_dictionary *one = invocationToDictionary(static_cast<Invocation *>(linklist_getindex(list, i))))
      atom_setobj(&atoms[written++], one);
  appendDictionaries(d, key, written, atoms);
  sysmem_freeptr(atoms);
}

}  // namespace

t_dictionary *commandDictionary(Command *c) {
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  dictionary_appendstring(d, ps_name, c->name ? c->name : "");
  dictionary_appendlong(d, ps_serialnumber, c->serialnumber);
  appendList(c->do_invocations, ps_do_invocations, d);
  appendList(c->undo_invocations, ps_undo_invocations, d);
  return d;
}

namespace {

// The commands of the stack with lo < serial <= hi (all with whole); the
// number written.
long appendStack(t_linklist *stack, t_symbol *key, t_dictionary *d, bool whole, t_atom_long lo, t_atom_long hi) {
  const long n = (long)linklist_getsize(stack);
  auto *atoms = n > 0 ? static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * n)) : nullptr;
  long written = 0;
  for (long i = 0; atoms && i < n; ++i) {
    auto *c = static_cast<Command *>(linklist_getindex(stack, i));
    // The low end is left out because that state is already reached: with lo 3 and hi 5, commands
    // 4 and 5 are written.
    if (!whole && !(c->serialnumber > lo && c->serialnumber <= hi)) continue;
    if (t_dictionary *one = commandDictionary(c)) atom_setobj(&atoms[written++], one);
  }
  if (written > 0) dictionary_appendatoms(d, key, written, atoms);
  sysmem_freeptr(atoms);
  return written;
}

bool isDictionaryAtom(const t_atom *a) {
  return a->a_type == atomtype_obj && atom_getobj(a) &&
         object_classname(static_cast<t_object *>(atom_getobj(a))) == ps_dictionary;
}

t_dictionary *dictionaryOf(const t_atom *a) {
  return isDictionaryAtom(a) ? static_cast<t_dictionary *>(atom_getobj(a)) : nullptr;
}

Invocation *invocationFromDictionary(t_dictionary *d, t_object *controller) {
  t_symbol *message = nullptr;
  if (dictionary_getsym(d, ps_message, &message) != 0 || !message || message == ps_) return nullptr;
  // The message name comes from stored data, so only the selectors isReplayable accepts become
  // invocations. A refused one is reported and left out, and the rest of its command still loads.
  if (!isReplayable(message)) {
    object_error(controller, "undomanager_fromdictionary: refusing to replay \"%s\"", message->s_name);
    return nullptr;
  }
  long n = 0;
  t_atom *args = nullptr;
  long cn = 0;
  t_atom *copy = nullptr;
  // The atoms found still belong to the dictionary, which readLog frees after loading, so the
  // invocation needs clones of its own.
  if (dictionary_getatoms_ext(d, ps_arguments, 1, &n, &args) == 0 && n > 0 && args)
    if (cloneatoms(n, args, &cn, &copy) != 0) cn = 0;
  auto *inv = reinterpret_cast<Invocation *>(invocation_new(controller, message, cn, copy));
  sysmem_freeptr(copy);
  return inv;
}

void listFromDictionary(t_dictionary *d, const char *key, t_linklist *list, t_object *controller) {
  long n = 0;
  t_atom *atoms = nullptr;
  if (dictionary_getatoms(d, gensym(key), &n, &atoms) != 0) return;
  // Appending keeps the stored order, so an undo list still runs its newest step first. Entries
  // that aren't dictionaries are skipped.
  for (long i = 0; i < n; ++i)
    if (t_dictionary *one = dictionaryOf(&atoms[i]))
      if (Invocation *inv = invocationFromDictionary(one, controller)) linklist_append(list, inv);
}

Command *commandFromDictionary(t_dictionary *d, t_object *controller) {
  const char *name = "";
  t_symbol *s = nullptr;
  if (dictionary_getsym(d, ps_name, &s) == 0 && s) name = s->s_name;
  auto *c = asCommand(undoable_command_new(name));
  if (!c) return nullptr;
  t_atom_long serial = 0;
  dictionary_getlong(d, ps_serialnumber, &serial);
  // The stored number is kept, not a new one given as in a push, because the log replay compares
  // it with the patcher's saved number.
  c->serialnumber = serial;
  listFromDictionary(d, "do_invocations", c->do_invocations, controller);
  listFromDictionary(d, "undo_invocations", c->undo_invocations, controller);
  return c;
}

void stackFromDictionary(t_dictionary *d, const char *key, t_linklist *stack, t_object *controller) {
  long n = 0;
  t_atom *atoms = nullptr;
  if (dictionary_getatoms(d, gensym(key), &n, &atoms) != 0) return;
  // The array was written from index 0 up, so appending puts the top command back at index 0.
  for (long i = 0; i < n; ++i)
    if (t_dictionary *one = dictionaryOf(&atoms[i]))
      if (Command *c = commandFromDictionary(one, controller)) linklist_append(stack, c);
}

}  // namespace

void initManagerClass() {
  if (g_managerClass) return;
  initCommandClasses();
  t_class *c = class_new("undomanager", nullptr, asMethod(managerFree), sizeof(UndoManager), nullptr, 0);
  class_register(ps_nobox, c);
  g_managerClass = c;
}

UndoManager *managerOf(t_object *x) { return asManager(x); }
t_atom_long managerTopSerial(UndoManager *x) { return topSerial(x); }

// Moves the top command of one stack onto the other without running it.
void moveTop(t_linklist *from, t_linklist *to) {
  // The log replay uses this to place commands where an ordinary undo or redo finds them. With 5,
  // 4, 3 on the undo stack and 3 saved, it moves 5 and then 4 to the redo stack, so redo runs 4
  // first, then 5.
  if (Command *c = pop(from)) linklist_insertindex(to, c, 0);
}

}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

void undomanager_initclass(void) { initManagerClass(); }

t_object *undomanager_new(t_object *controller) {
  initManagerClass();
  auto *x = static_cast<UndoManager *>(object_alloc(g_managerClass));
  if (!x) return nullptr;
  x->controller = asController(controller);
  x->undostack = linklist_new();
  x->redostack = linklist_new();
  x->logqelem = qelem_new(x, zel::asMethod(undomanager_doupdatelogfile));
  if (!x->undostack || !x->redostack || !x->logqelem) {
    freeobject(&x->ob);
    return nullptr;
  }
  return &x->ob;
}

void undomanager_free(t_object *manager) {
  if (asManager(manager)) freeobject(manager);
}

void undomanager_pushundoablecommand(t_object *manager, t_object *command) {
  UndoManager *x = asManager(manager);
  Command *c = asCommand(command);
  if (!x || !c) return;
  // Numbers of undone commands aren't used again: after commands 1 to 5 and two undos the top is
  // 3, and the next push gets 6, not 4. A saved number of 5 therefore can't match a different
  // state.
  c->serialnumber = ++x->serialcounter;
  linklist_insertindex(x->undostack, c, 0);
  // The undone commands followed from a state this new one replaces, so they can no longer be
  // redone.
  linklist_clear(x->redostack);
  scheduleLogUpdate(x);
}

t_zel_err undomanager_undo(t_object *manager) {
  UndoManager *x = asManager(manager);
  Command *c = x ? pop(x->undostack) : nullptr;
  if (!c) return -1;
  ++x->undoing;
  // While its invocations run, the command is on neither stack, and this field is how other code
  // can reach it. It goes onto the redo stack only afterwards, so the top number already shows the
  // state being restored.
  x->currentcommand = c;
  runList(c->undo_invocations);
  x->currentcommand = nullptr;
  --x->undoing;
  linklist_insertindex(x->redostack, c, 0);
  scheduleLogUpdate(x);
  return 0;
}

t_zel_err undomanager_redo(t_object *manager) {
  UndoManager *x = asManager(manager);
  Command *c = x ? pop(x->redostack) : nullptr;
  if (!c) return -1;
  ++x->redoing;
  x->currentcommand = c;
  runList(c->do_invocations);
  x->currentcommand = nullptr;
  --x->redoing;
  linklist_insertindex(x->undostack, c, 0);
  scheduleLogUpdate(x);
  return 0;
}

// Undoes until the saved command is on top or the undo stack is empty: with 5, 4, 3 on the stack
// and 3 saved, it undoes 5 and 4. Clearing the redo stack afterwards makes the revert final.
void undomanager_revertchanges(t_object *manager) {
  UndoManager *x = asManager(manager);
  if (!x) return;
  while (top(x->undostack) && top(x->undostack)->serialnumber != patcherSaved(x)) undomanager_undo(manager);
  linklist_clear(x->redostack);
  scheduleLogUpdate(x);
}

t_zel_err undomanager_appendtodictionary(t_object *manager, t_dictionary *d, long whole) {
  UndoManager *x = asManager(manager);
  if (!x || !d) return -1;
  t_dictionary *undo = dictionary_new();
  if (!undo) return -1;
  dictionary_appendlong(undo, ps_savedserialnumber, x->savedserialnumber);
  // The patcher can be on either side of its saved state. Saved at 3 with 5 on top, commands 4 and
  // 5 come from the undo stack; saved at 5 and undone to 3, the same two come from the redo stack.
  const t_atom_long a = patcherSaved(x), b = topSerial(x);
  const t_atom_long lo = a < b ? a : b, hi = a < b ? b : a;
  long written = appendStack(x->undostack, ps_undostack, undo, whole != 0, lo, hi);
  written += appendStack(x->redostack, ps_redostack, undo, whole != 0, lo, hi);
  // A partial history without commands leaves the caller's dictionary as it was and returns -1. A
  // whole one is appended even when both stacks are empty.
  if (!whole && written == 0) {
    freeobject(reinterpret_cast<t_object *>(undo));
    return -1;
  }
  dictionary_appenddictionary(d, ps_undo, reinterpret_cast<t_object *>(undo));
  return 0;
}

t_zel_err undomanager_fromdictionary(t_object *manager, t_dictionary *d) {
  UndoManager *x = asManager(manager);
  t_object *undoObj = nullptr;
  if (!x || !d || dictionary_getdictionary(d, ps_undo, &undoObj) != 0 || !undoObj ||
      object_classname(undoObj) != ps_dictionary)
    return -1;
  auto *undo = reinterpret_cast<t_dictionary *>(undoObj);
  t_atom_long saved = 0;
  dictionary_getlong(undo, ps_savedserialnumber, &saved);
  // Nothing is changed before this point, so a missing or malformed "undo" entry leaves the
  // present history in place. The counter restarts at the saved number; the log replay raises it
  // for the commands it looks at.
  x->savedserialnumber = x->serialcounter = saved;
  linklist_clear(x->undostack);
  linklist_clear(x->redostack);
  // Every restored invocation gets this one target. Without a controller it is null, and
  // invocation_invoke then does nothing.
  t_object *controller = x->controller ? &x->controller->ob : nullptr;
  stackFromDictionary(undo, "undostack", x->undostack, controller);
  stackFromDictionary(undo, "redostack", x->redostack, controller);
  return 0;
}

}  // extern "C"
