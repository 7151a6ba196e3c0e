// The Clue window: a locked patcher with a headline and a text box in a
// floating window, the texts kept while it is closed, the clue file and
// the remembered rectangle.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/core/symbol_internal.h"
#include "patcherview/patcherview_internal.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "tools/inspector/outside_leastforms.h"
#include "zel/jclue.h"
#include "zel/zel.h"

namespace zel::test {
namespace {

namespace fs = std::filesystem;
namespace ui = zel::test::ui;

// Drives the Clue window through its public calls (show, write, clear, shut down) on a running
// kernel and GUI, and reads the outcome back from the clue object, its patcher and the patcher's
// boxes. Window and layout work is partly deferred, so tests that look at views or measured boxes
// call settle() first. TearDown shuts the clue down, so each test starts without an open one. The
// clue file test puts a JSON file on the search path and installs toFrench as translator while it
// looks texts up; toFrench answers null for a text it doesn't know.
t_symbol *toFrench(t_symbol *s) {
  if (s == gensym("Shown text")) return gensym("Texte montre");
  if (s == gensym("")) return gensym("VIDE");
  return nullptr;
}

class Clue : public ::testing::Test {
 protected:
  void SetUp() override {
    // The class registrations further down need a running kernel, so they come after this call.
    // The lambda hands over the patcher library's own start-up steps, in their order.
    startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, [] {
      zel_patcher_early_init();
      zel_patcher_init();
      zel_patcher_internals_init();
    });
    ui::startGui();
    jwind_initclass();
    patcherview_initjuce();
    zel::patcherview::patcherview_initclass();
    outside_leastforms_initclass();
  }
  void TearDown() override {
    jclue_shutdown();
    // Runs what the shutdown may have queued, so that it doesn't spill into the next test.
    settle();
  }
  static void settle() {
    ui::pump(40);
    // Stops as soon as sched_idledequeue returns non-zero; the limit of 100 rounds keeps a queue
    // that never gets there from hanging the test. The pump after it lets the GUI handle what
    // these rounds posted.
    for (int i = 0; i < 100 && !sched_idledequeue(); ++i) sched_dequeue();
    ui::pump(5);
  }
  static t_object *clue() { return jclue_get(); }
  static t_object *patcherOf() {
    t_object *c = clue();
    // Reads the pointer that lies directly behind the object header: with a 32-byte header and
    // 8-byte pointers that is slot 4. This holds as long as the patcher is the first field after
    // the header in the clue's struct.
    return c ? reinterpret_cast<t_object **>(c)[sizeof(t_object) / sizeof(t_object *)] : nullptr;
  }
  static std::string attrText(t_object *x, const char *name) {
    t_symbol *s = object_attr_getsym(x, gensym(name));
    return s ? s->s_name : "(none)";
  }
  static std::vector<double> doubles(t_object *x, const char *attr, long n) {
    std::vector<double> v((size_t)n, -1);
    object_attr_getdouble_array(x, gensym(attr), n, v.data());
    return v;
  }
  // The comment boxes of the Clue patcher, headline first.
  static std::vector<t_object *> boxes(t_object *p) {
    std::vector<t_object *> out;
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) out.push_back(b);
    // Sorted by the top edge (index 1 of the rectangle), so the result doesn't depend on the order
    // in which the patcher lists its boxes. b[0] and b[1] in the tests rely on this.
    std::sort(out.begin(), out.end(),
              [](t_object *a, t_object *b) { return doubles(a, "patching_rect", 4)[1] < doubles(b, "patching_rect", 4)[1]; });
    return out;
  }
  // An "interfaces" folder on the search path holding the clue file.
  void install(const std::string &json) {
    const fs::path folder = fs::path(root_.path()) / "interfaces";
    fs::create_directories(folder);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before its folder joins the search path.
    std::ofstream(folder / "zelclues.json") << json;
    short id = 0;
    char name[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(folder.c_str(), &id, name), 0);
    ASSERT_EQ(path_addpath(id, 1, 0), 0);
  }
  // The search path belongs to the process, not to the fixture. Both clue file tests ask here
  // first and skip when a folder of that name is already found.
  static bool hasInterfaces() {
    short found = 0;
    return path_sysnameinpath("interfaces", &found) == 0;
  }
  TempFolder root_;
  TestConsole console_;
};

