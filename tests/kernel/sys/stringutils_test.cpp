/*
 * Checks the string helpers against tables of inputs and expected results: copies, substitution,
 * case, quoting, type lists, escaping, version comparison and formatted output. Helpers that
 * return a new block are checked for its size first and then read through taken, which frees it.
 * Others edit the caller's buffer or return a static one, so those tests work on writable arrays
 * and compare pointers. Two tests change state shared by the process, the allocation failure count
 * and the translator, and put it back before they end.
 */
#include "zel/stringutils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/core/symbol_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/support/log_capture.h"
#include "zel/sysmem.h"

namespace {

// Reads the length from the first byte and the text after it, so no terminating zero is needed.
std::string pstring(const unsigned char *p) { return std::string(reinterpret_cast<const char *>(p) + 1, p[0]); }

// Copies the text and frees the block, so the block's size must be asked for before this call. A
// null block reads as "<null>".
std::string taken(char *block) {
  std::string s = block ? block : "<null>";
  sysmem_freeptr(block);
  return s;
}

// Packs four characters with the first in the highest byte: "TEXT" becomes 0x54455854. The cast to
// unsigned char keeps bytes above 0x7F from spreading their sign over the others. The text must
// have at least four bytes.
t_fourcc fourcc(const char *s) {
  return (t_fourcc)(unsigned char)s[0] << 24 | (t_fourcc)(unsigned char)s[1] << 16 |
         (t_fourcc)(unsigned char)s[2] << 8 | (t_fourcc)(unsigned char)s[3];
}

}  // namespace

TEST(Stringutils, LengthPrefixedCopies) {
  // Room for the length byte and the 255 characters it can count.
  unsigned char p[256];
  ctopcpy(p, "hello");
  EXPECT_EQ(p[0], 5);
  EXPECT_EQ(pstring(p), "hello");
  char z[300];
  // Leaves no zero in the buffer, so the comparison holds only if ptoccpy ends the text itself.
  std::memset(z, 'x', sizeof z);
  ptoccpy(z, p);
  EXPECT_STREQ(z, "hello");
  unsigned char copy[256];
  pstrcpy(p, copy);  // source first
  EXPECT_EQ(pstring(copy), "hello");
  std::string longText(300, 'a');
  ctopcpy(p, longText.c_str());
  // A length of 300 does not fit in one byte, so the copy is cut to 255 characters.
  EXPECT_EQ(p[0], 255);
  ctopcpy(p, "");
  ptoccpy(z, p);
  EXPECT_STREQ(z, "");
}

TEST(Stringutils, KernelStringCopies) {
  char *copy = newstr("abc");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "abc");
  // Three characters and the terminating zero.
  EXPECT_EQ(sysmem_ptrsize(copy), 4);
  freestring(copy);
  freestring(nullptr);
  zel::test::LogCapture log;
  char notKernel[16] = {};
  // The pointer lies inside the array, so a look at the eight bytes before it still reads zeros
  // that belong to the test.
  freestring(notKernel + 8);
  EXPECT_NE(log.take().find("sysmem_freeptr: trying to free bad ptr"), std::string::npos);
  // Makes the next allocation fail, so newstr must return null instead of writing to a missing
  // block.
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(newstr("abc"), nullptr);
  // The setting is global, and the tests that follow need their allocations to work.
  zel::sysmem::failNextAllocations(0);
  // An exact match works here because the earlier take emptied the log.
  EXPECT_EQ(log.take(), "sysmem_newptr: unable to allocate block of size 4!\n");
}

