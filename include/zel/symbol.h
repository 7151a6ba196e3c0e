/* Interned names. gensym gives the one record for a text, so symbols compare
   by pointer; a symbol is never freed. Safe from any thread. */
#ifndef ZEL_SYMBOL_H
#define ZEL_SYMBOL_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The symbol for a text; null only when memory runs out. */
ZEL_API t_symbol *gensym(const char *text);

ZEL_END_DECLS

#endif
