// The mouse and keys of a real engine window, as a user moves and clicks
// over it: the context view builds the record, the render hands it to its
// scene graph, and mouse clients, the picker and an animator's target hear
// it.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/core/gl_window_testing.h"
#include "tests/engine/scene/mouse_testing.h"

namespace {

namespace ui = zel::test::ui;
using mousetest::uiEvents;
using scenetest::setText;

// Hears what the picker's outlet sends.
struct WindowHeard {
  t_object ob;
  // Borrowed from the test that made the listener, so the vector has to outlive this object.
  std::vector<std::string> *lines;
};
t_object *newWindowHeard(std::vector<std::string> *lines) {
  // The static initialiser runs once, so the class is registered a single time however many
  // listeners are made.
  static t_class *c = [] {
    t_class *k = class_new("mousewindow_heard", nullptr, nullptr, sizeof(WindowHeard), nullptr, 0);
    auto anything = +[](WindowHeard *x, t_symbol *s, long n, t_atom *a) {
      long size = 0;
      char *t = nullptr;
      // With a null pointer and a zero size, atom_gettext allocates the text itself, which is why
      // it is released with sysmem_freeptr below.
      atom_gettext(n, a, &size, &t, 0);
      // Joins selector and arguments with one space, so "mouse" with the atoms foo and 0 becomes
      // "mouse foo 0"; a message without arguments leaves just its selector.
      x->lines->push_back(std::string(s->s_name) + (t && *t ? std::string(" ") + t : ""));
      if (t) sysmem_freeptr(t);
    };
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(anything)), "anything",
                    atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *x = static_cast<WindowHeard *>(object_alloc(c));
  x->lines = lines;
  return &x->ob;
}

// Fixture for one engine window per test. open() must succeed before frames() is called, since it
// creates the render that frames() drives.
class MouseWindow : public vek::test::WindowTest {
 protected:
  void SetUp() override {
    vek::test::WindowTest::SetUp();
    // Both event lists are shared by the whole process, so what an earlier test left would
    // otherwise be counted here.
    scenetest::events().clear();
    uiEvents().clear();
  }
  void TearDown() override {
    // Frees the newest first, so clients, pickers and animators go before the camera and render
    // they were made after, and all of them before the base class tears down.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) object_free(*it);
    vek::test::WindowTest::TearDown();
  }
  // A 64 x 48 engine window with a render and a camera of the name.
  juce::Component *open(const char *name) {
    // Returns null if the window can't be made or its canvas doesn't show in time. A render and
    // camera made by then are already in owned_, so TearDown still frees them.
    t_object *window = newWindow(name);
    if (!window) return nullptr;
    vek::test::setLongs(vek::test::glWindowOf(window), "size", {64, 48});
    ui::pump(30);
    render_ = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym(name)));
    owned_.push_back(render_);
    auto *camera = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_camera"), gensym(name)));
    owned_.push_back(camera);
    setText(camera, "position", "0 0 4");
    auto *canvas = vek::test::canvasOf(vek::test::viewOfWindow(window));
    if (!canvas || !ui::pumpUntil([&] { return canvas->isShowing(); })) return nullptr;
    return canvas;
  }
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i)
      for (const char *step : {"erase", "draw", "swap"}) vek::test::call(render_, step);
  }
  t_object *render_ = nullptr;
  // Objects TearDown frees. A test that frees one itself must also take it out of here, or it
  // would be freed twice.
  std::vector<t_object *> owned_;
};

