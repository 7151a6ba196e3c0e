/* The data view: a client object's table of columns and sections of rows,
   shown by one component per patcher view. Rows are opaque pointers the
   client chose; the view asks the client for everything about a row with
   messages. Main thread only, except the redraw requests (redrawcell,
   redrawrow, redrawcolumn), which any thread may make. Arrays answered as
   new are kernel memory blocks the caller frees with sysmem_freeptr;
   dictionaries are objects the caller frees. A null patcher view stands for
   the view's first component; what reads a component answers null, 0 or -1
   and changes nothing when the view has none. */
#ifndef ZEL_JDATAVIEW_H
#define ZEL_JDATAVIEW_H

#include "zel/geometry.h"
#include "zel/zel_types.h"

struct _dictionary;
typedef struct _jcolumn t_jcolumn;
typedef struct _jdv_section t_jdv_section;

/* A section's icon: a juce::Image to the system's own code, opaque to C. */
#ifdef __cplusplus
namespace juce {
class Image;
}
typedef juce::Image t_jdv_icon;
#else
typedef void t_jdv_icon;
#endif

ZEL_BEGIN_DECLS

/* ---- creation, components and box size ---- */
/* A view with one section "default", default settings and theme colours. */
ZEL_API t_object *jdataview_new(void);
ZEL_API void jdataview_setclient(t_object *x, t_object *client);
ZEL_API void jdataview_patchervis(t_object *x, t_object *pv, t_object *box);
ZEL_API void jdataview_patcherinvis(t_object *x, t_object *pv);
ZEL_API void jdataview_obscuring(t_object *x, t_object *pv);
ZEL_API void jdataview_repaintforview(t_object *x, t_object *pv);
/* Follows the container's right and/or bottom edge; answers 1. */
ZEL_API long jdataview_containersizechange(t_object *box, double *width, double *height, int autosizeright,
                                           int autosizebottom, double containerwidth, double containerheight);

/* ---- look and behaviour (notifying) ---- */
ZEL_API void jdataview_setheight(t_object *x, t_atom_long height);
ZEL_API void jdataview_setcolumnheaderheight(t_object *x, double height);
ZEL_API void jdataview_setfontname(t_object *x, t_symbol *name);
ZEL_API void jdataview_setfontsize(t_object *x, double size);
ZEL_API void jdataview_setrowcolor1(t_object *x, t_jrgba *c);
ZEL_API void jdataview_setrowcolor2(t_object *x, t_jrgba *c);
ZEL_API void jdataview_setselectcolor(t_object *x, t_jrgba *c);
ZEL_API void jdataview_setbordercolor(t_object *x, t_jrgba *c);
ZEL_API void jdataview_setborderthickness(t_object *x, t_atom_long pixels);
ZEL_API void jdataview_setkeyfocusable(t_object *x, t_atom_long flag);
ZEL_API void jdataview_setcancopy(t_object *x, t_atom_long flag);
ZEL_API void jdataview_setcanpaste(t_object *x, t_atom_long flag);
/* Shows or hides every component's scroll bars; answers 0. */
ZEL_API long jdataview_setscrollvisible(t_object *x, t_atom_long vertical, t_atom_long horizontal);

/* ---- look and behaviour (stored; read when drawing or handling input) ---- */
ZEL_API void jdataview_setusegradient(t_object *x, t_atom_long flag);
ZEL_API void jdataview_setautosizeright(t_object *x, t_atom_long flag);
ZEL_API void jdataview_setautosizebottom(t_object *x, t_atom_long flag);
ZEL_API void jdataview_setautosizerightcolumn(t_object *x, t_atom_long flag);
ZEL_API void jdataview_setdragenabled(t_object *x, t_atom_long flag);
ZEL_API void jdataview_setusecharheightfont(t_object *x, t_atom_long flag);
ZEL_API void jdataview_setusesystemfont(t_object *x, t_atom_long flag);
ZEL_API void jdataview_setcustomselectcolor(t_object *x, char flag);
ZEL_API void jdataview_setdrawgrid(t_object *x, char flag);
ZEL_API void jdataview_setcolumnheadercluemsg(t_object *x, t_symbol *msg);
ZEL_API t_symbol *jdataview_getfontname(t_object *x);
ZEL_API double jdataview_getfontsize(t_object *x);
ZEL_API t_atom_long jdataview_getcancopy(t_object *x);
ZEL_API t_atom_long jdataview_getcanpaste(t_object *x);

/* ---- columns ---- */
ZEL_API t_jcolumn *jdataview_addcolumn(t_object *x, t_symbol *name, t_symbol *before);
ZEL_API t_jcolumn *jdataview_addcolumn_hidden(t_object *x, t_symbol *name, t_symbol *before);
/* Sends "columndeleted", takes the column out of every list and record of
   the view and frees it. */
