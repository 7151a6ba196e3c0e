// The small shell widgets: links that open only on the web, the check box
// drawn in a theme colour, the pointer hidden while typing, and the tooltip
// client that answers for another.

#include <vector>

#include "uikit/CheckBoxToggleButton.h"
#include "app/MouseHider.h"
#include "uikit/String_tr.h"
#include "uikit/TooltipClientDelegating.h"
#include "uikit/ZelHyperlinkButton.h"
#include "tests/app/lookandfeel/lookandfeel_testing.h"

namespace {

using namespace zel::test::lookandfeel;
namespace ui = zel::test::ui;

// Drives each widget from outside and checks its visible effect: the addresses handed to a launch
// function, the pixels of a snapshot, whether the pointer is hidden, the answers of a tooltip
// client. The two link tests swap the static ZelHyperlinkButton::launch for a recorder and put the
// old one back, so nothing really opens. They share one list of recorded addresses, which has to
// be cleared before each click. The pointer test depends on its order, as each step starts from
// where the last one left the pointer.
class Widgets : public LookAndFeelTest {};

// The list lives outside the tests because the launch hook is a plain function and can carry no
// state of its own.
std::vector<std::string> &launched() {
  static std::vector<std::string> urls;
  return urls;
}

// Takes the place of the real launch: it notes the address and returns 0 without opening anything.
int recordLaunch(const std::string &url) {
  launched().push_back(url);
  return 0;
}

// A button whose click can be driven from a test.
struct Link : public ZelHyperlinkButton {
  using ZelHyperlinkButton::ZelHyperlinkButton;
  // Calls the button's click handler directly, with no window or mouse event needed.
  void click() { clicked(); }
};

TEST_F(Widgets, LinksOpenOnlyOnTheWeb) {
  auto saved = ZelHyperlinkButton::launch;
  ZelHyperlinkButton::launch = recordLaunch;
  // Each row is a button text and its address. The rows cover a scheme in capitals, shell
  // characters that must arrive unchanged, an empty address whose text is itself a web address,
  // and schemes other than http and https, which must open nothing.
  struct Row {
    const char *text, *url;
    const char *opened;  // null: nothing opens
  } rows[] = {
      {"site", "https://example.org/a?b=1", "https://example.org/a?b=1"},
      {"site", "HTTPS://EXAMPLE.ORG/", "HTTPS://EXAMPLE.ORG/"},
      {"site", "http://example.org/$(touch x)", "http://example.org/$(touch x)"},
      {"https://example.org/from-text", "", "https://example.org/from-text"},
      {"files", "ftp://example.org/file", nullptr},
      {"settings", "x-apple.systempreferences:com.apple.preference", nullptr},
      {"script", "javascript:alert(1)", nullptr},
      {"local", "file:///etc/passwd", nullptr},
      {"plain words", "", nullptr},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.text) + " " + r.url);
    // Cleared for each row, so the count below speaks of this row's click alone.
    launched().clear();
    Link link(r.text, juce::URL(r.url));
    link.click();
    if (r.opened) {
      // Stops before the index below could reach into an empty list.
      ASSERT_EQ(launched().size(), 1u);
      EXPECT_EQ(launched()[0], r.opened);
    } else {
      EXPECT_TRUE(launched().empty());
    }
  }
  ZelHyperlinkButton::launch = saved;
}

TEST_F(Widgets, ClickingALinkThroughItsWindowOpensIt) {
  auto saved = ZelHyperlinkButton::launch;
  ZelHyperlinkButton::launch = recordLaunch;
  launched().clear();
  ZelHyperlinkButton link("open", juce::URL("https://example.org/"));
  // Here the click travels the whole way through a real window, where the table above calls the
  // handler directly.
  ui::showOnDesktop(link, {100, 100, 120, 24});
  ui::click(link, {20, 12});
  ui::pump(20);
  EXPECT_EQ(launched(), std::vector<std::string>{"https://example.org/"});
  ZelHyperlinkButton::launch = saved;
}

TEST_F(Widgets, DisabledCheckBoxDrawsAtHalfAlpha) {
  setThemeColour("lf_checkbox", juce::Colour(30, 60, 200));
  CheckBoxToggleButton box("Option");
  box.colourName = gensym("lf_checkbox");
  box.font = juce::Font(15.f);
  box.setSize(120, 20);
  box.setToggleState(true, juce::dontSendNotification);
  // Box side 12 at (4, 4); the cross meets at (10, 10), and (8, 8) lies on
  // one of its lines only; the box's top edge fills row 4.
  const juce::Image on = ui::snapshot(box);
  // The opacity is checked on its own, because the colour comparison that follows sets alpha to
  // 255 and would hide a faint pixel.
  EXPECT_GT(on.getPixelAt(10, 10).getAlpha(), 200);
  // The tolerance is spelled out because near is passed as a function, and default arguments do
  // not apply then.
  EXPECT_PRED3(near, on.getPixelAt(10, 10).withAlpha((juce::uint8)255), juce::Colour(30, 60, 200), 3);
  EXPECT_GT(on.getPixelAt(8, 4).getAlpha(), 100);
  box.setEnabled(false);
  const juce::Image off = ui::snapshot(box);
  // Makes sure there is something to halve: from above 150 the alpha has to fall to more than 75,
  // give or take 3. The centre of the cross is left out, since two separate strokes at half alpha
  // would add up to about 0.75 there.
  EXPECT_GT(on.getPixelAt(8, 8).getAlpha(), 150);
  for (juce::Point<int> p : {juce::Point<int>(8, 8), juce::Point<int>(8, 4)}) {
    SCOPED_TRACE(p.toString().toStdString());
    EXPECT_NEAR(off.getPixelAt(p.x, p.y).getAlpha(), on.getPixelAt(p.x, p.y).getAlpha() * 0.5, 3);
  }
  box.setToggleState(false, juce::dontSendNotification);
  EXPECT_EQ(ui::snapshot(box).getPixelAt(10, 10).getAlpha(), 0);  // no cross when off
}

