// The key index of a large dictionary: an open-addressed map from key
// symbol to its entry, so that a look-up costs the same at ten thousand
// keys as at ten, while the table (when one is made) keeps the slot count
// callers see (key order of dictionary_getkeys follows it).
//
// Invariant: while a dictionary has an index, it names exactly the entries
// of the dictionary's order list, one per key; every change to the entries
// goes through the dictionary under its lock and updates or drops the
// index. Without an index (small dictionaries, or memory short) look-ups
// walk the table's slot list when there is a table, else the order list;
// both give the same entries.

#include "kernel/data/dictionary_internal.h"

#include "kernel/data/hashtab_internal.h"
#include "kernel/data/linklist_internal.h"
#include "zel/sysmem.h"

namespace zel::dictionary {

struct KeyIndex {
  size_t mask;  // slots - 1, slots a power of two
  size_t used;
  struct Slot {
    t_symbol *key;  // null: free
    t_dictionary_entry *entry;
  } slots[1];
};

namespace {

constexpr size_t kFirstSlots = 128;

inline size_t home(const KeyIndex *ix, const t_symbol *key) {
  uint64_t h = (uint64_t)(uintptr_t)key * 0x9E3779B97F4A7C15ull;
  return (size_t)(h >> 32) & ix->mask;
}

KeyIndex *newIndex(size_t slots) {
  auto *ix = static_cast<KeyIndex *>(
      sysmem_newptrclear((t_ptr_size)(sizeof(KeyIndex) + (slots - 1) * sizeof(KeyIndex::Slot))));
  if (!ix) return nullptr;
  ix->mask = slots - 1;
  ix->used = 0;
  return ix;
}

// Adds a key not yet present; the index has a free slot.
void put(KeyIndex *ix, t_symbol *key, t_dictionary_entry *entry) {
  size_t i = home(ix, key);
  while (ix->slots[i].key) i = (i + 1) & ix->mask;
  ix->slots[i] = {key, entry};
  ++ix->used;
}

// The index with room for one more key, grown past half full; null when
// it cannot grow (the old one is then freed).
KeyIndex *withRoom(KeyIndex *ix) {
  size_t slots = ix->mask + 1;
  if ((ix->used + 1) * 2 <= slots) return ix;
  KeyIndex *grown = newIndex(slots * 2);
  if (grown)
    for (size_t i = 0; i < slots; ++i)
      if (ix->slots[i].key) put(grown, ix->slots[i].key, ix->slots[i].entry);
  sysmem_freeptr(ix);
  return grown;
}

size_t slotsFor(t_atom_long keys) {
  size_t slots = kFirstSlots;
  while (slots < (size_t)keys * 2 + 2) slots *= 2;
  return slots;
}

// Every entry of the order, the first of each key (the one look-ups find).
KeyIndex *build(t_linklist *order, t_atom_long keys) {
  KeyIndex *ix = newIndex(slotsFor(keys));
  if (!ix) return nullptr;
  for (t_llelem *e = order->first; e; e = e->next) {
    auto *entry = static_cast<t_dictionary_entry *>(e->value);
    if (!entry || !entry->key || findIn(ix, entry->key)) continue;
    if (!(ix = withRoom(ix))) return nullptr;
    put(ix, entry->key, entry);
  }
  return ix;
}

}  // namespace

t_dictionary_entry *findIn(const KeyIndex *ix, const t_symbol *key) {
  for (size_t i = home(ix, key);; i = (i + 1) & ix->mask) {
    const KeyIndex::Slot &s = ix->slots[i];
    if (s.key == key) return s.entry;
    if (!s.key) return nullptr;
  }
}

t_dictionary_entry *findEntry(t_dictionary *d, t_symbol *key) {
  // A null key is never indexed: it is a key like any other.
  if (d->index && key) return findIn(d->index, key);
  if (d->table) {
    t_hashtab_entry *slot = zel::hashtab::findEntry(d->table, key);
    return slot ? reinterpret_cast<t_dictionary_entry *>(slot->value) : nullptr;
  }
  if (!(d->keybits & keyBit(key))) return nullptr;
  // An element emptied while a walk runs stays linked without a value.
  for (t_llelem *e = d->order->first; e; e = e->next) {
    auto *entry = static_cast<t_dictionary_entry *>(e->value);
    if (entry && entry->key == key) return entry;
  }
  return nullptr;
}

void indexAdded(t_dictionary *d, t_symbol *key, t_dictionary_entry *entry) {
  if (!key) return;
  if (d->index) {
    if ((d->index = withRoom(d->index))) put(d->index, key, entry);
  } else if (linklist_getsize(d->order) >= kIndexFrom) {
    d->index = build(d->order, linklist_getsize(d->order));
  }
}

void indexRemoved(t_dictionary *d, t_symbol *key) {
  KeyIndex *ix = d->index;
  if (!ix || !key) return;
  size_t i = home(ix, key);
  while (ix->slots[i].key != key) {
    if (!ix->slots[i].key) return;
    i = (i + 1) & ix->mask;
  }
  // Backward shift: later keys of the run move up so no probe stops early.
  for (size_t j = (i + 1) & ix->mask; ix->slots[j].key; j = (j + 1) & ix->mask) {
    size_t h = home(ix, ix->slots[j].key);
    bool movable = i <= j ? (h <= i || h > j) : (h <= i && h > j);
    if (!movable) continue;
    ix->slots[i] = ix->slots[j];
    i = j;
  }
  ix->slots[i] = {nullptr, nullptr};
  --ix->used;
}

void indexDrop(t_dictionary *d) {
  sysmem_freeptr(d->index);
  d->index = nullptr;
}

}  // namespace zel::dictionary
