/* Equivalence of dictionaries and atom lists: numbers by value (floats
   within a relative tolerance of 0.000001), symbols by identity, texts by
   their bytes, atom arrays and dictionaries recursively. Each gives 0 when
   the two match and 1 when they differ. Comparing dictionaries converts
   their stored texts to symbols, as converting reads do. */
#ifndef ZEL_DICTIONARY_COMPARE_H
#define ZEL_DICTIONARY_COMPARE_H

#include "zel/dictionary.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Keys compared in hash-table order; unordered lets arrays match in any
   order. */
ZEL_API long dictionary_compare(t_dictionary *a, t_dictionary *b, long unordered);
ZEL_API long dictionary_atoms_compare(long count1, const t_atom *atoms1, long count2, const t_atom *atoms2,
                                      long unordered);
ZEL_API long dictionary_atoms_compare_objatom(const t_atom *atom1, const t_atom *atom2, long unordered);
/* The two lists as multisets. */
ZEL_API long dictionary_atoms_compare_unordered(long count1, const t_atom *atoms1, long count2,
                                                const t_atom *atoms2);

ZEL_END_DECLS

#endif
