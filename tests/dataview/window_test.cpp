// A data view shown in a real patcher view: a box that owns a data view
// puts its component into the box's view with jdataview_patchervis, the
// window shows the rows, and closing the view takes the component out of
// the data view's list.
#include "dataview/DataViewCells.h"
#include "dataview/LabelCustomComponent.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/dataview/dataview_testing.h"
#include "tests/support/json_fixture.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/ui_support.h"
#include "zel/host/method.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/patcherview.h"

namespace zel::test::dataview {
namespace {

// Puts a data view into a real patcher window and checks the components and pixels that come out.
// TableBox is both the owner and the client of the data view: its constructor adds one column and
// four rows, and its methods answer for text, cell kinds, values and painting. A test makes the
// patcher, then the box from JSON, opens a view with show(), hands that view to
// jdataview_patchervis and pumps the message loop before it looks. Closing a view comes back to
// the box as "freepatcherview", which passes it on to jdataview_patcherinvis.
const char *const kFruit[] = {"apple", "banana", "cherry", "dates"};

// A box that shows a table of fruit through its own data view.
struct TableBox {
  // First member, since the tests cast the object made from JSON straight to a TableBox.
  t_jbox box;
  t_object *dataview;
  long freedViews;
  long paintOver;  // answer of "haspaintoverchildren"
  // Entry 2 is not read, because that row always answers 0.7.
  long values[4];  // the cells' numbers, by row
};

// Compares addresses, not letters: a row is the very pointer stored in kFruit, and an equal string
// from elsewhere would not match. An unknown row counts as row 0, so the result can index the
// tables of four below.
long fruitIndex(void *row) {
  for (int i = 0; i < 4; ++i)
    if (row == (void *)kFruit[i]) return i;
  return 0;
}

t_class *tableBoxClass() {
  static t_class *c = [] {
    t_class *k = class_new(
        "dvtablebox", zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
          auto *x = static_cast<TableBox *>(object_alloc(class_findbyname(gensym("box"), s)));
          if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) {
            freeobject(&x->box.ob);
            return nullptr;
          }
          x->box.object = &x->box.ob;
          x->dataview = jdataview_new();
          jdataview_setclient(x->dataview, &x->box.ob);
          // The column and the rows are added between the begin and end calls, so the data view is
          // filled as one step before the box is made ready.
          jdataview_init_nonotify_begin(x->dataview);
          jcolumn_setwidth(jdataview_addcolumn(x->dataview, gensym("name"), nullptr), 120);
          // The string's address is the row handle itself; "getcelltext" casts it back to print
          // the name.
          for (const char *f : kFruit) jdataview_addrow(x->dataview, (void *)f);
          jdataview_init_nonotify_end(x->dataview);
          jbox_ready(&x->box.ob);
          return x;
        }),
        zel::asMethod(+[](TableBox *x) {
          // The data view goes before the box, because the box is its client.
          if (x->dataview) freeobject(x->dataview);
          jbox_free(&x->box.ob);
        }),
        sizeof(TableBox), nullptr, atomtype_gimme, 0);
    jbox_initclass(k, boxflag_drawfirstin);
    class_addmethod(k, zel::asMethod(+[](TableBox *, t_symbol *, void *row, char *buf, long size) {
                      std::snprintf(buf, (size_t)size, "%s", static_cast<const char *>(row));
                    }),
                    "getcelltext", atomtype_cant, 0);
    // Cells: a check box, a number with a unit, a slider and a text.
    class_addmethod(k, zel::asMethod(+[](TableBox *, t_symbol *, void *row, t_atom_long *type, t_atom_long *flags,
                                         t_symbol **) {
                      // Indexed by row. Row 2, cherry, answers type 3 with flags 0x1 | 0x2 = 0x3;
                      // rows 1 and 3 share type 2 and differ only in the 0x80.
                      static const long types[] = {1, 2, 3, 2}, kinds[] = {0, 0x80, 0x1 | 0x2, 0};
                      *type = types[fruitIndex(row)];
                      *flags = kinds[fruitIndex(row)];
                    }),
                    "rowcomp", atomtype_cant, 0);
    // Most rows answer one atom. With values[1] at 10, row 1 answers the two atoms 10 and ms, so
    // the count is raised to 2 after the common 1 has been set.
    class_addmethod(k, zel::asMethod(+[](TableBox *x, t_symbol *, void *row, t_atom_long *count, t_atom *a) {
                      const long i = fruitIndex(row);
                      if (i == 2) atom_setfloat(a, 0.7);
                      else atom_setlong(a, x->values[i]);
                      *count = 1;
                      if (i == 1) atom_setsym(a + 1, gensym("ms")), *count = 2;
                    }),
                    "getcellvalue", atomtype_cant, 0);
    // Custom painting: the cell in red, the table's corner in blue, both
    // through the view's drawing context.
    class_addmethod(k, zel::asMethod(+[](TableBox *, t_object *pv, t_symbol *, void *, long, long, double w, double h) {
                      // Without a drawing context for the view there is nothing to draw on, so the
                      // method leaves at once. The rectangle starts at 0, 0 and takes the cell's
                      // width and height, so it covers the whole cell.
                      t_jgraphics *g = patcherview_get_jgraphics(pv);
                      if (!g) return;
                      jgraphics_set_source_rgba(g, 1, 0, 0, 1);
                      jgraphics_rectangle(g, 0, 0, w, h);
                      jgraphics_fill(g);
                    }),
                    "paintcell", atomtype_cant, 0);
    // The number travels back in the pointer result, so paintOver 1 arrives as a non-null pointer
    // and 0 as null.
    class_addmethod(k, zel::asMethod(+[](TableBox *x) -> void * { return reinterpret_cast<void *>(x->paintOver); }),
                    "haspaintoverchildren", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](TableBox *, t_object *pv) {
                      t_jgraphics *g = patcherview_get_jgraphics(pv);
                      if (!g) return;
                      jgraphics_set_source_rgba(g, 0, 0, 1, 1);
                      // The square covers 0 to 12 in both directions. The test relies on that: the
                      // point 3, 3 lies inside it and 20, 20 outside.
                      jgraphics_rectangle(g, 0, 0, 12, 12);
                      jgraphics_fill(g);
                    }),
                    "performpaintoverchildren", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](TableBox *x, t_object *pv) {
                      // Counted so that a test can tell that the box was told of the closing,
                      // apart from whether the data view dropped its component.
                      ++x->freedViews;
                      jdataview_patcherinvis(x->dataview, pv);
                    }),
                    "freepatcherview", atomtype_cant, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

