// The sectioned table list box in a real window: header rows as one
// component over the whole width, the show-more link, selection by section,
// keys without a selection, header outlines, the column header's menu and
// the cell hover calls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dataview/HierarchicalTableListBox.h"
#include "tests/support/ui_support.h"

namespace {

namespace ui = zel::test::ui;

// The address of one of these is the handle that the table passes back as a void pointer. Tests
// fill the fields by position, with the row limit last; a limit of 0 shows all the rows.
struct Section {
  std::string name;
  int rows = 0;
  bool open = true;
  bool showsAll = false;
  bool header = true;
  int defaultCount = 0;
};

// Logs notices, clicks, hovers and keys, and answers the rest from the sections. The flags for
// circular walks and a selectable top are fields of the base class, which tests set directly.
class Model : public HierarchicalTableListBoxModel {
 public:
  std::vector<std::unique_ptr<Section>> sections;
  std::vector<std::string> calls;
  bool gradient = false, outlineTop = false, outlineBottom = false;

  Section *add(Section s) {
    sections.push_back(std::make_unique<Section>(std::move(s)));
    return sections.back().get();
  }
  static Section *sec(void *s) { return static_cast<Section *>(s); }
  static std::string nameOf(void *s) { return s ? sec(s)->name : std::string("null"); }
  // Adds the column only when it is not 0. Calls about a row thus read "delete A 1" and calls
  // about a cell "enter A 1 1". The column ids used here start at 1, so none is lost.
  void log(const std::string &what, void *s, int r, int c = 0) {
    calls.push_back(what + " " + nameOf(s) + " " + std::to_string(r) + (c ? " " + std::to_string(c) : ""));
  }

