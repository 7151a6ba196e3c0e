// gensym reads a terminated text a word at a time; gensym_span hashes a
// text of known length. Both must give one record for the same bytes, at
// any alignment, next to an unreadable page, and whatever the records'
// own texts sit next to.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/symbol_internal.h"
#include "zel/symbol.h"

namespace {

class SymbolWords : public testing::Test {
 protected:
  static void SetUpTestSuite() { mess_init(); }
};

// A text of n bytes no other test interns, its bytes varied with n.
std::string wordsText(const char *prefix, size_t n) {
  std::string text = std::string(prefix) + std::to_string(n) + "-";
  for (size_t i = 0; text.size() < n; ++i) text += (char)('a' + (i * 7 + n) % 26);
  text.resize(n);
  return text;
}

TEST_F(SymbolWords, EveryLengthAndAlignmentGivesTheRecordOfTheBytes) {
  // Lengths around each word end, high bytes among them.
  for (size_t n = 0; n <= 40; ++n) {
    std::string text = wordsText("aw", n);
    if (n > 3) text[n / 2] = (char)0xC3;
    t_symbol *bySpan = gensym_span(text.data(), text.size());
    ASSERT_NE(bySpan, nullptr);
    EXPECT_EQ(std::string(bySpan->s_name), text);
    for (size_t skew = 0; skew < 8; ++skew) {
      std::vector<char> buffer(skew + n + 16, 'x');
      std::memcpy(buffer.data() + skew, text.data(), n);
      buffer[skew + n] = '\0';
      EXPECT_EQ(gensym(buffer.data() + skew), bySpan) << "length " << n << ", skew " << skew;
    }
  }
}

TEST_F(SymbolWords, TextsThatDifferOnlyInTheirLengthAreDifferentRecords) {
  // "", "a", "aa" ... share their zero-padded words' prefix.
  std::vector<t_symbol *> made;
  for (size_t n = 0; n <= 17; ++n) {
    std::string text = "zq" + std::string(n, 'a');
    t_symbol *s = gensym(text.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s->s_name), text);
    for (t_symbol *before : made) EXPECT_NE(before, s) << text;
    made.push_back(s);
  }
}

TEST_F(SymbolWords, TextEndingAtAnUnreadablePageIsReadSafely) {
  const size_t page = (size_t)sysconf(_SC_PAGESIZE);
  void *mapped = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  char *first = static_cast<char *>(mapped);
  ASSERT_EQ(mprotect(first + page, page, PROT_NONE), 0);
  for (size_t n = 0; n <= 24; ++n) {
    std::string text = wordsText("pw", n);
    // The terminator is the page's last readable byte.
    char *at = first + page - 1 - n;
    std::memcpy(at, text.data(), n);
    at[n] = '\0';
    t_symbol *s = gensym(at);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s->s_name), text);
    EXPECT_EQ(s, gensym_span(text.data(), n)) << "length " << n;
  }
  munmap(mapped, 2 * page);
}

TEST_F(SymbolWords, ManyShortRecordsAreFoundAgainWhereverTheirTextsLie) {
  // Thousands of short texts fill several text pools, so some records' texts
  // end near a page boundary inside a pool.
  std::vector<t_symbol *> made;
  for (int i = 0; i < 6000; ++i) {
    std::string text = "sw" + std::to_string(i);
    t_symbol *s = gensym(text.c_str());
    ASSERT_NE(s, nullptr);
    made.push_back(s);
  }
  for (int i = 0; i < 6000; ++i) {
    std::string text = "sw" + std::to_string(i);
    ASSERT_EQ(gensym(text.c_str()), made[(size_t)i]) << text;
    ASSERT_EQ(gensym(made[(size_t)i]->s_name), made[(size_t)i]) << text;
  }
}

// A text of under eight bytes is found by its tag alone, which keeps the
// low 56 bits of its word times the index's hash factor. Texts whose
// products agree in all of those bits but the low eight, or but the top
// eight, must still be different records.
TEST_F(SymbolWords, ShortTextsWhoseHashesNearlyAgreeAreDifferentRecords) {
  const uint64_t factor = 0x9E3779B97F4A7C15ull;
  uint64_t inverse = factor;  // Newton's steps: factor * inverse == 1 modulo 2^64
  for (int i = 0; i < 6; ++i) inverse *= 2 - factor * inverse;
  ASSERT_EQ(factor * inverse, 1u);
  const uint64_t low56 = (1ull << 56) - 1;
  auto textOf = [](uint64_t word) {
    std::string text;
    for (int i = 0; i < 7; ++i) text += (char)(word >> (8 * i));
    return text;
  };
  auto whole = [](uint64_t word) {  // seven non-zero bytes
    for (int i = 0; i < 7; ++i)
      if (!((word >> (8 * i)) & 0xFF)) return false;
    return true;
  };
  uint64_t base = 0;
  for (int i = 6; i >= 0; --i) base = base << 8 | (uint64_t)"nearhsh"[i];
  t_symbol *first = gensym(textOf(base).c_str());
  ASSERT_EQ(std::string(first->s_name), textOf(base));
  int pairs = 0;
  for (int shift : {0, 48}) {
    for (uint64_t c = 1; c < 256; ++c) {
      // The product moves by c << shift alone.
      uint64_t other = (base + (c << shift) * inverse) & low56;
      if (!whole(other)) continue;
      std::string text = textOf(other);
      t_symbol *s = gensym(text.c_str());
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(std::string(s->s_name), text) << "shift " << shift << ", step " << c;
      EXPECT_NE(s, first);
      EXPECT_EQ(gensym_span(text.data(), text.size()), s);
      ++pairs;
    }
  }
  EXPECT_GT(pairs, 400) << "most steps give texts of seven non-zero bytes";
}

}  // namespace
