// The records of the editing layer: the controller of one patcher, its undo
// manager, the commands on the stacks and the invocations they replay.
// A command belongs to exactly one place at a time (the open transaction,
// a stack, or the manager while it runs); a stack owns its commands and a
// command owns its invocations, which own the objects their atoms hold.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "zel/host/method.h"
#include "zel/zel.h"

namespace zel::patcheredit {

struct Invocation {
  t_object ob;
  t_object *target;  // not owned
  t_symbol *message;
  long argcount;
  t_atom *arguments;
};

struct Command {
  t_object ob;
  char *name;
  t_atom_long serialnumber;
  t_linklist *do_invocations;
  t_linklist *undo_invocations;
  t_hashtab *domatchtable;
  t_hashtab *undomatchtable;
  t_symbol *category;
  // Beyond the documented record: the match tables' slot and key counts, and the
  // command's JSON text for the log, kept while the command is unchanged.
  long domatchslots;
  long undomatchslots;
  long domatchkeys;
  long undomatchkeys;
  char *jsontext;
};

struct Controller;

struct UndoManager {
  t_object ob;
  Controller *controller;
  t_linklist *undostack;  // index 0 is undone next
  t_linklist *redostack;  // index 0 is redone next
  t_atom_long serialcounter;
  t_atom_long savedserialnumber;
  Command *currentcommand;
  t_qelem *logqelem;
  unsigned char undoing;
  unsigned char redoing;
  unsigned char restoringfromlog;
};

constexpr long kLogNameChars = 512;

struct Controller {
  t_object ob;
  void *obex;
  t_object *patcher;
  UndoManager *undomanager;
  Command *opencommand;
  int64_t nesting;
  unsigned char coalescenext;
  double lastendtime;
  Command *pendingboxcommand;
  Command *pendingtextcommand;
  long savedselectedboxcount;
  t_atom *savedselectedboxes;
  long savedselectedlinecount;
  t_atom *savedselectedlines;
  t_object *view;
  double pasteoffsetx;
  double pasteoffsety;
  long offsetdisabled;
  long autoeditnextbox;
  long keepnewobjects;
  t_atomarray *pendingloadbangs;
  short logpath;
  char logfilename[kLogNameChars];
  // Beyond the documented record: the patcher's saved serial number, kept
  // here until the patcher keeps it itself.
  t_atom_long patchersavedserial;
};

Controller *asController(t_object *x);
Command *asCommand(void *x);
// Frees a command's match tables (not their values), as a push does.
void dropMatchTables(Command *c);
// The command's dictionary form (new), and its JSON text, kept until the
// command changes (dropJson).
t_dictionary *commandDictionary(Command *c);
const char *commandJson(Command *c);
void dropJson(Command *c);
// The commands of a stack, index 0 first.
std::vector<Command *> stackCommands(t_linklist *stack);
bool recording(const Controller *x);
bool restoring(const Controller *x);
// Asks for the crash-recovery log to be rewritten soon (undomanager_log.cpp).
void scheduleLogUpdate(UndoManager *x);

// Match and key functions for undoable_command_add_invocation.
typedef long (*t_invocation_match)(Invocation *existing, Invocation *incoming);
typedef void *(*t_invocation_key)(Invocation *invocation);

// ---- what the edits share (jpatchercontroller_edit.cpp) ----
// The box or cord an atom names (object, moniker or box id), or null.
t_object *resolve(Controller *x, t_atom *a);
// A new moniker for the box or cord (null when none can be made).
t_object *monikerFor(Controller *x, t_object *object);
// An invocation of the controller taking over the atoms' objects.
t_object *invocationOf(Controller *x, const char *message, long argc, t_atom *argv);
// Records into the open command: the do list's tail or the undo list's head.
void record(Controller *x, bool intodo, t_object *invocation);
t_linklist *doList(Controller *x);
t_linklist *undoList(Controller *x);
// The symbol, float and integer of an atom as the edits read them.
bool isSym(const t_atom *a);
bool isObj(const t_atom *a);
bool isNumber(const t_atom *a);

// Opens (or joins) a transaction named by the localised key and, when a
// category is given, marks the open command with it.
void beginEdit(Controller *x, const char *key, t_symbol *category);

// Registers the box-group edits (jpatchercontroller_groups.cpp).
void addGroupEdits(t_class *c);
// Registers the snapshot edits (jpatchercontroller_snapshots.cpp).
void addSnapshotEdits(t_class *c);
// Registers the parameter-bank and mapping edits
// (jpatchercontroller_banks.cpp, jpatchercontroller_mapping.cpp).
void addBankEdits(t_class *c);
void addMappingEdits(t_class *c);

// The selectors edits record; the only ones a stored history may replay.
bool isReplayable(t_symbol *selector);

}  // namespace zel::patcheredit