  int getNumSections() override { return (int)sections.size(); }
  void *getSectionAtIndex(int i) override { return sections[(size_t)i].get(); }
  bool isSectionOpen(void *s) override { return sec(s)->open; }
  // Unlike the notices, this and sectionSetShowsAll leave no trace in the log, so tests read the
  // new state from the section itself.
  void sectionSetOpen(void *s, bool open) override { sec(s)->open = open; }
  bool sectionShowsAll(void *s) override { return sec(s)->showsAll; }
  void sectionSetShowsAll(void *s, bool all) override { sec(s)->showsAll = all; }
  bool isSectionHeaderVisible(void *s) override { return sec(s)->header; }
  void topWasSelected() override { calls.push_back("top"); }
  bool sectionHeaderDrawsGradient(void *) override { return gradient; }
  int getNumRowsForSection(void *s) override { return sec(s)->rows; }
  juce::String getSectionHeaderName(void *s) override { return sec(s)->name; }
  int getSectionDefaultShowingItemCount(void *s) override { return sec(s)->defaultCount; }
  juce::Image getSectionHeaderIcon(void *) override { return {}; }
  juce::Font getSectionHeaderFont(void *) override { return juce::Font(15.0f); }
  void paintSectionCell(juce::Graphics &, void *, int, int, int, int, bool) override {}
  void paintSectionRowBackground(juce::Graphics &g, void *, int, int, int, bool) override {
    g.fillAll(juce::Colours::white);
  }
  // The component passed in belongs to this call. As no replacement is returned, it has to be
  // deleted here or it would leak; deleting null does nothing.
  juce::Component *refreshComponentForSectionCell(void *, int, int, bool, juce::Component *existing) override {
    delete existing;
    return nullptr;
  }
  void sectionShowsAllChanged(void *s) override { calls.push_back("allChanged " + nameOf(s)); }
  void sectionCellClicked(void *s, int r, int c, const juce::MouseEvent &) override { log("clicked", s, r, c); }
  void sectionCellDoubleClicked(void *, int, int, const juce::MouseEvent &) override {}
  void backgroundClicked(const juce::MouseEvent &) override {}
  void sortOrderChanged(int, bool) override {}
  juce::String getSectionCellTooltip(void *, int, int) override { return {}; }
  juce::String getSectionDragSourceDescription(void *, const juce::SparseSet<int> &) override { return {}; }
  void mouseEnteredSectionCell(void *s, int r, int c, const juce::MouseEvent &) override { log("enter", s, r, c); }
  void mouseExitedSectionCell(void *s, int r, int c, const juce::MouseEvent &) override { log("exit", s, r, c); }
  void mouseMovedInSectionCell(void *s, int r, int c, const juce::MouseEvent &) override { log("move", s, r, c); }
  void paintBackground(juce::Graphics &, int, int, int, int) override {}
  void returnKeyPressedInSection(void *s, int r) override { log("return", s, r); }
  void deleteKeyPressedInSection(void *s, int r) override { log("delete", s, r); }
  bool otherKeyPressedInSection(const juce::KeyPress &, void *, int) override { return false; }
  // Returns true to say that the key was used.
  bool keyPressedWhenNothingSelected(const juce::KeyPress &key) override {
    calls.push_back("nothingSelected " + std::to_string(key.getKeyCode()));
    return true;
  }
  bool ignoreAllKeyPresses() override { return false; }
  juce::Colour getSectionHeaderBackgroundColour(void *, bool) override { return juce::Colours::lightgrey; }
  juce::Colour getSectionHeaderTextColour(void *, bool) override { return juce::Colours::black; }
  juce::Colour getSectionItemBackgroundColour(void *, int, bool) override { return juce::Colours::lime; }
  void getSectionHeaderOutline(bool &top, bool &bottom) override {
    top = outlineTop;
    bottom = outlineBottom;
  }
  // A colour that the background and text do not use, so the outline can be told from them pixel
  // by pixel.
  juce::Colour getSectionHeaderOutlineColour(void *, bool) override { return juce::Colours::red; }
  void selectedRowsChangedInSection(void *s, int r) override { log("selected", s, r); }
  void allRowsUnselected() override { calls.push_back("unselected"); }
  // Only column 2 gets a width, 10 for each row in the section. The 0 for the others means that
  // the section has no width to offer.
  int getColumnAutoSizeWidthForSection(void *s, int c) override { return c == 2 ? sec(s)->rows * 10 : 0; }
};

class HierarchicalTableListBoxTest : public ::testing::Test {
 protected:
  // Three columns of 100 pixels: x 0 to 99 is column 1, 100 to 199 column 2, 200 to 299 column 3.
  // In the default width of 400 the last 100 pixels belong to no column.
  void SetUp() override {
    ui::startGui();
    auto &header = table.getHeader();
    header.addColumn("One", 1, 100);
    header.addColumn("Two", 2, 100);
    header.addColumn("Three", 3, 100);
  }
  void show(int width = 400, int height = 300) {
    ui::showOnDesktop(table, {100, 100, width, height});
    table.updateContent();
    table.grabKeyboardFocus();
    ui::pump(40);
  }
  // Null means either that the cell has no component or that it has one of another type. Ask again
  // after an update, as the header component may then sit in another column.
  HTLBSectionHeaderComponent *headerIn(int columnId, int row) {
    return dynamic_cast<HTLBSectionHeaderComponent *>(table.getCellComponent(columnId, row));
  }
  // A point of a flat row in the table's coordinates.
  juce::Point<int> at(int row, int x) {
    // Rows begin below the column header, so its height comes first. Valid only while the table is
    // not scrolled.
    return {x, table.getHeaderHeight() + row * table.getRowHeight() + table.getRowHeight() / 2};
  }