TEST_F(Clue, TheWindowPatcherAndItsTwoBoxes) {
  // Written before the window is shown, so the texts have to be kept outside it and put into the
  // boxes when these are made.
  jclue_writetext(0, "Written while closed", "kept until the window opens");
  jclue_show();
  settle();
  ASSERT_NE(clue(), nullptr);
  t_object *p = patcherOf();
  ASSERT_NE(p, nullptr);
  double r[4] = {0, 0, 0, 0};
  jpatcher_get_rect(p, r);
  EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{200, 200, 140, 300}));
  EXPECT_EQ(attrText(p, "title"), "Clue");
  EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 1);
  std::vector<t_object *> b = boxes(p);
  ASSERT_EQ(b.size(), 2u);
  // Index 3 is the height. A headline at top 0 with height 18 and a gap of 2 puts the text box at
  // 20, the top expected for b[1] below.
  EXPECT_EQ(doubles(b[0], "patching_rect", 4)[3], 18);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(b[0], gensym("fontsize")), 12.76);
  EXPECT_EQ(object_attr_getlong(b[0], gensym("fontface")), 1);
  EXPECT_EQ(doubles(b[1], "patching_rect", 4)[1], 20);
  EXPECT_EQ(attrText(b[0], "text"), "Written while closed");
  EXPECT_EQ(attrText(b[1], "text"), "kept until the window opens");
  EXPECT_EQ(attrText(clue(), "headline"), "Written while closed");
  EXPECT_EQ(attrText(clue(), "text"), "kept until the window opens");
  t_object *view = jpatcher_get_firstview(p);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(object_attr_getlong(view, gensym("listwindow")), 0);
  auto *wind = static_cast<t_object *>(object_method(view, gensym("getwind")));
  ASSERT_NE(wind, nullptr);
  EXPECT_EQ(object_attr_getlong(wind, gensym("floating")), 1);
  juce::Component *content = nullptr;
  // Without that method content stays null, and the assertion below reports it rather than a call
  // going astray.
  if (zgetfn(view, gensym("patchercontentcomponent"))) object_method(view, gensym("patchercontentcomponent"), &content);
  ASSERT_NE(content, nullptr);
  // The top-level component is the whole window, so the picture takes in more than the patcher's
  // content.
  juce::Component *top = content->getTopLevelComponent();
  const fs::path out = fs::current_path() / ".." / "build" / "tests" / "output" / "patcher";
  fs::create_directories(out);
  juce::File file(juce::String((out / "clue.png").string()));
  // A JUCE file stream opens an existing file at its end, so an older picture has to go first or
  // the new one would be appended to it.
  file.deleteFile();
  juce::FileOutputStream stream(file);
  ASSERT_TRUE(stream.openedOk());
  juce::PNGImageFormat().writeImageToStream(ui::snapshot(*top), stream);
}

TEST_F(Clue, TheTextsAreReadOnly) {
  jclue_show();
  jclue_writetext(0, "Head", "Body");
  // Non-zero means that the setter refused. The old texts must also still be there afterwards,
  // which the last two checks look at.
  EXPECT_NE(object_attr_setsym(clue(), gensym("headline"), gensym("other")), 0);
  EXPECT_NE(object_attr_setsym(clue(), gensym("text"), gensym("other")), 0);
  EXPECT_EQ(attrText(clue(), "headline"), "Head");
  EXPECT_EQ(attrText(clue(), "text"), "Body");
}

TEST_F(Clue, AClearAfterUserTextKeepsTheUserBackground) {
  // The first argument of jclue_writetext picks the background: 0 the system's, 1 the user's, and
  // -1 leaves the present one alone, as the last write below shows.
  jclue_show();
  t_object *p = patcherOf();
  jclue_writetext(0, "System", "text");
  const std::vector<double> system = doubles(p, "bgcolor", 4);
  jclue_writetext(1, "Mine", "annotation");
  const std::vector<double> user = doubles(p, "bgcolor", 4);
  EXPECT_NE(user, system);
  jclue_clear();
  EXPECT_EQ(doubles(p, "bgcolor", 4), user);
  EXPECT_EQ(attrText(clue(), "headline"), "");
  jclue_writetext(-1, "Still", "mine");
  EXPECT_EQ(doubles(p, "bgcolor", 4), user);
}

