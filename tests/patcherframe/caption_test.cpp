// The "caption" object: one caption at a time, its size and side, its
// delay, the window it keeps inside, taking no clicks, and going away once
// the pointer has left the rectangle; found on the desktop.
#include <cmath>
#include <cstddef>
#include <vector>

#include "patcherframe/caption.h"
#include "patcherframe/ToolbarCaptionComponent.h"
#include "tests/patcherframe/frame_testing.h"
#include "zel/jcolor.h"

namespace zel::test::frame {
namespace {

// An owner whose window lies at "windowrect".
struct CaptionOwner {
  t_object ob;
  // Left, top, width and height: the values set in SetUp span x from 100 to 900 and y from 100 to
  // 700.
  double windowrect[4];
};

t_class *ownerClass() {
  static t_class *c = [] {
    t_class *k = class_new("cap_owner", nullptr, nullptr, sizeof(CaptionOwner), nullptr, 0);
    class_addattr(k, attr_offset_array_new("windowrect", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           offsetof(CaptionOwner, windowrect)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// With visibleOnly false this also finds captions that exist but are still waiting out their
// delay. The pointers are borrowed and go stale when a caption is replaced, hidden or freed.
std::vector<ToolbarCaptionComponent *> captionsOnDesktop(bool visibleOnly) {
  std::vector<ToolbarCaptionComponent *> out;
  auto &d = juce::Desktop::getInstance();
  for (int i = 0; i < d.getNumComponents(); ++i)
    if (auto *c = dynamic_cast<ToolbarCaptionComponent *>(d.getComponent(i)))
      if (!visibleOnly || c->isVisible()) out.push_back(c);
  return out;
}

class Captions : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    caption_initclass();
    caption_ = static_cast<t_object *>(object_new(gensym("nobox"), gensym("caption")));
    owner_ = static_cast<CaptionOwner *>(object_alloc(ownerClass()));
    owner_->windowrect[0] = 100;
    owner_->windowrect[1] = 100;
    owner_->windowrect[2] = 800;
    owner_->windowrect[3] = 600;
    // Parks the pointer outside the owner's window, so that no test inherits a position over an
    // item.
    ui::xtestMoveTo(5, 5);
  }
  void TearDown() override {
    // Null when a test has already freed the object itself. The caption goes before its owner,
    // which it was given in "show".
    if (caption_) freeobject(caption_);
    freeobject(&owner_->ob);
    FrameTest::TearDown();
  }
  // A null fg or bg leaves that colour to the theme. The rectangle is in screen coordinates, like
  // the pointer positions.
  void show(const char *text, t_rect r, long side, const t_jrgba *fg = nullptr, const t_jrgba *bg = nullptr) {
    object_method(caption_, gensym("show"), &owner_->ob, &r, text, fg, bg, side, 0L);
  }
  // Returns null both when no caption appears within two seconds and when more than one is
  // visible, so a caption that failed to replace another is caught as well.
  ToolbarCaptionComponent *waitShown() {
    ui::pumpUntil([] { return captionsOnDesktop(true).size() == 1; }, 2000);
    auto shown = captionsOnDesktop(true);
    return shown.size() == 1 ? shown[0] : nullptr;
  }
  t_object *caption_ = nullptr;
  CaptionOwner *owner_ = nullptr;
};

TEST_F(Captions, ShowingAgainReplacesTheFirstAndHidingNoneDoesNothing) {
  object_method(caption_, gensym("hide"));
  EXPECT_TRUE(captionsOnDesktop(false).empty());
  // (410, 410) lies in the item, which spans 400 to 440 by 400 to 420. A caption goes away when
  // the pointer is outside.
  ui::xtestMoveTo(410, 410);
  show("First", {400, 400, 40, 20}, 0);
  show("Second", {400, 400, 40, 20}, 0);
  ToolbarCaptionComponent *c = waitShown();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getText(), "Second");
  // Hidden captions are counted too, so the first one must be gone and not merely invisible.
  EXPECT_EQ(captionsOnDesktop(false).size(), 1u);
  object_method(caption_, gensym("hide"));
  EXPECT_TRUE(captionsOnDesktop(false).empty());
}

TEST_F(Captions, ACaptionIsItsTextWideAndSitsOnTheCodesSideInsideTheWindow) {
  const juce::String text = "Caption text";
  const int width = (int)std::ceil(ToolbarCaptionComponent::captionFont().getStringWidthFloat(text)) + 14;
  const t_rect item{400, 400, 40, 20};
  // The item's centre is (420, 410) and a caption is 26 high. Above it the top is 400 - 26 = 374;
  // beside it the top is 410 - 13 = 397. In the last row the centre is x = 880, and a centred
  // caption would pass the window's right edge at 100 + 800 = 900, so its left becomes 900 -
  // width.
  const struct {
    long side;
    t_rect item;
    int x, y;  // expected top-left
  } rows[] = {
      {0, item, 420 - width / 2, 400 - 26},                // above (a bottom toolbar)
      {1, item, 420 - width / 2, 420},                     // below (a top toolbar)
      {2, item, 440, 397},                                 // right of it (a left toolbar)
      {3, item, 400 - width, 397},                         // left of it (a right toolbar)
      {1, {860, 400, 40, 20}, 900 - width, 420},           // kept inside the window's right edge
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.side);
    ui::xtestMoveTo((int)r.item.x + 5, (int)r.item.y + 5);
    show(text.toRawUTF8(), r.item, r.side);
    ToolbarCaptionComponent *c = waitShown();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getHeight(), 26);
    EXPECT_EQ(c->getWidth(), width);
    EXPECT_EQ(c->getScreenPosition(), juce::Point<int>(r.x, r.y));
    // Without this the next row's waitShown could pick up the caption of this row.
    object_method(caption_, gensym("hide"));
  }
}

TEST_F(Captions, ItAppearsAfterHalfASecondTakesNoClicksAndGoesOnceThePointerLeaves) {
  ui::xtestMoveTo(410, 410);
  // The clock is read before "show", so the measured time can't come out shorter than the delay
  // itself. The limit of 499 leaves a millisecond for timer rounding.
  const double start = juce::Time::getMillisecondCounterHiRes();
  show("Later", {400, 400, 40, 20}, 0);
  ui::pump(100);
  EXPECT_TRUE(captionsOnDesktop(true).empty()) << "not at once";
  ToolbarCaptionComponent *c = waitShown();
  ASSERT_NE(c, nullptr);
  EXPECT_GE(juce::Time::getMillisecondCounterHiRes() - start, 499.0);
  auto *peer = c->getPeer();
  ASSERT_NE(peer, nullptr);
  EXPECT_NE(peer->getStyleFlags() & juce::ComponentPeer::windowIgnoresMouseClicks, 0);
  EXPECT_NE(peer->getStyleFlags() & juce::ComponentPeer::windowIgnoresKeyPresses, 0);
  // Still inside: it stays; outside: it goes at the next check.
  ui::pump(400);
  EXPECT_EQ(captionsOnDesktop(true).size(), 1u);
  ui::xtestMoveTo(700, 700);
  // Looks for hidden captions as well: leaving the rectangle has to remove the component, not just
  // hide it.
  ui::pumpUntil([] { return captionsOnDesktop(false).empty(); }, 1500);
  EXPECT_TRUE(captionsOnDesktop(false).empty());
}

TEST_F(Captions, ColoursComeFromTheCallerOrTheThemeAndAMissingOneIsTransparentBlack) {
  ui::xtestMoveTo(410, 410);
  const t_jrgba fg{1, 0.5, 0, 1}, bg{0.2, 0.4, 0.6, 0.8};
  show("Given", {400, 400, 40, 20}, 0, &fg, &bg);
  ToolbarCaptionComponent *c = waitShown();
  ASSERT_NE(c, nullptr);
  // 0.5 * 255 = 127.5 is cut to 127, where rounding would give 128. In the theme colour below,
  // 0.25 * 255 = 63.75 likewise becomes 63.
  EXPECT_EQ(c->getTextColour(), juce::Colour((juce::uint8)255, (juce::uint8)127, (juce::uint8)0, (juce::uint8)255)) << "times 255, cut";
  EXPECT_EQ(c->getBackgroundColour(), juce::Colour((juce::uint8)51, (juce::uint8)102, (juce::uint8)153, (juce::uint8)204));
  holdIfAsked();
  // The theme's text colour; no background colour in the theme.
  const t_jrgba theme{0.5, 0.25, 1, 1};
  jcolor_new(gensym("toolbar_enabled_off"), const_cast<t_jrgba *>(&theme), nullptr, 0, nullptr, nullptr, nullptr);
  show("Theme", {400, 400, 40, 20}, 0);
  c = waitShown();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getTextColour(), juce::Colour((juce::uint8)127, (juce::uint8)63, (juce::uint8)255, (juce::uint8)255));
  t_jrgba probe;
  // Confirms that the theme really lacks this colour; otherwise the transparent black below would
  // say nothing about the fallback.
  ASSERT_NE(jcolor_getcolor(gensym("toolbar_background_active"), &probe, nullptr), KERR_NONE);
  EXPECT_EQ(c->getBackgroundColour(), juce::Colour((juce::uint8)0, (juce::uint8)0, (juce::uint8)0, (juce::uint8)0));
}

TEST_F(Captions, FreeingTheObjectTakesItsCaptionAway) {
  ui::xtestMoveTo(410, 410);
  show("Bye", {400, 400, 40, 20}, 0);
  // The caption must be on screen first, or the empty desktop at the end would prove nothing.
  ASSERT_NE(waitShown(), nullptr);
  freeobject(caption_);
  // Keeps TearDown from freeing the object again.
  caption_ = nullptr;
  EXPECT_TRUE(captionsOnDesktop(false).empty());
}

}  // namespace
}  // namespace zel::test::frame