ZEL_API void jdataview_deletecolumn(t_object *x, t_jcolumn *column);
ZEL_API void jdataview_colname_delete(t_object *x, t_symbol *name);
ZEL_API t_jcolumn *jdataview_getnamedcolumn(t_object *x, t_symbol *name);
/* In the first component's header order, else model order; null past the end. */
ZEL_API t_jcolumn *jdataview_getnthcolumn(t_object *x, t_atom_long index);
ZEL_API t_atom_long jdataview_getnumcolumns(t_object *x);
/* -1 for an unknown name; null for an unknown id. */
ZEL_API t_atom_long jdataview_colname2id(t_object *x, t_symbol *name);
ZEL_API t_symbol *jdataview_id2colname(t_object *x, t_atom_long id);
/* Kept for old callers: the first does nothing, the second answers 1. */
ZEL_API void jdataview_colname_setvisible(t_object *x, t_symbol *name, t_atom_long flag);
ZEL_API t_atom_long jdataview_colname_getvisible(t_object *x, t_symbol *name);
/* A new dictionary of column name to width (0 for hidden), header order. */
ZEL_API void jdataview_savecolumnwidths(t_object *x, struct _dictionary **out);
ZEL_API void jdataview_restorecolumnwidths(t_object *x, struct _dictionary *d);

/* ---- column objects ---- */
ZEL_API t_symbol *jcolumn_getname(t_jcolumn *c);
ZEL_API t_atom_long jcolumn_getid(t_jcolumn *c);
ZEL_API t_atom_long jcolumn_getvisible(t_jcolumn *c);
ZEL_API void *jcolumn_getreference(t_jcolumn *c);
ZEL_API void jcolumn_setlabel(t_jcolumn *c, t_symbol *label);
ZEL_API void jcolumn_setwidth(t_jcolumn *c, t_atom_long width);
ZEL_API void jcolumn_setmaxwidth(t_jcolumn *c, t_atom_long width);
ZEL_API void jcolumn_setminwidth(t_jcolumn *c, t_atom_long width);
ZEL_API void jcolumn_setvisible(t_jcolumn *c, t_atom_long flag);
ZEL_API void jcolumn_setsortable(t_jcolumn *c, t_atom_long flag);
ZEL_API void jcolumn_setdraggable(t_jcolumn *c, t_atom_long flag);
ZEL_API void jcolumn_sethideable(t_jcolumn *c, t_atom_long flag);
/* Sends the named notification with the column. */
ZEL_API void jcolumn_update(t_jcolumn *c, t_symbol *name);
ZEL_API void jcolumn_setnumeric(t_jcolumn *c, t_atom_long flag);
ZEL_API void jcolumn_setcustompaint(t_jcolumn *c, t_symbol *msg);
ZEL_API void jcolumn_setcustomsort(t_jcolumn *c, t_symbol *msg);
ZEL_API void jcolumn_setoverridesort(t_jcolumn *c, char flag);
ZEL_API void jcolumn_setinitiallysorted(t_jcolumn *c, t_atom_long flag);
ZEL_API void jcolumn_setreference(t_jcolumn *c, void *reference);
/* Check box cells with that value message (numeric); null clears the check
   box, the numeric flag and the value message. Answers the new flag. */
ZEL_API t_atom_long jcolumn_setcheckbox(t_jcolumn *c, t_symbol *msg);
/* Any of the three may be null. */
ZEL_API void jcolumn_setvaluemsg(t_jcolumn *c, t_symbol *msg, t_symbol *beginmsg, t_symbol *endmsg);
ZEL_API void jcolumn_setrowcomponentmsg(t_jcolumn *c, t_symbol *msg);
ZEL_API double jcolumn_setindentspacing(t_jcolumn *c, double spacing);
ZEL_API void jcolumn_setcellcluemsg(t_jcolumn *c, t_symbol *msg);
ZEL_API void jcolumn_setcelltextcolormsg(t_jcolumn *c, t_symbol *msg);
ZEL_API void jcolumn_setcelltextstylemsg(t_jcolumn *c, t_symbol *msg);

/* ---- sections ---- */
/* Appended after the existing sections. */
ZEL_API t_jdv_section *jdataview_newsection(t_object *x, const char *name, void *clientdata, t_jdv_icon *icon,
                                            char open, char headervisible);
ZEL_API t_atom_long jdataview_numsections(t_object *x);
/* Null when the index is not below the count. */
ZEL_API t_jdv_section *jdataview_getnthsection(t_object *x, t_atom_long index);
ZEL_API t_symbol *jdataview_section_getname(t_object *x, t_jdv_section *s);
ZEL_API t_jdv_icon *jdataview_section_geticon(t_object *x, t_jdv_section *s);
ZEL_API t_atom_long jdataview_section_isopen(t_object *x, t_jdv_section *s);
ZEL_API void jdataview_section_setopen(t_object *x, t_jdv_section *s, t_atom_long open);
ZEL_API t_atom_long jdataview_section_headervisible(t_object *x, t_jdv_section *s);
ZEL_API void jdataview_section_setheadervisible(t_object *x, t_jdv_section *s, t_atom_long flag);
ZEL_API t_atom_long jdataview_section_getnumrows(t_object *x, t_jdv_section *s);
/* A new null-terminated array, or null without a component. */
ZEL_API void **jdataview_section_getallrows(t_object *x, t_jdv_section *s, t_atom_long *count);
/* A new block: one open byte per section, then a zero byte. */
ZEL_API void jdataview_getsectionopenness(t_object *x, char **state);
ZEL_API void jdataview_setsectionopenness(t_object *x, char *state);
ZEL_API void jdataview_scrolltosection(t_object *x, t_jdv_section *s);

