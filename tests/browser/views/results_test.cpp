// The results list: rows, colours, marks and previews asked of the
// controller through prefixed selectors, the mouse on its rows, the
// selection and drags.
#include "browser/views/views_neighbours_internal.h"
#include "browser/views/viewhooks_testing.h"
#include "tests/browser/views/views_fixture.h"
#include "tests/support/ui_support.h"
#include "zel/zel.h"

namespace zel::test::views {
namespace {

using dataview::near;
using Results = ViewsTest;

// The box is 200 wide and 132 high, which holds six rows of 22 pixels. It sets no "prefix", so its
// questions go out as "results_" selectors.
const char *kBox = R"({"zelclass":"results","controllername":"rc","patching_rect":[10,10,200,132]})";

juce::ListBox &listOf(ResultsComponent *c) { return c->list(); }

// Gives null when the list holds no component for that row, because dynamic_cast passes a null
// pointer through. Tests that go on to use the row assert on it first.
ResultsRowComponent *rowComponent(ResultsComponent *c, int row) {
  return dynamic_cast<ResultsRowComponent *>(c->list().getComponentForRowNumber(row));
}

// The first x at or after `from` in the row's middle band that has the
// text colour.
int firstTextX(const juce::Image &img, int rowTop, int from, juce::Colour text) {
  // Columns are the outer loop, so the hit returned is the leftmost one at whatever height it
  // lies. The band covers 14 of a row's 22 pixel lines, from 4 to 17 below its top, which keeps
  // the selection frame at the edges out of the search.
  for (int x = from; x < img.getWidth(); ++x)
    for (int y = rowTop + 4; y < rowTop + 18; ++y)
      if (near(img.getPixelAt(x, y), text, 90)) return x;
  // With no text found the result is -1, which fails the lower bounds the callers check, so a row
  // painted without text can't pass.
  return -1;
}

TEST_F(Results, AnEmptyControllerShowsNoRowsAndRefreshStillTellsTheClients) {
  controller("rc");
  t_object *b = box(kBox);
  ASSERT_NE(b, nullptr);
  listen(b);
  t_object *pv = show();
  auto *rc = in<ResultsComponent>(pv, b);
  ASSERT_NE(rc, nullptr);
  EXPECT_EQ(listOf(rc).getModel()->getNumRows(), 0);
  // The message goes straight to the box and the clients must hear of it exactly once, even though
  // there is no row to redraw.
  object_method(b, gensym("refresh"));
  settle();
  EXPECT_EQ(heardCount("results_refreshed"), 1);
  EXPECT_EQ(rowComponent(rc, 0), nullptr);
}

TEST_F(Results, TwoPrefixesOnOneControllerAskDisjointSelectorsBuiltOncePerVerb) {
  state.rows = {"one", "two"};
  controller("rc");
  t_object *a = box(kBox);
  t_object *f = box(R"({"zelclass":"results","controllername":"rc","prefix":"filtertab","patching_rect":[250,10,100,60]})");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(f, nullptr);
  t_object *pv = show();
  ASSERT_NE(in<ResultsComponent>(pv, a), nullptr);
  ASSERT_NE(in<ResultsComponent>(pv, f), nullptr);
  settle();
  // Only "more than zero" is asked here, since a row may be painted, and so asked for, more than
  // once.
  EXPECT_GT(logged("results_getitem 0"), 0);
  EXPECT_GT(logged("filtertab_getitem 0"), 0);
  // A later prefix reaches only verbs not used yet: "getitem" was, "itemselected" was not.
  object_attr_setsym(a, gensym("prefix"), gensym("filtertab"));
  // Emptied after the prefix has changed, so each line counted below comes from a question asked
  // under the new prefix.
  state.log.clear();
  auto *rc = in<ResultsComponent>(pv, a);
  rc->list().repaint();
  rc->list().selectRow(1);
  settle();
  EXPECT_GT(logged("results_getitem 1"), 0) << "still the first prefix";
  EXPECT_EQ(logged("filtertab_itemselected 1"), 1) << "a verb used for the first time takes the new prefix";
  EXPECT_EQ(logged("results_itemselected 1"), 0);
}

TEST_F(Results, RowsPaintBackgroundSelectionFrameMarksAndIndentedText) {
  // The bars give tall strokes whose first column is easy to find by colour. The third row is
  // empty, so its pixels show only background or a mark.
  state.rows = {"||||||||", "||||||||", "", "Fourth row", "Fifth row"};
  state.bg = {0, 0, 0.5, 1};
  state.text = {1, 1, 1, 1};
  state.selection = {1, 0, 0, 1};
  state.submenus[0] = 3;
  controller("rc");
  t_object *b = box(kBox);
  t_object *pv = show();
  auto *rc = in<ResultsComponent>(pv, b);
  ASSERT_NE(rc, nullptr);
  rc->list().selectRow(1);
  settle();
  juce::Image img = ui::snapshot(*rc);
  // The blue part of 0.5 becomes 128 of 255.
  const juce::Colour bg(0, 0, 128), red(255, 0, 0), white(255, 255, 255);
  EXPECT_TRUE(near(img.getPixelAt(150, 11), bg));
  // The frame of the selected row, 2 pixels wide, in the selection colour.
  EXPECT_TRUE(near(img.getPixelAt(0, 33), red));
  EXPECT_TRUE(near(img.getPixelAt(1, 33), red));
  // Row 1 covers y 22 to 43, so y 33 is its middle: x 0 and 1 lie on the frame and x 3 is already
  // inside it. The next check takes the top edge at y 22.
  EXPECT_TRUE(near(img.getPixelAt(3, 33), bg));
  EXPECT_TRUE(near(img.getPixelAt(100, 22), red));
  EXPECT_TRUE(near(img.getPixelAt(0, 55), bg)) << "no frame on an unselected row";
  // The two triangles of the sub-menu mark (c = 11), and the indents.
  EXPECT_TRUE(near(img.getPixelAt(10, 8), white, 60));
  EXPECT_TRUE(near(img.getPixelAt(10, 14), white, 60));
  EXPECT_TRUE(near(img.getPixelAt(10, 11), bg, 60)) << "between the triangles";
  // Row 2 starts at y 44, so y 52 is 8 pixels down, the same spot where row 0 shows its upper
  // triangle.
  EXPECT_FALSE(near(img.getPixelAt(10, 52), white, 90)) << "no mark without sub-menu entries";
  // Row 0 is searched from x 14 so that the white mark itself isn't taken for text. Row 1 has no
  // mark and is searched from the left edge; its text starts about 15 pixels further left.
  const int with = firstTextX(img, 0, 14, white), without = firstTextX(img, 22, 0, white);
  EXPECT_GE(with, 20);
  EXPECT_LE(with, 23);
  EXPECT_GE(without, 5);
  EXPECT_LE(without, 8);
  ui::saveSnapshotIfAsked(*rc, "results_rows");

  // With a transparent selection colour there is no frame.
  state.selection = {1, 0, 0, 0};
  rc->list().repaint();
  // Row 1 is still selected, so if the frame goes it is the alpha of 0 that removes it. A row
  // without a component is passed over.
  for (int r = 0; r < 3; ++r)
    if (auto *row = rowComponent(rc, r)) row->repaint();
  settle();
  img = ui::snapshot(*rc);
  EXPECT_TRUE(near(img.getPixelAt(0, 33), bg));
}

TEST_F(Results, APressOnTheSubmenuMarkShowsItAndSelectsQuietly) {
  state.rows = {"a", "b", "c"};
  state.submenus[1] = 2;
  controller("rc");
  t_object *b = box(kBox);
  t_object *pv = show();
  auto *rc = in<ResultsComponent>(pv, b);
  ASSERT_NE(rc, nullptr);
  ResultsRowComponent *row = rowComponent(rc, 1);
  ASSERT_NE(row, nullptr);
  // x 14 is still on the mark, while x 15 further down is already beside it; the two clicks pin
  // the border between them. On the mark the row becomes selected, but "itemselected" isn't sent.
  ui::click(*row, {14, 10});
  settle();
  EXPECT_EQ(logged("results_itemsubmenupopup 1 200x22"), 1) << "the row's screen rectangle";
  EXPECT_TRUE(rc->list().isRowSelected(1));
  EXPECT_EQ(logged("results_itemselected 1"), 0);
  // Row 1 has to be deselected first, so that the second click really changes the selection. The
  // log is emptied after that, which leaves only what the click causes.
  rc->list().deselectAllRows();
  state.log.clear();
  // The pause keeps the two clicks from being taken together as a double click.
  ui::pump(400);
  ui::click(*row, {15, 10});
  settle();
  EXPECT_EQ(loggedPrefix("results_itemsubmenupopup"), 0);
  EXPECT_TRUE(rc->list().isRowSelected(1));
  EXPECT_EQ(logged("results_itemselected 1"), 1);
}

TEST_F(Results, DoubleClickAndContextMenu) {
  state.rows = {"a", "b", "c"};
  state.menu = {gensym("Open"), gensym("Reveal"), gensym("Delete")};
  controller("rc");
  t_object *b = box(kBox);
  t_object *pv = show();
  auto *rc = in<ResultsComponent>(pv, b);
  ASSERT_NE(rc, nullptr);
  ResultsRowComponent *row = rowComponent(rc, 2);
  ASSERT_NE(row, nullptr);
  // Two clicks with no pause between them make the double click.
  ui::click(*row, {40, 10});
  ui::click(*row, {40, 10});
  settle();
  EXPECT_EQ(logged("results_itemdblclick 2"), 1);

  std::vector<std::string> shown;
  // Stands in for the menu on screen: it records each entry as its id and text, and its return
  // value is the id chosen. Ids count from 1, so 2 is "Reveal", and the controller then gets row 2
  // with id 2.
  zel::views::setMenuHook([&](const juce::PopupMenu &menu, juce::Point<int>) {
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
      shown.push_back(std::to_string(it.getItem().itemID) + " " + it.getItem().text.toStdString());
    return 2;
  });
  ui::pump(400);
  ui::click(*row, {40, 10}, juce::ModifierKeys::rightButtonModifier);
  settle();
  EXPECT_EQ(shown, (std::vector<std::string>{"1 Open", "2 Reveal", "3 Delete"}));
  EXPECT_EQ(logged("results_contextmenu 2 2"), 1);
  // No entries: no menu.
  state.menu.clear();
  shown.clear();
  ui::pump(400);
  ui::click(*row, {40, 10}, juce::ModifierKeys::rightButtonModifier);
  settle();
  EXPECT_TRUE(shown.empty());
}

TEST_F(Results, WritingSelectedSelectsThoseRowsAndReadingGivesThemAscending) {
  state.rows = {"0", "1", "2", "3", "4", "5"};
  controller("rc");
  t_object *b = box(R"({"zelclass":"results","controllername":"rc","multiselect":1,"patching_rect":[10,10,200,140]})");
  t_object *pv = show();
  ASSERT_NE(in<ResultsComponent>(pv, b), nullptr);
  t_atom set[2];
  atom_setlong(set, 5);
  atom_setlong(set + 1, 2);
  object_attr_setvalueof(b, gensym("selected"), 2, set);
  settle();
  // The sum is 1 because the whole write gives a single notification; the test leaves open which
  // of the two rows it names.
  EXPECT_EQ(logged("results_itemselected 5") + logged("results_itemselected 2"), 1);
  long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(b, gensym("selected"), &ac, &av);
  ASSERT_EQ(ac, 2);
  EXPECT_EQ(atom_getlong(av), 2);
  EXPECT_EQ(atom_getlong(av + 1), 5);
  // The attribute read allocated the array, since av went in as null, so the caller frees it.
  sysmem_freeptr(av);
}

TEST_F(Results, PreviewsSitInsideTheRowAndRowComponentsAreReused) {
  state.rows = {"||||||||", "b"};
  state.bg = {0, 0, 0, 1};
  // The controller gives this component away once and then forgets it, so only the first row to
  // ask gets a preview.
  state.preview = new juce::Component();
  controller("rc");
  t_object *b = box(kBox);
  t_object *pv = show();
  auto *rc = in<ResultsComponent>(pv, b);
  ASSERT_NE(rc, nullptr);
  ResultsRowComponent *row = rowComponent(rc, 0);
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->getPreview(), nullptr);
  // A row is 22 high, and one pixel left free on each side gives a square of 20.
  EXPECT_EQ(row->getPreview()->getBounds(), juce::Rectangle<int>(1, 1, 20, 20));
  EXPECT_EQ(row->getRow(), 0);
  // The text starts after the indent and the preview.
  const int textX = firstTextX(ui::snapshot(*row), 0, 0, juce::Colours::white);
  // This is the plain indent of 5 to 8 pixels plus the 20 of the preview.
  EXPECT_GE(textX, 25);
  EXPECT_LE(textX, 28);
  // Handing in an existing component must give back that same object, now set to row 1, and not a
  // new one.
  juce::Component *again = rc->model().refreshComponentForRow(1, false, row);
  EXPECT_EQ(again, row);
  EXPECT_EQ(row->getRow(), 1);
}

TEST_F(Results, ADragCarriesTheRowsThatGiveObjects) {
  state.rows = {"a", "b", "c", "d"};
  t_object *c = controller("rc");
  // Any object will do as the thing dragged, so the controller serves for rows 0 and 3. Row 2 has
  // no entry and answers null.
  state.drags[0] = c;
  state.drags[3] = c;
  t_object *b = box(R"({"zelclass":"results","controllername":"rc","multiselect":1,"patching_rect":[10,10,200,140]})");
  t_object *pv = show();
  auto *rc = in<ResultsComponent>(pv, b);
  ASSERT_NE(rc, nullptr);
  std::vector<size_t> drags;
  zel::views::setDragSourceHook([&](const std::vector<t_object *> &s) { drags.push_back(s.size()); });
  juce::SparseSet<int> rows;
  // The end of a range isn't included: {0, 1} is row 0 alone and {2, 4} is rows 2 and 3, so three
  // rows are selected.
  rows.addRange({0, 1});
  rows.addRange({2, 4});
  rc->list().setSelectedRows(rows);
  ResultsRowComponent *row = rowComponent(rc, 2);
  ASSERT_NE(row, nullptr);
  ui::mouseDown(*row, {40, 10});
  // The move with the button held is what turns the press into a drag.
  ui::mouseMove(*row, {60, 30}, juce::ModifierKeys::leftButtonModifier);
  ui::mouseUp(*row, {60, 30});
  settle();
  EXPECT_EQ(logged("results_getdrag 0") + logged("results_getdrag 2") + logged("results_getdrag 3"), 3);
  EXPECT_EQ(drags, std::vector<size_t>{2}) << "the two rows with objects";
  // The shared drag carried them, and the drag ends with the release.
  _jdrag *shared = jdrag_fromstring(rc->model().dragDescription(rows).toRawUTF8());
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(jdrag_itemcount(shared), 2);
  EXPECT_EQ(jdrag_getobject(shared, 0), c);
  auto *container = juce::DragAndDropContainer::findParentDragContainerFor(&rc->list());
  EXPECT_TRUE(ui::pumpUntil([&] { return !container || !container->isDragAndDropActive(); }, 1500));
  // The hook may have added entries since the last check, so the record starts empty for the case
  // without objects.
  drags.clear();
  // No object at all: no drag.
  state.drags.clear();
  drags.clear();
  EXPECT_TRUE(rc->model().dragDescription(rows).isEmpty());
  EXPECT_TRUE(drags.empty());
}

TEST_F(Results, WithoutControllerNothingIsShownAndWithoutDictionaryNoBox) {
  state.rows = {"a"};
  controller("rc");
  // The controller exists, but this box doesn't name it, so it must not be asked anything and the
  // log stays empty.
  t_object *b = box(R"({"zelclass":"results","patching_rect":[10,10,200,60]})");
  ASSERT_NE(b, nullptr);
  t_object *pv = show();
  auto *rc = in<ResultsComponent>(pv, b);
  ASSERT_NE(rc, nullptr);
  EXPECT_EQ(rc->list().getModel()->getNumRows(), 0);
  EXPECT_TRUE(state.log.empty());
  EXPECT_EQ(object_new_typed(gensym("box"), gensym("results"), 0, nullptr), nullptr);
}

TEST_F(Results, RowTextsAreFreedOnlyWhenHandedOver) {
  // Both rounds share one state, but each has its own controller name and box, because those of
  // the first round live on until TearDown.
  for (bool handOver : {false, true}) {
    SCOPED_TRACE(handOver);
    state.handOver = handOver;
    state.rows = {"||||||||"};
    state.bg = {0, 0, 0, 1};
    controller(handOver ? "rc2" : "rc");
    t_object *b = box(handOver ? R"({"zelclass":"results","controllername":"rc2","patching_rect":[10,150,200,40]})"
                               : R"({"zelclass":"results","controllername":"rc","patching_rect":[10,10,200,40]})");
    t_object *pv = show();
    auto *rc = in<ResultsComponent>(pv, b);
    ASSERT_NE(rc, nullptr);
    const juce::Image img = ui::snapshot(*rc);
    EXPECT_GE(firstTextX(img, 0, 0, juce::Colours::white), 5);
    // A kept text freed by the list would be heap corruption here.
    if (!handOver) EXPECT_EQ(state.kept, "||||||||");
  }
}

}  // namespace
}  // namespace zel::test::views
