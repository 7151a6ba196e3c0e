/* Message lists: messages kept as atoms in one relocatable block, separated
   by semicolon atoms (the next message names its receiver) and comma atoms
   (the next message goes to the same receiver); built from atoms or text,
   rendered back as text, evaluated by sending each message to the object
   bound to a symbol, and stored in files in a text and a binary form.
   A list is an object of the "binbuf" class, freed with freeobject. No
   locks: one thread at a time uses a list. */
#ifndef ZEL_BINBUF_H
#define ZEL_BINBUF_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct binbuf t_binbuf;

/* A new empty list; null when memory runs out. */
ZEL_API t_binbuf *binbuf_new(void);

/* Appends one message and a semicolon. Symbols "#N" (one digit) become
   placeholders and "#N..." dollar symbols, rewritten in the caller's atoms.
   More than 4096 atoms: the warning "message too long" and 4096 kept. The
   selector is ignored. */
ZEL_API void binbuf_insert(t_binbuf *x, t_symbol *s, long count, t_atom *atoms);
/* Appends the atoms, converting "$N", "$N..." words, "," and ";" in the
   caller's atoms first; no semicolon is added. */
ZEL_API void binbuf_append(t_binbuf *x, t_symbol *s, long count, t_atom *atoms);
/* As binbuf_append, replacing the contents. */
ZEL_API void binbuf_set(t_binbuf *x, t_symbol *s, long count, t_atom *atoms);
/* One message from type letters (f float, l int, s symbol, o object; others
   skipped; at most 32) and the matching arguments, then a semicolon. */
ZEL_API void binbuf_vinsert(t_binbuf *x, const char *fmt, ...);
/* Appends count integer atoms read from a handle of 64-bit integers (no
   more than the handle holds); no semicolon. */
ZEL_API void binbuf_inshandle(t_binbuf *x, t_handle h, t_atom_long count);

/* Replaces the contents by the text parsed as messages (length < 0: a
   terminated text). 0, or 1 when the list could not grow (it is then
   empty). Texts that are not UTF-8 are read as Mac Roman. */
ZEL_API long binbuf_text(t_binbuf *x, char **text, t_atom_long length);
/* Appends the text parsed with semicolons and commas kept as the symbols
   ";" and ","; 0 or 1 as binbuf_text. */
ZEL_API long binbuf_addtext(t_binbuf *x, char **text, t_atom_long length);
/* Renders the list as message-list text into h, resized to exactly the
   text (no terminator), and stores its length. 0; 1 when h could not grow
   (h then holds 1 byte and *size is 0). An empty list sets *size to 0 and
   leaves h alone. */
ZEL_API long binbuf_totext(t_binbuf *x, t_handle h, t_ptr_size *size);

/* Reads the atom at the position (type index, value offset; both start at
   0) and advances it. 0, or 1 at the end (atomtype_nothing stored, the
   position left alone). */
ZEL_API long binbuf_getatom(t_binbuf *x, t_atom_long *typeindex, t_atom_long *valueoffset, t_atom *a);
/* When the first atom is the symbol s: the integers that follow it in a new
   handle of 64-bit values (the caller frees it) and their number; 0. 1 when
   the list does not begin with s. Other atoms after the integers post
   "extra baggage after table". */
ZEL_API long binbuf_gethandle(t_binbuf *x, t_handle *h, t_atom_long *count, t_symbol *s);
/* Removes the atoms of the type range [typestart, typeend) and their value
   bytes [valuestart, valueend); ranges that do not describe the same atoms
   change nothing. */
ZEL_API void binbuf_delete(t_binbuf *x, t_atom_long typestart, t_atom_long typeend, t_atom_long valuestart,
                           t_atom_long valueend);

/* Evaluates the messages with up to nine arguments ($1..$9; $0 a fresh
   number each time) and the receiver of the first message (null: the first
   atom names it). The result of the last message sent, or null. Errors go
   to the console and skip one message. */
ZEL_API void *binbuf_eval(t_binbuf *x, long argc, t_atom *argv, t_object *receiver);
/* Builds the 10-atom frame binbuf_eval uses and sets *count to 10. */
ZEL_API void argpad(long argc, t_atom *argv, short *count, t_atom *frame);
/* Evaluates with the caller's own frame (slot N stands for $N). */
ZEL_API void *binbuf_make(t_binbuf *x, long count, t_atom *frame, t_object *receiver);

/* Files. Names are relative to the folder of the path id (0: the default
   path, where an absolute name is taken as it is); binary files are of type
   "zelb". binbuf_read: 0, 1 or -1 after a console error. binbuf_write: 0,
   or 1 after a console error; the old file is replaced only once the new
   one is complete. */
ZEL_API short binbuf_read(t_binbuf *x, const char *name, short path, short binary);
ZEL_API short binbuf_write(t_binbuf *x, const char *name, short path, short binary);
/* Evaluates size bytes of binary message-list data (with its version word)
   without building a list; the result of the last message, or null. */
ZEL_API void *bf_singlefast(t_handle h, t_atom_long size, long argc, t_atom *argv);

ZEL_END_DECLS

#endif
