// Dictionary reads, entries, keys and walks. Nothing here copies an object:
// getters hand out atoms and pointers into the dictionary. A converting read
// turns a stored t_string into the symbol of its text in place, so the
// dictionary holds the symbol from then on.

#include <cstring>

#include "kernel/core/atomarray_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/data/dictionary_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

using namespace zel::dictionary;

// Whether the entry's own atom belongs to the dictionary.
bool ownsValue(const t_dictionary_entry *e) {
  // Any one of the three flags is enough to say no. The answer reaches convertAtom, which frees a
  // converted string only when the dictionary owns it.
  return !(e->flags & (ownflag_reference | ownflag_data | ownflag_memory));
}

// An atom array value's own atoms (read under its lock), else the entry's
// atom; true when the atoms' objects belong to their holder.
bool valuesOf(t_dictionary_entry *e, long *count, t_atom **atoms) {
  // An array of three atoms gives a count of 3 and the array's own storage; a plain number gives 1
  // and the address of the entry's atom. Neither is a copy, and the array's lock ends with the
  // return, so the caller must not free the atoms and may use them only while the array stays
  // unchanged.
  if (holdsClass(e->value, symAtomarray())) {
    auto *array = reinterpret_cast<t_atomarray *>(e->value.a_w.w_obj);
    zel::sys::RwHold reading(zel::atomarray::lockOf(array), zel::sys::RwHold::Read);
    *count = (long)array->count;
    *atoms = array->atoms;
    // The array's flag decides here, not the entry's: the dictionary may own the array while the
    // array does not own its elements.
    return (array->flags & ATOMARRAY_FLAG_FREECHILDREN) != 0;
  }
  *count = 1;
  *atoms = &e->value;
  return ownsValue(e);
}

void convertAll(long count, t_atom *atoms, bool owned) {
  for (long i = 0; i < count; ++i) convertAtom(atoms + i, owned);
}

// Reads the key's atom (converted when asked) into *out; false when absent.
bool readAtom(t_dictionary *d, t_symbol *key, bool convert, t_atom *out) {
  // Converting and copying happen under one lock, so *out and the stored value agree. Only the
  // atom is copied; an object in it still belongs to its holder.
  Lock hold(d);
  t_dictionary_entry *e = findEntry(d, key);
  if (!e) return false;
  if (convert) convertAtom(&e->value, ownsValue(e));
  *out = e->value;
  return true;
}

// With convert set, even this question changes the dictionary: a stored string is a symbol
// afterwards.
long isOfClass(t_dictionary *d, t_symbol *key, bool convert, t_symbol *classname) {
  t_atom a;
  if (!d || !readAtom(d, key, convert, &a)) return 0;
  return holdsClass(a, classname) ? 1 : 0;
}

// Leaves *out untouched on failure. The object handed out stays the dictionary's, so the caller
// must not free it.
t_zel_err objectOfClass(t_dictionary *d, t_symbol *key, t_object **out, t_symbol *classname) {
  t_atom a;
  if (!d || !out || !readAtom(d, key, false, &a) || !holdsClass(a, classname)) return KERR_GENERIC;
  *out = a.a_w.w_obj;
  return KERR_NONE;
}

struct KeyWalk {
  t_symbol **keys;
  long room;
  long written;
};

void *writeKey(t_dictionary_entry *e, KeyWalk *walk) {
  // The bound keeps the walk inside the block dictionary_getkeys_ordered allocated.
  if (walk->written < walk->room) walk->keys[walk->written++] = e->key;
  return nullptr;
}

}  // namespace