  // Declared before the table, which keeps a pointer to it, so that it is destroyed after the
  // table.
  Model model;
  HierarchicalTableListBox table{"table", &model};
};

TEST_F(HierarchicalTableListBoxTest, LongSectionShowsItsFirstRowsUntilTheLinkIsClicked) {
  auto *s = model.add({"Found", 30, true, false, true, 10});
  show();
  EXPECT_EQ(table.getNumRows(), 11);
  // The link counts the rows still hidden, 30 - 10 = 20. Once all are shown it names the limit
  // instead.
  EXPECT_EQ(model.getSectionHeaderShowMoreText(s), "Show 20 More");
  auto *h = headerIn(1, 0);
  ASSERT_NE(h, nullptr);
  // Relative to the header component, whose right end holds the link. It must have been painted
  // before the click, which show has seen to.
  ui::click(*h, {h->getWidth() - 10, h->getHeight() / 2});
  ui::pump(20);
  EXPECT_TRUE(s->showsAll);
  EXPECT_EQ(table.getNumRows(), 31);
  EXPECT_EQ(model.getSectionHeaderShowMoreText(s), "Show First 10 Results");
  EXPECT_EQ(model.calls, (std::vector<std::string>{"allChanged Found"}));
}

TEST_F(HierarchicalTableListBoxTest, HeaderClicksOnTheTriangleOpenAndCloseButNotBeforeTheLinkIsPainted) {
  auto *s = model.add({"Found", 30, true, false, true, 10});
  table.setBounds(0, 0, 400, 300);
  table.updateContent();
  // Built by hand and never painted, so it has not yet learned where its link begins. The mouse
  // methods can then be called directly, without a window.
  HTLBSectionHeaderComponent header(0, table, &model, s, false);
  header.setSize(400, 20);
  const auto now = juce::Time::getCurrentTime();
  auto event = [&](float x) {
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, 5.0f}, {}, 1.0f, 0, 0, 0, 0,
                            &header, &header, now, {x, 5.0f}, now, 1, false);
  };
  // In a painted header 400 wide this would be on the link. Were the unknown edge taken as 0,
  // every x would count as the link, and the click on the triangle below would go wrong too.
  header.mouseDown(event(390));
  EXPECT_FALSE(s->showsAll) << "the link's edge is not known yet";
  header.mouseDown(event(17));
  EXPECT_FALSE(s->open);
  // x 200 is on neither triangle nor link, yet a double click toggles the section there.
  header.mouseDoubleClick(event(200));
  EXPECT_TRUE(s->open);
}

TEST_F(HierarchicalTableListBoxTest, HeaderRowHasOneComponentInTheFirstVisibleColumnAsWideAsTheTable) {
  model.add({"A", 3});
  show();
  ASSERT_NE(headerIn(1, 0), nullptr);
  EXPECT_EQ(headerIn(2, 0), nullptr);
  EXPECT_EQ(headerIn(3, 0), nullptr);
  EXPECT_EQ(headerIn(1, 1), nullptr) << "item rows have none";
  // The cell itself is only 100 wide. The component reaches over the other columns, which is why
  // they must have none of their own in this row.
  EXPECT_EQ(headerIn(1, 0)->getWidth(), table.getWidth());

  // Puts column 3 first. The header component has to follow the first visible column and not stay
  // with the column id it started in.
  table.getHeader().moveColumn(3, 0);
  table.updateContent();
  ui::pump(20);
  EXPECT_EQ(headerIn(1, 0), nullptr);
  ASSERT_NE(headerIn(3, 0), nullptr);
  EXPECT_EQ(headerIn(3, 0)->getWidth(), table.getWidth());
  int headers = 0;
  // The parent is the row that holds the cell components. Counting its children shows that no old
  // header was left behind under the new one.
  auto *rowComp = headerIn(3, 0)->getParentComponent();
  for (auto *child : rowComp->getChildren()) headers += dynamic_cast<HTLBSectionHeaderComponent *>(child) != nullptr;
  EXPECT_EQ(headers, 1);
}

