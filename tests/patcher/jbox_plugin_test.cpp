// The exported box functions as a plug-in reaches them: the test bundle
// "zeltestbox" is built against the public headers only, and each of its
// messages runs one group of the functions on one of its boxes.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/patcher/jbox_testing.h"

namespace {

using zel::test::BoxTest;

// Loads the zeltestbox bundle before the suite's first test and then drives its boxes by message.
// A test makes a box from a JSON fragment, sends it a named message, and judges the outcome from
// the message's reply, from the fields of the t_jbox, or from the log that a view on the patcher
// fills. The class is registered process-wide, so the tests share it, while patchers and boxes are
// made anew in each test.
class JboxPlugin : public BoxTest {
 protected:
  static void SetUpTestSuite() {
    // A class once registered stays for the life of the process, so a repeated run of the suite
    // finds it here and must not load the bundle a second time.
    if (class_findbyname(gensym("box"), gensym("zeltestbox"))) return;
    short path = 0;
    char name[MAX_FILENAME_CHARS];
    const std::string bundle = std::string(ZEL_TEST_BUNDLES) + "/zeltestbox.zlo";
    // external_bundleload wants a path number and a bare file name, so the full path is split
    // first. A failed ASSERT leaves the function before the load.
    ASSERT_EQ(path_frompathname(bundle.c_str(), &path, name), 0);
    ASSERT_EQ(external_bundleload(name, "zeltestbox", path), 0);
  }
  // Callers pass bare members without the outer braces; an empty argument gives "{}", a box with
  // nothing but defaults.
  static t_object *pluginBox(t_object *p, const std::string &json) {
    return boxOf(gensym("zeltestbox"), p, "{" + json + "}");
  }
};

using zel::test::heard;

TEST_F(JboxPlugin, APluginBoxLivesThroughTheExportedLifeCycle) {
  t_object *p = empty();
  std::vector<std::string> log;
  view(p, &log);
  t_object *x = pluginBox(p, R"("id":"obj-9","text":"hello","hidden":1)");
  ASSERT_NE(x, nullptr);
  EXPECT_TRUE(heard(log, "boxnotify newobject obj-9"));
  EXPECT_EQ(reinterpret_cast<t_jbox *>(x)->hidden, 1);
  // Its own "notify" hears its attribute changes once it is ready.
  object_attr_setlong(x, gensym("background"), 1);
  EXPECT_GT((t_atom_long)(t_ptr_int)object_method(x, gensym("notifications")), 0);
  freeobject(x);
  EXPECT_TRUE(heard(log, "boxnotify free obj-9"));
  EXPECT_EQ(jpatcher_getboxfromid(p, gensym("obj-9")), nullptr);
}

TEST_F(JboxPlugin, RedrawFocusAndCaptionsReachThePatcher) {
  t_object *p = empty();
  std::vector<std::string> log;
  view(p, &log);
  t_object *x = pluginBox(p, R"("id":"cap")");
  object_method(x, gensym("redraws"));
  EXPECT_TRUE(heard(log, "boxnotify showcaption cap"));
  EXPECT_TRUE(heard(log, "boxnotify hidecaption cap"));
  EXPECT_EQ(reinterpret_cast<t_jbox *>(x)->redrawlevel, 1);  // contents, asked last
}

TEST_F(JboxPlugin, DefaultsPathsAndLegacyDefaults) {
  t_object *top = empty();
  t_object *x = pluginBox(top, R"("id":"obj-4")");
  // The reply is a truth value carried in a pointer: 1 while the attribute still has its default,
  // null once it has been set to something else.
  EXPECT_EQ(object_method(x, gensym("isdefault"), gensym("hidden")), (void *)1);
  object_attr_setlong(x, gensym("hidden"), 1);
  EXPECT_EQ(object_method(x, gensym("isdefault"), gensym("hidden")), nullptr);
  EXPECT_EQ(object_method(x, gensym("path")), gensym("obj-4"));
  // Outside a document being read nothing is added.
  t_dictionary *d = dictionary_new();
  object_method(x, gensym("legacy"), d, (void *)1);
  EXPECT_EQ(dictionary_getentrycount(d), 0);
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(JboxPlugin, RectanglesAreValidatedAndTextFieldsRefreshed) {
  zel::test::CaseTextfield table({{"a b", -1, 60, 30, 2, 20, 18}});
  t_object *p = shown();
  t_object *x = pluginBox(p, R"("text":"a b","patching_rect":[0,0,10,10])");
  auto *b = reinterpret_cast<t_jbox *>(x);
  // Writing the field directly goes round the attribute setter, so the height really is 5 until
  // "validate" raises it to the table's 30.
  b->patching_rect[3] = 5;
  object_method(x, gensym("validate"));
  EXPECT_EQ(b->patching_rect[3], 30);
  char *text = nullptr;
  long size = 0;
  t_atom a;
  for (long how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    // A new word per round, since the text left by the round before would otherwise let a mode
    // that does nothing pass.
    const std::string word = "w" + std::to_string(how);
    atom_setsym(&a, gensym(word.c_str()));
    atombuf_replace(&b->textatoms, nullptr, 1, &a);
    t_systhread_mutex mutex = nullptr;
    systhread_mutex_new(&mutex, 0);
    object_method(x, gensym("updatetext"), (void *)(t_ptr_int)how, mutex);
    systhread_mutex_free(mutex);
    object_method(b->textfield, gensym("gettextptr"), &text, &size);
    EXPECT_EQ(std::string(text), word);
    EXPECT_GE(size, (long)word.size());
  }
}

TEST_F(JboxPlugin, InletsAndOutletsAreTheBoxsOwn) {
  t_object *p = empty();
  t_object *x = pluginBox(p, "");
  // Inlet 0 is the box itself and there is no second one; outlet 1 exists and 2 is past the end.
  EXPECT_EQ(object_method(x, gensym("getinlet"), (void *)0), x);
  EXPECT_EQ(object_method(x, gensym("getinlet"), (void *)1), nullptr);
  EXPECT_NE(object_method(x, gensym("getoutlet"), (void *)1), nullptr);
  EXPECT_EQ(object_method(x, gensym("getoutlet"), (void *)2), nullptr);
}

}  // namespace
