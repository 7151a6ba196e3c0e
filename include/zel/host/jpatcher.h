// The patcher operations the patcher library offers the rest of the program
// but not plug-ins (never included by plug-ins or by zel/zel.h): reading and
// pasting dictionaries, new instances, box offsets and logged new objects,
// sorting and scaling boxes, and their kin. Main thread only.
#pragma once

#include "zel/atom.h"
#include "zel/binbuf.h"
#include "zel/geometry.h"
#include "zel/jbox.h"
#include "zel/zel_types.h"

struct _dictionary;

extern "C" {

// ---- reading a patcher dictionary ----
void jpatcher_initdefaults(t_object *patcher);
long jpatcher_fromdictionary(t_object *patcher, struct _dictionary *d);
void jpatcher_getdefaultcolor(t_object *patcher, t_symbol *name, t_jrgba *out);
void jpatcher_defineattributes(t_object *patcher, t_object *object, struct _dictionary *d);
void jpatcher_saveattributes(t_object *patcher, t_object *object, struct _dictionary *d);
void jpatcher_unfreeze(t_object *patcher);

// ---- pasting ----
long jpatcher_pastefromdictionary(t_object *patcher, struct _dictionary *d);
long jpatcher_pastefrombinbuf(t_object *patcher, t_binbuf *b, long flag);
long jpatcher_pastefrompatcher(t_object *patcher, t_object *source);
// "boxes" of the boxes the atoms name (monikers or ids); the writer's result.
long jpatcher_appendboxestodictionary(t_object *patcher, struct _dictionary *d, long count, t_atom *atoms);
// A new array of new {"patchline": ...} dictionaries, one per atom naming a
// cord (other slots hold nothing); -1 when an argument is missing or memory
// fails. The caller frees the array and the dictionaries.
long jpatcher_linestodictionaries(t_object *patcher, long count, t_atom *atoms, t_atom **out);
t_object *jpatcher_newinstance(t_object *patcher, t_symbol *classname, long argc, t_atom *argv);
long jpatcher_newinstance_prepareargs(t_object *patcher, t_symbol **classname, long argc, t_atom *argv, long *count,
                                      t_atom **atoms);
// The legacy creation messages of the patcher class ("newex", "user", ...).
void jpatcher_registerinternals(t_class *c);
void jpatcher_offsetobject(t_object *patcher, t_object *box);
void jpatcher_setoffset(t_object *patcher, double x, double y);
void jpatcher_getoffset(t_object *patcher, double *xy);
t_symbol *jpatcher_getnamechange(t_object *patcher, t_symbol *id);
long jpatcher_beginlognewobjects(t_object *patcher);
// The log begun for `count` boxes about to be made one after another: a
// fresh log, and the box list of a patcher with no box yet, take their
// elements in one block.
long jpatcher_beginlognewobjects_sized(t_object *patcher, long count);
long jpatcher_endlognewobjects(t_object *patcher);
long jpatcher_getnewobjects(t_object *patcher, long *count, t_atom **atoms);
long jpatcher_getnewobjectssize(t_object *patcher);
long jpatcher_imbedboxes(t_object *object, t_object *patcher);

// ---- box ids, box order and small queries ----
typedef long (*t_jbox_cmpfn)(void *a, void *b);
long jpatcher_findboxfromid(void *box, void *id);
long jpatcher_sortboxes(t_object *patcher, long count, t_atom *atoms, t_jbox_cmpfn cmp);
long jpatcher_sortboxes_byxpos_sym(t_object *patcher, t_symbol *rectname, long ascending, long count, t_atom *atoms);
long jpatcher_sortboxes_byypos_sym(t_object *patcher, t_symbol *rectname, long ascending, long count, t_atom *atoms);
long jbox_cmpfn_patching_rect_leftright(void *a, void *b);
long jbox_cmpfn_patching_rect_rightleft(void *a, void *b);
long jbox_cmpfn_presentation_rect_leftright(void *a, void *b);
long jbox_cmpfn_presentation_rect_rightleft(void *a, void *b);
long jbox_cmpfn_patching_rect_topbottom(void *a, void *b);
long jbox_cmpfn_patching_rect_bottomtop(void *a, void *b);
long jbox_cmpfn_presentation_rect_topbottom(void *a, void *b);
long jbox_cmpfn_presentation_rect_bottomtop(void *a, void *b);
void jpatcher_scalebox(t_object *box, double factor);
void jpatcher_scaleboxfont(t_object *box, double factor);
t_object *jpatcher_getnthobject(t_object *patcher, long n);
long jpatcher_getboxes(t_object *patcher, long *count, t_atom **atoms);
long jpatcher_countfgboxes(t_object *box, long *count);
long jpatcher_countbgboxes(t_object *box, long *count);
void jpatcher_clearifunlocked(t_object *view, long *flag);
long jpatcher_allowmod_fun(t_object *patcher);

// ---- lifecycle bangs ----
long jpatcher_traverse_iterfun(t_object *box, void *state);
void jpatcher_loadbangfun(t_object *box, long phase);
void jpatcher_loadbang_parameter_prepare(t_object *patcher);
void jpatcher_closebangfun(void *user, t_object *object);
void jpatcher_freebang(t_object *patcher);
long jpatcher_freebang_traversefn(t_object *patcher, void *arg);
long jpatcher_savebang_traversefn(t_object *patcher, void *arg);
void jpatcher_notifypreview(t_object *patcher, long value);
void jpatcher_notifypreview_fun(long value, t_object *object);
long jpatcher_in_toplevel_load(t_object *patcher);
long jpatcher_loading_eventcontext(void);
long jpatcher_clearvisited(t_object *patcher);

// ---- the tree, views and device context ----
long jpatcher_containedwithin(t_object *patcher, t_symbol *classname, long onlydirect);
t_object *jpatcher_getview(t_object *patcher, long flags);
t_object *jpatcher_vis_imp(t_object *patcher, long check);
t_object *jpatcher_dofront(t_object *patcher);
t_object *jpatcher_dofrontnocheck(t_object *patcher);
long jpatcher_canbevisible(t_object *patcher);
long jpatcher_getrect_imp(t_object *patcher, double *rect, long forsaving);
void jpatcher_lockdown(t_object *patcher);
long jpatcher_setabstraction_fun(t_object *patcher, long flag);
long jpatcher_noedit_fun(t_object *patcher, void *arg);
long jpatcher_allowedit_fun(t_object *patcher, void *arg);
char jpatcher_get_dontshowsubpatcher(void);
void jpatcher_set_dontshowsubpatcher(void *ignored, char flag);
t_object *jpatcher_gethub(t_object *patcher, long create);
t_object *jpatcher_get_plugdevice(t_object *patcher, t_object **device);
long jpatcher_is_in_trelo(t_object *patcher);
long jpatcher_is_in_zeltilde(t_object *patcher);
long jpatcher_holdstzdv(t_object *object);
// Tells the tree's parameter hub the patcher is going; its answer or null.
t_object *jpatcher_preparetofree(t_object *patcher);
t_object *jpatcher_getproject(t_object *patcher);
void jpatcher_showproject(t_object *patcher);
// Sets the patcher's queue element; its run makes the tree's mixer owner.
void jpatcher_makemixerpatcherowner(t_object *patcher);
void jpatcher_domakemixerpatcherowner(t_object *patcher);
t_atom_long jpatcher_signal_getcpuusage(t_object *patcher, void *a, void *b, void *c);
long jpatcher_updatepathids(t_object *patcher);
// The class's prototype as the patcher's object defaults override it,
// made once per class and kept with the patcher; null without defaults.
struct _dictionary *jpatcher_getoverriddenprototype(t_object *patcher, t_class *c);
t_object *jpatcher_getfirstview(t_object *patcher);
long jpatcher_candisplayview(t_object *patcher);
t_object *jpatcher_getboxview(t_object *patcher);
void jpatcher_release_resources(t_object *patcher);
long jpatcher_checkviewclass_cb(t_object *view, long *count);
void jpatcher_dosetviewzoomfactor(t_object *view, double factor);

// The object that makes objects from box text in the patcher's class name
// space: for a null patcher or the "box" space the creation object "#N".
t_object *jpatcher_getclassfactory(t_object *patcher);
// The same by name space. Factories are registered in the name space
// "jpatcher_classfactory" under their space's name, so a space named like
// a class cannot collide with one.
t_object *jpatcher_getclassfactory_namespace(t_symbol *space);

// The device attributes' accessors: -1 without a record, atoms or a known
// name; the getter -4 when it cannot allocate its atom.
t_zel_err jpatcher_zelfortrelo_attribute_getter(t_object *patcher, t_object *attr, long *ac, t_atom **av);
t_zel_err jpatcher_zelfortrelo_attribute_setter(t_object *patcher, t_object *attr, long ac, t_atom *av);

// Copies the files the top patcher of patcher uses into the destination:
// externals, abstraction files, the top patcher's own file and the files
// its objects report; posts when done.
void jpatcher_collectfiles_to(t_object *patcher, short destination);
// After the search path changed: 1 when the patcher's file moved (its
// "filechanged" is queued), else 0 after each box refreshed its file paths.
long jpatcher_updateobjectpaths(t_object *patcher);
// Patcher kinds by the object that holds the patcher without a box
// ("kel.patcher", "quoxpatcher"), and whether the patcher or a patcher
// above it has the class name space "quox".
long jpatcher_is_kel_patcher(t_object *patcher);
long jpatcher_is_quox_patcher(t_object *patcher);
long jpatcher_is_inside_quox_patcher(t_object *patcher);

// ---- start-up and the legacy creators of "#N" ----
void qnew_register_zelpatcher(t_class *c);
void *vpatcher_new(t_atom_long left, t_atom_long top, t_atom_long right, t_atom_long bottom);
void *qpicture_new(t_symbol *s, long argc, t_atom *argv);
void *comlet_new(t_symbol *s, long argc, t_atom *argv);
void *vtable_new(t_symbol *s, long argc, t_atom *argv);

}  // extern "C"
