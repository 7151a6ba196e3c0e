// The variable-height list box in a real window: row geometry, selection by
// keys and mouse through the window's peer, background painting and drags.
#include <gtest/gtest.h>

#include <vector>

#include "dataview/IrregularListBox.h"
#include "tests/support/ui_support.h"

namespace {

namespace ui = zel::test::ui;

// A model that records its callbacks in vectors, which the tests read afterwards. The length of
// lines is the row count and each value is that row's height in lines.
class Model : public juce::IrregularListBoxModel {
 public:
  std::vector<int> lines;
  std::vector<int> asked;            // rows asked for their lines or paint
  std::vector<int> selectionReports;  // selectedRowsChanged arguments
  std::vector<int> moves;             // listBoxItemMouseMoved rows
  std::vector<int> returns, deletes;
  juce::var dragDescription;
  juce::Colour rowColour = juce::Colours::blue;
  juce::Colour backgroundOverlay = juce::Colours::transparentBlack;

  int getNumRows() override { return (int)lines.size(); }
  int getLinesForRow(int row) override {
    asked.push_back(row);
    // The row is recorded before its range is checked, so a question about a row that does not
    // exist leaves a trace and gets 0 lines for an answer.
    return row >= 0 && row < (int)lines.size() ? lines[(size_t)row] : 0;
  }
  void paintListBoxItem(int row, juce::Graphics &g, int, int, bool) override {
    asked.push_back(row);
    g.fillAll(rowColour);
  }
  void selectedRowsChanged(int last) override { selectionReports.push_back(last); }
  void listBoxItemMouseMoved(int row, const juce::MouseEvent &) override { moves.push_back(row); }
  void returnKeyPressed(int row) override { returns.push_back(row); }
  void deleteKeyPressed(int row) override { deletes.push_back(row); }
  juce::var getDragSourceDescription(const juce::SparseSet<int> &) override { return dragDescription; }
  // Fills the lower half of the area, so the upper half keeps what was painted before. Taking h -
  // h / 2 covers odd heights: with h 5 the fill starts at y + 2 and is 3 high. The default overlay
  // is transparent and changes nothing.
  void paintBackground(juce::Graphics &g, int x, int y, int w, int h) override {
    g.setColour(backgroundOverlay);
    g.fillRect(x, y + h / 2, w, h - h / 2);
  }
};

// The window's content. JUCE looks for a drag container among the parents of the component being
// dragged, so the list has to sit inside one for drags to start.
class Holder : public juce::Component, public juce::DragAndDropContainer {
 public:
  explicit Holder(juce::Component &child) { addAndMakeVisible(child); }
  // The child is added in the constructor, so child 0 exists by the time the holder gets its size.
  void resized() override { getChildComponent(0)->setBounds(getLocalBounds()); }
};

class IrregularListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::startGui(); }

  // Shows the list box at the given size with the model's rows.
  void show(std::vector<int> lines, int width = 300, int height = 220, bool multiple = false) {
    model.lines = std::move(lines);
    list.setMultipleSelectionEnabled(multiple);
    list.setColour(juce::IrregularListBox::backgroundColourId, juce::Colours::red);
    ui::showOnDesktop(holder, {100, 100, width, height});
    // The list does not watch the model, so it has to be told after lines has changed.
    list.updateContent();
    // Key presses go to the component with the focus; the message loop then runs for a while so
    // that focus, layout and painting can settle.
    list.grabKeyboardFocus();
    ui::pump(30);
  }
  // A row without a component gives an empty rectangle, so a test that expects it on screen fails
  // on the comparison and does not read through null.
  juce::Rectangle<int> rowBounds(int row) {
    auto *c = list.getRowComponentIfOnscreen(row);
    return c ? c->getBounds() : juce::Rectangle<int>();
  }
  int viewY() { return list.getViewport()->getViewPositionY(); }
  // Flattens the selected ranges into single row numbers in ascending order, so tests can compare
  // them with a plain list.
  std::vector<int> selectedRows() {
    std::vector<int> out;
    auto s = list.getSelectedRows();
    for (int i = 0; i < s.size(); ++i) out.push_back(s[i]);
    return out;
  }
  bool key(int code, juce::ModifierKeys mods = {}) { return ui::keyPress(list, juce::KeyPress(code, mods, 0)); }

  // The order of these three matters: the list takes the model's address and the holder takes the
  // list. They are destroyed in reverse, so neither outlives what it refers to.
  Model model;
  juce::IrregularListBox list{"list", &model};
  Holder holder{list};
};

