// The item factory: ids from the toolbar definitions, the special symbols,
// sizes of spacers and margins, and the refresh that follows the window's
// activity.
#include "tests/patcherframe/toolbar_testing.h"

namespace zel::test::frame {
namespace {

class ToolbarFactory : public ToolbarTest {};

// Copies the ids into a vector so that one EXPECT_EQ compares the whole list, order and repeats
// included.
std::vector<int> defaults(PatcherToolbarItemFactory &f) {
  juce::Array<int> ids;
  f.getDefaultItemSet(ids);
  return {ids.begin(), ids.end()};
}

// One edge of one definition. defaults holds the ids in toolbar order, repeats included; all holds
// each possible id once.
struct IdRow {
  const char *group;
  PatcherToolbarComponent::Position position;
  std::vector<int> defaults, all;
};

TEST_F(ToolbarFactory, DefaultAndAllIdsFollowTheDefinition) {
  using P = PatcherToolbarComponent;
  // A positive id is the one-based place of the entry in the definition, and separators use up
  // places too: item, "--", item gives 1 and 3, not 1 and 2. The symbols map to fixed negative
  // ids: "-" to -1, " " to -2, "--" to -3 and ":" to -100. Vertical toolbars add a margin, -101,
  // at both ends.
  const IdRow rows[] = {
      // tb_top: item, "--", item
      {"patchereditor", P::topPosition, {1, -3, 3}, {1, 3, -3}},
      // tb_left: item, "--", item on a vertical toolbar
      {"patchereditor", P::leftPosition, {-101, 1, -3, 3, -101}, {1, 3, -3, -101}},
      // tb_right: ":", item
      {"patchereditor", P::rightPosition, {-101, -100, 2, -101}, {2, -100, -101}},
      // tb_alone named directly: item, "-", " ", ":", item on the bottom
      {"tb_alone", P::bottomPosition, {1, -1, -2, -100, 5}, {1, 5, -1, -2, -100}},
      // ... and nothing on the other edges
      {"tb_alone", P::topPosition, {}, {}},
      {"tb_alone", P::leftPosition, {}, {-101}},
      {"nosuchgroup", P::bottomPosition, {}, {}},
  };
  makeFrame("patchereditor", true);
  for (const IdRow &row : rows) {
    SCOPED_TRACE(std::string(row.group) + " at " + std::to_string(row.position));
    // The factory is handed the bottom toolbar in all rows, so differences between the rows come
    // from the group and position arguments and not from the toolbar.
    PatcherToolbarItemFactory f(*frame->getBottomToolbar(), gensym(row.group), row.position);
    EXPECT_EQ(defaults(f), row.defaults);
    juce::Array<int> all;
    f.getAllToolbarItemIds(all);
    EXPECT_EQ(std::vector<int>(all.begin(), all.end()), row.all);
  }
}

TEST_F(ToolbarFactory, AToolbarIdNamingADefinitionFillsOnlyTheBottomToolbar) {
  openWindow("tb_alone");
  // Separators and spacers count as items: 1, -1, -2, -100 and 5 make five.
  EXPECT_EQ(frame->getBottomToolbar()->getNumItems(), 5);
  for (auto *t : {frame->getTopToolbar(), frame->getLeftToolbar(), frame->getRightToolbar()}) {
    EXPECT_EQ(t->getNumItems(), 0);
    EXPECT_FALSE(t->isVisible());
  }
}

TEST_F(ToolbarFactory, IdsOutsideTheItemsCreateNothing) {
  makeFrame("tb_alone", true);
  PatcherToolbarItemFactory f(*frame->getBottomToolbar(), gensym("tb_alone"), PatcherToolbarComponent::bottomPosition);
  ASSERT_EQ(f.getNumItems(), 5);
  // Ids are one-based, so 0 lies just below the range and 6 just above it; -102 lies one past the
  // margin's -101.
  for (int id : {6, 100, 0, -102, -200}) {
    SCOPED_TRACE(id);
    // createItem hands back a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<juce::ToolbarItemComponent> c(f.createItem(id));
    EXPECT_EQ(c, nullptr);
  }
  std::unique_ptr<juce::ToolbarItemComponent> last(f.createItem(5));
  ASSERT_NE(last, nullptr);
  // The cast tells a command item from a plain spacer, which is a ToolbarItemComponent as well.
  EXPECT_NE(dynamic_cast<PatcherToolbarItemComponent *>(last.get()), nullptr);
  std::unique_ptr<juce::ToolbarItemComponent> margin(f.createItem(-101));
  ASSERT_NE(margin, nullptr);
  EXPECT_EQ(margin->getName(), "margin");
}

TEST_F(ToolbarFactory, TheQuarterSpacerIsEightPixelsAndTheMarginIsTheThickness) {
  openWindow("patchereditor");
  auto *bottom = frame->getBottomToolbar();
  auto *right = frame->getRightToolbar();
  ASSERT_TRUE(right->isVisible());
  EXPECT_EQ(right->getWidth(), 34);
  auto *spacer = itemWithId(right, -100);
  ASSERT_NE(spacer, nullptr);
  // 34 / 4 is 8.5 and the expected length is 8, so a change in how the layout rounds shows up
  // here. On a vertical toolbar an item's length is its height, and its width is the thickness.
  EXPECT_EQ(spacer->getHeight(), 8) << "a quarter of 34, rounded";
  EXPECT_EQ(spacer->getWidth(), 34);
  auto *margin = itemWithId(right, -101);
  ASSERT_NE(margin, nullptr);
  EXPECT_EQ(margin->getHeight(), 34);
  EXPECT_EQ(margin->getY(), 0) << "the margin leads the vertical toolbar";
  EXPECT_EQ(bottom->getHeight(), 34);
}

TEST_F(ToolbarFactory, AnInactiveWindowDisablesEveryItemAndActivationEnablesThem) {
  openWindow("patchereditor");
  auto *bottom = frame->getBottomToolbar();
  auto *run = itemFor(bottom, "tb_run");
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->hasIcon()) << "the fixture icon is found on the search path";
  EXPECT_TRUE(run->isEnabled());
  auto enabledCount = [bottom] {
    int n = 0;
    // Spacers and separators have negative ids and are left out of the count.
    for (int i = 0; i < bottom->getNumItems(); ++i)
      if (bottom->getItemComponent(i)->getItemId() > 0 && bottom->getItemComponent(i)->isEnabled()) ++n;
    return n;
  };
  const int all = enabledCount();
  EXPECT_EQ(all, 7);
  ui::setInputFocus(0);
  // The focus change arrives through the message loop, so the test first waits for the window to
  // become inactive and then, separately, for the items to follow.
  ASSERT_TRUE(ui::pumpUntil([this] { return !window().isActiveWindow(); }, 5000));
  ASSERT_TRUE(ui::pumpUntil([&] { return enabledCount() == 0; }, 3000)) << "still enabled: " << enabledCount();
  EXPECT_EQ(blackPart(*run), colours::disabledInactive);
  EXPECT_EQ(whitePart(*run), colours::backgroundInactive);
  // The toolbar's own ground, in the flexible space between the items.
  auto *gap = itemWithId(bottom, -3);
  ASSERT_NE(gap, nullptr);
  const juce::Point<int> ground(gap->getBounds().getCentreX() + 9, 20);
  EXPECT_EQ(bottom->createComponentSnapshot(bottom->getLocalBounds()).getPixelAt(ground.x, ground.y),
            colours::backgroundInactive);
  // Read after the snapshot above, so a refresh caused by the change of activity is already in the
  // count.
  const int refreshes = bottom->getItemRefreshCount();
  bottom->createComponentSnapshot(bottom->getLocalBounds());
  EXPECT_EQ(bottom->getItemRefreshCount(), refreshes) << "painting again without a change refreshes nothing";
  ui::setInputFocus(ui::xWindowOf(window()));
  ASSERT_TRUE(ui::pumpUntil([this] { return window().isActiveWindow(); }, 5000));
  EXPECT_TRUE(ui::pumpUntil([&] { return enabledCount() == all; }, 3000));
  EXPECT_EQ(bottom->createComponentSnapshot(bottom->getLocalBounds()).getPixelAt(ground.x, ground.y),
            colours::background);
}

}  // namespace
}  // namespace zel::test::frame