TEST(Stringutils, Substitute) {
  struct Row {
    const char *text, *find, *replace;
    long ignorecase;
    const char *expected;
  };
  const Row rows[] = {
      {"a-b-c", "-", "+", 0, "a+b+c"},
      {"aaa", "aa", "b", 0, "ba"},            // left to right, no overlap
      {"abab", "ab", "abab", 0, "abababab"},  // replaced text is not rescanned
      {"Hello hello HELLO", "hello", "bye", 0, "Hello bye HELLO"},
      {"Hello hello HELLO", "hello", "bye", 1, "bye bye bye"},
      {"caf\xC3\xA9 CAF\xC3\x89", "caf\xC3\xA9", "tea", 1, "tea tea"},  // letters beyond ASCII
      {"x", "", "y", 0, "x"},
      {"", "a", "b", 0, ""},
      {"abc", "abc", "", 0, ""},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    char *out = stringutils_substitute(r.text, r.find, r.replace, r.ignorecase);
    ASSERT_NE(out, nullptr);
    // The block fits the result exactly: "aaa" becomes "ba" in 3 bytes. This comes before taken,
    // which frees the block.
    EXPECT_EQ(sysmem_ptrsize(out), (t_ptr_size)std::strlen(r.expected) + 1);
    EXPECT_EQ(taken(out), r.expected);
  }
  // A null text or null search text gives null, unlike an empty search text, which gives an
  // unchanged copy.
  EXPECT_EQ(stringutils_substitute(nullptr, "a", "b", 0), nullptr);
  EXPECT_EQ(stringutils_substitute("a", nullptr, "b", 0), nullptr);
}

TEST(Stringutils, CaseChangesOnlyAsciiLetters) {
  // Covers all byte values, because where char is signed the upper half turns negative and must
  // still come back unchanged.
  for (int c = 0; c < 256; ++c) {
    char ch = (char)c;
    char lower = c >= 'A' && c <= 'Z' ? (char)(c + 32) : ch;
    char upper = c >= 'a' && c <= 'z' ? (char)(c - 32) : ch;
    EXPECT_EQ(char_tolower(ch), lower) << c;
    EXPECT_EQ(char_toupper(ch), upper) << c;
  }
  char s[] = "MiXeD 12 caf\xC3\xA9";
  lower_string(s);
  EXPECT_STREQ(s, "mixed 12 caf\xC3\xA9");
  upper_string(s);
  EXPECT_STREQ(s, "MIXED 12 CAF\xC3\xA9");
}

TEST(Stringutils, Debracket) {
  // A text without a leading bracket is left alone. With one, the last character goes too,
  // whatever it is: "[ab" gives "a" and "[x] y" gives "x] ". Nested pairs come off in turn, so
  // "[[a]]" gives "a".
  const std::pair<const char *, const char *> rows[] = {
      {"[[a]]", "a"}, {"[ab", "a"}, {"a]", "a]"}, {"[", ""}, {"[]", ""}, {"", ""}, {"[x] y", "x] "},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.first);
    // debracket edits in place, so each literal is copied into a writable buffer first.
    char s[16];
    std::strcpy(s, r.first);
    debracket(s);
    EXPECT_STREQ(s, r.second);
  }
}

TEST(Stringutils, QuotestringQuotesTextsWithBlanks) {
  struct Row {
    const char *text;
    const char *expected;  // null: the argument itself comes back
  };
  const Row rows[] = {
      {"plain", nullptr},        {"", nullptr},
      {"\"a b\"", nullptr},      {"caf\xC3\xA9", nullptr},
      {"a b", "\"a b\""},        {"a\tb", "\"a\tb\""},
      {"line\n", "\"line\n\""},  {"\r", "\"\r\""},
      {"\"open", nullptr},       {"\"", nullptr},
      {"\" x", "\"\" x\""},  // inner quotes are not escaped
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    char s[32];
    std::strcpy(s, r.text);
    char *q = quotestring(s);
    if (!r.expected) {
      EXPECT_EQ(q, s);
    } else {
      EXPECT_NE(q, s);
      EXPECT_STREQ(q, r.expected);
      // The text now starts and ends with a quote, so a second call adds nothing.
      EXPECT_EQ(quotestring(q), q) << "the static buffer itself comes back";
    }
  }
}

