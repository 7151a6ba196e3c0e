/*
 * Checks how atom_replacearg puts arguments in place of placeholders made of a prefix character
 * and a digit. A table covers symbols, dollar atoms and dollar symbols, comparing both the changed
 * atom and the return value. The later tests cover the length limit and string objects, where it
 * also matters whether the old object is freed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/atom_internal.h"
#include "tests/kernel/core/atom_testing.h"
#include "zel/atom.h"
#include "zel/symbol.h"

namespace {

using namespace zel::test;

// One call and its outcome: in is the atom before, out the atom after, and replaced the expected
// return value.
struct Replacement {
  const char *name;
  t_atom in;
  std::vector<t_atom> args;
  char prefix;
  bool keepUnmatched;
  bool replaced;
  t_atom out;
};

// The kinds must match first, so L(0) and F(0) differ. Symbols compare by pointer, which works
// because equal texts share one symbol.
bool same(const t_atom &a, const t_atom &b) {
  if (a.a_type != b.a_type) return false;
  if (a.a_type == atomtype_float) return a.a_w.w_float == b.a_w.w_float;
  return a.a_w.w_long == b.a_w.w_long;  // integers, dollars and pointers alike
}

TEST(AtomReplacearg, PlaceholdersInSymbolsAndDollarAtoms) {
  // Placeholders count from 0, so #2 has no match in two but gives 9 in three.
  const std::vector<t_atom> two = {L(5), L(7)}, three = {L(5), L(7), L(9)};
  // A placeholder that is the whole symbol copies the argument with its kind, so F(2.5) stays a
  // float, while inside a word it becomes the text 2.50. Without a match it becomes 0 or, with
  // keepUnmatched, stays as # and the digit, even when the prefix was a dollar sign. The return
  // value is true in both cases.
  const std::vector<Replacement> rows = {
      {"word with too few arguments kept", S("#2-x"), two, '#', true, true, S("#2-x")},
      {"word replaced", S("#2-x"), three, '#', true, true, S("9-x")},
      {"word unmatched without keeping", S("#2-vol"), two, '#', false, true, S("0-vol")},
      {"word takes the quick text", S("#1-vol"), {L(5), F(2.5)}, '#', false, true, S("2.50-vol")},
      {"whole placeholder copies the argument", S("#1"), {L(5), F(2.5)}, '#', false, true, F(2.5)},
      {"whole unmatched kept", S("#3"), two, '#', true, true, S("#3")},
      {"whole unmatched becomes 0", S("#3"), two, '#', false, true, L(0)},
      {"no digit", S("#a"), two, '#', false, false, S("#a")},
      {"prefix alone", S("#"), two, '#', false, false, S("#")},
      {"prefix not first", S("x#1"), two, '#', false, false, S("x#1")},
      {"other prefix", S("$1"), two, '#', false, false, S("$1")},
      {"integers are not text", L(3), two, '#', false, false, L(3)},
      {"dollar atoms need the dollar prefix", D(1), two, '#', false, false, D(1)},
      {"dollar word", S("$1"), two, '$', false, true, L(7)},
      {"dollar word unmatched is kept as #N", S("$3"), two, '$', true, true, S("#3")},
      {"dollar atom", D(1), two, '$', false, true, L(7)},
      {"dollar atom unmatched kept", D(5), two, '$', true, true, S("#5")},
      {"dollar atom unmatched", D(5), two, '$', false, true, L(0)},
      {"negative dollar atom", D(-1), two, '$', false, false, D(-1)},
      {"dollar symbol", DS("1-vol"), {L(4), S("a")}, '$', false, true, S("a-vol")},
      {"dollar symbol unmatched", DS("2x"), two, '$', false, true, S("0x")},
      {"dollar symbol without a digit", DS("a"), two, '$', false, false, DS("a")},
      {"no arguments at all", S("#0"), {}, '#', false, true, L(0)},
  };
  for (const Replacement &row : rows) {
    SCOPED_TRACE(row.name);
    // The call changes its atom in place, so each row works on a copy.
    t_atom a = row.in;
    EXPECT_EQ(atom_replacearg(&a, (long)row.args.size(), row.args.data(), row.prefix, row.keepUnmatched,
                              false),
              row.replaced);
    EXPECT_TRUE(same(a, row.out)) << atom_string(&a) << " instead of " << atom_string(&row.out);
  }
}

TEST(AtomReplacearg, LongWordsAreCut) {
  // Putting abc in place of the two characters #0 would give 32768 characters, one above the
  // limit, so the last x is cut off.
  t_atom a = S("#0" + std::string(32765, 'x'));  // the longest symbol
  t_atom arg = S("abc");
  EXPECT_TRUE(atom_replacearg(&a, 1, &arg, '#', false, false));
  ASSERT_EQ(a.a_type, atomtype_sym);
  std::string s = a.a_w.w_sym->s_name;
  EXPECT_EQ(s.size(), 32767u);
  EXPECT_EQ(s.substr(0, 4), "abcx");
}

TEST(AtomReplacearg, StringObjectsBecomeNewStringsAndAreFreed) {
  FakeObjects objects;
  const t_atom args[] = {L(4), S("a")};
  FakeObject *str = objects.make("string", "#1-vol");
  t_atom a = objects.atom(str);
  // The atom must point at a new object holding a-vol, and the old string must be freed exactly
  // once.
  EXPECT_TRUE(atom_replacearg(&a, 2, args, '#', false, false));
  ASSERT_EQ(a.a_type, atomtype_obj);
  EXPECT_NE(a.a_w.w_obj, &str->ob);
  EXPECT_EQ(FakeObjects::asFake(a.a_w.w_obj)->text, "a-vol");
  EXPECT_EQ(str->frees, 1);

  FakeObject *kept = objects.make("string", "#0");
  t_atom b = objects.atom(kept);
  // With the last argument true the old string is not freed, although the atom is now the integer
  // 4.
  EXPECT_TRUE(atom_replacearg(&b, 2, args, '#', false, true));
  EXPECT_TRUE(same(b, L(4)));
  EXPECT_EQ(kept->frees, 0);

  FakeObject *plain = objects.make("string", "nothing here");
  t_atom c = objects.atom(plain);
  // Without a placeholder the atom keeps its object, and nothing is freed.
  EXPECT_FALSE(atom_replacearg(&c, 2, args, '#', false, false));
  EXPECT_EQ(c.a_w.w_obj, &plain->ob);
  EXPECT_EQ(plain->frees, 0);

  FakeObject *other = objects.make("dictionary", "#0");
  t_atom d = objects.atom(other);
  // Only objects of class string are searched; this one also has the text #0 but is left alone.
  EXPECT_FALSE(atom_replacearg(&d, 2, args, '#', false, false));
}

TEST(AtomReplacearg, StringThatCannotBeMadeGivesASymbol) {
  FakeObjects objects;
  objects.refuseStrings = true;
  const t_atom args[] = {L(4)};
  FakeObject *str = objects.make("string", "#0-x");
  t_atom a = objects.atom(str);
  // The new text 4-x ends up in a symbol when no string object can be made, and the old string is
  // still freed.
  EXPECT_TRUE(atom_replacearg(&a, 1, args, '#', false, false));
  EXPECT_TRUE(same(a, S("4-x")));
  EXPECT_EQ(str->frees, 1);
}

}  // namespace
