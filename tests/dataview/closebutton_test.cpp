// The close button box: its default size, the component each view gets,
// clicks reaching the attached objects, and the colours it paints.
#include "dataview/closebutton.h"
#include "tests/dataview/uiboxes_testing.h"
#include "tests/support/ui_support.h"
#include "zel/jbox.h"

namespace zel::test::dataview {
namespace {

using CloseButtonBox = UiBoxesTest;

// The user brings the button's window to the front: an inactive window
// takes its first click only to become active.
void activateWindow(juce::Component &c) {
  c.getTopLevelComponent()->toFront(true);
  ui::setInputFocus(ui::xWindowOf(c));
  ui::pump(100);
}

CloseButtonBoxComponent *buttonIn(BoxComponent *v) {
  if (!v) return nullptr;
  for (juce::Component *c : v->getChildren())
    if (auto *b = dynamic_cast<CloseButtonBoxComponent *>(c)) return b;
  return nullptr;
}

TEST_F(CloseButtonBox, ANewBoxIs13By13AndAClickAnywhereInItsSquareTellsTheClientsOnce) {
  t_object *b = box(R"({"zelclass":"closebutton"})");
  ASSERT_NE(b, nullptr);
  t_rect r{};
  jbox_get_patching_rect(b, &r);
  EXPECT_EQ(r.width, 13);
  EXPECT_EQ(r.height, 13);
  listen(b);
  t_object *pv = show();
  CloseButtonBoxComponent *button = buttonIn(boxView(pv, b));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->getWidth(), 13);
  EXPECT_FALSE(button->getWantsKeyboardFocus());
  // A corner of the square lies outside the circle.
  ui::click(*button, {1, 1});
  settle();
  EXPECT_EQ(heard(), std::vector<std::string>{"mousedown"});
  ui::click(*button, {6, 6});
  settle();
  EXPECT_EQ(heardCount("mousedown"), 2);
}

TEST_F(CloseButtonBox, SettingTheFillRepaintsTheCircleWithComponentsAboveOneAsOne) {
  t_object *b = box(R"({"zelclass":"closebutton","patching_rect":[20,20,40,40]})");
  ASSERT_NE(b, nullptr);
  t_object *pv = show();
  CloseButtonBoxComponent *button = buttonIn(boxView(pv, b));
  ASSERT_NE(button, nullptr);
  // Away from the cross, inside the circle.
  const auto fillAt = [&] { return ui::snapshot(*button).getPixelAt(20, 8); };
  const auto *cb = reinterpret_cast<t_closebutton *>(b);
  EXPECT_TRUE(near(fillAt(), juce::Colour::fromFloatRGBA((float)cb->bgcolor.red, (float)cb->bgcolor.green,
                                                         (float)cb->bgcolor.blue, (float)cb->bgcolor.alpha)))
      << "the theme's fill at first";
  const double colour[4] = {2.0, 0.0, 0.5, 1.0};
  object_attr_setdouble_array(b, gensym("bgcolor"), 4, colour);
  settle();
  EXPECT_TRUE(near(fillAt(), juce::Colour(255, 0, 128)));
  EXPECT_EQ(ui::snapshot(*button).getPixelAt(1, 1).getAlpha(), 0) << "the corner stays clear";
  const double cross[4] = {0, 1, 0, 1};
  object_attr_setdouble_array(b, gensym("color"), 4, cross);
  settle();
  EXPECT_TRUE(near(ui::snapshot(*button).getPixelAt(20, 20), juce::Colour(0, 255, 0), 60)) << "the cross's centre";
}

TEST_F(CloseButtonBox, TwoViewsHaveTwoComponentsAndBothTakeClicks) {
  t_object *b = box(R"({"zelclass":"closebutton","patching_rect":[10,10,13,13]})");
  ASSERT_NE(b, nullptr);
  listen(b);
  t_object *one = show(), *two = show();
  CloseButtonBoxComponent *first = buttonIn(boxView(one, b)), *second = buttonIn(boxView(two, b));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(reinterpret_cast<t_closebutton *>(b)->component, second) << "the box keeps the latest";
  ui::click(*first, {6, 6});
  settle();
  EXPECT_EQ(heardCount("mousedown"), 1) << "the first view's";
  activateWindow(*second);
  ui::click(*second, {6, 6});
  settle();
  EXPECT_EQ(heardCount("mousedown"), 2) << "the second view's";
  // The second view goes with its button; the first still works.
  closeView(two);
  activateWindow(*first);
  ui::click(*first, {6, 6});
  settle();
  EXPECT_EQ(heardCount("mousedown"), 3);
}

TEST_F(CloseButtonBox, NoBoxWithoutADictionary) {
  EXPECT_EQ(object_new_typed(gensym("box"), gensym("closebutton"), 0, nullptr), nullptr);
}

}  // namespace
}  // namespace zel::test::dataview
