// The message bar on its own: its texts' places, the link, the check box
// and the don't-show-again keys, the clear button's press and drag, the
// listeners' order and the paint.
#include <string>
#include <vector>

#include "patcherframe/MessageBarComponent.h"
#include "tests/patcherframe/frame_testing.h"
#include "uikit/CheckBoxToggleButton.h"
#include "uikit/ZelHyperlinkButton.h"
#include "zel/dictionary.h"
#include "zel/simpleprefs.h"

namespace zel::test::frame {
namespace {

struct Recorder : MessageBarComponentListener {
  Recorder(std::vector<std::string> &l, const char *n) : log(l), name(n) {}
  void messageBarClicked(MessageBarComponent &) override { log.push_back(name + " clicked"); }
  void messageBarClearButtonClicked(MessageBarComponent &) override { log.push_back(name + " clear"); }
  void messageBarLinkButtonClicked(MessageBarComponent &, juce::Button *b) override {
    log.push_back(name + " link " + b->getButtonText().toStdString());
  }
  std::vector<std::string> &log;
  std::string name;
};

bool dark(juce::Colour c) { return c.getBrightness() < 0.4f; }

class MessageBar : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    simpleprefs_init();
    ASSERT_NE(simpleprefs_dictionary(), nullptr);
    holder.setSize(700, 100);
    holder.addAndMakeVisible(bar);
    bar.setBounds(0, 0, 600, MessageBarComponent::height);
  }
  void TearDown() override {
    for (const char *key : {"mbtest_key", "mbtest_other"}) dictionary_deleteentry(simpleprefs_dictionary(), gensym(key));
    FrameTest::TearDown();
  }
  // Whether any pixel of the bar in the columns [x0, x1) is dark.
  bool darkIn(int x0, int x1) {
    juce::Image img = ui::snapshot(bar);
    for (int x = x0; x < x1; ++x)
      for (int y = 4; y < bar.getHeight() - 4; ++y)
        if (dark(img.getPixelAt(x, y))) return true;
    return false;
  }

  juce::Component holder;
  MessageBarComponent bar;
};

TEST_F(MessageBar, WithoutTitleThereIsNoColonAndTheMessageStartsAfterItsWidth) {
  const juce::Font &f = bar.getFont();
  EXPECT_FALSE(bar.setMessage("", "Something went wrong", "", "", nullptr, ""));
  EXPECT_EQ(bar.messageX(), f.getStringWidth(":") + 16);
  EXPECT_FALSE(darkIn(0, bar.messageX() - 1)) << "no title, no colon";
  EXPECT_TRUE(darkIn(bar.messageX(), bar.messageX() + 40));

  EXPECT_FALSE(bar.setMessage("metro", "Something went wrong", "", "", nullptr, ""));
  EXPECT_EQ(bar.messageX(), f.getStringWidth("metro") + f.getStringWidth(":") + 16);
  EXPECT_TRUE(darkIn(10, 10 + f.getStringWidth("metro"))) << "the title";
  ui::saveSnapshotIfAsked(bar, "message_bar_title");
  // The underline runs under the title, below the text's baseline.
  juce::Image img = ui::snapshot(bar);
  bool underline = false;
  for (int y = bar.getHeight() / 2 + 3; y < bar.getHeight() - 2 && !underline; ++y) {
    int run = 0;
    for (int x = 10; x < 10 + f.getStringWidth("metro"); ++x) run += img.getPixelAt(x, y).getBrightness() < 0.8f;
    underline = run >= f.getStringWidth("metro") - 4;
  }
  EXPECT_TRUE(underline);
}

