// The atom array record, shared with the array objects.
#pragma once

#include "zel/host/atomarray.h"

namespace zel::atomarray {

// An array whose atoms live in its own block, right after the record (the
// JSON reader's arrays, made once and mostly only read): one block instead
// of two. Growing, shrinking or handing over the atoms moves them to a
// block of their own. The atoms are copied in; null without memory.
t_atomarray *newWithAtoms(t_atom_long count, const t_atom *atoms);
// Whether the atoms are the record's own (not a block of their own).
inline bool atomsInline(const t_atomarray *x) {
  return x->atoms && x->atoms == reinterpret_cast<const t_atom *>(x + 1);
}
// Frees the atoms' block unless it is the record's own.
void releaseAtoms(t_atomarray *x);

}  // namespace zel::atomarray
