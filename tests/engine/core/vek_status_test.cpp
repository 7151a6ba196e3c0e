// The "OpenGL Status" window, as a person sees it.
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/engine/core/vek_testing.h"
#include "tests/support/ui_support.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/jpatchline.h"
#include "zel/patcherview.h"

namespace {

namespace ui = zel::test::ui;

// A null patcher, or one without a view, gives the rectangle of four zeros.
t_rect viewRect(t_object *patcher) {
  t_rect r = {0, 0, 0, 0};
  if (t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr) patcherview_get_rect(view, &r);
  return r;
}

// Fractions are cut off, so rectangles are compared in whole units and a failure prints both as
// readable text.
std::string text(const t_rect &r) {
  return std::to_string((long)r.x) + " " + std::to_string((long)r.y) + " " + std::to_string((long)r.width) + " " +
         std::to_string((long)r.height);
}

class VekStatus : public testing::Test {
 protected:
  void SetUp() override {
    vek::test::startEngineWithWindows();
  }
  void TearDown() override {
    // Freeing the patcher closes the window and makes statusPatcher() null again, so the next test
    // opens its own. The pump then lets the work queued by the closing run.
    if (t_object *p = vek::statusPatcher()) freeobject(p);
    ui::pump(20);
  }
};

// Opens the window and looks at it from three sides: the patcher's attributes, its boxes and line,
// and the pixels of the window on screen.
TEST_F(VekStatus, OpensLockedAtItsRectangleWithItsBoxes) {
  t_object *status = vekstatus_show(0);
  ASSERT_NE(status, nullptr);
  ui::pump(40);
  t_object *p = vek::statusPatcher();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(object_attr_getsym(p, gensym("title")), gensym("OpenGL Status"));
  EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 1);
  EXPECT_EQ(object_attr_getlong(p, gensym("enablehscroll")), 0);
  EXPECT_EQ(object_attr_getlong(p, gensym("enablevscroll")), 0);
  const t_rect r = viewRect(p);
  EXPECT_EQ(text(r), "200 200 760 580");

  long boxes = 0;
  t_object *message = nullptr;
  for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) {
    ++boxes;
    // The message box is picked out by its class, because the line is expected to end in it.
    if (jbox_get_zelclass(b) == gensym("message")) message = b;
  }
  EXPECT_EQ(boxes, 3);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(jbox_get_hidden(message), 1);
  t_object *line = jpatcher_get_firstline(p);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(jpatchline_get_hidden(line), 1);
  // The hidden line runs into the hidden message box, which is its second end.
  EXPECT_EQ(jpatchline_get_box2(line), message);

  t_object *dictview = vek::statusDictionaryView();
  ASSERT_NE(dictview, nullptr);
  t_rect place;
  ASSERT_EQ(jbox_get_patching_rect(dictview, &place), KERR_NONE);
  // The view starts 34 below the top and fills the rest: 34 + 546 = 580, the height of the window.
  EXPECT_EQ(text(place), "0 34 760 546");

  auto *canvas = zel::patcherview::canvasOf(jpatcher_get_firstview(p));
  ASSERT_NE(canvas, nullptr);
  juce::Component *window = canvas->getTopLevelComponent();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->getName(), "OpenGL Status");
  const juce::Image shot = ui::snapshot(*window);
  EXPECT_EQ(shot.getWidth(), 760);
  EXPECT_EQ(shot.getHeight(), 580);
  // The bar above the dictionary view shows the patcher's colour (no theme
  // is loaded here, so the linked theme colour leaves it as it is).
  const juce::Colour bar = shot.getPixelAt(400, 20);
  // The pixel sampled at y 20 lies inside the 34 high strip above the view. The tolerance of 2
  // leaves room for rounding of the colours.
  EXPECT_NEAR(bar.getRed(), 75, 2);
  EXPECT_NEAR(bar.getGreen(), 80, 2);
  EXPECT_NEAR(bar.getBlue(), 85, 2);
  ui::saveSnapshotIfAsked(*window, "vekstatus");
}

