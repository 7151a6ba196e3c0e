/* Patch cords: a "jpatchline" ("nobox") joins an outlet of one box to an
   inlet of another box of the same patcher and, while both ends are
   attached and it is not disabled, owns the kernel connection between
   them. Its end points come from the boxes' inlet and outlet placement;
   only its mid points are stored. The patcher owns its cords. Main thread
   only. */
#ifndef ZEL_JPATCHLINE_H
#define ZEL_JPATCHLINE_H

#include "zel/geometry.h"
#include "zel/zel_types.h"

struct _dictionary;

ZEL_BEGIN_DECLS

/* Registers the class; once, by the patcher library's start-up. */
ZEL_API void jpatchline_initclass(void);

/* ---- connection ---- */
/* Makes the kernel connection (a disabled cord connects for the model
   only); 0, or -1 when an end is missing or the receiver refuses. */
ZEL_API t_zel_err jpatchline_plugin(t_object *cord);
/* Removes the kernel connection; 0. */
ZEL_API t_zel_err jpatchline_unplug(t_object *cord);
/* In a patcher of the "quox" name space the cord's outlet carries nothing. */
ZEL_API void jpatchline_disableoutlet(t_object *cord);
/* Tells both end objects ("patchlineupdate") that the cord was
   disconnected (0), connected (1) or reordered (2); -1 without both ends. */
ZEL_API t_zel_err jpatchline_patchlineupdate(t_object *cord, long type);
/* Recompute the stored index from the stored inlet (outlet) after the
   destination's inlets (source's outlets) changed. */
ZEL_API void jpatchline_updateinletnum(t_object *cord, long notify);
ZEL_API void jpatchline_updateoutletnum(t_object *cord, long notify);

/* ---- saved form, colour and format ---- */
/* Writes the saved "patchline" entry into d; nothing for a pending cord. */
ZEL_API t_zel_err jpatchline_appendtodictionary(t_object *cord, struct _dictionary *d);
/* The colour the cord is drawn with: its own, else the patcher's. */
ZEL_API t_zel_err jpatchline_getcolor(t_object *cord, t_jrgba *color);
/* A new dictionary with the cord's look (the caller frees it), and the
   reverse; they give a replacing cord the look of the one it replaces. */
ZEL_API struct _dictionary *jpatchline_getformatting(t_object *cord);
ZEL_API void jpatchline_applyformatting(t_object *cord, struct _dictionary *d);
/* Drops the cached paths and tells the views "linechanged". */
ZEL_API void jpatchline_notifychanged(t_object *cord);
/* Style inheritance: 1 while the cord follows the patcher's colour. */
ZEL_API long jpatchline_defaultattr(t_object *cord, t_symbol *attrname);
ZEL_API void jpatchline_setdefaultattr(t_object *cord, t_symbol *attrname, long isdefault, long redraw);

/* ---- geometry (patching coordinates) ---- */
/* 0, or -1 when the cord has no point at all (then 0, 0). */
ZEL_API t_zel_err jpatchline_getstartpoint(t_object *cord, double *x, double *y);
ZEL_API t_zel_err jpatchline_getendpoint(t_object *cord, double *x, double *y);
/* Replaces every mid point (x, y values; an odd last value is ignored). */
ZEL_API void jpatchline_settrail(t_object *cord, long argc, t_atom *argv);
/* Inserts at the index (appends past the end); 0, or -4 out of memory. */
ZEL_API t_zel_err jpatchline_insertsegment(t_object *cord, long index, double x, double y);
/* Removes the point at the index (the last one for any other index); 0. */
ZEL_API t_zel_err jpatchline_removesegment(t_object *cord, long index);
/* Moves one point with snapping (the last one for an index outside);
   -1 without mid points. The "do" form does not notify. */
ZEL_API t_zel_err jpatchline_setmidpoint(t_object *cord, long index, double x, double y);
ZEL_API t_zel_err jpatchline_dosetmidpoint(t_object *cord, long index, double x, double y);
ZEL_API t_zel_err jpatchline_offsetmidpoints(t_object *cord, double dx, double dy);
/* Keeps the first (last) segment vertical where straightstart
   (straightend) is set; 0. */
ZEL_API t_zel_err jpatchline_dostraighten(t_object *cord, long notify);
ZEL_API void jpatchline_straightenends(t_object *cord);
/* Lays the cord out in right angles; 0. */
ZEL_API t_zel_err jpatchline_lineup(t_object *cord);
ZEL_API void jpatchline_alloctrail(t_object *cord, long n);
/* Drops the cached drawing paths without notifying. */
ZEL_API void jpatchline_freepath(t_object *cord);

/* ---- accessors (0 or null for a null cord) ---- */
ZEL_API t_object *jpatchline_get_box1(t_object *cord);
ZEL_API t_object *jpatchline_get_box2(t_object *cord);
ZEL_API long jpatchline_get_outletnum(t_object *cord);
ZEL_API long jpatchline_get_inletnum(t_object *cord);
ZEL_API t_object *jpatchline_get_nextline(t_object *cord);
ZEL_API t_object *jpatchline_get_wiretap(t_object *cord);
ZEL_API long jpatchline_get_nummidpoints(t_object *cord);
ZEL_API char jpatchline_get_pending(t_object *cord);
ZEL_API char jpatchline_get_hidden(t_object *cord);
ZEL_API t_zel_err jpatchline_set_hidden(t_object *cord, char hidden);
ZEL_API char jpatchline_get_disabled(t_object *cord);
ZEL_API t_zel_err jpatchline_set_disabled(t_object *cord, char disabled);
ZEL_API char jpatchline_get_straightstart(t_object *cord);
ZEL_API t_zel_err jpatchline_set_straightstart(t_object *cord, char on);
ZEL_API char jpatchline_get_straightend(t_object *cord);
ZEL_API t_zel_err jpatchline_set_straightend(t_object *cord, char on);
ZEL_API double jpatchline_get_straightthresh(t_object *cord);
ZEL_API t_zel_err jpatchline_set_straightthresh(t_object *cord, double thresh);
/* -1 for a null cord, or unless the point has exactly 2 values. */
ZEL_API t_zel_err jpatchline_get_startpoint(t_object *cord, double *x, double *y);
ZEL_API t_zel_err jpatchline_get_endpoint(t_object *cord, double *x, double *y);
/* "patchlinecolor": a set colour equal to the patcher's keeps the cord
   following the patcher. */
ZEL_API t_zel_err jpatchline_get_color(t_object *cord, t_jrgba *color);
ZEL_API t_zel_err jpatchline_set_color(t_object *cord, const t_jrgba *color);

ZEL_END_DECLS

#endif
