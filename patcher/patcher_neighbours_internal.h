// What the patcher needs of parts of the system that are not built yet or
// lie above it, each in its least form (bodies in patcher_neighbours.cpp).
//
//   snapshots          the snapshot list's calls, recorded for the tests
//                      (the list itself is the real one)
//   UI toolkit         the untitled prefix "Untitled"
//   patcher editing    "jpatchercontroller" with no-op transactions where
//                      the editing layer has not registered the real class
//   application shell  safe mode and "imprint_setdefaults", set by the app
//   load serial        the outermost load context's id
#pragma once

#include <string>
#include <vector>

#include "patcher/jpatcher_internal.h"
#include "zel/qd.h"

namespace zel::patcher::neighbours {

// Every call a least form below records ("snapshotlist_init", "vis", ...).
std::vector<std::string> &calls();

// ---- parameters and snapshots ----
// The snapshot list of a top-level patcher (types "patcher" and "list")
// read from the dictionary (may be null); freed by snapshotlist_free.
t_object *snapshotlist_init(t_object *patcher, t_dictionary *d);
void snapshotlist_free(t_object *list);
void snapshotlist_deleteallsnapshots(t_object *list);
void snapshotlist_devalidate(t_object *list);

// ---- UI toolkit ----
const char *untitledPrefix();

// ---- patcher editing ----
t_object *controller_new(t_object *patcher);

// ---- application shell ----
// Safe mode and the preference "imprint_setdefaults": off unless set.
bool &safemode();
bool &imprint_setdefaults();

// The snapshot list (zel/snapshot.h), each call recorded: the origin
// rewrite after a save under a new name, and the initial restore (1 when a
// current snapshot was restored, so the patcher stops there).
void snapshotlist_setorigin(t_object *list, t_symbol *name);
long snapshotlist_restoreinitial(t_object *list);

// least form until the kernel keeps a load serial
// The id of the outermost load context on this thread, or a fresh number
// outside any load.
t_atom_long loadserial();

}  // namespace zel::patcher::neighbours
