/* A bounded history of symbols without duplicates, newest first: an object
   of the "nobox" class "fifo". It never owns its symbols. No lock beyond
   its list's. */
#ifndef ZEL_FIFO_H
#define ZEL_FIFO_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _fifo t_fifo;

/* A history keeping at most limit symbols; null when memory runs out. */
ZEL_API t_fifo *fifo_new(t_atom_long limit);
/* Class destructor, reached through freeobject. */
ZEL_API void fifo_free(t_fifo *x);
/* Moves or adds the symbol to the front; the symbol dropped past the limit,
   or null. */
ZEL_API t_symbol *fifo_add_unique(t_fifo *x, t_symbol *s);
ZEL_API long fifo_contains(t_fifo *x, t_symbol *s);
ZEL_API t_atom_long fifo_getitemcount(t_fifo *x);
/* A new block of symbol atoms, newest first, that the caller frees with
   sysmem_freeptr; count and atoms stay untouched when the history is empty. */
ZEL_API t_zel_err fifo_symbols_toatoms_newestfirst(t_fifo *x, long *count, t_atom **atoms);
/* Loads symbols so that the first atom ends up newest (flags 4: the last);
   flags 2 moves duplicates to the front instead of adding them again. */
ZEL_API void fifo_symbols_fromatoms(t_fifo *x, long count, t_atom *atoms, long flags);

ZEL_END_DECLS

#endif