// The last rectangle outlives the freed patcher, and the fixture does not reset it. The opening
// test expects 200 200 760 580, so it has to stay ahead of this one.
TEST_F(VekStatus, ResizingMovesTheDictionaryViewAndReopeningKeepsTheRectangle) {
  ASSERT_NE(vekstatus_show(0), nullptr);
  ui::pump(40);
  t_object *p = vek::statusPatcher();
  ASSERT_NE(p, nullptr);
  t_object *view = jpatcher_get_firstview(p);
  ASSERT_NE(view, nullptr);
  const t_rect moved = {120, 140, 600, 400};
  ASSERT_EQ(patcherview_set_rect(view, &moved), KERR_NONE);
  ui::pump(40);
  t_rect place;
  ASSERT_EQ(jbox_get_patching_rect(vek::statusDictionaryView(), &place), KERR_NONE);
  // The view follows the window: the full width of 600, and a height of 400 - 34 = 366.
  EXPECT_EQ(text(place), "0 34 600 366");

  freeobject(p);
  ui::pump(20);
  // Shows that the window is really gone, so the rectangle read below belongs to a new patcher.
  EXPECT_EQ(vek::statusPatcher(), nullptr);
  ASSERT_NE(vekstatus_show(0), nullptr);
  ui::pump(40);
  EXPECT_EQ(text(viewRect(vek::statusPatcher())), "120 140 600 400");
}

// Whichever argument is passed, a repeated call returns the same status object and leaves the same
// patcher in place.
TEST_F(VekStatus, ShowingAgainKeepsTheOneWindow) {
  t_object *status = vekstatus_show(0);
  ui::pump(40);
  t_object *p = vek::statusPatcher();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(vekstatus_show(1), status);
  EXPECT_EQ(vek::statusPatcher(), p);
  EXPECT_EQ(vekstatus_show(0), status);
  EXPECT_EQ(vek::statusPatcher(), p);
}

TEST_F(VekStatus, WithoutTheFrameworkTheDictionarySaysSo) {
  ASSERT_NE(vekstatus_show(1), nullptr);
  t_dictionary *d = vek::statusDictionaryOf();
  ASSERT_NE(d, nullptr);
  t_symbol *error = nullptr;
  ASSERT_EQ(dictionary_getsym(d, gensym("error"), &error), KERR_NONE);
  EXPECT_EQ(error, gensym("RuvexAPI is not loaded"));
  // The error is the sole entry, so no half-filled report stands beside it.
  EXPECT_EQ(dictionary_getentrycount(d), 1);
}

// Quotes, a semicolon, an @ word and blanks would each split or end the title if it were parsed as
// message text. The dictionary is built directly here, without opening a window.
TEST_F(VekStatus, AnyTitleStaysOneAtom) {
  struct Case {
    const char *what;
    std::string title;
  };
  const Case cases[] = {
      {"300 characters", std::string(300, 'x')},
      {"quotes and a semicolon", "say \"hi\"; @title again"},
      {"blanks", "Statut OpenGL du moteur"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    t_dictionary *d = vek::statusPatcherDictionary(c.title.c_str(), {200, 200, 760, 580});
    ASSERT_NE(d, nullptr);
    t_symbol *title = nullptr;
    EXPECT_EQ(dictionary_getsym(d, gensym("title"), &title), KERR_NONE);
    // Symbols are compared by pointer, so the whole text has to match, all 300 characters in the
    // first row.
    EXPECT_EQ(title, gensym(c.title.c_str()));
    // The dictionary belongs to the caller, which frees it.
    freeobject(reinterpret_cast<t_object *>(d));
  }
}

}  // namespace

namespace {

TEST_F(VekStatus, MenuCommandsStayEnabledWhileTheWindowIsInFront) {
  t_object *status = vekstatus_show(1);
  ASSERT_NE(status, nullptr);
  // Asked as a patcher view asks its owner: (command, handled flag).
  t_atom_long handled = 0;
  object_method(status, gensym("updatecommand"), gensym("copy"), &handled);
  EXPECT_EQ(handled, 1);
}

TEST_F(VekStatus, CopyWithoutAWindowKeepsTheDictionary) {
  t_object *status = vekstatus_show(1);
  ASSERT_NE(status, nullptr);
  ui::pump(20);
  t_object *p = vek::statusPatcher();
  ASSERT_NE(p, nullptr);
  // Closes the window but leaves the status object alive, which is the state in which "copy" is
  // sent below.
  freeobject(p);
  ui::pump(20);
  ASSERT_EQ(vek::statusPatcher(), nullptr);
  object_method(status, gensym("copy"));
  EXPECT_NE(vek::statusDictionaryOf(), nullptr);
  EXPECT_EQ(vek::statusPatcher(), nullptr) << "copying opens no window";
}

}  // namespace