/* ---- rows ---- */
ZEL_API void jdataview_addrow(t_object *x, void *row);
ZEL_API void jdataview_addrows(t_object *x, t_atom_long count, void **rows);
ZEL_API void jdataview_addrowtosection(t_object *x, t_jdv_section *s, void *row);
ZEL_API void jdataview_addrowstosection(t_object *x, t_jdv_section *s, t_atom_long count, void **rows);
ZEL_API void jdataview_deleterow(t_object *x, void *row);
ZEL_API void jdataview_deleterowfromsection(t_object *x, t_jdv_section *s, void *row);
ZEL_API void jdataview_deleterows(t_object *x, t_atom_long count, void **rows);
ZEL_API void jdataview_deleterowsfromsection(t_object *x, t_jdv_section *s, t_atom_long count, void **rows);
ZEL_API void jdataview_deleteselectedrows(t_object *x);
ZEL_API void jdataview_deleteselectedrowsforview(t_object *x, t_object *pv);
/* Empties every section and keeps only the first. */
ZEL_API void jdataview_clear(t_object *x);
ZEL_API t_atom_long jdataview_getnumrows(t_object *x);
/* The row's index in the first section that holds it; -1 and a null
   section when no section does. */
ZEL_API t_atom_long jdataview_row2id(t_object *x, void *row, t_jdv_section **section);
/* One line per row ended by "\r", its non-empty cell texts joined by the
   separator, in a new block; nothing written when every text is empty. */
ZEL_API void jdataview_gettextinrows(t_object *x, void **rows, char *separator, char **text);
ZEL_API void jdataview_applytorows(t_object *x, t_symbol *msg, char bycell, void **rows);
ZEL_API void jdataview_applytoselectedrows(t_object *x, t_symbol *msg, char bycell);

/* ---- selection, redraw, scrolling ---- */
ZEL_API void jdataview_selectcell(t_object *x, t_symbol *colname, void *row);
ZEL_API void jdataview_selectcellinview(t_object *x, t_object *pv, t_symbol *colname, void *row);
/* A new null-terminated array; null when nothing is selected or no
   component exists. */
ZEL_API void **jdataview_getselectedrowsforview(t_object *x, t_object *pv);
ZEL_API t_atom_long jdataview_selectedrowcount(t_object *x);
ZEL_API t_atom_long jdataview_selectedrowcountforview(t_object *x, t_object *pv);
ZEL_API void jdataview_redrawcell(t_object *x, t_symbol *colname, void *row);
ZEL_API void jdataview_redrawrow(t_object *x, void *row);
ZEL_API void jdataview_redrawcolumn(t_object *x, t_symbol *colname);
ZEL_API void jdataview_enablerow(t_object *x, void *row, t_atom_long enable);
ZEL_API void jdataview_enablecell(t_object *x, t_symbol *colname, void *row, t_atom_long enable);
ZEL_API void jdataview_showrow(t_object *x, void *row);
ZEL_API void jdataview_forcecellvisible(t_object *x, t_symbol *colname, void *row);
ZEL_API void jdataview_scrolltotop(t_object *x);
/* 0, or -1 without a component (the outputs are then left alone). */
ZEL_API long jdataview_getvertscrollvalues(t_object *x, double *min, double *max, double *start, double *size);
ZEL_API long jdataview_gethorizscrollvalues(t_object *x, double *min, double *max, double *start, double *size);
ZEL_API void jdataview_setvertscrollvalues(t_object *x, double start, double size);
ZEL_API void jdataview_sethorizscrollvalues(t_object *x, double start, double size);

/* ---- editing, cell clipboard, sorting ---- */
/* Opens the cell's editor 300 ms later. */
ZEL_API void jdataview_editcell(t_object *x, t_symbol *colname, void *row);
ZEL_API long jdataview_iscelltextselected(t_object *x, char anyeditor);
ZEL_API void jdataview_cellcut(t_object *x);
ZEL_API void jdataview_cellcopy(t_object *x);
ZEL_API void jdataview_cellpaste(t_object *x);
ZEL_API void jdataview_sortcolumn(t_object *x, t_symbol *colname, int forwards);
/* Sorts every section by the column: direction 1 forwards, 0 backwards. */
ZEL_API void jdataview_sort(t_object *x, t_symbol *colname, int direction);
ZEL_API void jdataview_resort(t_object *x);
/* The first component's sort column id; 0 when none or without one. */
ZEL_API t_atom_long jdataview_getsortcolumn(t_object *x);

ZEL_END_DECLS

#endif
