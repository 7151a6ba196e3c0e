// The hypertext view: how appended runs are joined, where links lie, its
// size inside a viewport, and what a press and release on links report.
#include "uikit/HypertextComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ui_support.h"

namespace {

namespace ui = zel::test::ui;

juce::Font font() { return juce::Font(13.0f); }
const juce::Colour ink = juce::Colours::black;

std::string all(const HypertextComponent &h) { return h.getText().getText().toStdString(); }

struct Joining {
  std::vector<const char *> runs;
  const char *expected;
};

class HypertextJoining : public ::testing::TestWithParam<Joining> {};

TEST_P(HypertextJoining, RunsAreJoinedAsWritten) {
  ui::startGui();
  HypertextComponent h(nullptr);
  for (const char *r : GetParam().runs) h.appendText(r, font(), ink);
  EXPECT_EQ(all(h), GetParam().expected);
}

// What goes between two runs depends on the end of the text so far and the start of the next run.
// In the last case "(b" gets a space before it, since an opening bracket counts like a word, while
// ")" counts like punctuation and gets none: "a (b)".
INSTANTIATE_TEST_SUITE_P(
    Cases, HypertextJoining,
    ::testing::Values(Joining{{"hello", "world"}, "hello world"},  // one space between two words
                      Joining{{"hello", ", world"}, "hello, world"},  // none before a comma
                      Joining{{"hello", "  , world"}, "hello, world"},  // spaces before punctuation go
                      Joining{{"  two"}, "two"},                    // leading spaces dropped at the start
                      Joining{{"word", " next"}, "word next"},      // a leading space is kept, none added
                      Joining{{"word", ""}, "word "},               // an empty run after a word: one space
                      Joining{{"word ", "  next"}, "word next"},    // after a blank, leading spaces go
                      Joining{{"a", "(b", ")"}, "a (b)"}));

TEST(HypertextView, AppendTextAnswersWhatWasAppended) {
  ui::startGui();
  HypertextComponent h(nullptr);
  EXPECT_EQ(h.appendText("  one", font(), ink), "one");
  EXPECT_EQ(h.appendText(" two", font(), ink), " two");
  EXPECT_EQ(h.appendText("  .", font(), ink), ".");
  h.clear();
  EXPECT_EQ(all(h), "");
  EXPECT_EQ(h.getNumLinks(), 0);
  EXPECT_EQ(h.appendText(" again", font(), ink), "again");  // clear forgets the last character
}

TEST(HypertextView, LinksCoverTheirAppendedTextAfterThePreviousLink) {
  ui::startGui();
  HypertextComponent h(nullptr);
  h.appendText("see", font(), ink);
  h.appendLink("link", "first", "tip one", font(), ink);
  h.appendText("and", font(), ink);
  h.appendLink("link", "second", "", font(), ink);
  h.appendLink("  , here", "third", "", font(), ink);
  ASSERT_EQ(all(h), "see link and link, here");
  ASSERT_EQ(h.getNumLinks(), 3);
  // Both ends are inclusive and the joining space is left out. In "see link and link, here" the
  // first link covers 4 to 7 and the second 13 to 16, although the same word also stands at 4. The
  // third loses its two leading blanks and covers ", here", 17 to 22.
  EXPECT_EQ(h.getLink(0)->start, 4);
  EXPECT_EQ(h.getLink(0)->end, 7);
  EXPECT_EQ(h.getLink(1)->start, 13);
  EXPECT_EQ(h.getLink(1)->end, 16);
  EXPECT_EQ(h.getLink(2)->start, 17);
  EXPECT_EQ(h.getLink(2)->end, 22);
  EXPECT_EQ(h.getLink(2)->text, "  , here");  // the text given, not the one appended
  EXPECT_EQ(h.getLink(1)->target, "second");
}

TEST(HypertextView, InAShortViewportItLeavesRoomForTheScrollBar) {
  ui::startGui();
  juce::Viewport viewport;
  viewport.setSize(200, 40);
  HypertextComponent h(&viewport);
  // false leaves the ownership with the test: h is on the stack, so the viewport must not delete
  // it.
  viewport.setViewedComponent(&h, false);
  h.setBorder(5, 7);
  for (int i = 0; i < 40; ++i) h.appendText("words that wrap", font(), ink);
  h.relayout();
  EXPECT_EQ(h.getWidth(), 200 - viewport.getScrollBarThickness());
  // The 14 is the second border value, 7, taken above and below the text. The sum is cut to whole
  // pixels, so a text height of 100.6 would give 114.
  EXPECT_EQ(h.getHeight(), (int)(14.0f + h.getTextHeight()));
  EXPECT_GT(h.getHeight(), 40);

  // The same view with little text: it now fits into the 40 pixels, so the room kept for the
  // scroll bar has to be given back.
  h.clear();
  h.appendText("short", font(), ink);
  h.relayout();
  EXPECT_EQ(h.getWidth(), 200);
  EXPECT_EQ(h.getHeight(), (int)(14.0f + h.getTextHeight()));
}

struct Recorder : HypertextComponent::Listener {
  std::vector<std::string> *calls;
  std::string name;
  std::unique_ptr<HypertextComponent> *deletes = nullptr;
  Recorder(std::vector<std::string> *c, std::string n) : calls(c), name(std::move(n)) {}
  void linkClicked(HypertextComponent *, juce::String &target) override {
    // The target is copied into calls first, because the reset below may destroy the view that is
    // making this call. deletes points at the unique_ptr that owns the view, so the owner finds
    // null there afterwards.
    calls->push_back(name + ":" + target.toStdString());
    if (deletes) deletes->reset();
  }
};

struct Shown {
  std::unique_ptr<HypertextComponent> view = std::make_unique<HypertextComponent>(nullptr);
  Shown() {
    ui::startGui();
    view->setSize(300, 60);
    view->appendLink("alpha", "object alpha", "the first", font(), ink);
    view->appendText("between", font(), ink);
    view->appendLink("beta", "object beta", "", font(), ink);
    // Link bounds come from the layout, so this has to follow the appends and the setting of the
    // width, and come before at() is used.
    view->relayout();
    ui::showOnDesktop(*view, {100, 100, 300, 60});
    ui::pump(50);
  }
  juce::Point<int> at(int link) { return view->getLinkBounds(link).getCentre(); }
};

TEST(HypertextView, PressAndReleaseOnOneLinkTellEveryListenerLastAddedFirst) {
  Shown s;
  std::vector<std::string> calls;
  Recorder a(&calls, "a"), b(&calls, "b");
  s.view->addLinkListener(&a);
  s.view->addLinkListener(&b);
  s.view->addLinkListener(&a);  // only once
  s.view->addLinkListener(nullptr);
  // Makes sure the two points really hit their links, so that an empty list further down cannot
  // come from a press that missed.
  ASSERT_EQ(s.view->linkAt(s.at(0).toFloat()), s.view->getLink(0));
  ASSERT_EQ(s.view->linkAt(s.at(1).toFloat()), s.view->getLink(1));
  ui::mouseDown(*s.view, s.at(0));
  ui::mouseUp(*s.view, s.at(0));
  EXPECT_EQ(calls, (std::vector<std::string>{"b:object alpha", "a:object alpha"}));

  calls.clear();
  ui::mouseDown(*s.view, s.at(0));
  ui::mouseUp(*s.view, s.at(1));  // released on another link
  EXPECT_TRUE(calls.empty());
  // Goes from the link's centre past its right edge by half its width plus 12. For a link 30 wide
  // that starts at 0 this is 15 + 30 + 12 = 57, which is 27 beyond the edge, in the plain word
  // that follows.
  const juce::Point<int> plain = s.view->getLinkBounds(0).getCentre().translated(s.view->getLinkBounds(0).getWidth() + 12, 0);
  ui::mouseDown(*s.view, plain);
  ui::mouseUp(*s.view, plain);
  EXPECT_TRUE(calls.empty());
}

TEST(HypertextView, AListenerThatDeletesTheViewStopsTheCalls) {
  Shown s;
  std::vector<std::string> calls;
  Recorder first(&calls, "first"), killer(&calls, "killer");
  killer.deletes = &s.view;
  s.view->addLinkListener(&first);
  s.view->addLinkListener(&killer);
  // Taken before the release, because s.view is null once killer has run. killer was added last
  // and is told first; the other listener must then hear nothing, as the view that would call it
  // is gone.
  HypertextComponent *view = s.view.get();
  ui::mouseDown(*view, s.at(1));
  ui::mouseUp(*view, s.at(1));
  EXPECT_EQ(calls, (std::vector<std::string>{"killer:object beta"}));
  EXPECT_EQ(s.view, nullptr);
}

TEST(HypertextView, OverALinkTheTooltipIsItsAndTheCursorAHand) {
  Shown s;
  // Set beforehand so that the check below fails if moving over a link does not replace the old
  // tooltip.
  s.view->setTooltip("stale");
  ui::mouseMove(*s.view, s.at(0));
  EXPECT_EQ(s.view->getTooltip(), "the first");
  EXPECT_EQ(s.view->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
  ui::mouseMove(*s.view, s.at(1));  // a link without a tooltip clears it
  EXPECT_EQ(s.view->getTooltip(), "");
  EXPECT_EQ(s.view->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
  // Near the bottom right corner of the 300 by 60 view, away from both links.
  ui::mouseMove(*s.view, {295, 55});
  EXPECT_EQ(s.view->getTooltip(), "");
  EXPECT_EQ(s.view->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
}

TEST(HypertextView, ChangingTheJustificationLaysOutAgainTheSameOneDoesNot) {
  ui::startGui();
  HypertextComponent h(nullptr);
  h.setSize(300, 40);
  h.appendLink("link", "t", "", font(), ink);
  h.relayout();
  EXPECT_EQ(h.getLinkBounds(0).getX(), 0);
  const float oneLine = h.getTextHeight();
  // Text appended after the layout shows only once laid out again.
  for (int i = 0; i < 20; ++i) h.appendText("more words", font(), ink);
  // The value does not change, so the height still belongs to the one-line layout although twenty
  // more runs are stored. The next call does change it, lays out again and so takes them in.
  h.setJustification(juce::Justification::centredLeft);  // the same one
  EXPECT_EQ(h.getTextHeight(), oneLine);
  h.setJustification(juce::Justification::centredRight);
  EXPECT_GT(h.getTextHeight(), oneLine);
  EXPECT_EQ(h.getJustification(), juce::Justification(juce::Justification::centredRight));
}

}  // namespace