TEST_F(IrregularListBoxTest, RowsLieAtTheSumOfTheLinesAbove) {
  // At 22 pixels a line the heights are 22, 66 and 44, so the tops are 0, 22 and 88 and the
  // content is 132 high. Position 100 falls in row 2, and 140 is past the end.
  show({1, 3, 2});
  EXPECT_EQ(rowBounds(0), juce::Rectangle<int>(0, 0, list.getVisibleRowWidth(), 22));
  EXPECT_EQ(rowBounds(1).getY(), 22);
  EXPECT_EQ(rowBounds(1).getHeight(), 66);
  EXPECT_EQ(rowBounds(2).getY(), 88);
  EXPECT_EQ(list.getViewport()->getViewedComponent()->getHeight(), 132);
  EXPECT_EQ(list.getRowContainingPosition(5, 100), 2);
  EXPECT_EQ(list.getRowContainingPosition(5, 140), -1);
}

TEST_F(IrregularListBoxTest, LineHeightIsAtLeastOneAndIsTheVerticalStep) {
  show({1, 1});
  list.setLineHeight(0);
  EXPECT_EQ(list.getLineHeight(), 1);
  list.setLineHeight(30);
  EXPECT_EQ(list.getViewport()->getVerticalScrollBar().getSingleStepSize(), 30.0);
  // Row 1 moves to 30 without a call to updateContent: setting the line height lays the rows out
  // again.
  EXPECT_EQ(rowBounds(1).getY(), 30);
}

TEST_F(IrregularListBoxTest, AnEmptyListAsksAboutNoRow) {
  show({});
  list.repaint();
  ui::pump(50);
  (void)ui::snapshot(holder);
  // Nothing was cleared since show, so this covers the first layout as well as the repaint and the
  // snapshot.
  EXPECT_TRUE(model.asked.empty());
  // The count has a floor of one even when there are no rows.
  EXPECT_EQ(list.calculateVisibleRows(), 1);
  list.scrollToEnsureRowIsOnscreen(3);
  EXPECT_EQ(viewY(), 0);
}

TEST_F(IrregularListBoxTest, ShrinkingTheModelDropsSelectedRowsBeyondIt) {
  show(std::vector<int>(10, 1), 300, 220, true);
  list.selectRangeOfRows(3, 9);
  // Drops the reports of the selection just made, so that the shrink alone is counted.
  model.selectionReports.clear();
  model.lines.resize(5);
  list.updateContent();
  EXPECT_EQ(selectedRows(), (std::vector<int>{3, 4}));
  // Rows 5 to 9 go in one step and bring a single report, which names row 3.
  EXPECT_EQ(model.selectionReports, std::vector<int>{3});
}

TEST_F(IrregularListBoxTest, RowIIsShownByComponentIModuloTheCount) {
  show(std::vector<int>(100, 1));
  // From y 11 the rows 0-10 show in 220 px: 11 components.
  list.getViewport()->setViewPosition(0, 11);
  ui::pump(20);
  auto *first = list.getRowComponentIfOnscreen(0);
  ASSERT_NE(first, nullptr);
  // The view ends at y 231 and row 11 starts at 242, so no component shows it.
  EXPECT_EQ(list.getRowComponentIfOnscreen(11), nullptr);
  // Scrolls by 11 whole rows, so rows 11 to 21 show. 11 modulo 11 is 0, so row 11 takes over the
  // component that showed row 0, and the pointers are equal.
  list.getViewport()->setViewPosition(0, 11 + 11 * 22);
  ui::pump(20);
  EXPECT_EQ(list.getRowComponentIfOnscreen(0), nullptr);
  EXPECT_EQ(list.getRowComponentIfOnscreen(11), first);
  EXPECT_EQ(rowBounds(11).getY(), 11 * 22);
}

