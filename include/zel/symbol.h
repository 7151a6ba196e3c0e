/* Interned names. gensym gives the one record for a text, so symbols compare
   by pointer; a symbol is never freed and its text never moves. Look-ups take
   no lock; making a symbol takes the table's lock. Safe from any thread. */
#ifndef ZEL_SYMBOL_H
#define ZEL_SYMBOL_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The symbol for a text (at most its first 32767 characters), made on first
   use. Null only when memory runs out. A null text gives the empty symbol. */
ZEL_API t_symbol *gensym(const char *text);

/* The table's hash of a text: at most 16 characters take part (the last 16
   of a long "obj:" name); the empty text hashes to 1. */
ZEL_API t_atom_ulong rawhash(const char *text);

/* A name no symbol has had ("u" and nine digits), or, once more than 10000
   released ones wait, the oldest released one. Null only when memory runs out. */
ZEL_API t_symbol *symbol_unique(void);

/* 1 when the symbol's text is "u" followed by exactly nine digits, else 0
   (also for null). */
ZEL_API long symbol_is_unique(t_symbol *s);

/* The translation of a symbol through the application's translation map, or
   the symbol itself when there is none; null for null. No lock. */
ZEL_API t_symbol *symbol_tr(t_symbol *s);
/* symbol_tr(gensym(text)); null when gensym gives null. */
ZEL_API t_symbol *gensym_tr(const char *text);

/* 1 when the text of a sorts before or equal to that of b (byte-wise), else 0;
   an ordering function for linklist_sort. */
ZEL_API long symbol_compare(t_symbol *a, t_symbol *b);

/* The symbol of the text without its enclosing double quotes when it both
   begins and ends with one; otherwise the symbol itself. */
ZEL_API t_symbol *symbol_stripquotes(t_symbol *s);

/* The number of symbols: the static table's 1973 slots plus every interned
   record. Posts "%lld static symbols" to the console. */
ZEL_API t_atom_long symtab_total(void);

ZEL_END_DECLS

#endif
