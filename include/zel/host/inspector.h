// The attribute inspector's calls that its controllers and the program's
// other tool windows make (never included by plug-ins or by zel/zel.h):
// the "inspector" box, its rows ("attreditor"), their views, tools, state
// and the recent-attribute lists, and the attribute text and editor types
// the rows show. Main thread only.
#pragma once

#include "zel/dictionary.h"
#include "zel/geometry.h"
#include "zel/objectlist.h"
#include "zel/zel_types.h"

extern "C" {

typedef struct _inspector t_inspector;
typedef struct _attreditor t_attreditor;

// Registers "inspector", "attreditor" and "symobj" (and the outside box
// classes) once, with the class-tab table, the recent lists and their
// preferences client.
void jinspector_initclass(void);

// The objects a builder may name by address under "inspectees": an
// "inspector" box made from a dictionary takes an integer atom only when it
// names an object handed over here, and each hand-over serves one box.
void jinspector_handover(long count, t_object **objects);
// Takes back the hand-overs a box left unused (one per object).
void jinspector_withdraw(long count, t_object **objects);

// Builds the rows, categories and basic flags and attaches to the objects.
void jinspector_initialize(t_inspector *x);
t_symbol *jinspector_objectname(t_object *object, long useheld);
// The inspected objects (not owned by the caller).
t_objectlist *jinspector_getinspectees(t_inspector *x);
t_object *jinspector_getdataview(t_inspector *x);
// The single-inspector owner told "inspectorchange" after a direct set.
void jinspector_setowner(t_inspector *x, t_object *owner);
// The row of an attribute, or null.
t_attreditor *jinspector_getrow(t_inspector *x, t_symbol *name);
t_symbol *jinspector_getviewname(t_inspector *x);
void jinspector_settextfilter(t_inspector *x, t_symbol *text);
// The view last shown for objects of the class, or for the one object
// (its "inspector_tab"); null when none was.
t_symbol *jinspector_classtab_lookup(t_symbol *classname);
t_symbol *jinspector_objecttab_lookup(t_object *object);

// Views: 0 Basic, 1 common, 2 Recent, 3 All, 4 the controller's category.
void jinspector_selectview(t_inspector *x, long index);
void jinspector_selectcategory(t_inspector *x, t_symbol *name);
// The common view's filter (box attributes but a few).
long jinspector_common_filter(t_inspector *x, t_attreditor *row);
long jinspector_color_filter(t_inspector *x, t_attreditor *row);

// A new state dictionary for an inspector of one object, else null.
t_dictionary *jinspector_getcachestate(t_inspector *x);
void jinspector_restorecachestate(t_inspector *x, t_dictionary *d);
void jinspector_updatedisclosurestates(t_inspector *x);
void jinspector_restoredisclosurestates(t_inspector *x);

void jinspector_tool_default(t_inspector *x, t_attreditor *row);
void jinspector_tool_settonamedvalue(t_inspector *x, t_attreditor *row);
void jinspector_tool_settofrozenvalue(t_inspector *x, t_attreditor *row);
void jinspector_copy(t_inspector *x);
// The view selector's drag callback: a drag on "All" opens the category
// pop-up; a null name ends the drag.
void jinspector_tabdrag(t_inspector *x, t_object *tabbox, t_symbol *tabname, double inset);

// Recent attributes: 4 box attributes, 10 per class.
void jinspector_addrecent(t_object *object, t_symbol *name, long isboxattr);
// 1 when the name is in the list (box attributes with a null class name).
long jinspector_isrecent(t_symbol *classname, t_symbol *name);
// The names newest first, in a new block the caller frees; 0.
t_zel_err jinspector_getrecent(t_symbol *classname, long *count, t_atom **atoms);
void jinspector_clearrecent(void);
t_zel_err jinspector_loadrecent(short path);
t_zel_err jinspector_saverecent(short path);

// The editor type of an attribute (its style, or one from its type).
t_symbol *object_attr_geteditortype(t_object *x, t_symbol *name);
// The value as text in a new block the caller frees (*text), 0.
t_zel_err object_attr_gettext(t_object *x, t_symbol *name, long *length, char **text);
t_zel_err object_attr_gettext_frozen(t_object *x, t_symbol *name, long frozen, long *length, char **text);
// 1 when the frozen value exists and equals the current value.
long frozen_comparevalue(t_object *x, t_symbol *name);
// 0 when a reference description was found, -1 otherwise; the texts live
// until the next call.
long attreditor_cluefromobjref(t_attreditor *row, const char **title, const char **description,
                               const char **digest);
t_symbol *attreditor_getname(t_attreditor *row);

// ---- inspector windows and their controllers
typedef struct _inspectorcontroller t_inspectorcontroller;

// The builders: a locked patcher without menus (rect: x, y, width, height),
// the inspector box over the objects (null, with "could not make
// inspector" posted, when it cannot be made), the view-selector tab box
// with its separator line (line may be null), and their layout in the
// patcher's first view.
t_object *inspector_makepatcher(t_object *controller, double *rect, t_symbol *toolbarword);
t_inspector *inspector_makeinspector(t_object *controller, t_object *patcher, long count, t_atom *objects,
                                     t_jrgba *foreground, t_jrgba *background, double tabheight, long boxtarget,
                                     long attrnames);
t_object *inspector_maketab(t_object *controller, t_object *patcher, t_inspector *inspector, t_object **line,
                            const char *extra, double tabheight);
void inspector_resized(t_object *patcher, t_inspector *inspector, t_object *tab, t_object *line, double tabheight);

// The global controller (the stand-alone window) or the sidebar controller
// of the view's window, set up for the objects (atoms holding objects).
t_inspectorcontroller *inspectorcontroller_setup(t_object *view, long count, t_atom *objects, long sidebar);
t_object *inspectorcontroller_open(t_object *view, long editname, long sidebar);
t_object *inspectorcontroller_vis(t_inspectorcontroller *x, long editname);
void inspectorcontroller_checkselection(t_inspectorcontroller *x, long force);
void inspectorcontroller_forcecheckselection(t_inspectorcontroller *x);
void inspectorcontroller_activewindow(t_inspectorcontroller *x, t_object *window);
void inspectorcontroller_setactiveview(t_inspectorcontroller *x, void *ignored, long hasview, t_atom *view);
void inspectorcontroller_change_view(t_inspectorcontroller *x, t_atom_long index);
void inspectorcontroller_resized(t_inspectorcontroller *x);
void inspectorcontroller_settitle(t_inspectorcontroller *x);
void inspectorcontroller_restorestate(t_inspectorcontroller *x);
void inspectorcontroller_refreshtoolbars(t_inspectorcontroller *x);
void inspectorcontroller_setsearchbartext(t_inspectorcontroller *x, t_symbol *text);
long attreditor_changed(t_attreditor *row);
// The global controller; the sidebar controller of a holder, or null.
t_inspectorcontroller *inspectorcontroller_global(void);
t_inspectorcontroller *inspectorcontroller_forholder(t_object *holder);
// Whether a box owned by this controller shows its column header.
long inspectorcontroller_showsheader(t_object *controller);

}  // extern "C"
