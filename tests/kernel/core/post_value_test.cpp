// Console posts of values and of object atoms: the texts, the console flags
// 23, the source object, and the least console's line naming its source.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/post_internal.h"
#include "tests/kernel/core/objcore_testing.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace zel::test {
namespace {

// Posts of values carry these flags; an object atom shown by postatom keeps the 7 of a plain post,
// as the last test checks.
constexpr long kValueFlags = 23;

class PostValue : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    // A real object is needed here, since two tests expect its class name, dictionary, in the
    // text.
    source_ = static_cast<t_object *>(object_new(gensym("nobox"), gensym("dictionary")));
    ASSERT_NE(source_, nullptr);
  }
  void TearDown() override { freeobject(source_); }
  // Gives a new dictionary that the caller must free. Its text is two lines, "a: 1" and "b: 1 2".
  t_dictionary *sample() {
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("a"), 1);
    t_atom two[2];
    atom_setlong(&two[0], 1);
    atom_setlong(&two[1], 2);
    dictionary_appendatoms(d, gensym("b"), 2, two);
    return d;
  }
  t_object *source_ = nullptr;
};

TEST_F(PostValue, ADictionaryPostsItsTextFromTheObject) {
  t_dictionary *d = sample();
  {
    // The inner block ends this console's life, so that the post after it goes to the least
    // console.
    TestConsole console;
    object_postdictionary(source_, d, postkind_warning);
    // Neither a null dictionary nor an empty one posts a line, so the three calls give a single
    // line.
    object_postdictionary(source_, nullptr, postkind_post);
    t_dictionary *empty = dictionary_new();
    object_postdictionary(source_, empty, postkind_post);
    freeobject(reinterpret_cast<t_object *>(empty));
    EXPECT_EQ(console.take(), (std::vector<ConsoleLine>{{postkind_warning, kValueFlags, source_, "a: 1\nb: 1 2"}}));
  }
  // The least console shows the line under its source's name.
  ConsoleCapture captured;
  object_postdictionary(source_, d, postkind_post);
  // rfind with position 0 tests for a beginning, so whatever the capture holds after the line does
  // not matter.
  EXPECT_EQ(captured.text().rfind("dictionary: a: 1\nb: 1 2\n", 0), 0u) << captured.text();
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(PostValue, TextsAndArraysNameTheirRegisteredName) {
  t_string *text = string_new_lock("say \"hi\"");
  t_atom three[3];
  atom_setlong(&three[0], 1);
  atom_setsym(&three[1], gensym("x"));
  atom_setfloat(&three[2], 0.5);
  t_atomarray *array = atomarray_new(3, three);
  TestConsole console;
  // Posted before the text has a name, so <unknown> stands in its place; the same text is posted
  // again once it is registered.
  object_poststringobj(source_, text, postkind_post);
  t_symbol *name = gensym("postvalue_text");
  stringobj_register(reinterpret_cast<t_object *>(text), &name);
  object_poststringobj(nullptr, text, postkind_error);
  stringobj_unregister(reinterpret_cast<t_object *>(text));
  object_poststringobj(source_, nullptr, postkind_post);
  object_postatomarray(source_, array, postkind_post);
  name = gensym("postvalue_array");
  arrayobj_register(reinterpret_cast<t_object *>(array), &name);
  object_postatomarray(source_, array, postkind_post);
  arrayobj_unregister(reinterpret_cast<t_object *>(array));
  object_postatomarray(source_, nullptr, postkind_post);

  auto lines = console.take();
  // Six posts were made and the two with a null value give nothing, which leaves four.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], (ConsoleLine{postkind_post, kValueFlags, source_, "string <unknown> = \"say \"hi\"\""}));
  EXPECT_EQ(lines[1], (ConsoleLine{postkind_error, kValueFlags, nullptr, "string postvalue_text = \"say \"hi\"\""}));
  EXPECT_EQ(lines[2].text.rfind("array <unknown> = [", 0), 0u) << lines[2].text;
  EXPECT_EQ(lines[3].source, source_);
  EXPECT_EQ(lines[3].flags, kValueFlags);
  // The JSON text of the atoms follows the name, whatever its layout.
  std::string json = lines[3].text;
  ASSERT_EQ(json.rfind("array postvalue_array = [", 0), 0u) << json;
  std::string flat;
  // Layout characters are dropped before comparing. None of the three values contains one, so
  // nothing of the content is lost.
  for (char c : json.substr(std::string("array postvalue_array = ").size()))
    if (c != ' ' && c != '\n' && c != '\t') flat += c;
  EXPECT_EQ(flat, "[1,\"x\",0.5]");
  freeobject(reinterpret_cast<t_object *>(array));
  freeobject(reinterpret_cast<t_object *>(text));
}

TEST_F(PostValue, AnObjectAtomPostsItsClassName) {
  TestConsole console;
  t_atom a;
  atom_setobj(&a, source_);
  postatom(&a);
  // Class name and one blank, with no source object: the object is what is shown, not the sender
  // of the line.
  EXPECT_EQ(console.take(), (std::vector<ConsoleLine>{{postkind_post, 7, nullptr, "dictionary "}}));
}

}  // namespace
}  // namespace zel::test
