// A patcher file opened through the loader and shown by its view, then
// edited through its window's peer as a person would: a box selected and
// dragged with its cord, a new box placed, and a cord drawn to it; each
// gesture is one undo step.
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "objects/message/internals.h"
#include "patcher/jbox_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "tests/patcherview/gesture/gesture_testing.h"
#include "tests/patcherview/gesture/program_text.h"
#include "uikit/ZelTopLevelWindow.h"
#include "zel/jpatcher.h"
#include "zel/jpatchline.h"
#include "zel/loader.h"
#include "zel/path.h"

namespace zel::test::gesture {
namespace {

namespace nb = zel::patcherview::neighbours;

class EndToEnd : public GestureTest {
 protected:
  void SetUp() override {
    GestureTest::SetUp();
    // The built-in classes and the program's text measuring, so that a
    // typed object box holds a real object of its text's size.
    zel_internals_init();
    text_ = std::make_unique<ProgramText>();
  }
  void TearDown() override {
    GestureTest::TearDown();
    text_.reset();
  }
  std::unique_ptr<ProgramText> text_;
  t_object *load(const char *file) {
    const char *fixtures = std::getenv("ZEL_TEST_FIXTURES");
    const std::string full = std::string(fixtures ? fixtures : "tests/fixtures") + "/patchers/" + file;
    short path = 0;
    char name[MAX_FILENAME_CHARS] = "";
    if (path_frompathname(full.c_str(), &path, name) != 0) return nullptr;
    return static_cast<t_object *>(fileload(name, path));
  }
  std::vector<ZelTopLevelWindow *> windowsOfView() {
    std::vector<ZelTopLevelWindow *> out;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
      if (auto *w = dynamic_cast<ZelTopLevelWindow *>(juce::Desktop::getInstance().getComponent(i)))
        if (w->getOwner() == viewObject()) out.push_back(w);
    return out;
  }
  // The box view's bounds in the content component, less its 7-unit margin.
  juce::Rectangle<int> shownRect(t_object *b) {
    BoxComponent *v = viewOf(b);
    auto r = content().getLocalArea(v, v->getLocalBounds());
    return r.reduced(7);
  }
  std::vector<std::string> undoNames() {
    std::vector<std::string> names;
    while (jpatchercontroller_canundo(controller())) {
      names.push_back(undoName());
      jpatchercontroller_undo(controller());
    }
    for (size_t i = 0; i < names.size(); ++i) jpatchercontroller_redo(controller());
    return names;
  }
};

TEST_F(EndToEnd, AFileOpenedAndShownIsEditedThroughTheWindowsPeerOneStepPerGesture) {
  patcher_ = load("two_connected_boxes.zelpat");
  ASSERT_NE(patcher_, nullptr);
  // a is the upper box, b the lower one.
  t_object *a = jpatcher_get_firstobject(patcher_);
  ASSERT_NE(a, nullptr);
  t_object *b = jbox_get_nextobject(a);
  ASSERT_NE(b, nullptr);
  double ra[4], rb[4];
  jbox_getrect(a, gensym("patching_rect"), ra);
  jbox_getrect(b, gensym("patching_rect"), rb);
  if (ra[1] > rb[1]) std::swap(a, b);
  show();

  // One window, two box views and one cord view, where the file puts them.
  ASSERT_EQ(windowsOfView().size(), 1u);
  EXPECT_TRUE(windowsOfView()[0]->isShowing());
  ASSERT_EQ(canvas().getBoxViews().size(), 2u);
  ASSERT_EQ(canvas().getCordViews().size(), 1u);
  EXPECT_EQ(shownRect(a), juce::Rectangle<int>(px(60, 40).x, px(60, 40).y, 50, 22));
  EXPECT_EQ(shownRect(b), juce::Rectangle<int>(px(60, 160).x, px(60, 160).y, 50, 22));
  t_object *cord = cords().at(0);
  const auto cordBefore = viewOfCord(cord)->getBounds();

  // Select the lower box and drag it; its cord follows.
  click(85, 170);
  ASSERT_EQ(selectedBoxes(), std::vector<t_object *>{b});
  press(85, 170);
  dragPath(85, 170, 185, 200, 5);
  release(185, 200);
  settle();
  EXPECT_EQ(shownRect(b).getPosition(), px(160, 190));
  PatchlineComponent *cv = viewOfCord(cord);
  EXPECT_NE(cv->getBounds(), cordBefore);
  const auto inB = ioCentre(b, 0, false);
  const auto inPx = px(inB.x, inB.y);
  EXPECT_TRUE(content().getLocalArea(cv, cv->getLocalBounds()).expanded(3).contains(inPx))
      << "the cord reaches the moved box's inlet";

  // A double click on the empty canvas opens a new object box there; typed
  // "+ 1" and Return make it an object with two inlets.
  click(300, 60);
  click(300, 60);
  ui::pump(50);
  t_object *made = nullptr;
  for (t_object *o = jpatcher_get_firstobject(patcher_); o; o = jbox_get_nextobject(o))
    if (o != a && o != b) made = o;
  ASSERT_NE(made, nullptr);
  double ox = 0, oy = 0;
  jbox_get_patching_position(made, &ox, &oy);
  EXPECT_NEAR(ox, 300, 1);
  EXPECT_NEAR(oy, 60, 1);
  ASSERT_NE(canvas().getCurrentEditBox(), nullptr);
  for (char c : std::string("+ 1"))
    ui::keyPress(canvas(), juce::KeyPress(c == ' ' ? juce::KeyPress::spaceKey : (int)c, {}, (juce::juce_wchar)c));
  ui::keyPress(canvas(), juce::KeyPress(juce::KeyPress::returnKey));
  settle();
  made = nullptr;
  for (t_object *o = jpatcher_get_firstobject(patcher_); o; o = jbox_get_nextobject(o))
    if (o != a && o != b) made = o;
  ASSERT_NE(made, nullptr);
  ASSERT_NE(jbox_get_object(made), nullptr);
  EXPECT_EQ(object_classname(jbox_get_object(made)), gensym("+"));
  EXPECT_EQ(jbox_numinlets(made), 2);
  ASSERT_NE(viewOf(made), nullptr);

  // A cord from the first box's outlet to the new box's inlet.
  const auto out = ioCentre(a, 0, true), in = ioCentre(made, 0, false);
  press(out.x, out.y);
  dragPath(out.x, out.y, in.x, in.y, 8);
  release(in.x, in.y);
  settle();
  ASSERT_EQ(cords().size(), 2u);
  bool joined = false;
  for (t_object *c : cords()) joined |= jpatchline_get_box1(c) == a && jpatchline_get_box2(c) == made;
  EXPECT_TRUE(joined);
  EXPECT_EQ(canvas().getCordViews().size(), 2u);

  // The patcher holds three boxes and two cords; the drag and the cord are
  // one step each.
  int boxes = 0;
  for (t_object *o = jpatcher_get_firstobject(patcher_); o; o = jbox_get_nextobject(o)) ++boxes;
  EXPECT_EQ(boxes, 3);
  const auto names = undoNames();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names.front(), "connect");
  EXPECT_EQ(names.back(), "Move box");
  jpatchercontroller_undo(controller());
  settle();
  EXPECT_EQ(cords().size(), 1u);
}

}  // namespace
}  // namespace zel::test::gesture
