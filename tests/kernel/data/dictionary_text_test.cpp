/*
 * Checks how dictionaries are built from text and JSON, and how placeholders inside stored values
 * are replaced. The building tests read the result back through the dictionary getters. The
 * replacement tests store into d_, run dictionary_replaceargs, then compare the old atoms handed
 * back with what the key holds now. Dictionaries a test builds itself go into made_ or are freed
 * on the spot, while old atoms are released with sysmem_freeptr.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "kernel/data/dictionary_access_internal.h"
#include "tests/kernel/data/dictionary_testing.h"
#include "tests/support/log_capture.h"

namespace {

using namespace zel::test;

class DictionaryText : public DictionaryTest {
 protected:
  // Freeing here rather than in the test body also covers a test that stops early at a failed
  // ASSERT. The base teardown runs last.
  void TearDown() override {
    if (made_) freeobject(reinterpret_cast<t_object *>(made_));
    DictionaryTest::TearDown();
  }
  t_dictionary *made_ = nullptr;
};

// Text before the first @ key is dropped. Key @a collects two atoms and becomes an array, and @c
// has no values and makes no entry, so the count is 2.
TEST_F(DictionaryText, SprintfFillsKeysFromAtSignArguments) {
  made_ = dictionary_sprintf("ignored @a %d %d @b %s @c", 1, 2, "x");
  ASSERT_NE(made_, nullptr);
  EXPECT_EQ(dictionary_getentrycount(made_), 2);
  EXPECT_EQ(dictionary_entryisatomarray(made_, key("a")), 1);
  long count = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(dictionary_getatoms(made_, key("a"), &count, &atoms), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(atoms[0].a_type, atomtype_long);
  EXPECT_EQ(atoms[1].a_w.w_long, 2);
  t_atom b;
  ASSERT_EQ(dictionary_getatom(made_, key("b"), &b), 0);
  EXPECT_EQ(b.a_type, atomtype_sym) << "one atom is stored as itself";
  EXPECT_EQ(b.a_w.w_sym, gensym("x"));
  EXPECT_EQ(dictionary_hasentry(made_, key("c")), 0);
}

TEST_F(DictionaryText, TextWithoutKeysGivesAnEmptyDictionary) {
  for (const char *text : {"", "1 2 3", "plain words"}) {
    SCOPED_TRACE(text);
    t_dictionary *d = dictionary_fromtext(text);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(dictionary_getentrycount(d), 0);
    freeobject(reinterpret_cast<t_object *>(d));
  }
}

TEST_F(DictionaryText, SprintfCutsAt4095Characters) {
  std::string value(5000, 'v');
  made_ = dictionary_sprintf("@k %s", value.c_str());
  t_symbol *s = nullptr;
  ASSERT_EQ(dictionary_getsym(made_, key("k"), &s), 0);
  // The limit covers the whole formatted text: "@k " takes 3 of the 4095 characters, which leaves
  // 4092 for the value.
  EXPECT_EQ(std::string(s->s_name), std::string(4095 - 3, 'v'));
}

int formatZero(char *buffer, size_t size, const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int n = vsnprintf_zero(buffer, size, fmt, args);
  va_end(args);
  return n;
}

// The return value is the full length, not the stored one: "abcdef-42" has 9 characters, but 8
// bytes hold 7 and the terminator. With size 0 nothing is written and the result is 0.
TEST_F(DictionaryText, VsnprintfZeroTerminatesAndCounts) {
  char buffer[8] = "xxxxxxx";
  EXPECT_EQ(formatZero(buffer, sizeof buffer, "%s-%d", "abcdef", 42), 9);
  EXPECT_STREQ(buffer, "abcdef-");
  char untouched[4] = "abc";
  EXPECT_EQ(formatZero(untouched, 0, "%d", 1), 0);
  EXPECT_STREQ(untouched, "abc");
}

// Placeholder numbers count from 0, so #1 picks args[1]. A placeholder that is the whole symbol
// takes the argument's type, here the long 5; one inside longer text is spliced in, so "#2-vol"
// becomes "loud-vol".
TEST_F(DictionaryText, ReplaceArgsRewritesPlaceholdersAndHandsBackTheOldValue) {
  t_atom value[3] = {S("#1"), S("keep"), S("#2-vol")};
  dictionary_appendatoms(d_, key("text"), 3, value);
  t_atom args[3] = {S("zero"), L(5), S("loud")};
  long oldcount = -1;
  t_atom *old = nullptr;
  ASSERT_EQ(dictionary_replaceargs(d_, key("text"), 3, args, '#', 0, &oldcount, &old), 1);
  ASSERT_EQ(oldcount, 3);
  EXPECT_EQ(old[0].a_w.w_sym, gensym("#1"));
  EXPECT_EQ(old[2].a_w.w_sym, gensym("#2-vol"));
  long count = 0;
  t_atom *now = nullptr;
  dictionary_getatoms(d_, key("text"), &count, &now);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(now[0].a_type, atomtype_long);
  EXPECT_EQ(now[0].a_w.w_long, 5);
  EXPECT_EQ(now[1].a_w.w_sym, gensym("keep"));
  EXPECT_EQ(now[2].a_w.w_sym, gensym("loud-vol"));
  sysmem_freeptr(old);
}

TEST_F(DictionaryText, ReplaceArgsWithoutPlaceholdersHandsBackNothing) {
  t_atom value[2] = {S("plain"), L(1)};
  dictionary_appendatoms(d_, key("text"), 2, value);
  t_atom args[1] = {L(9)};
  long oldcount = -1;
  // Any non-null start value will do; it proves that the call itself resets old to null.
  t_atom *old = reinterpret_cast<t_atom *>(&oldcount);
  EXPECT_EQ(dictionary_replaceargs(d_, key("text"), 1, args, '#', 0, &oldcount, &old), 0);
  EXPECT_EQ(old, nullptr);
  EXPECT_EQ(oldcount, 0);
  EXPECT_EQ(dictionary_replaceargs(d_, key("absent"), 1, args, '#', 0, &oldcount, &old), 0);
}

// The value is stored as a string here, yet the old atom comes back as a symbol.
TEST_F(DictionaryText, ReplaceArgsTurnsReplacedTextsIntoSymbolsOfTheCopy) {
  dictionary_appendstring(d_, key("s"), "#1");
  t_atom args[2] = {S("a"), S("b")};
  long oldcount = 0;
  t_atom *old = nullptr;
  ASSERT_EQ(dictionary_replaceargs(d_, key("s"), 2, args, '#', 0, &oldcount, &old), 1);
  ASSERT_EQ(oldcount, 1);
  EXPECT_EQ(old[0].a_type, atomtype_sym);
  EXPECT_EQ(old[0].a_w.w_sym, gensym("#1"));
  t_symbol *now = nullptr;
  EXPECT_EQ(dictionary_getsym(d_, key("s"), &now), 0);
  EXPECT_EQ(now, gensym("b"));
  sysmem_freeptr(old);
}

TEST_F(DictionaryText, FromJsonKeepsOnlyDictionaries) {
  made_ = dictionary_fromjson("{ \"a\" : 1 }");
  ASSERT_NE(made_, nullptr);
  t_atom_long a = 0;
  EXPECT_EQ(dictionary_getlong(made_, key("a"), &a), 0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(dictionary_fromjson("[ 1, 2 ]"), nullptr);
  EXPECT_EQ(dictionary_fromjson("{ \"a\" : "), nullptr);
  EXPECT_EQ(dictionary_fromjson(nullptr), nullptr);
}

}  // namespace
