/*
 * Checks the typed reads of a dictionary: each test stores values in the fixture's d_, reads them
 * back and compares both the returned code and the written output. A read gives 0 when the stored
 * entry could serve it; the reads with a default give -1 when the default was used instead. The
 * table-driven tests store again under the same key on each pass, so they also rely on a later
 * append replacing the earlier value.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/data/dictionary_access_internal.h"
#include "tests/kernel/data/dictionary_testing.h"

namespace {

using namespace zel::test;

class DictionaryGet : public DictionaryTest {};

TEST_F(DictionaryGet, NumbersConvertFromEveryValueKind) {
  struct Case {
    const char *what;
    t_atom value;
    // Floats are cut toward zero, so -2.75 gives -2 where rounding down would give -3.
    t_atom_long n;
    // Compared exactly: the symbol "0.1" has to come out as the float 0.1f widened to double,
    // about 0.10000000149, which is not equal to the double 0.1.
    double x;
  } cases[] = {
      {"integer", L(7), 7, 7.0},
      {"float", F(-2.75), -2, -2.75},
      {"number symbol", S("42"), 42, 42.0},
      {"fraction symbol", S("0.1"), 0, (double)0.1f},
      {"separator", T(atomtype_semi), 0, 0.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    dictionary_appendatom(d_, key("v"), &c.value);
    // Both outputs start at a value no case expects, so a read that returned 0 without writing
    // would fail even for the separator, whose result is 0.
    t_atom_long n = -99;
    double x = -99;
    EXPECT_EQ(dictionary_getlong(d_, key("v"), &n), 0);
    EXPECT_EQ(dictionary_getfloat(d_, key("v"), &x), 0);
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(x, c.x);
  }
}

TEST_F(DictionaryGet, BadNumberTextWarnsAndReadsZero) {
  dictionary_appendsym(d_, key("v"), gensym("twelve"));
  t_atom_long n = -1;
  // Unreadable text is not an error to the caller: the result is still 0 and the number reads as
  // 0, so the console warning is the one sign of it.
  EXPECT_EQ(dictionary_getlong(d_, key("v"), &n), 0);
  EXPECT_EQ(n, 0);
  bool warned = false;
  for (const ConsoleLine &line : console_.lines())
    warned |= line.kind == postkind_warning && line.text == "twelve: bad number";
  EXPECT_TRUE(warned);
}

TEST_F(DictionaryGet, DefaultsStandInForAbsentKeys) {
  t_atom_long n = 0;
  double x = 0;
  t_symbol *s = nullptr;
  const char *text = nullptr;
  // The -1 comes back even though the output has been filled, which lets a caller tell a default
  // from a stored value.
  EXPECT_EQ(dictionary_getdeflong(d_, key("none"), &n, 12), -1);
  EXPECT_EQ(dictionary_getdeffloat(d_, key("none"), &x, 1.5), -1);
  EXPECT_EQ(dictionary_getdefsym(d_, key("none"), &s, gensym("dflt")), -1);
  EXPECT_EQ(dictionary_getdefstring(d_, key("none"), &text, "fallback"), -1);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(s, gensym("dflt"));
  EXPECT_STREQ(text, "fallback");

  // The output starts as a float, so the checks show that the default's type is taken over along
  // with its value.
  t_atom def = L(3), out = F(0);
  EXPECT_EQ(dictionary_getdefatom(d_, key("none"), &out, &def), -1);
  EXPECT_EQ(out.a_type, atomtype_long);
  EXPECT_EQ(out.a_w.w_long, 3);

  dictionary_appendlong(d_, key("n"), 4);
  EXPECT_EQ(dictionary_getdeflong(d_, key("n"), &n, 12), 0);
  EXPECT_EQ(n, 4);
  // A symbol default also stands in for a value that is no symbol.
  EXPECT_EQ(dictionary_getdefsym(d_, key("n"), &s, gensym("dflt")), -1);
  EXPECT_EQ(s, gensym("dflt"));
}

TEST_F(DictionaryGet, DefaultAtomsKeepTheCallersCount) {
  t_atom def[2] = {L(1), L(2)};
  long count = 2;
  t_atom *atoms = nullptr;
  EXPECT_EQ(dictionary_getdefatoms(d_, key("none"), &count, &atoms, def), -1);
  // The caller gets its own default array back, not a copy, and the count it passed in stays as
  // the array's length.
  EXPECT_EQ(atoms, def);
  EXPECT_EQ(count, 2);
  t_atom three[3] = {L(7), L(8), L(9)};
  dictionary_appendatoms(d_, key("l"), 3, three);
  EXPECT_EQ(dictionary_copydefatoms(d_, key("l"), &count, &atoms, def), 0);
  // The key exists this time, so the stored length 3 replaces the count of 2 left from the read
  // above.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(atoms[2].a_w.w_long, 9);
}

TEST_F(DictionaryGet, StringTextsOfEveryKindWithoutConverting) {
  struct Case {
    const char *what;
    t_atom value;
    const char *text;
  } cases[] = {
      {"symbol", S("word"), "word"},
      {"semicolon", T(atomtype_semi), ";"},
      {"comma", T(atomtype_comma), ","},
      {"dollar", D(3), "$3"},
      {"dollar out of range", D(12), "$0"},
      {"dollar symbol", DS("1-name"), "$1-name"},
      {"integer", L(5), ""},
      {"float", F(5.5), ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    dictionary_appendatom(d_, key("v"), &c.value);
    const char *text = nullptr;
    // Numbers are not turned into text: 5 and 5.5 read as an empty string, yet the result is 0, so
    // the return value does not reveal it.
    EXPECT_EQ(dictionary_getstring(d_, key("v"), &text), 0);
    EXPECT_STREQ(text, c.text);
  }
  dictionary_appendstring(d_, key("s"), "a text");
  const char *text = nullptr;
  EXPECT_EQ(dictionary_getstring(d_, key("s"), &text), 0);
  EXPECT_STREQ(text, "a text");
  // Asked after the read on purpose, since it is the read that must not turn the stored string
  // object into something else.
  EXPECT_EQ(dictionary_entryisstring(d_, key("s")), 1) << "the string object stays";
}

TEST_F(DictionaryGet, ColoursFillMissingParts) {
  struct Case {
    long count;
    t_jrgba expected;
  } cases[] = {
      {0, {0, 0, 0, 1}}, {1, {0.1, 0, 0, 1}}, {2, {0.1, 0.2, 0, 1}},
      {3, {0.1, 0.2, 0.3, 1}}, {4, {0.1, 0.2, 0.3, 0.4}}, {5, {0.1, 0.2, 0.3, 0.4}},
  };
  // One value more than a colour has; the count of each case decides how many are stored, and with
  // five the last one is ignored.
  t_atom parts[5] = {F(0.1), F(0.2), F(0.3), F(0.4), F(0.5)};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.count);
    dictionary_appendatoms(d_, key("c"), c.count, parts);
    // Parts preset to -1 show that the read writes all four: absent red, green and blue become 0,
    // absent alpha becomes 1. Even an empty list succeeds, as opaque black.
    t_jrgba got{-1, -1, -1, -1};
    EXPECT_EQ(dictionary_getdefjrgba(d_, key("c"), &got, nullptr), 0);
    EXPECT_DOUBLE_EQ(got.red, c.expected.red);
    EXPECT_DOUBLE_EQ(got.green, c.expected.green);
    EXPECT_DOUBLE_EQ(got.blue, c.expected.blue);
    EXPECT_DOUBLE_EQ(got.alpha, c.expected.alpha);
  }
  t_jrgba def{0.5, 0.5, 0.5, 0.5}, got{};
  EXPECT_EQ(dictionary_getdefjrgba(d_, key("none"), &got, &def), -1);
  // A default is copied whole, so its alpha of 0.5 wins over the 1 that fills a short list.
  EXPECT_EQ(got.alpha, 0.5);
}

TEST_F(DictionaryGet, ColoursRectanglesAndPointsRoundTrip) {
  t_jrgba colour{0.25, 0.5, 0.75, 1};
  t_rect rect{1, 2, 30, 40};
  t_pt point{-3, 4.5};
  ASSERT_EQ(dictionary_appendjrgba(d_, key("c"), &colour), 0);
  ASSERT_EQ(dictionary_appendtrect(d_, key("r"), &rect), 0);
  ASSERT_EQ(dictionary_appendtpt(d_, key("p"), &point), 0);
  long count = 0;
  t_atom *atoms = nullptr;
  dictionary_getatoms(d_, key("r"), &count, &atoms);
  // A rectangle is kept as four plain atoms, floats even where the numbers are whole, so it can be
  // read as an ordinary list too.
  ASSERT_EQ(count, 4);
  EXPECT_EQ(atoms[0].a_type, atomtype_float);

  t_jrgba c{};
  t_rect r{};
  t_pt p{};
  EXPECT_EQ(dictionary_getdefjrgba(d_, key("c"), &c, nullptr), 0);
  EXPECT_EQ(dictionary_gettrect(d_, key("r"), &r), 0);
  EXPECT_EQ(dictionary_gettpt(d_, key("p"), &p), 0);
  // Exact comparison works because 0.75, 40 and 4.5 have exact binary forms.
  EXPECT_EQ(c.blue, 0.75);
  EXPECT_EQ(r.height, 40);
  EXPECT_EQ(p.y, 4.5);
  // A point is too short for a rectangle.
  EXPECT_EQ(dictionary_gettrect(d_, key("p"), &r), -1);
  EXPECT_EQ(dictionary_gettpt(d_, key("none"), &p), -1);
}

TEST_F(DictionaryGet, RgbaShapes) {
  struct Case {
    const char *what;
    // The count rules, not the array: "too few" has four valid floats in place but passes 3.
    long count;
    t_atom atoms[4];
    long expected;
  } cases[] = {
      {"floats in range", 4, {F(0), F(0.5), F(1), F(0.25)}, 1},
      {"integers 0 and 1", 4, {L(0), L(1), L(1), L(0)}, 1},
      {"too few", 3, {F(0), F(0), F(0), F(0)}, 0},
      {"above one", 4, {F(0), F(1.5), F(0), F(0)}, 0},
      {"integer above one", 4, {L(255), L(0), L(0), L(0)}, 0},
      {"symbol", 4, {F(0), S("x"), F(0), F(0)}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(atoms_could_be_rgba(c.count, c.atoms), c.expected);
  }
}

}  // namespace
