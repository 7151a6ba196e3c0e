// The data view model: a client object's table of columns and sections of
// opaque row references, shown by one DataViewComponent per patcher view
// and told of every change by named notifications. Main thread, except the
// redraw requests (jdataview_redrawcell, _redrawrow, _redrawcolumn), which
// any thread may make. A row that no section holds gives no section, and
// what would act on it does nothing.
#pragma once

#include "dataview/jdataview_internal.h"
#include "zel/dictionary.h"

extern "C" {

// ---- creation and components
void jdataview_initclass(void);
t_object *jdataview_new(void);
void jdataview_free(t_jdataview *x);
void jdataview_setclient(t_object *x, t_object *client);
t_object *jdataview_getclient(t_object *x);
void jdataview_patchervis(t_object *x, t_object *pv, t_object *box);
void jdataview_patcherinvis(t_object *x, t_object *pv);
void jdataview_obscuring(t_object *x, t_object *pv);
void jdataview_repaintforview(t_object *x, t_object *pv);
void jdataview_init_nonotify_begin(t_object *x);
void jdataview_init_nonotify_end(t_object *x);
void jdataview_compnotify(void *component, t_jdv_notifier *n);
long jdataview_containersizechange(t_object *box, double *width, double *height, int autosizeright,
                                   int autosizebottom, double containerwidth, double containerheight);

// ---- look and behaviour
void jdataview_setheight(t_object *x, t_atom_long height);
t_atom_long jdataview_getheight(t_object *x);
void jdataview_setcolumnheaderheight(t_object *x, double height);
double jdataview_getcolumnheaderheight(t_object *x);
void jdataview_setfontname(t_object *x, t_symbol *name);
t_symbol *jdataview_getfontname(t_object *x);
void jdataview_setfontsize(t_object *x, double size);
double jdataview_getfontsize(t_object *x);
void jdataview_setrowcolor1(t_object *x, t_jrgba *c);
void jdataview_setrowcolor2(t_object *x, t_jrgba *c);
void jdataview_setselectcolor(t_object *x, t_jrgba *c);
void jdataview_setbordercolor(t_object *x, t_jrgba *c);
void jdataview_setborderthickness(t_object *x, t_atom_long pixels);
void jdataview_setkeyfocusable(t_object *x, t_atom_long flag);
void jdataview_setcanselectmultiple(t_object *x, t_atom_long flag);
void jdataview_setcancopy(t_object *x, t_atom_long flag);
void jdataview_setcanpaste(t_object *x, t_atom_long flag);
t_atom_long jdataview_getcancopy(t_object *x);
t_atom_long jdataview_getcanpaste(t_object *x);
long jdataview_setscrollvisible(t_object *x, t_atom_long vertical, t_atom_long horizontal);
void jdataview_setusegradient(t_object *x, t_atom_long flag);
void jdataview_setautosizeright(t_object *x, t_atom_long flag);
void jdataview_setautosizebottom(t_object *x, t_atom_long flag);
void jdataview_setautosizerightcolumn(t_object *x, t_atom_long flag);
void jdataview_setdragenabled(t_object *x, t_atom_long flag);
void jdataview_setusecharheightfont(t_object *x, t_atom_long flag);
void jdataview_setusesystemfont(t_object *x, t_atom_long flag);
void jdataview_setcustomselectcolor(t_object *x, char flag);
void jdataview_setpaintcellseparator(t_object *x, char flag);
void jdataview_setdrawgrid(t_object *x, char flag);
void jdataview_setshowcolumnheadercaptions(t_object *x, char flag);
void jdataview_setcolumnheadercluemsg(t_object *x, t_symbol *msg);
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
t_jcolumn *jdataview_addcolumn(t_object *x, t_symbol *name, t_symbol *before);
t_jcolumn *jdataview_addcolumn_hidden(t_object *x, t_symbol *name, t_symbol *before);
// Sends "columndeleted", takes the column out of every list and record of
// the view and frees it.
void jdataview_deletecolumn(t_object *x, t_jcolumn *column);
void jdataview_colname_delete(t_object *x, t_symbol *name);
void jdataview_movecolumn(t_object *x, t_jcolumn *column, t_atom_long index);
t_jcolumn *jdataview_getnamedcolumn(t_object *x, t_symbol *name);
t_jcolumn *jdataview_getnthcolumn(t_object *x, t_atom_long index);
t_atom_long jdataview_getnumcolumns(t_object *x);
t_atom_long jdataview_colname2id(t_object *x, t_symbol *name);
t_symbol *jdataview_id2colname(t_object *x, t_atom_long id);
t_jcolumn *jdataview_id2column(t_object *x, int id);
t_atom_long jdataview_column2visibleindex(t_object *x, t_jcolumn *column);
void jdataview_colname_setvisible(t_object *x, t_symbol *name, t_atom_long flag);
t_atom_long jdataview_colname_getvisible(t_object *x, t_symbol *name);
void jdataview_savecolumnwidths(t_object *x, t_dictionary **out);
void jdataview_restorecolumnwidths(t_object *x, t_dictionary *d);

t_symbol *jcolumn_getname(t_jcolumn *c);
t_atom_long jcolumn_getid(t_jcolumn *c);
t_atom_long jcolumn_getwidth(t_jcolumn *c);
t_atom_long jcolumn_getvisible(t_jcolumn *c);
t_atom_long jcolumn_getnumeric(t_jcolumn *c);
t_atom_long jcolumn_getsortdirection(t_jcolumn *c);
void *jcolumn_getreference(t_jcolumn *c);
void jcolumn_setlabel(t_jcolumn *c, t_symbol *label);
void jcolumn_setwidth(t_jcolumn *c, t_atom_long width);
void jcolumn_setmaxwidth(t_jcolumn *c, t_atom_long width);
void jcolumn_setminwidth(t_jcolumn *c, t_atom_long width);
void jcolumn_setvisible(t_jcolumn *c, t_atom_long flag);
void jcolumn_setsortable(t_jcolumn *c, t_atom_long flag);
void jcolumn_setdraggable(t_jcolumn *c, t_atom_long flag);
void jcolumn_sethideable(t_jcolumn *c, t_atom_long flag);
void jcolumn_update(t_jcolumn *c, t_symbol *name);
void jcolumn_setautosize(t_jcolumn *c, t_atom_long flag);
void jcolumn_setnumeric(t_jcolumn *c, t_atom_long flag);
void jcolumn_setcustompaint(t_jcolumn *c, t_symbol *msg);
void jcolumn_setcustomsort(t_jcolumn *c, t_symbol *msg);
void jcolumn_setoverridesort(t_jcolumn *c, char flag);
void jcolumn_setinitiallysorted(t_jcolumn *c, t_atom_long flag);
void jcolumn_setreference(t_jcolumn *c, void *reference);
t_atom_long jcolumn_setcheckbox(t_jcolumn *c, t_symbol *msg);
void jcolumn_setvaluemsg(t_jcolumn *c, t_symbol *msg, t_symbol *beginmsg, t_symbol *endmsg);
void jcolumn_setrowcomponentmsg(t_jcolumn *c, t_symbol *msg);
double jcolumn_setindentspacing(t_jcolumn *c, double spacing);
void jcolumn_setcellcluemsg(t_jcolumn *c, t_symbol *msg);
void jcolumn_setcelltextcolormsg(t_jcolumn *c, t_symbol *msg);
void jcolumn_setcelltextstylemsg(t_jcolumn *c, t_symbol *msg);
void jcolumn_setshowinfobutton(t_jcolumn *c, char flag);

// ---- sections
t_jdv_section *jdataview_newsection(t_object *x, const char *name, void *clientdata, juce::Image *icon, char open,
                                    char headervisible);
t_atom_long jdataview_numsections(t_object *x);
t_jdv_section *jdataview_getnthsection(t_object *x, t_atom_long index);
t_symbol *jdataview_section_getname(t_object *x, t_jdv_section *s);
juce::Image *jdataview_section_geticon(t_object *x, t_jdv_section *s);
t_atom_long jdataview_section_isopen(t_object *x, t_jdv_section *s);
void jdataview_section_setopen(t_object *x, t_jdv_section *s, t_atom_long open);
t_atom_long jdataview_section_headervisible(t_object *x, t_jdv_section *s);
void jdataview_section_setheadervisible(t_object *x, t_jdv_section *s, t_atom_long flag);
t_atom_long jdataview_section_getnumrows(t_object *x, t_jdv_section *s);
void **jdataview_section_getallrows(t_object *x, t_jdv_section *s, t_atom_long *count);
void jdataview_getsectionopenness(t_object *x, char **state);
void jdataview_setsectionopenness(t_object *x, char *state);
void jdataview_scrolltosection(t_object *x, t_jdv_section *s);

// ---- rows
void jdataview_addrow(t_object *x, void *row);
void jdataview_addrows(t_object *x, t_atom_long count, void **rows);
void jdataview_addrowtosection(t_object *x, t_jdv_section *s, void *row);
void jdataview_addrowstosection(t_object *x, t_jdv_section *s, t_atom_long count, void **rows);
void jdataview_insertrow(t_object *x, t_atom_long index, void *row);
void jdataview_deleterow(t_object *x, void *row);
void jdataview_deleterowfromsection(t_object *x, t_jdv_section *s, void *row);
void jdataview_deleterows(t_object *x, t_atom_long count, void **rows);
void jdataview_deleterowsfromsection(t_object *x, t_jdv_section *s, t_atom_long count, void **rows);
void jdataview_deleteselectedrows(t_object *x);
void jdataview_deleteselectedrowsforview(t_object *x, t_object *pv);
void jdataview_clear(t_object *x);
t_atom_long jdataview_getnumrows(t_object *x);
void **jdataview_getallrows(t_object *x);
// The row's index in the first section that holds it; -1 and a null
// section when no section does.
t_atom_long jdataview_row2id(t_object *x, void *row, t_jdv_section **section);
void jdataview_gettextinrows(t_object *x, void **rows, char *separator, char **text);
void jdataview_applytorows(t_object *x, t_symbol *msg, char bycell, void **rows);
void jdataview_applytoselectedrows(t_object *x, t_symbol *msg, char bycell);

// ---- selection, redraw, scrolling
void jdataview_selectcell(t_object *x, t_symbol *colname, void *row);
void jdataview_selectcellinview(t_object *x, t_object *pv, t_symbol *colname, void *row);
void jdataview_selectrow(t_object *x, void *row, char deselectothers);
void **jdataview_getselectedrows(t_object *x);
void **jdataview_getselectedrowsforview(t_object *x, t_object *pv);
t_atom_long jdataview_selectedrowcount(t_object *x);
t_atom_long jdataview_selectedrowcountforview(t_object *x, t_object *pv);
int jdataview_has_selection(t_object *x);
void jdataview_redrawcell(t_object *x, t_symbol *colname, void *row);
void jdataview_redrawrow(t_object *x, void *row);
void jdataview_redrawcolumn(t_object *x, t_symbol *colname);
void jdataview_enablerow(t_object *x, void *row, t_atom_long enable);
void jdataview_enablecell(t_object *x, t_symbol *colname, void *row, t_atom_long enable);
void jdataview_showrow(t_object *x, void *row);
void jdataview_forcecellvisible(t_object *x, t_symbol *colname, void *row);
void jdataview_scrolltotop(t_object *x);
long jdataview_getvertscrollvalues(t_object *x, double *min, double *max, double *start, double *size);
long jdataview_gethorizscrollvalues(t_object *x, double *min, double *max, double *start, double *size);
void jdataview_setvertscrollvalues(t_object *x, double start, double size);
void jdataview_sethorizscrollvalues(t_object *x, double start, double size);
void jdataview_editcell(t_object *x, t_symbol *colname, void *row);
long jdataview_iscelltextselected(t_object *x, char anyeditor);
void jdataview_cellcut(t_object *x);
void jdataview_cellcopy(t_object *x);
void jdataview_cellpaste(t_object *x);
void jdataview_getcelltextcolor(t_object *x, t_symbol *colname, void *row, t_jrgba *color);
void jdataview_cellenter(t_object *x, t_symbol *colname, void *row, int px, int py);
void jdataview_updatefontpanelforclient(t_object *x, t_atom_long show);

// ---- sorting and type-ahead
void jdataview_sortcolumn(t_object *x, t_symbol *colname, int forwards);
void jdataview_resort(t_object *x);
t_atom_long jdataview_getsortcolumn(t_object *x);
void jdataview_sort(t_object *x, t_symbol *colname, int direction);
long jdataview_sortfun_numeric(void *a, void *b);
long jdataview_sortfun_textual(void *a, void *b);
void jdataview_keynavigate(t_object *x, char *text);

}  // extern "C"
