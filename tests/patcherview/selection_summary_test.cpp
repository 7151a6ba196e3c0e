// The selection summary the menus read and the colour of the selection.
#include <algorithm>

#include "tests/patcherview/canvas_testing.h"
#include "zel/jpatchline.h"
#include "zel/style.h"

namespace zel::test::canvas {
namespace {

// A box whose colour attribute is named by "colorattrname", with "rimcolor"
// and "bodycolor", the latter being what its style calls "color".
struct TintedBox {
  // The box comes first in the struct, so a pointer to the allocated object serves as a pointer to
  // its box too.
  t_jbox box;
  t_symbol *colorattrname;
  // Each count holds the number of values in the array after it. The array attributes registered
  // below read it by offset.
  long rimcount;
  double rim[4];
  long bodycount;
  double body[4];
};

// Registers the class on the first call and returns the same class on later ones, because the
// initialiser of a static local runs once. Call it before making a "cvtinted" box.
t_class *tintedBoxClass() {
  static t_class *c = [] {
    t_class *k = class_new(
        "cvtinted", zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
          auto *x = static_cast<TintedBox *>(object_alloc(class_findbyname(gensym("box"), s)));
          // A box that fails to initialise is freed here, and the null return tells the maker that
          // there is none.
          if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) {
            freeobject(&x->box.ob);
            return nullptr;
          }
          // Both colours get four components. Rim is red and body is blue, so the colour read back
          // tells which of the two attributes it came from.
          x->rimcount = x->bodycount = 4;
          const double rim[4] = {1, 0, 0, 1}, body[4] = {0, 0, 1, 1};
          std::copy(rim, rim + 4, x->rim);
          std::copy(body, body + 4, x->body);
          x->colorattrname = gensym("rimcolor");
          x->box.object = &x->box.ob;
          jbox_ready(&x->box.ob);
          return x;
        }),
        zel::asMethod(+[](TintedBox *x) { jbox_free(&x->box.ob); }), sizeof(TintedBox), nullptr, atomtype_gimme, 0);
    jbox_initclass(k, boxflag_drawfirstin);
    class_addattr(k, attr_offset_new("colorattrname", gensym("symbol"), 0, nullptr, nullptr,
                                     offsetof(TintedBox, colorattrname)));
    class_addattr(k, attr_offset_array_new("rimcolor", gensym("float64"), 4, 0, nullptr, nullptr,
                                           offsetof(TintedBox, rimcount), offsetof(TintedBox, rim)));
    class_addattr(k, attr_offset_array_new("bodycolor", gensym("float64"), 4, 0, nullptr, nullptr,
                                           offsetof(TintedBox, bodycount), offsetof(TintedBox, body)));
    // This mapping is what the fallback uses: the style's "color" leads to "bodycolor" on this
    // class.
    class_attr_stylemap(k, "bodycolor", "color");
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

class SelectionSummary : public CanvasTest {
 protected:
  // Only the patcher exists after this. Tests add boxes and cords, then call show() to open the
  // view on them.
  void SetUp() override {
    CanvasTest::SetUp();
    p_ = patcher();
  }
  // Unlocks the view before anything is selected, since locking empties both selections, and
  // settles so that the boxes and cords have their views.
  void show() {
    view(p_);
    setLong("locked", 0);
    settle();
  }
  void selectCords(std::vector<t_object *> cords) {
    std::vector<t_atom> a;
    for (t_object *c : cords) a.push_back(obj(c));
    canvas().setSelectedLines((long)a.size(), a.data());
  }
  // The list is flat, with x and y in turn: {10, 150} is one midpoint.
  static void setMidpoints(t_object *cord, std::vector<double> xy) {
    std::vector<t_atom> a(xy.size());
    for (size_t i = 0; i < xy.size(); ++i) atom_setfloat(&a[i], xy[i]);
    object_attr_setvalueof(cord, gensym("midpoints"), (long)a.size(), a.data());
  }
  t_object *p_;
};

TEST_F(SelectionSummary, AMixedSelectionFillsEveryEntry) {
  // The first box carries all four flags and the second carries none, so an expected 1 below can't
  // come from counting every box.
  t_object *a = box(p_, 10, 10, 40, 20, R"(,"hidden":1,"ignoreclick":1,"background":1,"presentation":1)");
  t_object *b = box(p_, 80, 10, 40, 20);
  t_object *sub = boxOfClass(p_, "newobj", 150, 10, 40, 20, R"(,"text":"p")");
  t_object *x = placeholder(p_, 10, 100), *y = placeholder(p_, 10, 200), *z = placeholder(p_, 100, 200);
  t_object *c1 = connect(p_, x, y), *c2 = connect(p_, x, z);
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(object_classname(jbox_get_object(sub)), gensym("jpatcher"));
  object_attr_setlong(c1, gensym("hidden"), 1);
  // A single midpoint is enough to make this cord count in cornerlines, while the other cord has
  // none.
  setMidpoints(c1, {10, 150});
  jpatchline_set_disabled(c2, 1);
  show();
  select({a, b, sub});
  selectCords({c1, c2});
  t_pvselinfo info{};
  canvas().menu_selectioninfo(&info);
  EXPECT_EQ(info.boxes, 3);
  EXPECT_EQ(info.lines, 2);
  EXPECT_EQ(info.hiddenboxes, 1);
  EXPECT_EQ(info.hiddenlines, 1);
  // Of the three boxes only the first has "ignoreclick", which leaves 3 - 1 = 2.
  EXPECT_EQ(info.clickableboxes, 2);
  EXPECT_EQ(info.settableignoreclickboxes, 1);
  EXPECT_EQ(info.backgroundboxes, 1);
  EXPECT_EQ(info.presentationboxes, 1);
  EXPECT_EQ(info.subpatcherboxes, 1);
  EXPECT_EQ(info.cornerlines, 1);
  EXPECT_EQ(info.disabledlines, 1);
  EXPECT_EQ(info.signallines, 0);
  EXPECT_EQ(info.tappedlines, 0);
  EXPECT_EQ(info.flaggedtaplines, 0);
  EXPECT_EQ(info.oneclass, 0) << "a subpatcher among test boxes";
  EXPECT_EQ(info.editing, 0);
  // The subpatcher box fixes its width and opens on a double click; no
  // box here has a readable colour, nor answers "info".
  EXPECT_EQ(info.fixwidthboxes, 1);
  EXPECT_EQ(info.dblclickboxes, 1);
  EXPECT_EQ(info.styledcolorboxes, 3);
  EXPECT_EQ(info.infoboxes, 0);
}

TEST_F(SelectionSummary, OneClassIsSetForBoxesOfOneClassAndForCordsAlone) {
  t_object *a = box(p_, 10, 10, 40, 20), *b = box(p_, 80, 10, 40, 20);
  t_object *x = placeholder(p_, 10, 100), *y = placeholder(p_, 10, 200);
  t_object *c = connect(p_, x, y);
  show();
  // The same struct serves all three calls. The last one expects no boxes after two were selected
  // for the call before, so a count left over from that call would fail.
  t_pvselinfo info{};
  canvas().menu_selectioninfo(&info);
  EXPECT_EQ(info.oneclass, 0) << "nothing selected";
  select({a, b});
  canvas().menu_selectioninfo(&info);
  EXPECT_EQ(info.oneclass, 1);
  // Boxes and cords are selected in separate sets, so choosing a cord would leave the two boxes
  // selected. They have to be dropped first for the cord to stand alone.
  select({});
  selectCords({c});
  canvas().menu_selectioninfo(&info);
  EXPECT_EQ(info.oneclass, 1);
  EXPECT_EQ(info.boxes, 0);
}

TEST_F(SelectionSummary, TheColourOfBoxesAndCordsIsTheFirstCordsColour) {
  t_object *x = placeholder(p_, 10, 100), *y = placeholder(p_, 10, 200);
  t_object *c = connect(p_, x, y);
  const t_jrgba green{0, 1, 0, 1};
  ASSERT_EQ(jpatchline_set_color(c, &green), KERR_NONE);
  show();
  t_jrgba colour{};
  // With nothing selected there is no colour to give, and the call says so by returning false.
  EXPECT_FALSE(canvas().getColorOfSelection(&colour));
  // The box is selected before the cord, yet the cord's green is expected, so the order of
  // selecting does not decide.
  select({x});
  selectCords({c});
  ASSERT_TRUE(canvas().getColorOfSelection(&colour));
  EXPECT_EQ(colour.red, 0);
  EXPECT_EQ(colour.green, 1);
  EXPECT_EQ(colour.blue, 0);
}

// The colour comes from the attribute "colorattrname" names; when that
// cannot be read, from the attribute the style maps "color" to.
TEST_F(SelectionSummary, TheColourFallsBackToTheStyleMappingWhenTheNamedAttributeFails) {
  tintedBoxClass();
  struct Row {
    const char *named;
    // The first row names a readable colour and gets the red rim. The second names no attribute at
    // all. The third names an attribute that exists but holds a symbol, not four numbers. Both of
    // the latter end at the blue body colour.
    t_jrgba expected;
  } rows[] = {{"rimcolor", {1, 0, 0, 1}}, {"nosuchcolour", {0, 0, 1, 1}}, {"colorattrname", {0, 0, 1, 1}}};
  t_object *x = boxOfClass(p_, "cvtinted", 10, 100, 40, 20);
  ASSERT_NE(x, nullptr);
  show();
  select({x});
  for (const Row &row : rows) {
    SCOPED_TRACE(row.named);
    ASSERT_EQ(object_attr_setsym(x, gensym("colorattrname"), gensym(row.named)), KERR_NONE);
    // The start value of -1 lies outside every expected colour, so a component that the call
    // leaves unwritten fails the comparison.
    t_jrgba colour{-1, -1, -1, -1};
    ASSERT_TRUE(canvas().getColorOfSelection(&colour));
    EXPECT_EQ(colour.red, row.expected.red);
    EXPECT_EQ(colour.green, row.expected.green);
    EXPECT_EQ(colour.blue, row.expected.blue);
    EXPECT_EQ(colour.alpha, row.expected.alpha);
  }
}

}  // namespace
}  // namespace zel::test::canvas
