// The editing controller, its undo manager, commands and invocations, and
// the edits of attributes, box rectangles, arrangement and patch cords.
// The controller is the first argument everywhere; results are 0 for
// success and -1 for failure unless said otherwise. Main thread only.
#pragma once

#include "zel/jpatchercontroller.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatcher_names.h"
#include "zel/zel.h"

extern "C" {

// ---- classes ----
// Registers "jpatchercontroller", "undomanager", "undoable_command" and
// "invocation" in "nobox" (once).
void jpatchercontroller_initclass(void);
// "undomanager", "undoable_command" and "invocation" alone (once).
void undomanager_initclass(void);

// ---- the controller ----
t_object *jpatchercontroller_new(t_object *patcher);
void jpatchercontroller_free(t_object *controller);
void jpatchercontroller_setautoeditnextbox(t_object *controller);
t_zel_err jpatchercontroller_notify(t_object *controller, t_symbol *sendername, t_symbol *message,
                                    t_object *sender, void *data);

// ---- transactions ----
t_zel_err jpatchercontroller_begintransaction_localized(t_object *controller, t_symbol *key);
t_zel_err jpatchercontroller_begintransaction_command(t_object *controller, t_symbol *command);
t_zel_err jpatchercontroller_begintransaction_submenu_command(t_object *controller, t_symbol *menu,
                                                              t_symbol *command);
t_zel_err jpatchercontroller_renametransaction_localized(t_object *controller, t_symbol *key);
void jpatchercontroller_coalesce_next_transaction(t_object *controller);
t_zel_err jpatchercontroller_canceltransaction(t_object *controller, char rollback);
// Resumes loadbangs and sends those of the boxes the transaction made.
void jpatchercontroller_endtransaction_loadbang(t_object *controller);
long jpatchercontroller_insidetransaction(t_object *controller);
// Both do nothing while an undo or redo runs; 0.
t_zel_err jpatchercontroller_wrapper_begin(t_object *controller, const char *key);
t_zel_err jpatchercontroller_wrapper_end(t_object *controller, long discard);

// ---- undo and redo ----
long jpatchercontroller_canundo(t_object *controller);
long jpatchercontroller_canredo(t_object *controller);
const char *jpatchercontroller_topundoname(t_object *controller);
const char *jpatchercontroller_topredoname(t_object *controller);
t_symbol *jpatchercontroller_topundocategory(t_object *controller);
t_symbol *jpatchercontroller_topredocategory(t_object *controller);
t_atom_long jpatchercontroller_topserialnumber(t_object *controller);
// Refused (nothing changes) while a transaction is open.
void jpatchercontroller_undo(t_object *controller);
void jpatchercontroller_redo(t_object *controller);
t_zel_err jpatchercontroller_revertchanges(t_object *controller);
void jpatchercontroller_restoreundofromdictionary(t_object *controller, t_dictionary *d);
// The patcher's saved serial number, and whether the patcher differs from
// its saved state (the top serial number differs from it).
t_atom_long jpatchercontroller_getsavedserialnumber(t_object *controller);
void jpatchercontroller_setsavedserialnumber(t_object *controller, t_atom_long serial);
long jpatchercontroller_haschanges(t_object *controller);
// After a save: the top serial number becomes the saved one, and the
// crash-recovery log is brought up to date (deleted, as nothing is unsaved).
void jpatchercontroller_marksaved(t_object *controller);
// The crash-recovery log's file name ("" when none).
const char *jpatchercontroller_logfilename(t_object *controller);
void jpatchercontroller_setlogfilename(t_object *controller, const char *name);
// The folder of the crash-recovery log, by path id (0: the default folder).
void jpatchercontroller_setlogpath(t_object *controller, short path);

// ---- the undo manager ----
t_object *undomanager_new(t_object *controller);
void undomanager_free(t_object *manager);
void undomanager_pushundoablecommand(t_object *manager, t_object *command);
t_zel_err undomanager_undo(t_object *manager);
t_zel_err undomanager_redo(t_object *manager);
void undomanager_revertchanges(t_object *manager);
t_zel_err undomanager_appendtodictionary(t_object *manager, t_dictionary *d, long whole);
t_zel_err undomanager_fromdictionary(t_object *manager, t_dictionary *d);
void undomanager_doupdatelogfile(t_object *manager);
void undomanager_loadfromlogfile(t_object *manager);
void jpatchercontroller_createlogfile(t_object *controller);
// For a program that ends without saving: writes the controller's unsaved
// edits to its crash-recovery log now and lets go of the log, so that
// freeing the controller leaves it for the next start. Into path (when
// given) the log's native path. False when no log was written (nothing
// unsaved, or the log is off).
bool jpatchercontroller_keeplogfile(t_object *controller, char *path, size_t size);
t_zel_err jpatcher_notifyloadfinished_fun(t_object *patcher);

// ---- commands and invocations ----
t_object *undoable_command_new(const char *name);
void undoable_command_free(t_object *command);
// flags: 1 the newest wins in the do list, 2 the newest wins in both. The
// command takes the invocation over (stores or frees it).
void undoable_command_add_invocation(t_object *command, t_linklist *list, long flags, t_object *invocation,
                                     long (*match)(t_object *, t_object *), void *(*key)(t_object *));
// Copies the atom block; the objects object atoms point to are taken over.
t_object *invocation_new(t_object *target, t_symbol *message, long argcount, t_atom *atoms);
t_object *invocation_clone(t_object *invocation);
void invocation_invoke(t_object *invocation);

// ---- box rectangles ----
long jpatchercontroller_setboxrect(t_object *controller, long flags, t_atom *box, t_symbol *rectsym,
                                   const double rect[4]);
t_zel_err jpatchercontroller_dosaveboxrects(t_object *controller, t_linklist *list, t_symbol *rectsym, long count,
                                            t_atom *boxes);
t_zel_err jpatchercontroller_finishmoveorsizebox(t_object *controller, t_object *box, t_symbol *rectsym,
                                                 const double oldrect[4], double oldfontsize);
t_zel_err jpatchercontroller_moveboxes(t_object *controller, long count, t_atom *boxes, t_symbol *rectsym, double dx,
                                       double dy);
void jpatchercontroller_dofixwidth(t_object *box, t_object *view);
long jpatchercontroller_match_setboxrect_invocation(t_object *existing, t_object *incoming);
void *jpatchercontroller_hash_setboxrect_invocation(t_object *invocation);

// ---- attributes ----
long jpatchercontroller_setattr(t_object *controller, long count, t_atom *boxes, t_symbol *attr, long inheritance,
                                long valuecount, t_atom *values);
long jpatchercontroller_setcolorattr(t_object *controller, long count, t_atom *boxes, t_symbol *attr,
                                     long inheritance, const t_jrgba *color);
t_zel_err jpatchercontroller_dictionary_setattr(t_object *controller, const char *prefix, t_dictionary *d,
                                                long inheritance, long count, t_atom *boxes);
t_zel_err jpatchercontroller_saveattr(t_object *controller, long intodo, long count, t_atom *boxes, t_symbol *attr);
long jpatchercontroller_setpatcherattr(t_object *controller, t_symbol *attr, long count, t_atom *values);
t_zel_err jpatchercontroller_savepatcherattr(t_object *controller, long intodo, t_symbol *attr);
long jpatchercontroller_setparameterattr(t_object *controller, t_symbol *name, t_symbol *attr, long count,
                                         t_atom *values);
t_zel_err jpatchercontroller_setdefaults_imp(t_object *controller, t_symbol *selector, long count, t_atom *boxes,
                                             long keepstyle);
t_zel_err jpatchercontroller_setdefaults(t_object *controller, long count, t_atom *boxes, long keepstyle);
long jpatchercontroller_match_setattr_invocation(t_object *existing, t_object *incoming);
void *jpatchercontroller_hash_setattr_invocation(t_object *invocation);
long jpatchercontroller_adddependency(t_object *patcher, t_symbol *name, t_symbol *type);
long jpatchercontroller_removedependencyat(t_object *controller, long index);

// ---- arrangement ----
t_zel_err jpatchercontroller_savezorders(t_object *controller, t_linklist *list, long count, t_atom *boxes);

// ---- patch cords ----
long jpatchercontroller_removelines(t_object *controller, long count, t_atom *cords);
t_zel_err jpatchercontroller_savelines(t_object *controller, t_linklist *list, long count, t_atom *cords);
t_object *jpatchercontroller_create_newlines_invocation(t_object *controller, long count, t_atom *cords);
t_object *jpatchercontroller_create_removelines_invocation(t_object *controller, long count, t_atom *cords);
t_zel_err jpatchercontroller_connectobjects(t_object *controller, t_object *source, long outlet,
                                            t_object *destination, long inlet, t_symbol *name);
long jpatchercontroller_completeconnection(t_object *controller, t_object *cord, t_object *box, long number);
long jpatchercontroller_movelines(t_object *controller, long first, long count, t_atom *cords, double dx,
                                  double dy);
long jpatchercontroller_movesegment(t_object *controller, t_object *cord, long first, long segment, double dx,
                                    double dy);
long jpatchercontroller_removesegment(t_object *controller, t_object *cord, long segment);

// ---- box groups (jpatchercontroller_groups.cpp) ----
// At least 2 boxes to create or append, 1 to delete or remove; -1 (nothing
// recorded) when too few or when the groups refuse the change.
long jpatchercontroller_jboxgroup_create(t_object *controller, long count, t_atom *boxes);
long jpatchercontroller_jboxgroup_delete(t_object *controller, long count, t_atom *boxes);
long jpatchercontroller_jboxgroup_append(t_object *controller, long count, t_atom *boxes);
long jpatchercontroller_jboxgroup_remove(t_object *controller, long count, t_atom *boxes);
long jpatchercontroller_jboxgroup_create_imp(t_object *controller, t_symbol *s, long argc, t_atom *argv);
long jpatchercontroller_jboxgroup_delete_imp(t_object *controller, t_symbol *s, long argc, t_atom *argv);
long jpatchercontroller_jboxgroup_append_imp(t_object *controller, t_symbol *s, long argc, t_atom *argv);
long jpatchercontroller_jboxgroup_remove_imp(t_object *controller, t_symbol *s, long argc, t_atom *argv);
// An invocation of the controller's message with the boxes' monikers.
t_object *jpatchercontroller_jboxgroup_newinvocation(t_object *controller, t_symbol *message, long count,
                                                     t_atom *boxes);
// Records a group's creation (do "boxgroup_create", undo "boxgroup_delete")
// into the open command; -1 without one or with fewer than 2 boxes.
t_zel_err jpatchercontroller_jboxgroup_newcreateinvocations(t_object *controller, long count, t_atom *boxes);
// After a paste: records the creation of every group logged meanwhile
// (jboxgroup_beginlognewgroups), inside "boxgroup_create_wrapper". 0.
t_zel_err jpatchercontroller_processnewgroups(t_object *controller);
// Before boxes go: deletes the groups they would leave with fewer than 2
// members (several inside one "boxgroup_delete_wrapper"), else removes the
// boxes from their groups; then numbers the groups 1 .. n. 0.
t_zel_err jpatchercontroller_freegroups_forboxes(t_object *controller, long count, t_atom *boxes);

// ---- snapshots (jpatchercontroller_snapshots.cpp) ----
// The object (a box or the object in it) answers "snapshotlist"; without a
// list, or when no moniker names the object, nothing happens. Snapshots
// are named by their container's id.
void jpatchercontroller_addsnapshot(t_object *controller, t_object *object, t_object *d, long index);
void jpatchercontroller_replacesnapshot(t_object *controller, t_object *object, t_symbol *id, t_object *d);
void jpatchercontroller_deletesnapshot(t_object *controller, t_object *object, t_symbol *id, long index);
void jpatchercontroller_movesnapshot(t_object *controller, t_object *object, t_symbol *id, long index);
void jpatchercontroller_namesnapshot(t_object *controller, t_object *object, t_symbol *id, t_symbol *oldname,
                                     t_symbol *newname);
// Sets the object's "autosavesnapshot" as an attribute edit.
void jpatchercontroller_autosavesnapshot(t_object *controller, t_object *object, char on);
// The message forms: moniker first; 0.
long jpatchercontroller_replacesnapshot_imp(t_object *controller, t_symbol *s, long argc, t_atom *argv);
long jpatchercontroller_addsnapshot_imp(t_object *controller, t_symbol *s, long argc, t_atom *argv);
long jpatchercontroller_deletesnapshot_imp(t_object *controller, t_symbol *s, long argc, t_atom *argv);
long jpatchercontroller_movesnapshot_imp(t_object *controller, t_symbol *s, long argc, t_atom *argv);
long jpatchercontroller_namesnapshot_imp(t_object *controller, t_symbol *s, long argc, t_atom *argv);
long jpatchercontroller_autosavesnapshot_imp(t_object *controller, t_symbol *s, long argc, t_atom *argv);

// ---- parameter banks (jpatchercontroller_banks.cpp) ----
// The banks of the top patcher's hub; -1 without a hub, for a count of
// parameter atoms outside 0 .. 8 (new) or 0 .. 16 (edit), or when the hub
// refuses the change (nothing is recorded then); else the hub's result.
long jpatchercontroller_parameterbanks_newbank(t_object *controller, t_object *object, long index, t_symbol *name,
                                               long count, t_atom *atoms);
long jpatchercontroller_parameterbanks_deletebank(t_object *controller, t_object *object, long index);
long jpatchercontroller_parameterbanks_editbank(t_object *controller, t_object *object, long index, t_symbol *name,
                                                long count, t_atom *atoms);
long jpatchercontroller_parameterbanks_newbank_imp(t_object *controller, t_symbol *s, long argc, t_atom *argv);
long jpatchercontroller_parameterbanks_deletebank_imp(t_object *controller, t_symbol *s, long argc, t_atom *argv);
long jpatchercontroller_parameterbanks_editbank_imp(t_object *controller, t_symbol *s, long argc, t_atom *argv);

// ---- parameter mappings (jpatchercontroller_mapping.cpp) ----
// Dictionaries are copied; -1 without one (update needs both) or when the
// mapping table refuses. perform 0: the change is made already and only
// recorded.
long jpatchercontroller_mapping_state(t_object *controller, t_object *d);
long jpatchercontroller_mapping_update(t_object *controller, t_object *before, t_object *after);
long jpatchercontroller_mapping_delete(t_object *controller, t_object *d, unsigned char perform);
long jpatchercontroller_mapping_create(t_object *controller, t_object *d, unsigned char perform);
long jpatchercontroller_mapping_state_imp(t_object *controller, t_symbol *s, long argc, t_atom *argv);
long jpatchercontroller_mapping_update_imp(t_object *controller, t_symbol *s, long argc, t_atom *argv);
long jpatchercontroller_mapping_delete_imp(t_object *controller, t_symbol *s, long argc, t_atom *argv);
long jpatchercontroller_mapping_create_imp(t_object *controller, t_symbol *s, long argc, t_atom *argv);

}  // extern "C"