TEST_F(MessageBar, AMessageWithoutALinkShowsNoLinkAfterOneWithALink) {
  bar.setMessage("metro", "First", "Help", "https://example.org/help", nullptr, "");
  ASSERT_NE(bar.getLinkButton(), nullptr);
  EXPECT_TRUE(bar.getLinkButton()->isVisible());
  EXPECT_EQ(bar.getLinkButton()->getX(), bar.hyperLinkWidth() + 30);
  EXPECT_EQ(bar.getLinkButton()->getButtonText(), "Help");
  bar.setMessage("metro", "Second", "", "", nullptr, "");
  EXPECT_EQ(bar.getLinkButton(), nullptr);
  // An empty message hides whatever else it holds.
  EXPECT_TRUE(bar.setMessage("metro", "", "Help", "https://example.org/", gensym("mbtest_key"), ""));
  EXPECT_EQ(bar.getLinkButton(), nullptr);
  EXPECT_EQ(bar.getCheckBox(), nullptr);
}

TEST_F(MessageBar, TheCheckBoxHidesWhenTheBarIsTooNarrowForItAndTheTexts) {
  bar.setMessage("metro", "A message of some length", "", "", gensym("mbtest_key"), "");
  CheckBoxToggleButton *box = bar.getCheckBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getButtonText(), "Don't show again");
  const juce::Font &f = bar.getFont();
  const int cw = box->getWidth();
  const int texts = f.getStringWidth("metro") + f.getStringWidth(":") + f.getStringWidth("A message of some length");
  const int least = cw + texts + 12 + 36;
  for (int w : {least + 1, least + 200, least, least - 1, 200}) {
    SCOPED_TRACE(w);
    bar.setSize(w, MessageBarComponent::height);
    EXPECT_EQ(box->isVisible(), w > least);
    EXPECT_EQ(box->getRight(), w - 19 - 12) << "right-aligned before the clear button";
  }
  bar.setMessage("metro", "Other", "", "", nullptr, "");
  EXPECT_EQ(bar.getCheckBox(), nullptr) << "no key, no box";
}

TEST_F(MessageBar, TickingTheBoxStoresTheKeyAndTheNextMessageWithItStaysHidden) {
  EXPECT_FALSE(bar.setMessage("metro", "Once", "", "", gensym("mbtest_key"), "Never again"));
  ASSERT_NE(bar.getCheckBox(), nullptr);
  EXPECT_EQ(bar.getCheckBox()->getButtonText(), "Never again");
  bar.getCheckBox()->setToggleState(true, juce::sendNotificationSync);
  t_atom_long stored = 0;
  ASSERT_EQ(dictionary_getlong(simpleprefs_dictionary(), gensym("mbtest_key"), &stored), KERR_NONE);
  EXPECT_EQ(stored, 1);
  EXPECT_TRUE(bar.setMessage("metro", "Twice", "", "", gensym("mbtest_key"), ""));
  EXPECT_FALSE(bar.setMessage("metro", "Another kind", "", "", gensym("mbtest_other"), ""));
  bar.getCheckBox()->setToggleState(true, juce::sendNotificationSync);
  bar.getCheckBox()->setToggleState(false, juce::sendNotificationSync);
  ASSERT_EQ(dictionary_getlong(simpleprefs_dictionary(), gensym("mbtest_other"), &stored), KERR_NONE);
  EXPECT_EQ(stored, 0);
  EXPECT_FALSE(bar.setMessage("metro", "Again", "", "", gensym("mbtest_other"), "")) << "a 0 shows";
}

