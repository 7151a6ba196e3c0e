/* Cords of a patcher and sets of boxes: connecting two boxes without a
   duplicate cord, the cords that touch a set of boxes, the boxes
   downstream of a set, the nearest inlet or outlet, and the box mark bit
   stack through which a set of boxes is described. Sets are atom arrays
   of boxes, monikers or box ids; arrays handed out are new blocks the
   caller frees with sysmem_freeptr. Main thread only. */
#ifndef ZEL_JPATCHER_LINES_H
#define ZEL_JPATCHER_LINES_H

#include "zel/zel_types.h"

struct _dictionary;

ZEL_BEGIN_DECLS

/* ---- the cord list ---- */
ZEL_API void jpatcher_linkline(t_object *patcher, t_object *cord);
ZEL_API void jpatcher_unlinkline(t_object *patcher, t_object *cord);
/* The first cord with exactly these ends, or null. */
ZEL_API t_object *jpatcher_getpatchline(t_object *patcher, t_object *source, long outlet, t_object *destination,
                                        long inlet);
/* 1 when the cord's ends equal the four atoms (object, long, object, long). */
ZEL_API long jpatcher_findline(t_object *cord, t_atom *atoms);
/* Calls fn(cord, a, b, c) for every cord. */
ZEL_API void jpatcher_applytolines(t_object *patcher, method fn, void *a, void *b, void *c);

/* ---- connecting ---- */
/* A new cord unless one with the same ends exists (then null); also null
   for a missing box or a refused connection. */
ZEL_API t_object *jpatcher_doconnectobj(t_object *patcher, t_object *source, long outlet, t_object *destination,
                                        long inlet);
/* 0, or -1 when no cord was made; a colour index above 0 picks a legacy
   box colour (index - 1), hidden non-zero hides the cord. */
ZEL_API t_zel_err jpatcher_connectobj(t_object *patcher, t_object *source, long outlet, t_object *destination,
                                      long inlet, long ignored, short colorindex, short hidden);
ZEL_API t_zel_err jpatcher_connectobj_withlineformat(t_object *patcher, t_object *source, long outlet,
                                                     t_object *destination, long inlet, struct _dictionary *format);

/* ---- cord sets: -1 without outputs; none found gives 0 and null ---- */
ZEL_API t_zel_err jpatcher_getsemiconnectedlines(t_object *patcher, long count, t_atom *boxes, long *outcount,
                                                 t_atom **cords);
ZEL_API t_zel_err jpatcher_getfullyconnectedlines(t_object *patcher, long count, t_atom *boxes, long *outcount,
                                                  t_atom **cords);
ZEL_API t_zel_err jpatcher_getinletlines(t_object *patcher, long count, t_atom *boxes, long *outcount,
                                         t_atom **cords);
ZEL_API t_zel_err jpatcher_getoutletlines(t_object *patcher, long count, t_atom *boxes, long *outcount,
                                          t_atom **cords);
ZEL_API t_zel_err jpatcher_getboxconnectioncounts(t_object *patcher, t_object *box, long *incoming,
                                                  long *outgoing);
/* The saved entries ({"patchline": entry} dictionaries, the caller frees
   them and the array) of every cord touching the box, and back. */
ZEL_API t_zel_err jpatcher_baglines(t_object *patcher, t_object *box, long *count, t_object ***dictionaries);
ZEL_API t_zel_err jpatcher_restorelines(t_object *patcher, long count, t_object **dictionaries);
/* Frees the cords at one inlet or outlet object of the box; with freeflag
   also that object. */
ZEL_API t_zel_err jpatcher_freelinesconnectedto(t_object *patcher, t_object *box, long freeflag, void *io);

/* ---- boxes ---- */
/* The boxes and every box downstream of them, each once, in box-list order. */
ZEL_API void jpatcher_findconnected(t_object *patcher, long count, t_atom *boxes, long *outcount,
                                    t_atom **outboxes);
/* At most capacity boxes nearest below the box (flag 1: also boxes without
   inlets), leaving out the classes of the list ended by the empty symbol. */
ZEL_API void jpatcher_getneighbors(t_object *patcher, t_object *box, long flags, long capacity,
                                   t_symbol **excluded, long *outcount, t_atom **outboxes);
/* The inlet or outlet nearest to (x, y) among the boxes; 0, or -1 without
   patcher or boxes. isinlet: 0 outlet, 1 inlet. */
ZEL_API t_zel_err jpatcher_nearestconnectableio(t_object *patcher, t_object *view, t_object *box, long index,
                                                long outlets, long inlets, double x, double y, long count,
                                                t_atom *boxes, t_object **outbox, long *outindex,
                                                long *isinlet);
ZEL_API t_zel_err jpatcher_nearestinlet(t_object *patcher, t_object *view, long count, t_atom *boxes,
                                        t_object **outbox, long *outindex, double x, double y);
ZEL_API t_zel_err jpatcher_nearestoutlet(t_object *patcher, t_object *view, long count, t_atom *boxes,
                                         t_object **outbox, long *outindex, double x, double y);
/* Removes from boxes (in place) the ones in excluded or already marked. */
ZEL_API t_zel_err jpatcher_excludeboxes(t_object *patcher, long count, t_atom *excluded, long *length,
                                        t_atom *boxes);
ZEL_API t_zel_err jpatcher_excludemarkedboxes(t_object *patcher, long *length, t_atom *boxes);

/* ---- the box mark bit stack: open a level, clear, mark, use, close ---- */
ZEL_API void jpatcher_box_pushtemp(t_object *patcher);
ZEL_API void jpatcher_box_poptemp(t_object *patcher);
ZEL_API void jpatcher_box_cleartemp(t_object *patcher);
/* Outside every level posts an internal error and marks nothing. */
ZEL_API void jpatcher_box_marktemp(t_object *patcher, long count, t_atom *boxes);
ZEL_API void jpatcher_box_settemp(t_object *patcher, t_object *box, long on);
ZEL_API long jpatcher_box_checktemp(t_object *patcher, t_object *box);

/* ---- redraw and dirty state ---- */
ZEL_API void jpatcher_redraw(t_object *patcher);
ZEL_API void jpatcher_redrawpendingnow(t_object *patcher);
ZEL_API void jbox_boxnotifyredrawifspooled(t_object *box);
/* Tells the views "dirty" up to the patcher that owns a file. */
ZEL_API void jpatcher_updatedirty(t_object *patcher);
/* A deferred "linechanged" for every cord. */
ZEL_API void jpatcher_updatelines(t_object *patcher);

ZEL_END_DECLS

#endif
