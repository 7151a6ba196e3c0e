// What the patcher needs of parts of the system that are not built yet,
// each in its least form (bodies in patcher_neighbours.cpp and
// patcher_neighbours_box.cpp). When a part arrives its body replaces the
// least form here and the callers stay as they are.
//
//   parameters and snapshots   a snapshot list that records what it is asked
//   UI toolkit                 the untitled prefix "Untitled"
//   patcher view               views are any objects; the patcher sends them
//                              "patchernotify", "boxnotify", "linenotify" and
//                              reads their "locked", "presentation", "rect",
//                              "zoomfactor" and "viewownswindow"
//   patcher editing            "jpatchercontroller" with no-op transactions
//   inspector                  object_show records its call
//   projects                   none
//   patcher model, other share the object box "newobj", box ids, the
//                              walkers, unique global names, error bars as
//                              error lines, the box-by-box document reader,
//                              the box dictionary pass
//   styles                     nothing is inherited; fonts by number "Arial"
//   text field                 a "textfield" that keeps its text, colour
//                              and justification; sizes come from the
//                              interface_textfield table
#pragma once

#include <string>
#include <vector>

#include "patcher/jpatcher_internal.h"

namespace zel::patcher::neighbours {

// Every call a least form below records ("snapshotlist_init", "vis", ...).
std::vector<std::string> &calls();

// ---- parameters and snapshots ----
// A snapshot list for a top-level patcher read from the dictionary (may be
// null); the list object, freed by snapshotlist_free.
t_object *snapshotlist_init(t_object *patcher, t_dictionary *d);
void snapshotlist_free(t_object *list);
void snapshotlist_deleteallsnapshots(t_object *list);
void snapshotlist_devalidate(t_object *list);
// The top patcher that holds the parameter hub: the top patcher itself.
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
// An error bar: an error line naming the patcher until the window shows bars.
void error_obtrusive_owner_options(Patcher *x, t_object *owner, const char *text, const char *linktext,
                                   t_symbol *link, t_symbol *hidekey);
void clear_obtrusiveerrors(Patcher *x);
// Sets "filename", the name without its suffix and the path id.
void filename(Patcher *x, t_symbol *name, short path);
// ---- application shell ----
// Safe mode and the preference "imprint_setdefaults": off unless set.
bool &safemode();
bool &imprint_setdefaults();
// ---- styles and object defaults ----
// The object defaults' value of a named default: none yet.
t_zel_err defaults_attr_getvalueof(t_object *x, t_symbol *name, long *argc, t_atom **argv, char *allocated);
// Style colours from a patcher dictionary: none are kept yet.
void stylecolors_fromdictionary(Patcher *x, t_dictionary *d);
// least form until i35
// Defines a document's styles; no style conflicts until styles exist.
void jpatcher_definestylesfromdictionary(t_object *patcher, t_dictionary *d, long *conflict);
// Applies a style that conflicted in this paste to a box: no conflicts yet.
void style_applyconflict(t_object *patcher, t_object *box, t_symbol *style);
void style_freeconflicts();
// least form until i35
// The style and colour classes: none yet.
void style_initclass();
void jcolor_initclass();
void jcolorlistener_initclass();
// ---- containers ----
// Replaces argument placeholders ("#1"...) in every entry's atoms.
void dictionary_replaceargs(t_dictionary *d, long argc, t_atom *argv, char placeholder);
// ---- writing ----
// Saved attribute attributes: none yet (answers 0).
long object_process_saved_attr_attributes(t_object *x, t_dictionary *d);
// least form until i33
// The fallback version dictionary of a document without "appversion".
t_dictionary *jpatcher_fallback_version();
// ---- parameters ----
// No parameter hub until subsystem 9 has one for patchers.
t_object *parameter_get_hub_for_patcher(t_object *patcher, long create);
// The legacy "vpreset" line: no preset object yet, so nothing is made.
void *vpreset_new(t_atom_long count);
// Parameter mappings: none until the hub exists.
void parameter_map_fromdictionary_direct(t_object *patcher, t_dictionary *d, long flags);
// The preset capture buffer: unset unless a test sets it.
t_object *&preset_capture();
// ---- patcher editing ----
// Fills a "newobj"/"newex" box dictionary from legacy creation arguments:
// "text" from the arguments after x and y, "patching_rect" from x and y.
void jnewobj_stdargs(t_dictionary *d, t_symbol *classname, long argc, t_atom *argv);
// A box from its dictionary: a box class of that "zelclass" makes it, any
// other class is held by an object box ("newobj").
t_object *box_new(Patcher *x, t_dictionary *d);
// The part of the box dictionary that jbox_new reads itself: the box
// attributes present in it and the text atoms.
void box_applydictionary(t_object *box, t_dictionary *d);
// Keeps fix width and line counts until the patcher is first shown.
void boxtextinfo_store(t_object *box, const t_atom_long values[3]);
// Default when the value equals the attribute's "default".
long object_isdefaultattribute(t_object *x, t_symbol *name);
// A patcher document is being read (the loader published it).
bool loader_document();
// Adds each attribute of the table missing from d with its "legacydefault".
void addLegacyDefaults(t_object *box, t_object *table, t_dictionary *d);
// ---- styles, fonts ----
void object_attr_setinherited(t_object *x, t_symbol *attr, long inherited);
t_symbol *fontinfo_getname(long number);
// The size of a legacy size index: the index itself.
double fontinfo_getsize(short index);
// Up to four atoms to a colour; a missing part is 0, a missing alpha 1.
void atoms_to_jrgba(long argc, t_atom *argv, t_jrgba *c);
// ---- text field ----
void textfield_settext(t_object *tf, const char *text);
const char *textfield_text(t_object *tf);
long textfield_get_justification(t_object *tf);
void textfield_set_justification(t_object *tf, long bits);
t_jrgba textfield_get_textcolor(t_object *tf);
void textfield_set_textcolor(t_object *tf, t_jrgba c);
void initTextfieldClass();
void initBoxClasses();
// The messages the loader sends ("loadbang", "filename", "setclass", "setcoll",
// "vis", "front", the loadbang queue links).
void addLoaderMethods(t_class *c);

}  // namespace zel::patcher::neighbours
