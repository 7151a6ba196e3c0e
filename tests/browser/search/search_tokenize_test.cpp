// Search strings to terms and their normalised text and elements, without
// a database.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "browser/search/unibrowser_search_internal.h"
#include "tests/support/scratch_kernel.h"

namespace zel::test {
namespace {

using namespace zel::search;

// Writes keys as "key:v1,v2" joined by semicolons, in the order in which the elements hold them,
// so the expected strings check order as well as content.
std::string elementsText(const Elements &elements) {
  std::string out;
  for (const auto &[key, values] : elements) {
    if (!out.empty()) out += ";";
    out += key + ":";
    for (size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + values[i];
  }
  return out;
}

struct Normalised {
  std::string text;
  std::string elements;
  size_t terms;
};

Normalised normalise(const char *search) {
  std::unique_ptr<TermList> list(unibrowser_search_searchstring_to_tokenlist(search));
  // The terms are counted here, before the list is handed to the optimizer, so the number is that
  // of the tokenizer alone. The unique_ptr owns the list and frees it.
  Normalised out{"", "", list ? list->terms.size() : 0};
  Elements elements;
  unibrowser_search_optimize(*list, out.text, elements, nullptr);
  // The optimizer leaves one character behind the last term, dropped here so that the rows can do
  // without it. Empty text, as from "()", has none, and pop_back on an empty string is undefined.
  if (!out.text.empty()) out.text.pop_back();
  out.elements = elementsText(elements);
  return out;
}

class SearchTokens : public ::testing::Test {
 protected:
  void SetUp() override { startKernelInScratchHome(0x21); }
};

// Terms under NOT stay in the text but not in the elements: "NOT a b" lists only b. tag and tags
// share one element key though each keeps its spelling in the text. When two single terms merge,
// the later value goes first; a group that already exists gets it at the end.
TEST_F(SearchTokens, StringsNormaliseToTheirTextAndElements) {
  struct Row {
    const char *search, *text, *elements;
  } rows[] = {
      {"synth kind:patcher", "synth kind:patcher", "other:synth;kind:patcher"},
      {"kind:patcher kind:abstraction", "kind:(abstraction OR patcher)", "kind:abstraction,patcher"},
      {"NOT (a b)", "NOT (NOT a b)", ""},
      {"kind:(patcher)", "kind:patcher", "kind:patcher"},
      {"(a b", "(a b)", "other:a,b"},
      {"a ) b", "a b", "other:a,b"},
      {"tag:x tags:y", "tag:x tags:y", "tags:x,y"},
      {"NOT a b", "NOT a b", "other:b"},
      {"a OR b", "a OR b", "other:a,b"},
      {"\"two words\" name:x", "two words name:x", "other:two words;name:x"},
      {"package:A x package:B", "package:(B OR A) x", "package:B,A;other:x"},
      {"kind:(audio OR video) kind:code", "kind:(audio OR video OR code)", "kind:audio,video,code"},
      {"a:  b", "a:b", "a:b"},
      {"NOT(a)", "NOT a", ""},
      {"()", "", ""},
      {"AND OR", "", ""},
      {"", "", ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.search);
    const Normalised n = normalise(row.search);
    EXPECT_EQ(n.text, row.text);
    EXPECT_EQ(n.elements, row.elements);
  }
}

TEST_F(SearchTokens, OverlongKeysAndValuesGiveNoTerms) {
  const std::string key(kMaxKey, 'k');
  const std::string value(kMaxValue, 'v');
  EXPECT_EQ(normalise((key + ":x").c_str()).terms, 1u);
  // One character too many gives no terms at all. In the lines below even the valid "a" is lost
  // with its overlong neighbour, so 0 is expected and not 1.
  EXPECT_EQ(normalise((key + "k:x").c_str()).terms, 0u);
  EXPECT_EQ(normalise(("a " + value).c_str()).terms, 2u);
  EXPECT_EQ(normalise(("a " + value + "v").c_str()).terms, 0u);
  EXPECT_EQ(normalise(("a \"" + value + "v\"").c_str()).terms, 0u);
}

TEST_F(SearchTokens, TextUtilities) {
  EXPECT_EQ(escape_forlike("50%_a\\b"), "50\\%\\_a\\\\b");
  std::string t = "  \t x y \n";
  trim(t);
  EXPECT_EQ(t, "x y");
  // Empty pieces are dropped, and an empty separator returns the whole string as one piece.
  EXPECT_EQ(split("a,,b,", ","), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(split("a,b", ""), (std::vector<std::string>{"a,b"}));
  // The two quotes need not match: a double one in front and a single one at the end are both
  // taken off.
  std::string q = "\"quoted'";
  unquote(q);
  EXPECT_EQ(q, "quoted");
  std::string date;
  // Month and day are padded to two digits and slashes become hyphens, which makes dates
  // comparable as text.
  EXPECT_TRUE(unibrowser_search_fixdate("2020-1-2", date));
  EXPECT_EQ(date, "2020-01-02");
  EXPECT_TRUE(unibrowser_search_fixdate("2021/12/31", date));
  EXPECT_EQ(date, "2021-12-31");
  EXPECT_FALSE(unibrowser_search_fixdate("yesterday", date));
}

}  // namespace
}  // namespace zel::test
