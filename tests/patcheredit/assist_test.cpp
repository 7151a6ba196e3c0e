// Hints over inlets and outlets, box descriptions, and what help and
// reference report, on object boxes holding small test classes.
#include <cstring>
#include <filesystem>
#include <string>

#include "patcher/jbox_internal.h"
#include "patcheredit/jbox_assist.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "tests/support/test_console.h"

namespace zel::test {
namespace {

// Checks the hint that assist_getstring writes for an inlet or outlet, along with box descriptions
// and the lookups behind help, reference and external classes. The class makers register a small
// class under a name and return the same one when asked again. objectBox then loads a patcher
// whose box text starts with that name, so the class must be registered first. A class without
// "assist" gets a hint made of its messages or its inlet and outlet types; floodClass has the
// method and shows how its text is fitted in.
struct Plain {
  t_object ob;
};

// A class without "assist" that answers the named messages (and, to be
// left out of hints, "preset", "in1" and a code-only method).
t_class *plainClass(const char *name, std::initializer_list<const char *> messages) {
  // A name already registered comes back as it is and the message list is ignored, so tests
  // sharing a name such as "astthree" must ask for the same messages.
  if (t_class *c = class_findbyname(gensym("box"), gensym(name))) return c;
  t_class *k = class_new(name, zel::asMethod(+[](t_symbol *s, long, t_atom *) -> void * {
                           return object_alloc(class_findbyname(gensym("box"), s));
                         }),
                         nullptr, sizeof(Plain), nullptr, atomtype_gimme, 0);
  class_addmethod(k, zel::asMethod(+[](Plain *) {}), "preset", 0);
  class_addmethod(k, zel::asMethod(+[](Plain *, t_atom_long) {}), "in1", atomtype_long, 0);
  class_addmethod(k, zel::asMethod(+[](Plain *, void *) {}), "hidden", atomtype_cant, 0);
  // Added in the order given, which is also the order in which the hints list them.
  for (const char *m : messages) class_addmethod(k, zel::asMethod(+[](Plain *) {}), m, 0);
  class_register(gensym("box"), k);
  return k;
}

// A class whose "assist" writes as much as its buffer holds.
t_class *floodClass() {
  static t_class *c = [] {
    t_class *k = class_new("astflood", zel::asMethod(+[]() -> void * {
                             return object_alloc(class_findbyname(gensym("box"), gensym("astflood")));
                           }),
                           nullptr, sizeof(Plain), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Plain *, void *, long, long, char *s) {
                      std::memset(s, 'x', ASSIST_STRING_MAX);
                      // The terminator lands at index ASSIST_STRING_MAX, so the caller's buffer
                      // needs one byte more than that. With the box's description in front, this
                      // text can't fit into a hint and has to be cut.
                      s[ASSIST_STRING_MAX] = 0;
                    }),
                    "assist", atomtype_cant, 0);
    // Sets the flag that assist_getstring passes on as info, so a test can tell the object's
    // answer from the preset value.
    class_addmethod(k, zel::asMethod(+[](Plain *, void *, long, char *cold) { *cold = 1; }), "inletinfo",
                    atomtype_cant, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

// A class without "assist" with a typed and an untyped extra inlet and a
// typed and an untyped outlet; the typed inlet's message may be long.
struct WithIo {
  t_object ob;
};
t_class *ioClass(const char *name, const std::string &message) {
  if (t_class *c = class_findbyname(gensym("box"), gensym(name))) return c;
  // The constructor below can't capture, so it reads the message from this static. All classes
  // made here share it: a new box gets the message of the class registered last, so make a class's
  // boxes before registering the next.
  static std::string typed;
  typed = message;
  t_class *k = class_new(name, zel::asMethod(+[](t_symbol *s, long, t_atom *) -> void * {
                           auto *x = static_cast<WithIo *>(object_alloc(class_findbyname(gensym("box"), s)));
                           // The object already has its first inlet at index 0, so the two
                           // appended here answer to indexes 1 and 2. The outlets below count from
                           // 0.
                           inlet_append(x, x, gensym(typed.c_str()), gensym(typed.c_str()));
                           inlet_append(x, x, nullptr, nullptr);
                           outlet_append(x, nullptr, gensym("int"));
                           outlet_append(x, nullptr, nullptr);
                           return x;
                         }),
                         nullptr, sizeof(WithIo), nullptr, atomtype_gimme, 0);
  class_addmethod(k, zel::asMethod(+[](WithIo *) {}), "bang", 0);
  class_register(gensym("box"), k);
  return k;
}

class Assist : public EditTest {
 protected:
  // text is the class name with any arguments. extra goes into the box's JSON as it stands and so
  // must begin with a comma, as in ,"varname":"knob". A patcher that fails to load gives null.
  t_object *objectBox(const std::string &text, const std::string &extra = "") {
    t_object *p = patcherOf({box("newobj", text, "obj-1", R"(,"patching_rect":[10,10,80,20])" + extra)});
    return p ? jpatcher_getboxfromid(p, gensym("obj-1")) : nullptr;
  }
  static std::string hint(t_object *b, long kind, long index, char *info = nullptr) {
    // One byte more than the limit, for the terminator. A caller that doesn't care about the inlet
    // information gets a scratch byte instead of a null pointer.
    char text[ASSIST_STRING_MAX + 1];
    char cold = 7;
    assist_getstring(b, kind, index, text, info ? info : &cold);
    return text;
  }
  TestConsole console_;
};

TEST_F(Assist, WithoutAssistInletZeroListsFourMessagesThenAnEllipsisAndTheNameInParentheses) {
  plainClass("astfive", {"bang", "int", "set", "clear", "reset"});
  plainClass("astthree", {"bang", "set", "clear"});
  plainClass("astfour", {"bang", "int", "set", "clear"});
  // Indexes count from 0 but are shown from 1. "astfive" has five messages that can be listed, so
  // four are named and "..." stands for the fifth.
  const struct {
    const char *text, *extra, *want;
  } rows[] = {
      {"astfive", "", "astfive inlet 1 (bang,int,set,clear,...)"},
      {"astthree", "", "astthree inlet 1 (bang,set,clear)"},
      // Exactly four: nothing more to hint at.
      {"astfour", "", "astfour inlet 1 (bang,int,set,clear)"},
      {"astthree", R"(,"varname":"knob")", "astthree (knob) inlet 1 (bang,set,clear)"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.text);
    t_object *b = objectBox(row.text, row.extra);
    ASSERT_NE(b, nullptr);
    // A value the call wouldn't write for these classes, so the 0 expected below proves that info
    // was set and not just left alone.
    char info = 5;
    EXPECT_EQ(hint(b, 1, 0, &info), row.want);
    EXPECT_EQ(info, 0);
  }
}

TEST_F(Assist, WithoutAssistLaterInletsShowTheirMessageAndOutletsTheirType) {
  ioClass("astio", "set");
  // kind 1 asks for an inlet and 2 for an outlet. An untyped one has nothing to put in
  // parentheses, so its hint ends in the space after the number, and index 9 beyond the last is
  // still named as number 10.
  const struct {
    const char *extra;
    long kind, index;
    const char *want;
  } rows[] = {
      {"", 1, 1, "astio inlet 2 (set)"},
      {"", 1, 2, "astio inlet 3 "},
      {"", 2, 0, "astio outlet 1 (int)"},
      {"", 2, 1, "astio outlet 2 "},
      {R"(,"varname":"knob")", 1, 1, "astio (knob) inlet 2 (set)"},
      {R"(,"varname":"knob")", 2, 0, "astio (knob) outlet 1 (int)"},
      // Past the last inlet or outlet: no suffix.
      {"", 1, 9, "astio inlet 10 "},
      {"", 2, 9, "astio outlet 10 "},
      {"", 3, 0, ""},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message() << row.kind << " " << row.index << " " << row.extra);
    t_object *b = objectBox("astio", row.extra);
    ASSERT_NE(b, nullptr);
    char info = 5;
    EXPECT_EQ(hint(b, row.kind, row.index, &info), row.want);
    EXPECT_EQ(info, 0);
  }
}

TEST_F(Assist, AHintWithALongInletMessageIsCutAtItsLimit) {
  const std::string message(700, 'm');
  ioClass("astlongio", message);
  // Uncut, this hint would have 1323 characters: 11 for "astlongio (", 600 for the name, 11 for ")
  // inlet 2 (", 700 for the message and 1 for the closing parenthesis.
  t_object *b = objectBox("astlongio", R"(,"varname":")" + std::string(600, 'v') + "\"");
  ASSERT_NE(b, nullptr);
  char text[ASSIST_STRING_MAX + 8];
  // The buffer is longer than a hint needs and filled with '#', so a write behind the terminator
  // would show in the last check.
  std::memset(text, '#', sizeof text);
  char info = 0;
  assist_getstring(b, 1, 1, text, &info);
  EXPECT_EQ(std::strlen(text), (size_t)ASSIST_STRING_MAX);
  EXPECT_EQ(std::string(text).rfind("astlongio (vvv", 0), 0u) << text;
  EXPECT_EQ(text[ASSIST_STRING_MAX + 1], '#') << "nothing written past the hint";
}

TEST_F(Assist, AnAssistTextFollowsTheDescriptionAndTheScriptingNameWithoutEmptyParentheses) {
  floodClass();
  t_object *b = objectBox("astflood");
  ASSERT_NE(b, nullptr);
  char info = 0;
  const std::string plain = hint(b, 1, 0, &info);
  EXPECT_EQ(plain.rfind("astflood: xxx", 0), 0u) << plain;
  EXPECT_EQ(plain.size(), (size_t)ASSIST_STRING_MAX) << "cut at the hint's limit";
  EXPECT_EQ(info, 1) << "the object's inlet information";
  // Renamed while the box is alive; the next hint has to pick the name up, and it does so for an
  // outlet as well.
  object_attr_setsym(b, gensym("varname"), gensym("flood"));
  EXPECT_EQ(hint(b, 2, 0).rfind("astflood (flood): xxx", 0), 0u);
}

TEST_F(Assist, ASubpatcherBoxShowsItsPatcherNameEvenWithItsNameHiddenAndNoAssistText) {
  t_object *b = objectBox("p inner");
  ASSERT_NE(b, nullptr);
  t_object *sub = jbox_get_object(b);
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(object_classname(sub), gensym("jpatcher"));
  // Turns off the attribute that shows the patcher's name, yet the description and the hint below
  // still carry it.
  object_attr_setlong(sub, gensym("assistshowspatchername"), 0);
  EXPECT_EQ(std::string(jbox_getdescription(b)->s_name), "patcher - inner");
  EXPECT_EQ(hint(b, 1, 0), "patcher - inner: ");
  // Symbols are unique per text, so comparing the pointers compares the names.
  EXPECT_EQ(object_attr_getsym(b, gensym("description")), gensym("patcher - inner"));
}

TEST_F(Assist, HelpAndReferencePostThatNoneExists) {
  plainClass("astthree", {"bang", "set", "clear"});
  t_object *b = objectBox("astthree");
  ASSERT_NE(b, nullptr);
  // Empties the console, so the search below sees just the lines posted by the two messages.
  console_.take();
  object_method(b, gensym("help"));
  object_method(b, gensym("reference"));
  bool help = false, reference = false;
  for (const ConsoleLine &l : console_.take()) {
    help |= l.text == "no help file found for astthree";
    reference |= l.text == "no reference for astthree";
  }
  EXPECT_TRUE(help);
  EXPECT_TRUE(reference);
  // The two lookups report a miss differently: -1 for help, 0 for the reference page.
  EXPECT_EQ(classname_openhelp("astthree"), -1);
  EXPECT_EQ(classname_openrefpage_ex(gensym("quox"), "quox_thing"), 0);
}

TEST_F(Assist, OnlyALoadedClassFromAPluginFileIsExternal) {
  // With the file known to be there, the 0 below is due to the class not being loaded, not to a
  // missing plug-in.
  ASSERT_TRUE(std::filesystem::exists(std::string(ZEL_TEST_BUNDLES) + "/zeltestext.zlo")) << "its plug-in file exists";
  EXPECT_EQ(classname_isexternal(gensym("zeltestext")), 0) << "not loaded: never loaded to answer";
  t_class *c = plainClass("astloaded", {"bang"});
  EXPECT_EQ(classname_isexternal(gensym("astloaded")), 0);
  // Nothing but the class's path changes between the two questions, so that alone turns the answer
  // from 0 to 1.
  class_setpath(c, 3);
  EXPECT_EQ(classname_isexternal(gensym("astloaded")), 1);
  // Asked last, to show that the question about "zeltestext" didn't load it on the way.
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("zeltestext")), nullptr);
}

}  // namespace
}  // namespace zel::test
