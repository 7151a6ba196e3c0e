// The sectioned list box in a real window: the flat rows made of sections,
// header clicks and painting, item colours, the selection walks and keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uikit/HierarchicalListBox.h"
#include "tests/support/ui_support.h"

namespace {

namespace ui = zel::test::ui;

// The list box sees a section only as a void pointer to one of these. Tests fill it by position,
// so the field order is part of every braced list: in {"B", 4, false, false, false} the three
// flags are open, showsAll and header.
struct Section {
  std::string name;
  int rows = 0;
  bool open = true;
  bool showsAll = false;
  bool header = true;
  bool headerSelectable = false;
  // The number of rows an open section shows until it is told to show all. Zero means no limit: 45
  // rows with a 0 here give 46 flat rows, header included.
  int defaultCount = 20;
};

class Model : public HierarchicalListBoxModel {
 public:
  // Held by pointer because a section's address is its handle. The vector may grow and move its
  // elements, but the sections themselves stay where they are.
  std::vector<std::unique_ptr<Section>> sections;
  // A log in call order. Only setters, notices, clicks and keys write to it; plain getters do not,
  // so a test can compare the whole list exactly.
  std::vector<std::string> calls;
  bool circular = true;
  bool topSelectable = false;
  juce::Image icon;
  juce::Colour headerText{0xff555555};
  juce::Colour headerBackground{0xffd3d3d3};

  // The model keeps ownership. The returned pointer is good until the section is popped or the
  // vector is cleared.
  Section *add(Section s) {
    sections.push_back(std::make_unique<Section>(std::move(s)));
    return sections.back().get();
  }
  static Section *sec(void *s) { return static_cast<Section *>(s); }
  // Accepts null because key calls for a row whose section is gone arrive with a null section and
  // are logged too.
  static std::string nameOf(void *s) { return s ? sec(s)->name : std::string("null"); }

  int getNumSections() override { return (int)sections.size(); }
  void *getSectionAtIndex(int i) override { return sections[(size_t)i].get(); }
  bool sectionHeaderIsSelectable(void *s) override { return sec(s)->headerSelectable; }
  bool isSectionOpen(void *s) override { return sec(s)->open; }
  // Stores the new state and logs it, nothing more. The list box follows up with
  // sectionOpeningChanged, which logs its own entry, so the log shows the order of the two.
  void sectionSetOpen(void *s, bool open) override {
    sec(s)->open = open;
    calls.push_back("open " + nameOf(s) + (open ? " 1" : " 0"));
  }
  bool sectionShowsAll(void *s) override { return sec(s)->showsAll; }
  void sectionSetShowsAll(void *s, bool all) override {
    sec(s)->showsAll = all;
    calls.push_back("all " + nameOf(s) + (all ? " 1" : " 0"));
  }
  bool isSectionHeaderVisible(void *s) override { return sec(s)->header; }
  void topWasSelected() override { calls.push_back("top"); }
  int getNumRowsForSection(void *s) override { return sec(s)->rows; }
  juce::String getSectionHeaderName(void *s) override { return sec(s)->name; }
  int getSectionDefaultShowingItemCount(void *s) override { return sec(s)->defaultCount; }
  juce::Colour getSectionHeaderTextColour(void *, bool) override { return headerText; }
  juce::Colour getSectionHeaderBackgroundColour(void *, bool) override { return headerBackground; }
  // Fills in only the first image and the text. The icon is a null image unless a test sets one.
  void getSectionItem(void *, int r, juce::Image &i, juce::Image *, juce::String &text, juce::String &) override {
    i = icon;
    text = "Item " + juce::String(r);
  }
  void sectionOpeningChanged(void *s) override { calls.push_back("openingChanged " + nameOf(s)); }
  void sectionShowingAllChanged(void *s) override { calls.push_back("allChanged " + nameOf(s)); }
  void sectionItemClicked(void *s, int r, const juce::MouseEvent &) override {
    calls.push_back("clicked " + nameOf(s) + " " + std::to_string(r));
  }
  void deleteKeyPressed(void *s, int r) override { calls.push_back("delete " + nameOf(s) + " " + std::to_string(r)); }
  void returnKeyPressed(void *s, int r) override { calls.push_back("return " + nameOf(s) + " " + std::to_string(r)); }
  bool getSelectionIsCircular() override { return circular; }
  bool getTopIsSelectable() override { return topSelectable; }
};

// A mouse event at x on row coordinates, for calls that no window made.
juce::MouseEvent eventAt(juce::Component &c, int x, int clicks = 1) {
  // One time and one position serve for both the event and its mouse-down, so it reads as a still
  // press and not as a drag. y is fixed at 5, which leaves x to choose the part of the header that
  // is hit.
  const auto now = juce::Time::getCurrentTime();
  const juce::Point<float> p((float)x, 5.0f);
  return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys(),
                          juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now,
                          clicks, false);
}

class HierarchicalListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::startGui(); }

  // For tests that need real painting, mouse or keyboard input. Add the sections first:
  // updateContent reads them here. The focus is needed for key presses to reach the list box.
  void show(int width = 300, int height = 400) {
    ui::showOnDesktop(list, {100, 100, width, height});
    list.updateContent();
    list.grabKeyboardFocus();
    ui::pump(40);
  }
  // A point of a flat row in the list box's coordinates.
  juce::Point<int> at(int row, int x) { return {x, row * list.getRowHeight() + list.getRowHeight() / 2}; }
  // Calls the paint method directly on a transparent image, with no window. Whatever the method
  // leaves alone stays transparent.
  juce::Image paintRow(int row, int width = 300, bool selected = false) {
    juce::Image img(juce::Image::ARGB, width, list.getRowHeight(), true);
    juce::Graphics g(img);
    list.paintListBoxItem(row, g, width, list.getRowHeight(), selected);
    return img;
  }
  // Spreads the set's ranges into single row numbers in ascending order, so a test can compare
  // them with a plain list.
  std::vector<int> selected() {
    std::vector<int> out;
    auto s = list.getSelectedRows();
    for (int i = 0; i < s.size(); ++i) out.push_back(s[i]);
    return out;
  }
  struct Mapped {
    void *section;
    int row;
    bool header;
  };
  // Starts with row 99 and header true, values that let a test tell what rowToSectionAndRow wrote
  // from what it left alone.
  Mapped map(int flat) {
    Mapped m{nullptr, 99, true};
    list.rowToSectionAndRow(flat, &m.section, m.row, m.header);
    return m;
  }

  // Must stay above the list box, which holds a pointer to it: members are destroyed in reverse
  // order, so the list box goes first.
  Model model;
  HierarchicalListBox list{"sections", &model};
};

TEST_F(HierarchicalListBoxTest, SectionShapesGiveTheirRows) {
  struct Case {
    const char *what;
    Section shape;
    int rows;
    bool moreOrLess;
  };
  // The flat count is one for a visible header plus, if the section is open, its rows up to the
  // limit: 1 + 20 = 21 for 45 rows with a limit of 20. Whether there is a more-or-less link
  // depends on the count exceeding a non-zero limit, so 20 rows with a limit of 20 have none,
  // while a closed section with 45 still does.
  const Case cases[] = {
      {"open, long, part shown", {"A", 45, true, false, true, false, 20}, 21, true},
      {"open, long, all shown", {"A", 45, true, true, true, false, 20}, 46, true},
      {"hidden header, part shown", {"A", 45, true, false, false, false, 20}, 20, true},
      {"no limit", {"A", 45, true, false, true, false, 0}, 46, false},
      {"short", {"A", 5, true, false, true, false, 20}, 6, false},
      {"count equals limit", {"A", 20, true, false, true, false, 20}, 21, false},
      {"closed with header", {"A", 45, false, false, true, false, 20}, 1, true},
      {"closed, hidden header", {"A", 45, false, false, false, false, 20}, 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    model.sections.clear();
    auto *s = model.add(c.shape);
    // The same list box serves all the cases, so each update has to replace the rows of the case
    // before it.
    list.updateContent();
    EXPECT_EQ(list.getNumRows(), c.rows);
    EXPECT_EQ(model.sectionShowsMoreOrLess(s), c.moreOrLess);
  }
}

TEST_F(HierarchicalListBoxTest, RowsMapToSectionsAndBack) {
  auto *a = model.add({"A", 3});
  // Closed and without a header, so it adds no flat rows. A takes 0 to 3 and C takes 4 to 6, which
  // makes 7 in all.
  auto *b = model.add({"B", 4, false, false, false});
  auto *c = model.add({"C", 2});
  list.updateContent();
  ASSERT_EQ(list.getNumRows(), 7);

  struct Case {
    int flat;
    Section *section;
    int row;
    bool header;
  };
  const Case cases[] = {{0, a, -1, true}, {1, a, 0, false}, {3, a, 2, false}, {4, c, -1, true}, {6, c, 1, false}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.flat);
    auto m = map(k.flat);
    EXPECT_EQ(m.section, k.section);
    EXPECT_EQ(m.row, k.row);
    EXPECT_EQ(m.header, k.header);
  }
  // Flat 7 is one past the last row. The section is set to null, and that is what a caller has to
  // test, since the row keeps its old value.
  auto outside = map(7);
  EXPECT_EQ(outside.section, nullptr);
  EXPECT_EQ(outside.row, 99) << "left as the caller set it";

  int row = -5;
  list.sectionAndRowToRow(b, 0, row);
  EXPECT_EQ(row, 4) << "a section without rows starts where the next one does";
  // C starts at 4, its header takes one row, and its row 1 is then 4 + 1 + 1 = 6.
  list.sectionAndRowToRow(c, 1, row);
  EXPECT_EQ(row, 6);
  // Row -1 stands for the header in this direction too.
  list.sectionAndRowToRow(a, -1, row);
  EXPECT_EQ(row, 0);
  Section stranger{"X", 3};
  list.sectionAndRowToRow(&stranger, 2, row);
  EXPECT_EQ(row, 0);
}

