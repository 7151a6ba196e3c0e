// The about window: its place on the main display, the patcher it is made
// from, the boxes it asks for (through the recording box maker until the
// patcher makes boxes from text), and the holder that forgets a closed
// patcher and makes a new one on the next request.

#include "app/sysabout.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "app/leastforms.h"
#include "tests/kernel/sys/sched_testing.h"
#include "zel/zel.h"
#include "zel_version.h"

namespace {

class About : public zel::test::SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    jpatcher_initclass();
    zel::app::leastforms::boxTexts().clear();
  }
  void TearDown() override {
    zel::app::about::release();
    SchedTest::TearDown();
  }
  juce::ScopedJuceInitialiser_GUI gui;
};

TEST(AboutRect, CentredOnTheDisplay) {
  struct Row {
    t_rect display;
    t_rect expected;
  } rows[] = {
      {{0, 0, 1440, 900}, {474, 228, 492, 444}},
      {{0, 0, 1920, 1080}, {714, 318, 492, 444}},
      {{1440, 0, 1280, 800}, {1834, 178, 492, 444}},
      {{0, 0, 400, 300}, {-46, -72, 492, 444}},  // larger than a small display: still centred
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(std::to_string(row.display.x) + "," + std::to_string(row.display.width));
    const t_rect r = zel::app::about::windowRect(row.display);
    EXPECT_EQ(r.x, row.expected.x);
    EXPECT_EQ(r.y, row.expected.y);
    EXPECT_EQ(r.width, 492);
    EXPECT_EQ(r.height, 444);
  }
}

TEST(AboutText, ThePatcherIsMadeFromTheCentredRectangle) {
  EXPECT_EQ(zel::app::about::patcherText({0, 0, 1440, 900}),
            "@defrect 474.000000 228.000000 492.000000 444.000000 @presentation 0 @noedit 1 @toolbarid \"\"");
}

TEST_F(About, ItsPatcherIsLockedUneditableAndUntitled) {
  ASSERT_NE(sysabout_show(), nullptr);
  t_object *p = zel::app::about::heldPatcher();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(object_classname(p), gensym("jpatcher"));
  EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 1);
  EXPECT_EQ(object_attr_getlong(p, gensym("noedit")), 1);
  EXPECT_EQ(object_attr_getsym(p, gensym("title")), gensym(""));
}

TEST_F(About, ItAsksForItsBoxesInOrder) {
  ASSERT_NE(sysabout_show(), nullptr);
  const std::vector<std::string> &texts = zel::app::leastforms::boxTexts();
  ASSERT_EQ(texts.size(), 5u);
  const std::vector<std::string> starts = {
      "@zelclass comment @patching_rect 8 0 220 12 @fixwidth 1",
      "@zelclass textbutton @varname about_tb @patching_rect 257. 0. 227. 20.",
      "@zelclass message @varname about_mm @hidden 1 @patching_rect 301. 239. 180. 32.",
      "@zelclass comment @patching_rect 24 364 464 60 @fontsize 11",
      "@zelclass svgcolor @patching_rect 0. 0. 492. 444. @file aboutbox.svg @draggable 0 @freesize 1",
  };
  for (size_t i = 0; i < starts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    EXPECT_EQ(texts[i].rfind(starts[i], 0), 0u);
  }
  EXPECT_NE(texts[0].find(std::string("\"") + ZEL_VERSION_TEXT + "\""), std::string::npos);
  EXPECT_NE(texts[1].find("\"Copy support information to clipboard\""), std::string::npos);
  EXPECT_NE(texts[2].find("\";zel copysupportinfotoclipboard\""), std::string::npos);
}

TEST_F(About, AClosedPatcherIsForgottenAndMadeAgainByTheNextRequest) {
  t_object *holder = sysabout_show();
  ASSERT_NE(holder, nullptr);
  t_object *first = zel::app::about::heldPatcher();
  ASSERT_NE(first, nullptr);
  // Asked again while it exists: the same patcher, no new boxes.
  EXPECT_EQ(sysabout_show(), holder);
  EXPECT_EQ(zel::app::about::heldPatcher(), first);
  EXPECT_EQ(zel::app::leastforms::boxTexts().size(), 5u);
  freeobject(first);  // the window was closed
  EXPECT_EQ(zel::app::about::heldPatcher(), nullptr);
  EXPECT_EQ(sysabout_show(), holder);
  EXPECT_NE(zel::app::about::heldPatcher(), nullptr);
  EXPECT_EQ(zel::app::leastforms::boxTexts().size(), 10u);
}

TEST_F(About, EveryMenuCommandStaysAvailable) {
  t_object *holder = sysabout_show();
  ASSERT_NE(holder, nullptr);
  method update = zgetfn(holder, gensym("updatecommand"));
  ASSERT_NE(update, nullptr);
  long enabled = 0;
  reinterpret_cast<long (*)(t_object *, t_object *, t_symbol *, long *)>(update)(holder, nullptr, gensym("save"),
                                                                               &enabled);
  EXPECT_EQ(enabled, 1);
}

}  // namespace
