/* The theme-colour menu: one section per colour category, one item per
   theme colour with a small icon of its colour, and the decoding of a
   chosen item back to the colour's label. Items are numbered in one run
   over the categories, one id skipped for each category header. Main
   thread only. */
#ifndef ZEL_DYNAMICCOLOR_MENU_H
#define ZEL_DYNAMICCOLOR_MENU_H

#include "zel/geometry.h"
#include "zel/jgraphics.h"
#include "zel/jpopupmenu.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* A new menu the caller shows and destroys, or null for a null context or
   when there are no theme colours. idbits are OR-ed into every item id;
   *outindex gets the id (without them) of the current colour's item, or -1,
   and *outfound 1 when it was found, else 0. shortform keeps only the
   essential colours. */
ZEL_API t_jpopupmenu *dynamiccolor_getmenu(t_object *context, t_symbol *current, long idbits, long *outindex,
                                           long *outfound, char shortform);
/* The label of the item with that id (without id bits), or the empty
   symbol when the id is below 1 or names no item; shortform as the menu
   was built. The context is not used. */
ZEL_API void dynamiccolor_handlemenu(t_object *context, long itemid, t_symbol **outlabel, char shortform);
/* A new 12 x 12 ARGB icon of the colour (the caller destroys it): a plain
   square, or for a translucent colour the upper left half opaque and the
   lower right half as it is. */
ZEL_API t_jsurface *dynamiccolor_makecoloricon(const t_jrgba *colour);

ZEL_END_DECLS

#endif
