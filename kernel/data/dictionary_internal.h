// The dictionary and entry records, and the helpers the dictionary files
// share. The order list holds the entries in insertion order and owns them;
// the hash table, made only when someone asks for it (tableOf) or when the
// JSON reader makes a dictionary for a known number of keys, maps each key
// to its entry object and never frees it.
// Values a dictionary lets go of (replaced, removed, cleared) are freed after
// its lock is released, as lists and tables free theirs, so a value's
// destructor may use the dictionary.
#pragma once

#include "kernel/sys/sysmem_internal.h"
#include "zel/dictionary.h"
#include "zel/host/dictionary.h"
#include "zel/host/linklist.h"
#include "zel/hashtab.h"
#include "zel/linklist.h"
#include "zel/systhread.h"

namespace zel::dictionary {

t_class *dictionaryClass();
t_class *entryClass();

// dictionary_appendatom of `count` pairs of atoms (a symbol atom for the
// key, then its value) in turn, for the JSON reader filling a dictionary
// it made and has handed to no one when its object closes: a new key's
// table entry sends no notice (its table cannot have clients yet) and its
// order element takes no lock; a key met again keeps its first place and
// takes the last value. *stored receives the pairs taken; on failure the
// values from the first pair not taken on stay the caller's.
t_zel_err appendRead(t_dictionary *d, const t_atom *pairs, t_atom_long count, t_atom_long *stored);
// A new dictionary of size slots (dictionary_new_hashsize); with readonly
// in read-only mode from the start, as the JSON reader builds them, and
// with room for `keys` keys made in one block when that many are expected,
// and then with a table made in that block too when `withTable`.
t_dictionary *make(long size, bool readonly, t_atom_long keys = 0, bool withTable = true);
// A table and an order list as a dictionary holds them: without locks of
// their own, since the dictionary's lock orders every change to them (and
// read-only mode has one thread at a time). Null without memory.
t_hashtab *newTable(long size);
t_linklist *newOrder();
// The slot count of the dictionary's table, made or not.
long slotCountOf(const t_dictionary *d);
// The entries in the order of the table's walk (dictionary_getkeys), as a
// new kernel block the caller frees (null and 0 when there are none);
// false without memory. The caller holds the lock.
bool entriesInTableOrder(t_dictionary *d, t_dictionary_entry ***out, long *count);
// The dictionary's mutex, made on first need; null when it cannot be made.
t_systhread_mutex mutexOf(t_dictionary *d);

// The key's bit in a dictionary's keybits.
inline uint64_t keyBit(const t_symbol *key) {
  return 1ull << ((uint64_t)(uintptr_t)key * 0x9E3779B97F4A7C15ull >> 58);
}

// The entry of a key, or null; the caller holds the lock. Through the key
// index, else the table when there is one, else a walk of the order.
t_dictionary_entry *findEntry(t_dictionary *d, t_symbol *key);

// The key index, kept by the calls that change the entries, with the lock
// held: a key just stored in `entry`, a key just taken out, and the entries
// replaced or emptied (the index goes and is built again when needed).
t_dictionary_entry *findIn(const KeyIndex *ix, const t_symbol *key);
void indexAdded(t_dictionary *d, t_symbol *key, t_dictionary_entry *entry);
// Small dictionaries (most of those a patcher holds) find keys in a short
// walk; past this many keys the index pays for itself.
constexpr t_atom_long kIndexFrom = 32;
// Whether indexAdded has anything to do for the dictionary.
inline bool indexed(const t_dictionary *d) {
  return d->index || d->order->count.load(std::memory_order_relaxed) >= kIndexFrom;
}
void indexRemoved(t_dictionary *d, t_symbol *key);
void indexDrop(t_dictionary *d);
// Frees a value its flags say the dictionary owns.
void freeValue(const t_atom &value, t_atom_long flags);
// Turns a valid t_string atom into the symbol of its text, in place; the
// string is freed when the dictionary owns it.
void convertAtom(t_atom *a, bool owned);
// Whether an atom holds a living object of the named class.
bool holdsClass(const t_atom &a, t_symbol *classname);
t_symbol *symAtomarray();
t_symbol *symDictionary();
t_symbol *symString();

// The whole text file as UTF-8 in a new terminated handle; the file
// layer's code or -1.
t_zel_err readTextFile(const char *filename, short path, zel::sysmem::Handle &text);
// Registers the kernel's own "yaml" class (YAML dictionary files).
void yamlInitClass();
// Registers the box class "dict.compare".
void dictCompareInit();

}  // namespace zel::dictionary

// The bridge to the JSON classes, reached by name like any kernel class so
// that the containers work (without text forms) before those classes exist.
namespace zel::json {

// Sends a new "jsonwriter" the selector with the value and hands out its
// output handle, which the caller owns; the selector's result. -1 and a null
// handle when there is no writer.
t_zel_err write(t_symbol *selector, void *value, t_handle *out);
// Parses the text with a new "jsonreader"; *parsed is the object it made
// (the caller frees it) or null. The parse result, -1 when there is no reader.
// When the parse fails and errortext is given, it receives the reader's
// description of the error (at most kParseErrorBytes bytes).
constexpr size_t kParseErrorBytes = 256;
t_zel_err parse(const char *text, t_object **parsed, char *errortext = nullptr);

}  // namespace zel::json
