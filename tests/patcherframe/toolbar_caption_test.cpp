// Captions: their texts, size and colours, their place beside the item, and
// their timing; found on the desktop as windows of their own.
#include "tests/patcherframe/toolbar_testing.h"

#include <algorithm>

#include "zel/jmenu.h"

namespace zel::test::frame {
namespace {

// Hovers over toolbar items with a simulated mouse and looks at the caption windows that appear.
// Most checks go through hover, which moves the mouse, runs the message loop past the caption's
// delay and hands back the single caption on show, or null. The rest cover timing, place, text and
// lifetime: a caption waits half a second, follows at once when another has just been shown, stays
// inside the frame and is deleted with its item. Captions belong to their items, so tests that
// rebuild or delete watch them through SafePointers.
class ToolbarCaptions : public ToolbarTest {
 protected:
  juce::Point<int> centre(juce::Component &c) { return c.getLocalBounds().getCentre(); }
  // Null when none is shown and also when more than one is, so a caption left behind by another
  // item fails the test as well.
  ToolbarCaptionComponent *only() {
    auto shown = shownCaptions();
    return shown.size() == 1 ? shown[0] : nullptr;
  }
  // Enters the item and waits past the caption's delay.
  ToolbarCaptionComponent *hover(PatcherToolbarItemComponent &item) {
    // The result of the wait is ignored: on a timeout only() returns null, which the callers
    // assert against.
    moveTo(item, centre(item));
    ui::pumpUntil([this] { return only() != nullptr; }, 1500);
    return only();
  }
};

struct Owner {
  t_object ob;
  const char *text;
};

// Hands out the owner's own pointer without copying, so the text has to stay alive; the test uses
// a string literal. The result goes through out, not through the return value.
void *ownerCaption(Owner *o, t_symbol *, t_atom_long, const char **out) {
  if (out) *out = o->text;
  return nullptr;
}

// Null means that the command has no insert key; its caption then has no bracketed part.
t_symbol *keyForRun(t_symbol *message) { return message == gensym("tb_run") ? gensym("r") : nullptr; }

TEST_F(ToolbarCaptions, TheTextIsTheCaptionOrTheLabelWithTheInsertKey) {
  zel::patcherframe::setInsertObjectLookup(keyForRun);
  openWindow("tbpaint");
  auto *bottom = frame->getBottomToolbar();
  // U+2009 is a thin space, set on both sides of the key inside the brackets.
  const juce::String thin = juce::String::charToString((juce::juce_wchar)0x2009);
  EXPECT_EQ(itemFor(bottom, "tb_run")->getCaption(), "Run it  (" + thin + "r" + thin + ")");
  EXPECT_EQ(itemFor(bottom, "tb_glow")->getCaption(), "Glow") << "no caption: the label";
  EXPECT_EQ(itemFor(bottom, "tb_control")->getCaption(), "Control");
  auto *toggle = itemFor(bottom, "tb_toggle");
  EXPECT_EQ(toggle->getCaption(), "Toggle it");
  jmenu_command_setstate(gensym("tb_toggle"), 1);
  refresh(bottom);
  EXPECT_EQ(toggle->getCaption(), "Untoggle it") << "on: the down caption";
  // The state is kept by command name, not by window, so it is put back for the tests that follow.
  jmenu_command_setstate(gensym("tb_toggle"), 0);
}

TEST_F(ToolbarCaptions, ACaptionShowsAfterHalfASecondAboveABottomItem) {
  openWindow("patchereditor");
  auto *run = itemFor(frame->getBottomToolbar(), "tb_run");
  ASSERT_NE(run, nullptr);
  moveTo(*run, centre(*run));
  const double start = juce::Time::getMillisecondCounterHiRes();
  // Looks at about 420 ms, leaving 80 ms before the caption is due.
  ui::pumpUntil([&] { return juce::Time::getMillisecondCounterHiRes() - start > 420; }, 2000);
  {
    // Read the state first: a loop held up past the mark proves nothing.
    const bool shown = !shownCaptions().empty();
    // On a slow machine the loop may return after the 500 ms mark, when a visible caption is
    // right; the check is then skipped.
    if (juce::Time::getMillisecondCounterHiRes() - start < 500) EXPECT_FALSE(shown) << "not before 500 ms";
  }
  ASSERT_TRUE(ui::pumpUntil([this] { return only() != nullptr; }, 1500));
  ToolbarCaptionComponent *c = only();
  EXPECT_EQ(c->getText(), "Run it");
  EXPECT_TRUE(c->isOnDesktop());
  EXPECT_EQ(c->getParentComponent(), nullptr) << "a window of its own";
  const int flags = c->getPeer()->getStyleFlags();
  // Being temporary and deaf to mouse and keys, the window can't take the pointer from the item
  // under it, which would end the hover.
  EXPECT_TRUE(flags & juce::ComponentPeer::windowIsTemporary);
  EXPECT_TRUE(flags & juce::ComponentPeer::windowIgnoresMouseClicks);
  EXPECT_TRUE(flags & juce::ComponentPeer::windowIgnoresKeyPresses);
  EXPECT_EQ(c->getHeight(), 26);
  const juce::Font font = ToolbarCaptionComponent::captionFont();
  EXPECT_TRUE(font.isBold());
  EXPECT_FLOAT_EQ(font.getHeight(), 12.0f);
  // The text's width plus 14 pixels of margin; the tolerance covers rounding to whole pixels.
  EXPECT_NEAR(c->getWidth(), font.getStringWidthFloat("Run it") + 14, 1.0);
  const juce::Rectangle<int> item = run->getScreenBounds();
  EXPECT_EQ(c->getBottom(), item.getY()) << "above a bottom item";
  // Centred on the item, but this first item sits at the frame's left edge.
  const int x = item.getX() + item.getWidth() / 2 - c->getWidth() / 2;
  // With an item 30 wide at the frame's edge and a caption 54 wide, centring gives 15 - 27 = -12,
  // so the frame's left edge wins.
  EXPECT_EQ(c->getX(), std::max(x, frame->getScreenX()));
  // The command caption's text takes the state colour; the ground is the
  // active background.
  EXPECT_EQ(c->getTextColour(), colours::off);
  EXPECT_EQ(c->getBackgroundColour(), colours::background);
  EXPECT_EQ(c->createComponentSnapshot(c->getLocalBounds()).getPixelAt(2, 2), colours::background);
  // Leaving the item hides it.
  moveTo(*frame->getPatcherComponent(), {100, 100});
  // No pumping in between: the caption has to go as soon as the mouse leaves.
  EXPECT_TRUE(shownCaptions().empty());
}

TEST_F(ToolbarCaptions, AControlCaptionIsPostTextOnTheActiveBackground) {
  openWindow("tbpaint");
  auto *control = itemFor(frame->getBottomToolbar(), "tb_control");
  ToolbarCaptionComponent *c = hover(*control);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getText(), "Control");
  EXPECT_EQ(c->getTextColour(), colours::postText);
  EXPECT_EQ(c->getBackgroundColour(), colours::background);
}

TEST_F(ToolbarCaptions, CaptionsSitBesideTheirToolbarsAndStayInsideTheFrame) {
  openWindow("patchereditor");
  const juce::Rectangle<int> f = frame->getScreenBounds();
  struct Row {
    PatcherToolbarComponent *bar;
    const char *symbol;
    // Called with the caption's bounds first and the item's second, both in screen coordinates.
    std::function<void(juce::Rectangle<int>, juce::Rectangle<int>)> check;
  };
  const Row rows[] = {
      {frame->getTopToolbar(), "tb_run",
       [](juce::Rectangle<int> c, juce::Rectangle<int> i) { EXPECT_EQ(c.getY(), i.getBottom()) << "below"; }},
      {frame->getLeftToolbar(), "tb_run",
       [](juce::Rectangle<int> c, juce::Rectangle<int> i) {
         EXPECT_EQ(c.getX(), i.getRight()) << "right of it";
         // 26 is the caption's height, so this centres it vertically on the item. An item 34 high
         // puts it 4 pixels lower than the item's top.
         EXPECT_EQ(c.getY(), i.getY() + (i.getHeight() - 26) / 2);
       }},
      {frame->getRightToolbar(), "tb_run",
       [](juce::Rectangle<int> c, juce::Rectangle<int> i) { EXPECT_EQ(c.getRight(), i.getX()) << "left of it"; }},
      {frame->getBottomToolbar(), "tb_owner",
       [f](juce::Rectangle<int> c, juce::Rectangle<int> i) {
         EXPECT_LE(c.getRight(), f.getRight()) << "moved back inside the frame";
         EXPECT_EQ(c.getBottom(), i.getY());
       }},
  };
  for (const Row &row : rows) {
    auto *item = itemFor(row.bar, row.symbol);
    ASSERT_NE(item, nullptr);
    ToolbarCaptionComponent *c = hover(*item);
    ASSERT_NE(c, nullptr) << row.symbol;
    row.check(c->getScreenBounds(), item->getScreenBounds());
    EXPECT_TRUE(f.contains(c->getScreenBounds()));
    // Leaves the item so that its caption is gone before the next round; otherwise only() could
    // find the old one.
    moveTo(*frame->getPatcherComponent(), {300, 200});
  }
  // The right-edge item's caption would start left of its item's centre.
  auto *last = itemFor(frame->getBottomToolbar(), "tb_owner");
  // Makes sure the last row means something: only an item this close to the edge forces its
  // caption to move back.
  EXPECT_GT(last->getScreenBounds().getRight() + 40, f.getRight()) << "the item sits at the frame's right edge";
}

TEST_F(ToolbarCaptions, TheNextItemWithinAQuarterSecondShowsAtOnce) {
  openWindow("patchereditor");
  auto *bottom = frame->getBottomToolbar();
  auto *run = itemFor(bottom, "tb_run"), *toggle = itemFor(bottom, "tb_toggle");
  ASSERT_NE(hover(*run), nullptr);
  moveTo(*toggle, centre(*toggle));
  // Checked without running the message loop, so a caption that used even a short timer would fail
  // here.
  ToolbarCaptionComponent *c = only();
  ASSERT_NE(c, nullptr) << "shown at once";
  EXPECT_EQ(c->getText(), "Toggle it");
  // Away for longer than 250 ms: the next one waits again.
  moveTo(*frame->getPatcherComponent(), {300, 200});
  // 350 ms is past the 250 ms of grace, so the item entered next must wait its full delay again.
  ui::pump(350);
  moveTo(*run, centre(*run));
  EXPECT_TRUE(shownCaptions().empty());
  EXPECT_TRUE(ui::pumpUntil([this] { return only() != nullptr; }, 1500));
}

TEST_F(ToolbarCaptions, NoCaptionWhileTheWindowIsBeingResized) {
  openWindow("patchereditor");
  frame->userSizing = true;
  auto *run = itemFor(frame->getBottomToolbar(), "tb_run");
  moveTo(*run, centre(*run));
  // Well past the 500 ms delay, so a caption that was merely late would have shown by now.
  ui::pump(800);
  EXPECT_TRUE(shownCaptions().empty());
  // Not just hidden: none was made. The class name is needed because the item's own getCaption
  // returns the text.
  EXPECT_EQ(run->ToolbarCaptionContainer::getCaption(), nullptr);
}

TEST_F(ToolbarCaptions, TheCaptionOwnerMayReplaceTheText) {
  t_class *c = class_new("tbcaptionowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
  class_addmethod(c, reinterpret_cast<method>(reinterpret_cast<void (*)()>(ownerCaption)), "caption", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  auto *owner = static_cast<Owner *>(object_alloc(c));
  owner->text = "Owned text";
  openWindow("patchereditor");
  view->captionowner = &owner->ob;
  auto *run = itemFor(frame->getBottomToolbar(), "tb_run");
  ToolbarCaptionComponent *shown = hover(*run);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->getText(), "Owned text");
  // The view only borrows the owner, so the pointer is cleared before the object is freed at the
  // end. The refresh then changes the text of the same caption, which stays on show.
  view->captionowner = nullptr;
  refresh(frame->getBottomToolbar());
  EXPECT_EQ(shown->getText(), "Run it") << "the refresh takes the item's own text back";
  object_free(owner);
}

TEST_F(ToolbarCaptions, RebuildingTheToolbarWhileACaptionShowsDeletesIt) {
  openWindow("patchereditor");
  auto *bottom = frame->getBottomToolbar();
  // A SafePointer turns null when its component is deleted, so the test can ask about both after
  // the rebuild without touching freed memory.
  juce::Component::SafePointer<juce::Component> old(hover(*itemFor(bottom, "tb_run")));
  ASSERT_NE(old, nullptr);
  juce::Component::SafePointer<juce::Component> oldItem(itemFor(bottom, "tb_run"));
  bottom->toolbarChanged();
  EXPECT_EQ(oldItem, nullptr);
  EXPECT_EQ(old, nullptr) << "the caption went with its item";
  // Runs past the caption's delay, so that a timer outliving the old item would go off during the
  // test.
  ui::pump(800);  // its timer would have fired here
  auto *fresh = itemFor(bottom, "tb_run");
  ASSERT_NE(fresh, nullptr);
  // The mouse still rests where the item was, so the new item may show a caption of its own; one
  // from any other source is an error.
  for (ToolbarCaptionComponent *c : shownCaptions()) EXPECT_EQ(c, fresh->ToolbarCaptionContainer::getCaption());
}

TEST_F(ToolbarCaptions, ACaptionWithoutContainerDeletesItself) {
  // With no container to own it, the caption must delete itself, so the test never does. Its item
  // is the square from (100, 100) to (120, 120).
  auto *c = new ToolbarCaptionComponent(nullptr, "Alone", {100, 100, 20, 20}, 0, {0, 0, 800, 600}, juce::Colours::white,
                                        juce::Colours::black, false);
  juce::Component::SafePointer<juce::Component> alive(c);
  // Puts the real pointer outside that square before the caption shows, which is what makes it go
  // away.
  ui::xtestMoveTo(500, 500);
  c->show(true);
  EXPECT_TRUE(c->isVisible());
  // After this, c points to a deleted component; only alive may be asked.
  EXPECT_TRUE(ui::pumpUntil([&] { return alive == nullptr; }, 2000)) << "the mouse is outside its item";
}

}  // namespace
}  // namespace zel::test::frame