TEST_F(HierarchicalListBoxTest, FlatRowsBecomeRowsOfTheirSection) {
  model.add({"A", 3});
  auto *b = model.add({"B", 4});
  list.updateContent();
  juce::SparseSet<int> flat;
  // The end of a range is exclusive, so this holds flat rows 5 and 6. A takes 0 to 3 and B's
  // header is 4.
  flat.addRange({5, 7});  // B's rows 0 and 1
  void *s = nullptr;
  auto rows = list.transformRows(flat, &s);
  EXPECT_EQ(s, b);
  ASSERT_EQ(rows.getNumRanges(), 1);
  EXPECT_EQ(rows.getRange(0), juce::Range<int>(0, 2));

  flat.clear();
  flat.addRange({4, 6});  // B's header and row 0
  rows = list.transformRows(flat, &s);
  // The header counts as row -1, so a selection that takes it in starts below zero. Callers must
  // allow for that before using the rows as indexes.
  EXPECT_EQ(rows.getRange(0), juce::Range<int>(-1, 1));

  // s still points at B from the call before, so this also shows that an empty set resets it.
  rows = list.transformRows(juce::SparseSet<int>(), &s);
  EXPECT_EQ(s, nullptr);
  EXPECT_TRUE(rows.isEmpty());
}

TEST_F(HierarchicalListBoxTest, SectionsGoneWithoutAnUpdateMapToNothing) {
  model.add({"A", 3});
  model.add({"B", 3});
  list.updateContent();
  ASSERT_EQ(map(5).section, model.sections[1].get());
  // The model drops B (freeing it) and tells nobody.
  model.sections.pop_back();
  // Flat 5 was B's row 0 at the last update. The mapping has to check the section against the
  // model's present ones, or it would hand out a pointer to freed memory.
  EXPECT_EQ(map(5).section, nullptr);
  EXPECT_EQ(map(1).section, model.sections[0].get());
  // Painting, clicks and keys on the stale row touch nothing.
  (void)paintRow(5);
  // Flat 4 was B's header and x 5 is in the triangle's area, so on a live section this click would
  // toggle it.
  list.listBoxItemClicked(4, eventAt(list, 5));
  list.deleteKeyPressed(5);
  // The key is still passed on, with a null section. A model has to be ready for that.
  EXPECT_EQ(model.calls, (std::vector<std::string>{"delete null 0"}));
}

