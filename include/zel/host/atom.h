// Atom and box-text helpers that the program's own layers call and plug-ins
// do not see (never included by plug-ins or by zel/zel.h).
#pragma once

#include "zel/atom.h"
#include "zel/atombuf.h"
#include "zel/binbuf.h"

// Replaces a placeholder ("#N" with prefix '#'; "$N" words, dollar atoms with
// '$') by argument N in place; true when it replaced. A replaced string object
// is freed unless keepstring.
bool atom_replacearg(t_atom *a, long count, const t_atom *args, char prefix, bool keepunmatched,
                     bool keepstring);
// strtol or strtod (base 10) consumes the whole text; "" counts, null not.
bool text_is_numeric(const char *text);
// Quoting copy of atom_gettext; dst needs strlen(src) + 7 bytes.
void quotestring_copy(const char *src, char *dst, bool quote, bool escapequoted);
// Sets the reader switch (0 the current reader, else the old one); returns
// the previous value. Process-wide.
long cmdlex_setoldreadatom(long oldreader);

// ---- Box texts and message lists

// As atombuf_text with reader flags for the current reader.
t_zel_err atombuf_text_flags(t_atombuf **x, char **text, t_atom_long length, long flags);
// Replaces placeholders of the prefix ('#' or '$') by the arguments;
// unmatched ones stay when keep, else become 0. True when any changed.
long atombuf_replaceargs(t_atombuf *x, long count, t_atom *args, char prefix, long keep);
// Evaluation with a stack of stacksize atoms (0: the used size + 20).
void *binbuf_eval_dynamic(t_binbuf *x, long argc, t_atom *argv, t_object *receiver, long stacksize);
