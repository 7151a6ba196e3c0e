// The data view model: a client object's table of columns and sections of
// opaque row references, shown by one DataViewComponent per patcher view
// and told of every change by named notifications. The exported functions
// are in zel/jdataview.h; these are the ones only the system's own code
// calls. A row that no section holds gives no section, and what would act
// on it does nothing.
#pragma once

#include "dataview/jdataview_internal.h"
#include "zel/dictionary.h"
#include "zel/jdataview.h"

extern "C" {

// ---- creation and components
void jdataview_initclass(void);
void jdataview_free(t_jdataview *x);
t_object *jdataview_getclient(t_object *x);
void jdataview_init_nonotify_begin(t_object *x);
void jdataview_init_nonotify_end(t_object *x);
void jdataview_compnotify(void *component, t_jdv_notifier *n);

// ---- look and behaviour
t_atom_long jdataview_getheight(t_object *x);
double jdataview_getcolumnheaderheight(t_object *x);
void jdataview_setcanselectmultiple(t_object *x, t_atom_long flag);
void jdataview_setpaintcellseparator(t_object *x, char flag);
void jdataview_setshowcolumnheadercaptions(t_object *x, char flag);
void jdataview_setreturnkeycolumn(t_object *x, t_jcolumn *column);
void jdataview_setsearchcolumn(t_object *x, t_jcolumn *column);
void jdataview_setheadertextcolor(t_object *x, t_jrgba *c);
void jdataview_setheadersolidcolor(t_object *x, char flag);
void jdataview_setdrawheadertopline(t_object *x, char flag);
void jdataview_setdrawheaderbottomline(t_object *x, char flag);
void jdataview_setcontext(t_object *x, t_object *context);
void jdataview_setrowinset(t_object *x, t_atom_long top, t_atom_long bottom);
void jdataview_setoverridefocus(t_object *x, t_atom_long flag);

// ---- columns
void jcolumn_initclass(void);
// A column of no view, with the defaults every added column gets.
t_jcolumn *jcolumn_new(void);
t_jcolumn *jdataview_addcolumn_internal(t_object *x, t_symbol *name, t_symbol *before, short visible);
void jdataview_movecolumn(t_object *x, t_jcolumn *column, t_atom_long index);
t_jcolumn *jdataview_id2column(t_object *x, int id);
t_atom_long jdataview_column2visibleindex(t_object *x, t_jcolumn *column);

t_atom_long jcolumn_getwidth(t_jcolumn *c);
t_atom_long jcolumn_getnumeric(t_jcolumn *c);
t_atom_long jcolumn_getsortdirection(t_jcolumn *c);
void jcolumn_setautosize(t_jcolumn *c, t_atom_long flag);
void jcolumn_setshowinfobutton(t_jcolumn *c, char flag);

// ---- rows
void jdataview_insertrow(t_object *x, t_atom_long index, void *row);
void **jdataview_getallrows(t_object *x);

// ---- selection, redraw, scrolling
void jdataview_selectrow(t_object *x, void *row, char deselectothers);
void **jdataview_getselectedrows(t_object *x);
int jdataview_has_selection(t_object *x);
void jdataview_getcelltextcolor(t_object *x, t_symbol *colname, void *row, t_jrgba *color);
void jdataview_cellenter(t_object *x, t_symbol *colname, void *row, int px, int py);
void jdataview_updatefontpanelforclient(t_object *x, t_atom_long show);

// ---- sorting and type-ahead
long jdataview_sortfun_numeric(void *a, void *b);
long jdataview_sortfun_textual(void *a, void *b);
void jdataview_keynavigate(t_object *x, char *text);

}  // extern "C"