class InAWindow : public DataViewTest {
 protected:
  void SetUp() override {
    DataViewTest::SetUp();
    jwind_initclass();
    patcherview_initjuce();
    zel::patcherview::patcherview_initclass();
    // Without a fade the boxes stand at full strength at once, so a snapshot shows final colours
    // and does not depend on timing.
    PatcherComponent::s_boxfadetime = 0;
    // The class must be registered before a test reads JSON that names "dvtablebox".
    tableBoxClass();
  }
  void TearDown() override {
    // Views are closed before the patcher they show, and the loop is pumped in between, so work
    // left over from closing runs while the patcher still exists.
    for (t_object *pv : shownViews)
      if (!object_isnogood(pv)) freeobject(pv);
    settle();
    if (patcher) freeobject(patcher);
    DataViewTest::TearDown();
  }
  // Needs patcher to be set, as it is the one argument the new view gets. The view is kept in
  // shownViews so that TearDown closes it even if an ASSERT ends the test early.
  t_object *show() {
    t_atom a;
    atom_setobj(&a, patcher);
    auto *pv = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
    object_method(pv, gensym("vis"));
    shownViews.push_back(pv);
    settle();
    return pv;
  }
  static void settle() { ui::pump(60); }

  t_object *patcher = nullptr;
  std::vector<t_object *> shownViews;
};