TEST_F(HierarchicalListBoxTest, ShowMoreLinkShowsAllRowsThenReadsShowLess) {
  auto *s = model.add({"Results", 45});
  show();
  ASSERT_EQ(list.getNumRows(), 21);
  EXPECT_EQ(model.getSectionHeaderShowMoreText(s), "Show More");

  // The link's text sits at the right edge of the header.
  auto img = ui::snapshot(list).getClippedImage({0, 0, list.getVisibleRowWidth(), list.getRowHeight()});
  // The visible width leaves out the scroll bar, which is there because 21 rows of 20 need 420
  // pixels and the box is 400 high.
  const int w = img.getWidth();
  const int m = model.getSectionHeaderFont(s).getStringWidth("Show More");
  // Counts the pixels darker than half brightness in columns x0 up to but not including x1. The
  // header text 0x55 is about 0.33 and the background 0xd3 about 0.83, so only text counts.
  auto darkIn = [&](int x0, int x1) {
    int n = 0;
    for (int x = x0; x < x1; ++x)
      for (int y = 0; y < img.getHeight(); ++y)
        if (img.getPixelAt(x, y).getBrightness() < 0.5f) ++n;
    return n;
  };
  EXPECT_GT(darkIn(w - m - 5, w), 10);
  // The 34 columns before the link are empty, so the pixels counted above belong to the link and
  // not to the title.
  EXPECT_EQ(darkIn(w - m - 40, w - m - 6), 0);
  ui::saveSnapshotIfAsked(list, "hierarchicallistbox_more");

  // The middle of the link: its text is m wide and ends about 5 pixels before the right edge.
  ui::click(list, at(0, w - m / 2 - 5));
  ui::pump(20);
  EXPECT_TRUE(s->showsAll);
  EXPECT_EQ(list.getNumRows(), 46);
  EXPECT_EQ(model.getSectionHeaderShowMoreText(s), "Show Less");
  // The state is set before the notice goes out, so a model that reacts to allChanged already sees
  // the new value.
  EXPECT_EQ(model.calls, (std::vector<std::string>{"all Results 1", "allChanged Results"}));
}

TEST_F(HierarchicalListBoxTest, HeaderClicksToggleByPosition) {
  auto *s = model.add({"Results", 45});
  show();
  const int w = list.getVisibleRowWidth();

  ui::click(list, at(0, 17));
  ui::pump(20);
  EXPECT_FALSE(s->open) << "x 17 is on the triangle";
  // Waits out the double-click time. Without it the next click at the same place would join this
  // one into a double click, which has a meaning of its own here.
  ui::pump(600);
  ui::click(list, at(0, 17));
  ui::pump(20);
  EXPECT_TRUE(s->open);
  ui::pump(600);

  model.calls.clear();
  // One pixel further right than the click that toggled, so 17 is the last x that belongs to the
  // triangle.
  ui::click(list, at(0, 18));
  ui::pump(600);
  ui::click(list, at(0, w / 2));
  ui::pump(600);
  EXPECT_TRUE(model.calls.empty()) << "left of the link, right of the triangle";

  // No pump between these two, so they make a double click. The single clicks do nothing at this
  // x, which is why the log holds just one toggle.
  ui::click(list, at(0, w / 2));
  ui::click(list, at(0, w / 2));
  ui::pump(20);
  EXPECT_FALSE(s->open) << "a double click toggles anywhere";
  EXPECT_EQ(model.calls, (std::vector<std::string>{"open Results 0", "openingChanged Results"}));
}

TEST_F(HierarchicalListBoxTest, AClickBeforeAnyPaintFindsNoLink) {
  auto *s = model.add({"Results", 45});
  list.setBounds(0, 0, 300, 400);
  list.updateContent();
  // x 290 would be on the link in a painted header 300 wide. The link's position becomes known
  // only by painting, so until then a click there must match nothing.
  list.listBoxItemClicked(0, eventAt(list, 290));
  EXPECT_FALSE(s->showsAll);
  EXPECT_TRUE(model.calls.empty());
}

TEST_F(HierarchicalListBoxTest, HeaderTitleCarriesTheItemCount) {
  model.headerText = juce::Colours::black;
  model.headerBackground = juce::Colours::white;
  // 12 rows are under the limit of 20, so no link is drawn at the right and the title is the only
  // text to compare.
  auto *s = model.add({"Presets", 12});
  list.updateContent();
  auto header = paintRow(0);

  juce::Image expected(juce::Image::ARGB, 300, list.getRowHeight(), true);
  {
    juce::Graphics g(expected);
    g.fillAll(juce::Colours::white);
    g.setColour(juce::Colours::black);
    g.setFont(model.getSectionHeaderFont(s));
    // The title starts at x 26 and may use the rest of the width. The pixel comparison is exact,
    // so font, rectangle, justification and ellipsis flag all have to match what the list box
    // uses.
    g.drawText("Presets (12)", 26, 0, 300 - 26, list.getRowHeight(), juce::Justification::centredLeft, true);
  }
  int differing = 0;
  // Starts at x 24 to leave out the triangle, which the expected image does not have.
  for (int y = 0; y < header.getHeight(); ++y)
    for (int x = 24; x < 300; ++x)
      if (header.getPixelAt(x, y) != expected.getPixelAt(x, y)) ++differing;
  EXPECT_EQ(differing, 0);
}

