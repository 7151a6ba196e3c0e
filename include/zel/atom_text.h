/* Typed text to atoms and back: the one tokenizer every message text goes
   through, plain text of atoms, and the bounded string helpers the text
   writers share. The readers keep no state of their own; any thread. */
#ifndef ZEL_ATOM_TEXT_H
#define ZEL_ATOM_TEXT_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Bytes of the token buffer a reader's caller provides (tokens hold at most
   one byte less). */
#define ZEL_READATOM_BUFSIZE 32768

/* Flags of the current reader (the old reader ignores them). */
enum {
  cmdlex_nocomma = 0x1,    /* a comma is an ordinary character */
  cmdlex_nosemi = 0x2,     /* a semicolon is an ordinary character */
  cmdlex_newlines = 0x4,   /* a line feed or return ends its token and stays in it */
  cmdlex_strings = 0x8,    /* tokens of any length become string objects */
  cmdlex_keepquotes = 0x10 /* double quotes stay in the token */
};

/* Reads the next atom of text[*pos..length) into *atom, using buf (of
   ZEL_READATOM_BUFSIZE bytes) for the token, and advances *pos. 1 when an
   atom was stored, 0 at the end of the text. The text need not be
   terminated. */
ZEL_API long readatom(char *buf, char **text, t_atom_long *pos, t_atom_long length, t_atom *atom);
/* As readatom, with reader flags for the current reader. */
ZEL_API long readatom_flags(char *buf, char **text, t_atom_long *pos, t_atom_long length,
                            t_atom *atom, long flags);

/* Writes the atoms as plain text ("%ld", "%f", symbols, class names, "$N")
   separated by single spaces; separators add nothing. dst must hold the
   whole text. */
ZEL_API void atoms_totext(char *dst, short count, const t_atom *atoms);

/* vsnprintf that always terminates within size; 0 (nothing written) for a
   size of 0 or a null buffer. Returns what vsnprintf returns. */
ZEL_API int snprintf_zero(char *buf, size_t size, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
/* Copies at most size - 1 bytes and terminates; dst, or null (nothing done)
   for a null pointer or a size below 1. */
ZEL_API char *strncpy_zero(char *dst, const char *src, long size);
/* Appends what fits in size bytes in all; dst, or null (nothing done) for a
   null pointer, a size below 1 or a dst that already fills it. */
ZEL_API char *strncat_zero(char *dst, const char *src, long size);

ZEL_END_DECLS

#endif
