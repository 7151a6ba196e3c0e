// Class records as the kernel keeps them, and the look-ups other kernel
// files share.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "zel/class.h"
#include "zel/host/object.h"
#include "zel/hashtab.h"
#include "zel/linklist.h"
#include "zel/qelem.h"

namespace zel::classes {

// The record class_new allocates: the public fields, then what only this
// layer uses. A method array that outgrows its block is replaced, but the
// old block stays allocated while the class lives: instances made before
// still point into it, and their class is read from its header record.
// A method object or typed-wrapper record that was replaced after readers
// may have found it is kept the same way, in the replaced chain.
// lookup: where recent selectors sit in the record array, by selector
// pointer (see lookupPair); an entry is checked against the array before
// use, so a stale one only costs a scan. Plain words with atomic access, so
// that the record stays copyable.
constexpr int kLookupSlots = 16;
// Names a class's tables were asked for, with their answers (found or not)
// and the version of the table they were found under: a cache of look-ups
// that a table lock and hash would cost again. Plain words with atomic
// access, like the lookup entries; see recallName and rememberName.
struct NameSlot {
  t_symbol *name;  // kNameSlotBusy while a thread writes the slot
  void *value;
  uint32_t version;
};
// A box class is asked some twenty names per box: enough slots that they
// seldom meet. A class with many attributes, whose writer asks for each of
// them, gets more sets (kNameSetBits up to kMaxNameSetBits), sized when its
// tables freeze.
constexpr int kNameWays = 4;
constexpr int kNameSetBits = 4;
constexpr int kMaxNameSetBits = 10;
constexpr int kNameSlots = kNameWays << kNameSetBits;
struct ClassRecord {
  t_class c;
  void *retired;           // chain of outgrown method arrays
  t_atom_long capacity;    // records the current array has room for
  void *replaced;          // chain of replaced method objects and wrappers
  uint64_t lookup[kLookupSlots];
  // Where the records of the commonest selectors sit (FixedSelector), 0
  // while unknown; checked against the array like the lookup entries.
  uint16_t fixed[5];
  // Raised after every change of the method records or tables, so that a
  // method cached elsewhere under an older version is looked up again.
  uint32_t version;
  // For an attribute class: version + 1 when its "getmethod" was last found
  // to be the kernel's own, else 0 (zel::attr::accessorOf).
  uint32_t kernelGetMethodAt;
  // The set bits of `attrs`, fixed before the slots are published.
  uint8_t attrSetBits;
  // kNameSlots slots each, made when registration freezes the tables; a
  // copy of the record shares them, as it shares the tables. attrs: the attribute table, under
  // the attribute version (classAttribute); methodsByName: the method-object
  // table of a hashed class, under `version`.
  NameSlot *attrs;
  NameSlot *methodsByName;
  // The record of which attributes carry which marks (class_attrmarks.cpp),
  // its own per record: a copy starts without one.
  void *marks;
};

// The selectors with a fixed place: what outlets and inlets send most.
enum FixedSelector { kFixedBang, kFixedInt, kFixedFloat, kFixedList, kFixedAnything, kFixedCount };
// The fixed place of a selector, or -1.
int fixedSelector(const t_symbol *s);

inline ClassRecord *recordOf(t_class *c) { return reinterpret_cast<ClassRecord *>(c); }

// Marks a change of the class's methods.
inline void methodsChanged(t_class *c) { __atomic_fetch_add(&recordOf(c)->version, 1u, __ATOMIC_RELEASE); }

// A lookup entry: the selector pointer in the high 48 bits, then either
// the record's index or, with kLookupAbsent, the record count at which the
// selector was found missing.
constexpr uint64_t kLookupAbsent = 0x8000;
// A selector's entry sits in either slot of its pair, so that two selectors
// a class is asked for in turn and that meet in one place do not keep
// pushing each other out.
inline uint64_t *lookupPair(t_class *c, const t_symbol *s) {
  constexpr int kPairBits = 3;
  static_assert(kLookupSlots == 2 << kPairBits, "the pairs fill the slots");
  const uint64_t h = (uint64_t)reinterpret_cast<uintptr_t>(s) * 0x9E3779B97F4A7C15ull;
  return &recordOf(c)->lookup[(h >> (64 - kPairBits)) * 2];
}
inline uint64_t lookupKey(const t_symbol *s) { return (uint64_t)reinterpret_cast<uintptr_t>(s) << 16; }
// The entry of the pair that holds the selector, or 0.
inline uint64_t lookupEntry(t_class *c, const t_symbol *s) {
  uint64_t *pair = lookupPair(c, s);
  const uint64_t key = lookupKey(s);
  uint64_t entry = __atomic_load_n(&pair[0], __ATOMIC_RELAXED);
  if ((entry & ~(uint64_t)0xffff) == key) return entry;
  entry = __atomic_load_n(&pair[1], __ATOMIC_RELAXED);
  return (entry & ~(uint64_t)0xffff) == key ? entry : 0;
}
// Where a new entry for the selector goes: the slot that holds it, else an
// empty one, else the first.
inline uint64_t &lookupPlace(t_class *c, const t_symbol *s) {
  uint64_t *pair = lookupPair(c, s);
  const uint64_t key = lookupKey(s);
  auto keyOf = [](const uint64_t &slot) { return __atomic_load_n(&slot, __ATOMIC_RELAXED) & ~(uint64_t)0xffff; };
  if (keyOf(pair[1]) == key || (keyOf(pair[0]) != key && __atomic_load_n(&pair[1], __ATOMIC_RELAXED) == 0))
    return pair[1];
  return pair[0];
}

// Registered classes with at least this many records are looked up in
// their method-object table instead of their record array.
constexpr t_atom_long kHashedRecords = 21;

// Whether the class answers from its method-object table (then no place in
// the array is used).
inline bool hashedRecords(t_class *c, t_atom_long count) { return count >= kHashedRecords && c->method_objects; }

// class_fastmess's answer for a fixed selector when its place is known,
// else null.
template <FixedSelector K>
inline t_messlist *fixedRecord(t_class *c, t_symbol *s) {
  uint16_t i = __atomic_load_n(&recordOf(c)->fixed[K], __ATOMIC_RELAXED);
  t_atom_long count = __atomic_load_n(&c->method_count, __ATOMIC_ACQUIRE);
  if (!i || i >= count || hashedRecords(c, count)) return nullptr;
  t_messlist *records = __atomic_load_n(&c->methods, __ATOMIC_ACQUIRE);
  return __atomic_load_n(&records[i].selector, __ATOMIC_ACQUIRE) == s ? &records[i] : nullptr;
}

// class_fastmess's answer when the lookup entry for the selector names its
// record, else null (then class_fastmess decides): the common case of every
// dispatch, inline.
inline t_messlist *rememberedRecord(t_class *c, t_symbol *s) {
  t_atom_long count = __atomic_load_n(&c->method_count, __ATOMIC_ACQUIRE);
  if (hashedRecords(c, count)) return nullptr;
  uint64_t entry = lookupEntry(c, s);
  uint64_t i = entry & 0xffff;
  if (!entry || (i & kLookupAbsent) || (t_atom_long)i >= count) return nullptr;
  t_messlist *records = __atomic_load_n(&c->methods, __ATOMIC_ACQUIRE);
  return __atomic_load_n(&records[i].selector, __ATOMIC_ACQUIRE) == s ? &records[i] : nullptr;
}

// The class of a living object. No checks.
inline t_class *fromObject(const void *x) { return zel::classRecordOf(x); }

inline t_symbol *nameSlotBusy() { return reinterpret_cast<t_symbol *>(1); }
// A name may sit in any slot of its set, so that a few names a class is
// asked for in turn and that meet in one place do not keep pushing each
// other out. Symbols made one after another lie close together: the set
// comes from the high bits of a multiplied address.
inline NameSlot *nameSlotSet(NameSlot *slots, const t_symbol *name, int setBits) {
  const uint64_t h = (uint64_t)reinterpret_cast<uintptr_t>(name) * 0x9E3779B97F4A7C15ull;
  return &slots[(h >> (64 - setBits)) * kNameWays];
}

// The answer remembered in one slot for the name under that version, in
// *value. A slot's words are written only while its name reads busy, and the
// name is read before and after them, so a reader never pairs one name with
// another's answer.
inline bool recallSlot(NameSlot &slot, const t_symbol *name, uint32_t version, void **value) {
  if (__atomic_load_n(&slot.name, __ATOMIC_ACQUIRE) != name) return false;
  void *v = __atomic_load_n(&slot.value, __ATOMIC_ACQUIRE);
  if (__atomic_load_n(&slot.version, __ATOMIC_ACQUIRE) != version ||
      __atomic_load_n(&slot.name, __ATOMIC_ACQUIRE) != name)
    return false;
  *value = v;
  return true;
}

// The answer remembered for the name under that version, in *value; false
// when there is none.
inline bool recallName(NameSlot *slots, const t_symbol *name, uint32_t version, void **value,
                       int setBits = kNameSetBits) {
  if (!slots) return false;
  NameSlot *set = nameSlotSet(slots, name, setBits);
  for (int i = 0; i < kNameWays; ++i)
    if (recallSlot(set[i], name, version, value)) return true;
  return false;
}

// Gives a class its slots at *place, kNameWays << setBits of them
// (registration does, for the tables it freezes); without memory the class
// goes on without them.
void makeNameSlots(NameSlot **place, int setBits = kNameSetBits);
// Remembers an answer found under a version read before the look-up; a
// class without slots remembers nothing, and a slot another thread is
// writing is left.
void rememberName(NameSlot **place, t_symbol *name, void *value, uint32_t version, int setBits = kNameSetBits);

// The class's own attribute of that name (its table's entry), or null.
// Every attribute look-up that the object's own table does not answer asks
// this: the attributes found are remembered in the class record, checked
// against the attribute version.
t_object *classAttribute(t_class *c, t_symbol *name);
// Raises the attribute version: called before and after any class's table
// of attributes changes, so that no remembered attribute outlives its entry.
void attributesChanged();
// Raises the mark version: called after any change that may change what an
// attribute's marks read (their values, an attribute's own table, a class's
// table), so that every class's record of marks is made anew before use.
void marksChanged();
// Frees the class's records of marks (class_free).
void freeMarks(ClassRecord *r);

// Whether the object's class was made by class_new ("obex" before record 1).
bool isNewStyle(const void *x);

// The name-space table, null until kernel start-up makes it.
t_hashtab *namespaces();
void setNamespaces(t_hashtab *table);

// Adds methods callable only from code (argument type atomtype_cant), as
// the kernel's own classes register all of theirs.
struct CantMethod {
  const char *selector;
  method fn;
};
void addCantMethods(t_class *c, const CantMethod *methods, size_t count);
template <size_t N>
void addCantMethods(t_class *c, const CantMethod (&methods)[N]) {
  addCantMethods(c, methods, N);
}

// Reads method types (ints ended by 0) into a record's eight type bytes:
// at most seven, the rest 0; with report, a seventh posts
// "class_addmethod: too many args!".
void readMethodTypes(char *types, va_list ap, bool report);

// The name without its plug-in suffix (".zlo", any case), or null when it
// has none.
t_symbol *stripPluginSuffix(t_symbol *name);

// Common symbols of the class layer.
t_symbol *symBox();
t_symbol *symNobox();
t_symbol *symEmpty();

}  // namespace zel::classes

// The class reference loader (one instance, made on the first box-class
// registration): its constructor, destructor and queue function.
extern "C" {
void *class_ref_loader_new(void);
void class_ref_loader_free(void *loader);
void class_ref_loader_qfn(void *loader);
}

namespace zel::classes {

struct ClassRefLoader {
  t_object ob;
  t_qelem *qelem;
  t_linklist *names;  // class-name symbols, never freed (list flags 2)
};

// Names a box class for the reference loader, making the loader first.
void refLoaderAdd(t_symbol *name);
// Frees the loader; a later box-class registration makes a new one.
void refLoaderShutdown();

}  // namespace zel::classes
