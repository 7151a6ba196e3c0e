// print with registered values: arrays and dictionaries posted in full,
// texts without a name, and the bubble of a long array.

#include "tests/objects/data/data_testing.h"

namespace zel::test {
namespace {

using PrintValues = DataTest;

TEST_F(PrintValues, ArraysAndDictionariesArePostedInFull) {
  t_object *a = make("array", "@name pv_a");
  send(a, 1, "1 foo");
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, gensym("k"), 3);
  // The symbol is set beforehand, so the dictionary is registered under pv_d and print can find it
  // by that name.
  t_symbol *dname = gensym("pv_d");
  dictobj_register((t_object *)d, &dname);
  t_object *p = make("print", "@level 1");
  console_.take();
  send(p, 0, "array pv_a");
  send(p, 0, "dictionary pv_d");
  auto lines = console_.take();
  // The array takes one line, the dictionary a heading and a line with its content, which makes
  // three.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text.rfind("array pv_a = [", 0), 0u) << lines[0].text;
  EXPECT_NE(lines[0].text.find("\"foo\""), std::string::npos);
  EXPECT_EQ(lines[0].flags, 23);
  // The print box was made with level 1, and its array line arrives as a warning.
  EXPECT_EQ(lines[0].kind, postkind_warning);
  EXPECT_EQ(lines[1].text, "dictionary pv_d");
  EXPECT_NE(lines[2].text.find("k"), std::string::npos) << lines[2].text;
  EXPECT_EQ(lines[2].flags, 23);
  freeobject((t_object *)d);
}

TEST_F(PrintValues, ATextWithoutANameIsUnknown) {
  t_string *s = string_new("some words");
  console_.take();
  // The string was never registered, so there is no name to post and <unknown> stands in its
  // place.
  object_poststringobj(nullptr, s, postkind_post);
  auto lines = console_.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "string <unknown> = \"some words\"");
  freeobject((t_object *)s);
}

TEST_F(PrintValues, TheBubbleOfALongArrayIsCut) {
  t_object *a = make("array", "@name pv_long");
  // Four hundred numbers of four digits with a space after each make about 2000 characters, far
  // more than the 511 the bubble may hold.
  std::string many;
  for (int i = 0; i < 400; ++i) many += std::to_string(1000 + i) + " ";
  send(a, 1, many);
  t_object *p = make("print", "@popup 1");
  send(p, 0, "array pv_long");
  auto bubbles = console_.popupTexts();
  ASSERT_FALSE(bubbles.empty());
  const std::string &text = bubbles.back().second;
  EXPECT_LT(text.size(), 512u);
  // The size is checked first because on a shorter text size() - 5 would wrap round to a huge
  // offset and substr would throw.
  ASSERT_GE(text.size(), 5u);
  EXPECT_EQ(text.substr(text.size() - 5), "... ]");
}

}  // namespace
}  // namespace zel::test
