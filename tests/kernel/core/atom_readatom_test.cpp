/*
 * Feeds short texts to the atom reader and to the whole-text parsers, and compares the atoms that
 * come back as short codes. read() calls readatom_flags on one text until it returns 0, describe()
 * turns each atom into its code, and checkCases() does this for a table of rows. The choice
 * between the current and the old reader is shared state, so ReaderSwitch sets it for a scope and
 * puts it back. Later tests call readatom, atom_setparse and text_toatoms directly to check
 * positions, block sizes and counts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/atom_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/core/atom_testing.h"
#include "zel/atom.h"
#include "zel/atom_text.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

using zel::test::FakeObjects;
using Atoms = std::vector<std::string>;

// One atom as a short code: L12, F1.5, S'text', D1, DS'1-vol', O'text', ; and ,
std::string describe(const t_atom &a) {
  // 64 bytes hold any number printed here; symbol and object texts can be far longer, so those
  // cases build a std::string instead.
  char buf[64];
  switch (a.a_type) {
    case atomtype_long: std::snprintf(buf, sizeof buf, "L%lld", (long long)a.a_w.w_long); return buf;
    // 17 significant digits tell any two doubles apart, so a result that is off in its last bit
    // fails the comparison.
    case atomtype_float: std::snprintf(buf, sizeof buf, "F%.17g", a.a_w.w_float); return buf;
    case atomtype_sym: return "S'" + std::string(a.a_w.w_sym->s_name) + "'";
    case atomtype_dollar: std::snprintf(buf, sizeof buf, "D%lld", (long long)a.a_w.w_long); return buf;
    // The symbol holds the text without its dollar sign: $1-vol is shown as DS'1-vol'.
    case atomtype_dollsym: return "DS'" + std::string(a.a_w.w_sym->s_name) + "'";
    // The cast is valid only for objects made by FakeObjects, which must still be alive here.
    case atomtype_obj: return "O'" + FakeObjects::asFake(a.a_w.w_obj)->text + "'";
    case atomtype_semi: return ";";
    case atomtype_comma: return ",";
    default: return "?";
  }
}

// Sets the reader switch for a scope.
class ReaderSwitch {
 public:
  // The setter returns the earlier setting, which the destructor restores, so nested switches
  // unwind in the right order.
  explicit ReaderSwitch(bool old) : previous_(cmdlex_setoldreadatom(old)) {}
  ~ReaderSwitch() { cmdlex_setoldreadatom(previous_); }

 private:
  long previous_;
};

// Returns the codes of all atoms in text. With cmdlex_strings, the caller must keep a FakeObjects
// alive if string objects are expected.
Atoms read(const std::string &text, long flags = 0, bool old = false) {
  ReaderSwitch reader(old);
  std::vector<char> buf(ZEL_READATOM_BUFSIZE);
  // The reader takes a char **, so the const is cast away. The cursor stays at the start of the
  // text and pos alone advances.
  char *cursor = const_cast<char *>(text.data());
  t_atom_long pos = 0;
  Atoms out;
  t_atom a;
  while (readatom_flags(buf.data(), &cursor, &pos, (t_atom_long)text.size(), &a, flags)) {
    out.push_back(describe(a));
    // Ends the loop if the reader keeps returning atoms without moving on, so the test fails
    // instead of hanging.
    if (out.size() > 100000) break;
  }
  // Trailing white space counts as read too, so pos must equal the full length even when the last
  // call found no atom.
  EXPECT_EQ(pos, (t_atom_long)text.size()) << "the reader stops only at the end";
  return out;
}

// Only points at its text, so a string built for a row must outlive the checkCases() call.
struct Case {
  const char *text;
  Atoms expected;
};

void checkCases(const std::vector<Case> &rows, long flags = 0, bool old = false) {
  for (const Case &row : rows) {
    SCOPED_TRACE(std::string("text: ") + row.text);
    EXPECT_EQ(read(row.text, flags, old), row.expected);
  }
}

TEST(Readatom, SeparatorsSplitWords) {
  // Comma and semicolon are atoms of their own even without spaces around them. Bytes above 127
  // are word characters, so \xa0 does not split. Its literal is cut in two because the b that
  // follows would be read as another hex digit.
  checkCases({
      {"a, b;c", {"S'a'", ",", "S'b'", ";", "S'c'"}},
      {";;", {";", ";"}},
      {",a", {",", "S'a'"}},
      {"  \t\r\n\v\f ", {}},
      {"a\tb\nc\vd\fe\rf", {"S'a'", "S'b'", "S'c'", "S'd'", "S'e'", "S'f'"}},
      {"a\xa0" "b \xc3\xa9", {"S'a\xa0" "b'", "S'\xc3\xa9'"}},
  });
  // With both flags only the space still splits, so the comma stays on the first word and the
  // semicolon inside the second.
  checkCases({{"a, b;c", {"S'a,'", "S'b;c'"}}}, cmdlex_nocomma | cmdlex_nosemi);
  checkCases({{"a,b;c", {"S'a,b'", ";", "S'c'"}}}, cmdlex_nocomma);
  checkCases({{"a,b;c", {"S'a'", ",", "S'b;c'"}}}, cmdlex_nosemi);
}

TEST(Readatom, NumbersAndSymbols) {
  // A hex number needs a lower-case 0x and no sign, and may have a fraction: 0x1.8 is 1 + 8/16 =
  // 1.5. An exponent, a plus sign or a second point makes the word a symbol. Decimal integers stop
  // at the 64-bit limits, while sixteen hex F digits fill all the bits and give -1.
  const std::vector<Case> rows = {
      {"12", {"L12"}},
      {"-3", {"L-3"}},
      {"1.5", {"F1.5"}},
      {"1.", {"F1"}},
      {".5", {"F0.5"}},
      {"-.5", {"F-0.5"}},
      {"0x1F", {"L31"}},
      {"0xff", {"L255"}},
      {"0x1.8", {"F1.5"}},
      {"-.", {"F0"}},
      {"-", {"S'-'"}},
      {".", {"S'.'"}},
      {"1e5", {"S'1e5'"}},
      {"+5", {"S'+5'"}},
      {"1.2.3", {"S'1.2.3'"}},
      {"-0x1F", {"S'-0x1F'"}},
      {"0x", {"S'0x'"}},
      {"0X1F", {"S'0X1F'"}},
      {"00x5", {"S'00x5'"}},
      {"1f", {"S'1f'"}},
      {"12abc", {"S'12abc'"}},
      {"99999999999999999999", {"L9223372036854775807"}},
      {"-99999999999999999999", {"L-9223372036854775808"}},
      {"0xFFFFFFFFFFFFFFFF", {"L-1"}},
  };
  checkCases(rows);
  // Both readers must agree on plain numbers and words, so the same rows run twice.
  checkCases(rows, 0, true);
}

TEST(Readatom, DollarPlaceholders) {
  // A dollar sign counts only as the first character and only before a digit. One digit alone
  // gives a dollar atom, and $1-vol gives a dollar symbol. An escaped dollar sign is plain text.
  const std::vector<Case> rows = {
      {"$1", {"D1"}},
      {"$0", {"D0"}},
      {"$9", {"D9"}},
      {"$1-vol", {"DS'1-vol'"}},
      {"$10", {"DS'10'"}},
      {"$1a", {"DS'1a'"}},
      {"$12", {"S'$12'"}},
      {"$a", {"S'$a'"}},
      {"$", {"S'$'"}},
      {"a$1", {"S'a$1'"}},
      {"\\$1", {"S'$1'"}},
      {"$1;", {"D1", ";"}},
  };
  checkCases(rows);
  checkCases(rows, 0, true);
  // A quoted section makes a plain symbol, whether it covers the dollar sign or only the digit.
  // This runs on the current reader only, as the old one keeps the quotes around $1.
  checkCases({{"\"$1\"", {"S'$1'"}}, {"$\"1\"", {"S'$1'"}}});
}

TEST(Readatom, QuotesInTheCurrentReader) {
  // The quotes are dropped and their content joins the text around them, so a"b c"d is one word. A
  // closed section also forces a symbol: "12" is not a number, and an empty pair still gives an
  // empty symbol.
  checkCases({
      {"\"a b\"", {"S'a b'"}},
      {"\"12\"", {"S'12'"}},
      {"\"\"", {"S''"}},
      {"\"\" x", {"S''", "S'x'"}},
      {"a\"b c\"d", {"S'ab cd'"}},
      {"\"a,b;c\"", {"S'a,b;c'"}},
      {"\"a \\\" b\"", {"S'a \" b'"}},
      {"\"abc", {"S'abc'"}},
      {"\"12", {"L12"}},  // a section never closed does not make a quoted token
      {"\"", {}},
  });
  // The marks stay in the symbol text, but the space between them still does not split the word.
  checkCases({{"\"a b\" \"12\"", {"S'\"a b\"'", "S'\"12\"'"}}}, cmdlex_keepquotes);
}

TEST(Readatom, QuotesInTheOldReader) {
  // The old reader drops the quotes around a b, which holds a space, but keeps them around 12, b,
  // $1 and an empty pair. In the last row the space starts a new token, so the quotes kept in the
  // first one no longer count and a space is added again.
  checkCases(
      {
          {"\"12\"", {"S'\"12\"'"}},
          {"\"a b\"", {"S'a b'"}},
          {"a\"b\"c", {"S'a\"b\"c'"}},
          {"\"\"", {"S'\"\"'"}},
          {"\"$1\"", {"S'\"$1\"'"}},
          // Separators end a token even inside quotes.
          {"\"a,b\"", {"S'a'", ",", "S'b'"}},
          // Ending right after an opening quote adds one space...
          {"\";\"", {"S' '", ";"}},
          {"x\",", {"S'x '", ","}},
          // ...unless a section whose quotes were kept came before.
          {"\"x\"\";\"", {"S'\"x\"'", ";"}},
          {"\"x\" \";\"", {"S'\"x\"'", "S' '", ";"}},
      },
      0, true);
  // The old reader ignores the flags.
  checkCases({{"a,b", {"S'a'", ",", "S'b'"}}}, cmdlex_nocomma | cmdlex_keepquotes, true);
}

TEST(Readatom, BackslashEscapes) {
  // A backslash puts the next character into the word as it is, so separators, quotes and
  // backslashes lose their meaning. At the end of the text it is dropped, and alone it gives no
  // atom. Each backslash is doubled in the C++ literals.
  const std::vector<Case> rows = {
      {"a\\ b", {"S'a b'"}},
      {"a\\,b", {"S'a,b'"}},
      {"a\\;b", {"S'a;b'"}},
      {"\\;", {"S';'"}},
      {"a\\\\b", {"S'a\\b'"}},
      {"a\\\"b", {"S'a\"b'"}},
      {"a\\", {"S'a'"}},
      {"\\", {}},
      {"\\12", {"L12"}},  // an escape does not keep a number from being one
  };
  checkCases(rows);
  checkCases(rows, 0, true);
}

TEST(Readatom, NewlinesEndTheirToken) {
  // The line end becomes the last character of the token it closes, which makes 12 a symbol. It is
  // skipped when no token is open, and an escaped one still ends its token.
  checkCases({{"a\nb", {"S'a\n'", "S'b'"}},
              {"a\rb", {"S'a\r'", "S'b'"}},
              {"\n a", {"S'a'"}},
              {"a\\\nb", {"S'a\n'", "S'b'"}},
              {"12\n", {"S'12\n'"}},
              {"a \n", {"S'a'"}}},
             cmdlex_newlines);
  checkCases({{"a\nb", {"S'a'", "S'b'"}}});
}

TEST(Readatom, ReadsOnlyUpToTheLength) {
  std::vector<char> buf(ZEL_READATOM_BUFSIZE);
  char text[] = {'a', 'b', 'c', ' ', 'd', 'e', 'f'};  // not terminated
  char *cursor = text;
  t_atom_long pos = 0;
  t_atom a;
  // The length counts from the start of the text, not from pos, so 5 stays the same in each call
  // and cuts def down to d.
  ASSERT_EQ(readatom(buf.data(), &cursor, &pos, 5, &a), 1);
  EXPECT_EQ(describe(a), "S'abc'");
  // The reader stops right after abc; the space is skipped by the next call.
  EXPECT_EQ(pos, 3);
  ASSERT_EQ(readatom(buf.data(), &cursor, &pos, 5, &a), 1);
  EXPECT_EQ(describe(a), "S'd'");
  EXPECT_EQ(pos, 5);
  EXPECT_EQ(readatom(buf.data(), &cursor, &pos, 5, &a), 0);
  // The cursor is not advanced; only pos records the progress.
  EXPECT_EQ(cursor, text);
}

TEST(Readatom, TrailingWhiteSpaceIsPassedAtTheEnd) {
  std::vector<char> buf(ZEL_READATOM_BUFSIZE);
  char text[] = "  abc   ";
  char *cursor = text;
  t_atom_long pos = 0;
  t_atom a;
  ASSERT_EQ(readatom(buf.data(), &cursor, &pos, 8, &a), 1);
  // Two spaces and three letters. The next call finds no atom but still moves pos over the last
  // three spaces to 8, which the check in read() relies on.
  EXPECT_EQ(pos, 5);
  EXPECT_EQ(readatom(buf.data(), &cursor, &pos, 8, &a), 0);
  EXPECT_EQ(pos, 8);
}

TEST(Readatom, BadArgumentsReadNothing) {
  std::vector<char> buf(ZEL_READATOM_BUFSIZE);
  char text[] = "abc";
  char *cursor = text, *none = nullptr;
  // A null in any pointer argument, a null text or a negative position returns 0.
  t_atom_long pos = 0, negative = -1;
  t_atom a;
  EXPECT_EQ(readatom(nullptr, &cursor, &pos, 3, &a), 0);
  EXPECT_EQ(readatom(buf.data(), nullptr, &pos, 3, &a), 0);
  EXPECT_EQ(readatom(buf.data(), &none, &pos, 3, &a), 0);
  EXPECT_EQ(readatom(buf.data(), &cursor, nullptr, 3, &a), 0);
  EXPECT_EQ(readatom(buf.data(), &cursor, &pos, 3, nullptr), 0);
  EXPECT_EQ(readatom(buf.data(), &cursor, &negative, 3, &a), 0);
}

TEST(Readatom, LongTokensAreSplitAtTheBuffer) {
  // A token holds at most 32767 characters, so 40000 gives 32767 + 7233, with none lost at the
  // cut.
  std::string text(40000, 'a');
  for (bool old : {false, true}) {
    SCOPED_TRACE(old ? "old reader" : "current reader");
    Atoms got = read(text, 0, old);
    EXPECT_EQ(got, (Atoms{"S'" + std::string(32767, 'a') + "'", "S'" + std::string(7233, 'a') + "'"}));
  }
}

TEST(Readatom, OldReaderAddsQuotesAndSpacesOnlyWhenTheyFit) {
  // One character below the limit there is room for the added space; at the limit it is left out.
  // Keeping the quotes around b would take three places where one is left, so only the b goes in.
  const std::string full(32767, 'a'), almost(32766, 'a');
  // The temporary strings live until this whole call ends, so the pointers in the rows stay valid.
  checkCases(
      {
          {(almost + "\";").c_str(), {"S'" + almost + " '", ";"}},
          {(full + "\",").c_str(), {"S'" + full + "'", ","}},
          {(almost + "\"b\"").c_str(), {"S'" + almost + "b'"}},
      },
      0, true);
}

TEST(Readatom, EscapeAtTheBufferLimitIsNotLost) {
  // The backslash comes just when the token is full. It must be left for the next token, or the
  // space after it would be taken as a separator.
  std::string text = std::string(32767, 'a') + "\\ b";
  Atoms got = read(text);
  EXPECT_EQ(got, (Atoms{"S'" + std::string(32767, 'a') + "'", "S' b'"}));
}

TEST(Readatom, StringsFlagMakesStringObjectsOfAnyLength) {
  FakeObjects objects;
  std::string big(40000, 'z');
  // Only words become string objects; numbers and dollar atoms keep their kind. A quoted 7 is a
  // word here as well.
  checkCases({{"abc 12 $1 \"7\"", {"O'abc'", "L12", "D1", "O'7'"}}}, cmdlex_strings);
  Atoms got = read(big, cmdlex_strings);
  EXPECT_EQ(got, Atoms{"O'" + big + "'"});

  // The caller's buffer holds the first part of the token.
  std::vector<char> buf(ZEL_READATOM_BUFSIZE);
  char *cursor = &big[0];
  t_atom_long pos = 0;
  t_atom a;
  ASSERT_EQ(readatom_flags(buf.data(), &cursor, &pos, (t_atom_long)big.size(), &a, cmdlex_strings), 1);
  // The object has the full text, while the buffer ends after 32767 characters with a zero.
  EXPECT_EQ(std::string(buf.data()), std::string(32767, 'z'));
}

TEST(Readatom, StringsFlagFallsBackToSymbols) {
  {
    // The block ends the life of the fake objects, so the check after it runs with no string
    // class.
    FakeObjects objects;
    objects.refuseStrings = true;
    checkCases({{"abc", {"S'abc'"}}}, cmdlex_strings);
  }
  checkCases({{"abc", {"S'abc'"}}}, cmdlex_strings);  // no string class yet
}

TEST(Readatom, StringTokenThatCannotGrowEndsThere) {
  FakeObjects objects;
  std::string big(40000, 'z');
  // Armed right before the read, so the failure hits the step that grows the token beyond the
  // caller's buffer. The token ends there and the rest becomes a second string.
  zel::sysmem::failNextAllocations(1);
  Atoms got = read(big, cmdlex_strings);
  // Must stop the test, as the next lines index both entries.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "O'" + std::string(32767, 'z') + "'");
  EXPECT_EQ(got[1], "O'" + std::string(7233, 'z') + "'");
}

TEST(Readatom, SwitchSelectsTheReader) {
  long before = cmdlex_setoldreadatom(1);
  // Holds only if earlier tests put the switch back to the current reader.
  EXPECT_EQ(before, 0);
  EXPECT_EQ(cmdlex_setoldreadatom(1), 1);
  std::vector<char> buf(ZEL_READATOM_BUFSIZE);
  char text[] = "\"12\"";
  char *cursor = text;
  t_atom_long pos = 0;
  t_atom a;
  ASSERT_EQ(readatom(buf.data(), &cursor, &pos, 4, &a), 1);
  EXPECT_EQ(describe(a), "S'\"12\"'");
  EXPECT_EQ(cmdlex_setoldreadatom(0), 1);
  // Going back to 0 is enough to read the same text again, since the cursor never moved.
  pos = 0;
  ASSERT_EQ(readatom(buf.data(), &cursor, &pos, 4, &a), 1);
  EXPECT_EQ(describe(a), "S'12'");
}

// ---- Whole texts

Atoms describeAll(long count, const t_atom *atoms) {
  Atoms out;
  // With a count of 0 the pointer is not touched, so it may be null.
  for (long i = 0; i < count; ++i) out.push_back(describe(atoms[i]));
  return out;
}

TEST(AtomSetparse, MakesABlockOfTheNeededSize) {
  long count = 0;
  t_atom *atoms = nullptr;
  // A null block asks for a new one, which then belongs to the caller and is freed with
  // sysmem_freeptr.
  EXPECT_EQ(atom_setparse(&count, &atoms, "1 2.5 x;"), KERR_NONE);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(sysmem_ptrsize(atoms), (t_ptr_size)(4 * sizeof(t_atom)));
  EXPECT_EQ(describeAll(count, atoms), (Atoms{"L1", "F2.5", "S'x'", ";"}));
  sysmem_freeptr(atoms);
}

TEST(AtomSetparse, FillsTheCallersBlockUpToItsCount) {
  t_atom mine[3];
  // A marker just past the count given below; it must still be 77 after the call.
  atom_setlong(&mine[2], 77);
  // With a block of the caller's own, the count is its capacity on entry and the number of atoms
  // stored on return. It must be set again before each call.
  long count = 2;
  t_atom *atoms = mine;
  EXPECT_EQ(atom_setparse(&count, &atoms, "a b c d"), KERR_NONE);
  EXPECT_EQ(atoms, mine);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(describeAll(3, mine), (Atoms{"S'a'", "S'b'", "L77"}));

  count = 3;
  EXPECT_EQ(atom_setparse(&count, &atoms, "only"), KERR_NONE);
  EXPECT_EQ(count, 1);
}

TEST(AtomSetparse, EmptyTextsGiveNoAtoms) {
  for (const char *text : {(const char *)nullptr, "", "   "}) {
    SCOPED_TRACE(text ? text : "null");
    // A leftover count with no block must be reset to 0, not taken as a capacity.
    long count = 5;
    t_atom *atoms = nullptr;
    EXPECT_EQ(atom_setparse(&count, &atoms, text), KERR_NONE);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(atoms, nullptr);
  }
  t_atom *atoms = nullptr;
  long count = 0;
  // A null count or block pointer is no error either, and nothing is stored.
  EXPECT_EQ(atom_setparse(nullptr, &atoms, "a"), KERR_NONE);
  EXPECT_EQ(atom_setparse(&count, nullptr, "a"), KERR_NONE);
  EXPECT_EQ(atoms, nullptr);
}

TEST(AtomSetparse, OutOfMemoryGivesCountZero) {
  long count = 0;
  t_atom *atoms = nullptr;
  gensym("a");
  gensym("b");  // interned first, so the block is the one allocation that fails
  zel::sysmem::failNextAllocations(1);
  // The result code does not show the failure; a caller has to look at the count or the block.
  EXPECT_EQ(atom_setparse(&count, &atoms, "a b"), KERR_NONE);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(atoms, nullptr);
}

TEST(AtomSetparse, FollowsTheReaderSwitch) {
  // Stays in force until the test ends, so atom_setparse reads with the old reader and keeps the
  // quotes around 12.
  ReaderSwitch old(true);
  long count = 0;
  t_atom *atoms = nullptr;
  EXPECT_EQ(atom_setparse(&count, &atoms, "\"12\" \"a b\""), KERR_NONE);
  EXPECT_EQ(describeAll(count, atoms), (Atoms{"S'\"12\"'", "S'a b'"}));
  sysmem_freeptr(atoms);
}

TEST(TextToatoms, CountsAndFills) {
  EXPECT_EQ(text_toatomcount("a, b;c"), 5);
  EXPECT_EQ(text_toatomcount(""), 0);
  EXPECT_EQ(text_toatomcount(nullptr), 0);
  t_atom atoms[5];
  // Starts at -1 to show that the call writes the count itself.
  short count = -1;
  text_toatoms("a, b;c", &count, atoms);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(describeAll(count, atoms), (Atoms{"S'a'", ",", "S'b'", ";", "S'c'"}));
  text_toatoms(nullptr, &count, atoms);
  EXPECT_EQ(count, 0);
}

TEST(TextToatoms, StoresNoMoreAtomsThanItsCountHolds) {
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "1 ";
  EXPECT_EQ(text_toatomcount(text.c_str()), 40000);
  // Filled with atomtype_nothing so that atoms which were not written can be told apart.
  std::vector<t_atom> atoms(40000, zel::test::T(atomtype_nothing));
  short count = 0;
  text_toatoms(text.c_str(), &count, atoms.data());
  // The count is a short, so 32767 is the most it can hold. Index 32766 is the last atom stored,
  // though the text has 40000.
  EXPECT_EQ(count, 32767);
  EXPECT_EQ(atoms[32766].a_type, atomtype_long);
  EXPECT_EQ(atoms[32767].a_type, atomtype_nothing);
}

}  // namespace
