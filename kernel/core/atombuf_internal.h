// Box text buffers inside the kernel: the conversion of typed symbols into
// message atoms that message lists share, and the buffer operations that
// only the kernel calls.
#pragma once

#include "zel/atombuf.h"
#include "zel/binbuf.h"
#include "zel/host/atom.h"

// Turns each symbol atom into a message atom, in place: "$N" (one digit
// 1-9) a placeholder, "$N..." (N 1-9, then no digit 1-9) a dollar symbol,
// a leading "," or ";" a separator; backslash escapes are removed from
// dollar texts and from any other text that holds them.
void messageatoms_convert(long count, t_atom *atoms);

// A new buffer of the list's atoms from the position (type index, value
// offset) on; atomindex is the type index's atom number. Null when memory
// runs out.
t_atombuf *atombuf_frombinbuf(t_binbuf *b, t_atom_long typeindex, t_atom_long valueoffset,
                              t_atom_long atomindex);
// As atombuf_totext with escaping flags (0x1 commas, 0x2 semicolons are
// not escaped).
long atombuf_totext_flags(t_atombuf *x, t_handle h, t_ptr_size *size, long flags);
// When atoms[0] is the symbol s: the integers after it in a new handle of
// 64-bit values and their number. 0; 1 when the atoms are no such table;
// -1 when no handle could be made.
long atombuf_gethandle(long count, const t_atom *atoms, t_handle *h, t_atom_long *number, t_symbol *s);
// The evaluator of box texts over an atom array: frame slot 0 is never an
// argument, so $1 needs an argument count of at least 2.
void *aeval(long count, const t_atom *atoms, long argc, const t_atom *frame, t_object *receiver);
