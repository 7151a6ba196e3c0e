/* What patcher editing tells of an object's attributes: whether one was
   changed from the value its class's constructor gives it, as listed in
   "transform-defaults.json" (found in the search path, read once). */
#ifndef ZEL_ATTR_DIRTY_H
#define ZEL_ATTR_DIRTY_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* 1 when the attribute was set or touched and its value is not empty and
   is frozen, or differs from the listed one (a class or attribute not
   listed counts as changed); else 0. Floats within 1e-7 are equal, and
   "##uniqueid##" matches any unique symbol. */
ZEL_API long object_attr_getdirty(void *x, t_symbol *name);

ZEL_END_DECLS

#endif