TEST_F(IrregularListBoxTest, BackgroundIsTheBoxColourThenTheModelsPainting) {
  model.backgroundOverlay = juce::Colours::lime;
  show({1, 1}, 200, 200);
  // Two rows of 22 end at y 44. The points at 70 and 150 are both below them, in the upper and the
  // lower part of the background.
  auto img = ui::snapshot(holder);
  EXPECT_EQ(img.getPixelAt(20, 10).getARGB(), juce::Colours::blue.getARGB());   // a row
  EXPECT_EQ(img.getPixelAt(20, 70).getARGB(), juce::Colours::red.getARGB());    // box colour
  EXPECT_EQ(img.getPixelAt(20, 150).getARGB(), juce::Colours::lime.getARGB());  // model's
  ui::saveSnapshotIfAsked(holder, "irregularlistbox_background");
}

TEST_F(IrregularListBoxTest, DownWithNothingSelectedSelectsRowOne) {
  show({1, 2, 1});
  // With no selection the step counts from row 0, so Down lands on row 1.
  EXPECT_TRUE(key(juce::KeyPress::downKey));
  EXPECT_EQ(list.getLastRowSelected(), 1);
  EXPECT_TRUE(key(juce::KeyPress::upKey));
  EXPECT_EQ(list.getLastRowSelected(), 0);
  // Up on the first row stays there, yet the key still counts as handled.
  EXPECT_TRUE(key(juce::KeyPress::upKey));
  EXPECT_EQ(list.getLastRowSelected(), 0);
}

TEST_F(IrregularListBoxTest, DownInAOneRowListSelectsRowZero) {
  show({2});
  // The same step would lead to row 1, which does not exist, so it is held at the last row.
  EXPECT_TRUE(key(juce::KeyPress::downKey));
  EXPECT_EQ(list.getLastRowSelected(), 0);
}

TEST_F(IrregularListBoxTest, PageDownMovesByTheVisiblePage) {
  show(std::vector<int>(100, 1));
  // 220 / 22 gives 10 whole rows, and one more is counted for a partly visible row. A page key
  // moves by this number, from 0 to 11 and back.
  EXPECT_EQ(list.calculateVisibleRows(), 11);
  list.selectRow(0);
  EXPECT_TRUE(key(juce::KeyPress::pageDownKey));
  EXPECT_EQ(list.getLastRowSelected(), 11);
  EXPECT_TRUE(key(juce::KeyPress::pageUpKey));
  EXPECT_EQ(list.getLastRowSelected(), 0);
}

TEST_F(IrregularListBoxTest, ShiftKeysExtendAndCommandASelectsAll) {
  show(std::vector<int>(30, 1), 300, 220, true);
  list.selectRow(5);
  EXPECT_TRUE(key(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier));
  EXPECT_EQ(selectedRows(), (std::vector<int>{5, 6}));
  // Extends from row 6 up to row 0 and keeps what was selected: rows 0 to 6 make 7.
  EXPECT_TRUE(key(juce::KeyPress::homeKey, juce::ModifierKeys::shiftModifier));
  EXPECT_EQ(selectedRows().size(), 7u);
  // A plain select drops the earlier rows, so the count starts afresh: 20 to 29 make 10.
  list.selectRow(20);
  EXPECT_TRUE(key(juce::KeyPress::endKey, juce::ModifierKeys::shiftModifier));
  EXPECT_EQ(selectedRows().size(), 10u);
  EXPECT_EQ(list.getLastRowSelected(), 29);
  list.selectRow(20);
  EXPECT_TRUE(key(juce::KeyPress::pageUpKey, juce::ModifierKeys::shiftModifier));
  EXPECT_EQ(selectedRows().front(), 20 - 11);
  EXPECT_TRUE(key('a', juce::ModifierKeys::commandModifier));
  EXPECT_EQ(list.getNumSelectedRows(), 30);
}

TEST_F(IrregularListBoxTest, ReturnAndDeleteReachTheModelOnlyWithASelectedRow) {
  show({1, 1, 1});
  // With no row selected the keys are left unhandled, and the model hears nothing.
  EXPECT_FALSE(key(juce::KeyPress::returnKey));
  EXPECT_FALSE(key(juce::KeyPress::deleteKey));
  EXPECT_TRUE(model.returns.empty());
  list.selectRow(2);
  EXPECT_TRUE(key(juce::KeyPress::returnKey));
  EXPECT_TRUE(key(juce::KeyPress::backspaceKey));
  EXPECT_TRUE(key(juce::KeyPress::deleteKey));
  EXPECT_EQ(model.returns, std::vector<int>{2});
  // Backspace and Delete both end in deleteKeyPressed, hence two entries.
  EXPECT_EQ(model.deletes, (std::vector<int>{2, 2}));
}

