// The two-way map: two tables of plain data, first key to second key and
// back. Second keys looked up approximately are signed integers carried in
// the pointer-sized key.

#include "zel/quickmap.h"

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/class.h"
#include "zel/hashtab.h"
#include "zel/object.h"
#include "zel/symbol.h"

// Keeps pairs of pointer-sized keys so that either one finds the other. Each pair is stored twice,
// once in each table with the roles swapped, so adding and dropping must touch both. Exact lookups
// go straight to one table; the approximate one falls back on sorting the second keys and taking a
// nearby higher one. The map never owns what its keys point to.
struct _quickmap {
  t_object ob;
  t_hashtab *forward;
  t_hashtab *backward;
};

namespace {

// Both tables use the default slot count.
constexpr long kSlots = 59;

// Made on first use and then shared, so quickmap_new and quickmap_initclass work on the same class
// record whichever runs first.
t_class *mapClass() {
  static t_class *c = class_new("quickmap", zel::asMethod(quickmap_new), zel::asMethod(quickmap_free),
                                sizeof(t_quickmap), nullptr, atomtype_cant, 0);
  return c;
}

t_symbol *asKey(void *k) { return static_cast<t_symbol *>(k); }

t_zel_err lookupIn(t_hashtab *table, void *key, void **out) {
  if (!out) return -1;
  *out = nullptr;
  // Starts null, so a miss that writes nothing gives the caller null rather than an old value.
  t_object *value = nullptr;
  t_zel_err err = hashtab_lookup(table, asKey(key), &value);
  *out = value;
  return err;
}

// Nonzero when a may stand before b. Keys compare as signed integers, so -3 sorts before 2;
// compared as unsigned addresses it would come last.
long keyAscending(t_hashtab_entry *a, t_hashtab_entry *b) {
  return (t_atom_long)(t_ptr_int)a->key <= (t_atom_long)(t_ptr_int)b->key;
}

// The smallest key at or above key2 whose predecessor (or -1 for the first)
// is not above key2; false when there is none.
bool nearestAbove(t_hashtab *table, t_atom_long key2, t_atom_long *result) {
  t_linklist *entries = hashtab_entriestolinklist(table, nullptr);
  if (!entries) return false;
  // The entries still belong to the table, so the list must not free them.
  linklist_flags(entries, ownflag_data);
  // The casts switch off type checking, so keyAscending must keep the signature the sort calls it
  // with.
  linklist_sort(entries, reinterpret_cast<t_cmpfn>(reinterpret_cast<void (*)()>(keyAscending)));
  bool found = false;
  t_atom_long previous = -1;
  for (long i = 0; i < linklist_getsize(entries); ++i) {
    auto *e = static_cast<t_hashtab_entry *>(linklist_getindex(entries, i));
    t_atom_long k = (t_atom_long)(t_ptr_int)e->key;
    // With keys 10, 20 and 30, a key2 of 15 passes at 20, since 10 is below it and 20 above. A
    // key2 of 5 takes 10 thanks to the starting -1, and 35 finds nothing.
    if (key2 >= previous && k >= key2) {
      *result = k;
      found = true;
    }
    previous = k;
  }
  linklist_chuck(entries);
  return found;
}

}  // namespace

void quickmap_initclass(void) {
  using zel::asMethod;
  t_class *c = mapClass();
  zel::classes::addCantMethods(c, {
                                      {"add", asMethod(quickmap_add)},
                                      {"drop", asMethod(quickmap_drop)},
                                      {"lookup_key1", asMethod(quickmap_lookup_key1)},
                                      {"lookup_key2", asMethod(quickmap_lookup_key2)},
                                      {"lookup_key2_approximate", asMethod(quickmap_lookup_key2_approximate)},
                                  });
  class_register(ps_nobox, c);
}

extern "C" {

t_quickmap *quickmap_new(void) {
  auto *x = static_cast<t_quickmap *>(object_alloc(mapClass()));
  if (!x) return nullptr;
  x->forward = hashtab_new(kSlots);
  x->backward = hashtab_new(kSlots);
  if (!x->forward || !x->backward) {
    freeobject(&x->ob);
    return nullptr;
  }
  // Both sides hold plain values, not objects, so freeing a table must leave them alone.
  hashtab_flags(x->forward, ownflag_data);
  hashtab_flags(x->backward, ownflag_data);
  return x;
}

// Also runs from quickmap_new when only one table could be made, hence the separate null tests.
void quickmap_free(t_quickmap *x) {
  if (!x) return;
  if (x->forward) freeobject(reinterpret_cast<t_object *>(x->forward));
  if (x->backward) freeobject(reinterpret_cast<t_object *>(x->backward));
  x->forward = x->backward = nullptr;
}

t_zel_err quickmap_add(t_quickmap *x, void *key1, void *key2) {
  if (!x) return -1;
  // Adding 1 and 20 stores 1 to 20 here and 20 to 1 in the backward table.
  hashtab_storeflags(x->forward, asKey(key1), static_cast<t_object *>(key2), 0);
  return hashtab_storeflags(x->backward, asKey(key2), static_cast<t_object *>(key1), 0);
}

// Both keys must come from the same pair: each table removes its own key without checking it
// against the other.
t_zel_err quickmap_drop(t_quickmap *x, void *key1, void *key2) {
  if (!x) return -1;
  hashtab_chuckkey(x->forward, asKey(key1));
  return hashtab_chuckkey(x->backward, asKey(key2));
}

t_zel_err quickmap_lookup_key1(t_quickmap *x, void *key1, void **key2) {
  if (!x) return -1;
  return lookupIn(x->forward, key1, key2);
}

t_zel_err quickmap_lookup_key2(t_quickmap *x, void *key2, void **key1) {
  if (!x) return -1;
  return lookupIn(x->backward, key2, key1);
}

// found is required, key1 optional. If nothing is near enough, found holds key2 itself and key1 is
// left as it was.
t_zel_err quickmap_lookup_key2_approximate(t_quickmap *x, void *key2, void **key1, void **found) {
  if (!x || !found) return -1;
  *found = key2;
  void *exact = nullptr;
  // An exact hit skips the sort over all entries. It is tried only when the caller wants the first
  // key.
  if (key1 && lookupIn(x->backward, key2, &exact) == 0) {
    *key1 = exact;
    return 0;
  }
  t_atom_long result = 0;
  if (!nearestAbove(x->backward, (t_atom_long)(t_ptr_int)key2, &result)) return -1;
  *found = reinterpret_cast<void *>((t_ptr_int)result);
  if (!key1) return 0;
  // The nearest key came from this table, so a second lookup fetches its partner: for 15 above,
  // that of 20.
  return lookupIn(x->backward, *found, key1);
}

// Switches both tables together, so lookups in either direction run under the same mode.
void quickmap_readonly(t_quickmap *x, long readonly) {
  if (!x) return;
  hashtab_readonly(x->forward, readonly);
  hashtab_readonly(x->backward, readonly);
}

}  // extern "C"