extern "C" {

t_zel_err dictionary_getatom(t_dictionary *d, t_symbol *key, t_atom *atom) {
  return dictionary_getatom_ext(d, key, 1, atom);
}

t_zel_err dictionary_getatom_ext(t_dictionary *d, t_symbol *key, long convert, t_atom *atom) {
  if (!d || !atom) return KERR_GENERIC;
  return readAtom(d, key, convert != 0, atom) ? KERR_NONE : KERR_GENERIC;
}

t_zel_err dictionary_getatom_unchanged(t_dictionary *d, t_symbol *key, t_atom *atom) {
  return dictionary_getatom_ext(d, key, 0, atom);
}

// Fails only for a null argument or an absent key. The atom's type is not checked, so KERR_NONE
// does not mean that a number was stored.
t_zel_err dictionary_getlong(t_dictionary *d, t_symbol *key, t_atom_long *value) {
  t_atom a;
  if (!value || dictionary_getatom_ext(d, key, 1, &a) != KERR_NONE) return KERR_GENERIC;
  *value = atom_getlong(&a);
  return KERR_NONE;
}

t_zel_err dictionary_getfloat(t_dictionary *d, t_symbol *key, double *value) {
  t_atom a;
  if (!value || dictionary_getatom_ext(d, key, 1, &a) != KERR_NONE) return KERR_GENERIC;
  *value = atom_getfloat(&a);
  return KERR_NONE;
}

t_zel_err dictionary_getsym(t_dictionary *d, t_symbol *key, t_symbol **value) {
  t_atom a;
  if (!value || dictionary_getatom_ext(d, key, 1, &a) != KERR_NONE) return KERR_GENERIC;
  // A value of another type sets *value to ps_ and still fails, whereas an absent key leaves
  // *value as it was. A stored string passes, since the read has already made it a symbol.
  if (a.a_type != atomtype_sym) {
    *value = ps_;
    return KERR_GENERIC;
  }
  *value = a.a_w.w_sym;
  return KERR_NONE;
}

t_zel_err dictionary_getobject(t_dictionary *d, t_symbol *key, t_object **value) {
  return dictionary_getobject_ext(d, key, 1, value);
}

// With convert set, a stored string becomes a symbol first and so fails the type test:
// dictionary_getobject cannot fetch a string object, while convert 0 can. *value is null after a
// failure.
t_zel_err dictionary_getobject_ext(t_dictionary *d, t_symbol *key, long convert, t_object **value) {
  if (!value) return KERR_GENERIC;
  *value = nullptr;
  t_atom a;
  if (dictionary_getatom_ext(d, key, convert, &a) != KERR_NONE || a.a_type != atomtype_obj) return KERR_GENERIC;
  *value = a.a_w.w_obj;
  return KERR_NONE;
}

t_zel_err dictionary_getatomarray(t_dictionary *d, t_symbol *key, t_object **array) {
  return objectOfClass(d, key, array, symAtomarray());
}

t_zel_err dictionary_getdictionary(t_dictionary *d, t_symbol *key, t_object **sub) {
  return objectOfClass(d, key, sub, symDictionary());
}

t_zel_err dictionary_getatoms(t_dictionary *d, t_symbol *key, long *count, t_atom **atoms) {
  return dictionary_getatoms_ext(d, key, 1, count, atoms);
}

// Hands out pointers into the dictionary, spreading an atom array into its elements. The lock ends
// with the return, so a caller that needs the atoms to last takes dictionary_copyatoms_ext
// instead.
t_zel_err dictionary_getatoms_ext(t_dictionary *d, t_symbol *key, long convert, long *count, t_atom **atoms) {
  if (!d || !count || !atoms) return KERR_GENERIC;
  Lock hold(d);
  t_dictionary_entry *e = findEntry(d, key);
  if (!e) return KERR_GENERIC;
  bool owned = valuesOf(e, count, atoms);
  if (convert) convertAll(*count, *atoms, owned);
  return KERR_NONE;
}

t_zel_err dictionary_getatoms_ext2(t_dictionary *d, t_symbol *key, long convert, long *count, t_atom **atoms,
                                   void *extra) {
  // Here extra is only tested for null. When given, an atom array is spread into its elements;
  // without it, the same key yields a count of 1 and the atom holding the array, which key path
  // reads then open themselves.
  if (extra) return dictionary_getatoms_ext(d, key, convert, count, atoms);
  if (!d || !count || !atoms) return KERR_GENERIC;
  Lock hold(d);
  t_dictionary_entry *e = findEntry(d, key);
  if (!e) return KERR_GENERIC;
  if (convert) convertAtom(&e->value, ownsValue(e));
  *count = 1;
  *atoms = &e->value;
  return KERR_NONE;
}

t_zel_err dictionary_copyatoms(t_dictionary *d, t_symbol *key, long *count, t_atom **atoms) {
  return dictionary_copyatoms_ext(d, key, 1, count, atoms);
}

t_zel_err dictionary_copyatoms_ext(t_dictionary *d, t_symbol *key, long convert, long *count, t_atom **atoms) {
  if (!d || !count || !atoms) return KERR_GENERIC;
  // Held across both steps: the stored pointer comes back after the inner call has let go of its
  // own hold, and a change before copyatoms ran would leave it stale. The copy is the caller's,
  // freed with sysmem_freeptr.
  Lock hold(d);
  long n = 0;
  t_atom *stored = nullptr;
  if (dictionary_getatoms_ext(d, key, convert, &n, &stored) != KERR_NONE) return KERR_GENERIC;
  return copyatoms(n, stored, count, atoms);
}

long dictionary_hasentry(t_dictionary *d, t_symbol *key) {
  if (!d) return 0;
  Lock hold(d);
  return findEntry(d, key) ? 1 : 0;
}

t_atom_long dictionary_getentrycount(t_dictionary *d) {
  if (!d) return 0;
  Lock hold(d);
  // The order holds each entry once and keeps its count.
  return linklist_getsize(d->order);
}

long dictionary_entryisatomarray(t_dictionary *d, t_symbol *key) { return isOfClass(d, key, true, symAtomarray()); }

long dictionary_entryisdictionary(t_dictionary *d, t_symbol *key) {
  return isOfClass(d, key, true, symDictionary());
}

// Reads without converting, since a conversion would turn the string into a symbol and the answer
// would be 0. For the same reason, asking dictionary_entryisatomarray or
// dictionary_entryisdictionary about the key first makes this return 0.
long dictionary_entryisstring(t_dictionary *d, t_symbol *key) { return isOfClass(d, key, false, symString()); }

t_symbol *dictionary_entry_getkey(t_dictionary_entry *entry) { return entry ? entry->key : nullptr; }

void dictionary_entry_getvalue(t_dictionary_entry *entry, t_atom *value) {
  if (entry && value) *value = entry->value;
}

void dictionary_entry_getvalues(t_dictionary_entry *entry, long *count, t_atom **atoms) {
  dictionary_entry_getvalues_ext(entry, 1, count, atoms);
}

// Takes no dictionary lock, so it belongs inside a walk that holds it, as in stringifyEntry. A
// null argument returns with nothing written and no error code, so set count and atoms beforehand.
void dictionary_entry_getvalues_ext(t_dictionary_entry *entry, long convert, long *count, t_atom **atoms) {
  if (!entry || !count || !atoms) return;
  bool owned = valuesOf(entry, count, atoms);
  if (convert) convertAll(*count, *atoms, owned);
}

t_zel_err dictionary_getkeys(t_dictionary *d, long *count, t_symbol ***keys) {
  if (!d || !count || !keys) return KERR_GENERIC;
  Lock hold(d);
  *count = 0;
  *keys = nullptr;
  t_dictionary_entry **entries = nullptr;
  long n = 0;
  // The entries come in a temporary block of their own, freed below whether or not the key block
  // could be made. An empty dictionary succeeds with a count of 0 and null keys.
  if (!entriesInTableOrder(d, &entries, &n)) return KERR_GENERIC;
  if (n == 0) return KERR_NONE;
  auto **out = static_cast<t_symbol **>(sysmem_newptr((t_ptr_size)n * (t_ptr_size)sizeof(t_symbol *)));
  if (out)
    for (long i = 0; i < n; ++i) out[i] = entries[i]->key;
  sysmem_freeptr(entries);
  if (!out) return KERR_GENERIC;
  *count = n;
  *keys = out;
  return KERR_NONE;
}

t_zel_err dictionary_getkeys_ordered(t_dictionary *d, long *count, t_symbol ***keys) {
  if (!d || !count || !keys) return KERR_GENERIC;
  Lock hold(d);
  auto total = (long)linklist_getsize(d->order);
  if (total == 0) {
    *count = 0;
    *keys = nullptr;
    return KERR_NONE;
  }
  auto *block = static_cast<t_symbol **>(sysmem_newptr((t_ptr_size)total * (t_ptr_size)sizeof(t_symbol *)));
  if (!block) return KERR_GENERIC;
  // The block has room for as many keys as the list's size, and the count handed out is what
  // writeKey wrote. The lock keeps the size and the walk in step.
  KeyWalk walk{block, total, 0};
  linklist_funall(d->order, zel::asMethod(writeKey), &walk);
  *count = walk.written;
  *keys = block;
  return KERR_NONE;
}

// Frees the array alone; the symbols in it are not the caller's. It serves both key calls, and
// null keys from an empty dictionary are accepted.
t_zel_err dictionary_freekeys(t_dictionary *, long, t_symbol **keys) {
  if (keys) sysmem_freeptr(keys);
  return KERR_NONE;
}

void dictionary_funall(t_dictionary *d, method fn, void *arg) {
  if (!d || !fn) return;
  // The lock stays held while fn runs, so fn may read the same dictionary, but other threads wait
  // until the whole walk is done.
  Lock hold(d);
  linklist_funall_imp(d->order, fn, arg, 0);
}

}  // extern "C"

namespace zel::dictionary {

// The visitor's result is ignored, so it cannot end the walk early. The next element is read after
// the visit, so a visitor must not unlink the element it is given.
void eachEntryReading(t_dictionary *d, long (*visit)(t_dictionary_entry *e, void *arg), void *arg) {
  if (!d || !visit || !d->order) return;
  // The dictionary's lock orders every change to its list of keys.
  Lock hold(d);
  // An element emptied while another walk runs stays linked without a value.
  for (t_llelem *e = d->order->first; e; e = e->next)
    if (e->value) visit(static_cast<t_dictionary_entry *>(e->value), arg);
}

}  // namespace zel::dictionary
