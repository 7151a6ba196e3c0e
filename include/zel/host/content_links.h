// What content (packages, projects, snippets, collections) asks of the units
// above it: the editor pastes a dropped snippet file into a view and keeps
// each patcher's explicit dependencies, the canvas renders a snippet's
// preview, the browser's search answers a query collection, and the data
// view shows the tables of content's windows. Each unit hands its calls over
// at program load (patcheredit/content_links.cpp,
// patcherview/content_links.cpp, browser/search/content_links.cpp,
// dataview/content_links.cpp), as the
// class-registration hooks are installed; until then each call answers what
// it answers for a null patcher or controller. Main thread only.
#pragma once

#include "zel/geometry.h"
#include "zel/zel_types.h"

struct _dictionary;
struct _jsurface;
struct _jcolumn;

namespace zel::content::links {

// ---- the editor ----
struct EditorCalls {
  void (*jpatchercontroller_setpatcherview)(t_object *controller, t_object *view);
  t_zel_err (*jpatchercontroller_pastefileat)(t_object *controller, const char *filename, double x, double y);
  long (*jpatcher_getnumdependencies)(t_object *patcher);
  long (*jpatcher_getdependencyat)(t_object *patcher, long index, t_symbol **name, t_fourcc *type);
};
// Answers the table it replaces (tests put it back).
const EditorCalls *set_editor_calls(const EditorCalls *calls);

void jpatchercontroller_setpatcherview(t_object *controller, t_object *view);
t_zel_err jpatchercontroller_pastefileat(t_object *controller, const char *filename, double x, double y);  // -1
long jpatcher_getnumdependencies(t_object *patcher);                                                          // 0
// -1 with name null and type 0 without the table.
long jpatcher_getdependencyat(t_object *patcher, long index, t_symbol **name, t_fourcc *type);

// ---- the canvas ----
struct ViewCalls {
  struct _jsurface *(*patcherview_getexportimagesurface_ex)(t_object *view, long dpi, long count, t_atom *boxes,
                                                             long selectedonly, long nofade, t_rect rect);
  void (*jgraphics_write_image_surface_to_filedata)(struct _jsurface *s, long fileformat, void **data, size_t *size);
  void (*jgraphics_surface_destroy)(struct _jsurface *s);
};
// Answers the table it replaces (tests put it back).
const ViewCalls *set_view_calls(const ViewCalls *calls);

// The boxes as the view renders them, a PNG file's bytes in a kernel block
// the caller frees; null (size 0) without the table, a view or an image.
void *patcherview_exportimage_png(t_object *view, long count, t_atom *boxes, size_t *size);

// ---- the browser's search ----
struct SearchCalls {
  long (*unibrowser_search_dosearch)(const char *text, struct _dictionary *result);
};
// Answers the table it replaces (tests put it back).
const SearchCalls *set_search_calls(const SearchCalls *calls);

// 0 when the search ran; -1 without the table.
long unibrowser_search_dosearch(const char *text, struct _dictionary *result);

// ---- the data view ----
struct DataviewCalls {
  t_object *(*jdataview_new)(void);
  void (*jdataview_setclient)(t_object *x, t_object *client);
  void (*jdataview_patchervis)(t_object *x, t_object *pv, t_object *box);
  void (*jdataview_patcherinvis)(t_object *x, t_object *pv);
  long (*jdataview_containersizechange)(t_object *box, double *width, double *height, int autosizeright,
                                        int autosizebottom, double containerwidth, double containerheight);
  void (*jdataview_setheight)(t_object *x, t_atom_long height);
  void (*jdataview_setfontname)(t_object *x, t_symbol *name);
  void (*jdataview_setfontsize)(t_object *x, double size);
  void (*jdataview_setautosizeright)(t_object *x, t_atom_long flag);
  void (*jdataview_setautosizebottom)(t_object *x, t_atom_long flag);
  void (*jdataview_setautosizerightcolumn)(t_object *x, t_atom_long flag);
  void (*jdataview_setdragenabled)(t_object *x, t_atom_long flag);
  void (*jdataview_setcanselectmultiple)(t_object *x, t_atom_long flag);
  struct _jcolumn *(*jdataview_addcolumn)(t_object *x, t_symbol *name, t_symbol *before);
  void (*jcolumn_setlabel)(struct _jcolumn *c, t_symbol *label);
  void (*jcolumn_setwidth)(struct _jcolumn *c, t_atom_long width);
  void (*jcolumn_setminwidth)(struct _jcolumn *c, t_atom_long width);
  void (*jcolumn_setmaxwidth)(struct _jcolumn *c, t_atom_long width);
  void (*jcolumn_sethideable)(struct _jcolumn *c, t_atom_long flag);
  void (*jcolumn_setrowcomponentmsg)(struct _jcolumn *c, t_symbol *msg);
  void (*jcolumn_setvaluemsg)(struct _jcolumn *c, t_symbol *msg, t_symbol *beginmsg, t_symbol *endmsg);
  void (*jcolumn_setcelltextcolormsg)(struct _jcolumn *c, t_symbol *msg);
  void (*jcolumn_setcelltextstylemsg)(struct _jcolumn *c, t_symbol *msg);
  void (*jdataview_addrow)(t_object *x, void *row);
  void (*jdataview_deleterow)(t_object *x, void *row);
  void (*jdataview_redrawrow)(t_object *x, void *row);
  void (*jdataview_showrow)(t_object *x, void *row);
  t_atom_long (*jdataview_getnumrows)(t_object *x);
  void **(*jdataview_getselectedrowsforview)(t_object *x, t_object *pv);
  void (*jdataview_resort)(t_object *x);
};
// Answers the table it replaces (tests put it back).
const DataviewCalls *set_dataview_calls(const DataviewCalls *calls);
// The table handed over, or null: without it every call answers "none"
// (null, 0) and does nothing.
const DataviewCalls *dataview_calls();

}  // namespace zel::content::links
