/* A two-way map between two sets of pointer-sized keys: an object of the
   "nobox" class "quickmap". Nothing it holds is ever freed. Fill it from one
   thread, then switch it read-only to read it from any thread. */
#ifndef ZEL_QUICKMAP_H
#define ZEL_QUICKMAP_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _quickmap t_quickmap;

ZEL_API t_quickmap *quickmap_new(void);
/* Class destructor, reached through freeobject. */
ZEL_API void quickmap_free(t_quickmap *x);
/* key1 -> key2 and key2 -> key1; the second store's result. */
ZEL_API t_zel_err quickmap_add(t_quickmap *x, void *key1, void *key2);
ZEL_API t_zel_err quickmap_drop(t_quickmap *x, void *key1, void *key2);
/* 0 and the other key, or -1 with it zeroed (-1 for a null out pointer). */
ZEL_API t_zel_err quickmap_lookup_key1(t_quickmap *x, void *key1, void **key2);
ZEL_API t_zel_err quickmap_lookup_key2(t_quickmap *x, void *key2, void **key1);
/* For integer second keys: the second key at or just above key2 (in found)
   and its first key; -1 when there is none above it. */
ZEL_API t_zel_err quickmap_lookup_key2_approximate(t_quickmap *x, void *key2, void **key1, void **found);
ZEL_API void quickmap_readonly(t_quickmap *x, long readonly);

ZEL_END_DECLS

#endif