TEST_F(InAWindow, TheComponentGoesIntoTheBoxViewAndShowsTheRows) {
  patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  auto *box = reinterpret_cast<TableBox *>(
      newObjectFromJson(patcher, R"({"box":{"zelclass":"dvtablebox","patching_rect":[30,40,200,100]}})"));
  ASSERT_NE(box, nullptr);
  t_object *pv = show();
  t_jdataview *dv = view(box->dataview);
  // The box class has no method that does this when a view opens, so the test makes the call
  // itself.
  jdataview_patchervis(box->dataview, pv, &box->box.ob);
  settle();
  ASSERT_EQ(linklist_getsize(dv->components), 1);
  auto *comp = static_cast<DataViewComponent *>(linklist_getindex(dv->components, 0));
  juce::Component *held = nullptr;
  // Asks the view which component it holds for the box. It must be the very one in the data view's
  // list, not merely one of the same kind.
  object_method(pv, gensym("getcontainedcomponent"), &box->box.ob, &held);
  EXPECT_EQ(held, comp);
  ASSERT_NE(comp->getParentComponent(), nullptr);
  EXPECT_NE(dynamic_cast<BoxComponent *>(comp->getParentComponent()), nullptr);
  EXPECT_TRUE(comp->isShowing());
  // The width and height come from the box's patching_rect, 200 by 100.
  EXPECT_EQ(comp->getWidth(), 200);
  EXPECT_EQ(comp->getHeight(), 100);

  // Selecting through the model shows in the window below the column
  // header: the second row in the selection colour (half its alpha, the
  // table has no keyboard focus), the others alternating from rowcolor2,
  // and the stripes go on below the last row.
  jdataview_selectrow(box->dataview, (void *)kFruit[1], 1);
  // The selection was changed through the model, so a repaint and a pump are needed before the
  // snapshot can show it.
  comp->repaint();
  settle();
  juce::Component *top = comp->getTopLevelComponent();
  ui::saveSnapshotIfAsked(*top, "dataview_in_a_box");
  const juce::Image shot = ui::snapshot(*comp);
  const auto colour = [](const t_jrgba &c) {
    return juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha);
  };
  const int header = (int)dv->columnheaderheight;
  EXPECT_EQ(comp->getTable()->getRowHeight(), 18);
  // The middle of row n lies at header + n * 18 + 9, so row 1 is read at header + 27. At x 100 the
  // point is still inside the column of 120 and right of the short names.
  const juce::Colour selected = shot.getPixelAt(100, header + 18 + 9);
  // The margin of 0.02 allows for rounding to 8 bits a channel, where one step is about 0.004.
  EXPECT_NEAR(selected.getFloatAlpha(), colour(dv->selectcolor).getFloatAlpha() / 2, 0.02);
  EXPECT_NEAR(selected.getFloatRed(), colour(dv->selectcolor).getFloatRed(), 0.02);
  EXPECT_NEAR(selected.getFloatBlue(), colour(dv->selectcolor).getFloatBlue(), 0.02);
  EXPECT_EQ(shot.getPixelAt(100, header + 9).getARGB(), colour(dv->rowcolor2).getARGB());
  EXPECT_EQ(shot.getPixelAt(100, header + 2 * 18 + 9).getARGB(), colour(dv->rowcolor2).getARGB());
  EXPECT_EQ(shot.getPixelAt(100, header + 3 * 18 + 9).getARGB(), colour(dv->rowcolor1).getARGB()) << "odd rows";
  // Four rows of 18 end at header + 72, so this point is 3 pixels below them, in what would be row
  // 4, an even one.
  EXPECT_EQ(shot.getPixelAt(100, header + 4 * 18 + 3).getARGB(), colour(dv->rowcolor2).getARGB()) << "below the rows";
  // Some text is drawn at the left of each row.
  bool inked = false;
  // Searches the left part of row 0 for one pixel that differs from the bare background at x 100.
  // This holds for any font, as no exact glyph shape is expected.
  for (int x = 4; x < 60 && !inked; ++x)
    for (int y = header + 2; y < header + 16 && !inked; ++y) inked = shot.getPixelAt(x, y) != shot.getPixelAt(100, header + 9);
  EXPECT_TRUE(inked);

  // Closing the view frees the component, and the data view forgets it.
  freeobject(pv);
  // The view is gone, so its pointer must not stay for TearDown.
  shownViews.clear();
  settle();
  EXPECT_EQ(box->freedViews, 1);
  EXPECT_EQ(linklist_getsize(dv->components), 0);
}