TEST_F(MouseWindow, MovesAndClicksReachAMouseClientWithTheWholeRecord) {
  juce::Component *canvas = open("mousewindow_client");
  ASSERT_NE(canvas, nullptr);
  scenetest::Rect *client = mousetest::newClient("mousewindow_client", "client");
  owned_.push_back(&client->ob);
  frames(2);
  ui::mouseMove(*canvas, {20, 30});
  ui::mouseDown(*canvas, {22, 31});
  ui::mouseUp(*canvas, {22, 31});
  ui::pump(20);
  // One move, one press and one release make at least three events; extra ones are tolerated, so
  // the press is searched for and the release is read from the end.
  ASSERT_GE(uiEvents().size(), 3u);
  const mousetest::UiEvent &move = uiEvents()[0];
  EXPECT_EQ(move.message, "mouseidle");
  EXPECT_EQ(move.x, 20);
  EXPECT_EQ(move.y, 30);
  EXPECT_EQ(move.button, 0);
  // These are atoms 3 to 7 of the record, after x, y and button.
  EXPECT_EQ(move.modifiers, (std::vector<long>{0, 0, 0, 0, 0}));
  // The press and the release both arrive as "mouse", while the move is "mouseidle", so the first
  // "mouse" is the press and the button value tells the two apart.
  auto pressed = std::find_if(uiEvents().begin(), uiEvents().end(), [](const mousetest::UiEvent &e) {
    return e.message == "mouse";
  });
  ASSERT_NE(pressed, uiEvents().end());
  const mousetest::UiEvent &down = *pressed;
  EXPECT_EQ(down.message, "mouse");
  EXPECT_EQ(down.button, 1);
  EXPECT_EQ(down.x, 22);
  EXPECT_EQ(down.modifiers.size(), 5u);
  const mousetest::UiEvent &up = uiEvents().back();
  EXPECT_EQ(up.message, "mouse");
  EXPECT_EQ(up.button, 0);
  EXPECT_NE(move.camera, nullptr) << "the camera over the point gave the ray";
}

TEST_F(MouseWindow, ThePickerReportsTheObjectUnderTheMouse) {
  juce::Component *canvas = open("mousewindow_picker");
  ASSERT_NE(canvas, nullptr);
  scenetest::Rect *square = scenetest::newRect("mousewindow_picker", "square");
  owned_.push_back(&square->ob);
  setText(square, "scale", "0.5 0.5 1");
  auto *picker = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_picker"), gensym("mousewindow_picker")));
  ASSERT_NE(picker, nullptr);
  owned_.push_back(picker);
  std::vector<std::string> lines;
  scenetest::Prop *box = scenetest::newProp("box");
  void *outlet = outlet_new(box, nullptr);
  t_object *heard = newWindowHeard(&lines);
  outlet_add(outlet, heard);
  object_method(picker, gensym("ob3d_attach"), box, outlet);
  frames(2);
  // The middle of the 64 x 48 canvas, over the square; {2, 2} further down is a corner the
  // half-size square doesn't reach.
  ui::mouseMove(*canvas, {32, 24});
  ui::pump(20);
  // Drops whatever was reported so far, so the two lines expected come from the two frames below:
  // one report per frame, even with the mouse at rest.
  lines.clear();
  frames(2);
  const std::string name = scenetest::rec(square)->name->s_name;
  EXPECT_EQ(lines, (std::vector<std::string>{"mouse " + name + " 0", "mouse " + name + " 0"}));
  ui::mouseMove(*canvas, {2, 2});
  ui::pump(20);
  lines.clear();
  frames(2);
  EXPECT_TRUE(lines.empty());
  // The picker goes first because it was attached to the box and its outlet, and leaves owned_ so
  // that TearDown doesn't free it again.
  object_free(picker);
  owned_.erase(std::find(owned_.begin(), owned_.end(), picker));
  freeobject(heard);
  freeobject(&box->ob);
}

TEST_F(MouseWindow, AKeyReachesAnAnimatorsTargetThatAsksForKeys) {
  juce::Component *canvas = open("mousewindow_keys");
  ASSERT_NE(canvas, nullptr);
  mousetest::Target *t = mousetest::newTarget("keys");
  t_object *a = mousetest::newAnimator(t);
  owned_.push_back(a);
  object_attr_setlong(a, gensym("sendkeys"), 1);
  // Uses the window's name, which ties the animator to the same context as the render.
  object_attr_setsym(a, gensym("drawto"), gensym("mousewindow_keys"));
  frames(2);
  canvas->grabKeyboardFocus();
  ui::pump(20);
  ui::keyPress(*canvas, juce::KeyPress('a', 0, 'a'));
  ui::pump(20);
  std::vector<std::string> heard = scenetest::heardBy("keys");
  // Searches instead of comparing the whole list, because the target also records other messages,
  // such as "update_anim". The brackets hold the first argument of the key message.
  EXPECT_NE(std::find(heard.begin(), heard.end(), "ui_key [a]"), heard.end()) << ::testing::PrintToString(heard);
  // The animator was created with a pointer to the target, so it is freed before it; the target
  // was never in owned_ and is freed by hand.
  object_free(a);
  owned_.erase(std::find(owned_.begin(), owned_.end(), a));
  freeobject(&t->ob);
}

}  // namespace
