// The index map: an ordered list of opaque data pointers that answers both
// "which data stands at position i" and "at which position stands this
// data" in constant time. Each data view section keeps its rows in one; the
// chooser appends to one from the scheduler's thread while components read
// it on the main thread, so every function, readers too, takes the map's
// lock (held only for the step itself, never while a comparison runs).
#pragma once

#include "zel/linklist.h"
#include "zel/zel_types.h"

typedef struct _indexmap t_indexmap;

extern "C" {

// The class is made here on first use too, so maps can be made before the
// ordered start-up; registered in no name space.
void indexmap_initclass(void);
// An empty map with room for 100 items; null when memory runs out.
t_indexmap *indexmap_new(void);
void indexmap_free(t_indexmap *x);
// Empties the map and starts again with room for 100 items.
void indexmap_clear(t_indexmap *x);
// A data already held is refused (the map holds each pointer once).
void indexmap_append(t_indexmap *x, void *data);
// The index is clamped to 0 ... size.
void indexmap_insert(t_indexmap *x, t_atom_long index, void *data);
// 0, or -1 when the data is not held.
t_atom_long indexmap_delete(t_indexmap *x, void *data);
// Removes every listed data that is held, in one pass; the others keep
// their order.
void indexmap_delete_multi(t_indexmap *x, t_atom_long count, void **data);
// Null when the index is negative or not below the size.
void *indexmap_datafromindex(t_indexmap *x, t_atom_long index);
// 0 and the index when held; -1 otherwise, the out value untouched.
t_zel_err indexmap_indexfromdata(t_indexmap *x, void *data, t_atom_long *index);
t_atom_long indexmap_getsize(t_indexmap *x);
// Reorders the items with the list sort's rule: of two items merged, the
// earlier comes first when cmp(earlier, later) is non-zero. The comparison
// runs without the lock; items added meanwhile follow the sorted ones.
void indexmap_sort(t_indexmap *x, t_cmpfn cmp);

}  // extern "C"