TEST_F(HierarchicalTableListBoxTest, SelectionBySectionIgnoresClosedAndAbsentSections) {
  auto *a = model.add({"A", 3});
  auto *b = model.add({"B", 3, false});
  show();
  // A's header is flat 0, so its row 1 is flat 2.
  table.selectRowInSection(a, 1, false, true);
  EXPECT_EQ(table.getSelectedRow(0), 2);
  EXPECT_TRUE(table.isRowSelectedInSection(a, 1));

  // B is closed and has no flat row for this. The call must leave the selection as it is, neither
  // clearing it nor falling back on another row.
  table.selectRowInSection(b, 0, false, true);
  EXPECT_EQ(table.getSelectedRow(0), 2) << "a closed section's rows cannot be selected";
  EXPECT_EQ(table.getNumSelectedRows(), 1);

  Section stranger{"X", 3};
  // Flat 2 is selected and row 2 is asked for, but the answer is false because an absent section
  // is looked up as flat 0.
  EXPECT_FALSE(table.isRowSelectedInSection(&stranger, 2));
  table.selectRow(0);
  // True for any row number while flat 0 is selected, so the answer means something only for a
  // section that the model has.
  EXPECT_TRUE(table.isRowSelectedInSection(&stranger, 2)) << "an absent section tests row 0";

  // Starts at a value that is not a possible result, so the -1 must have been written by the call.
  int row = 7;
  table.sectionAndRowToRow(b, 0, row);
  EXPECT_EQ(row, -1);
}

TEST_F(HierarchicalTableListBoxTest, WalksFollowTheModelsFlags) {
  model.add({"A", 2});
  model.add({"B", 2});
  show();
  // The last row: header A is 0, its items 1 and 2, header B 3, its items 4 and 5.
  table.selectRow(5);
  model.selectionIsCircular = false;
  table.selectNext();
  EXPECT_EQ(table.getSelectedRow(0), 5);
  model.selectionIsCircular = true;
  // From 5 the walk passes the end, comes to header 0, skips it and stops at 1.
  table.selectNext();
  EXPECT_EQ(table.getSelectedRow(0), 1) << "wraps past the header";
  model.topIsSelectable = true;
  // Only the header lies above row 1, so the walk reaches the top: the selection is cleared and
  // the model is told.
  table.selectPrevious();
  EXPECT_EQ(table.getNumSelectedRows(), 0);
  // Looks at the last entry alone, because the selection changes above write entries of their own.
  EXPECT_EQ(model.calls.back(), "top");
}

TEST_F(HierarchicalTableListBoxTest, KeysReachTheSectionOrTheNothingSelectedCall) {
  model.add({"A", 3});
  show();
  // Nothing is selected yet, so there is no section or row to report and the key goes to the model
  // as a whole.
  ui::keyPress(table, juce::KeyPress(juce::KeyPress::deleteKey));
  EXPECT_EQ(model.calls, (std::vector<std::string>{"nothingSelected " + std::to_string(juce::KeyPress::deleteKey)}));
  model.calls.clear();
  table.selectRow(2);
  ui::keyPress(table, juce::KeyPress(juce::KeyPress::deleteKey));
  ui::keyPress(table, juce::KeyPress(juce::KeyPress::returnKey));
  // Flat 2 is A's row 1. The selection notice is already in the log before the first key arrives.
  EXPECT_EQ(model.calls, (std::vector<std::string>{"selected A 1", "delete A 1", "return A 1"}));
  model.calls.clear();
  table.selectRow(0);
  ui::keyPress(table, juce::KeyPress(juce::KeyPress::returnKey));
  // For the selection notice a header counts as no row at all, hence "unselected", but it is still
  // the selected row for keys and arrives as row -1.
  EXPECT_EQ(model.calls, (std::vector<std::string>{"unselected", "return A -1"}));
}

