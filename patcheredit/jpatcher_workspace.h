// The workspace side of the patcher document class: the data a top-level
// patcher gives the workspace store, its restore, and the store's clients.
#pragma once

#include "zel/zel.h"

extern "C" {

// Adds a top-level patcher whose "workspacedisabled" is 0 to the store's
// clients; other patchers are ignored.
void jpatcher_workspace_add(t_object *patcher);
void jpatcher_workspace_remove(t_object *patcher);
// The workspace data of a top-level patcher as a crash-recovery log keeps
// it: written as if the program were not quitting, since a log is read
// back only after the program ended without closing the patcher.
void jpatcher_workspace_logdata(t_object *patcher, t_dictionary *d);
// 1 for a plain crash-log name the undo manager makes ("stack-....log").
long jpatcher_workspace_islogname(const char *name);
// The box path that keys a subpatcher's workspace entry: its box's path, or
// for a patcher held by an object that box's path with ".<instance>" when
// the object holds several; the empty symbol when there is none.
t_symbol *jpatcher_get_boxpath(t_object *patcher);
// Restores one patcher from its workspace data (as "restorefromzelworkspace"
// with a non-zero flag); the patcher, or null when the restore failed.
t_object *jpatcher_workspace_restoredata(t_dictionary *d);
// The same with the named logs found in the folder of that path id.
t_object *jpatcher_workspace_restoredata_in(t_dictionary *d, short logfolder);

}  // extern "C"
