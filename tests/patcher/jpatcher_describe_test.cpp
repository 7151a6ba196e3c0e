// Naming and describing patchers, the close refused while the message
// debugger holds an object, bpatcher files, class factories by name space
// and the device attributes' accessors.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "patcher/jpatcher_load_internal.h"
#include "tests/patcher/jbox_testing.h"
#include "tests/support/temp_folder.h"
#include "zel/jpatcher_document.h"
#include "zel/msg_stack.h"

namespace {

using zel::test::BoxTest;

// The helpers turn the C calls' output buffers into strings, so that each test compares plain
// text.
class Describe : public BoxTest {
 protected:
  // The buffer starts full of 'x' rather than zeros, so the string ends where jpatcher_namestring
  // itself wrote a zero and not at one that happened to be there.
  static std::string name(t_object *p) {
    char buffer[kPatcherNameBytes];
    std::memset(buffer, 'x', sizeof buffer);
    jpatcher_namestring(p, buffer);
    return buffer;
  }
  // Eight '#' bytes follow the size bytes the call is told about. With size 8 the buffer has 16
  // bytes, and bytes 8 to 15 must still be '#' afterwards. Returning c_str() cuts the result at
  // the first zero.
  static std::string description(t_object *p, long size = 512) {
    std::string buffer((size_t)size + 8, '#');
    jpatcher_getdescription(p, buffer.data(), size);
    EXPECT_EQ(buffer.substr((size_t)size), std::string(8, '#')) << "written past the buffer";
    return buffer.c_str();
  }
  // Goes from a box id to the object the box holds. For a subpatcher box that is the patcher
  // itself, so the result can be passed in again as the next top.
  t_object *inner(t_object *top, const char *id) { return jbox_get_object(jpatcher_getboxfromid(top, gensym(id))); }
  // Matches a part of a posted line, so text around the message does not matter.
  bool posted(const std::string &text) {
    for (const auto &l : console_.lines())
      if (l.text.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(Describe, TheNameIsTheFileNameElseTheTitleElsePatcher) {
  t_object *p = empty();
  EXPECT_EQ(name(p), "patcher");
  object_attr_setsym(p, gensym("title"), gensym("Mixer"));
  EXPECT_EQ(name(p), "Mixer");
  // The title stays set here, so this shows the file name winning over it. The extension is
  // dropped: "synth.zelpat" reads as "synth".
  jpatcher_filename(p, "synth.zelpat", 0);
  EXPECT_EQ(name(p), "synth");
}

TEST_F(Describe, ALongNameIsCutBeforeAWholeCharacter) {
  t_object *p = empty();
  // 510 ASCII bytes then a two-byte character: 512 bytes would not hold it
  // with the zero, so it goes whole.
  std::string title(510, 'a');
  // The escape \xA9 ends at the 't' because that is no hex digit. A tail starting with a to f
  // would be read as part of the escape.
  title += "\xC3\xA9tail";
  object_attr_setsym(p, gensym("title"), gensym(title.c_str()));
  // The four spare bytes stay '#' unless the call writes beyond kPatcherNameBytes.
  char buffer[kPatcherNameBytes + 4];
  std::memset(buffer, '#', sizeof buffer);
  jpatcher_namestring(p, buffer);
  EXPECT_EQ(std::string(buffer), std::string(510, 'a'));
  EXPECT_EQ(buffer[kPatcherNameBytes], '#');
}

TEST_F(Describe, TheWindowTitleSaysWhetherItIsTheTitle) {
  t_object *p = empty();
  // Starts at a value that is neither answer, so a 0 below shows that the call wrote the flag.
  long isTitle = 5;
  t_symbol *t = jpatcher_get_windowtitle(p, &isTitle);
  EXPECT_EQ(isTitle, 0);
  EXPECT_EQ(t, object_attr_getsym(p, gensym("name")));
  object_attr_setsym(p, gensym("title"), gensym("Shown"));
  EXPECT_EQ(jpatcher_get_windowtitle(p, &isTitle), gensym("Shown"));
  EXPECT_EQ(isTitle, 1);
  EXPECT_EQ(jpatcher_get_windowtitle(p, nullptr), gensym("Shown"));
}

TEST_F(Describe, ADescriptionNamesTheKindOfHolder) {
  // The last argument is JSON added to the box's dictionary, here an embedded patcher with no
  // boxes.
  const std::string sub = zel::test::PatcherTest::box("newobj", "p sub", "s", R"(,"patcher":{"boxes":[]})");
  const std::string bare = zel::test::PatcherTest::box("newobj", "p", "b", R"(,"patcher":{"boxes":[]})");
  t_object *top = make(doc(sub + "," + bare));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(description(top), "") << "no box";
  EXPECT_EQ(description(inner(top, "s")), "subpatcher sub");
  // The text "p" has no name after it, so the description ends with the blank that would precede
  // one.
  EXPECT_EQ(description(inner(top, "b")), "subpatcher ");
  // Having a file name turns the same patcher from a subpatcher into an abstraction. The
  // description keeps the extension, which jpatcher_namestring drops.
  jpatcher_filename(inner(top, "s"), "effects.zelpat", 0);
  EXPECT_EQ(description(inner(top, "s")), "abstraction effects.zelpat");
  // The size counts the closing zero: 8 bytes hold the seven letters "abstrac" and the zero.
  EXPECT_EQ(description(inner(top, "s"), 8), "abstrac") << "cut to the buffer";
}

TEST_F(Describe, AClosingPatcherIsRefusedWhileTheDebuggerHoldsItsObject) {
  t_object *p = make(doc(zel::test::PatcherTest::box("newobj", "", "obj-1")));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(jpatcher_forbidclose(p), nullptr);
  t_object *box = jpatcher_getboxfromid(p, gensym("obj-1"));
  // Falls back to the box itself if it holds no object, so there is something of this patcher to
  // put on the stack.
  t_object *held = jbox_get_object(box) ? jbox_get_object(box) : box;
  t_msg_stack *stack = msg_stack_current();
  ASSERT_NE(stack, nullptr);
  // A frame whose receiver belongs to the patcher is what makes jpatcher_forbidclose answer
  // non-null. Popping it below lifts the refusal.
  ASSERT_NE(msg_stack_push(stack, held, gensym("bang"), 0, nullptr), nullptr);
  EXPECT_EQ(msg_stack_contains_object(held), 1);
  EXPECT_NE(jpatcher_forbidclose(p), nullptr);
  EXPECT_TRUE(posted("patcher cannot be closed because objects are in use by debugger"));
  message_debug_pop_outlet(stack, nullptr);
  EXPECT_EQ(jpatcher_forbidclose(p), nullptr);
}

// In the first case the bpatchers have embed 0, then 1, and the answer is 0, so the second one is
// not consulted. In the second case the newobj box ahead of the bpatcher is passed over.
TEST_F(Describe, OnlyTheFirstBpatcherOfAFileCounts) {
  zel::test::TempFolder folder;
  struct Case {
    const char *file, *boxes;
    long answer;
  } cases[] = {
      {"zero_then_one.zelpat",
       R"({"box":{"zelclass":"bpatcher","embed":0}},{"box":{"zelclass":"bpatcher","embed":1}})", 0},
      {"one.zelpat", R"({"box":{"zelclass":"newobj"}},{"box":{"zelclass":"bpatcher","embed":1}})", 1},
      {"none.zelpat", R"({"box":{"zelclass":"newobj"}})", 0},
  };
  for (const Case &c : cases) {
    // Found by its full name, as the search path would find it by its own.
    const std::string file = folder.file(c.file);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the next one reads it.
    std::ofstream(file) << R"({"patcher":{"boxes":[)" << c.boxes << "]}}";
    EXPECT_EQ(jpatcher_file_contains_bpatcher(file.c_str()), c.answer) << c.file;
  }
  // A file that cannot be found and a null name answer 0, the same as a file without a bpatcher.
  EXPECT_EQ(jpatcher_file_contains_bpatcher("no_such_file.zelpat"), 0);
  EXPECT_EQ(jpatcher_file_contains_bpatcher(nullptr), 0);
}

TEST_F(Describe, PatchersOfOneSpaceShareOneFactory) {
  t_object *a = empty(), *b = empty(), *c = empty();
  // The name space is written straight into the patcher records, before a factory is first asked
  // for.
  zel::patcher::asPatcher(a)->classnamespace = gensym("quox");
  zel::patcher::asPatcher(b)->classnamespace = gensym("quox");
  t_object *fa = jpatcher_getclassfactory(a);
  ASSERT_NE(fa, nullptr);
  EXPECT_EQ(jpatcher_getclassfactory(b), fa);
  EXPECT_EQ(jpatcher_getclassfactory_namespace(gensym("quox")), fa);
  EXPECT_EQ(object_findregistered(gensym("jpatcher_classfactory"), gensym("quox")), fa);
  EXPECT_EQ(object_findregistered(gensym("quox"), gensym("jpatcher_classfactory")), nullptr)
      << "one registry for all factories, not one name per space";
  // Patcher c was given no name space here. It and a null patcher both get the object bound to
  // "#N".
  EXPECT_EQ(jpatcher_getclassfactory(c), gensym("#N")->s_thing);
  EXPECT_EQ(jpatcher_getclassfactory(nullptr), gensym("#N")->s_thing);
}

TEST_F(Describe, APatcherBelowAQuoxPatcherIsInsideOne) {
  const std::string deep = zel::test::PatcherTest::box("newobj", "p deep", "d", R"(,"patcher":{"boxes":[]})");
  const std::string sub =
      zel::test::PatcherTest::box("newobj", "p sub", "s", R"(,"patcher":{"boxes":[)" + deep + "]}");
  t_object *top = make(doc(sub));
  ASSERT_NE(top, nullptr);
  t_object *mid = inner(top, "s");
  t_object *bottom = inner(mid, "d");
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(jpatcher_is_inside_quox_patcher(bottom), 0);
  // Changing the middle patcher alone shows the direction of the search: the bottom one finds it
  // above itself, the middle one counts as inside itself, and the top one is unaffected.
  zel::patcher::asPatcher(mid)->classnamespace = gensym("quox");
  EXPECT_EQ(jpatcher_is_inside_quox_patcher(bottom), 1);
  EXPECT_EQ(jpatcher_is_inside_quox_patcher(mid), 1);
  EXPECT_EQ(jpatcher_is_inside_quox_patcher(top), 0);
  EXPECT_EQ(jpatcher_is_quox_patcher(mid), 0) << "no owner object";
  EXPECT_EQ(jpatcher_is_kel_patcher(nullptr), 0);
  // Set back before the body ends, so the fixture's teardown does not meet a patcher in the "quox"
  // space.
  zel::patcher::asPatcher(mid)->classnamespace = gensym("box");
}

TEST_F(Describe, DeviceAttributesRefuseUnknownNamesAndMissingAtoms) {
  t_object *p = empty();
  EXPECT_EQ(object_attr_getsym(p, gensym("minimum_zel_version")), gensym(""));
  // Made by hand and not added to any class, so the test has to free it at the end.
  t_object *unknown = attribute_new("colour", gensym("long"), 0, nullptr, nullptr);
  t_object *latency = static_cast<t_object *>(object_attr_get(p, gensym("latency")));
  ASSERT_NE(latency, nullptr);
  long ac = 0;
  t_atom *av = nullptr;
  // A refused read leaves the count and the pointer as they were, so the caller has nothing to
  // free.
  EXPECT_EQ(jpatcher_zelfortrelo_attribute_getter(p, unknown, &ac, &av), -1);
  EXPECT_EQ(ac, 0);
  EXPECT_EQ(av, nullptr);
  t_atom v;
  atom_setlong(&v, 128);
  EXPECT_EQ(jpatcher_zelfortrelo_attribute_setter(p, unknown, 1, &v), -1);
  // The attribute is known from here on, so these refusals come from the atoms: a zero count, a
  // count without a pointer, and no place to put the answer.
  EXPECT_EQ(jpatcher_zelfortrelo_attribute_setter(p, latency, 0, nullptr), -1);
  EXPECT_EQ(jpatcher_zelfortrelo_attribute_setter(p, latency, 1, nullptr), -1);
  EXPECT_EQ(jpatcher_zelfortrelo_attribute_getter(p, latency, nullptr, nullptr), -1);
  EXPECT_EQ(jpatcher_zelfortrelo_attribute_setter(p, latency, 1, &v), 0);
  // With a zero count and a null pointer going in, the getter supplies the atom array itself, and
  // the caller frees it with sysmem_freeptr.
  EXPECT_EQ(jpatcher_zelfortrelo_attribute_getter(p, latency, &ac, &av), 0);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getlong(av), 128);
  sysmem_freeptr(av);
  freeobject(unknown);
}

}  // namespace
