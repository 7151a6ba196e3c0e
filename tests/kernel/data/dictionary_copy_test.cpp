#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/atomarray_internal.h"
#include "kernel/data/dictionary_internal.h"
#include "kernel/data/hashtab_internal.h"
#include "tests/kernel/data/dictionary_testing.h"
#include "tests/support/log_capture.h"

namespace {

using namespace zel::test;

t_symbol *k(const std::string &name) { return gensym(name.c_str()); }
t_object *asObject(t_dictionary *d) { return reinterpret_cast<t_object *>(d); }

std::vector<std::string> orderedKeys(t_dictionary *d) {
  long count = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(d, &count, &keys);
  std::vector<std::string> out;
  for (long i = 0; i < count; ++i) out.push_back(keys[i]->s_name);
  dictionary_freekeys(d, count, keys);
  return out;
}

t_atom_long longOf(t_dictionary *d, const char *key) {
  t_atom_long n = -999;
  dictionary_getlong(d, k(key), &n);
  return n;
}

t_object *objectOf(t_dictionary *d, const char *key) {
  t_object *o = nullptr;
  dictionary_getobject_ext(d, k(key), 0, &o);
  return o;
}

t_atom_long flagsOf(t_dictionary *d, const char *key) {
  t_dictionary_entry *e = zel::dictionary::findEntry(d, k(key));
  return e ? e->flags : -1;
}

// A source holding every kind the copy rule tells apart: owned objects,
// references of both kinds, a non-clonable object, nested values, plain ones.
class DictionaryCopy : public ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    string_initclass();
    source_ = dictionary_new_hashsize(17);
    owned_ = newCounted();
    ref_ = newCounted();
    data_ = newCounted();
    opaque_ = newOpaque();
    inList_ = newCounted();
    dictionary_appendlong(source_, k("n"), 1);
    dictionary_appendobject(source_, k("owned"), ob(owned_));
    dictionary_appendobject_flags(source_, k("ref"), ob(ref_), ownflag_reference);
    dictionary_appendobject_flags(source_, k("data"), ob(data_), ownflag_data);
    dictionary_appendobject(source_, k("opaque"), ob(opaque_));
    dictionary_appendstring(source_, k("text"), "words");
    t_atom list[2] = {objAtom(inList_), L(2)};
    dictionary_appendatoms(source_, k("list"), 2, list);
    t_dictionary *sub = dictionary_new();
    dictionary_appendlong(sub, k("deep"), 3);
    dictionary_appenddictionary(source_, k("sub"), asObject(sub));
  }
  void TearDown() override {
    if (source_) freeobject(asObject(source_));
    // References are never the dictionaries' to free.
    EXPECT_EQ(freesOf(ref_), 0);
    EXPECT_EQ(freesOf(data_), 0);
    freeobject(ob(ref_));
    freeobject(ob(data_));
    ValuesTest::TearDown();
  }

  t_dictionary *source_ = nullptr;
  Counted *owned_, *ref_, *data_, *opaque_, *inList_;
};

// Whether the dictionary orders its keys as a table of 17 slots does, and
// not as the default 59: told by a few dozen more keys, taken out again.
bool hasSlotsOf17(t_dictionary *d) {
  std::vector<t_symbol *> more;
  for (int i = 0; i < 40; ++i) more.push_back(gensym(("slotprobe" + std::to_string(i)).c_str()));
  for (t_symbol *key : more) dictionary_appendlong(d, key, 0);
  const std::vector<std::string> seventeen = tableKeysWithSlots(d, 17);
  const bool apart = seventeen != tableKeysWithSlots(d, 59);
  EXPECT_TRUE(apart) << "the keys tell the two slot counts apart";
  const bool same = tableKeys(d) == seventeen;
  for (t_symbol *key : more) dictionary_deleteentry(d, key);
  return apart && same;
}

