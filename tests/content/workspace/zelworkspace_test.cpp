// The workspace store: the global made on first use and kept by "zel",
// restore nesting, data by client name, clients and the quit notices.

#include <gtest/gtest.h>

#include <string>

#include "content/workspace/zelworkspace.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/tools/textfield_testing.h"

namespace {

// Exercises the one global workspace store in a kernel environment set up for the whole test
// program. The store outlives a single test, so SetUp fetches it and TearDown removes the shared
// data names and zeroes the restore count. Dictionaries go in through zelworkspace_adddata and are
// then the store's to free, which is why the tests do not free them. Several checks read the
// store's fields directly to see keys, counts and flags that the functions do not report.
const auto *const g_env =
    ::testing::AddGlobalTestEnvironment(new zel::test::KernelEnvironment(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2));

class Zelworkspace : public ::testing::Test {
 protected:
  void SetUp() override {
    zel::test::setAutofixwidthPreference(0);  // makes a stand-in "zel" when there is none
    // This has to follow the call above: the store is kept by the object that the symbol "zel"
    // points to.
    store_ = zelworkspace_getglobal();
    ASSERT_NE(store_, nullptr);
  }
  void TearDown() override {
    // Names the test did not use are removed too, so removing an absent name has to be accepted.
    for (const char *name : {"a", "b", "patcher"}) zelworkspace_removedata(store_, gensym(name));
    // Set directly because the restore test ends with one start still open.
    store_->restorecount = 0;
  }
  // The caller owns the result until it passes it to zelworkspace_adddata.
  static t_dictionary *dictWith(const char *key, long value) {
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym(key), value);
    return d;
  }
  // Borrowed from the global and not freed by the fixture.
  t_zelworkspace *store_ = nullptr;
};

TEST_F(Zelworkspace, TheGlobalIsKeptByZelUnderWorkspace) {
  EXPECT_EQ(zelworkspace_getglobal(), store_);
  t_object *kept = nullptr;
  ASSERT_EQ(object_obex_lookup(gensym("zel")->s_thing, gensym("workspace"), &kept), KERR_NONE);
  EXPECT_EQ(kept, &store_->ob);
  EXPECT_EQ(object_classname(&store_->ob), gensym("zelworkspace"));
}

TEST_F(Zelworkspace, TheQuitTaskFreesTheStoreAndClearsTheGlobal) {
  // This entry tells the old store from the new one later. Comparing pointers would not do, since
  // a new store could be allocated at the old address.
  zelworkspace_adddata(store_, gensym("a"), dictWith("x", 1));
  // From here store_ points to a freed store and must not be used until it is set again at the
  // end.
  quittask_exec();
  t_object *kept = nullptr;
  EXPECT_NE(object_obex_lookup(gensym("zel")->s_thing, gensym("workspace"), &kept), KERR_NONE);
  t_zelworkspace *next = zelworkspace_getglobal();
  ASSERT_NE(next, nullptr);
  t_dictionary *d = nullptr;
  EXPECT_NE(zelworkspace_getdata(next, gensym("a"), &d), KERR_NONE);
  EXPECT_EQ(d, nullptr);
  // TearDown works through store_, so it needs the live store.
  store_ = next;
}

TEST_F(Zelworkspace, RestoresNestAndAnUnpairedEndStaysAtZero) {
  // A marker that shows the query writes 0 to its optional output, outside a restore and inside
  // one alike.
  char mark = 7;
  EXPECT_EQ(zelworkspace_inside_restore(store_, &mark), 0);
  EXPECT_EQ(mark, 0);
  zelworkspace_set_inside_restore(store_, 1);
  zelworkspace_set_inside_restore(store_, 1);
  zelworkspace_set_inside_restore(store_, 0);
  // Two starts and one end leave the count at 1, so this still reads as inside; the next end
  // brings it to 0.
  EXPECT_EQ(zelworkspace_inside_restore(store_, nullptr), 1);
  zelworkspace_set_inside_restore(store_, 0);
  EXPECT_EQ(zelworkspace_inside_restore(store_, nullptr), 0);
  // Ends without a start must not make later restores read as outside.
  zelworkspace_set_inside_restore(store_, 0);
  zelworkspace_set_inside_restore(store_, 0);
  // With a count allowed below zero, the two spare ends would give -2 and this start -1. Held at
  // zero, it gives 1.
  zelworkspace_set_inside_restore(store_, 1);
  mark = 7;
  EXPECT_EQ(zelworkspace_inside_restore(store_, &mark), 1);
  EXPECT_EQ(mark, 0);
}

TEST_F(Zelworkspace, DataAddedTwiceKeepsTheSecondUnderItsKey) {
  t_dictionary *first = dictWith("n", 1), *second = dictWith("n", 2);
  EXPECT_EQ(zelworkspace_adddata(store_, gensym("patcher"), first), KERR_NONE);
  EXPECT_EQ(zelworkspace_adddata(store_, gensym("patcher"), second), KERR_NONE);
  EXPECT_EQ(dictionary_getentrycount(store_->data), 1);
  EXPECT_EQ(dictionary_hasentry(store_->data, gensym("zelworkspacedata-patcher")), 1);
  t_dictionary *got = nullptr;
  ASSERT_EQ(zelworkspace_getdata(store_, gensym("patcher"), &got), KERR_NONE);
  // The same pointer comes back, so the store keeps the dictionary itself and not a copy. The
  // first one must not be touched after being replaced.
  EXPECT_EQ(got, second);
  t_atom_long n = 0;
  dictionary_getlong(got, gensym("n"), &n);
  EXPECT_EQ(n, 2);
}

