/*
 * Exercises the dictionary from its plain stores and reads to its walks, locking, table clients
 * and blobs. The checks turn on a few rules: keys stay in insertion order, values are freed
 * according to their ownership flags, and converting reads turn texts into symbols for good. The
 * fixture gives each test a new d_, and Counted objects tell how often a value was freed. Where
 * ordinary calls would not reach a state, internal ones force it, such as tableOf for the key
 * table and failNextAllocations for a failed store.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>
#include <string>
#include <vector>

#include "kernel/core/atomarray_internal.h"
#include "kernel/data/dictionary_internal.h"
#include "kernel/data/hashtab_internal.h"
#include "kernel/data/linklist_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/data/dictionary_testing.h"
#include "tests/support/log_capture.h"
#include "zel/binbuf.h"
#include "zel/dictionary_compare.h"

namespace {

using namespace zel::test;

class Dictionary : public ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    // The string class is set up first because a text stored with dictionary_appendstring is held
    // as a string object.
    string_initclass();
    // One test compares the whole event list, so it has to start out empty.
    events().clear();
    d_ = dictionary_new();
  }
  void TearDown() override {
    // Tests that need to see what destruction frees do it themselves and set d_ to null; without
    // this check the dictionary would be freed twice.
    if (d_) freeobject(asObject(d_));
    ValuesTest::TearDown();
  }
  static t_object *asObject(t_dictionary *d) { return reinterpret_cast<t_object *>(d); }

  t_dictionary *d_ = nullptr;
};

t_symbol *k(const std::string &name) { return gensym(name.c_str()); }

// Reads the atom as it is held, without turning a text into a symbol, so that looking at a value
// does not change it. The type starts at -1, so if the call writes nothing the result cannot pass
// for a stored kind.
t_atom stored(t_dictionary *d, const char *key) {
  t_atom a{};
  a.a_type = -1;
  dictionary_getatom_unchanged(d, k(key), &a);
  return a;
}

TEST_F(Dictionary, KeysKeepTheirInsertionOrder) {
  std::vector<std::string> names;
  // 17 and 40 share no factor, so the 40 names are distinct and run 0, 17, 34, 11 and so on. An
  // order that is neither rising nor sorted shows that the dictionary keeps the order of the
  // stores rather than sorting.
  for (int i = 0; i < 40; ++i) names.push_back("key" + std::to_string((i * 17) % 40));
  for (size_t i = 0; i < names.size(); ++i) dictionary_appendlong(d_, k(names[i]), (t_atom_long)i);
  EXPECT_EQ(orderedKeys(d_), names);
  EXPECT_EQ(dictionary_getentrycount(d_), 40);

  long count = 0;
  t_symbol **keys = nullptr;
  EXPECT_EQ(dictionary_getkeys(d_, &count, &keys), 0);
  std::vector<std::string> hashed;
  for (long i = 0; i < count; ++i) hashed.push_back(keys[i]->s_name);
  dictionary_freekeys(d_, count, keys);
  // dictionary_getkeys follows the table's slots and not the order of the stores, so both lists
  // are sorted before they are compared. What counts is that no key is missing or given twice.
  std::sort(hashed.begin(), hashed.end());
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(hashed, sorted) << "every key, in table order";

  t_dictionary *empty = dictionary_new();
  count = 5;
  // Both outputs start with junk, so the zero and the null checked below must have been written by
  // the call for the empty dictionary.
  keys = reinterpret_cast<t_symbol **>(&count);
  EXPECT_EQ(dictionary_getkeys_ordered(empty, &count, &keys), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(keys, nullptr);
  EXPECT_EQ(dictionary_getkeys(empty, nullptr, &keys), -1);
  freeobject(asObject(empty));
}

// A dictionary gives its keys in the table's order whether its table was
// ever made or not: made before the first key, after some, or never. Many
// keys in few slots share slots, whose keys keep their store order;
// replacing keeps a key's place, removing and storing again moves it last.
TEST_F(Dictionary, TheTableOrderIsTheSameWithAndWithoutATable) {
  // With 31 keys in 7 slots at least one slot holds five keys, and with 120 in 13 at least one
  // holds ten. The order inside a slot is therefore tested as well as the order between slots.
  struct Case {
    const char *name;
    long slots;
    int keys;
  } cases[] = {{"a few keys", 0, 6}, {"shared slots, sorted in place", 7, 31}, {"shared slots, counted", 13, 120}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The three dictionaries get the same history and differ in when tableOf is called, which is
    // what brings the table into being: on first before any key, on midway after the fill, and on
    // never not at all in this test.
    t_dictionary *never = dictionary_new_hashsize(c.slots), *first = dictionary_new_hashsize(c.slots),
                 *midway = dictionary_new_hashsize(c.slots);
    ASSERT_NE(zel::dictionary::tableOf(first), nullptr);
    auto each = [&](auto step) {
      for (t_dictionary *d : {never, first, midway}) step(d);
    };
    for (int i = 0; i < c.keys; ++i) each([&](t_dictionary *d) { dictionary_appendlong(d, k("t" + std::to_string(i)), i); });
    ASSERT_NE(zel::dictionary::tableOf(midway), nullptr);
    each([&](t_dictionary *d) {
      dictionary_appendlong(d, k("t0"), -1);  // in place
      dictionary_deleteentry(d, k("t1"));
      dictionary_appendlong(d, k("t1"), 1);  // last of its slot
      dictionary_deleteentry(d, k("t2"));
    });
    const std::vector<std::string> order = tableKeys(first);
    EXPECT_EQ(tableKeys(never), order);
    EXPECT_EQ(tableKeys(midway), order);
    // t0 was replaced and t1 stored again, so t2 is the one key missing from the count.
    EXPECT_EQ((long)order.size(), c.keys - 1);
    EXPECT_EQ(dictionary_compare(never, first, 0), 0);
    EXPECT_EQ(dictionary_compare(never, midway, 0), 0);
    each([&](t_dictionary *d) { freeobject(asObject(d)); });
  }
}

TEST_F(Dictionary, StoringUnderAPresentKeyReplacesInPlace) {
  dictionary_appendlong(d_, k("a"), 1);
  dictionary_appendlong(d_, k("b"), 2);
  dictionary_appendlong(d_, k("c"), 3);
  // The new value may be of another type than the old: a long gives way to a symbol, and the key
  // still stays between its neighbours.
  EXPECT_EQ(dictionary_appendsym(d_, k("b"), gensym("two")), 0);
  EXPECT_EQ(orderedKeys(d_), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(dictionary_getentrycount(d_), 3);
  t_symbol *s = nullptr;
  EXPECT_EQ(dictionary_getsym(d_, k("b"), &s), 0);
  EXPECT_EQ(s, gensym("two"));
}

// The old value of a replaced key goes by its own flags: owned objects are
// freed once, references and data never, memory blocks as memory.
TEST_F(Dictionary, ReplacedValuesAreFreedByTheirFlags) {
  // The last row adds another bit to ownflag_reference and still expects no free, so the flag has
  // to be tested as a bit and not by comparing the whole value.
  struct Row {
    long flags;
    int freed;
  } rows[] = {{0, 1}, {ownflag_reference, 0}, {ownflag_data, 0}, {ownflag_reference | 0x40, 0}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.flags);
    Counted *c = newCounted();
    dictionary_appendobject_flags(d_, k("x"), ob(c), r.flags);
    dictionary_appendlong(d_, k("x"), 0);
    EXPECT_EQ(freesOf(c), r.freed);
    // A value the dictionary did not own is still alive here and is the test's to free.
    if (!r.freed) freeobject(ob(c));
  }
  LogCapture log;
  // These blocks are raw memory and not objects, so they must go back to the allocator instead of
  // through freeobject. One is let go by a replacement and the other by a deletion, since both
  // paths have to follow the flag.
  auto *block = static_cast<t_object *>(sysmem_newptr(64));
  dictionary_appendobject_flags(d_, k("m"), block, ownflag_memory);
  dictionary_appendlong(d_, k("m"), 0);
  auto *stray = static_cast<t_object *>(sysmem_newptr(64));
  dictionary_appendobject_flags(d_, k("m"), stray, ownflag_memory);
  dictionary_deleteentry(d_, k("m"));
  EXPECT_EQ(log.take().find("bad ptr"), std::string::npos) << "memory values go back to the allocator";
}

TEST_F(Dictionary, AFailedStoreLeavesTheValueToItsCaller) {
  dictionary_appendlong(d_, k("a"), 1);
  Counted *c = newCounted();
  // One failed allocation is enough to make the store of a new key fail. The object must then be
  // untouched, because the same pointer is stored again below; the setting goes back to 0 first so
  // that this second try can succeed.
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(dictionary_appendobject(d_, k("b"), ob(c)), -1);
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(freesOf(c), 0);
  EXPECT_EQ(orderedKeys(d_), (std::vector<std::string>{"a"}));
  EXPECT_EQ(dictionary_appendobject(d_, k("b"), ob(c)), 0);
}

TEST_F(Dictionary, StoringTheSameObjectAgainKeepsIt) {
  Counted *c = newCounted();
  dictionary_appendobject(d_, k("o"), ob(c));
  // A replacement normally frees the old value, so a store of the pointer already held has to be
  // told apart; otherwise the entry would point at a freed object. The count of 1 at the end shows
  // that the two stores did not lead to two frees either.
  dictionary_appendobject(d_, k("o"), ob(c));
  EXPECT_EQ(freesOf(c), 0);
  t_object *back = nullptr;
  EXPECT_EQ(dictionary_getobject(d_, k("o"), &back), 0);
  EXPECT_EQ(back, ob(c));
  freeobject(asObject(d_));
  d_ = nullptr;
  EXPECT_EQ(freesOf(c), 1);
}

// Every kind of value: stored, read back unchanged, copied and freed.
TEST_F(Dictionary, EveryAtomKindIsStoredAndRead) {
  t_dictionary *sub = dictionary_new();
  dictionary_appendlong(sub, k("inner"), 1);
  t_atom two[2] = {L(1), L(2)};
  t_atomarray *array = atomarray_new(2, two);
  Counted *other = newCounted();
  // The first three atoms carry no value, so their type is all there is to check. The dollar atom
  // holds the number 3 and the dollsym atom a symbol, and both are read back below.
  t_atom special[] = {{atomtype_nothing, {0}}, {atomtype_semi, {0}}, {atomtype_comma, {0}}, {atomtype_dollar, {3}}};
  t_atom dollsym{atomtype_dollsym, {0}};
  dollsym.a_w.w_sym = gensym("name");

  EXPECT_EQ(dictionary_appendlong(d_, k("long"), -42), 0);
  EXPECT_EQ(dictionary_appendfloat(d_, k("float"), 0.25), 0);
  EXPECT_EQ(dictionary_appendsym(d_, k("sym"), gensym("s")), 0);
  EXPECT_EQ(dictionary_appendstring(d_, k("string"), "some text"), 0);
  EXPECT_EQ(dictionary_appendatomarray(d_, k("array"), reinterpret_cast<t_object *>(array)), 0);
  EXPECT_EQ(dictionary_appenddictionary(d_, k("sub"), reinterpret_cast<t_object *>(sub)), 0);
  EXPECT_EQ(dictionary_appendobject(d_, k("object"), ob(other)), 0);
  EXPECT_EQ(dictionary_appendatom(d_, k("null"), special), 0);
  EXPECT_EQ(dictionary_appendatom(d_, k("semi"), special + 1), 0);
  EXPECT_EQ(dictionary_appendatom(d_, k("comma"), special + 2), 0);
  EXPECT_EQ(dictionary_appendatom(d_, k("dollar"), special + 3), 0);
  EXPECT_EQ(dictionary_appendatom(d_, k("dollsym"), &dollsym), 0);

  // Texts, arrays, sub-dictionaries and other objects are all held as object atoms, so the type in
  // this table cannot tell them apart. The entryis calls further down do that by looking at the
  // object itself.
  struct Row {
    const char *key;
    short type;
  } rows[] = {{"long", atomtype_long},     {"float", atomtype_float}, {"sym", atomtype_sym},
              {"string", atomtype_obj},    {"array", atomtype_obj},   {"sub", atomtype_obj},
              {"object", atomtype_obj},    {"null", atomtype_nothing}, {"semi", atomtype_semi},
              {"comma", atomtype_comma},   {"dollar", atomtype_dollar}, {"dollsym", atomtype_dollsym}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.key);
    EXPECT_EQ(stored(d_, r.key).a_type, r.type);
  }
  EXPECT_EQ(stored(d_, "long").a_w.w_long, -42);
  EXPECT_DOUBLE_EQ(stored(d_, "float").a_w.w_float, 0.25);
  EXPECT_EQ(stored(d_, "dollar").a_w.w_long, 3);
  EXPECT_EQ(stored(d_, "dollsym").a_w.w_sym, gensym("name"));
  t_atom object = stored(d_, "object");
  EXPECT_EQ(atom_getobj(&object), ob(other));
  EXPECT_EQ(dictionary_entryisstring(d_, k("string")), 1);
  EXPECT_EQ(dictionary_entryisatomarray(d_, k("array")), 1);
  EXPECT_EQ(dictionary_entryisdictionary(d_, k("sub")), 1);
  EXPECT_EQ(dictionary_entryisdictionary(d_, k("object")), 0);
  t_object *got = nullptr;
  EXPECT_EQ(dictionary_getatomarray(d_, k("array"), &got), 0);
  EXPECT_EQ(got, reinterpret_cast<t_object *>(array));
  EXPECT_EQ(dictionary_getdictionary(d_, k("sub"), &got), 0);
  EXPECT_EQ(got, reinterpret_cast<t_object *>(sub));
  // An object of the wrong class is an error and not a near match: the key is present and holds an
  // object, yet asking for it as a dictionary gives -1.
  EXPECT_EQ(dictionary_getdictionary(d_, k("array"), &got), -1);

  freeobject(asObject(d_));
  d_ = nullptr;
  EXPECT_EQ(freesOf(other), 1) << "owned values go with the dictionary";
  // sub and array were handed over without flags, so they went with the dictionary. From here on
  // their pointers may be probed with object_isnogood but no longer used.
  EXPECT_EQ(object_isnogood(sub), 1);
  EXPECT_EQ(object_isnogood(array), 1);
}

TEST_F(Dictionary, OnlyArraysAndDictionariesOfTheirClass) {
  Counted *c = newCounted();
  t_dictionary *sub = dictionary_new();
  // A refused value stays with its caller. None of the failing calls takes or frees its argument,
  // so the test frees c and sub itself and c ends with exactly one free.
  EXPECT_EQ(dictionary_appendatomarray(d_, k("a"), ob(c)), -1);
  EXPECT_EQ(dictionary_appenddictionary(d_, k("d"), ob(c)), -1);
  EXPECT_EQ(dictionary_appendatomarray(d_, k("a"), reinterpret_cast<t_object *>(sub)), -1);
  EXPECT_EQ(dictionary_appenddictionary(d_, k("d"), nullptr), -1);
  EXPECT_EQ(dictionary_getentrycount(d_), 0);
  EXPECT_EQ(dictionary_appendatom(d_, k("x"), nullptr), -1);
  freeobject(ob(c));
  freeobject(reinterpret_cast<t_object *>(sub));
  EXPECT_EQ(freesOf(c), 1);
}

TEST_F(Dictionary, ConvertingReadsTurnTextIntoSymbols) {
  dictionary_appendstring(d_, k("s"), "hello world");
  EXPECT_EQ(dictionary_entryisstring(d_, k("s")), 1);
  EXPECT_EQ(dictionary_entryisstring(d_, k("s")), 1) << "the test leaves it a string";
  // The string object is fetched before the converting read so that its end can be checked. That
  // read puts a symbol in the entry and frees the string, so a pointer to the text obtained
  // earlier does not survive it.
  t_atom raw = stored(d_, "s");
  t_object *string = static_cast<t_object *>(atom_getobj(&raw));
  t_atom a;
  EXPECT_EQ(dictionary_getatom(d_, k("s"), &a), 0);
  EXPECT_EQ(a.a_type, atomtype_sym);
  EXPECT_EQ(a.a_w.w_sym, gensym("hello world"));
  EXPECT_EQ(stored(d_, "s").a_type, atomtype_sym) << "the dictionary holds the symbol from now on";
  EXPECT_EQ(object_isnogood(string), 1);

  dictionary_appendstring(d_, k("t"), "text");
  // The output starts as a non-null junk pointer, so the null below must come from the failing
  // call. The read fails because it converts first: by the time it looks for an object, the entry
  // holds a symbol, and that change stays.
  t_object *o = reinterpret_cast<t_object *>(&a);
  EXPECT_EQ(dictionary_getobject(d_, k("t"), &o), -1);
  EXPECT_EQ(o, nullptr);
  EXPECT_EQ(stored(d_, "t").a_type, atomtype_sym);

  dictionary_appendstring(d_, k("u"), "kept");
  // The 0 turns the conversion off, so both reads hand out the string object and it is still a
  // valid string afterwards.
  EXPECT_EQ(dictionary_getatom_ext(d_, k("u"), 0, &a), 0);
  EXPECT_EQ(a.a_type, atomtype_obj);
  EXPECT_EQ(dictionary_getobject_ext(d_, k("u"), 0, &o), 0);
  EXPECT_TRUE(atomisstring(&a));
  dictionary_appendstring(d_, k("v"), "converted");
  EXPECT_EQ(dictionary_entryisatomarray(d_, k("v")), 0);
  EXPECT_EQ(stored(d_, "v").a_type, atomtype_sym) << "the array test reads with conversion";
}

TEST_F(Dictionary, ConvertingAReferencedTextLeavesItToItsOwner) {
  t_string *mine = string_new("mine");
  // Conversion changes the entry and not the ownership: the entry becomes a symbol, but with
  // ownflag_reference the string it replaces must stay alive for the test to free at the end.
  dictionary_appendobject_flags(d_, k("ref"), reinterpret_cast<t_object *>(mine), ownflag_reference);
  t_atom a;
  EXPECT_EQ(dictionary_getatom(d_, k("ref"), &a), 0);
  EXPECT_EQ(a.a_w.w_sym, gensym("mine"));
  EXPECT_EQ(object_isnogood(mine), 0) << "not the dictionary's to free";

  t_string *listed = string_new("listed");
  t_atom atoms[1] = {objAtom(listed)};
  // The same rule holds inside a list. With ownflag_data the array does not own its objects, so
  // turning element 0 into a symbol leaves the string alive.
  dictionary_appendatoms_flags(d_, k("list"), 1, atoms, ownflag_data);
  long count = 0;
  t_atom *held = nullptr;
  dictionary_getatoms(d_, k("list"), &count, &held);
  EXPECT_EQ(held[0].a_w.w_sym, gensym("listed"));
  EXPECT_EQ(object_isnogood(listed), 0);
  freeobject(asObject(d_));
  d_ = nullptr;
  freeobject(reinterpret_cast<t_object *>(mine));
  freeobject(reinterpret_cast<t_object *>(listed));
}

TEST_F(Dictionary, ListsAreOneAtomArray) {
  t_atom one = L(7);
  // Even a single atom given to dictionary_appendatoms is wrapped in an array, while
  // dictionary_appendlong stores the bare atom. dictionary_getatoms hides the difference and gives
  // a count of 1 for both.
  EXPECT_EQ(dictionary_appendatoms(d_, k("one"), 1, &one), 0);
  EXPECT_EQ(dictionary_entryisatomarray(d_, k("one")), 1);
  t_atom a;
  dictionary_getatom(d_, k("one"), &a);
  EXPECT_TRUE(atomisatomarray(&a));
  long count = 0;
  t_atom *atoms = nullptr;
  EXPECT_EQ(dictionary_getatoms(d_, k("one"), &count, &atoms), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(atoms[0].a_w.w_long, 7);
  auto *array = static_cast<t_atomarray *>(atom_getobj(&a));
  EXPECT_EQ(atoms, array->atoms) << "a pointer into the dictionary";
  EXPECT_EQ(atomarray_getflags(array), ATOMARRAY_FLAG_FREECHILDREN);

  EXPECT_EQ(dictionary_appendatoms(d_, k("none"), 0, nullptr), 0);
  EXPECT_EQ(dictionary_entryisatomarray(d_, k("none")), 1);
  t_atom *copy = nullptr;
  count = 0;
  // Storing an empty list succeeds but copying it fails, so a -1 from dictionary_copyatoms does
  // not prove that the key is absent.
  EXPECT_EQ(dictionary_copyatoms(d_, k("none"), &count, &copy), -1);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(count, 0);

  dictionary_appendlong(d_, k("single"), 3);
  EXPECT_EQ(dictionary_getatoms(d_, k("single"), &count, &atoms), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(atoms->a_w.w_long, 3);

  t_atom mixed[3] = {L(1), objAtom(string_new("word")), F(2.5)};
  dictionary_appendatoms(d_, k("mixed"), 3, mixed);
  EXPECT_EQ(dictionary_getatoms_ext2(d_, k("mixed"), 1, &count, &atoms, nullptr), 0);
  EXPECT_EQ(count, 1) << "without extra an array is not expanded";
  EXPECT_TRUE(atomisatomarray(atoms));
  EXPECT_EQ(dictionary_getatoms_ext(d_, k("mixed"), 0, &count, &atoms), 0);
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(atomisstring(atoms + 1));
  t_atom three[3];
  // The copy goes into the buffer that into points at. count states its room of three beforehand
  // and the number of atoms copied afterwards.
  t_atom *into = three;
  count = 3;
  EXPECT_EQ(dictionary_copyatoms(d_, k("mixed"), &count, &into), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(three[1].a_w.w_sym, gensym("word")) << "copying reads with conversion";
  EXPECT_EQ(dictionary_getatoms(d_, k("mixed"), &count, &atoms), 0);
  EXPECT_EQ(atoms[1].a_type, atomtype_sym);
  count = 0;
  EXPECT_EQ(dictionary_copyatoms(d_, k("absent"), &count, &into), -1);
  EXPECT_EQ(into, three) << "absent keys leave the outputs alone";
}

TEST_F(Dictionary, AMessageListIsStoredWithItsSeparators) {
  t_binbuf *list = binbuf_new();
  // Separators are atoms of their own, so this text gives seven: a, 1, comma, b, semicolon, c,
  // semicolon.
  std::string text = "a 1, b; c;";
  char *p = text.data();
  binbuf_text(list, &p, (t_atom_long)text.size());
  EXPECT_EQ(dictionary_appendbinbuf(d_, k("list"), list), 0);
  long count = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(dictionary_getatoms(d_, k("list"), &count, &atoms), 0);
  ASSERT_EQ(count, 7);
  EXPECT_EQ(atoms[0].a_w.w_sym, gensym("a"));
  EXPECT_EQ(atoms[1].a_w.w_long, 1);
  EXPECT_EQ(atoms[2].a_type, atomtype_comma);
  EXPECT_EQ(atoms[3].a_w.w_sym, gensym("b"));
  EXPECT_EQ(atoms[4].a_type, atomtype_semi);
  EXPECT_EQ(atoms[5].a_w.w_sym, gensym("c"));
  EXPECT_EQ(atoms[6].a_type, atomtype_semi) << "the list's closing semicolon is kept";
  // The dictionary takes the atoms and not the list object, which stays with the caller to be
  // freed.
  freeobject(reinterpret_cast<t_object *>(list));

  t_binbuf *empty = binbuf_new();
  EXPECT_EQ(dictionary_appendbinbuf(d_, k("empty"), empty), -1);
  EXPECT_EQ(dictionary_hasentry(d_, k("empty")), 0) << "an empty list stores nothing";
  EXPECT_EQ(dictionary_appendbinbuf(d_, k("none"), nullptr), -1);
  freeobject(reinterpret_cast<t_object *>(empty));
}

TEST_F(Dictionary, ListsOwnTheirObjectsUnlessStoredAsReferences) {
  Counted *owned = newCounted(), *referenced = newCounted();
  t_atom a = objAtom(owned), b = objAtom(referenced);
  dictionary_appendatoms(d_, k("owned"), 1, &a);
  // A list stored without flags gets ATOMARRAY_FLAG_FREECHILDREN and frees its objects. With
  // ownflag_reference the array's flags are 0, so the object outlives the dictionary and has to be
  // freed below.
  dictionary_appendatoms_flags(d_, k("ref"), 1, &b, ownflag_reference);
  t_atom stored_;
  dictionary_getatom(d_, k("ref"), &stored_);
  EXPECT_EQ(atomarray_getflags(static_cast<t_atomarray *>(atom_getobj(&stored_))), 0);
  freeobject(asObject(d_));
  d_ = nullptr;
  EXPECT_EQ(freesOf(owned), 1);
  EXPECT_EQ(freesOf(referenced), 0);
  freeobject(ob(referenced));
}

TEST_F(Dictionary, TheCloneFlagClonesOnlyWhenExact) {
  Counted *c = newCounted();
  EXPECT_EQ(dictionary_appendobject_flags(d_, k("clone"), ob(c), dictflag_clone), 0);
  t_object *held = nullptr;
  dictionary_getobject(d_, k("clone"), &held);
  ASSERT_NE(held, ob(c));
  EXPECT_EQ(asCounted(held)->clonedFrom, c->id);
  // dictflag_clone works only as the whole flags value. Together with ownflag_reference the
  // original pointer is stored, without ownership, so c must not be freed before the dictionary.
  EXPECT_EQ(dictionary_appendobject_flags(d_, k("mixed"), ob(c), dictflag_clone | ownflag_reference), 0);
  dictionary_getobject(d_, k("mixed"), &held);
  EXPECT_EQ(held, ob(c)) << "8192 with another bit does not clone";

  Counted *o = newOpaque();
  LogCapture log;
  // An object that cannot be cloned is stored as it is, and the call still returns 0; the log line
  // is the one sign of it. The dictionary does not own such an object, so its caller must keep it
  // alive and free it later.
  EXPECT_EQ(dictionary_appendobject_flags(d_, k("opaque"), ob(o), dictflag_clone), 0);
  EXPECT_NE(log.take().find("dictionary_appendatom_flags: non-clonable object; class is opaque"), std::string::npos);
  dictionary_getobject(d_, k("opaque"), &held);
  EXPECT_EQ(held, ob(o));

  t_object *clone = nullptr;
  dictionary_getobject(d_, k("clone"), &clone);
  // The id is read while the clone is alive, because its frees are looked up after the dictionary
  // is gone.
  long cloneId = asCounted(clone)->id;
  freeobject(asObject(d_));
  d_ = nullptr;
  EXPECT_EQ(freesOf(cloneId), 1) << "the clone is the dictionary's";
  EXPECT_EQ(freesOf(c), 0);
  EXPECT_EQ(freesOf(o), 0) << "a non-clonable object stays its caller's";
  freeobject(ob(c));
  freeobject(ob(o));
}

TEST_F(Dictionary, ClonedListsOwnClonesOnly) {
  Counted *c = newCounted(), *o = newOpaque();
  t_atom atoms[3] = {objAtom(c), L(1), objAtom(o)};
  LogCapture log;
  // Lists treat an object that cannot be cloned differently from a single value: the element
  // becomes a null object atom. The array frees the objects it holds, so keeping the original
  // there would free something that still belongs to the caller. The count stays 3, so the other
  // elements keep their positions.
  EXPECT_EQ(dictionary_appendatoms_flags(d_, k("list"), 3, atoms, dictflag_clone), 0);
  EXPECT_NE(log.take().find("cloneatoms: non-clonable object; class is opaque"), std::string::npos);
  long count = 0;
  t_atom *held = nullptr;
  dictionary_getatoms(d_, k("list"), &count, &held);
  ASSERT_EQ(count, 3);
  long cloneId = asCounted(static_cast<t_object *>(atom_getobj(held)))->id;
  EXPECT_EQ(asCounted(static_cast<t_object *>(atom_getobj(held)))->clonedFrom, c->id);
  EXPECT_EQ(held[2].a_type, atomtype_obj);
  EXPECT_EQ(atom_getobj(held + 2), nullptr) << "an object it could not clone is not taken over";
  freeobject(asObject(d_));
  d_ = nullptr;
  EXPECT_EQ(freesOf(cloneId), 1);
  EXPECT_EQ(freesOf(c), 0);
  EXPECT_EQ(freesOf(o), 0);
  freeobject(ob(c));
  freeobject(ob(o));
}

TEST_F(Dictionary, TypedGettersConvert) {
  dictionary_appendfloat(d_, k("f"), -2.75);
  dictionary_appendsym(d_, k("n"), gensym("12"));
  dictionary_appendsym(d_, k("tenth"), gensym("0.1"));
  dictionary_appendsym(d_, k("word"), gensym("abc"));
  dictionary_appendlong(d_, k("l"), 5);
  dictionary_appendstring(d_, k("s"), "text");
  t_atom_long n = 99;
  EXPECT_EQ(dictionary_getlong(d_, k("f"), &n), 0);
  // A float is cut towards zero: -2.75 gives -2, where rounding down would give -3.
  EXPECT_EQ(n, -2);
  EXPECT_EQ(dictionary_getlong(d_, k("n"), &n), 0);
  EXPECT_EQ(n, 12);
  double x = 0;
  EXPECT_EQ(dictionary_getfloat(d_, k("l"), &x), 0);
  EXPECT_EQ(x, 5.0);
  // 0.1 has no exact binary form, so the single-precision reading differs from the double 0.1
  // after several digits. The exact comparison would fail if the symbol were read in double
  // precision.
  EXPECT_EQ(dictionary_getfloat(d_, k("tenth"), &x), 0);
  EXPECT_EQ(x, (double)0.1f) << "a single-precision reading, widened";
  // Emptied so that the one line counted below belongs to the conversion of "abc". A word that is
  // no number still reads as a success with the value 0, whereas an absent key gives -1 and leaves
  // n at 99.
  console_.take();
  EXPECT_EQ(dictionary_getlong(d_, k("word"), &n), 0);
  EXPECT_EQ(n, 0);
  std::vector<ConsoleLine> lines = console_.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "abc: bad number");
  n = 99;
  EXPECT_EQ(dictionary_getlong(d_, k("absent"), &n), -1);
  EXPECT_EQ(n, 99);
  t_symbol *s = nullptr;
  EXPECT_EQ(dictionary_getsym(d_, k("s"), &s), 0);
  EXPECT_EQ(s, gensym("text"));
  // A long is not turned into a symbol. The call fails but still overwrites s, unlike
  // dictionary_getlong on an absent key, so a caller cannot count on the old value surviving an
  // error.
  EXPECT_EQ(dictionary_getsym(d_, k("l"), &s), -1);
  EXPECT_EQ(s, gensym(""));
}

TEST_F(Dictionary, RemovingFreesOrKeeps) {
  Counted *deleted = newCounted(), *chucked = newCounted();
  dictionary_appendobject(d_, k("del"), ob(deleted));
  dictionary_appendobject(d_, k("chuck"), ob(chucked));
  dictionary_appendlong(d_, k("last"), 1);
  // dictionary_deleteentry frees an owned value, while dictionary_chuckentry takes out the entry
  // and leaves the object to the caller. Both return -1 when the key is already gone.
  EXPECT_EQ(dictionary_deleteentry(d_, k("del")), 0);
  EXPECT_EQ(freesOf(deleted), 1);
  EXPECT_EQ(dictionary_chuckentry(d_, k("chuck")), 0);
  EXPECT_EQ(freesOf(chucked), 0);
  EXPECT_EQ(dictionary_deleteentry(d_, k("del")), -1);
  EXPECT_EQ(dictionary_chuckentry(d_, k("chuck")), -1);
  EXPECT_EQ(orderedKeys(d_), (std::vector<std::string>{"last"}));
  EXPECT_EQ(dictionary_hasentry(d_, k("del")), 0);
  EXPECT_EQ(dictionary_hasentry(d_, k("last")), 1);
  freeobject(ob(chucked));
}

TEST_F(Dictionary, DeletingOneElementOfAList) {
  Counted *c = newCounted();
  t_atom atoms[3] = {L(1), objAtom(c), L(3)};
  dictionary_appendatoms(d_, k("list"), 3, atoms);
  // The list starts as 1, c, 3. Taking out index 1 frees c and moves the 3 down to index 1, so
  // index 2 is past the end and gives -1. Taking out index 0 then leaves the 3 alone.
  EXPECT_EQ(dictionary_deleteentry_ex(d_, k("list"), 1), 0);
  EXPECT_EQ(freesOf(c), 1) << "the array owned it";
  long count = 0;
  t_atom *held = nullptr;
  dictionary_getatoms(d_, k("list"), &count, &held);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(held[1].a_w.w_long, 3);
  EXPECT_EQ(dictionary_deleteentry_ex(d_, k("list"), 2), -1);
  EXPECT_EQ(dictionary_deleteentry_ex(d_, k("list"), 0), 0);
  EXPECT_EQ(dictionary_hasentry(d_, k("list")), 1);
  // Once a single atom is left, or when the value is no array at all, an index past the end is no
  // longer an error: 5 here and 3 below succeed and remove the whole entry.
  EXPECT_EQ(dictionary_deleteentry_ex(d_, k("list"), 5), 0) << "one atom left: the whole key goes";
  EXPECT_EQ(dictionary_hasentry(d_, k("list")), 0);
  dictionary_appendlong(d_, k("plain"), 1);
  EXPECT_EQ(dictionary_deleteentry_ex(d_, k("plain"), 3), 0);
  EXPECT_EQ(dictionary_hasentry(d_, k("plain")), 0);
}

// Past a few dozen keys look-ups go through the key index; through
// deletions, removals without freeing, re-adds, replacements, a clear and a
// blob every key reads as a plain map of the same history says.
TEST_F(Dictionary, LargeDictionariesFindEveryKeyThroughChanges) {
  constexpr long kKeys = 2000;
  std::map<std::string, t_atom_long> expected;
  std::vector<std::string> order;
  auto name = [](long i) { return "many_" + std::to_string(i); };
  // Compares the dictionary with the plain map and order list. It also asks for 50 names past
  // kKeys, which must come back as KERR_GENERIC until they are stored. Look-ups, order and count
  // are checked apart because a faulty change could upset one and leave the others right.
  auto check = [&](const char *step) {
    SCOPED_TRACE(step);
    for (long i = 0; i < kKeys + 50; ++i) {
      t_atom_long v = -1;
      auto it = expected.find(name(i));
      ASSERT_EQ(dictionary_getlong(d_, k(name(i)), &v), it == expected.end() ? KERR_GENERIC : KERR_NONE) << name(i);
      if (it != expected.end()) EXPECT_EQ(v, it->second) << name(i);
    }
    EXPECT_EQ(orderedKeys(d_), order);
    EXPECT_EQ(dictionary_getentrycount(d_), (t_atom_long)expected.size());
  };
  // The name leaves the order list too, so that a later store appends it at the end, as the
  // dictionary does with a key that was removed.
  auto drop = [&](const std::string &key) {
    expected.erase(key);
    order.erase(std::find(order.begin(), order.end(), key));
  };
  for (long i = 0; i < kKeys; ++i) {
    dictionary_appendlong(d_, k(name(i)), i);
    expected[name(i)] = i;
    order.push_back(name(i));
  }
  check("filled");
  for (long i = 0; i < kKeys; i += 3) {
    ASSERT_EQ(dictionary_deleteentry(d_, k(name(i))), KERR_NONE);
    drop(name(i));
  }
  for (long i = 1; i < kKeys; i += 7) {
    // Keys the first loop deleted are passed over, since chucking an absent key fails and would
    // stop the test. The first such i is 15, a multiple of 3.
    if (!expected.count(name(i))) continue;
    ASSERT_EQ(dictionary_chuckentry(d_, k(name(i))), KERR_NONE);
    drop(name(i));
  }
  check("removed");
  for (long i = 0; i < kKeys + 50; i += 5) {
    dictionary_appendlong(d_, k(name(i)), -i);
    // Asked before expected is written, because afterwards the name would look present. A key
    // still stored keeps its place; one that was removed, such as 0, or is new, such as 2000, goes
    // last.
    if (!expected.count(name(i))) order.push_back(name(i));
    expected[name(i)] = -i;
  }
  check("re-added and replaced");
  t_dictionary *copy = dictionary_clone(d_);
  ASSERT_NE(copy, nullptr);
  // check reads d_, so the clone is swapped in for it. The second swap puts the clone back in
  // copy, which is then the one freed.
  std::swap(copy, d_);
  check("cloned");
  std::swap(copy, d_);
  freeobject(asObject(copy));
  t_handle blob = nullptr;
  ASSERT_EQ(dictionary_serializeblob(d_, &blob), 0);
  ASSERT_EQ(dictionary_clear(d_), KERR_NONE);
  // The next two checks need an empty and then a small history, so the full one is set aside until
  // the blob brings it back.
  auto saved = expected;
  auto savedOrder = order;
  expected.clear();
  order.clear();
  check("cleared");
  for (long i = 0; i < 100; ++i) {
    dictionary_appendlong(d_, k(name(i)), 7);
    expected[name(i)] = 7;
    order.push_back(name(i));
  }
  check("refilled");
  // Reading a blob replaces the contents and does not add to them. Key 3, for one, was refilled
  // with 7 but had been deleted before the blob was made, so it must be absent again.
  ASSERT_EQ(dictionary_deserializeblob(d_, 0, *blob), 0);
  sysmem_freehandle(blob);
  expected = saved;
  order = savedOrder;
  check("from the blob");
}

// Values a dictionary lets go of are freed after it releases its lock:
// while one is freed another thread can take the lock.
struct LockProbe {
  // The object header comes first so that the pointer from object_alloc can serve both as a
  // t_object and as a LockProbe.
  t_object ob;
};
// The free function is given nothing but the probe, so the dictionary to test and the answers pass
// through these two globals. g_probed has to be set before the first probe is freed.
t_dictionary *g_probed = nullptr;
std::vector<bool> g_lockFreeAtFree;

// The attempt has to come from another thread: the mutex is recursive, so the freeing thread could
// take it even while holding it and the answer would mean nothing. It only tries the lock, since
// waiting for it could hang both threads, the freeing one being blocked in join. A lock that was
// taken is given back by the thread that took it.
void *lockProbeFree(LockProbe *) {
  bool taken = false;
  std::thread other([&] {
    taken = systhread_mutex_trylock(g_probed->mutex) == 0;
    if (taken) systhread_mutex_unlock(g_probed->mutex);
  });
  other.join();
  g_lockFreeAtFree.push_back(taken);
  return nullptr;
}

t_object *newLockProbe() {
  // The static makes and registers the class once, on the first call; later probes share it.
  static t_class *c = [] {
    t_class *k = class_new("lockprobe", nullptr, fn(lockProbeFree), sizeof(LockProbe), nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

TEST_F(Dictionary, LetGoValuesAreFreedOutsideTheLock) {
  g_probed = d_;
  g_lockFreeAtFree.clear();
  dictionary_appendobject(d_, k("p"), newLockProbe());
  dictionary_appendlong(d_, k("p"), 1);  // replaced
  dictionary_appendobject(d_, k("q"), newLockProbe());
  dictionary_deleteentry(d_, k("q"));  // removed
  t_atom two[2] = {objAtom(newLockProbe()), objAtom(newLockProbe())};
  dictionary_appendatoms(d_, k("r"), 2, two);
  dictionary_deleteentry_ex(d_, k("r"), 0);  // one element of a list
  dictionary_appendobject(d_, k("s"), newLockProbe());
  dictionary_clear(d_);  // cleared, the rest of the list too
  // Five probes give five answers: the replaced one, the deleted one, the list element, and at the
  // clear the other list element and the value under "s".
  EXPECT_EQ(g_lockFreeAtFree, std::vector<bool>(5, true));
  g_probed = nullptr;
}

TEST_F(Dictionary, ClearGivesADefaultTable) {
  // Enough keys that the table orders of 11 and 59 slots differ.
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("slotted" + std::to_string(i));
  auto fill = [&](t_dictionary *d) {
    for (const std::string &name : names) dictionary_appendlong(d, k(name), 1);
  };
  t_dictionary *d = dictionary_new_hashsize(10);
  fill(d);
  // The order in which the keys come out shows which slot count is in use. That works only if the
  // two orders differ, so the assert comes before the checks that rely on it: with equal orders
  // they would pass for either count.
  const std::vector<std::string> eleven = tableKeysWithSlots(d, 11), fiftynine = tableKeysWithSlots(d, 59);
  ASSERT_NE(eleven, fiftynine) << "the keys tell the two slot counts apart";
  EXPECT_EQ(tableKeys(d), eleven) << "an even size raised by one";
  Counted *c = newCounted();
  dictionary_appendobject(d, k("o"), ob(c));
  // Set before the clear, to show that the clear empties the dictionary and resets its slot count
  // but not this mode.
  dictionary_readonly(d, 1);
  EXPECT_EQ(dictionary_clear(d), 0);
  EXPECT_EQ(freesOf(c), 1);
  EXPECT_EQ(d->locked, 0) << "clearing leaves the locking mode";
  EXPECT_FALSE(storeWaitsForOtherThread(d, std::chrono::seconds(10))) << "still read-only";
  EXPECT_EQ(dictionary_getentrycount(d), 0);
  fill(d);
  EXPECT_EQ(tableKeys(d), fiftynine) << "the default slot count";
  dictionary_clear(d);
  dictionary_appendlong(d, k("again"), 1);
  EXPECT_EQ(orderedKeys(d), (std::vector<std::string>{"again"}));
  freeobject(reinterpret_cast<t_object *>(d));
  // A negative size is not taken as given; the keys come out in the order of the default 59 slots.
  t_dictionary *fallback = dictionary_new_hashsize(-3);
  fill(fallback);
  EXPECT_EQ(tableKeys(fallback), fiftynine);
  freeobject(reinterpret_cast<t_object *>(fallback));
}

TEST_F(Dictionary, ReadOnlyModeSwitchesLockingOff) {
  dictionary_appendlong(d_, k("a"), 1);
  // A wait is the expected answer here, so the limit is a short 100 milliseconds. Where no wait is
  // expected it is ten seconds, which leaves a slow machine time to finish the store.
  EXPECT_TRUE(storeWaitsForOtherThread(d_, std::chrono::milliseconds(100))) << "locking on";
  EXPECT_EQ(dictionary_readonly(d_, 1), 0);
  EXPECT_EQ(d_->locked, 0);
  EXPECT_FALSE(storeWaitsForOtherThread(d_, std::chrono::seconds(10))) << "no lock taken";
  dictionary_appendlong(d_, k("b"), 2);
  EXPECT_EQ(orderedKeys(d_), (std::vector<std::string>{"a", "b"}));
  // The lock is taken although locked is 0, so a transaction needs its matching unlock in
  // read-only mode as well.
  EXPECT_EQ(dictionary_transaction_lock(d_), 0) << "transactions lock whatever the mode";
  EXPECT_EQ(dictionary_transaction_unlock(d_), 0);
  EXPECT_EQ(dictionary_readonly(d_, 0), 0);
  EXPECT_EQ(d_->locked, 1);
  EXPECT_TRUE(storeWaitsForOtherThread(d_, std::chrono::milliseconds(100))) << "locking on again";
  EXPECT_EQ(orderedKeys(d_), (std::vector<std::string>{"a", "b"}));
}

TEST_F(Dictionary, WalksRunInOrderAndMayCallBack) {
  for (const char *key : {"x", "y", "z"}) dictionary_appendlong(d_, k(key), 1);
  struct Walk {
    t_dictionary *d;
    std::vector<std::string> seen;
  } walk{d_, {}};
  // The plus turns the lambda into a plain function pointer, which works only without captures.
  // That is why the dictionary and the results travel through the walk argument.
  dictionary_funall(d_, fn(+[](t_dictionary_entry *e, Walk *w) {
                      t_atom value;
                      dictionary_entry_getvalue(e, &value);
                      w->seen.push_back(std::string(dictionary_entry_getkey(e)->s_name) + "=" +
                                        std::to_string(atom_getlong(&value)));
                      // The recursive mutex lets a callback use the dictionary.
                      t_atom_long n = 0;
                      dictionary_getlong(w->d, dictionary_entry_getkey(e), &n);
                      // The old value was noted before this store, so seen shows 1 for the three
                      // keys while "z" reads 2 afterwards. The store replaces in place, so the
                      // walk does not meet the key again at the end.
                      dictionary_appendlong(w->d, dictionary_entry_getkey(e), n + 1);
                      return (void *)nullptr;
                    }),
                    &walk);
  EXPECT_EQ(walk.seen, (std::vector<std::string>{"x=1", "y=1", "z=1"}));
  t_atom_long n = 0;
  dictionary_getlong(d_, k("z"), &n);
  EXPECT_EQ(n, 2);
}

// The keys a reading walk sees, in order.
long noteKey(t_dictionary_entry *e, void *keys) {
  static_cast<std::vector<std::string> *>(keys)->push_back(dictionary_entry_getkey(e)->s_name);
  return 0;
}

TEST_F(Dictionary, AReadingWalkSkipsWhatARunningWalkRemoved) {
  struct Mode {
    const char *name;
    long readonly;
  };
  // Both modes are run because a read-only dictionary takes no lock, and the emptied entry has to
  // be passed over in either case.
  for (const Mode &mode : {Mode{"locking", 0}, Mode{"read-only", 1}}) {
    SCOPED_TRACE(mode.name);
    t_dictionary *d = dictionary_new();
    dictionary_readonly(d, mode.readonly);
    for (const char *key : {"x", "y", "z"}) dictionary_appendlong(d, k(key), 1);
    struct Walk {
      t_dictionary *d;
      std::vector<std::string> inside;
    } walk{d, {}};
    // Removed while the walk stands on "x", "y" stays linked, emptied, until the walk ends.
    dictionary_funall(d, fn(+[](t_dictionary_entry *e, Walk *w) {
                        // Acts only while the walk stands on "x": it removes the entry that would
                        // come next and starts a reading walk inside the running one. That inner
                        // walk has to step over the emptied "y" and still reach "z".
                        if (dictionary_entry_getkey(e) != gensym("x")) return (void *)nullptr;
                        dictionary_deleteentry(w->d, gensym("y"));
                        zel::dictionary::eachEntryReading(w->d, noteKey, &w->inside);
                        return (void *)nullptr;
                      }),
                      &walk);
    EXPECT_EQ(walk.inside, (std::vector<std::string>{"x", "z"}));
    std::vector<std::string> after;
    // Run again after the outer walk has ended, when the emptied entry may be gone for real; the
    // keys must read the same.
    zel::dictionary::eachEntryReading(d, noteKey, &after);
    EXPECT_EQ(after, (std::vector<std::string>{"x", "z"}));
    freeobject(&d->ob);
  }
}

TEST_F(Dictionary, EntryValuesExpandArraysAndConvertTexts) {
  t_atom atoms[2] = {objAtom(string_new("t")), L(2)};
  dictionary_appendatoms(d_, k("list"), 2, atoms);
  dictionary_appendstring(d_, k("single"), "s");
  std::vector<std::string> seen;
  dictionary_funall(d_, fn(+[](t_dictionary_entry *e, std::vector<std::string> *out) {
                      long count = 0;
                      t_atom *values = nullptr;
                      // An array gives its elements and a single value gives a count of 1, so the
                      // callback needs no case for either. The texts come out as symbols, and the
                      // entry itself is changed, as the check on "single" shows.
                      dictionary_entry_getvalues(e, &count, &values);
                      std::string line = dictionary_entry_getkey(e)->s_name;
                      for (long i = 0; i < count; ++i) line += std::string(" ") + atom_string(values + i);
                      out->push_back(line);
                      return (void *)nullptr;
                    }),
                    &seen);
  EXPECT_EQ(seen, (std::vector<std::string>{"list t 2", "single s"}));
  EXPECT_EQ(stored(d_, "single").a_type, atomtype_sym);
}

TEST_F(Dictionary, TableClientsHearOfStoresRemovalsAndTheEnd) {
  Probe *client = newProbe("client");
  // The client listens to the table and not to the dictionary, so the table has to exist before
  // the first store; tableOf sees to that.
  ASSERT_EQ(object_attach_byptr_register(client, zel::dictionary::tableOf(d_), gensym("nobox")), 0);
  dictionary_appendlong(d_, k("a"), 1);
  dictionary_appendlong(d_, k("a"), 2);
  dictionary_appendlong(d_, k("b"), 3);
  dictionary_deleteentry(d_, k("a"));
  dictionary_chuckentry(d_, k("b"));
  dictionary_clear(d_);
  // A replacement is reported with the same hashtab_entry_new as a first store, so "a" appears
  // twice. Chucking is reported like a deletion, so a client cannot conclude from
  // hashtab_entry_free that the value was freed. The clear drops the whole table, which ends the
  // client's attachment to it.
  EXPECT_EQ(events(), (std::vector<std::string>{"client got hashtab_entry_new a", "client got hashtab_entry_new a",
                                                "client got hashtab_entry_new b", "client got hashtab_entry_free a",
                                                "client got hashtab_entry_free b", "client got hashtab_free",
                                                // and the old table goes
                                                "client got willfree", "client got free"}));
  freeobject(ob(client));
}

TEST_F(Dictionary, PrototypesAreKeptByTheirClass) {
  t_class *c = class_new("dicttest_proto", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  // The first call makes the prototype and keeps it with the class under "prototype"; the second
  // gives the same pointer back. The caller does not own it, so the test frees the class and not
  // p.
  t_dictionary *p = dictionary_prototypefromclass(c);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(dictionary_prototypefromclass(c), p);
  EXPECT_EQ(p->locked, 0) << "read-only";
  EXPECT_EQ(class_extra_lookup(c, gensym("prototype")), p);
  EXPECT_EQ(dictionary_prototypefromclass(nullptr), nullptr);
  class_free(c);
}

TEST_F(Dictionary, NullArgumentsAreRefused) {
  t_atom a = L(1);
  // The answer to a null dictionary depends on the call: stores, reads and the clear give -1, the
  // key test and the count give 0, and the clone gives null.
  EXPECT_EQ(dictionary_appendatom(nullptr, k("a"), &a), -1);
  EXPECT_EQ(dictionary_getatom(nullptr, k("a"), &a), -1);
  EXPECT_EQ(dictionary_hasentry(nullptr, k("a")), 0);
  EXPECT_EQ(dictionary_getentrycount(nullptr), 0);
  EXPECT_EQ(dictionary_clear(nullptr), -1);
  EXPECT_EQ(dictionary_clone(nullptr), nullptr);
  EXPECT_EQ(dictionary_getlong(d_, k("a"), nullptr), -1);
  EXPECT_EQ(dictionary_getobject_ext(d_, k("a"), 1, nullptr), -1);
}

TEST_F(Dictionary, TheClassAnswersBySelector) {
  ASSERT_NE(class_findbyname(gensym("nobox"), gensym("dictionary")), nullptr);
  ASSERT_NE(class_findbyname(gensym("nobox"), gensym("dictionary_entry")), nullptr);
  auto *d = static_cast<t_dictionary *>(object_new(gensym("nobox"), gensym("dictionary")));
  ASSERT_NE(d, nullptr);
  // Arguments and results of a call by selector travel as pointers, so the 5 is cast on its way in
  // and the count on its way out.
  object_method(d, gensym("appendlong"), k("n"), (void *)5);
  EXPECT_EQ((t_atom_long)object_method(d, gensym("getentrycount")), 1);
  auto *copy = reinterpret_cast<t_dictionary *>(object_clone(reinterpret_cast<t_object *>(d)));
  ASSERT_NE(copy, nullptr);
  t_atom_long n = 0;
  EXPECT_EQ(dictionary_getlong(copy, k("n"), &n), 0);
  EXPECT_EQ(n, 5);
  t_atom a = objAtom(d);
  EXPECT_TRUE(atomisdictionary(&a));
  freeobject(reinterpret_cast<t_object *>(copy));
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(Dictionary, BlobsThroughTheJsonClasses) {
  dictionary_appendlong(d_, k("old"), 1);
  dictionary_appendlong(d_, k("older"), 2);
  t_handle blob = nullptr;
  EXPECT_EQ(dictionary_serializeblob(d_, &blob), 0);
  ASSERT_NE(blob, nullptr);
  EXPECT_STREQ(*blob, "{\n\t\"old\" : 1,\n\t\"older\" : 2\n}\n");
  sysmem_freehandle(blob);
  // Three outcomes have to be kept apart. Valid JSON that is no dictionary returns 0 and changes
  // nothing, a dictionary replaces the old keys, and text that cannot be read returns -1 and
  // leaves the one key "a" in place. A result of 0 therefore does not prove that anything was
  // loaded.
  EXPECT_EQ(dictionary_deserializeblob(d_, 0, "[1]"), 0);
  EXPECT_EQ(orderedKeys(d_), (std::vector<std::string>{"old", "older"})) << "not a dictionary: unchanged";
  EXPECT_EQ(dictionary_deserializeblob(d_, 0, "{\"a\":1}"), 0);
  EXPECT_EQ(orderedKeys(d_), (std::vector<std::string>{"a"}));
  EXPECT_EQ(dictionary_deserializeblob(d_, 0, "junk"), -1);
  EXPECT_EQ(dictionary_getentrycount(d_), 1);
}

}  // namespace
