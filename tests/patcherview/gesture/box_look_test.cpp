// How boxes look on the canvas of a shown patcher: a box whose class is
// missing stands out in the placeholder colour, a message box shows the
// theme's message-box fill, and an ordinary object box neither.
#include <algorithm>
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

// A user-interface box whose class is missing is hatched in the
// placeholder colour and names its class.
TEST_F(BoxLook, AMissingUserInterfaceClassIsHatchedInThePlaceholderColour) {
  const t_jrgba bogus = theme("object_bogus_color");
  ASSERT_GE(bogus.red, 0);
  patcher();
  t_object *b = newObjectFromJson(patcher_, R"({"box":{"zelclass":"nosuchui","patching_rect":[40,40,120,60]}})");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(object_classname(b), gensym("juibogus"));
  show(true);
  const juce::Image img = shot();
  const juce::Colour canvasColour = at(img, 300, 300);
  // The hatching: the placeholder colour at alpha 0.6 over the canvas.
  const t_jrgba hatch{0.6 * bogus.red + 0.4 * canvasColour.getFloatRed(),
                      0.6 * bogus.green + 0.4 * canvasColour.getFloatGreen(),
                      0.6 * bogus.blue + 0.4 * canvasColour.getFloatBlue(), 1};
  bool hatched = false;
  for (int x = 45; x < 155 && !hatched; ++x)
    for (int y = 45; y < 95 && !hatched; ++y) hatched = near(at(img, x, y), hatch);
  EXPECT_TRUE(hatched);
  EXPECT_FALSE(near(at(img, 300, 300), hatch)) << "the empty canvas is not";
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
  // The text "3" is drawn in the theme's message-box text colour: a pure
  // red for the test, which nothing else on the canvas is.
  t_jrgba was{}, off{};
  jcolor_getcolor(gensym("messagebox_text"), &was, &off);
  const t_jrgba red{1, 0, 0, 1};
  ASSERT_EQ(jcolor_setcolor(gensym("messagebox_text"), &red, &red), KERR_NONE);
  viewOf(m)->repaint();
  ui::pump(20);
  const juce::Image redText = shot();
  jcolor_setcolor(gensym("messagebox_text"), &was, &off);
  auto reddest = [&](double x0, double y0) {
    float most = 0;
    for (int x = 0; x < 30; ++x)
      for (int y = 0; y < 20; ++y) {
        const juce::Colour c = at(redText, x0 + x, y0 + y);
        most = std::max(most, c.getFloatRed() - std::max(c.getFloatGreen(), c.getFloatBlue()));
      }
    return most;
  };
  EXPECT_GT(reddest(41, 41), 0.5f) << "the message box's text";
  EXPECT_LT(reddest(41, 101), 0.1f) << "an object box's text keeps its own colour";
}

}  // namespace
}  // namespace zel::test::gesture