TEST_F(DictionaryCopy, CloneClonesObjectsAndKeepsReferences) {
  LogCapture log;
  t_dictionary *copy = dictionary_clone(source_);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(orderedKeys(copy), orderedKeys(source_));
  EXPECT_TRUE(hasSlotsOf17(copy)) << "the source's slot count";
  EXPECT_EQ(longOf(copy, "n"), 1);

  auto *ownedClone = asCounted(objectOf(copy, "owned"));
  ASSERT_NE(ownedClone, owned_);
  EXPECT_EQ(ownedClone->clonedFrom, owned_->id);
  EXPECT_EQ(flagsOf(copy, "owned"), 0);
  EXPECT_EQ(objectOf(copy, "ref"), ob(ref_));
  EXPECT_EQ(flagsOf(copy, "ref"), ownflag_reference);
  EXPECT_EQ(objectOf(copy, "data"), ob(data_));
  EXPECT_EQ(flagsOf(copy, "data"), ownflag_data);
  EXPECT_EQ(objectOf(copy, "opaque"), nullptr);
  EXPECT_NE(log.take().find("dictionary_clone_cb: non-clonable entity for key opaque; class is opaque"),
            std::string::npos);

  // Nested values are deep copies.
  t_object *text = objectOf(copy, "text");
  EXPECT_NE(text, objectOf(source_, "text"));
  EXPECT_EQ(dictionary_entryisstring(copy, k("text")), 1);
  long count = 0;
  t_atom *list = nullptr;
  dictionary_getatoms(copy, k("list"), &count, &list);
  ASSERT_EQ(count, 2);
  auto *listClone = asCounted(static_cast<t_object *>(atom_getobj(list)));
  EXPECT_EQ(listClone->clonedFrom, inList_->id);
  t_object *sub = nullptr;
  dictionary_getdictionary(copy, k("sub"), &sub);
  ASSERT_NE(sub, nullptr);
  EXPECT_NE(sub, objectOf(source_, "sub"));
  EXPECT_EQ(longOf(reinterpret_cast<t_dictionary *>(sub), "deep"), 3);

  long ownedCloneId = ownedClone->id, listCloneId = listClone->id;
  freeobject(asObject(copy));
  EXPECT_EQ(freesOf(ownedCloneId), 1);
  EXPECT_EQ(freesOf(listCloneId), 1);
  EXPECT_EQ(freesOf(owned_), 0) << "the source's objects stay";
  freeobject(asObject(source_));
  source_ = nullptr;
  EXPECT_EQ(freesOf(owned_), 1);
  EXPECT_EQ(freesOf(opaque_), 1);
  EXPECT_EQ(freesOf(inList_), 1);
}

TEST_F(DictionaryCopy, CloneToExistingClearsTheTargetAndTakesTheSlotCount) {
  t_dictionary *target = dictionary_new();
  Counted *old = newCounted();
  dictionary_appendobject(target, k("gone"), ob(old));
  EXPECT_EQ(dictionary_clone_to_existing(source_, target), 0);
  EXPECT_EQ(freesOf(old), 1);
  EXPECT_TRUE(hasSlotsOf17(target));
  EXPECT_EQ(orderedKeys(target), orderedKeys(source_));
  EXPECT_EQ(dictionary_clone_to_existing(source_, source_), -1);
  EXPECT_EQ(dictionary_clone_to_existing(nullptr, target), -1);
  freeobject(asObject(target));
}

TEST_F(DictionaryCopy, CopyReplacesInPlaceAndAppendsInSourceOrder) {
  t_dictionary *target = dictionary_new();
  dictionary_appendlong(target, k("first"), 0);
  dictionary_appendlong(target, k("sub"), 0);
  dictionary_appendlong(target, k("n"), 0);
  EXPECT_EQ(dictionary_copy_to_existing(source_, target), 0);
  EXPECT_EQ(orderedKeys(target), (std::vector<std::string>{"first", "sub", "n", "owned", "ref", "data", "opaque",
                                                            "text", "list"}));
  EXPECT_EQ(longOf(target, "n"), 1);
  EXPECT_EQ(dictionary_entryisdictionary(target, k("sub")), 1);
  EXPECT_EQ(dictionary_merge_to_existing(source_, target), 0);
  EXPECT_EQ(dictionary_getentrycount(target), 9);
  EXPECT_EQ(dictionary_copy_to_existing(target, target), -1);
  freeobject(asObject(target));
}

TEST_F(DictionaryCopy, UniqueNeverReplacesNonUniqueNeverAdds) {
  t_dictionary *target = dictionary_new();
  dictionary_appendlong(target, k("n"), 7);
  dictionary_appendlong(target, k("mine"), 8);
  EXPECT_EQ(dictionary_copyunique(target, source_), 0);
  EXPECT_EQ(longOf(target, "n"), 7);
  EXPECT_EQ(dictionary_getentrycount(target), 9);

  t_dictionary *narrow = dictionary_new();
  dictionary_appendlong(narrow, k("n"), 7);
  dictionary_appendlong(narrow, k("mine"), 8);
  EXPECT_EQ(dictionary_copy_nonunique_to_existing(source_, narrow), 0);
  EXPECT_EQ(orderedKeys(narrow), (std::vector<std::string>{"n", "mine"}));
  EXPECT_EQ(longOf(narrow, "n"), 1);

  t_dictionary *opaque = dictionary_new();
  LogCapture log;
  dictionary_copyunique(opaque, source_);
  EXPECT_NE(log.take().find("dictionary_copyunique_cb: non-clonable entity for key opaque; class is opaque"),
            std::string::npos);
  for (t_dictionary *d : {target, narrow, opaque}) freeobject(asObject(d));
}

TEST_F(DictionaryCopy, CopyEntriesTakesOnlyTheListedKeys) {
  t_dictionary *target = dictionary_new();
  t_symbol *keys[] = {k("ref"), k("n"), k("absent"), nullptr};
  EXPECT_EQ(dictionary_copyentries(source_, target, keys), 0);
  EXPECT_EQ(orderedKeys(target), (std::vector<std::string>{"n", "ref"})) << "in the source's order";
  EXPECT_EQ(objectOf(target, "ref"), ob(ref_));
  EXPECT_EQ(dictionary_copyentries(source_, target, nullptr), 0);
  EXPECT_EQ(dictionary_getentrycount(target), 2);
  freeobject(asObject(target));
}

}  // namespace
