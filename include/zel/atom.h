/* Atoms: the 16-byte tagged values every message carries. Setters, getters
   with their conversions, equality, atom blocks, rendering atoms as text and
   parsing text into atoms. No locks; safe from any thread except where a
   function says it returns a per-thread buffer. */
#ifndef ZEL_ATOM_H
#define ZEL_ATOM_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

struct binbuf;

/* Text-rendering flags of atom_gettext (they combine; bit 0x1 means nothing). */
enum {
  atomtext_default = 0,
  atomtext_rawsymbols = 0x2,
  atomtext_quotesymbols = 0x4,
  atomtext_commaseparated = 0x8,
  atomtext_keepzeros = 0x10,
  atomtext_precise = 0x20,
  atomtext_twodecimals = 0x40,
  atomtext_noescapes = 0x80,
  atomtext_newlines = 0x100,
  atomtext_quotenumbers = 0x200
};

/* Setters: KERR_NONE, or KERR_BADPTR for a null atom. */
ZEL_API t_zel_err atom_setlong(t_atom *a, t_atom_long value);
ZEL_API t_zel_err atom_setfloat(t_atom *a, double value);
ZEL_API t_zel_err atom_setsym(t_atom *a, t_symbol *value);
ZEL_API t_zel_err atom_setobj(t_atom *a, void *value);

/* The tag; 0 for a null atom. */
ZEL_API long atom_gettype(const t_atom *a);
/* Integers as they are, floats truncated toward zero (saturated), symbols
   read as a decimal integer: when nothing reads, the console warning
   "<text>: bad number" and 0. Anything else, and a null atom, gives 0. */
ZEL_API t_atom_long atom_getlong(const t_atom *a);
/* Floats as they are, integers converted, symbols read as a 32-bit float
   (warning "<text>: bad number" and 0 when nothing reads); otherwise 0. */
ZEL_API t_atom_float atom_getfloat(const t_atom *a);
/* A symbol atom's symbol; for a string object the symbol of its text;
   otherwise (also for a null atom) the empty symbol. */
ZEL_API t_symbol *atom_getsym(const t_atom *a);
/* The object of an object atom, otherwise null. */
ZEL_API void *atom_getobj(const t_atom *a);
/* An integer, or a float times 255, clipped to 0..255; otherwise 0. */
ZEL_API long atom_getcharfix(const t_atom *a);

/* Optional arguments: when 0 <= index < count and the pointers are not null,
   stores atoms[index] converted as the matching getter converts it and
   returns KERR_NONE; otherwise KERR_GENERIC and *value is untouched. */
ZEL_API t_zel_err atom_arg_getlong(t_atom_long *value, long index, long count, const t_atom *atoms);
ZEL_API t_zel_err atom_arg_getfloat(float *value, long index, long count, const t_atom *atoms);
ZEL_API t_zel_err atom_arg_getdouble(double *value, long index, long count, const t_atom *atoms);
ZEL_API t_zel_err atom_arg_getsym(t_symbol **value, long index, long count, const t_atom *atoms);

/* Kind tests of object atoms: non-zero when the object's class is "string",
   "dictionary" or "atomarray". */
ZEL_API long atomisstring(const t_atom *a);
ZEL_API long atomisdictionary(const t_atom *a);
ZEL_API long atomisatomarray(const t_atom *a);

/* Non-zero when a and b hold the same number (an integer and a float match
   when the float's fraction is below 0.001) or the same symbol. Objects and
   separators are never equal. */
ZEL_API long atom_equal(const t_atom *a, const t_atom *b);

/* Atom blocks. A caller's block is a non-zero *count with a non-null *atoms;
   otherwise a kernel block is made that the caller frees with sysmem_freeptr,
   and *allocated (may be null) says which. */
/* One atom: KERR_NONE, KERR_OUTOFMEM (count 0, pointer null) or KERR_BADPTR
   for null pointers. */
ZEL_API t_zel_err atom_alloc(long *count, t_atom **atoms, char *allocated);
/* `needed` atoms: a caller's block that is too small gives KERR_GENERIC with
   its count untouched; a need of 0 gives a null block and KERR_OUTOFMEM. */
ZEL_API t_zel_err atom_alloc_array(long needed, long *count, t_atom **atoms, char *allocated);
/* The fixed atoms when they hold `needed`, else a new block (null on failure).
   Pair with atom_dynamic_end, which frees only a block made here. */
ZEL_API t_atom *atom_dynamic_start(t_atom *fixed, long fixedcount, long needed);
ZEL_API void atom_dynamic_end(const t_atom *fixed, t_atom *dynamic);

/* The atoms of a message list (zel/binbuf.h). A null list or a list without
   atoms gives count 0. Without a caller's block a kernel block is made
   (failure: null, count 0, KERR_GENERIC); a caller's block smaller than the
   list gives KERR_GENERIC and is left alone. Null pointers: nothing. */
ZEL_API t_zel_err atom_setbinbuf(long *count, t_atom **atoms, struct binbuf *list);

/* Renders atoms as one text. With a non-null *text and a non-zero *size the
   caller's buffer is filled (cut to *size - 1 characters); otherwise a new
   kernel block is stored in *text (null when memory runs out) and *size set
   to its length including the terminator (0 for a count of 0). KERR_GENERIC
   for a negative count, null pointers or no working memory. */
ZEL_API t_zel_err atom_gettext(long count, const t_atom *atoms, long *size, char **text, long flags);
/* As atom_gettext with a float precision (at most 256; negative: default). */
ZEL_API t_zel_err atom_gettext_precision(long count, const t_atom *atoms, long *size, char **text,
                                         long flags, long precision);

/* One atom as text in a per-thread buffer, valid until the thread's next
   call: "(end)", "%lld", "%.2f", a symbol, a class name, ";", ",", "$N". */
ZEL_API const char *atom_string(const t_atom *a);
/* The text itself when it is quoted or holds no space; otherwise a quoted
   copy in a per-thread buffer (cut to fit 32768 bytes). */
ZEL_API const char *mayquote(const char *text);

/* Parses text into atoms with the current reader. With a caller's block at
   most *count atoms are written; otherwise a kernel block is made (none, and
   null, when the text holds no atom, or on failure with count 0). Stores the
   count written; does nothing with a null count or atoms pointer. */
ZEL_API t_zel_err atom_setparse(long *count, t_atom **atoms, const char *text);

ZEL_END_DECLS

#endif