TEST_F(InAWindow, CellsCustomPaintingAndPaintingOverTheTable) {
  patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  auto *box = reinterpret_cast<TableBox *>(
      newObjectFromJson(patcher, R"({"box":{"zelclass":"dvtablebox","patching_rect":[30,40,360,120]}})"));
  ASSERT_NE(box, nullptr);
  // Set before the view opens, so the first cells built already have these values.
  box->values[0] = 1;
  box->values[1] = 10;
  t_object *dvo = box->dataview;
  t_jcolumn *cells = jdataview_addcolumn(dvo, gensym("cells"), nullptr);
  // With the first column the widths come to 120 + 140 + 60 = 320, which fits the box's 360, so
  // the painted column is in sight without scrolling.
  jcolumn_setwidth(cells, 140);
  jcolumn_setrowcomponentmsg(cells, gensym("rowcomp"));
  t_jcolumn *painted = jdataview_addcolumn(dvo, gensym("painted"), nullptr);
  jcolumn_setwidth(painted, 60);
  jcolumn_setcustompaint(painted, gensym("paintcell"));
  box->paintOver = 1;
  t_object *pv = show();
  jdataview_patchervis(dvo, pv, &box->box.ob);
  settle();
  auto *comp = static_cast<DataViewComponent *>(linklist_getindex(view(dvo)->components, 0));
  // The cells are looked up one by one below, so the table has to take in its rows and columns
  // first.
  comp->getTable()->updateContent();
  comp->repaint();
  settle();
  ui::saveSnapshotIfAsked(*comp->getTopLevelComponent(), "dataview_cells");
  t_jdv_section *s = static_cast<t_jdv_section *>(linklist_getindex(view(dvo)->sections, 0));
  EXPECT_NE(dynamic_cast<CheckBoxCustomComponent *>(comp->getSectionCellComponent(s, cells->id, 0)), nullptr);
  auto *unit = dynamic_cast<LabelCustomComponent *>(comp->getSectionCellComponent(s, cells->id, 1));
  ASSERT_NE(unit, nullptr);
  // The label holds the number alone, although the client answered 10 and ms.
  EXPECT_EQ(unit->getLabel().getText(), "10");
  EXPECT_NE(dynamic_cast<SliderCustomComponent *>(comp->getSectionCellComponent(s, cells->id, 2)), nullptr);

  const juce::Image shot = ui::snapshot(*comp);
  const auto cell = comp->getTable()->getCellPosition(painted->id, 1, true);
  // The cell's place is given relative to the table, while the snapshot is of the whole component,
  // header included, so the point has to be converted.
  const auto at = comp->getLocalPoint(comp->getTable(), cell.getCentre());
  EXPECT_EQ(shot.getPixelAt(at.x, at.y), juce::Colours::red) << "the client painted the cell";
  EXPECT_EQ(shot.getPixelAt(3, 3), juce::Colours::blue) << "and over the table";
  EXPECT_NE(shot.getPixelAt(20, 20), juce::Colours::blue);
  // Only the box's answer changes. The square disappears after a repaint, which shows that the
  // answer is asked for again and not kept from the first paint.
  box->paintOver = 0;
  comp->repaint();
  settle();
  EXPECT_NE(ui::snapshot(*comp).getPixelAt(3, 3), juce::Colours::blue);
}

TEST_F(InAWindow, TwoViewsGetOneComponentEach) {
  patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  auto *box = reinterpret_cast<TableBox *>(
      newObjectFromJson(patcher, R"({"box":{"zelclass":"dvtablebox","patching_rect":[10,10,150,80]}})"));
  ASSERT_NE(box, nullptr);
  t_object *one = show(), *two = show();
  jdataview_patchervis(box->dataview, one, &box->box.ob);
  jdataview_patchervis(box->dataview, two, &box->box.ob);
  settle();
  t_jdataview *dv = view(box->dataview);
  ASSERT_EQ(linklist_getsize(dv->components), 2);
  // The selection is made through the second view only. That is why the last check, which names no
  // view, can count 1 only if it looks at what is left after the first view is closed.
  jdataview_selectcellinview(box->dataview, two, gensym("name"), (void *)kFruit[2]);
  EXPECT_EQ(jdataview_selectedrowcountforview(box->dataview, two), 1);
  freeobject(one);
  // Takes out the first entry, which is the view just freed, so that TearDown closes only the
  // second.
  shownViews.erase(shownViews.begin());
  settle();
  EXPECT_EQ(linklist_getsize(dv->components), 1);
  EXPECT_EQ(jdataview_selectedrowcount(box->dataview), 1) << "the first component is now the second view's";
}

}  // namespace
}  // namespace zel::test::dataview
