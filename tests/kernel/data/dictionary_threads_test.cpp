// Two threads sharing one dictionary: every call takes the recursive mutex,
// so stores, replacements, converting reads, removals and walks interleave
// without tearing, and a transaction groups several calls into one step.
// Run under ThreadSanitizer to check the locking.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "kernel/data/dictionary_internal.h"
#include "tests/kernel/data/dictionary_testing.h"
#include "zel/host/dictionary.h"

namespace {

using namespace zel::test;

constexpr int kRounds = 2000;

t_symbol *k(const std::string &name) { return gensym(name.c_str()); }

// One round of a thread's work; `tag` tells the two threads apart.
void round(t_dictionary *d, int i, t_atom_long tag) {
  // Read, change, store as one step.
  dictionary_transaction_lock(d);
  t_atom_long n = 0;
  dictionary_getlong(d, k("counter"), &n);
  dictionary_appendlong(d, k("counter"), n + 1);
  dictionary_transaction_unlock(d);

  // Replacing a shared key; the list is replaced whole, so readers see three
  // atoms of one writer.
  t_atom list[3] = {L(tag), L(tag), L(tag)};
  dictionary_appendatoms(d, k("list"), 3, list);
  dictionary_appendstring(d, k("text"), tag == 1 ? "one" : "two");
  t_atom a;
  dictionary_getatom(d, k("text"), &a);
  ASSERT_EQ(a.a_type, atomtype_sym);

  dictionary_transaction_lock(d);
  long count = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(dictionary_getatoms(d, k("list"), &count, &atoms), 0);
  ASSERT_EQ(count, 3);
  ASSERT_EQ(atoms[0].a_w.w_long, atoms[2].a_w.w_long);
  dictionary_transaction_unlock(d);

  // Keys of one's own come and go; the other thread walks over them.
  t_symbol *own = k("own" + std::to_string(tag) + "_" + std::to_string(i % 8));
  if (dictionary_hasentry(d, own))
    dictionary_deleteentry(d, own);
  else
    dictionary_appendobject(d, own, ob(newCounted()));
  if (i % 64 == 0) {
    long seen = 0;
    dictionary_funall(d, fn(+[](t_dictionary_entry *, long *c) {
                        ++*c;
                        return (void *)nullptr;
                      }),
                      &seen);
    ASSERT_GE(seen, 3);
    t_dictionary *copy = dictionary_clone(d);
    freeobject(reinterpret_cast<t_object *>(copy));
  }
}

class DictionaryThreads : public ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    string_initclass();
    countedClass();
  }
};

// Runs the rounds on two threads and checks what they leave; frees d.
void shareBetweenTwoThreads(t_dictionary *d) {
  dictionary_appendlong(d, k("counter"), 0);
  auto work = [d](t_atom_long tag) {
    for (int i = 0; i < kRounds; ++i) {
      round(d, i, tag);
      if (testing::Test::HasFatalFailure()) return;
    }
  };
  std::thread a(work, 1), b(work, 2);
  a.join();
  b.join();
  t_atom_long n = 0;
  EXPECT_EQ(dictionary_getlong(d, k("counter"), &n), 0);
  EXPECT_EQ(n, 2 * kRounds);
  // Each thread leaves every one of its keys as it found it: kRounds is a
  // multiple of 16, so each key was added and removed equally often.
  EXPECT_EQ(dictionary_getentrycount(d), 3);
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(DictionaryThreads, TheRecursiveMutexHoldsUnderTwoThreads) { shareBetweenTwoThreads(dictionary_new()); }

// A dictionary made with room for some keys keeps its records, and the
// locks of its table's slot lists and of its order list, in one block: with
// fewer keys than the threads store, as many, or more, it holds the same.
TEST_F(DictionaryThreads, ADictionaryMadeWithRoomHoldsUnderTwoThreads) {
  for (t_atom_long room : {1, 4, 19, 40}) {
    SCOPED_TRACE(room);
    shareBetweenTwoThreads(zel::dictionary::newWithRoom(room));
    if (HasFatalFailure()) return;
  }
}

}  // namespace
