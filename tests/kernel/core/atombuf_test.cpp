/*
 * Checks how an atom buffer is made, converted, edited, saved and filled from text. The tests
 * build a buffer with atombuf_new, work on it and release it with atombuf_free. Most results are
 * compared as one string, which atomsShown makes from the copy that atomsOf takes. In that string
 * a symbol carries a leading quote mark, so '$1 is a typed symbol and $1 is the placeholder it can
 * be converted to.
 */
#include "zel/atombuf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/atombuf_internal.h"
#include "tests/kernel/core/binbuf_testing.h"

namespace {

using zel::test::atomsShown;
using zel::test::S;
using zel::test::T;

std::vector<t_atom> atomsOf(t_atombuf *x) { return std::vector<t_atom>(x->a_argv, x->a_argv + x->a_argc); }

class Atombuf : public zel::test::KernelTest {};

TEST_F(Atombuf, EmptyBufferHasNoFirstAtomAndNoBits) {
  t_atombuf *x = atombuf_new(0, nullptr);
  ASSERT_NE(x, nullptr);
  t_atom a;
  EXPECT_EQ(atombuf_count(x), 0);
  EXPECT_EQ(atombuf_firstatom(x, &a), 1);
  EXPECT_EQ(atombuf_misc(x), 0);
  atombuf_free(x);
}

TEST_F(Atombuf, SetTurnsTypedSymbolsIntoMessageAtoms) {
  t_atom atoms[] = {S("$1"), S("$1-vol"), S("$0"), S(","), S(";x"), S("a\\ b"), S("$12")};
  t_atombuf *x = atombuf_new(7, atoms);
  atombuf_set(x, 0, 0);
  EXPECT_EQ(atomsShown(atomsOf(x)), "$1 $'1-vol '$0 , ; 'a b '$12");
  atombuf_free(x);
}

TEST_F(Atombuf, MiscLooksAtTheFirstAtomAndAllButTheLast) {
  struct Row {
    std::vector<t_atom> atoms;
    // Expected sum: 1 when the first atom is p or patcher, 2 when a separator stands before the
    // last atom, so patcher with a comma gives 3.
    long bits;
  };
  const t_atom semi = T(atomtype_semi);
  for (const Row &row : {Row{{S("foo"), semi, S("bar")}, 2}, Row{{S("foo"), S("bar"), semi}, 0},
                         Row{{S("p"), S("x")}, 1}, Row{{S("patcher"), T(atomtype_comma), S("x")}, 3}}) {
    SCOPED_TRACE(atomsShown(row.atoms));
    t_atombuf *x = atombuf_new((long)row.atoms.size(), row.atoms.data());
    EXPECT_EQ(atombuf_misc(x), row.bits);
    atombuf_free(x);
  }
}

TEST_F(Atombuf, ReplacePrependAndAppendConvertOnlyTheNewAtoms) {
  t_atom first[] = {S("$1")};
  t_atombuf *x = atombuf_new(1, first);  // kept as typed: not converted
  t_atom more[] = {S("$2"), S("b")};
  ASSERT_EQ(atombuf_append(&x, nullptr, 2, more), KERR_NONE);
  EXPECT_EQ(atomsShown(atomsOf(x)), "'$1 $2 'b");
  ASSERT_EQ(atombuf_prepend(&x, nullptr, 1, more + 1), KERR_NONE);
  EXPECT_EQ(atomsShown(atomsOf(x)), "'b '$1 $2 'b");
  ASSERT_EQ(atombuf_replace(&x, nullptr, 1, more), KERR_NONE);
  EXPECT_EQ(atomsShown(atomsOf(x)), "$2");
  EXPECT_EQ(more[0].a_type, atomtype_sym);  // the caller's atoms stay as they are
  atombuf_free(x);
}

TEST_F(Atombuf, SavePreparesSeparatorsPlaceholdersAndEscapes) {
  t_atom atoms[] = {T(atomtype_semi), T(atomtype_comma), zel::test::D(3), zel::test::DS("1-a,b"), S("x;y"),
                    zel::test::L(4)};
  t_atombuf *x = atombuf_new(6, atoms);
  t_atom saved[6];
  atombuf_save(x, saved, 6);
  EXPECT_EQ(atomsShown(std::vector<t_atom>(saved, saved + 6)), "'; ', '$3 '$1-a\\,b 'x\\;y 4");
  atombuf_free(x);
}

TEST_F(Atombuf, TextReadsEveryAtomOfALongText) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "w" + std::to_string(i) + " ";
  t_atombuf *x = atombuf_new(0, nullptr);
  char *p = text.data();
  ASSERT_EQ(atombuf_text(&x, &p, (t_atom_long)text.size()), KERR_NONE);
  ASSERT_EQ(atombuf_count(x), 5000);
  // Atom 4999 is the last word, so one lost or split anywhere before it would show here.
  EXPECT_EQ(std::string(x->a_argv[4999].a_w.w_sym->s_name), "w4999");
  atombuf_free(x);
}

}  // namespace
