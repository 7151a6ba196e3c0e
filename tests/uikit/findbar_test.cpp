// The find bar as a person uses it: its texts, its layout at two widths,
// the message each click and key sends to its find master, and the search
// field's drawing, clear button and focus ring; the editor that only a
// click focuses.
#include "uikit/FindComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scratch_kernel.h"
#include "tests/support/ui_support.h"
#include "uikit/UnfocusedTextEditor.h"
#include "zel/host/method.h"
#include "zel/jcolor.h"
#include "zel/zel.h"

namespace {

namespace ui = zel::test::ui;

// A kernel object that writes down the messages it gets. The t_object has to come first, because
// the same address is used both as the object and as a Master. The list is held by pointer and
// belongs to the fixture: object_alloc hands out memory without running C++ constructors, so a
// vector stored in here would never be built.
struct Master {
  t_object ob;
  std::vector<std::string> *heard;
  double x, y;
};

// A method receives the object but not the name it was called by, so the name is a template
// argument and each message gets a function of its own.
template <const char *Name>
void note(Master *m) {
  m->heard->push_back(Name);
}

// The result messages also carry a position, which is kept so that a test can compare it with the
// label's place on the screen.
void results(Master *m, const char *which, double x, double y) {
  m->heard->push_back(which);
  m->x = x;
  m->y = y;
}

// Named arrays at namespace scope, because a string literal can't be a template argument.
constexpr const char kText[] = "findtextchanged", kReturn[] = "findreturnkeypressed", kDone[] = "finddoneclicked",
                     kSelectAll[] = "findselectallclicked", kNext[] = "findnextclicked", kPrev[] = "findprevclicked";

t_class *masterClass() {
  // The lambda runs on the first call only, so the class is built and registered once and shared
  // by all tests in the process.
  static t_class *c = [] {
    t_class *k = class_new("uikit_test_findmaster", nullptr, nullptr, sizeof(Master), nullptr, 0);
    class_addmethod(k, zel::asMethod(note<kText>), kText, 0);
    class_addmethod(k, zel::asMethod(note<kReturn>), kReturn, 0);
    class_addmethod(k, zel::asMethod(note<kDone>), kDone, 0);
    class_addmethod(k, zel::asMethod(note<kSelectAll>), kSelectAll, 0);
    class_addmethod(k, zel::asMethod(note<kNext>), kNext, 0);
    class_addmethod(k, zel::asMethod(note<kPrev>), kPrev, 0);
    // The plus turns the captureless lambda into a plain function pointer, which asMethod can then
    // take.
    class_addmethod(k, zel::asMethod(+[](Master *m, double x, double y) { results(m, "findresults1clicked", x, y); }),
                    "findresults1clicked", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Master *m, double x, double y) { results(m, "findresults2clicked", x, y); }),
                    "findresults2clicked", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

void setColour(const char *id, juce::Colour c) {
  // The colour's 8-bit channels become fractions of 1: a blue of 0xf0 is 240 / 255, about 0.94.
  t_jrgba rgba{c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
  jcolor_new(gensym(id), &rgba, nullptr, 0, nullptr, nullptr, nullptr);
}

// Every test gets a fresh master and an empty list. Messages from the bar run through the master
// into heard, and take hands them to the test. The window is shared by the helpers and the tests,
// and what they put into it is removed before the master is freed.
class FindBar : public ::testing::Test {
 protected:
  void SetUp() override {
    zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | 0x20);
    ui::startGui();
    ASSERT_TRUE(zel::test::loadProgramColours());
    // Set after the program's colours are loaded, so that these known values are the ones in
    // force; the result label's text is later compared with 0xff101010.
    setColour("toolbar_searchbar_background", juce::Colour(0xffffffff));
    setColour("toolbar_searchbar_text", juce::Colour(0xff202060));
    setColour("toolbar_searchbar_hilite", juce::Colour(0xff3070f0));
    setColour("zelwindow_posttext", juce::Colour(0xff101010));
    master = static_cast<Master *>(object_alloc(masterClass()));
    // Must be set before the bar can send anything, since the methods use the pointer unchecked.
    master->heard = &heard;
  }
  void TearDown() override {
    window.removeAllChildren();
    // master is still null when SetUp stopped at its assertion, because TearDown runs even then.
    if (master) freeobject(&master->ob);
    ui::pump(20);
  }
  // The bar in a window of its own, with a master when asked.
  std::unique_ptr<FindComponent> show(int width, bool withMaster = true) {
    // The test owns the returned bar, so it is destroyed, and leaves the window, before TearDown
    // frees the master it points to.
    auto bar = std::make_unique<FindComponent>(true);
    if (withMaster) bar->setFindMaster(&master->ob);
    bar->setBounds(0, 0, width, FindComponent::height);
    window.addAndMakeVisible(*bar);
    ui::showOnDesktop(window, {100, 100, width, 60});
    // A component only counts as focused while its window has the input focus. That arrives
    // through the event loop, hence the wait on the peer.
    ui::setInputFocus(ui::xWindowOf(window));
    ui::pumpUntil([this] { return window.getPeer() && window.getPeer()->isFocused(); });
    return bar;
  }
  // Returns the messages and empties the list in one step, so the next check sees only what came
  // later.
  std::vector<std::string> take() { return std::exchange(heard, {}); }

  juce::Component window;
  Master *master = nullptr;
  std::vector<std::string> heard;
};

TEST_F(FindBar, FieldWidthFollowsTheRoomLeftByTheButtons) {
  // The expected widths fit (bar - buttons - 40) / 3 in whole numbers, held between 100 and 250.
  // 700 gives 507 / 3 = 169 and 500 gives 102; 1000 would give 269 and is cut to 250, 400 would
  // give 69 and is raised to 100. 946 and 945 sit at the upper limit: 251 is cut, 250.67 is
  // truncated.
  struct Row {
    int bar, buttons, field;
  } rows[] = {{1000, 153, 250}, {400, 153, 100}, {946, 153, 250}, {945, 153, 250}, {700, 153, 169}, {500, 153, 102}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.bar);
    EXPECT_EQ(FindComponent::fieldWidthFor(r.bar, r.buttons), r.field);
  }
  EXPECT_EQ((400 - 153 - 40) / 3, 69) << "below the least width at 400";
}

TEST_F(FindBar, TheBarIsLaidOutAroundItsField) {
  auto bar = show(1000);
  const int sa = bar->getSelectAllButton().getWidth(), pr = bar->getPrevButton().getWidth();
  EXPECT_EQ(bar->getTextField().getBounds(), juce::Rectangle<int>(5, 3, 250, 20));
  EXPECT_EQ(bar->getSelectAllButton().getPosition(), juce::Point<int>(260, 3));
  // The positions add up from the left with gaps of 5: the field ends at 255, Select All starts at
  // 260, Prev follows at 260 + sa + 5, and Next comes another pr + 5 further on.
  EXPECT_EQ(bar->getPrevButton().getPosition(), juce::Point<int>(250 + sa + 15, 3));
  EXPECT_EQ(bar->getNextButton().getPosition(), juce::Point<int>(250 + sa + pr + 20, 3));
  EXPECT_EQ(bar->getDoneButton().getBounds(), juce::Rectangle<int>(1000 - 5 - 13, 6, 13, 13));
  EXPECT_GT(sa, 6) << "widened to its text";
  bar->setFindResult1Text("3 found");
  bar->setFindResult2Text("1 in subpatchers");
  const auto &r2 = bar->getResult2Label();
  // The result labels are placed from the right: the second ends 5 pixels before the bar's edge,
  // the first ends where the second begins. Their widths follow the texts, so both texts are set
  // before anything is measured.
  EXPECT_EQ(r2.getRight(), 995);
  EXPECT_EQ(bar->getResult1Label().getRight(), r2.getX());
  EXPECT_EQ(r2.getWidth(), r2.getFont().getStringWidth("1 in subpatchers") + 20 + 6);
  EXPECT_TRUE(r2.getFont().isUnderlined());
  EXPECT_EQ(r2.findColour(juce::Label::textColourId), juce::Colour(0xff101010));
  bar->setSize(400, FindComponent::height);
  EXPECT_EQ(bar->getTextField().getWidth(), 100);
}

TEST_F(FindBar, TextsPassThroughTheTranslationTable) {
  FindComponent bar(true);
  // Compared with the table's answer and not with fixed English, so the test holds in whichever
  // language is loaded. Done and the result labels are checked by component name.
  EXPECT_EQ(bar.getSelectAllButton().getButtonText(), str_tr("Select All"));
  EXPECT_EQ(bar.getPrevButton().getButtonText(), str_tr("Prev"));
  EXPECT_EQ(bar.getNextButton().getButtonText(), str_tr("Next"));
  EXPECT_EQ(bar.getDoneButton().getName(), str_tr("Done"));
  EXPECT_EQ(bar.getResult1Label().getName(), str_tr("TopResults"));
  EXPECT_EQ(bar.getResult2Label().getName(), str_tr("SubpatcherResults"));
}

TEST_F(FindBar, EveryActionReachesTheMaster) {
  auto bar = show(1000);
  // The labels are sized by their text, so they need some before they can be clicked.
  bar->setFindResult1Text("3 found");
  bar->setFindResult2Text("more");
  juce::TextEditor &field = bar->getField();
  bar->activateFind(true);
  ASSERT_TRUE(field.hasKeyboardFocus(false));
  ui::keyPress(field, juce::KeyPress('a', {}, 'a'));
  // The change message may come only after the key press has returned, so the loop runs until
  // something is heard.
  ASSERT_TRUE(ui::pumpUntil([&] { return !heard.empty(); }));
  EXPECT_EQ(take(), std::vector<std::string>{kText});
  ui::keyPress(field, juce::KeyPress(juce::KeyPress::returnKey));
  // The wait's own result is ignored here: if it times out, the comparison of the whole list below
  // fails and shows what did arrive.
  ui::pumpUntil([&] { return heard.size() == 1; });
  ui::keyPress(field, juce::KeyPress(juce::KeyPress::escapeKey));
  ui::pumpUntil([&] { return heard.size() == 2; });
  EXPECT_EQ(take(), (std::vector<std::string>{kReturn, kDone}));
  for (juce::Component *b : std::initializer_list<juce::Component *>{
           &bar->getSelectAllButton(), &bar->getNextButton(), &bar->getPrevButton()})
    ui::click(*b, b->getLocalBounds().getCentre());
  // Puts the focus back into the field after the other clicks, so the later check can tell whether
  // Done took it away.
  bar->activateFind(true);
  ui::click(bar->getDoneButton(), {6, 6});
  EXPECT_EQ(take(), (std::vector<std::string>{kSelectAll, kNext, kPrev, kDone}));
  EXPECT_TRUE(field.hasKeyboardFocus(false)) << "Done takes no focus";
  auto &label = bar->getResult2Label();
  ui::click(label, {3, 3});
  EXPECT_EQ(take(), std::vector<std::string>{"findresults2clicked"});
  // The master is given the label's lower left corner in screen coordinates.
  EXPECT_EQ(master->x, label.getScreenX());
  EXPECT_EQ(master->y, label.getScreenBounds().getBottom());
  ui::click(bar->getResult1Label(), {3, 3});
  EXPECT_EQ(take(), std::vector<std::string>{"findresults1clicked"});
  EXPECT_EQ(master->x, bar->getResult1Label().getScreenX());
  ui::saveSnapshotIfAsked(*bar, "findbar");
}

TEST_F(FindBar, TheClearButtonEmptiesTheFieldAndTellsTheMaster) {
  auto bar = show(600);
  bar->setFindText("abc");
  ui::pump(30);
  EXPECT_TRUE(take().empty()) << "setting the text sends nothing";
  ClearableTextEditor &f = bar->getTextField();
  ASSERT_TRUE(f.isClearButtonShown());
  ui::click(f, f.getClearButtonArea().getCentre());
  EXPECT_EQ(bar->getFindText(), "");
  ASSERT_TRUE(ui::pumpUntil([&] { return !heard.empty(); }));
  EXPECT_EQ(take(), std::vector<std::string>{kText});
  // The button follows the text with a delay, so the loop runs again before its absence is
  // checked.
  ui::pump(30);
  EXPECT_FALSE(f.isClearButtonShown());
}

TEST_F(FindBar, WithoutAMasterNothingIsSent) {
  auto bar = show(1000, false);
  bar->activateFind(true);
  ui::keyPress(bar->getField(), juce::KeyPress('a', {}, 'a'));
  ui::keyPress(bar->getField(), juce::KeyPress(juce::KeyPress::escapeKey));
  for (juce::Component *b : std::initializer_list<juce::Component *>{
           &bar->getSelectAllButton(), &bar->getNextButton(), &bar->getDoneButton(), &bar->getResult1Label()})
    ui::click(*b, {3, 3});
  // Gives late messages time to arrive; an empty list checked straight away would prove little.
  ui::pump(50);
  EXPECT_TRUE(heard.empty());
}

TEST_F(FindBar, DisabledFindingLeavesDoneAndEscape) {
  auto bar = show(1000);
  bar->setFindEnablement(false);
  EXPECT_FALSE(bar->getNextButton().isEnabled());
  EXPECT_FALSE(bar->getPrevButton().isEnabled());
  EXPECT_FALSE(bar->getSelectAllButton().isEnabled());
  EXPECT_TRUE(bar->getDoneButton().isEnabled());
  // This click must send nothing. The list below holds exactly two Dones, one from the button and
  // one from Escape, so a message from Next would show up as a third entry.
  ui::click(bar->getNextButton(), bar->getNextButton().getLocalBounds().getCentre());
  ui::click(bar->getDoneButton(), {6, 6});
  bar->activateFind(true);
  ui::keyPress(bar->getField(), juce::KeyPress(juce::KeyPress::escapeKey));
  ui::pumpUntil([&] { return heard.size() == 2; });
  EXPECT_EQ(take(), (std::vector<std::string>{kDone, kDone}));
}

TEST_F(FindBar, SelectAllComesAndGoes) {
  FindComponent bar(false);
  // The button exists even when it is not wanted; showing and hiding only adds it to the bar or
  // takes it out, so the getter can be used at any time.
  EXPECT_EQ(bar.getSelectAllButton().getParentComponent(), nullptr);
  bar.setSelectAllVisible(true);
  EXPECT_EQ(bar.getSelectAllButton().getParentComponent(), &bar);
  // Asking again must be harmless: the button is still in the bar, as its last child.
  bar.setSelectAllVisible(true);
  EXPECT_EQ(bar.getIndexOfChildComponent(&bar.getSelectAllButton()), bar.getNumChildComponents() - 1);
  bar.setSelectAllVisible(false);
  EXPECT_EQ(bar.getSelectAllButton().getParentComponent(), nullptr);
}

// ---- the search field

class SearchField : public FindBar {};

TEST_F(SearchField, RoundedBackgroundFocusRingAndClearButton) {
  struct Row {
    int w, h;
    // The radii fit half the shorter side after an inset of 2 pixels all round, at most 16: (24 -
    // 4) / 2 = 10, (20 - 4) / 2 = 8, and (40 - 4) / 2 = 18 held to 16.
    int radius;
  } rows[] = {{200, 24, 10}, {20, 24, 8}, {300, 40, 16}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.w);
    ClearableTextEditor f;
    f.setBackgroundColour(juce::Colour(0xff00ff00));
    f.setSize(r.w, r.h);
    const juce::Image img = ui::snapshot(f);
    // Just inside the straight top edge the fill shows; the corner's
    // outside stays clear as far in as the radius reaches.
    EXPECT_EQ(img.getPixelAt(r.w / 2, 3), juce::Colour(0xff00ff00));
    EXPECT_EQ(img.getPixelAt(2, 2).getAlpha(), 0);
    // On the diagonal a rounded corner begins about 0.29 of the radius in from each side, as 1 -
    // 1/√2 is 0.293. For radius 10 the sampled pixel is 2 + 2 - 1 = 3 in both directions, just
    // outside the arc, so it may be partly covered but not mostly.
    EXPECT_LT(img.getPixelAt(2 + (int)(r.radius * 0.29) - 1, 2 + (int)(r.radius * 0.29) - 1).getAlpha(), 128);
  }
  ClearableTextEditor f;
  f.setBackgroundColour(juce::Colours::white);
  f.setHighlightBackgroundColour(juce::Colour(0xffff0000));
  f.setMagnifyingGlassColour(juce::Colour(0xff0000ff));
  f.setHasClearButton(true);
  f.setBounds(0, 0, 200, 24);
  window.addAndMakeVisible(f);
  ui::showOnDesktop(window, {100, 100, 240, 60});
  ui::setInputFocus(ui::xWindowOf(window));
  ui::pumpUntil([this] { return window.getPeer()->isFocused(); });
  EXPECT_NE(ui::snapshot(f).getPixelAt(200 - 12, 12), juce::Colour(0xff0000ff)) << "no text: no clear button";
  f.getEditor().setText("x", true);
  // The button appears only after the text change has been handled by the loop.
  ui::pump(30);
  EXPECT_TRUE(f.isClearButtonShown());
  // The button lies in the last 18 pixels, so it starts at 200 - 18 = 182, and is centred in the
  // height: (24 - 12) / 2 = 6. The pixel (188, 8) is near the top of its circle and shows the
  // magnifying glass colour.
  EXPECT_EQ(f.getClearButtonArea(), juce::Rectangle<int>(182, 6, 12, 12));
  EXPECT_EQ(ui::snapshot(f).getPixelAt(188, 8), juce::Colour(0xff0000ff)) << "the button's circle";
  EXPECT_EQ(ui::snapshot(f).getPixelAt(100, 2).getRed(), 255) << "no ring while unfocused";
  f.getEditor().grabKeyboardFocus();
  ASSERT_TRUE(f.getEditor().hasKeyboardFocus(false));
  ui::pump(30);
  const juce::Colour ring = ui::snapshot(f).getPixelAt(100, 2);
  // The white background would pass the red check as well; the low green is what tells the ring
  // from it.
  EXPECT_GT(ring.getRed(), 200);
  EXPECT_LT(ring.getGreen(), 120) << "the ring in the highlight colour";
  window.removeChildComponent(&f);
}

