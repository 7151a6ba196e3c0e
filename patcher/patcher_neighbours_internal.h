// What the patcher needs of parts of the system that are not built yet,
// each in its least form (bodies in patcher_neighbours.cpp and
// patcher_neighbours_box.cpp). When a part arrives its body replaces the
// least form here and the callers stay as they are.
//
//   parameters and snapshots   the snapshot list, each call recorded
//   UI toolkit                 the untitled prefix "Untitled"
//   patcher view               views are any objects; the patcher sends them
//                              "patchernotify", "boxnotify", "linenotify" and
//                              reads their "locked", "presentation", "rect",
//                              "zoomfactor" and "viewownswindow"
//   patcher editing            "jpatchercontroller" with no-op transactions
//   inspector                  object_show passes to the console's
//   projects                   none
//   patcher model, other share the object box "newobj", box ids, the
//                              walkers, unique global names, error bars as
//                              error lines, the box-by-box document reader,
//                              the box dictionary pass
//   fonts                      fonts by number "Arial"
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
// The patcher that holds the parameter hub (jpatcher_get_hubholder).
t_object *hubholder(t_object *patcher);

// ---- UI toolkit ----
const char *untitledPrefix();

// ---- patcher view ----
void view_set_locked(t_object *view, long locked);
long view_get_locked(t_object *view);
void view_set_presentation(t_object *view, long on);
long view_get_presentation(t_object *view);
bool view_get_rect(t_object *view, double rect[4]);
void view_set_rect(t_object *view, const double rect[4]);
double view_get_zoomfactor(t_object *view);
void view_set_zoomfactor(t_object *view, double zoom);
bool view_ownswindow(t_object *view);

// ---- patcher editing ----
t_object *controller_new(t_object *patcher);

// ---- inspector ----
void object_show(long count, t_object **objects);

// ---- patcher model, other share ----
// Box list: a box goes in at index 0 (the back); unlinking leaves the list
// and the id table alone while the patcher frees its lists.
// False when the list could not grow: the caller still owns the box.
bool linkbox(Patcher *x, t_object *box);
void unlinkbox(Patcher *x, t_object *box);
// Cord list: the newest cord at index 0.
bool linkline(Patcher *x, t_object *line);
void unlinkline(Patcher *x, t_object *line);
// Views in the order they link; they hear "linkview" / "unlinkview".
void linkview(Patcher *x, t_object *view);
void unlinkview(Patcher *x, t_object *view);
// The name, or the first free "name[N]" (one this patcher holds counts as free).
t_symbol *uniqueglobalpatchername(Patcher *x, t_symbol *name);
// ---- application shell ----
// Safe mode and the preference "imprint_setdefaults": off unless set.
bool &safemode();
bool &imprint_setdefaults();
// ---- styles and object defaults ----
// ---- containers ----
// Replaces argument placeholders ("#1"...) in every entry's atoms.
void dictionary_replaceargs(t_dictionary *d, long argc, t_atom *argv, char placeholder);
// ---- parameters ----
// The preset capture buffer: the thing of "_preset" while a preset box
// stores a slot.
t_object *&preset_capture();
// ---- patcher editing ----
// Fills a "newobj"/"newex" box dictionary from legacy creation arguments:
// "text" from the arguments after x and y, "patching_rect" from x and y.
void jnewobj_stdargs(t_dictionary *d, t_symbol *classname, long argc, t_atom *argv);
// A box from its dictionary: a box class of that "zelclass" makes it, any
// other class is held by an object box ("newobj").
t_object *box_new(Patcher *x, t_dictionary *d);
// Keeps fix width and line counts until the patcher is first shown.
void boxtextinfo_store(t_object *box, const t_atom_long values[3]);
// A patcher document is being read (the loader published it).
bool loader_document();
// Adds each attribute of the table missing from d with its "legacydefault".
void addLegacyDefaults(t_object *box, t_object *table, t_dictionary *d);
// ---- styles, fonts ----
void object_attr_setinherited(t_object *x, t_symbol *attr, long inherited);
// Up to four atoms to a colour; a missing part is 0, a missing alpha 1.
void atoms_to_jrgba(long argc, t_atom *argv, t_jrgba *c);
// The box classes; the text field's class too, for boxes made before the
// ordered start-up registered it.
void initBoxClasses();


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
