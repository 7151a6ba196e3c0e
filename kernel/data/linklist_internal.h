// The list and element records, for the kernel files that build on lists
// (hash tables take a slot list's lock to read and replace entry values).
#pragma once

#include <cstddef>

#include "zel/host/linklist.h"

namespace zel::linklist {

// The class record, made on first use so that lists can exist before the
// class registers; linklist_initclass adds the methods.
t_class *listClass();
void initclass();

// Makes a list in memory the caller provides (sizeof(t_linklist) bytes),
// as linklist_new_readonly would, for the owner of a block of lists; the
// list is ended with linklist_free and the caller keeps the memory.
t_linklist *placeReadonly(void *at, t_atom_long readonly);
// The same for a read-only list (readonly non-zero, so without a lock) that
// holds one value from the start, in the element kept inside it, as
// placeReadonly, reserve(1) and appendUnshared leave it.
t_linklist *placeHolding(void *at, t_atom_long readonly, void *value);

// Takes every element off a list that no walk is using, in one step under
// its lock: the list is empty afterwards and the caller owns the chain
// (linked by next, emptied elements included), whose values it disposes of
// after the lock is released and whose elements it frees with freeChain.
// *flags receives the list's free flags. False, and nothing taken, while a
// walk runs: the caller then removes element by element.
bool detachAll(t_linklist *x, t_llelem **chain, t_atom_long *flags);
void freeChain(t_linklist *x, t_llelem *chain);
// Appends to a list that no other thread can reach yet, without its lock;
// false without memory.
bool appendUnshared(t_linklist *x, void *value);
// Lets go of an element that is off the list (or detached with it).
void releaseElement(t_linklist *x, t_llelem *e);
// Gives a list that has no elements yet room for `count` of them (for one,
// the element inside the list, taken again whenever it is let go; else one
// block); without memory it goes on with single blocks. Only for lists whose
// elements never leave them (linklist_removenode hands its element to the
// caller).
void reserve(t_linklist *x, t_atom_long count);
// A new list as linklist_new_readonly makes it, with room for `count`
// elements made in its own block after it (one block fewer than reserve);
// freed with freeobject like any list. Null without memory.
t_linklist *newReadonlyWithRoom(t_atom_long readonly, t_atom_long count);
// The bytes of such a list with its room, and the list made in memory the
// caller provides, ended with linklist_free like placeReadonly's.
size_t roomBytes(t_atom_long count);
t_linklist *placeWithRoom(void *at, t_atom_long readonly, t_atom_long count);

}  // namespace zel::linklist