TEST_F(SearchField, WithoutAClearButtonTheEditorTakesTheWidth) {
  // The glass takes 18 pixels on the left and the clear button 18 on the right, so the editor
  // keeps 200, 182 or 200 - 36 = 164 of the width.
  struct Row {
    bool clear, glass;
    juce::Rectangle<int> editor;
  } rows[] = {{false, false, {0, 0, 200, 24}},
              {true, false, {0, 0, 182, 24}},
              {false, true, {18, 0, 182, 24}},
              {true, true, {18, 0, 164, 24}}};
  for (const Row &r : rows) {
    ClearableTextEditor f;
    f.setHasMagnifyingGlass(r.glass);
    f.setHasClearButton(r.clear);
    f.setSize(200, 24);
    EXPECT_EQ(f.getEditor().getBounds(), r.editor);
  }
  ClearableTextEditor f;
  f.setBounds(0, 0, 200, 24);
  window.addAndMakeVisible(f);
  ui::showOnDesktop(window, {100, 100, 240, 60});
  ui::setInputFocus(ui::xWindowOf(window));
  ui::pumpUntil([this] { return window.getPeer()->isFocused(); });
  // x = 195 lies in the strip that a clear button would cover.
  ui::click(f, {195, 12});
  EXPECT_TRUE(f.getEditor().hasKeyboardFocus(false)) << "the right-hand pixels belong to the editor";
  window.removeChildComponent(&f);
}

