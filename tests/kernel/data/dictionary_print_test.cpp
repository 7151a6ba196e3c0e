/*
 * Checks the ways a dictionary becomes readable text: stringified into a returned string, dumped
 * to the console or the log, and posted in its serialized form. The tests fill d_, run one printer
 * and compare the exact text, so spacing, type numbers and line order belong to what is checked.
 * Console lines gather in console_, which is emptied after the filling calls and before the
 * printer runs, so that what is compared comes from the printer alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/data/dictionary_access_internal.h"
#include "tests/kernel/data/dictionary_testing.h"
#include "tests/support/log_capture.h"

namespace {

using namespace zel::test;

class DictionaryPrint : public DictionaryTest {
 protected:
  // The printer hands over a block that the caller must free, so the text is copied before the
  // block goes. A null result reads as "<null>", which keeps it apart from the empty string that
  // an empty dictionary gives.
  std::string stringify(t_dictionary *d) {
    char *text = nullptr;
    EXPECT_EQ(dictionary_stringify(d, &text), 0);
    std::string out = text ? text : "<null>";
    sysmem_freeptr(text);
    return out;
  }
  // Taking the lines also empties the capture, which is why two dumps in one test can be compared
  // separately.
  std::vector<std::string> consoleTexts() {
    std::vector<std::string> out;
    for (const ConsoleLine &line : console_.take()) out.push_back(line.text);
    return out;
  }
};

TEST_F(DictionaryPrint, StringifyIndentsSubDictionaries) {
  dictionary_appendlong(d_, key("a"), 1);
  t_dictionary *b = dictionary_new();
  dictionary_appendstring(b, key("c"), "hi there");
  dictionary_appenddictionary(d_, key("b"), reinterpret_cast<t_object *>(b));
  EXPECT_EQ(stringify(d_), "a: 1\nb: \n   c: hi there");
  EXPECT_EQ(dictionary_entryisstring(b, key("c")), 1) << "values are read without conversion";
}

TEST_F(DictionaryPrint, StringifyWritesListsAndEmptyValues) {
  t_atom list[3] = {L(1), F(2.5), S("x")};
  dictionary_appendatoms(d_, key("l"), 3, list);
  dictionary_appendatoms(d_, key("none"), 0, nullptr);
  t_atom mixed[2] = {S("head"), objAtom(subWith(4))};
  dictionary_appendatoms(d_, key("m"), 2, mixed);
  dictionary_appendlong(d_, key("z"), 0);
  EXPECT_EQ(stringify(d_), "l: 1 2.5 x\nnone: \nm: head \n   n: 4\nz: 0");
  t_dictionary *empty = dictionary_new();
  EXPECT_EQ(stringify(empty), "");
  freeobject(reinterpret_cast<t_object *>(empty));
}

TEST_F(DictionaryPrint, DumpPostsEveryEntryAndRecursesOnRequest) {
  dictionary_appendlong(d_, key("n"), 3);
  dictionary_appendstring(d_, key("s"), "");
  t_atom list[2] = {L(1), objAtom(subWith(2))};
  dictionary_appendatoms(d_, key("l"), 2, list);
  console_.take();

  dictionary_dump(d_, 0, 0);
  std::vector<std::string> flat = consoleTexts();
  ASSERT_EQ(flat.size(), 3u);
  EXPECT_EQ(flat[0], "key: n, type 1, value 3");
  EXPECT_EQ(flat[1], "key: s, type 4, value string: (empty)");
  EXPECT_EQ(flat[2], "key: l, type 4, value atomarray");

  dictionary_dump(d_, 1, 0);
  std::vector<std::string> deep = consoleTexts();
  std::vector<std::string> expected = {
      "key: n, type 1, value 3",        "key: s, type 4, value string: (empty)",
      "key: l, type 4, value atomarray", "-> atomarray (2 items)",
      "0: 1",                           "1: dictionary",
      "--begin--",                      "key: n, type 1, value 2",
      "--end--"};
  EXPECT_EQ(deep, expected);
}

TEST_F(DictionaryPrint, DumpToTheLogLeavesTheConsoleAlone) {
  dictionary_appendlong(d_, key("n"), 3);
  console_.take();
  LogCapture log;
  dictionary_dump(d_, 1, 1);
  EXPECT_TRUE(consoleTexts().empty());
  EXPECT_NE(log.take().find("key: n, type 1, value 3\n"), std::string::npos);
}

TEST_F(DictionaryPrint, PostdictionaryPostsTheWritersTextVerbatim) {
  // The key holds printf conversions, so the posted line equals the serialized text only if that
  // text is never used as a format string.
  dictionary_appendlong(d_, key("%s%n"), 1);
  t_handle h = nullptr;
  ASSERT_EQ(dictionary_serializeblob(d_, &h), 0);
  std::string expected = *h;
  sysmem_freehandle(h);
  console_.take();
  postdictionary(d_);
  std::vector<std::string> lines = consoleTexts();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], expected);
}

}  // namespace