TEST_F(HierarchicalListBoxTest, DisclosureTrianglePointsDownWhenOpenAndRightWhenClosed) {
  model.headerText = juce::Colours::red;
  model.headerBackground = juce::Colours::lime;
  auto *s = model.add({"A", 3});
  list.updateContent();
  // The pixel positions below are right only for this row height.
  ASSERT_EQ(list.getRowHeight(), 20);
  struct Case {
    bool open;
    bool at16_6, at11_12;  // pixels only the open, only the closed shape fill
  };
  // A triangle pointing down is broad at the top and covers the upper right at (16, 6). One
  // pointing right is broad at its left side and covers the lower left at (11, 12).
  for (const Case &c : {Case{true, true, false}, Case{false, false, true}}) {
    SCOPED_TRACE(c.open);
    s->open = c.open;
    list.updateContent();
    auto img = paintRow(0);
    EXPECT_EQ(img.getPixelAt(16, 6) == juce::Colours::red, c.at16_6);
    EXPECT_EQ(img.getPixelAt(11, 12) == juce::Colours::red, c.at11_12);
    EXPECT_EQ(img.getPixelAt(13, 16), juce::Colours::lime) << "below both";
    EXPECT_EQ(img.getPixelAt(5, 10), juce::Colours::lime) << "left of both";
  }
}

TEST_F(HierarchicalListBoxTest, ItemRowsAlternateWithinTheirSection) {
  model.icon = juce::Image(juce::Image::ARGB, 4, 4, true);
  model.icon.clear(model.icon.getBounds(), juce::Colours::blue);
  model.add({"A", 3});
  model.add({"B", 2});
  show();
  auto img = ui::snapshot(list);
  const int h = list.getRowHeight();
  // Named for the row within the section, counted from 0. Flat 1 and 3 are A's rows 0 and 2 and
  // flat 5 is B's row 0, so they take the even shade; flat 2 and 6 are row 1 of their sections.
  const juce::Colour odd(0xffffffff), even(0xfff5f5f5);
  struct Case {
    int flat;
    juce::Colour colour;
  };
  for (const auto &c : {Case{1, even}, Case{2, odd}, Case{3, even}, Case{5, even}, Case{6, odd}}) {
    SCOPED_TRACE(c.flat);
    EXPECT_EQ(img.getPixelAt(5, c.flat * h + 2), c.colour);
    EXPECT_EQ(img.getPixelAt(16, c.flat * h + 4), juce::Colours::blue) << "icon's corner";
    EXPECT_EQ(img.getPixelAt(15, c.flat * h + 4), c.colour);
    // The icon is 4 by 4 with its corner at (16, 4), so (20, 8) is the first pixel past its
    // opposite corner. A stretched icon would cover it.
    EXPECT_EQ(img.getPixelAt(20, c.flat * h + 8), c.colour);
    int dark = 0;
    for (int x = 20; x < 36; ++x)
      for (int y = 0; y < h; ++y) dark += img.getPixelAt(x, c.flat * h + y).getBrightness() < 0.5f;
    EXPECT_EQ(dark, 0) << "no text left of 36";
    // Goes on adding to the count checked above, which was zero, so all the pixels found here are
    // text that starts at 36 or later.
    for (int x = 36; x < 90; ++x)
      for (int y = 0; y < h; ++y) dark += img.getPixelAt(x, c.flat * h + y).getBrightness() < 0.5f;
    EXPECT_GT(dark, 10);
  }
  ui::saveSnapshotIfAsked(list, "hierarchicallistbox");
}

