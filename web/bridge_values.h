// Kernel atoms and dictionaries to bridge values and back, on the program's
// side of the bridge (main thread). Strings that arrive become symbols:
// every distinct page string stays in the symbol table for good.
#pragma once

#include <cstddef>

#include "web/common/BridgeValue.h"
#include "zel/zel.h"

namespace zel::web {

// Atoms into list slots from start on (the list grows to count + start,
// never shrinks): integers as int (their low 32 bits), floats as double,
// symbols and texts as strings, atom arrays as lists, dictionaries as
// dictionaries; anything else leaves its slot as it was.
void SetListFromAtoms(long count, const t_atom *atoms, BridgeList &list, size_t start);
// Every entry of the kernel dictionary into the bridge dictionary.
void SetDictionaryFromZelDictionary(t_dictionary *from, BridgeDictionary &to);
// Replaces the kernel dictionary's whole content, in the bridge
// dictionary's key order; the kernel dictionary owns what it gets.
void SetZelDictionaryFromDictionary(const BridgeDictionary &from, t_dictionary *to);
// One value to one atom: bool and int as integers, double as float,
// string as symbol, dictionary as a new kernel dictionary, a non-empty
// list as a new atom array owning its objects; the rest nothing.
void SetAtomFromCefDictionaryValue(const BridgeDictionary &d, const std::string &key, t_atom *atom);
void SetAtomFromCefListValue(const BridgeList &l, size_t index, t_atom *atom);
// The slots from start on as a new atom vector (none for count 0), freed
// with FreeAtomsAndObjectsInAtoms.
void SetAtomsFromListOffset(const BridgeList &l, size_t start, long *count, t_atom **atoms);
void SetAtomsFromList(const BridgeList &l, long *count, t_atom **atoms);
// Dictionaries and atom arrays of a converted vector become "dictionary"
// and a newly registered name (an array wrapped under "array"); the old
// vector is freed and the new one handed back.
void ReplaceObjectsWithNamedReferences(long *count, t_atom **atoms);
// Frees a converted vector: its objects, and the dictionaries that
// ReplaceObjectsWithNamedReferences registered for it (only those: a
// "dictionary" and a name that arrived from a page releases nothing).
void FreeAtomsAndObjectsInAtoms(long count, t_atom *atoms);

// Text to atom: the empty text the empty symbol (answer 0); digits with at
// most one "." and a leading "-" a float (with the ".") or an integer
// (one beyond 64 bits a float); anything else a symbol. 1 otherwise.
long make_atom(t_atom *atom, const char *text);

}  // namespace zel::web