TEST_F(Widgets, PointerStaysHiddenUntilItMovesMoreThanThreePixels) {
  juce::Component window;
  ui::showOnDesktop(window, {300, 300, 200, 200});
  // The window covers 300 to 500 both ways, so this is its centre.
  ui::xtestMoveTo(400, 400);
  ui::pumpUntil([] { return juce::Desktop::getMousePosition() == juce::Point<int>(400, 400); });
  MouseHider *hider = MouseHider::getInstance();
  EXPECT_EQ(MouseHider::getInstance(), hider);
  hider->hideUntilMouseMoves();
  EXPECT_TRUE(hider->isHidden());
  ui::xtestMoveTo(403, 400);
  // Leaves 450 ms for the move to be noticed. A distance of 3 is not enough to show the pointer.
  ui::pump(450);
  EXPECT_TRUE(hider->isHidden());
  // A second call while hidden keeps the first place: 5 from it shows.
  hider->hideUntilMouseMoves();
  // 405 is 5 from the first place, 400, but only 2 from 403. Had the second call taken a new
  // place, the pointer would stay hidden here.
  ui::xtestMoveTo(405, 400);
  EXPECT_TRUE(ui::pumpUntil([&] { return !hider->isHidden(); }, 1000));

  // 4 pixels show it again.
  hider->hideUntilMouseMoves();
  ui::xtestMoveTo(405, 404);
  EXPECT_TRUE(ui::pumpUntil([&] { return !hider->isHidden(); }, 1000));

  // A click shows it at once, with the pointer where it was.
  hider->hideUntilMouseMoves();
  ASSERT_TRUE(hider->isHidden());
  // The window starts at (300, 300), so (105, 104) in it is (405, 404) on the screen, where the
  // pointer already is. Only the button press can show it, and it must do so without a pump.
  ui::mouseDown(window, {105, 104});
  EXPECT_FALSE(hider->isHidden());
  ui::mouseUp(window, {105, 104});
}

// Its answers differ from those of a client without a delegate, 250 against 1000 for the delay, so
// a forwarded answer can be told from a default one.
struct Delegate : public juce::TooltipClient {
  juce::String getTooltip() override { return "from the delegate"; }
  int getDelayBeforeTipAppears() override { return 250; }
  void updateTooltipBounds(const juce::String &, juce::Point<int>, juce::Rectangle<int>,
                           juce::Rectangle<int> &bounds) override {
    bounds = bounds.translated(0, 30);
  }
};

TEST_F(Widgets, TooltipClientAnswersForItsDelegate) {
  // Without a delegate the client gives an empty text and a delay of 1000, and leaves the bounds
  // alone.
  TooltipClientDelegating alone;
  EXPECT_EQ(alone.getTooltip(), "");
  EXPECT_EQ(alone.getDelayBeforeTipAppears(), 1000);
  juce::Rectangle<int> bounds(10, 10, 50, 20);
  alone.updateTooltipBounds("tip", {0, 0}, {0, 0, 800, 600}, bounds);
  EXPECT_EQ(bounds, juce::Rectangle<int>(10, 10, 50, 20));

  Delegate d;
  TooltipClientDelegating forwarding(&d);
  EXPECT_EQ(forwarding.getTooltip(), "from the delegate");
  EXPECT_EQ(forwarding.getDelayBeforeTipAppears(), 250);
  // bounds is still (10, 10, 50, 20) from the check above, so the delegate's shift by 30 gives a y
  // of 40.
  forwarding.updateTooltipBounds("tip", {0, 0}, {0, 0, 800, 600}, bounds);
  EXPECT_EQ(bounds, juce::Rectangle<int>(10, 40, 50, 20));
}

TEST_F(Widgets, StringTrGivesTheTextWithoutATranslation) {
  EXPECT_EQ(String_tr("Some text no table translates"), "Some text no table translates");
  // A letter outside ASCII shows that the bytes are read as UTF-8.
  EXPECT_EQ(String_tr(u8"caf\u00e9"), juce::String::fromUTF8(u8"caf\u00e9"));
}

}  // namespace
