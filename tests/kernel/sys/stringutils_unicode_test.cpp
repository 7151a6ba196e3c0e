/*
 * Checks the conversions between UTF-8 and UTF-16 and the composing of text to form C, by table
 * rows that pair an input with the exact bytes, units and block sizes expected. A successful
 * conversion hands back a new block that the test must release with sysmem_freeptr, while a
 * refusal shows as false or a null pointer. Lengths start at -1 so that a call which leaves them
 * unset fails the comparison. Captured console lines and log text show what the conversions report
 * while they run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_console.h"
#include "zel/stringutils.h"
#include "zel/sysmem.h"

namespace {

const char kComposedE[] = "\xC3\xA9";     // U+00E9
const char kDecomposedE[] = "e\xCC\x81";  // e + U+0301

std::u16string toU16(const uint16_t *units, t_ptr_size n) {
  return std::u16string(reinterpret_cast<const char16_t *>(units), (size_t)n);
}

// Outcome of one conform call, with the text copied out so that the block can be freed before the
// row is compared.
struct Conformed {
  bool made;
  std::string text;
  t_ptr_size size;
};

Conformed conform(const std::string &s) {
  char *copy = nullptr;
  t_ptr_size size = -1;
  bool made = zelstring_conform(s.c_str(), (t_ptr_size)s.size(), &copy, &size);
  Conformed out{made, copy ? copy : "", size};
  if (copy) {
    // The reported size must be that of the allocated block, which can be larger than the text and
    // its ending zero.
    EXPECT_EQ(sysmem_ptrsize(copy), size);
    sysmem_freeptr(copy);
  }
  return out;
}

}  // namespace

TEST(StringutilsUnicode, ConformComposesToFormC) {
  struct Row {
    std::string in;
    std::string out;
    t_ptr_size size;  // the block: three bytes per UTF-16 unit and one
  };
  // The block is sized from the units after composing. In the second row "caf", the composed
  // letter and ".zelpat" make 11 units, so 3 * 11 + 1 = 34; counting the two units of the
  // decomposed letter would give 37.
  const Row rows[] = {
      {kDecomposedE, kComposedE, 4},
      {std::string("caf") + kDecomposedE + ".zelpat", std::string("caf") + kComposedE + ".zelpat", 34},
      {kComposedE, kComposedE, 4},                      // already composed
      {"A\xCC\x8A", "\xC3\x85", 4},                     // A + ring above
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", 7},      // outside the BMP: two units
      {"\xE1\x84\x80\xE1\x85\xA1", "\xEA\xB0\x80", 4},  // Hangul jamo compose
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.in);
    Conformed c = conform(r.in);
    EXPECT_TRUE(c.made);
    EXPECT_EQ(c.text, r.out);
    EXPECT_EQ(c.size, r.size);
  }
}

TEST(StringutilsUnicode, ConformMakesNoCopyForAsciiOrInvalidText) {
  // The last three strings are a byte that cannot occur in UTF-8, a lead byte without its second
  // byte, and an overlong form of a slash. They are refused without a repair, unlike in
  // UTF8ToUnicode.
  for (const std::string &s : {std::string("plain.txt"), std::string(""), std::string("a\xFF"),
                               std::string("\xC3"), std::string("\xC0\xAF")}) {
    SCOPED_TRACE(s);
    char *copy = nullptr;
    EXPECT_FALSE(zelstring_conform(s.c_str(), (t_ptr_size)s.size(), &copy, nullptr));
    EXPECT_EQ(copy, nullptr);
  }
  char *copy = nullptr;
  // Only the first length bytes are looked at for non-ASCII ones.
  std::string late = std::string("ab") + kDecomposedE;
  EXPECT_FALSE(zelstring_conform(late.c_str(), 2, &copy, nullptr));
  // Four bytes end after 0xCC, in the middle of the combining mark, yet the result is fully
  // composed. The length decides whether a copy is made, but the text is converted beyond it.
  EXPECT_TRUE(zelstring_conform(late.c_str(), 4, &copy, nullptr));
  EXPECT_STREQ(copy, (std::string("ab") + kComposedE).c_str());
  sysmem_freeptr(copy);
  EXPECT_FALSE(zelstring_conform(nullptr, 4, &copy, nullptr));
  EXPECT_FALSE(zelstring_conform(kDecomposedE, 3, nullptr, nullptr));
}

TEST(StringutilsUnicode, UnicodeToUtf8) {
  struct Row {
    std::vector<uint16_t> units;
    t_ptr_size count;  // 0: up to the first zero unit
    std::string expected;
  };
  // A count of 0 needs a zero unit in the row, or the scan would run past the vector. The
  // surrogate row works out as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is one character of
  // four bytes.
  const Row rows[] = {
      {{'a', 'b', 'c'}, 3, "abc"},
      {{'a', 'b', 0, 'c'}, 0, "ab"},
      {{'a', 'b', 'c'}, 2, "ab"},
      {{0x65, 0x301}, 2, kComposedE},  // normalised to form C
      {{0xE9, 0x20AC}, 2, "\xC3\xA9\xE2\x82\xAC"},
      {{0xD83D, 0xDE00, 0}, 0, "\xF0\x9F\x98\x80"},
      {{0x7F}, 1, "\x7F"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.expected);
    t_ptr_size length = -1;
    char *out = UnicodeToUTF8(r.units.data(), r.count, &length);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(out), r.expected);
    // The length counts UTF-8 bytes without the ending zero, so the single composed letter gives
    // 2.
    EXPECT_EQ(length, (t_ptr_size)r.expected.size());
    sysmem_freeptr(out);
  }
}

TEST(StringutilsUnicode, UnpairedSurrogatesGiveNull) {
  // A high surrogate at the end, a low one with nothing before it, and a high one followed by an
  // ordinary unit.
  const std::vector<uint16_t> rows[] = {{'a', 0xD800}, {0xDC00, 'a'}, {0xD800, 'a'}};
  for (const auto &units : rows) {
    t_ptr_size length = -1;
    EXPECT_EQ(UnicodeToUTF8(units.data(), (t_ptr_size)units.size(), &length), nullptr);
    EXPECT_EQ(length, 0);
  }
}

TEST(StringutilsUnicode, Utf8ToUnicode) {
  struct Row {
    const char *text;
    std::u16string expected;
  };
  const Row rows[] = {
      {"abc", u"abc"},
      {"", u""},
      {kComposedE, u"\u00E9"},
      {kDecomposedE, u"e\u0301"},  // no normalisation this way
      {"\xF0\x9F\x98\x80!", u"\U0001F600!"},
  };
  // Kept over all rows and the null call below, so the check at the end proves that none of them
  // posted anything.
  zel::test::TestConsole console;
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    t_ptr_size length = -1;
    uint16_t *out = UTF8ToUnicode(r.text, &length);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(toU16(out, length), r.expected);
    EXPECT_EQ(out[length], 0) << "ended by a zero unit";
    // Two bytes per unit, the ending zero included: the surrogate pair and "!" are 3 units, so the
    // block has 8 bytes.
    EXPECT_EQ(sysmem_ptrsize(out), (t_ptr_size)(2 * (r.expected.size() + 1)));
    sysmem_freeptr(out);
  }
  t_ptr_size length = -1;
  // Null text counts as empty and still gives a block that has to be freed.
  uint16_t *empty = UTF8ToUnicode(nullptr, &length);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(empty[0], 0);
  sysmem_freeptr(empty);
  EXPECT_TRUE(console.lines().empty());
}

TEST(StringutilsUnicode, InvalidUtf8IsRepairedWithStarsAndReportedOnce) {
  // One bad byte makes the whole text be treated bytewise, with a star for every byte from 0x80
  // up. The literal is split before "b" because a hex escape would otherwise take that letter as
  // another digit.
  const std::pair<const char *, std::u16string> rows[] = {
      {"caf\x8E", u"caf*"},
      {"a\xFF\xFE" "b\xC3", u"a**b*"},
      {"\xC3\xA9\xFF", u"***"},  // every high byte, also of the valid character
      {"\xED\xA0\x80", u"***"},  // an encoded surrogate is not UTF-8
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.first);
    // A new capture for each row, so that the count of one below belongs to a single conversion
    // even when it has several bad bytes.
    zel::test::TestConsole console;
    t_ptr_size length = -1;
    uint16_t *out = UTF8ToUnicode(r.first, &length);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(toU16(out, length), r.second);
    sysmem_freeptr(out);
    std::vector<zel::test::ConsoleLine> lines = console.take();
    ASSERT_EQ(lines.size(), 1u) << "posted once";
    EXPECT_EQ(lines[0].kind, postkind_error);
    EXPECT_EQ(lines[0].source, nullptr);
    EXPECT_EQ(lines[0].text, "Attempting to convert non UTF-8 characters");
  }
}

TEST(StringutilsUnicode, FailedAllocationGivesNull) {
  zel::test::LogCapture log;
  t_ptr_size length = -1;
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(UTF8ToUnicode("abc", &length), nullptr);
  // Setting the count back to 0 keeps an unused failure from hitting a later allocation.
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(length, 0);
  const uint16_t units[] = {0x65, 0x301};
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(UnicodeToUTF8(units, 2, &length), nullptr);
  zel::sysmem::failNextAllocations(0);
  EXPECT_NE(log.take().find("unable to allocate"), std::string::npos);
}
