// The program's text field layout (JUCE fonts over Liberation Sans) gives a
// box plausible sizes: a short text fits on one line of about a line's
// height, a narrow box wraps it, and fitting sets the box's rectangle.

#include <gtest/gtest.h>

#include "app/leastforms.h"
#include "app/zelapp_interfaces.h"
#include "tests/patcher/jbox_testing.h"

namespace {

using zel::test::BoxTest;

class JboxTextfield : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    set_textfield_interface(&table_);
  }
  void TearDown() override {
    set_textfield_interface(nullptr);
    BoxTest::TearDown();
  }
  struct Measure {
    double width, height;
    long lines;
    double minwidth, minheight;
  };
  static Measure measure(t_object *x, double width) {
    Measure m{width, 100, 0, 0, 0};
    interface_textfield_getlayoutinfo(B(x)->textfield, 1, &m.width, &m.height, &m.lines, &m.minwidth, &m.minheight);
    return m;
  }
  zelapp_textfield table_;
};

TEST_F(JboxTextfield, AShortTextFitsOnOneLineAndANarrowBoxWrapsIt) {
  t_object *p = empty();
  t_object *x = box(p, boxflag_textfield, R"("text":"hello world","fontname":"Arial","fontsize":12)");
  const Measure wide = measure(x, 1000);
  EXPECT_EQ(wide.lines, 1);
  EXPECT_GT(wide.width, 50);
  EXPECT_LT(wide.width, 110);
  EXPECT_GT(wide.height, 14);
  EXPECT_LT(wide.height, 30);
  EXPECT_GT(wide.minwidth, 0);
  const Measure narrow = measure(x, 50);
  EXPECT_EQ(narrow.lines, 2);
  EXPECT_GT(narrow.height, wide.height);
  object_attr_setfloat(x, gensym("fontsize"), 24);
  EXPECT_GT(measure(x, 1000).width, wide.width * 1.6);
}

TEST_F(JboxTextfield, FittingSetsTheBoxToItsText) {
  t_object *p = shown();
  t_object *x = box(p, boxflag_textfield | boxflag_fixwidth,
                    R"("text":"a text of some length","patching_rect":[10,10,300,20])");
  // A method of atoms: called with none, it fits the patching rectangle.
  object_method_typed(x, gensym("bfixwidth"), 0, nullptr, nullptr);
  const auto r = rect(x, "patching_rect");
  EXPECT_EQ(r[0], 10);
  EXPECT_LT(r[2], 200);
  EXPECT_GT(r[2], 60);
  EXPECT_EQ(r[3], measure(x, r[2]).height);
}

TEST_F(JboxTextfield, FontsReportTheirHeightToPointRatio) {
  zelapp_jfont fonts;
  set_jfont_interface(&fonts);
  void *font = interface_jfont_create("Arial", 0, 0, 12);
  ASSERT_NE(font, nullptr);
  const double ratio = interface_jfont_get_heighttocharheightratio(font);
  EXPECT_GT(ratio, 1.0);
  EXPECT_LT(ratio, 2.0);
  interface_jfont_destroy(font);
  set_jfont_interface(nullptr);
}

}  // namespace
