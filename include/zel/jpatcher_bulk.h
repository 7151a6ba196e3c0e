/* Bulk updates of a patcher's cords, transaction notices to its views,
   wholesale swaps of its box and cord lists and its box listeners. */
#ifndef ZEL_JPATCHER_BULK_H
#define ZEL_JPATCHER_BULK_H

#include "zel/linklist.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Boxes moved between begin and finish only get marked; finish brings the
   cords of the marked boxes up to date once. Nested pairs are allowed. */
ZEL_API void jpatcher_beginbulkupdate(t_object *patcher);
ZEL_API void jpatcher_finishbulkupdate(t_object *patcher);
/* "begintransaction" / "endtransaction" to the view, or to every view of
   the patcher when the view is null. */
ZEL_API void jpatcher_notifybegintransaction(t_object *patcher, t_object *view);
ZEL_API void jpatcher_notifyendtransaction(t_object *patcher, t_object *view);
/* object_notify(view, message, null): the per-view step of the two above. */
ZEL_API void jpatcher_notifyview_fun(t_object *view, t_symbol *message);
/* The list becomes the patcher's box (cord) list; the old list object is
   freed, its elements are not. */
ZEL_API void jpatcher_swapboxlist(t_object *patcher, t_linklist *list);
ZEL_API void jpatcher_swaplinelist(t_object *patcher, t_linklist *list);
/* Objects told of presses on boxes; the patcher frees the list with its
   last listener or with itself. */
ZEL_API void jpatcher_addboxlistener(t_object *patcher, t_object *listener);
ZEL_API void jpatcher_removeboxlistener(t_object *patcher, t_object *listener);

ZEL_END_DECLS

#endif
