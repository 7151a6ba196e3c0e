// The project window's tree on the desktop: the rows a person sees for a
// project (filtered, sorted, with dependencies under their parents), the
// painted rows, the empty window's "+", Delete, and the selection.
#include <juce_gui_basics/juce_gui_basics.h>

#include "content/projects/projectview.h"
#include "tests/content/projects/project_testing.h"
#include "tests/support/ui_support.h"
#include "zel/jcolor.h"
#include "zel/jdrag.h"
#include "zel/jpatcher_script.h"

namespace zel::test {
namespace {

using zel::projects::ItemRecord;
using zel::projects::P;

// The colour goes in as four floats from 0 to 1, so 0x20 becomes 32/255. The pixel tests compare
// the painted result with the exact 8-bit colour, so that conversion has to round back to the same
// byte.
void setColour(const char *name, juce::Colour c) {
  const t_jrgba a{c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
  jcolor_new(gensym(name), &a, nullptr, 0, nullptr, nullptr, nullptr);
}

// Items are added to the project x first and show() then builds the view, so its first rows
// already hold them. A change made after show() reaches the tree through rebuild(). Here the box
// is a plain struct held by the fixture, not an object in a patcher, and no project field points
// back at it.
class ProjectView : public ProjectWorld {
 protected:
  void SetUp() override {
    ui::startGui();
    ProjectWorld::SetUp();
    filekind_add(gensym("patcher"), gensym(".zelpat"), gensym("JSON"));
    // Each colour differs from the others, so one sampled pixel tells which part of the view
    // painted it.
    setColour("inspector_header_background", juce::Colour(0xff203040));
    setColour("inspector_headerline", juce::Colour(0xff506070));
    setColour("inspector_background", juce::Colour(0xff101010));
    setColour("refbar_stripe2", juce::Colour(0xff181818));
    setColour("inspector_selectedrow", juce::Colour(0xff0060c0));
    setColour("zelwindow_posttext", juce::Colour(0xffe0e0e0));
    setColour("toolbar_enabled_off", juce::Colour(0xff40ff40));
    mkdirs("Song");
    x = newProject("Song", "Song");
    ASSERT_NE(x, nullptr);
    box = {};
    box.filtertext = gensym("");
  }
  void TearDown() override {
    // The view was built on x and on the address of box, so it goes before the base class takes
    // the project's world down.
    view.reset();
    ProjectWorld::TearDown();
  }
  void show(int w = 300, int h = 400) {
    view = std::make_unique<ProjectViewComponent>(&box, nullptr, x);
    ui::showOnDesktop(*view, {40, 40, w, h});
    ui::pump(50);
  }
  // Writes the field of the fixture's own box directly, so no attribute setter runs and the
  // rebuild has to be asked for here. In ProjectViewBox the view reads another box, and a filter
  // is set there through the attribute instead.
  void filter(const char *text) {
    box.filtertext = gensym(text);
    view->rebuild();
  }
  // The rows as they are shown, headers as "# Name", sub-rows indented.
  std::vector<std::string> rows() {
    // Walks three levels: headers, the rows under each, and the dependencies under a row. Anything
    // nested deeper would not be listed. Closed rows are listed too, since the walk follows the
    // items and not what is painted.
    std::vector<std::string> out;
    auto &root = view->rootItem();
    for (int i = 0; i < root.getNumSubItems(); ++i) {
      auto *header = dynamic_cast<ProjectCategoryHeaderItem *>(root.getSubItem(i));
      t_symbol *title = nullptr;
      // The project is asked for the title by the category's address, the same pointer that
      // identifies a category in restoreSelection and getselection.
      object_method(x, gensym("getcategoryheadername"), const_cast<void *>(header->category), &title);
      out.push_back(std::string("# ") + title->s_name);
      for (int k = 0; k < header->getNumSubItems(); ++k) {
        auto *row = dynamic_cast<ProjectItem *>(header->getSubItem(k));
        out.push_back(row->item->s_name);
        for (int j = 0; j < row->getNumSubItems(); ++j)
          out.push_back(std::string("  ") + dynamic_cast<ProjectItem *>(row->getSubItem(j))->item->s_name);
      }
    }
    return out;
  }
  juce::Image shot() { return ui::snapshot(*view); }

  t_object *x = nullptr;
  t_projectview box;
  std::unique_ptr<ProjectViewComponent> view;
};

TEST_F(ProjectView, AFilterIgnoresSpaceAndCaseOnBothSides) {
  item(x, "bigdrum.wav", "audiofile");
  item(x, "BIG DRUM 2.wav", "audiofile");
  item(x, "snare.wav", "audiofile");
  item(x, "notes.txt", "textfile");
  show();
  // Without spaces and case the filter is "bigdrum" and the second file is "bigdrum2.wav", so it
  // matches although it was written with spaces and capitals. The first file has no space at all
  // and matches the same way.
  filter("Big Drum");
  EXPECT_EQ(rows(), (std::vector<std::string>{"# Media", "bigdrum.wav", "BIG DRUM 2.wav"}))
      << "and the data category, all filtered out, has no header";
  filter("");
  EXPECT_EQ(rows(), (std::vector<std::string>{"# Media", "bigdrum.wav", "BIG DRUM 2.wav", "snare.wav", "# Data",
                                              "notes.txt"}));
}

TEST_F(ProjectView, DependenciesSitUnderTheirParentAndAFilterKeepsAParentForAMatchingOne) {
  ItemRecord *main = item(x, "tune.zelpat", "patcher");
  ItemRecord *kick = item(x, "kick.wav", "audiofile", 0, 0, 0, 0);
  ItemRecord *bass = item(x, "Bass.wav", "audiofile", 0, 0, 0, 0);
  ItemRecord *sub = item(x, "sub.zelpat", "patcher", 0, 0, 0, 0);
  ASSERT_TRUE(main && kick && bass && sub);
  // The parent links are filled in by hand, so no patcher file has to be read to find what it
  // uses. A row lands under its parent because of this list.
  for (ItemRecord *s : {kick, bass, sub}) s->parents.push_back(main);
  show();
  // Runs of one category, each sorted by name without case.
  EXPECT_EQ(rows(), (std::vector<std::string>{"# Patchers", "tune.zelpat", "  sub.zelpat", "  Bass.wav",
                                              "  kick.wav"}));
  // The parent's own name does not contain "kick". It stays because a child matches, while its
  // other children are dropped.
  filter("kick");
  EXPECT_EQ(rows(), (std::vector<std::string>{"# Patchers", "tune.zelpat", "  kick.wav"}));
  // Flat: every item in its own category, nothing under another.
  object_attr_setlong(x, gensym("viewmode"), 1);
  // This call clears the filter and also does the rebuild that brings in the new view mode. In the
  // flat view kick.wav stands before Bass.wav, the order they were added in, where the nested view
  // had sorted them.
  filter("");
  EXPECT_EQ(rows(), (std::vector<std::string>{"# Patchers", "tune.zelpat", "sub.zelpat", "# Media", "kick.wav",
                                              "Bass.wav"}));
}

TEST_F(ProjectView, SortModesOrderTheRowsOfEachCategory) {
  // The adding order matters: A.wav comes before a.wav, and the two are equal when case is
  // ignored, so their order in each result shows how ties are treated.
  for (const char *n : {"b.wav", "A.wav", "a.wav", "c.wav"}) item(x, n, "audiofile");
  show();
  const std::pair<long, std::vector<std::string>> table[] = {
      {0, {"# Media", "b.wav", "A.wav", "a.wav", "c.wav"}},
      {1, {"# Media", "A.wav", "a.wav", "b.wav", "c.wav"}},
      {2, {"# Media", "c.wav", "b.wav", "A.wav", "a.wav"}},
  };
  // Mode 0 keeps the adding order, 1 sorts upwards and 2 downwards. In mode 2 A.wav still precedes
  // a.wav, so equal names keep their adding order; plainly reversing the result of mode 1 would
  // give a.wav first.
  for (const auto &[mode, want] : table) {
    object_attr_setlong(x, gensym("sortmode"), mode);
    view->rebuild();
    EXPECT_EQ(rows(), want) << "sort mode " << mode;
  }
}

TEST_F(ProjectView, RowsArePaintedInTheirColours) {
  ItemRecord *a = item(x, "a.wav", "audiofile");
  item(x, "b.wav", "audiofile");
  ItemRecord *c = item(x, "c.wav", "audiofile");
  ASSERT_TRUE(a && c);
  // Set before show(), so the first painting already includes the border.
  c->mark = true;
  show();
  // Rows are 24 pixels high and the header is row 0, so row n covers y from n * 24 up to n * 24 +
  // 23. Adding 12 samples the middle: 48 + 12 = 60 lies in row 2, b.wav.
  juce::Image img = shot();
  // Header: top line, then its fill; the title starts at x 29.
  EXPECT_EQ(img.getPixelAt(200, 0), juce::Colour(0xff506070));
  EXPECT_EQ(img.getPixelAt(200, 5), juce::Colour(0xff203040));
  // Rows 1, 2, 3 of the tree: odd rows striped.
  EXPECT_EQ(img.getPixelAt(250, 24 + 12), juce::Colour(0xff181818));
  EXPECT_EQ(img.getPixelAt(250, 48 + 12), juce::Colour(0xff101010));
  // The marked row's border.
  EXPECT_EQ(img.getPixelAt(0, 72 + 12), juce::Colour(0xff8b0000));
  EXPECT_EQ(img.getPixelAt(250, 72 + 1), juce::Colour(0xff8b0000));
  // The middle of the marked row shows the ordinary stripe of an odd row, while the pixels at its
  // left edge and near its top are dark red. The mark is therefore an outline and not a fill.
  EXPECT_EQ(img.getPixelAt(250, 72 + 12), juce::Colour(0xff181818));
  // Selected, without keyboard focus: the selection colour at half opacity.
  ASSERT_TRUE(view->restoreSelection(
      &zel::projects::catrefs()[static_cast<size_t>(zel::projects::categoryNamed("media"))], gensym("b.wav")));
  // Gives the message loop time to repaint before the next snapshot.
  ui::pump(30);
  img = shot();
  const juce::Colour selected = img.getPixelAt(250, 48 + 12);
  // Whether the tree has keyboard focus depends on the desktop the test runs under, so the
  // expected blend follows the actual state. Without focus, blue goes halfway from 16 to 192,
  // which is 104, and green from 16 to 96, which is 56.
  const float share = view->tree().hasKeyboardFocus(true) ? 1.0f : 0.5f;
  const juce::Colour want = juce::Colour(0xff101010).interpolatedWith(juce::Colour(0xff0060c0), share);
  // A difference of two steps is accepted, since blending and painting each round to whole bytes.
  EXPECT_LE(std::abs(selected.getBlue() - want.getBlue()), 2) << selected.toDisplayString(true);
  EXPECT_LE(std::abs(selected.getGreen() - want.getGreen()), 2) << selected.toDisplayString(true);
  ui::saveSnapshotIfAsked(*view, "projectview_rows");
}

TEST_F(ProjectView, EachCategoryHeaderIsDrawnAboveItsRows) {
  item(x, "tune.zelpat", "patcher", 1, 1);
  ItemRecord *kick = item(x, "kick.wav", "audiofile");
  item(x, "notes.txt", "textfile");
  ASSERT_NE(kick, nullptr);
  kick->mark = true;
  show();
  EXPECT_EQ(rows(), (std::vector<std::string>{"# Patchers", "tune.zelpat", "# Media", "kick.wav", "# Data",
                                              "notes.txt"}));
  const juce::Image img = shot();
  // With one item in each category the headers are rows 0, 2 and 4, starting at y 0, 48 and 96.
  // The line sits at the very top of a header, and three pixels down its fill has begun.
  for (int header : {0, 2, 4}) {
    EXPECT_EQ(img.getPixelAt(200, header * 24), juce::Colour(0xff506070)) << "row " << header;
    EXPECT_EQ(img.getPixelAt(200, header * 24 + 3), juce::Colour(0xff203040)) << "row " << header;
  }
  // The marked kick.wav is row 3, sampled at y 84 on the left edge. Finding its border there shows
  // that the row is drawn between the second and third headers.
  EXPECT_EQ(img.getPixelAt(0, 3 * 24 + 12), juce::Colour(0xff8b0000)) << "the marked row";
  // Below the last row: nothing of the rows.
  EXPECT_NE(img.getPixelAt(200, 6 * 24 + 30), juce::Colour(0xff203040));
  ui::saveSnapshotIfAsked(*view, "projectview_three_categories");
}

TEST_F(ProjectView, TheEmptyWindowShowsAPlusOnlyWhenTallEnough) {
  show(200, 200);
  ASSERT_EQ(view->rootItem().getNumSubItems(), 0);
  juce::Image img = shot();
  // Counts pixels of exactly the plus's colour. Softened edge pixels blend with the background and
  // are not counted, hence a loose lower bound and no fixed number.
  int green = 0;
  for (int y = 0; y < img.getHeight(); ++y)
    for (int xx = 0; xx < img.getWidth(); ++xx)
      if (img.getPixelAt(xx, y) == juce::Colour(0xff40ff40)) ++green;
  EXPECT_GT(green, 100) << "the plus";
  ui::saveSnapshotIfAsked(*view, "projectview_empty");
  // Just the height changes, from 200 to 20; the project stays empty. The missing plus is then due
  // to the lack of room.
  view->setSize(200, 20);
  ui::pump(30);
  img = shot();
  green = 0;
  for (int y = 0; y < img.getHeight(); ++y)
    for (int xx = 0; xx < img.getWidth(); ++xx)
      if (img.getPixelAt(xx, y) == juce::Colour(0xff40ff40)) ++green;
  EXPECT_EQ(green, 0);
}

TEST_F(ProjectView, DeleteRemovesTheSelectedItemAndIsNotConsumed) {
  item(x, "a.wav", "audiofile");
  item(x, "b.wav", "audiofile");
  show();
  // A category is identified by the address of its entry in the table, so the pointer has to come
  // from the table itself; a copy of the entry would have another address.
  const void *media = &zel::projects::catrefs()[static_cast<size_t>(zel::projects::categoryNamed("media"))];
  ASSERT_TRUE(view->restoreSelection(media, gensym("a.wav")));
  // False tells JUCE that the key was not used, so it can go on to a parent component, even though
  // the item has been removed by then.
  EXPECT_FALSE(view->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
  EXPECT_EQ(itemNames(x, 1), std::vector<std::string>{"b.wav"});
  // The selection went away with the row, which is what makes the backspace below a key press with
  // nothing selected.
  EXPECT_EQ(view->selectedItemRow(), nullptr);
  // Nothing selected: nothing goes.
  EXPECT_FALSE(view->keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey)));
  EXPECT_EQ(itemNames(x, 1), std::vector<std::string>{"b.wav"});
}

TEST_F(ProjectView, RestoringASelectionFindsTheItemRowOfItsOwnCategory) {
  item(x, "a.wav", "audiofile");
  item(x, "b.wav", "audiofile");
  show();
  const auto &table = zel::projects::catrefs();
  const void *media = &table[static_cast<size_t>(zel::projects::categoryNamed("media"))];
  const void *data = &table[static_cast<size_t>(zel::projects::categoryNamed("data"))];
  // b.wav exists but belongs to media. The category and the name both have to match, so the same
  // name asked for under data finds nothing.
  EXPECT_FALSE(view->restoreSelection(data, gensym("b.wav")));
  EXPECT_FALSE(view->restoreSelection(media, gensym("zzz.wav")));
  // Neither failed attempt has selected some other row in place of the one asked for.
  EXPECT_EQ(view->selectedItemRow(), nullptr);
  EXPECT_TRUE(view->restoreSelection(media, gensym("b.wav")));
  ASSERT_NE(view->selectedItemRow(), nullptr);
  EXPECT_EQ(view->selectedItemRow()->item, gensym("b.wav"));
  // A rebuild makes new rows: the old selection is gone with them.
  view->rebuild();
  // This project has no viewBox set. With a box linked to it the selection does come back after a
  // rebuild, as the later test of the box's selection shows.
  EXPECT_EQ(view->selectedItemRow(), nullptr);
}

TEST_F(ProjectView, AClickNearTheLeftEdgeOpensOrClosesARowAndDeleteGoesThroughTheWindow) {
  item(x, "a.wav", "audiofile");
  item(x, "b.wav", "audiofile");
  show();
  // The same header item is checked after each click, so nothing between here and the last
  // isOpen() may rebuild the tree, which would replace its items.
  auto *header = view->rootItem().getSubItem(0);
  ASSERT_NE(header, nullptr);
  ASSERT_TRUE(header->isOpen());
  // Away from the edge: selects the header, stays open.
  // Clicks apart by more than a double-click's time.
  ui::click(view->tree(), {150, 12});
  ui::pump(600);
  EXPECT_TRUE(header->isOpen());
  // The header is row 0, so y 12 is its middle, and the x position decides what a click does: 10
  // toggles the row, 150 selects it.
  ui::click(view->tree(), {10, 12});
  ui::pump(600);
  EXPECT_FALSE(header->isOpen()) << "closed";
  ui::click(view->tree(), {10, 12});
  ui::pump(600);
  EXPECT_TRUE(header->isOpen());
  // Select b.wav with the mouse, then Delete in the window.
  ui::click(view->tree(), {150, 48 + 12});
  ui::pump(600);
  // The click at y 60 falls in row 2: the header, a.wav, then b.wav. The header had to be opened
  // again for that row to be there.
  ASSERT_NE(view->selectedItemRow(), nullptr);
  EXPECT_EQ(view->selectedItemRow()->item, gensym("b.wav"));
  // Sent to the tree, where a real key press arrives after a click, and not to the view's
  // keyPressed() directly. It takes effect if the tree lets the key through to the view.
  ui::keyPress(view->tree(), juce::KeyPress(juce::KeyPress::deleteKey));
  ui::pump(50);
  EXPECT_EQ(itemNames(x, 1), std::vector<std::string>{"a.wav"});
}

// A real box in a patcher, its tree shown on the desktop.
class ProjectViewBox : public ProjectView {
 protected:
  // The order counts: the base makes the project, the box class has to exist before a box can be
  // made, and the box has its model before the view is built on it.
  void SetUp() override {
    ProjectView::SetUp();
    projectview_initclass();
    jdrag_initclass();
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
    b = newobject_sprintf(patcher, "@zelclass projectview @patching_rect 0 0 300 400");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(object_attr_setobj(b, gensym("model"), x), KERR_NONE);
    // Links the project back to the box. This is what lets the project reach the box to remember
    // and restore a selection.
    P(x)->viewBox = b;
    // The kernel object is the t_projectview itself, so the cast gives the view the real box, and
    // the base fixture's plain box takes no part.
    view = std::make_unique<ProjectViewComponent>(reinterpret_cast<t_projectview *>(b), nullptr, x);
    // As a patcher view's component would be.
    reinterpret_cast<t_projectview *>(b)->component = view.get();
    ui::showOnDesktop(*view, {40, 40, 300, 400});
    ui::pump(50);
  }
  // The view goes before the box it was built on. The project's link is cleared before the patcher
  // is freed together with its box, or the project would keep a pointer to freed memory.
  void TearDown() override {
    view.reset();
    P(x)->viewBox = nullptr;
    if (patcher) object_free(patcher);
    ProjectView::TearDown();
  }
  // Gives null when the header or the row does not exist. The pointer holds until the next
  // rebuild, which replaces the rows.
  ProjectItem *row(int header, int index) {
    auto *h = dynamic_cast<ProjectCategoryHeaderItem *>(view->rootItem().getSubItem(header));
    return h ? dynamic_cast<ProjectItem *>(h->getSubItem(index)) : nullptr;
  }
  t_object *patcher = nullptr;
  t_object *b = nullptr;
};

TEST_F(ProjectViewBox, ARebuildDuringADragLeavesTheDragUsable) {
  for (const char *n : {"a.wav", "b.wav", "c.wav"}) item(x, n, "audiofile");
  view->rebuild();
  ASSERT_NE(row(0, 0), nullptr);
  // The drag is described by text, not by a pointer to the row, so it can outlive the row it was
  // started from.
  const juce::String token = row(0, 0)->getDragSourceDescription().toString();
  ASSERT_TRUE(token.isNotEmpty());
  // Asking for the drag description has also set the box's drag role to the kind of the dragged
  // item.
  EXPECT_STREQ(object_attr_getsym(b, gensym("dragrole"))->s_name, "audiofile");
  // The rows go while the drag is under way.
  view->rebuild();
  _jdrag *drag = jdrag_fromstring(token.toRawUTF8());
  ASSERT_NE(drag, nullptr);
  EXPECT_STREQ(jdrag_getitemstring(drag, 0, 0, 512), "a.wav");
  auto *header = dynamic_cast<ProjectCategoryHeaderItem *>(view->rootItem().getSubItem(0));
  // The source component is null, so the header has to recognise the drag from its text alone.
  juce::DragAndDropTarget::SourceDetails details(token, nullptr, {});
  ASSERT_TRUE(header->isInterestedInDragSource(details));
  // The index counts places in the list before the move. In a, b, c place 2 lies just before c, so
  // a.wav ends up between b.wav and c.wav.
  header->itemDropped(details, 2);
  EXPECT_EQ(itemNames(x, 1), (std::vector<std::string>{"b.wav", "a.wav", "c.wav"}));
  EXPECT_EQ(rows(), (std::vector<std::string>{"# Media", "b.wav", "a.wav", "c.wav"}));
}

TEST_F(ProjectViewBox, TheSameFilterTextDoesNotRebuildAndAnotherDoes) {
  for (const char *n : {"kick.wav", "snare.wav"}) item(x, n, "audiofile");
  view->rebuild();
  // Kept for its address alone: if the next attribute change leaves the same pointer in place, the
  // rows were not rebuilt.
  ProjectItem *first = row(0, 0);
  object_attr_setsym(b, gensym("filtertext"), gensym(""));
  EXPECT_EQ(row(0, 0), first) << "the same rows";
  // No rebuild() follows, because setting the attribute on a real box rebuilds the view by itself.
  // The capital letter does not matter to the match.
  object_attr_setsym(b, gensym("filtertext"), gensym("Snare"));
  EXPECT_EQ(rows(), (std::vector<std::string>{"# Media", "snare.wav"}));
  // Not an object: the model stays.
  EXPECT_NE(object_attr_setlong(b, gensym("model"), 5), KERR_NONE);
  EXPECT_EQ(reinterpret_cast<t_projectview *>(b)->model, x);
}

TEST_F(ProjectViewBox, TheBoxAnswersItsSelectionAndSelectsWhatTheProjectRemembers) {
  for (const char *n : {"a.wav", "b.wav"}) item(x, n, "audiofile");
  view->rebuild();
  const void *category = nullptr;
  t_symbol *name = nullptr;
  // The answer is the selected name, with the category and the name also written through the two
  // pointers. With nothing selected the answer is null.
  EXPECT_EQ(object_method(b, gensym("getselection"), &category, &name), nullptr);
  row(0, 1)->setSelected(true, true);
  EXPECT_EQ(object_method(b, gensym("getselection"), &category, &name), gensym("b.wav"));
  EXPECT_EQ(name, gensym("b.wav"));
  // A rebuild asks the project to remember it, and the project selects it again.
  view->rebuild();
  ASSERT_NE(view->selectedItemRow(), nullptr);
  EXPECT_EQ(view->selectedItemRow()->item, gensym("b.wav"));
  object_method(b, gensym("deselect"));
  EXPECT_EQ(view->selectedItemRow(), nullptr);
  // The shared row height.
  t_atom h;
  // The height arrives as a float and is used as a whole number: 30.4 gives rows of 30 pixels.
  atom_setfloat(&h, 30.4);
  object_method_typed(b, gensym("size"), 1, &h, nullptr);
  EXPECT_EQ(row(0, 0)->getItemHeight(), 30);
  // The height is shared beyond this view, so it is put back to 24. The tests that sample pixels
  // count on rows of that height.
  atom_setfloat(&h, 24);
  object_method_typed(b, gensym("size"), 1, &h, nullptr);
}

}  // namespace
}  // namespace zel::test