TEST_F(IrregularListBoxTest, ClickOnThePartlyVisibleLastRowDoesNotScrollButDownDoes) {
  // A height of 230 shows rows 0 to 9 whole and the top 10 pixels of row 10, which spans 220 to
  // 242.
  show(std::vector<int>(40, 1), 300, 230);
  ui::click(list, {20, 225});
  EXPECT_EQ(list.getLastRowSelected(), 10);
  EXPECT_EQ(viewY(), 0);
  // Moves the selection back to row 9, so that Down has to step onto row 10.
  ui::click(list, {20, 205});
  EXPECT_EQ(list.getLastRowSelected(), 9);
  EXPECT_TRUE(key(juce::KeyPress::downKey));
  EXPECT_EQ(list.getLastRowSelected(), 10);
  // The view scrolls just far enough to bring the row's bottom, 242, to the lower edge.
  EXPECT_EQ(viewY(), 242 - 230);
  EXPECT_EQ(rowBounds(10).getBottom() - viewY(), 230);
}

TEST_F(IrregularListBoxTest, AJumpOfMoreThanAPageScrollsToTheRowsTop) {
  show(std::vector<int>(100, 1), 300, 230);
  list.selectRow(0);
  list.selectRow(50);
  // Row 50 is far more than a page away, so its top goes to the top of the view; the single step
  // above aligns the bottom.
  EXPECT_EQ(viewY(), 50 * 22);
}

TEST_F(IrregularListBoxTest, ScrollingPastTheEndShowsTheLastRow) {
  show(std::vector<int>(40, 1), 300, 220);
  list.scrollToEnsureRowIsOnscreen(1000);
  // Row 1000 is taken as the last row, and the view stops at its lowest position, 880 - 220 = 660.
  EXPECT_EQ(viewY(), 40 * 22 - 220);
}

TEST_F(IrregularListBoxTest, PopupClickOnASelectedRowChangesNothing) {
  show(std::vector<int>(10, 1), 300, 220, true);
  list.selectRangeOfRows(2, 3);
  // The right click lands at y 71, inside selected row 3, and keeps the range. The one at y 115
  // hits row 5, which is not selected, and replaces the selection.
  ui::click(list, {20, 3 * 22 + 5}, juce::ModifierKeys::rightButtonModifier);
  EXPECT_EQ(selectedRows(), (std::vector<int>{2, 3}));
  ui::click(list, {20, 5 * 22 + 5}, juce::ModifierKeys::rightButtonModifier);
  EXPECT_EQ(selectedRows(), std::vector<int>{5});
}

TEST_F(IrregularListBoxTest, MovingBelowTheRowsReportsNoRow) {
  show({1, 2, 1}, 300, 300);
  // The rows span 0 to 22, 22 to 66 and 66 to 88, so y 40 is row 1 and y 200 is below them all.
  ui::mouseMove(list, {20, 40});
  ASSERT_FALSE(model.moves.empty());
  EXPECT_EQ(model.moves.back(), 1);
  ui::mouseMove(list, {20, 200});
  EXPECT_EQ(model.moves.back(), -1);
}

TEST_F(IrregularListBoxTest, ADragStartsOnlyWithADescription) {
  show({1, 1, 1});
  // The empty description must start no drag and "rows" must start one; the check derives the
  // expected answer from the description itself.
  for (const juce::var &description : {juce::var(""), juce::var("rows")}) {
    model.dragDescription = description;
    list.selectRow(1);
    ui::mouseMove(list, {20, 30});
    ui::mouseDown(list, {20, 30});
    // The button is held while the mouse moves 30 and then 50 pixels from the press in row 1,
    // which is far enough to count as a drag and not a click.
    ui::mouseMove(list, {20, 60}, juce::ModifierKeys::leftButtonModifier);
    ui::mouseMove(list, {20, 80}, juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ(holder.isDragAndDropActive(), description.toString().isNotEmpty()) << description.toString();
    ui::mouseUp(list, {20, 80});
    // Waits for the drag to end, so that one round cannot leave it active for the check of the
    // next.
    EXPECT_TRUE(ui::pumpUntil([&] { return !holder.isDragAndDropActive(); }));
  }
}

}  // namespace