// Selection walks: each case is a list, a start and a walk.
TEST_F(HierarchicalListBoxTest, SelectionWalksSkipHeadersAndWrapOnce) {
  struct Case {
    const char *what;
    bool circular, top;
    int start;  // selected row, -1 none
    bool down;
    std::vector<int> expected;
    bool topCalled;
  };
  // Rows: 0 header A, 1..2 items of A, 3 header B, 4..5 items of B.
  const Case cases[] = {
      {"first selectable row", true, false, -1, true, {1}, false},
      {"skips a header going down", true, false, 2, true, {4}, false},
      {"skips a header going up", true, false, 4, false, {2}, false},
      {"last row when circular", true, false, -1, false, {5}, false},
      {"nothing when not circular", false, false, -1, false, {}, false},
      {"down past the end to the top", true, true, 5, true, {}, true},
      {"down past the end wraps once", true, false, 5, true, {1}, false},
      {"down stops at the end", false, false, 5, true, {5}, false},
      {"up past row 1 wraps", true, false, 1, false, {5}, false},
      {"up past the start to the top even when not circular", false, true, 1, false, {}, true},
      {"up stops at the start", false, false, 1, false, {1}, false},
  };
  model.add({"A", 2});
  model.add({"B", 2});
  list.setBounds(0, 0, 300, 400);
  list.updateContent();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Both flags are changed with no updateContent after them, so each walk has to ask the model
    // afresh.
    model.circular = c.circular;
    model.topSelectable = c.top;
    model.calls.clear();
    if (c.start >= 0)
      list.selectRow(c.start);
    else
      list.deselectAllRows();
    // Sends the key straight to the handler, so no window or focus is needed. Going down from 5
    // with wrapping, the walk passes the end, skips header 0 and lands on 1; with a selectable top
    // it stops there instead, clears the selection and calls topWasSelected.
    list.otherKeyPressed(juce::KeyPress(c.down ? juce::KeyPress::downKey : juce::KeyPress::upKey), c.start);
    EXPECT_EQ(selected(), c.expected);
    // The empty test comes first because back() must not be called on an empty vector.
    EXPECT_EQ(!model.calls.empty() && model.calls.back() == "top", c.topCalled);
  }
}

TEST_F(HierarchicalListBoxTest, WalksOverListsWithoutSelectableRowsEndAndKeepTheSelection) {
  list.setBounds(0, 0, 300, 400);
  list.updateContent();
  // The model is circular by default, so a walk that only stops at a selectable row would never
  // return here or in the steps below.
  list.selectNext();
  list.selectPrevious();
  EXPECT_TRUE(selected().empty()) << "no rows";

  model.add({"A", 0});
  list.updateContent();
  list.selectNext();
  list.selectPrevious();
  EXPECT_TRUE(selected().empty()) << "one unselectable header";

  // Closed sections add just their headers, so the three flat rows are all unselectable.
  model.add({"B", 3, false});
  model.add({"C", 3, false});
  list.updateContent();
  // Selecting a row directly is not subject to the header rule that the walks follow. It gives
  // them a starting point they must keep when they find nothing better.
  list.selectRow(1);
  for (bool circular : {true, false}) {
    model.circular = circular;
    list.selectNext();
    EXPECT_EQ(selected(), (std::vector<int>{1}));
    list.selectPrevious();
    EXPECT_EQ(selected(), (std::vector<int>{1}));
  }
}

TEST_F(HierarchicalListBoxTest, DeleteAndReturnReachTheModelWithSectionAndRow) {
  model.add({"A", 3});
  show();
  list.selectRow(2);
  ui::keyPress(list, juce::KeyPress(juce::KeyPress::deleteKey));
  ui::keyPress(list, juce::KeyPress(juce::KeyPress::returnKey));
  // Flat 0 is the header. The keys still reach the model, with row -1, so a model must check the
  // row before it deletes or opens anything.
  list.selectRow(0);
  ui::keyPress(list, juce::KeyPress(juce::KeyPress::deleteKey));
  ui::keyPress(list, juce::KeyPress(juce::KeyPress::returnKey));
  EXPECT_EQ(model.calls, (std::vector<std::string>{"delete A 1", "return A 1", "delete A -1", "return A -1"}));
}

TEST_F(HierarchicalListBoxTest, ItemClicksReachTheModelAndHeadersScrollIntoView) {
  // Showing all gives each section 31 flat rows, far more than the 200 pixels of height can hold.
  model.add({"A", 30, true, true});
  auto *b = model.add({"B", 30, true, true});
  show(300, 200);
  ui::click(list, at(3, 100));
  EXPECT_EQ(model.calls, (std::vector<std::string>{"clicked A 2"}));
  list.scrollToSectionHeader(b);
  ui::pump(20);
  // B's header is flat row 31, after A's header and 30 rows. Enough rows follow it for it to reach
  // the very top of the view.
  EXPECT_EQ(list.getRowContainingPosition(5, 5), 31);
}

}  // namespace