// The sanitizer build shows a stored dictionary freed by being stored again.
TEST_F(Zelworkspace, StoringTheStoredDictionaryAgainKeepsItAlive) {
  t_dictionary *d = dictWith("n", 5);
  zelworkspace_adddata(store_, gensym("a"), d);
  // A replacement that freed the old value first would free d itself here; reading n afterwards
  // touches that memory.
  EXPECT_EQ(zelworkspace_adddata(store_, gensym("a"), d), KERR_NONE);
  t_dictionary *got = nullptr;
  ASSERT_EQ(zelworkspace_getdata(store_, gensym("a"), &got), KERR_NONE);
  EXPECT_EQ(got, d);
  t_atom_long n = 0;
  EXPECT_EQ(dictionary_getlong(got, gensym("n"), &n), KERR_NONE);
  EXPECT_EQ(n, 5);
}

TEST_F(Zelworkspace, KeysAreCutTo127CharactersSoLongNamesMayShareOne) {
  const std::string stem(150, 'p');
  t_symbol *one = gensym((stem + "one").c_str()), *two = gensym((stem + "two").c_str());
  zelworkspace_adddata(store_, one, dictWith("n", 1));
  // The prefix takes 17 characters, which leaves 110 for the name. Both names begin with 150 p's,
  // so their differing ends fall outside the key.
  const std::string key = ("zelworkspacedata-" + stem).substr(0, 127);
  EXPECT_EQ(dictionary_hasentry(store_->data, gensym(key.c_str())), 1);
  zelworkspace_adddata(store_, two, dictWith("n", 2));
  t_dictionary *got = nullptr;
  ASSERT_EQ(zelworkspace_getdata(store_, one, &got), KERR_NONE);
  t_atom_long n = 0;
  dictionary_getlong(got, gensym("n"), &n);
  EXPECT_EQ(n, 2);
  // Removing by the first name drops what was stored under the second. TearDown does not know
  // these names, so the entry has to go here.
  zelworkspace_removedata(store_, one);
  EXPECT_EQ(dictionary_getentrycount(store_->data), 0);
}

TEST_F(Zelworkspace, GetdataAnswersNoneOrMinusOneAndRemovedataFrees) {
  EXPECT_EQ(zelworkspace_getdata(store_, gensym("a"), nullptr), KERR_GENERIC);
  // A non-null start value, so the failed lookup is seen to write null.
  t_dictionary *got = reinterpret_cast<t_dictionary *>(store_);
  EXPECT_NE(zelworkspace_getdata(store_, gensym("a"), &got), KERR_NONE);
  EXPECT_EQ(got, nullptr);
  zelworkspace_adddata(store_, gensym("a"), dictWith("n", 1));
  EXPECT_EQ(zelworkspace_getdata(store_, gensym("a"), &got), KERR_NONE);
  EXPECT_NE(got, nullptr);
  // Counted after the dictionary is stored, so the drop below comes from the removal.
  const long long before = zel::sysmem::liveAllocations();
  zelworkspace_removedata(store_, gensym("a"));
  EXPECT_LT(zel::sysmem::liveAllocations(), before);
  EXPECT_NE(zelworkspace_getdata(store_, gensym("a"), &got), KERR_NONE);
  EXPECT_EQ(got, nullptr);
}

TEST_F(Zelworkspace, NoObjectIsEverAClient) {
  t_object *client = reinterpret_cast<t_object *>(dictionary_new());
  EXPECT_EQ(zelworkspace_hasclient(store_, client), 0);
  // Adding answers KERR_NONE yet records nothing, so the object stays the test's own to free.
  EXPECT_EQ(zelworkspace_addclient(store_, client), KERR_NONE);
  zelworkspace_notifychange(store_, client);
  EXPECT_EQ(zelworkspace_hasclient(store_, client), 0);
  zelworkspace_removeclient(store_, client);
  zelworkspace_removeclient_sync(store_, client);
  EXPECT_EQ(zelworkspace_hasclient(store_, client), 0);
  freeobject(client);
}

TEST_F(Zelworkspace, TheQuittingFlagFollowsTheQuitSequence) {
  EXPECT_EQ(store_->quitting, 0);
  zelworkspace_notifymightquit(store_);
  EXPECT_EQ(store_->quitting, 1);
  // The flag marks the time between the question and its answer: going ahead clears it just as
  // cancelling does.
  zelworkspace_notifywillquit(store_);
  EXPECT_EQ(store_->quitting, 0);
  zelworkspace_notifymightquit(store_);
  zelworkspace_notifyquitcancelled(store_);
  EXPECT_EQ(store_->quitting, 0);
}

}  // namespace
