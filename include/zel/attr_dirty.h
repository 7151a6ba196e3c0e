/* What patcher editing tells of an object's attributes: whether a saved
   attribute has been changed from its class's defaults. */
#ifndef ZEL_ATTR_DIRTY_H
#define ZEL_ATTR_DIRTY_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Non-zero when the saved attribute has been changed from its class's
   defaults; 0 for an attribute that is not saved or not there. */
ZEL_API long object_attr_getdirty(void *x, t_symbol *name);

ZEL_END_DECLS

#endif
