// How boxes look on the canvas of a shown patcher: a box whose class is
// missing stands out in the placeholder colour, a message box shows the
// theme's message-box fill, and an ordinary object box neither.
#include <cmath>
#include <string>

#include "objects/message/internals.h"
#include "tests/patcherview/gesture/gesture_testing.h"
#include "tests/patcherview/gesture/program_text.h"
#include "tests/support/json_fixture.h"
#include "tests/support/scratch_kernel.h"
#include "zel/jcolor.h"

namespace zel::test::gesture {
namespace {

class BoxLook : public GestureTest {
 protected:
  void SetUp() override {
    GestureTest::SetUp();
    text_ = std::make_unique<ProgramText>();
    zel_internals_init();
    ASSERT_TRUE(loadProgramColours());
  }
  void TearDown() override {
    GestureTest::TearDown();
    text_.reset();
  }
  t_object *boxAt(const std::string &zelclass, const std::string &text, int x, int y, int w, int h) {
    if (!patcher_) patcher();
    return newObjectFromJson(patcher_, R"({"box":{"zelclass":")" + zelclass + R"(","text":")" + text +
                                           R"(","patching_rect":[)" + std::to_string(x) + "," + std::to_string(y) +
                                           "," + std::to_string(w) + "," + std::to_string(h) + "]}}");
  }
  // The canvas as it shows, boxes and all.
  juce::Image shot() { return canvas().createComponentSnapshot(canvas().getLocalBounds(), true, 1.0f); }
  // The colour of the picture at a patcher point.
  juce::Colour at(const juce::Image &img, double x, double y) {
    const auto p = canvas().getLocalPoint(&content(), px(x, y));
    return img.getPixelAt(p.x, p.y);
  }
  static t_jrgba theme(const char *id) {
    t_jrgba c{-1, -1, -1, -1};
    jcolor_getcolor(gensym(id), &c, nullptr);
    return c;
  }
  static bool near(juce::Colour c, const t_jrgba &want) {
    return std::abs(c.getFloatRed() - want.red) < 0.03 && std::abs(c.getFloatGreen() - want.green) < 0.03 &&
           std::abs(c.getFloatBlue() - want.blue) < 0.03;
  }
  static std::string text(juce::Colour c) { return c.toDisplayString(true).toStdString(); }
  std::unique_ptr<ProgramText> text_;
};

TEST_F(BoxLook, APlaceholderIsFilledInThePlaceholderColourAndAWorkingBoxIsNot) {
  const t_jrgba bogus = theme("object_bogus_color");
  ASSERT_GE(bogus.red, 0);
  struct Case {
    const char *text;
    bool placeholder;
  };
  const Case cases[] = {{"foo 1 2", true}, {"+ 1", false}, {"nosuchclass", true}, {"print", false}};
  int y = 30;
  std::vector<t_object *> boxes;
  for (const Case &c : cases) {
    boxes.push_back(boxAt("newobj", c.text, 40, y, 120, 22));
    y += 50;
  }
  show(true);
  const juce::Image img = shot();
  y = 30;
  for (size_t i = 0; i < std::size(cases); ++i, y += 50) {
    SCOPED_TRACE(cases[i].text);
    ASSERT_NE(boxes[i], nullptr);
    EXPECT_EQ(jbox_get_bogus(boxes[i]) != 0, cases[i].placeholder);
    // Right of the text, inside the box: the fill.
    const juce::Colour fill = at(img, 140, y + 11);
    EXPECT_EQ(near(fill, bogus), cases[i].placeholder) << text(fill);
  }
}

TEST_F(BoxLook, AMessageBoxShowsTheThemesMessageBoxFillAndItsText) {
  const t_jrgba fill = theme("messagebox_fill");
  ASSERT_GE(fill.red, 0);
  t_object *m = boxAt("message", "3", 40, 40, 80, 22);
  t_object *o = boxAt("newobj", "+ 5", 40, 100, 80, 22);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(object_classname(m), gensym("message"));
  show(true);
  const juce::Image img = shot();
  EXPECT_TRUE(near(at(img, 100, 51), fill)) << text(at(img, 100, 51));
  EXPECT_FALSE(near(at(img, 100, 111), fill)) << text(at(img, 100, 111));
  // The text "3" is drawn in the theme's message-box text colour, darker
  // than the fill somewhere near the left edge.
  const t_jrgba ink = theme("messagebox_text");
  bool inked = false;
  for (int x = 42; x < 60 && !inked; ++x)
    for (int yy = 44; yy < 58 && !inked; ++yy) inked = near(at(img, x, yy), ink);
  EXPECT_TRUE(inked);
}

}  // namespace
}  // namespace zel::test::gesture