TEST_F(Clue, ALongHeadlinePushesTheTextDown) {
  jclue_show();
  settle();
  // The first settle lets the window come up, the second lets the headline be measured at its
  // wrapped height before the boxes are read.
  jclue_writetext(0, "A headline long enough to wrap over several lines of the narrow window", "text");
  settle();
  std::vector<t_object *> b = boxes(patcherOf());
  ASSERT_EQ(b.size(), 2u);
  const std::vector<double> head = doubles(b[0], "patching_rect", 4), text = doubles(b[1], "patching_rect", 4);
  // The gap is 2 whatever the headline's height: a headline at top 0 and 54 high would put the
  // text at 56.
  EXPECT_EQ(text[1], head[1] + head[3] + 2);
}

TEST_F(Clue, ClosingTheWindowFreesTheClueAndKeepsLaterTexts) {
  jclue_show();
  settle();
  // Freeing the patcher stands for closing the window. The clue goes with it, so jclue_get answers
  // null from here until the next jclue_show.
  freeobject(patcherOf());
  EXPECT_EQ(clue(), nullptr);
  jclue_writetext(0, "After", "closing");
  jclue_shutdown();  // nothing left to free twice
  jclue_show();
  settle();
  ASSERT_NE(clue(), nullptr);
  EXPECT_EQ(attrText(clue(), "headline"), "After");
}

TEST_F(Clue, TheRectangleIsAtLeastFiftyEachWay) {
  t_atom in[4];
  const double values[4] = {10, 10, 20, 20};
  for (int i = 0; i < 4; ++i) atom_setfloat(in + i, values[i]);
  // No object is passed: the rectangle is kept apart from any clue, so it can be set before one
  // exists. Position 10, 10 passes unchanged, while the 20 by 20 size is raised to 50 by 50.
  ASSERT_EQ(jclue_attr_setrect(nullptr, nullptr, 4, in), 0);
  long n = 0;
  t_atom *out = nullptr;
  ASSERT_EQ(jclue_attr_getrect(nullptr, nullptr, &n, &out), 0);
  ASSERT_EQ(n, 4);
  std::vector<double> got;
  for (int i = 0; i < 4; ++i) got.push_back(atom_getfloat(out + i));
  // The getter was given a null pointer and allocated the atoms itself, so they are the caller's
  // to free.
  sysmem_freeptr(out);
  EXPECT_EQ(got, (std::vector<double>{10, 10, 50, 50}));
  jclue_show();
  double r[4];
  jpatcher_get_rect(patcherOf(), r);
  EXPECT_EQ(r[2], 50);
}

TEST_F(Clue, TheClueFile) {
  if (hasInterfaces()) GTEST_SKIP() << "this process already has an interfaces folder";
  symbol_settranslator(toFrench);
  // Besides the usable entry the file holds malformed ones: an element without an id, a number as
  // element, a string as class and a class without a name. The lookup has to get past them.
  install(R"({"clues": [
    {"class": "jpatcher", "elements": [
      {"id": "growbox", "head": "", "text": "Shown text"},
      {"head": "no id"},
      7]},
    "not a class",
    {"elements": [{"id": "orphan", "text": "x"}]}
  ]})");
  const char *head = "unset", *text = "unset";
  EXPECT_EQ(jclue_getmessage(gensym("jpatcher"), gensym("growbox"), &head, &text), 1);
  EXPECT_STREQ(head, "");
  EXPECT_STREQ(text, "Texte montre");
  // Set again so that a lookup that finds nothing can be seen to leave its outputs as they were.
  head = text = "unset";
  EXPECT_EQ(jclue_getmessage(gensym("jpatcher"), gensym("nosuch"), &head, &text), 0);
  EXPECT_STREQ(head, "unset");
  // The translator is process-wide and would otherwise act on later tests. Failed EXPECTs don't
  // end the test, and the ASSERTs in install leave only install, so this line is reached.
  symbol_settranslator(nullptr);
}

TEST_F(Clue, WithoutTheFileNothingIsShown) {
  if (hasInterfaces()) GTEST_SKIP() << "this process already has an interfaces folder";
  const char *head = "unset", *text = "unset";
  EXPECT_EQ(jclue_getmessage(gensym("jpatcher"), gensym("growbox"), &head, &text), 0);
  EXPECT_STREQ(head, "unset");
  EXPECT_STREQ(text, "unset");
  jclue_show();
  jclue_writetext(0, "Before", "message");
  // With no entry to show, the message is dropped and the texts written before it stay.
  jclue_writemessage(gensym("jpatcher"), gensym("growbox"));
  EXPECT_EQ(attrText(clue(), "headline"), "Before");
}

}  // namespace
}  // namespace zel::test
