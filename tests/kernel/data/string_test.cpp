/*
 * Exercises the string object: how it takes, grows, replaces, copies and gives up its text, and
 * how it turns into atoms, blobs and symbols. The tests read the text through text() and the
 * length, capacity, flags and lock straight from the record, so they pin block sizes as well as
 * contents. Capacity counts the nul, length does not. A test frees the strings it made through a
 * cast to t_object, except those that string_toatom has consumed. Locking is checked for clones,
 * for a writer under its own lock and for several threads at once.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kernel/data/string_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/support/log_capture.h"
#include "tests/kernel/data/dictionary_testing.h"

namespace {

using namespace zel::test;

class String : public ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    // Atom tests of other files install stand-in hooks; put ours back.
    string_initclass();
  }
};

t_object *asObject(t_string *x) { return reinterpret_cast<t_object *>(x); }

// Spells a missing text as a word of its own, so a string without text differs from one with empty
// text and no std::string is built from a null pointer. It reads through string_getptr, so it must
// not run while the thread holds the string's write lock.
std::string text(t_string *x) {
  const char *p = string_getptr(x);
  return p ? p : "<null>";
}

// The count is in bytes, and both 0 and a negative count take the whole text. The capacity is the
// bytes asked for plus one: a count of 3 gives 4.
TEST_F(String, NewTakesTheTextWithRoomForItsNul) {
  struct Row {
    const char *text;
    t_atom_long n;
    const char *held;
    t_atom_long length, capacity;
  } rows[] = {
      {"hello", 0, "hello", 5, 6},
      {"hello", 3, "hel", 3, 4},
      {"", 0, "", 0, 1},
      // A count past the text's end stops at its nul; the block keeps the size asked for.
      {"hi", 10, "hi", 2, 11},
      {"whole", -4, "whole", 5, 6},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.text) + " " + std::to_string(r.n));
    t_string *x = string_new_fromcstring(r.text, r.n);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(text(x), r.held);
    EXPECT_EQ(x->length, r.length);
    EXPECT_EQ(x->capacity, r.capacity);
    EXPECT_EQ(x->flags, 0);
    EXPECT_EQ(x->lock, nullptr);
    freeobject(asObject(x));
  }
}

// A string made with its text in its own block: the same lengths and
// capacities as string_new_fromcstring, and every way of growing, replacing
// or dropping the text leaves a string that reads right and frees cleanly
// (the sanitizer builds catch a freed record's text).
TEST_F(String, TextInTheRecordsBlockMovesOutWhenChanged) {
  struct Row {
    const char *name;
    void (*change)(t_string *);
    const char *held;
  } rows[] = {
      {"kept", [](t_string *) {}, "caf\xC3\xA9"},
      {"append", [](t_string *x) { string_append(x, " au lait"); }, "caf\xC3\xA9 au lait"},
      {"own text", [](t_string *x) { string_append(x, string_getptr(x)); }, "caf\xC3\xA9" "caf\xC3\xA9"},
      {"reserve", [](t_string *x) { string_reserve(x, 64); }, "caf\xC3\xA9"},
      {"set text", [](t_string *x) { string_setvaluetext(x, "tea"); }, "tea"},
      {"set ptr",
       [](t_string *x) {
         // Four bytes hold the new text and its nul. The block passes to the string, so nothing
         // here frees it.
         auto *block = static_cast<char *>(sysmem_newptr(4));
         std::strcpy(block, "tea");
         string_setptr(x, block);
       },
       "tea"},
      {"own ptr", [](t_string *x) { string_setptr(x, const_cast<char *>(string_getptr(x))); }, "caf\xC3\xA9"},
      {"clear", [](t_string *x) { string_clear(x); }, ""},
      {"chop", [](t_string *x) { string_chop(x, 2); }, "caf"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    // The fifth byte ends the two-byte accented letter, so the count leaves the exclamation mark
    // out. The chop of 2 takes both bytes of that letter.
    t_string *x = zel::string::newWithText("caf\xC3\xA9!", 5);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->length, 5);
    EXPECT_EQ(x->capacity, 6);
    EXPECT_TRUE(zel::string::isKernelString(asObject(x)));
    r.change(x);
    EXPECT_EQ(text(x), r.held);
    t_string *copy = string_clone(x);
    EXPECT_EQ(text(copy), r.held);
    freeobject(asObject(copy));
    freeobject(asObject(x));
  }
  // A nul inside the count ends the text, as it does for string_new_fromcstring.
  t_string *x = zel::string::newWithText("ab\0cd", 5);
  EXPECT_EQ(text(x), "ab");
  EXPECT_EQ(x->length, 2);
  EXPECT_EQ(x->capacity, 6);
  freeobject(asObject(x));
}

TEST_F(String, WithoutTextUntilTheFirstAppend) {
  t_string *x = string_new(nullptr);
  EXPECT_EQ(string_getptr(x), nullptr);
  EXPECT_EQ(x->length, 0);
  EXPECT_EQ(x->capacity, 0);
  string_append(x, "abc");
  EXPECT_EQ(text(x), "abc");
  // The old capacity of 0, plus 3 appended bytes, plus 512. No separate byte is added for the nul,
  // which sits in the slack.
  EXPECT_EQ(x->capacity, 3 + 512);
  freeobject(asObject(x));
}

TEST_F(String, AppendGrowsByTheAppendedSizePlus512OnTheOldCapacity) {
  t_string *empty = string_new("");
  EXPECT_EQ(empty->capacity, 1);
  string_append(empty, "x");
  EXPECT_EQ(empty->capacity, 1 + 1 + 512);
  freeobject(asObject(empty));

  t_string *x = string_new("0123456789");
  ASSERT_EQ(x->capacity, 11);
  string_append(x, "a");
  // 11 + 1 + 512 = 524. The text is now 11 bytes long, so 512 more make 523, and with the nul the
  // block is exactly full.
  EXPECT_EQ(x->capacity, 524);
  const char *block = string_getptr(x);
  for (int i = 0; i < 512; ++i) string_append(x, "b");
  EXPECT_EQ(x->capacity, 524) << "512 one-byte appends fit";
  EXPECT_EQ(string_getptr(x), block);
  EXPECT_EQ(x->length, 523);
  // This byte would need 525, one more than the block has, so the string grows again, counting
  // from the capacity of 524 and not from the length of 523.
  string_append(x, "c");
  EXPECT_EQ(x->capacity, 524 + 1 + 512);
  EXPECT_EQ(x->length, 524);
  EXPECT_EQ(text(x), "0123456789a" + std::string(512, 'b') + "c");
  freeobject(asObject(x));
}

TEST_F(String, AppendLenTakesTheCountOrTheWholeText) {
  struct Row {
    t_atom_long n;
    const char *result;
  } rows[] = {{3, "abc"}, {-1, "abcdef"}, {10, "abcdef"}, {0, ""}};
  // A count of 0 appends nothing, unlike string_new_fromcstring, where 0 means the whole text. A
  // negative count means the whole text in both.
  for (const Row &r : rows) {
    SCOPED_TRACE(r.n);
    t_string *x = string_new("");
    string_append_len(x, "abcdef", r.n);
    EXPECT_EQ(text(x), r.result);
    EXPECT_EQ(x->length, (t_atom_long)std::strlen(r.result));
    freeobject(asObject(x));
  }
}

TEST_F(String, AppendingItsOwnTextSurvivesTheMove) {
  t_string *x = string_new("abcdef");
  // The result needs 13 bytes and the block has 7, so the text moves while the source points into
  // the old block. That block must last until the bytes are copied.
  string_append(x, string_getptr(x));
  EXPECT_EQ(text(x), "abcdefabcdef");
  // The capacity is now 7 + 6 + 512 = 525, so this append stays in place. The first new byte lands
  // on the nul that ends the source, so a copy that looked for that nul as it went would run on.
  string_append(x, string_getptr(x) + 9);
  EXPECT_EQ(text(x), "abcdefabcdefdef");
  string_replace(x, string_getptr(x) + 12);
  EXPECT_EQ(text(x), "def");
  EXPECT_EQ(x->length, 3);
  freeobject(asObject(x));
}

TEST_F(String, FailedGrowthKeepsTheText) {
  t_string *x = string_new("keep");
  LogCapture log;
  // One failure is enough: the joined text needs 10 bytes with its nul and the block has 5, so the
  // append has to ask for memory.
  zel::sysmem::failNextAllocations(1);
  string_append(x, " more");
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(text(x), "keep");
  EXPECT_EQ(x->length, 4);
  EXPECT_EQ(x->capacity, 5);
  EXPECT_NE(log.take().find("sysmem_newptr: unable to allocate"), std::string::npos);
  string_append(x, " more");
  EXPECT_EQ(text(x), "keep more");
  freeobject(asObject(x));
}

TEST_F(String, ClearAndReplaceKeepTheBlock) {
  t_string *x = string_new("some text");
  const char *block = string_getptr(x);
  string_clear(x);
  EXPECT_EQ(text(x), "");
  EXPECT_EQ(x->length, 0);
  EXPECT_EQ(x->capacity, 10);
  string_replace(x, "other");
  EXPECT_EQ(text(x), "other");
  EXPECT_EQ(string_getptr(x), block);
  freeobject(asObject(x));
}

TEST_F(String, ChopRemovesBytes) {
  struct Row {
    const char *text;
    t_atom_long n;
    const char *result;
  } rows[] = {
      {"abc", 1, "ab"},
      {"abc", 100, ""},
      {"abc", 3, ""},
      {"\xC3\xA9", 1, "\xC3"},  // bytes, not characters
      {"abc", -2, "abc"},       // a negative count would move the nul past the text
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.n);
    t_string *x = string_new(r.text);
    string_chop(x, r.n);
    EXPECT_EQ(text(x), r.result);
    EXPECT_EQ(x->length, (t_atom_long)std::strlen(r.result));
    freeobject(asObject(x));
  }
}

// In the first rows the replacement contains the text searched for, so the search must go on after
// each insertion. A search that read its own insertions would never end.
TEST_F(String, SubstituteReplacesEveryOccurrenceOnce) {
  struct Row {
    const char *text, *find, *replace;
    long ignorecase;
    const char *result;
  } rows[] = {
      {"aaa", "a", "xa", 0, "xaxaxa"},
      {"AAA", "a", "xa", 1, "xaxaxa"},
      {"AAA", "a", "xa", 0, "AAA"},
      {"one two one", "one", "1", 0, "1 two 1"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    t_string *x = string_new(r.text);
    string_substitute(x, r.find, r.replace, r.ignorecase);
    EXPECT_EQ(text(x), r.result);
    freeobject(asObject(x));
  }
}

TEST_F(String, CopiesAreTheCallersBlocks) {
  t_string *x = string_new("hello");
  char *copy = string_copycstr(x);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "hello");
  EXPECT_NE(copy, string_getptr(x));
  EXPECT_EQ(sysmem_ptrsize(copy), 6);
  sysmem_freeptr(copy);

  t_string *none = string_new(nullptr);
  // A string without text copies to an empty block, not to null. Null is the answer for a null
  // string, as NullStringsAreRefused checks.
  copy = string_copycstr(none);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "");
  sysmem_freeptr(copy);
  freeobject(asObject(none));
  freeobject(asObject(x));
}

TEST_F(String, ValueTextFillsTheCallersBlockOrMakesOne) {
  t_string *x = string_new("hello");
  char small[4];
  char *into = small;
  // On the way in, the size is the room in the caller's block. Four bytes take three of text and
  // the nul, and the cut is not reported as an error.
  long size = sizeof small;
  EXPECT_EQ(string_getvaluetext(x, &size, &into), 0);
  EXPECT_STREQ(small, "hel");

  // A null pointer asks the call to make the block. The size then comes back as 6, with the nul
  // counted, and the caller frees the block.
  size = 0;
  char *made = nullptr;
  EXPECT_EQ(string_getvaluetext(x, &size, &made), 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(size, 6);
  EXPECT_STREQ(made, "hello");
  sysmem_freeptr(made);
  EXPECT_EQ(string_getvaluetext(x, nullptr, &made), -1);
  freeobject(asObject(x));
}

TEST_F(String, ValueOfParsesAndSetsTheAtomText) {
  t_string *x = string_new("1 2.5 foo");
  long count = 0;
  t_atom *atoms = nullptr;
  EXPECT_EQ(string_getvalueof(x, &count, &atoms), 0);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(atoms[0].a_type, atomtype_long);
  EXPECT_EQ(atoms[0].a_w.w_long, 1);
  EXPECT_EQ(atoms[1].a_type, atomtype_float);
  EXPECT_DOUBLE_EQ(atoms[1].a_w.w_float, 2.5);
  EXPECT_EQ(atoms[2].a_w.w_sym, gensym("foo"));

  t_string *y = string_new("old");
  EXPECT_EQ(string_setvalueof(y, count, atoms), 0);
  // The expected text comes from atom_gettext on the same atoms, so the test does not depend on
  // how 2.5 is spelled.
  long size = 0;
  char *expected = nullptr;
  atom_gettext(count, atoms, &size, &expected, 0);
  EXPECT_EQ(text(y), expected);
  EXPECT_EQ(y->length, (t_atom_long)std::strlen(expected));
  // An exact fit: setting the value does not add the 512 bytes of slack that appending does.
  EXPECT_EQ(y->capacity, y->length + 1);
  sysmem_freeptr(expected);
  sysmem_freeptr(atoms);

  EXPECT_EQ(string_setvalueof(y, 0, nullptr), 0);
  EXPECT_EQ(text(y), "");
  EXPECT_EQ(y->length, 0);
  freeobject(asObject(y));
  freeobject(asObject(x));
}

TEST_F(String, SetValueTextAndSetPtrReplaceTheBlock) {
  t_string *x = string_new("abc");
  EXPECT_EQ(string_setvaluetext(x, "longer text"), 0);
  EXPECT_EQ(text(x), "longer text");
  EXPECT_EQ(x->capacity, 12);
  // The source is the last word, at offset 7 of the block being replaced, so it has to be copied
  // before the old block goes.
  EXPECT_EQ(string_setvaluetext(x, string_getptr(x) + 7), 0) << "its own text";
  EXPECT_EQ(text(x), "text");

  auto *block = static_cast<char *>(sysmem_newptr(32));
  std::strcpy(block, "adopted");
  string_setptr(x, block);
  EXPECT_EQ(string_getptr(x), block);
  EXPECT_EQ(x->length, 7);
  // Measured from the text, 7 + 1, and not from the 32 bytes of the adopted block.
  EXPECT_EQ(x->capacity, 8);
  string_setptr(x, block);
  EXPECT_EQ(text(x), "adopted") << "adopting its own block again keeps it";
  string_setptr(x, nullptr);
  EXPECT_EQ(string_getptr(x), nullptr);
  EXPECT_EQ(x->capacity, 0);

  zel::sysmem::failNextAllocations(1);
  // The result is 0 even though the text could not be stored, so a caller has to look at the text
  // itself to know.
  EXPECT_EQ(string_setvaluetext(x, "lost"), 0);
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(string_getptr(x), nullptr) << "no memory leaves it without text";
  freeobject(asObject(x));
}

TEST_F(String, BlobIsTheTextAndItsNul) {
  t_string *x = string_new("hello");
  t_handle blob = nullptr;
  ASSERT_EQ(string_serializeblob(x, &blob), 0);
  ASSERT_NE(blob, nullptr);
  ASSERT_EQ(sysmem_handlesize(blob), 6);
  EXPECT_EQ(std::memcmp(*blob, "hello\0", 6), 0);

  t_string *y = string_new(nullptr);
  EXPECT_EQ(string_deserializeblob(y, 6, *blob), 0);
  EXPECT_EQ(text(y), "hello");
  EXPECT_EQ(y->length, 5);
  EXPECT_EQ(y->capacity, 6);
  // The last byte of the given size makes way for the nul, so 3 bytes of the blob leave 2 bytes of
  // text.
  EXPECT_EQ(string_deserializeblob(y, 3, *blob), 0);
  EXPECT_EQ(text(y), "he");
  EXPECT_EQ(y->length, 2);
  // A size of 0 fails and also drops the text held before.
  EXPECT_EQ(string_deserializeblob(y, 0, *blob), -1);
  EXPECT_EQ(string_getptr(y), nullptr);
  EXPECT_EQ(y->capacity, 0);
  sysmem_freehandle(blob);
  // The variable still holds the freed handle here, so this shows that the failing call resets it
  // to null.
  EXPECT_EQ(string_serializeblob(nullptr, &blob), -1);
  EXPECT_EQ(blob, nullptr);
  freeobject(asObject(y));
  freeobject(asObject(x));
}

TEST_F(String, DeserializeReadsNoFurtherThanTheSize) {
  const char data[4] = {'a', 'b', 'c', 'd'};  // no nul
  t_string *x = string_new(nullptr);
  EXPECT_EQ(string_deserializeblob(x, 4, data), 0);
  EXPECT_EQ(text(x), "abc");
  freeobject(asObject(x));
}

TEST_F(String, CloneCopiesTextAndFlagsButNeverTheLock) {
  t_string *x = string_new_lock("shared");
  ASSERT_NE(x->lock, nullptr);
  t_string *copy = string_clone(x);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(text(copy), "shared");
  EXPECT_NE(string_getptr(copy), string_getptr(x));
  EXPECT_EQ(copy->capacity, 7);
  EXPECT_EQ(copy->flags, x->flags);
  ASSERT_NE(copy->lock, nullptr);
  EXPECT_NE(copy->lock, x->lock);
  // Holding one's write lock does not stop the other.
  EXPECT_EQ(string_wrlock(x), x->lock);
  // Appending takes the copy's own write lock. Had the clone shared the lock of x, this call could
  // not go through while x is held.
  string_append(copy, "!");
  EXPECT_EQ(string_wrunlock(x), x->lock);
  EXPECT_EQ(text(copy), "shared!");

  t_string *plain = string_new(nullptr);
  t_string *plaincopy = string_clone(plain);
  EXPECT_EQ(string_getptr(plaincopy), nullptr);
  EXPECT_EQ(string_rdlock(plaincopy), nullptr);
  freeobject(asObject(plaincopy));
  freeobject(asObject(plain));
  freeobject(asObject(copy));
  freeobject(asObject(x));
}

TEST_F(String, CloneToExisting) {
  t_string *a = string_new("source");
  t_string *b = string_new("destination");
  t_string *none = string_new(nullptr);
  EXPECT_EQ(string_clone_to_existing(a, a), -1);
  EXPECT_EQ(text(a), "source");
  // A source without text is refused, and the destination keeps what it had.
  EXPECT_EQ(string_clone_to_existing(none, b), -1);
  EXPECT_EQ(text(b), "destination");
  EXPECT_EQ(string_clone_to_existing(a, nullptr), -1);
  EXPECT_EQ(string_clone_to_existing(a, b), 0);
  EXPECT_EQ(text(b), "source");
  EXPECT_NE(string_getptr(a), string_getptr(b));
  for (t_string *x : {a, b, none}) freeobject(asObject(x));
}

TEST_F(String, NullStringsAreRefused) {
  string_append(nullptr, "x");
  string_chop(nullptr, 1);
  string_clear(nullptr);
  EXPECT_EQ(string_getptr(nullptr), nullptr);
  EXPECT_EQ(string_copycstr(nullptr), nullptr);
  EXPECT_EQ(string_rdlock(nullptr), nullptr);
  EXPECT_EQ(string_clone(nullptr), nullptr);
  EXPECT_EQ(string_deserializeblob(nullptr, 3, "ab"), -1);
}

TEST_F(String, LocksOnlyWhenLockingIsOn) {
  t_string *plain = string_new("a");
  EXPECT_EQ(string_rdlock(plain), nullptr);
  EXPECT_EQ(string_wrlock(plain), nullptr);
  t_string *locked = string_new_lock("b");
  EXPECT_EQ(locked->flags & 1, 1);
  t_systhread_rwlock lock = string_rdlock(locked);
  ASSERT_NE(lock, nullptr);
  // Readers share the lock.
  EXPECT_STREQ(string_getptr(locked), "b");
  EXPECT_EQ(string_rdunlock(locked), lock);
  freeobject(asObject(locked));
  freeobject(asObject(plain));
}

#ifndef NDEBUG
// The write lock is not recursive: a locking call while the thread holds it
// would hang, so debug builds stop there; the _nolock forms are the way.
TEST(StringDeathTest, LockingWriterUnderItsOwnWriteLockAsserts) {
  t_string *x = string_new_lock("a");
  ASSERT_NE(string_wrlock(x), nullptr);
  string_append_nolock(x, "b");
  // Each EXPECT_DEATH runs its statement in a child process, so here the string stays at two bytes
  // with the lock held, and the append after the unlock makes it three.
  EXPECT_DEATH(string_append(x, "c"), "write lock");
  EXPECT_DEATH(string_getptr(x), "write lock");
  string_wrunlock(x);
  string_append(x, "c");
  EXPECT_STREQ(string_getptr(x), "abc");
  freeobject(reinterpret_cast<t_object *>(x));
}
#endif

TEST_F(String, LockedStringUnderConcurrentWriters) {
  t_string *x = string_new_lock("");
  constexpr int kPerThread = 2000;
  // Each append adds its two bytes under one lock, so a reader must never see an odd length or a
  // text that ends in the first letter.
  auto writer = [x] {
    for (int i = 0; i < kPerThread; ++i) string_append(x, "ab");
  };
  auto reader = [x] {
    for (int i = 0; i < kPerThread; ++i) {
      // The copy is made under the lock. A pointer from string_getptr could be left behind when a
      // writer moves the text to a larger block.
      char *copy = string_copycstr(x);
      ASSERT_NE(copy, nullptr);
      size_t n = std::strlen(copy);
      ASSERT_EQ(n % 2, 0u);
      // The reader may run before the first append, when there is no last byte to check.
      if (n) {
        ASSERT_EQ(copy[n - 1], 'b');
      }
      sysmem_freeptr(copy);
    }
  };
  std::thread a(writer), b(writer), c(reader);
  a.join();
  b.join();
  c.join();
  // Two writers, 2000 appends each, two bytes at a time: 8000, so no append was lost. The threads
  // are joined, so the field can be read without the lock.
  EXPECT_EQ(x->length, 4 * kPerThread);
  freeobject(asObject(x));
}

TEST_F(String, ToAtomTurnsStringsIntoSymbols) {
  t_atom n = L(7), s = S("sym");
  string_toatom(&n);
  string_toatom(&s);
  EXPECT_EQ(n.a_type, atomtype_long);
  EXPECT_EQ(n.a_w.w_long, 7);
  EXPECT_EQ(s.a_w.w_sym, gensym("sym"));

  t_string *x = string_new("made of text");
  t_atom a = objAtom(x);
  // The call consumes the string the atom refers to, so the test must not free it again.
  string_toatom(&a);
  EXPECT_EQ(a.a_type, atomtype_sym);
  EXPECT_EQ(a.a_w.w_sym, gensym("made of text"));
  EXPECT_EQ(object_isnogood(x), 1) << "the string is freed";

  // Grown past its first block, the text lives in a block of its own.
  t_string *grown = string_new("ab");
  const std::string longText = "ab" + std::string(300, 'c');
  string_append(grown, longText.c_str() + 2);
  t_atom g = objAtom(grown);
  string_toatom(&g);
  EXPECT_EQ(g.a_type, atomtype_sym);
  EXPECT_EQ(g.a_w.w_sym, gensym(longText.c_str()));
  EXPECT_EQ(object_isnogood(grown), 1);

  t_atom none = objAtom(string_new(nullptr));
  string_toatom(&none);
  EXPECT_EQ(none.a_w.w_sym, gensym(""));

  Counted *other = newCounted();
  t_atom o = objAtom(other);
  // An object of another class stays in the atom and is not freed, so the test still has to free
  // it.
  string_toatom(&o);
  EXPECT_EQ(o.a_type, atomtype_obj);
  EXPECT_EQ(freesOf(other), 0);
  freeobject(ob(other));
}

TEST_F(String, AtomsRecogniseStrings) {
  t_string *x = string_new("two words");
  t_atom a = objAtom(x);
  EXPECT_TRUE(atomisstring(&a));
  EXPECT_FALSE(atomisdictionary(&a));
  // Reading a symbol out of the atom leaves the string alive, unlike string_toatom: it is rendered
  // below and freed at the end.
  EXPECT_EQ(atom_getsym(&a), gensym("two words"));
  long size = 0;
  char *rendered = nullptr;
  ASSERT_EQ(atom_gettext(1, &a, &size, &rendered, 0), 0);
  EXPECT_STREQ(rendered, "two words");
  sysmem_freeptr(rendered);
  t_atom n = L(1);
  EXPECT_FALSE(atomisstring(&n));
  freeobject(asObject(x));
}

TEST_F(String, TheClassAnswersBySelector) {
  t_class *c = class_findbyname(gensym("nobox"), gensym("string"));
  ASSERT_NE(c, nullptr);
  auto *x = static_cast<t_string *>(object_new(gensym("nobox"), gensym("string"), "by name"));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_class(x), c);
  EXPECT_STREQ(static_cast<const char *>(object_method(x, gensym("getptr"))), "by name");
  object_method(x, gensym("append"), " and more");
  // The count travels as a pointer-sized argument. Five bytes take off the last word and the space
  // before it.
  object_method(x, gensym("chop"), (void *)5);
  EXPECT_EQ(text(x), "by name and");
  auto *copy = reinterpret_cast<t_string *>(object_clone(asObject(x)));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(text(copy), "by name and");
  freeobject(asObject(copy));
  freeobject(asObject(x));
}

}  // namespace
