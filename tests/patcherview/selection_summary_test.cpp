// The selection summary the menus read and the colour of the selection.
#include "tests/patcherview/canvas_testing.h"
#include "zel/jpatchline.h"

namespace zel::test::canvas {
namespace {

class SelectionSummary : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    p_ = patcher();
  }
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
  static void setMidpoints(t_object *cord, std::vector<double> xy) {
    std::vector<t_atom> a(xy.size());
    for (size_t i = 0; i < xy.size(); ++i) atom_setfloat(&a[i], xy[i]);
    object_attr_setvalueof(cord, gensym("midpoints"), (long)a.size(), a.data());
  }
  t_object *p_;
};

TEST_F(SelectionSummary, AMixedSelectionFillsEveryEntry) {
  t_object *a = box(p_, 10, 10, 40, 20, R"(,"hidden":1,"ignoreclick":1,"background":1,"presentation":1)");
  t_object *b = box(p_, 80, 10, 40, 20);
  t_object *sub = boxOfClass(p_, "newobj", 150, 10, 40, 20, R"(,"text":"p")");
  t_object *x = placeholder(p_, 10, 100), *y = placeholder(p_, 10, 200), *z = placeholder(p_, 100, 200);
  t_object *c1 = connect(p_, x, y), *c2 = connect(p_, x, z);
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(object_classname(jbox_get_object(sub)), gensym("jpatcher"));
  object_attr_setlong(c1, gensym("hidden"), 1);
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
  t_pvselinfo info{};
  canvas().menu_selectioninfo(&info);
  EXPECT_EQ(info.oneclass, 0) << "nothing selected";
  select({a, b});
  canvas().menu_selectioninfo(&info);
  EXPECT_EQ(info.oneclass, 1);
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
  EXPECT_FALSE(canvas().getColorOfSelection(&colour));
  select({x});
  selectCords({c});
  ASSERT_TRUE(canvas().getColorOfSelection(&colour));
  EXPECT_EQ(colour.red, 0);
  EXPECT_EQ(colour.green, 1);
  EXPECT_EQ(colour.blue, 0);
}

}  // namespace
}  // namespace zel::test::canvas
