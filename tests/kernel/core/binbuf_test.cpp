/*
 * Checks message lists in memory: text is parsed into atoms, atoms are evaluated as messages, and
 * atoms are rendered back to text. For evaluation, receivers are bound to symbols, the list is
 * run, and the calls they recorded are compared along with the console lines. A semicolon ends a
 * message and its receiver, a comma ends the message but keeps the receiver, and placeholders are
 * filled from the arguments given. The event log is shared between tests, so it is cleared at the
 * start and emptied by each look at it.
 */
#include "zel/binbuf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kernel/core/binbuf_testing.h"
#include "zel/atombuf.h"

namespace {

using zel::test::atomsShown;
using zel::test::BoundReceiver;
using zel::test::errorLine;
using zel::test::L;
using zel::test::listAtoms;
using zel::test::listFromText;
using zel::test::listText;
using zel::test::S;
using zel::test::warnLine;

// Catches console lines and the messages receivers get.
class Binbuf : public zel::test::KernelTest {
 protected:
  // The log outlives a single test, and calls left by an earlier one would turn up in the first
  // comparison.
  void SetUp() override {
    KernelTest::SetUp();
    zel::test::events().clear();
  }
  std::vector<zel::test::ConsoleLine> lines() { return console_.take(); }
  // The swap takes the log and leaves it empty, so a second call gives only what was sent in
  // between.
  std::vector<std::string> calls() {
    std::vector<std::string> out;
    out.swap(zel::test::events());
    return out;
  }

  zel::test::TestConsole console_;
};

// After the comma, bang goes to a without naming it again; after the semicolon, b is read as a new
// name. Two numbers with no selector arrive as a list message. The semicolon at the front sends
// nothing, and the result is the last message's.
TEST_F(Binbuf, TextWithReceiversSendsEachMessageToItsBoundObject) {
  BoundReceiver a("a"), b("b");
  auto x = listFromText(";a set 5, bang; b 1 2");
  EXPECT_EQ(atomsShown(listAtoms(x.get())), "; 'a 'set 5 , 'bang ; 'b 1 2");
  void *result = binbuf_eval(x.get(), 0, nullptr, nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"a: set 5", "a: bang", "b: list 1 2"}));
  EXPECT_EQ(result, b.object());
  EXPECT_TRUE(lines().empty());
}

TEST_F(Binbuf, FirstAtomNamesTheReceiverUnlessOneIsGiven) {
  BoundReceiver a("a"), given("given");
  auto x = listFromText("a 3");
  binbuf_eval(x.get(), 0, nullptr, nullptr);
  // With a receiver given, the first atom is no longer a name, so set is the selector. In the list
  // above, a was used up as the name and the 3 left alone became an int message.
  auto y = listFromText("set 5");
  binbuf_eval(y.get(), 0, nullptr, given.object());
  EXPECT_EQ(calls(), (std::vector<std::string>{"a: int 3", "given: set 5"}));
}

// The skipping ends at the semicolon: "here 1" is dropped with its message, and b still gets its
// 2.
TEST_F(Binbuf, MissingReceiverIsReportedAndOnlyItsMessageSkipped) {
  BoundReceiver b("b");
  auto x = listFromText("nobody here 1; b 2");
  binbuf_eval(x.get(), 0, nullptr, nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"b: int 2"}));
  EXPECT_EQ(lines(), (std::vector<zel::test::ConsoleLine>{errorLine(nullptr, "nobody: no such object")}));
}

