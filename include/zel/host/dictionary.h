// The dictionary functions that the patcher library, the objects and the
// application call and plug-ins do not see: expanding key paths, class
// defaults, the text form and the YAML bridge; and the dictionary and entry
// records with the dictionary's lock, which the patcher library's writer
// and the preferences read (never included by plug-ins or by zel/zel.h).
#pragma once

#include <cstdint>

#include "zel/dictionary_access.h"
#include "zel/hashtab.h"
#include "zel/host/lockhold.h"
#include "zel/linklist.h"
#include "zel/systhread.h"

extern "C" {

// dictionary_get_ex; with a non-null extra every read expands atom arrays
// and converts texts, so "a[1]::b" reaches into the second element of a.
t_zel_err dictionary_get_ext2(t_dictionary *d, t_symbol *key, long *count, t_atom **atoms, char *errortext,
                              void *extra);
// Adds the class defaults the dictionary lacks.
t_zel_err dictionary_copyunique_defaults(t_dictionary *d, t_class *c);
// A new dictionary from "@key values ..." text; null only when out of memory.
t_dictionary *dictionary_fromtext(const char *text);
// Through the outside class "yaml"; -1 when it cannot be had.
t_zel_err dictionary_read_yaml(const char *filename, short path, t_dictionary **d);
t_zel_err dictionary_write_yaml(t_dictionary *d, const char *filename, short path);

}  // extern "C"

namespace zel::dictionary {
struct KeyIndex;
struct EntryPool;
}

struct _dictionary {
  t_object ob;
  // Null until someone asks for it (zel::dictionary::tableOf): keys are
  // found without it, and most dictionaries never need one.
  t_hashtab *table;
  t_linklist *order;
  t_systhread_mutex mutex;
  char locked;  // 1 after creation, 0 in read-only mode
  // 1 while the mutex lives in the dictionary's own block, after the record.
  char mutexinside;
  // Beyond the fields above: key -> table entry once the dictionary is
  // large (dictionary_index.cpp), null before and whenever it is dropped.
  zel::dictionary::KeyIndex *index;
  // The block the entries of a dictionary made for a known number of keys
  // come from (null for most); it goes with the order list that holds them.
  zel::dictionary::EntryPool *entries;
  // The slot count of the table, kept while there is none.
  long slotcount;
  // A bit for each key stored since the order list was last replaced, by
  // the key's address (zel::dictionary::keyBit): a key whose bit is clear
  // is absent, and a new key is stored without a walk of the order.
  uint64_t keybits;
};

struct _dictionary_entry {
  t_object ob;
  t_symbol *key;
  t_atom value;
  t_atom_long flags;
};

namespace zel::dictionary {

// Holds the dictionary's mutex for one call while locking is on (or always,
// for transactions), and releases what it took.
class Lock : public zel::sys::MutexHold {
 public:
  explicit Lock(t_dictionary *d, bool always = false);
};

// dictionary_funall for a visitor that changes no dictionary: the entries
// in order under the dictionary's lock, with none of the bookkeeping a walk
// keeps for visitors that add or remove entries.
void eachEntryReading(t_dictionary *d, long (*visit)(t_dictionary_entry *e, void *arg), void *arg);

// dictionary_new for a writer that knows about how many keys it will store:
// the entries and order elements of the first `keys` keys come from one
// block instead of one allocation each, and no table is made until someone
// asks for one. Keys past them are stored as usual; the dictionary behaves
// as any other. Null only when out of memory.
t_dictionary *newWithRoom(t_atom_long keys);
// The same in read-only mode from the start (no mutex made, no lock taken),
// as the JSON reader makes a document's records: for records kept by one
// thread, such as the edits' undo records.
t_dictionary *newReadonlyWithRoom(t_atom_long keys);

// The dictionary's hash table, made from its entries on first need, for a
// caller that attaches to it as a client (it hears "hashtab_entry_new",
// "hashtab_entry_free" and "hashtab_free" from then on) or reads it. The
// dictionary keeps it up to date and frees it. Null without memory.
t_hashtab *tableOf(t_dictionary *d);

}  // namespace zel::dictionary
