// Toolbar items: sizes, visibility by the view's answer, pins only on
// toolbars with items, and icons drawn in the theme's state colours.
#include "tests/patcherframe/toolbar_testing.h"

#include "zel/jmenu.h"

namespace zel::test::frame {
namespace {

class ToolbarItems : public ToolbarTest {};

TEST_F(ToolbarItems, TheFirstItemPrefers34AndEveryOther29) {
  openWindow("patchereditor");
  auto *bottom = frame->getBottomToolbar();
  struct Row {
    const char *symbol;
    int preferred;
  };
  // tb_run has id 1 on this toolbar; the other three come later in the definition.
  for (const Row &row : {Row{"tb_run", 34}, Row{"tb_toggle", 29}, Row{"tb_menu", 29}, Row{"tb_owner", 29}}) {
    SCOPED_TRACE(row.symbol);
    auto *item = itemFor(bottom, row.symbol);
    ASSERT_NE(item, nullptr);
    int preferred = 0, minimum = 0, maximum = 0;
    // The arguments are the toolbar's thickness and whether it is vertical; the three lengths come
    // back through the references.
    EXPECT_TRUE(item->getToolbarItemSizes(34, false, preferred, minimum, maximum));
    EXPECT_EQ(preferred, row.preferred);
    EXPECT_EQ(minimum, 27);
    EXPECT_EQ(maximum, 37);
    // The layout may stretch or shrink an item between its minimum and maximum, so the actual
    // width is checked against that range and not against the preferred length.
    EXPECT_GE(item->getWidth(), 27) << "laid out within its sizes";
    EXPECT_LE(item->getWidth(), 37);
    EXPECT_EQ(item->getHeight(), 34);
  }
  // Whatever the toolbar, only the item with id 1 prefers 34.
  int preferred = 0, minimum = 0, maximum = 0;
  itemFor(frame->getTopToolbar(), "tb_run")->getToolbarItemSizes(34, false, preferred, minimum, maximum);
  EXPECT_EQ(preferred, 34);
  // The ":" ahead of it takes place 1 in the definition, so the same command has id 2 here and
  // loses the larger size.
  itemFor(frame->getRightToolbar(), "tb_run")->getToolbarItemSizes(34, true, preferred, minimum, maximum);
  EXPECT_EQ(preferred, 29) << "id 2 after the quarter spacer";
}

TEST_F(ToolbarItems, AControlItemTakesTheControlsLengths) {
  openWindow("tbpaint");
  auto *item = itemFor(frame->getBottomToolbar(), "tb_control");
  ASSERT_NE(item, nullptr);
  // The lengths below must therefore come from the definition and not from a control: preferred
  // and maximum are both 80, and the minimum is 50.
  EXPECT_EQ(item->getControlComponent(), nullptr) << "the control class does not exist";
  int preferred = 0, minimum = 0, maximum = 0;
  item->getToolbarItemSizes(34, false, preferred, minimum, maximum);
  EXPECT_EQ(preferred, 80);
  EXPECT_EQ(maximum, 80);
  EXPECT_EQ(minimum, 50);
  EXPECT_EQ(item->getWidth(), 80) << "an empty item of the control's length";
}

TEST_F(ToolbarItems, AnItemShowsOnlyWhenTheViewSaysSo) {
  // Both sets are filled before the window opens, so the first layout already leaves these items
  // out. They stand for two separate answers, and either one is enough to hide an item.
  hiddenForPatcher.insert(gensym("tb_toggle"));
  hiddenForKind.insert(gensym("tb_drag"));
  openWindow("patchereditor");
  auto *bottom = frame->getBottomToolbar();
  EXPECT_FALSE(itemFor(bottom, "tb_toggle")->isVisible());
  EXPECT_FALSE(itemFor(bottom, "tb_drag")->isVisible());
  EXPECT_TRUE(itemFor(bottom, "tb_run")->isVisible());
  // tb_run covers 0 to 34, so the next visible item starts at 34. That is tb_menu while tb_toggle
  // is hidden, and tb_toggle once it is back.
  EXPECT_EQ(itemFor(bottom, "tb_menu")->getX(), 34) << "the hidden item takes no room";
  hiddenForPatcher.clear();
  // Calling resized() directly makes the toolbar lay out again and ask for visibility anew, though
  // its bounds have not changed.
  bottom->resized();
  EXPECT_TRUE(itemFor(bottom, "tb_toggle")->isVisible());
  EXPECT_EQ(itemFor(bottom, "tb_toggle")->getX(), 34);
}

TEST_F(ToolbarItems, AToolbarWithoutItemsHasNoPinAndStaysHidden) {
  openWindow("tbbottomonly");
  auto *bottom = frame->getBottomToolbar();
  EXPECT_TRUE(bottom->isVisible());
  EXPECT_EQ(bottom->getHeight(), 34);
  EXPECT_NE(bottom->getPin(), nullptr);
  for (auto *t : {frame->getTopToolbar(), frame->getLeftToolbar(), frame->getRightToolbar()}) {
    EXPECT_FALSE(t->isVisible());
    EXPECT_EQ(t->getPin(), nullptr);
    // Both calls below aim at the opposite of this state, so if either took effect the other could
    // not cancel it out and hide the change.
    const bool pinned = t->isPinned();
    t->pinClicked(false);
    t->setAllToolbarsPinned(!pinned);
    EXPECT_EQ(t->isPinned(), pinned) << "pin clicks leave a toolbar without items alone";
  }
  EXPECT_EQ(canvasOnScreen().getBottom() + 34, frame->getScreenBounds().getBottom()) << "only the bottom strip";
  EXPECT_EQ(canvasOnScreen().getY(), frame->getScreenBounds().getY());
}

//==============================================================================
struct IconRow {
  const char *name;
  const char *symbol;
  long checked;
  bool disabled;
  juce::Colour black, white;
};

TEST_F(ToolbarItems, IconsTakeTheStateColours) {
  using namespace colours;
  // A checked toggle with a down icon swaps the two colours: {off, background} becomes
  // {background, off}. Without a down icon, being checked only turns the black part from off to
  // on.
  const IconRow rows[] = {
      {"unchecked", "tb_run", 0, false, off, background},
      {"checked", "tb_run", 1, false, on, background},
      {"checked toggle without down icon", "tb_plaintoggle", 1, false, on, background},
      {"checked toggle with down icon: the down icon, off colour", "tb_toggle", 1, false, background, off},
      {"unchecked toggle with down icon", "tb_toggle", 0, false, off, background},
      {"colour pair, off", "tb_colored", 0, false, pairOff, background},
      {"colour pair, on", "tb_colored", 1, false, pairOn, background},
      {"disabled in an active window", "tb_run", 0, true, disabledActive, background},
  };
  openWindow("tbpaint");
  auto *bottom = frame->getBottomToolbar();
  for (const IconRow &row : rows) {
    SCOPED_TRACE(row.name);
    PatcherToolbarComponent *bar = bottom;
    PatcherToolbarItemComponent *item = itemFor(bar, row.symbol);
    ASSERT_NE(item, nullptr) << row.symbol;
    ASSERT_TRUE(item->hasIcon());
    // The set outlives a row, so it is emptied before the row's own command may go in.
    disabled.clear();
    if (row.disabled) disabled.insert(gensym(row.symbol));
    jmenu_command_setstate(gensym(row.symbol), row.checked);
    // The state was set on the command's symbol with no item named; the refresh makes the items of
    // this toolbar take it up before they are sampled.
    refresh(bar);
    EXPECT_EQ(item->isEnabled(), !row.disabled);
    EXPECT_EQ(item->getToggleState(), row.checked != 0);
    EXPECT_EQ(blackPart(*item), row.black);
    EXPECT_EQ(whitePart(*item), row.white);
    // Several rows share tb_run and the state belongs to the symbol, so it goes back to 0 before
    // the next row.
    jmenu_command_setstate(gensym(row.symbol), 0);
  }
}

TEST_F(ToolbarItems, HoverAndPressLeaveTheDrawingAlone) {
  openWindow("patchereditor");
  auto *run = itemFor(frame->getBottomToolbar(), "tb_run");
  ASSERT_NE(run, nullptr);
  // Parks the pointer on the canvas first, so the idle image is taken without hover wherever the
  // pointer was before.
  moveTo(*frame->getPatcherComponent(), {100, 100});
  const juce::Image idle = itemPixels(*run);
  moveTo(*run, {3, 3});
  // Without this check two equal images would prove nothing, since the move might have missed the
  // item.
  ASSERT_TRUE(run->isOver());
  const juce::Image over = itemPixels(*run);
  for (int y = 0; y < idle.getHeight(); ++y)
    for (int x = 0; x < idle.getWidth(); ++x) ASSERT_EQ(idle.getPixelAt(x, y), over.getPixelAt(x, y)) << x << ", " << y;
}

TEST_F(ToolbarItems, AGlowingCommandGlowsOnlyWhileChecked) {
  openWindow("tbpaint");
  auto *bottom = frame->getBottomToolbar();
  auto *item = itemFor(bottom, "tb_glow");
  ASSERT_NE(item, nullptr);
  // hasGlow() is already true while the command is unchecked: it tells what the command can do,
  // not what is drawn now.
  EXPECT_TRUE(item->hasGlow());
  // Just outside the icon's 16-pixel square.
  const int x = (item->getWidth() - 16) / 2 - 2, y = item->getHeight() / 2;
  refresh(bottom);
  EXPECT_EQ(itemPixels(*item).getPixelAt(x, y), colours::background);
  jmenu_command_setstate(gensym("tb_glow"), 1);
  refresh(bottom);
  const juce::Colour glowing = itemPixels(*item).getPixelAt(x, y);
  EXPECT_NE(glowing, colours::background);
  EXPECT_GT(glowing.getGreen(), colours::background.getGreen()) << "the glow is in the on colour";
  EXPECT_EQ(blackPart(*item), colours::on);
}

TEST_F(ToolbarItems, ThePopupMarkSitsAtTheBottomCentre) {
  openWindow("tbpaint");
  auto *bottom = frame->getBottomToolbar();
  struct Row {
    const char *symbol;
    const char *space;
    bool mark;
  };
  // tb_boxpopup appears twice with different namespaces, so the answer depends on the patcher as
  // well as on the command. tb_run is the command without a popup.
  for (const Row &row : {Row{"tb_popup", "box", true}, Row{"tb_boxpopup", "box", true},
                         Row{"tb_boxpopup", "dsp.gen", false}, Row{"tb_run", "box", false}}) {
    SCOPED_TRACE(std::string(row.symbol) + " in " + row.space);
    // No refresh is called before the query below, so clickWillTriggerPopup() has to answer for
    // the namespace as it is now.
    patcher().classnamespace = gensym(row.space);
    auto *item = itemFor(bottom, row.symbol);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->clickWillTriggerPopup(), row.mark);
    const juce::Image px = itemPixels(*item);
    // The mark is drawn in the button's content area, q = (height - 16) / 4.
    const juce::Rectangle<int> a = item->getContentArea();
    // Integer division: a content area 24 pixels high gives q = 8 / 4 = 2, the least the next
    // check accepts.
    const int q = (a.getHeight() - 16) / 4, cx = a.getX() + a.getWidth() / 2;
    ASSERT_GE(q, 2);
    // Inside the triangle, just above its tip, and beside it.
    EXPECT_EQ(px.getPixelAt(cx, a.getBottom() - 2) == colours::off, row.mark);
    // Two pixels beyond q to the left of the centre, the ground must show with or without the
    // mark.
    EXPECT_EQ(px.getPixelAt(cx - q - 2, a.getBottom() - 2), colours::background);
  }
}

TEST_F(ToolbarItems, APaintOverCommandAsksTheViewToPaint) {
  openWindow("tbpaint");
  auto *item = itemFor(frame->getBottomToolbar(), "tb_paint");
  ASSERT_NE(item, nullptr);
  // Opening the window may have painted the item already; clearing the log makes sure that the
  // entry read below comes from this paint.
  paintovers.clear();
  itemPixels(*item);
  ASSERT_FALSE(paintovers.empty());
  const juce::Rectangle<int> a = item->getContentArea();
  // The second value is the enabled state, which turns to 0 at the end of this test. The last two
  // are the size of the content area, not of the whole item.
  EXPECT_EQ(paintovers.back(), (std::vector<t_atom_long>{1, 1, a.getWidth(), a.getHeight()}));
  disabled.insert(gensym("tb_paint"));
  refresh(frame->getBottomToolbar());
  // Cleared after the refresh, so a paint made before the item took up its disabled state cannot
  // satisfy the check.
  paintovers.clear();
  itemPixels(*item);
  ASSERT_FALSE(paintovers.empty());
  EXPECT_EQ(paintovers.back()[1], 0) << "disabled";
}

}  // namespace
}  // namespace zel::test::frame