TEST_F(SearchField, AnUnfocusedEditorTakesTheFocusOnlyByAClick) {
  juce::TextEditor first;
  UnfocusedTextEditor unfocused;
  juce::TextEditor last;
  // Stacked from top to bottom, so that Tab from the first would reach the middle editor next if
  // it took part in the order.
  first.setBounds(0, 0, 100, 24);
  unfocused.setBounds(0, 30, 100, 24);
  last.setBounds(0, 60, 100, 24);
  for (juce::Component *c : std::initializer_list<juce::Component *>{&first, &unfocused, &last})
    window.addAndMakeVisible(c);
  ui::showOnDesktop(window, {100, 100, 120, 90});
  ui::setInputFocus(ui::xWindowOf(window));
  ui::pumpUntil([this] { return window.getPeer()->isFocused(); });
  first.grabKeyboardFocus();
  ui::keyPress(first, juce::KeyPress(juce::KeyPress::tabKey));
  EXPECT_TRUE(last.hasKeyboardFocus(false)) << "Tab skips it";
  ui::click(unfocused, {10, 10});
  EXPECT_TRUE(unfocused.hasKeyboardFocus(false));
  // Moves the focus away again. The click's permission must end with it: the editor no longer
  // wants the focus, and the second Tab passes it by like the first.
  first.grabKeyboardFocus();
  EXPECT_FALSE(unfocused.getWantsKeyboardFocus());
  ui::keyPress(first, juce::KeyPress(juce::KeyPress::tabKey));
  EXPECT_TRUE(last.hasKeyboardFocus(false)) << "and skips it again once it lost the focus";
  window.removeAllChildren();
}

}  // namespace
