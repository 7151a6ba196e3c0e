// The picker's box in a patcher, as a user has it: a world with a sphere
// and a picker of its context; the mouse moved over the world's engine
// window with the X pointer; the picker's "mouse" messages read from a cord
// into a recorder.
#include <string>
#include <vector>

#include "tests/frameworks/RuvexAPI/boxes/ui/rvx_boxes_testing.h"
#include "tests/support/ui_support.h"
#include "patcherview/PatcherComponent.h"
#include "zel/host/patcherview.h"

namespace {

using namespace rvxbox::test;
namespace ui = zel::test::ui;

// Receiver that keeps what the picker sends. `ob` has to stay the first member, because the kernel
// and this test both handle a pointer to the struct as a `t_object`. The vector is borrowed from
// the test and must outlive the receiver.
struct PickHeard {
  t_object ob;
  std::vector<std::string> *lines;
};
t_object *newPickReceiver(std::vector<std::string> *lines) {
  // The static local registers the class on the first call only; later receivers reuse it.
  static t_class *c = [] {
    t_class *k = class_new("rvxpicker_heard", nullptr, nullptr, sizeof(PickHeard), nullptr, 0);
    // The leading + turns the captureless lambda into a plain function pointer, which the cast to
    // `method` below needs.
    auto anything = +[](PickHeard *x, t_symbol *s, long n, t_atom *a) {
      long size = 0;
      char *t = nullptr;
      atom_gettext(n, a, &size, &t, 0);
      x->lines->push_back(std::string(s->s_name) + (t && *t ? std::string(" ") + t : ""));
      if (t) sysmem_freeptr(t);
    };
    // "anything" with a gimme signature catches whatever selector the outlet sends, so `frames`
    // has to filter for "mouse" itself.
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(anything)), "anything",
                    atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *x = static_cast<PickHeard *>(object_alloc(c));
  x->lines = lines;
  return &x->ob;
}

// Makes a box from its arguments written as text, the way a user types them. The parsed atoms
// belong to this function and are freed once the box exists; the caller frees the box.
t_object *newBox(const char *cls, const char *args) {
  long n = 0;
  t_atom *a = nullptr;
  atom_setparse(&n, &a, args);
  auto *x = static_cast<t_object *>(object_new_typed(gensym("box"), gensym(cls), n, a));
  if (a) sysmem_freeptr(a);
  return x;
}

// A missing symbol reads as an empty string, which the test's `ASSERT_FALSE(name.empty())` then
// catches.
std::string symAttr(t_object *x, const char *name) {
  t_symbol *s = object_attr_getsym(x, gensym(name));
  return s ? s->s_name : "";
}

class RvxPickerBox : public testing::Test {
 protected:
  void SetUp() override { start(); }
};

TEST_F(RvxPickerBox, HoveringOverTheSphereSendsItsNameEveryFrame) {
  t_object *world = newBox("rvx.world", "rvxpicker_ctx");
  ASSERT_NE(world, nullptr);
  t_object *sphere = newBox("rvx.gl.gridshape", "rvxpicker_ctx @shape sphere @scale 0.6 0.6 0.6");
  t_object *picker = newBox("rvx.gl.picker", "rvxpicker_ctx");
  ASSERT_NE(sphere, nullptr);
  ASSERT_NE(picker, nullptr) << "the picker's box found its bundle";
  std::vector<std::string> lines;
  t_object *heard = newPickReceiver(&lines);
  ASSERT_EQ(outlet_add(outlet_nth(picker, 0), heard), 0);
  // The framework's lookup is fetched by name from the "ruvex" object at run time, and the cast
  // must match its real signature.
  auto find = reinterpret_cast<void *(*)(t_symbol *)>(
      zgetfn(gensym("ruvex")->s_thing, gensym("exp_rvx_object_findregistered")));
  ASSERT_NE(find, nullptr);
  auto *window = static_cast<t_object *>(find(gensym("rvxpicker_ctx")));
  ASSERT_NE(window, nullptr);
  auto *gl = static_cast<t_object *>(object_method(window, gensym("getglwindow")));
  ASSERT_NE(gl, nullptr);
  unsigned long drawable = 0;
  // A native drawable of 0 means the window is not up yet. The scheduler is run by hand in each
  // round so that queued work can get done while waiting.
  ASSERT_TRUE(ui::pumpUntil([&] {
    sched_dequeue();
    object_method(gl, gensym("getnative_drawable"), &drawable);
    return drawable != 0;
  }));
  auto *patcher = static_cast<t_object *>(object_method(gl, gensym("getpatcher")));
  ASSERT_NE(patcher, nullptr);
  auto *canvas = zel::patcherview::canvasOf(jpatcher_get_firstview(patcher));
  ASSERT_NE(canvas, nullptr);
  ASSERT_TRUE(ui::pumpUntil([&] { return canvas->isShowing(); }));
  // Draws n frames and returns just the "mouse" lines they caused. Clearing first keeps earlier
  // frames out of the count, and the pump afterwards lets late messages arrive before the lines
  // are read.
  auto frames = [&](int n) {
    lines.clear();
    for (int i = 0; i < n; ++i) object_method(world, gensym("bang"));
    ui::pump(20);
    std::vector<std::string> mouse;
    for (const auto &l : lines)
      if (l.compare(0, 6, "mouse ") == 0) mouse.push_back(l);
    return mouse;
  };
  frames(2);
  // The pointer itself moves, as a user's hand moves it.
  auto pointTo = [&](juce::Point<int> local) {
    const auto at = canvas->localPointToGlobal(local);
    // Stopping one pixel to the left first makes the last step a real movement, even if the
    // pointer already stood on the target.
    ui::xtestMoveTo(at.x - 1, at.y);
    ui::pump(50);
    ui::xtestMoveTo(at.x, at.y);
    ui::pump(50);
  };
  pointTo(canvas->getLocalBounds().getCentre());
  const std::string name = symAttr(sphere, "name");
  ASSERT_FALSE(name.empty());
  // Three bangs with a resting pointer must give three equal messages, so hovering is reported per
  // frame and not per movement.
  EXPECT_EQ(frames(3), std::vector<std::string>(3, "mouse " + name + " 0"));
  // The corner of the canvas lies outside a sphere scaled to 0.6 and drawn at the centre.
  pointTo({3, 3});
  EXPECT_TRUE(frames(2).empty()) << "off the sphere, hovering sends nothing";
  object_free(heard);
  object_free(picker);
  object_free(sphere);
  object_free(world);
  ui::pump(30);
}

}  // namespace
