/*
 * Pins down how atoms and symbols become text and back. Most tests run a table of rows under
 * SCOPED_TRACE, so a failure names its row. atoms_totext and appendatom join atoms with blanks,
 * slash_flags and requote prepare one symbol for the reader, and eatzeros tidies printed floats.
 * The round trip test ties these together by sending each symbol through slash_flags, requote and
 * readatom in that order. The last tests cover the size limits and refused arguments of the
 * bounded C string helpers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/atom_internal.h"
#include "tests/kernel/core/atom_testing.h"
#include "zel/atom.h"
#include "zel/atom_text.h"
#include "zel/symbol.h"

namespace {

using namespace zel::test;

// The buffer starts full of 'z', so a missing terminator, or an untouched buffer for zero atoms,
// cannot pass for an empty text.
std::string totext(const std::vector<t_atom> &atoms) {
  std::vector<char> dst(1 << 16, 'z');
  atoms_totext(dst.data(), (short)atoms.size(), atoms.data());
  return dst.data();
}

TEST(AtomsTotext, PlainTextOfAtoms) {
  FakeObjects objects;
  // The symbol is stored without its dollar sign; the writer puts it in front, so "1-vol" comes
  // out as "$1-vol".
  t_atom dollsym = T(atomtype_dollsym);
  dollsym.a_w.w_sym = gensym("1-vol");
  struct Row {
    const char *name;
    std::vector<t_atom> atoms;
    const char *expected;
  };
  // Separators give neither text nor an extra blank, and the joined text has no trailing blank.
  const std::vector<Row> rows = {
      {"separators add nothing", {L(3), T(atomtype_semi), S("x")}, "3 x"},
      {"kinds", {L(-2), F(0.25), S("a b"), T(atomtype_dollar, 2), dollsym, T(atomtype_comma)},
       "-2 0.250000 a b $2 $1-vol"},
      {"object class name", {objects.atom(objects.make("thing"))}, "thing"},
      {"nothing", {}, ""},
      {"only separators", {T(atomtype_semi), T(atomtype_comma)}, ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(totext(row.atoms), row.expected);
  }
}

// A blank follows the added atom, ready for the next one: "x " plus 5 gives "x 5 ". A separator
// leaves the text as it was.
TEST(AtomsTotext, AppendatomAddsOneAtom) {
  char dst[64] = "x ";
  t_atom a = L(5);
  appendatom(&a, dst);
  EXPECT_STREQ(dst, "x 5 ");
  t_atom semi = T(atomtype_semi);
  appendatom(&semi, dst);
  EXPECT_STREQ(dst, "x 5 ");
}

// When `escaped` is false, `out` is empty, so a caller has to go on with the original text.
struct Escape {
  const char *text;
  long flags;
  bool escaped;
  const char *out;
};

TEST(AtomWriters, SlashFlags) {
  // Flag 0x1 spares commas and 0x2 spares semicolons, so "a;b,c" with 0x1 escapes the semicolon
  // alone. Quotes and backslashes are escaped even with both flags set. A dollar sign counts only
  // before a digit, which is why "$a" stays.
  const Escape rows[] = {
      {"a;b", 0, true, "a\\;b"},
      {"$2", 0, true, "\\$2"},
      {"12", 0, false, ""},
      {"a b", 0, false, ""},
      {"-", 0, false, ""},
      {"a,b", 0, true, "a\\,b"},
      {"a,b", 0x1, false, ""},
      {"a;b", 0x2, false, ""},
      {"a;b,c", 0x1, true, "a\\;b,c"},
      {"a\"b\\c", 0x3, true, "a\\\"b\\\\c"},
      {"$a", 0, false, ""},
      // The rest of a "$<digit>" text is escaped too, and $0 is a placeholder
      // like the others, so both read back as the symbol they were.
      {"$1;x", 0, true, "\\$1\\;x"},
      {"$0", 0, true, "\\$0"},
  };
  for (const Escape &row : rows) {
    SCOPED_TRACE(row.text);
    char dst[kAtomTextBytes];
    // Leftover junk shows whether a false result really empties the buffer.
    std::strcpy(dst, "junk");
    EXPECT_EQ(slash_flags(dst, row.text, row.flags), row.escaped);
    EXPECT_STREQ(dst, row.out);
  }
  char dst[kAtomTextBytes] = "junk";
  EXPECT_FALSE(slash_flags(dst, nullptr, 0));
  EXPECT_STREQ(dst, "");
}

TEST(AtomWriters, SlashFlagsCutsWholePairs) {
  std::string commas(40000, ',');
  std::vector<char> dst(kAtomTextBytes);
  EXPECT_TRUE(slash_flags(dst.data(), commas.c_str(), 0));
  std::string out = dst.data();
  // 32766 characters are 16383 whole pairs. One more would be a lone backslash, which would escape
  // whatever came after it.
  EXPECT_EQ(out.size(), 32766u);
  EXPECT_EQ(out.substr(out.size() - 2), "\\,");
}

TEST(AtomWriters, Requote) {
  struct Row {
    const char *in, *out;
  };
  // Number-like texts and texts with blanks get quotes. Inside them an escaped semicolon loses its
  // backslash, while escaped quotes and backslashes keep theirs. A lone backslash at the end is
  // dropped, since it would escape the closing quote.
  const Row rows[] = {
      {"12", "\"12\""},
      {"-3", "\"-3\""},
      {"1.5", "\"1.5\""},
      {".5", "\".5\""},
      {"5.", "\"5.\""},
      {"-", "-"},
      {".", "."},
      {"1.2.3", "1.2.3"},
      {"1e5", "1e5"},
      {"abc", "abc"},
      {"a b", "\"a b\""},
      {"a\\;b c", "\"a;b c\""},
      {"a\\\\b c", "\"a\\\\b c\""},
      {"a\\\"b c", "\"a\\\"b c\""},
      {"a b\\", "\"a b\""},
      {"a\\;b", "a\\;b"},
      // Texts the readers would not give back as the same symbol unquoted.
      {"", "\"\""},
      {"0x10", "\"0x10\""},
      {"-.", "\"-.\""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.in);
    // requote works in place and can lengthen the text by two quotes, so the buffer has the full
    // size and not just that of the row.
    char text[kAtomTextBytes];
    std::strcpy(text, row.in);
    requote(text);
    EXPECT_STREQ(text, row.out);
  }
}

TEST(AtomWriters, RequoteCutsLongTextsKeepingBothQuotes) {
  std::vector<char> text(kAtomTextBytes, 'x');
  text[5] = ' ';
  text[kAtomTextBytes - 1] = '\0';
  requote(text.data());
  std::string out = text.data();
  // The count includes both quotes, so at most 32765 characters of the text itself survive.
  EXPECT_EQ(out.size(), 32767u);
  EXPECT_EQ(out.front(), '"');
  EXPECT_EQ(out.back(), '"');
}

// Reads one text with the current reader.
std::vector<t_atom> readAll(const std::string &text) {
  std::vector<char> buf(ZEL_READATOM_BUFSIZE);
  // The cursor and pos carry the reading place from one readatom call to the next, so both live
  // outside the loop.
  char *cursor = const_cast<char *>(text.c_str());
  t_atom_long pos = 0;
  std::vector<t_atom> out;
  t_atom a;
  while (readatom(buf.data(), &cursor, &pos, (t_atom_long)text.size(), &a)) out.push_back(a);
  return out;
}

TEST(AtomWriters, EscapedAndQuotedSymbolsReadBackTheSame) {
  const char *symbols[] = {"a;b", "$2",  "12",   "a b", "-",  "",    "0x10", "-.",   "$0",    "$1;x",
                           "$1 x", "a\"b c", "a\\b", "a b\\", ",", ";", "1,2",  "5.",   "$",     "#1",
                           "a\xc3\xa9", "\"", "\"\"", "$1-vol", "x\\", "0x", ".5", "-0x1F", "1e5", "\\$1"};
  for (const char *s : symbols) {
    SCOPED_TRACE(std::string("symbol: ") + s);
    char text[kAtomTextBytes];
    // slash_flags empties text when nothing needs escaping, so the symbol is copied in. "12" takes
    // this path; requote then adds quotes, and the reader gives back a symbol and not an integer.
    if (!slash_flags(text, s, 0)) std::strcpy(text, s);
    requote(text);
    std::vector<t_atom> back = readAll(text);
    // The empty symbol also has to give one atom, which works because requote writes it as a pair
    // of quotes.
    ASSERT_EQ(back.size(), 1u) << text;
    EXPECT_EQ(back[0].a_type, atomtype_sym) << text;
    EXPECT_EQ(back[0].a_w.w_sym, gensym(s)) << text;
  }
}

TEST(AtomWriters, EatZeros) {
  struct Row {
    const char *in;
    long long intpart;
    const char *out;
  };
  // Trailing zeros go but the point stays. Near misses are rounded: 5.129981 becomes 5.13, while
  // 5.129781 is too far off and stays. A carry may reach the integer part, as in 99999.999999 to
  // 100000. The rows with integer part 0, 1 or -1 keep their nines.
  const Row rows[] = {
      {"2.000000", 2, "2."},
      {"1.500000", 1, "1.5"},
      {"abc", 3, "abc"},
      {"2.199999", 2, "2.2"},
      {"-2.099999", -2, "-2.1"},
      {"2.999999", 2, "3."},
      {"-2.999999", -2, "-3."},
      {"99999.999999", 99999, "100000."},
      {"2147483647.999999", 2147483647, "2147483648."},
      {"2.190001", 2, "2.19"},
      {"5.129981", 5, "5.13"},
      {"3.989999", 3, "3.99"},
      {"5.129781", 5, "5.129781"},
      {"5.120003", 5, "5.12"},
      {"2.600001", 2, "2.6"},
      {"2.000001", 2, "2."},
      {"5.120103", 5, "5.120103"},
      {"5.123456", 5, "5.123456"},
      {"0.999999", 0, "0.999999"},
      {"1.999999", 1, "1.999999"},
      {"-1.999999", -1, "-1.999999"},
      {"2.123400", 2, "2.1234"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.in);
    char text[64];
    std::strcpy(text, row.in);
    eatzeros(text, row.intpart);
    EXPECT_STREQ(text, row.out);
  }
}

// Thirty nines do not fit in 64 bits, so no carry can be computed and the text stays, although the
// integer part passed in is 2.
TEST(AtomWriters, EatZerosLeavesIntegerPartsBeyond64Bits) {
  char text[400];
  std::snprintf(text, sizeof text, "%s.999999", std::string(30, '9').c_str());
  std::string before = text;
  eatzeros(text, 2);
  EXPECT_EQ(std::string(text), before);
}

TEST(AtomTextZero, SnprintfZero) {
  char buf[8];
  std::memset(buf, 'z', sizeof buf);
  // The result is the full length, 5, even though only three characters and the terminator fit.
  // Size 0 gives 0 and writes nothing.
  EXPECT_EQ(snprintf_zero(buf, 4, "%s", "hello"), 5);
  EXPECT_STREQ(buf, "hel");
  EXPECT_EQ(buf[4], 'z');
  std::memset(buf, 'z', sizeof buf);
  EXPECT_EQ(snprintf_zero(buf, 0, "%s", "hello"), 0);
  EXPECT_EQ(buf[0], 'z');
  EXPECT_EQ(snprintf_zero(nullptr, 8, "%d", 1), 0);
}

TEST(AtomTextZero, StrncpyZero) {
  char dst[8];
  std::memset(dst, 'z', sizeof dst);
  // The size counts the terminator, so 3 keeps two characters. Refused arguments give null and
  // leave dst alone.
  EXPECT_EQ(strncpy_zero(dst, "hello", 3), dst);
  EXPECT_STREQ(dst, "he");
  EXPECT_EQ(dst[3], 'z');
  EXPECT_EQ(strncpy_zero(dst, "hi", 8), dst);
  EXPECT_STREQ(dst, "hi");
  EXPECT_EQ(strncpy_zero(dst, "x", 0), nullptr);
  EXPECT_EQ(strncpy_zero(dst, "x", -1), nullptr);
  EXPECT_EQ(strncpy_zero(nullptr, "x", 4), nullptr);
  EXPECT_EQ(strncpy_zero(dst, nullptr, 4), nullptr);
  EXPECT_STREQ(dst, "hi");
}

TEST(AtomTextZero, StrncatZero) {
  char dst[8] = "ab";
  // The size is that of the whole buffer, not of the room left: "ab" in 5 bytes takes two more
  // characters.
  EXPECT_EQ(strncat_zero(dst, "cdef", 5), dst);
  EXPECT_STREQ(dst, "abcd");
  EXPECT_EQ(strncat_zero(dst, "x", 5), nullptr);  // already fills it
  EXPECT_STREQ(dst, "abcd");
  EXPECT_EQ(strncat_zero(dst, "x", 0), nullptr);
  char full[4] = {'a', 'b', 'c', 'd'};  // no terminator within the size
  EXPECT_EQ(strncat_zero(full, "x", 4), nullptr);
  EXPECT_EQ(full[3], 'd');
}

}  // namespace