TEST(Stringutils, QuotestringKeepsAtMost2045Characters) {
  // Of these 3000 characters the first 2045 are kept, and the two quotes make 2047.
  std::string text = "a " + std::string(2998, 'b');
  char *q = quotestring(&text[0]);
  EXPECT_EQ(std::strlen(q), 2047u);
  EXPECT_EQ(std::string(q), "\"" + text.substr(0, 2045) + "\"");
  // A blank beyond what is looked at does not count.
  std::string late = std::string(2045, 'c') + " d";
  // The blank is at index 2045, just past the 2045 characters that are looked at, so the argument
  // itself comes back.
  EXPECT_EQ(quotestring(&late[0]), &late[0]);
}

TEST(Stringutils, OSTypeStringAndTypeLists) {
  EXPECT_STREQ(OSTypeString(fourcc("TEXT")), "TEXT");
  EXPECT_STREQ(OSTypeString(fourcc("iLaX")), "iLaX");
  const t_fourcc types[] = {fourcc("JSON"), fourcc("TEXT"), fourcc("zelb")};
  struct Row {
    const char *type;
    long count;
    long expected;
  };
  // A count of zero or less admits any type, so "iLaX" is accepted there although the list lacks
  // it. Entries beyond the count are not seen: "zelb" is third and is refused with a count of 2.
  const Row rows[] = {
      {"TEXT", 3, 1}, {"zelb", 3, 1}, {"zelb", 2, 0}, {"iLaX", 3, 0},
      {"iLaX", 0, 1}, {"iLaX", -4, 1},
      {"iLaX", 0x10000, 1},  // taken as 16 bits: 0
      {"TEXT", 0x10002, 1},  // taken as 16 bits: 2
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.type) + " " + std::to_string(r.count));
    EXPECT_EQ(typelist_included(fourcc(r.type), types, r.count), r.expected);
  }
}

TEST(Stringutils, SqlEscapeBracketsPatternCharacters) {
  const std::pair<const char *, const char *> rows[] = {
      {"50%_off", "50[%][_]off"}, {"plain", "plain"}, {"", ""}, {"%%__", "[%][%][_][_]"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.first);
    char *out = sqlstring_escape(r.first);
    ASSERT_NE(out, nullptr);
    // The block is sized for the worst case, in which each character grows to three: "%%__" fills
    // its 13 bytes, while "plain" uses 6 of 16.
    EXPECT_EQ(sysmem_ptrsize(out), (t_ptr_size)(3 * std::strlen(r.first) + 1));
    EXPECT_EQ(taken(out), r.second);
  }
}

TEST(Stringutils, VersionComparison) {
  struct Row {
    const char *a, *b;
    long flags;
    long expected;
  };
  // An answer of 0 means equal, of different standing only in build text, or that one text is not
  // a full version, as with "1.0" or a trailing blank. Callers can't tell these apart from the
  // number.
  const Row rows[] = {
      {"1.2.0", "1.3.0", 0, 1},
      {"2.0.0", "1.9.9", 0, -1},
      {"1.0.0", "1.0.0", 0, 0},
      {"1.0.0+build.1", "1.0.0+build.2", 0, 0},
      {"1.9.0", "1.10.0", 0, 1},  // numbers, not text
      {"1.0.0-beta.1", "1.0.0-beta.2", 0, 1},
      {"1.0.0-beta.2", "1.0.0-beta.1", 0, -1},
      {"1.0.0-beta.2", "1.0.0-beta.11", 0, 1},
      {"1.0.0-alpha.1", "1.0.0-beta.1", 0, -1},  // different series
      {"1.0.0-rc.1", "1.0.0", 0, 1},             // the release is newer
      {"1.0.0", "1.0.0-rc.1", 0, -1},
      {"1.0.0", "1.1.0-beta.1", 0, 1},
      {"1.0.0", "1.1.0-beta.1", 1, -1},  // a release never counts a pre-release as newer
      {"x", "1.0.0", 0, 0},
      {"1.0.0", "1.0", 0, 0},
      {"1.0.0", "1.0.0.0", 0, 0},
      {"1.0.0 ", "1.0.1", 0, 0},
      {"", "1.0.0", 0, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.a) + " vs " + r.b);
    EXPECT_EQ(versioncmp_flags(r.a, r.b, r.flags), r.expected);
    // versioncmp must act as versioncmp_flags does with no flags. The row with flag 1 is left out
    // because its answer of -1 would be 1 without the flag.
    if (r.flags == 0) {
      EXPECT_EQ(versioncmp(r.a, r.b), r.expected);
    }
  }
  EXPECT_EQ(versioncmp(nullptr, "1.0.0"), 0);
}