TEST_F(HierarchicalTableListBoxTest, HeaderOutlinesAreOnePixelLinesAtTopAndBottom) {
  model.add({"A", 3});
  model.gradient = true;
  // Set before show, so that the first paint already uses them.
  model.outlineTop = model.outlineBottom = true;
  show();
  auto *h = headerIn(1, 0);
  ASSERT_NE(h, nullptr);
  auto img = ui::snapshot(*h);
  const int last = img.getHeight() - 1;
  // Near the left end, inside, and near the right end, so that the lines are seen to run over the
  // whole width.
  for (int x : {2, 150, img.getWidth() - 2}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(img.getPixelAt(x, 0), juce::Colours::red);
    EXPECT_EQ(img.getPixelAt(x, last), juce::Colours::red);
    // The rows next to the edges must not be red, which fixes the thickness at one pixel.
    EXPECT_NE(img.getPixelAt(x, 1), juce::Colours::red);
    EXPECT_NE(img.getPixelAt(x, last - 1), juce::Colours::red);
  }
  // The gradient runs from the brighter first item colour to the darker second.
  EXPECT_GT(img.getPixelAt(150, 2).getBrightness(), img.getPixelAt(150, last - 2).getBrightness());
  ui::saveSnapshotIfAsked(table, "hierarchicaltable");
}

TEST_F(HierarchicalTableListBoxTest, HeaderMenuOffersAutoSizeOnlyOverAColumn) {
  // Builds the menu as if opened over the given column and returns each item's id with its enabled
  // state. Entries with id 0, such as separators, are skipped so that the indexes below count real
  // items.
  auto enabledOf = [&](int columnId) {
    juce::PopupMenu menu;
    table.getHeader().addMenuItems(menu, columnId);
    std::vector<std::pair<int, bool>> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
      if (it.getItem().itemID != 0) items.push_back({it.getItem().itemID, it.getItem().isEnabled});
    return items;
  };
  // Column id 0 means that the mouse is over no column. The first item acts on one column and is
  // disabled then; the second needs none and stays enabled.
  auto over = enabledOf(0);
  ASSERT_GE(over.size(), 2u);
  EXPECT_EQ(over[0], std::make_pair(0xf836743, false));
  EXPECT_EQ(over[1], std::make_pair(0xf836744, true));
  EXPECT_EQ(enabledOf(2)[0], std::make_pair(0xf836743, true));

  table.setAutoSizeMenuOptionShown(false);
  // With the option off the item is missing altogether, not just disabled.
  for (auto &item : enabledOf(2)) EXPECT_NE(item.first, 0xf836743);
}

TEST_F(HierarchicalTableListBoxTest, AutoSizingTakesTheWidestSection) {
  model.add({"A", 4});
  model.add({"B", 7});
  show();
  auto &header = table.getHeader();
  header.reactToMenuItem(HierarchicalTableHeaderComponent::autoSizeColumnId, 2);
  // A asks for 4 * 10 = 40 and B for 7 * 10 = 70. The larger wins, so the cells of both sections
  // fit.
  EXPECT_EQ(header.getColumnWidth(2), 70);
  EXPECT_EQ(header.getColumnWidth(1), 100);
  header.reactToMenuItem(HierarchicalTableHeaderComponent::autoSizeAllId, 0);
  // Every section answers 0 for this column, so it keeps its width and does not shrink to nothing.
  EXPECT_EQ(header.getColumnWidth(1), 100) << "no section sizes it";
}

TEST_F(HierarchicalTableListBoxTest, CellHoverReportsTheColumnsTheMouseCrosses) {
  model.add({"A", 3});
  show();
  // Flat 2 is A's row 1. The three x values fall in columns 1, 2 and 3.
  ui::mouseMove(table, at(2, 50));
  ui::mouseMove(table, at(2, 150));
  ui::mouseMove(table, at(2, 250));
  // Below the last row, flat 3, but still inside the table, so the mouse leaves the row without
  // leaving the component.
  ui::mouseMove(table, at(9, 250));
  ui::pump(20);
  // Enter and exit come once for the row, however many columns are crossed, and the moves tell the
  // column. The exit carries column 1, where the mouse came in, so a model should not take it for
  // the column the mouse left.
  EXPECT_EQ(model.calls, (std::vector<std::string>{"enter A 1 1", "move A 1 1", "move A 1 2", "move A 1 3",
                                                   "exit A 1 1"}));
}

}  // namespace