// Here args[0] fills $1, unlike the frame of bf_fastload, where $1 is the element at index 1. A
// placeholder can also stand in the receiver's place: $3 gives the symbol seven, which then names
// the object. Inside a symbol, $1-vol becomes 7-vol.
TEST_F(Binbuf, DollarArgumentsFillFromTheFrame) {
  BoundReceiver a("a"), seven("seven");
  auto x = listFromText("a set $1 $2 $1-vol; $3 bang");
  t_atom args[] = {L(7), L(8), S("seven")};
  binbuf_eval(x.get(), 3, args, nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"a: set 7 8 '7-vol", "seven: bang"}));
  // Arguments not given read as 0; $0 is a fresh number each time.
  auto y = listFromText("a $0 $4");
  binbuf_eval(y.get(), 0, nullptr, nullptr);
  binbuf_eval(y.get(), 0, nullptr, nullptr);
  std::vector<std::string> got = calls();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NE(got[0], got[1]);
  long long first = 0, second = 0;
  ASSERT_EQ(std::sscanf(got[0].c_str(), "a: list %lld 0", &first), 1);
  ASSERT_EQ(std::sscanf(got[1].c_str(), "a: list %lld 0", &second), 1);
  EXPECT_GE(first, 1000);
  EXPECT_GE(second, 1000);
}

// What happens depends on the position. As an argument, $3 stays in the message as a symbol and
// the message is still sent. As a receiver, $0 and $5 leave nobody to send to, so their messages
// are dropped, each with an error of its own.
TEST_F(Binbuf, PlaceholdersBeyondTheCallersFrameAreOutOfRange) {
  BoundReceiver a("a");
  auto x = listFromText("a set $3; $0 bang; $5 bang");
  t_atom frame[] = {L(0), L(1)};
  binbuf_make(x.get(), 2, frame, nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"a: set '$3"}));
  EXPECT_EQ(lines(), (std::vector<zel::test::ConsoleLine>{errorLine(nullptr, "\"$\" variable out of range"),
                                                         errorLine(nullptr, "$0: argument out of range"),
                                                         errorLine(nullptr, "$5: argument out of range")}));
}

TEST_F(Binbuf, BoxTextDollarOutOfRangeNamesTheNumber) {
  BoundReceiver r("r");
  // The $1 goes in as an ordinary symbol and is filled all the same. The box is evaluated twice,
  // so filling in the 7 must not change its stored atoms: without an argument the second call
  // shows $1 again.
  t_atom atoms[] = {S("set"), S("$1")};
  t_atombuf *box = atombuf_new(2, atoms);
  atombuf_set(box, 0, 0);
  t_atom seven = L(7);
  atombuf_eval(box, 1, &seven, r.object());
  atombuf_eval(box, 0, nullptr, r.object());
  EXPECT_EQ(calls(), (std::vector<std::string>{"r: set 7", "r: set '$1"}));
  EXPECT_EQ(lines(), (std::vector<zel::test::ConsoleLine>{errorLine(nullptr, "\"$\" variable out of range (1)")}));
  atombuf_free(box);
}