TEST(Stringutils, VersionCanParse) {
  const std::pair<std::string, long> rows[] = {
      {"1.2.3", 1},
      {"0.0.0-alpha.1+exp.sha.5114f85", 1},
      {"10.20.30-rc-1", 1},
      {"1.2", 0},
      {"1.2.3.4", 0},
      {"a.b.c", 0},
      {"1.2.3_4", 0},
      {"1..3", 0},
      {"", 0},
      {std::string(50, '1') + ".0.0", 1},
      {std::string(51, '1') + ".0.0", 0},
      {"1.0.0-" + std::string(249, 'a'), 1},  // 255 characters
      {"1.0.0-" + std::string(250, 'a'), 0},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.first.substr(0, 30));
    EXPECT_EQ(versioncanparse(r.first.c_str()), r.second);
  }
  EXPECT_EQ(versioncanparse(nullptr), 0);
}

namespace {
// A translation map of one entry; every other format has none.
t_symbol *toFrench(t_symbol *s) { return s == gensym("%d devices") ? gensym("%d appareils") : nullptr; }
}  // namespace

TEST(Stringutils, SprintfTrFormatsThroughTheTranslation) {
  char buffer[64];
  // The result is the number of characters written, without the terminating zero: "3 devices" has
  // 9.
  EXPECT_EQ(sprintf_tr(buffer, "%d devices", 3), 9);
  EXPECT_STREQ(buffer, "3 devices");
  symbol_settranslator(toFrench);
  EXPECT_EQ(sprintf_tr(buffer, "%d devices", 3), 11);
  EXPECT_STREQ(buffer, "3 appareils");
  // The translator returns null for this format, so the format is used as it stands.
  EXPECT_EQ(sprintf_tr(buffer, "%s!", "on"), 3);
  EXPECT_STREQ(buffer, "on!");
  // The translator is global; left in place it would reach the tests that follow.
  symbol_settranslator(nullptr);
  EXPECT_EQ(sprintf_tr(buffer, "%d devices", 5), 9);
  EXPECT_STREQ(buffer, "5 devices");
  // A format longer than a symbol holds is formatted whole.
  std::string big(40000, 'q');
  // The longest result has 40001 characters, so this leaves room for its terminating zero.
  std::string into(40010, '\0');
  EXPECT_EQ(sprintf_tr(&into[0], "%s", big.c_str()), 40000);
  EXPECT_EQ(sprintf_tr(&into[0], (big + "%d").c_str(), 7), 40001);
  // Looks at the last five letters and the digit at index 40000, which a format cut short would
  // lack.
  EXPECT_EQ(into.substr(39995, 6), "qqqqq7");
}

TEST(Stringutils, DebugPrintfCutsAt199Characters) {
  testing::internal::CaptureStderr();
  debug_printf("%s", std::string(300, 'z').c_str());
  debug_printf("n=%d", 42);
  std::string out = testing::internal::GetCapturedStderr();
  // Each call ends its own line, and the newline comes on top of the 199 characters kept.
  EXPECT_EQ(out, std::string(199, 'z') + "\nn=42\n");
}
