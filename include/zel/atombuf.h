/* Box text buffers: one kernel memory block holding an atom count and the
   atoms, the stored text of a box. Operations that change the number of
   atoms free the old block and store a new one through the owner's pointer;
   when memory runs out they leave the old one in place. No locks: a buffer
   belongs to one box and the thread that edits or evaluates it. */
#ifndef ZEL_ATOMBUF_H
#define ZEL_ATOMBUF_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct atombuf {
  t_atom_long a_argc;
  t_atom a_argv[1]; /* a_argc atoms; room for one when empty */
} t_atombuf;

/* A new buffer of count atoms (none for a negative count), copied from
   atoms when not null, else atomtype_nothing; null when memory runs out. */
ZEL_API t_atombuf *atombuf_new(long count, const t_atom *atoms);
/* Frees it; null is ignored. */
ZEL_API void atombuf_free(t_atombuf *x);
/* The count; 0 for null. */
ZEL_API t_atom_long atombuf_count(t_atombuf *x);

/* Replaces *x by the atoms parsed from the text (length in bytes; the text
   need not be terminated). KERR_NONE, or KERR_OUTOFMEM with *x kept. */
ZEL_API t_zel_err atombuf_text(t_atombuf **x, char **text, t_atom_long length);
/* Renders the atoms as message-list text into h, resized to exactly the
   text (no terminator), and stores its length. 0; 1 when h could not grow
   (h then holds 1 byte and *size is 0). */
ZEL_API long atombuf_totext(t_atombuf *x, t_handle h, t_ptr_size *size);

/* Replace *x by the given atoms, by them and then the old ones, or by the
   old ones and then them; the new atoms are converted as atombuf_set does
   (the caller's atoms stay as they are). KERR_NONE, or KERR_OUTOFMEM with
   *x kept. The selector is ignored. */
ZEL_API t_zel_err atombuf_replace(t_atombuf **x, t_symbol *s, long count, const t_atom *atoms);
ZEL_API t_zel_err atombuf_prepend(t_atombuf **x, t_symbol *s, long count, const t_atom *atoms);
ZEL_API t_zel_err atombuf_append(t_atombuf **x, t_symbol *s, long count, const t_atom *atoms);

/* Turns the symbols of atoms first .. first + count - 1 into message atoms:
   "$N" placeholders, "$N..." dollar symbols, "," and ";" separators, and
   backslash escapes removed. first 0 with count 0 means all. */
ZEL_API void atombuf_set(t_atombuf *x, long first, long count);
/* Copies atom *index and advances it: 0, or 1 past the end. */
ZEL_API long atombuf_next(t_atombuf *x, t_atom_long *index, t_atom *a);
/* Copies the first atom: 0, or 1 when empty. */
ZEL_API long atombuf_firstatom(t_atombuf *x, t_atom *a);
/* Overwrites the atom at index (other indexes change nothing). */
ZEL_API void atombuf_subst(t_atombuf *x, const t_atom *a, t_atom_long index);
/* Bits: 0x1 the first atom is the symbol "patcher" or "p"; 0x2 an atom
   other than the last is a comma or a semicolon. */
ZEL_API long atombuf_misc(t_atombuf *x);
/* Replaces "#N" placeholders by argument N (unmatched ones by 0); true when
   any atom changed. */
ZEL_API long atombuf_replacepoundargs(t_atombuf *x, long count, t_atom *args);
/* Writes min(count, the buffer's count) atoms prepared for saving:
   separators and placeholders become symbols, symbols are escaped. */
ZEL_API void atombuf_save(t_atombuf *x, t_atom *dst, long count);
/* Evaluates the atoms as messages with up to 19 arguments ($1 the first)
   and a receiver for the first message (null: the first atom names it).
   The result of the last message sent, or null. */
ZEL_API void *atombuf_eval(t_atombuf *x, long argc, t_atom *argv, t_object *receiver);

ZEL_END_DECLS

#endif