// The text has to keep types apart. 3 as a float gets a point, the symbol 12 gets quotes so that
// it doesn't read as a number, and the symbol $1 gets a backslash so that it doesn't read as a
// placeholder, while a real placeholder is written bare. No space goes before a separator.
TEST_F(Binbuf, TotextRendersSeparatorsSpacesAndQuotes) {
  struct Row {
    std::vector<t_atom> atoms;
    std::string text;
  };
  const t_atom semi = zel::test::T(atomtype_semi), comma = zel::test::T(atomtype_comma);
  const std::vector<Row> rows = {
      {{S("a"), L(1), semi, S("b")}, "a 1;\rb"},
      {{S("x"), comma, S("y")}, "x, y"},
      {{L(1), zel::test::F(2.5), semi, S("a b")}, "1 2.5;\r\"a b\""},
      {{zel::test::F(0.1), zel::test::F(3), S("12")}, "0.1 3. \"12\""},
      {{zel::test::D(2), zel::test::DS("1-vol"), S("$1")}, "$2 $1-vol \\$1"},
      // Every white space the readers split at is quoted, not only the space.
      {{S("tab\there"), S("line\rbreak")}, "\"tab\there\" \"line\rbreak\""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    zel::test::List x(binbuf_new());
    for (const t_atom &a : row.atoms) binbuf_insq(x.get(), 1, &a, 0, 0);
    EXPECT_EQ(listText(x.get()), row.text);
  }
  auto parsed = listFromText(";a set 5, bang; b 1 2");
  EXPECT_EQ(listText(parsed.get()), ";\ra set 5, bang;\rb 1 2");
}

// Atoms are compared, not texts, because a type lost on the way could still look right as text.
// The last symbol holds a tab, a semicolon and a carriage return, which must stay inside it.
TEST_F(Binbuf, RenderedTextReadsBackAsTheSameAtoms) {
  auto x = listFromText("a \"two words\" 12. \\; \\, \\$1 $1 $2-x; b, c \"tab\tin;\rside\"");
  const std::string text = listText(x.get());
  auto y = listFromText(text);
  EXPECT_EQ(atomsShown(listAtoms(y.get())), atomsShown(listAtoms(x.get())));
}

// The size is set to 0, but the handle keeps its five bytes, so a caller has to go by the size and
// not by the handle's own length.
TEST_F(Binbuf, EmptyListRendersNothingAndLeavesTheHandle) {
  zel::test::List x(binbuf_new());
  t_handle h = sysmem_newhandle(5);
  t_ptr_size size = 77;
  EXPECT_EQ(binbuf_totext(x.get(), h, &size), 0);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(sysmem_handlesize(h), 5u);
  sysmem_freehandle(h);
}

// The quote marks before the comma and semicolon show that they are symbols here, where
// binbuf_text makes separator atoms of them.
TEST_F(Binbuf, AddtextKeepsSeparatorsAsSymbols) {
  zel::test::List x(binbuf_new());
  std::string text = "a, b; c";
  char *p = text.data();
  EXPECT_EQ(binbuf_addtext(x.get(), &p, (t_atom_long)text.size()), 0);
  EXPECT_EQ(atomsShown(listAtoms(x.get())), "'a ', 'b '; 'c");
}

// One digit after the # is turned into a placeholder, alone or at the head of a longer symbol; #12
// stays a plain symbol. The semicolon is added although it is not among the three atoms passed.
TEST_F(Binbuf, InsertRewritesPoundArgumentsAndEndsWithASemicolon) {
  zel::test::List x(binbuf_new());
  t_atom atoms[] = {S("#1"), S("#1-a"), S("#12")};
  binbuf_insert(x.get(), nullptr, 3, atoms);
  EXPECT_EQ(atomsShown(listAtoms(x.get())), "$1 $'1-a '#12 ;");
}

// The area runs ahead of the count: 9 atoms give 16, 16 atoms already give 24, and 33 give 48. The
// atoms looked at, 8, 15 and 32, are the last of each batch, so values lost while growing would
// show.
TEST_F(Binbuf, TypeAreaGrowsAsTheListFills) {
  zel::test::List x(binbuf_new());
  std::vector<t_atom> nine(9, L(1)), seven(7, L(2)), seventeen(17, L(3));
  binbuf_set(x.get(), nullptr, 9, nine.data());
  EXPECT_EQ(x->b_typesize, 16);
  binbuf_insq(x.get(), 7, seven.data(), 1, 0);
  EXPECT_EQ(x->b_typesize, 24);
  binbuf_insq(x.get(), 17, seventeen.data(), 1, 0);
  EXPECT_EQ(x->b_typesize, 48);
  EXPECT_EQ(binbuf_countatoms(x.get()), 33);
  std::vector<t_atom> got = listAtoms(x.get());
  ASSERT_EQ(got.size(), 33u);
  EXPECT_EQ(got[8].a_w.w_long, 1);
  EXPECT_EQ(got[15].a_w.w_long, 2);
  EXPECT_EQ(got[32].a_w.w_long, 3);
}

// The position is already past the single atom. The old 5 is overwritten with the empty type, the
// position stays at 1, and the nonzero result is what ends the loop in listAtoms.
TEST_F(Binbuf, GetatomAtTheEndStoresNothing) {
  auto x = listFromText("a");
  t_atom_long type = 1, value = 8;
  t_atom a = L(5);
  EXPECT_EQ(binbuf_getatom(x.get(), &type, &value, &a), 1);
  EXPECT_EQ(a.a_type, atomtype_nothing);
  EXPECT_EQ(type, 1);
}

}  // namespace