TEST_F(MessageBar, TheClearButtonClearsOnlyWhenReleasedOverIt) {
  std::vector<std::string> log;
  Recorder first(log, "first"), second(log, "second");
  bar.addListener(&first);
  bar.addListener(&second);
  bar.setMessage("metro", "Message", "", "", nullptr, "");
  ui::showOnDesktop(holder, {200, 200, 700, 100});
  const int w = bar.getWidth(), h = bar.getHeight();
  const juce::Point<int> on(w - h / 2, h / 2), off(w - 2 * h, h / 2);
  struct Row {
    const char *name;
    std::vector<juce::Point<int>> drags;
    bool clears;
  };
  const Row rows[] = {
      {"straight", {}, true},
      {"dragged off", {off}, false},
      {"dragged off and back", {off, on}, true},
      {"dragged below", {{w - h / 2, h + 5}}, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    log.clear();
    ui::mouseDown(bar, on);
    EXPECT_TRUE(bar.isClearPressed());
    EXPECT_TRUE(bar.isClearHovered());
    juce::Point<int> last = on;
    for (auto p : row.drags) {
      ui::mouseMove(bar, p, juce::ModifierKeys::leftButtonModifier);
      last = p;
    }
    EXPECT_EQ(bar.isClearHovered(), row.clears);
    ui::mouseUp(bar, last);
    EXPECT_FALSE(bar.isClearPressed());
    EXPECT_EQ(log, row.clears ? (std::vector<std::string>{"second clear", "first clear"}) : std::vector<std::string>{});
  }
  log.clear();
  ui::click(bar, {bar.messageX() + 5, h / 2});
  EXPECT_EQ(log, (std::vector<std::string>{"second clicked", "first clicked"})) << "last registered first";
  bar.removeListener(&second);
  log.clear();
  ui::click(bar, {bar.messageX() + 5, h / 2});
  EXPECT_EQ(log, std::vector<std::string>{"first clicked"});
  bar.removeListener(&first);
  holder.removeFromDesktop();
}

TEST_F(MessageBar, ALinkClickReachesTheListenersAndOpensOnlyWebLinks) {
  std::vector<std::string> log;
  Recorder r(log, "r");
  bar.addListener(&r);
  static std::vector<std::string> launched;
  launched.clear();
  auto saved = ZelHyperlinkButton::launch;
  ZelHyperlinkButton::launch = [](const std::string &url) {
    launched.push_back(url);
    return 0;
  };
  for (const char *url : {"https://example.org/page", "zel:openpreferences"}) {
    SCOPED_TRACE(url);
    log.clear();
    bar.setMessage("metro", "Message", "More", url, nullptr, "");
    ASSERT_NE(bar.getLinkButton(), nullptr);
    bar.getLinkButton()->triggerClick();
    ui::pump(30);
    EXPECT_EQ(log, std::vector<std::string>{"r link More"});
  }
  EXPECT_EQ(launched, std::vector<std::string>{"https://example.org/page"});
  ZelHyperlinkButton::launch = saved;
  bar.removeListener(&r);
}

TEST_F(MessageBar, PaintsItsGradientBottomLineAndClearButton) {
  bar.setMessage("", "", "", "", nullptr, "");
  juce::Image img = ui::snapshot(bar);
  const int h = bar.getHeight(), w = bar.getWidth();
  auto near = [](juce::Colour c, int r, int g, int b) {
    return std::abs(c.getRed() - r) <= 2 && std::abs(c.getGreen() - g) <= 2 && std::abs(c.getBlue() - b) <= 2;
  };
  EXPECT_TRUE(near(img.getPixelAt(100, 0), 255, 242, 182)) << img.getPixelAt(100, 0).toString();
  EXPECT_TRUE(near(img.getPixelAt(100, h - 2), 250, 231, 147)) << img.getPixelAt(100, h - 2).toString();
  EXPECT_EQ(img.getPixelAt(100, h - 1), juce::Colour(182, 186, 192));
  EXPECT_TRUE(near(img.getPixelAt(w - 1, h - 1), 182, 186, 192)) << "to the right end";
  // The grey circle with its white cross, centred h / 2 from the right.
  const float c = h * 0.5f - 6;
  const int cx = (int)(w - (c + 12) + 6), cy = (int)(c + 6);
  EXPECT_GT(img.getPixelAt(cx, cy).getBrightness(), 0.7f) << "the cross";
  EXPECT_TRUE(near(img.getPixelAt(cx - 4, cy), 128, 128, 128)) << img.getPixelAt(cx - 4, cy).toString();
}

}  // namespace
}  // namespace zel::test::frame
