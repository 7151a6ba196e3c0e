// The picker in a render's scene: what it sends out of its outlet frame by
// frame as the mouse moves over drawn objects and presses, its class
// filter, and "touch" and "touch_ray".
#include <string>
#include <vector>

#include "tests/engine/scene/mouse_testing.h"
#include "tests/support/test_console.h"

namespace {

using mousetest::mouseAt;
using scenetest::Rect;
using scenetest::setText;

// Hears what an outlet sends, one line a message.
struct PickHeard {
  t_object ob;
  // Borrowed from the fixture, and must be set before the first message arrives, since the handler
  // writes through it unchecked.
  std::vector<std::string> *lines;
};
t_class *pickHeardClass() {
  // A static local, so the class is built and registered at the first call and shared by later
  // tests.
  static t_class *c = [] {
    t_class *k = class_new("pickertest_heard", nullptr, nullptr, sizeof(PickHeard), nullptr, 0);
    // The plus sign turns the lambda into a plain function pointer, which the casts to method
    // below need.
    auto anything = +[](PickHeard *x, t_symbol *s, long n, t_atom *a) {
      long size = 0;
      char *t = nullptr;
      // With a null text pointer atom_gettext allocates the string itself, so it is freed after
      // the line is stored.
      atom_gettext(n, a, &size, &t, 0);
      // The selector "mouse" with the atoms thing and 0 becomes "mouse thing 0"; a message without
      // atoms is stored as its selector alone.
      x->lines->push_back(std::string(s->s_name) + (t && *t ? std::string(" ") + t : ""));
      if (t) sysmem_freeptr(t);
    };
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(anything)), "anything",
                    atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class Picker : public scenetest::Frame {
 protected:
  void SetUp() override {
    scenetest::Frame::SetUp();
    // The camera stands at z 4 and the squares lie on its axis, so they appear around the middle
    // of the 64 x 48 frame, at pixel 32, 24.
    camera_ = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_camera"), gensym(name_.c_str())));
    setText(camera_, "position", "0 0 4");
    picker_ = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_picker"), gensym(name_.c_str())));
    ASSERT_NE(picker_, nullptr);
    // Its box: an object with an outlet corded to a recorder.
    box_ = scenetest::newProp("box");
    outlet_ = outlet_new(box_, nullptr);
    heard_ = static_cast<PickHeard *>(object_alloc(pickHeardClass()));
    // Set before the recorder is corded to the outlet, so no message can meet an unset pointer.
    heard_->lines = &lines_;
    ASSERT_EQ(outlet_add(outlet_, heard_), 0);
    // Hands the picker its box and outlet by hand; without this it would have nowhere to send.
    object_method(picker_, gensym("ob3d_attach"), box_, outlet_);
  }
  // The picker goes first, while the box and outlet it was attached to still exist; the recorder
  // and the box go last. The null checks matter because a test may free the camera itself.
  void TearDown() override {
    if (picker_) object_free(picker_);
    if (camera_) object_free(camera_);
    scenetest::Frame::TearDown();
    freeobject(&heard_->ob);
    freeobject(&box_->ob);
  }
  // A larger z is nearer to the camera at z 4, so a square at 1 lies in front of one at 0. A null
  // context is passed on to rect().
  Rect *square(const char *label, float z, float scale = 0.5f, const char *context = nullptr) {
    Rect *x = rect(label, "scenetest_rect", context);
    setText(x, "position", ("0 0 " + std::to_string(z)).c_str());
    setText(x, "scale", (std::to_string(scale) + " " + std::to_string(scale) + " 1").c_str());
    return x;
  }
  // The picker reports an object's registered name, not the label the test gave it.
  std::string nameOf(Rect *x) { return scenetest::rec(x)->name->s_name; }
  // What the outlet sent during n frames.
  std::vector<std::string> frames(int n = 1) {
    // Clearing first means that the result holds these frames only; anything sent during an
    // earlier mouse() call is dropped.
    lines_.clear();
    for (int i = 0; i < n; ++i) frame();
    return lines_;
  }
  // Only feeds the event into the scene; the tests read the picker's reports from the frames drawn
  // afterwards.
  void mouse(long x, long y, long button) {
    t_rvx_gl_mouse_record m = mouseAt(x, y, button);
    ASSERT_EQ(rvx_gl_scenegraph_do_ui(scene(), &m, nullptr), KERR_NONE);
  }
  std::vector<std::string> repeat(const std::string &line, int n) { return std::vector<std::string>(n, line); }
  // The name the picker answers, or "-" when it leaves the result alone.
  std::string touch(const char *selector, std::vector<double> args) {
    std::vector<t_atom> a(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
      // "touch" takes whole pixel coordinates, so its arguments go as longs, and those of
      // "touch_ray" as floats.
      if (std::string(selector) == "touch")
        atom_setlong(&a[i], (t_atom_long)args[i]);
      else
        atom_setfloat(&a[i], args[i]);
    }
    t_atom rv;
    // Preset so that a picker which finds nothing and leaves the result alone reads as "-"; a
    // result that is no symbol reads the same.
    atom_setsym(&rv, gensym("-"));
    object_method_typed(picker_, gensym(selector), (long)a.size(), a.data(), &rv);
    return atom_gettype(&rv) == atomtype_sym ? atom_getsym(&rv)->s_name : "-";
  }
  t_object *camera_ = nullptr;
  t_object *picker_ = nullptr;
  scenetest::Prop *box_ = nullptr;
  void *outlet_ = nullptr;
  PickHeard *heard_ = nullptr;
  std::vector<std::string> lines_;
};

TEST_F(Picker, HoveringReportsTheObjectEveryFrameAndStopsWithoutReleaseWhenLeaving) {
  Rect *x = square("thing", 0);
  // No mouse event has come yet, so even an object in the middle is not reported.
  EXPECT_TRUE(frames(2).empty());
  mouse(32, 24, 0);
  EXPECT_EQ(frames(3), repeat("mouse " + nameOf(x) + " 0", 3));
  // Pixel 2, 2 is in the corner, outside the half-size square.
  mouse(2, 2, 0);
  EXPECT_TRUE(frames(2).empty()) << "no release after hovering";
}

TEST_F(Picker, WithoutHoverAPressReportsEveryFrameAndTheReleaseOnce) {
  Rect *x = square("thing", 0);
  setText(picker_, "hover", "0");
  frames(2);
  mouse(32, 24, 0);
  EXPECT_TRUE(frames(2).empty()) << "no button, no hover";
  mouse(32, 24, 1);
  EXPECT_EQ(frames(3), repeat("mouse " + nameOf(x) + " 1", 3));
  mouse(32, 24, 0);
  // Three frames but one line: the release is reported in the first, and with hover off the idle
  // mouse adds nothing.
  EXPECT_EQ(frames(3), (std::vector<std::string>{"mouse " + nameOf(x) + " 0"}));
  // Dragged off before the release: no release.
  mouse(32, 24, 1);
  EXPECT_EQ(frames(1), (std::vector<std::string>{"mouse " + nameOf(x) + " 1"}));
  // The button is still down as the mouse leaves the square and comes up outside it, so no object
  // is there to receive the release.
  mouse(2, 2, 1);
  mouse(2, 2, 0);
  EXPECT_TRUE(frames(2).empty());
}

TEST_F(Picker, TheClassFilterPassesUnclassedObjectsAndHidesTheNearestThatFails) {
  // The big square reaches pixel 16, 24 and the small one does not, which gives one point where
  // both lie under the mouse and one where only "back" does.
  Rect *back = square("back", 0, 2.0f);
  Rect *front = square("front", 1, 0.2f);
  setText(front, "filterclass", "other");
  setText(picker_, "filters", "wanted");
  frames(2);
  // The nearest under the middle fails: nothing, though "back" lies behind.
  mouse(32, 24, 0);
  EXPECT_TRUE(frames(2).empty());
  EXPECT_EQ(touch("touch", {32, 24}), "-");
  // Beside "front" only "back", with no class set (or set empty), is met.
  mouse(16, 24, 0);
  EXPECT_EQ(frames(1), (std::vector<std::string>{"mouse " + nameOf(back) + " 0"}));
  setText(back, "filterclass", "");
  mouse(16, 24, 0);
  EXPECT_EQ(frames(1), (std::vector<std::string>{"mouse " + nameOf(back) + " 0"}));
  // "back" failed no filter while its class was unset or empty; a class that is set has to be
  // among the filters.
  setText(back, "filterclass", "third");
  mouse(16, 24, 0);
  EXPECT_TRUE(frames(1).empty()) << "another class is skipped";
  // A class among the filters passes.
  setText(front, "filterclass", "wanted");
  mouse(32, 24, 0);
  EXPECT_EQ(frames(1), (std::vector<std::string>{"mouse " + nameOf(front) + " 0"}));
  setText(picker_, "filters", "all");
  setText(front, "filterclass", "other");
  mouse(32, 24, 0);
  EXPECT_EQ(frames(1), (std::vector<std::string>{"mouse " + nameOf(front) + " 0"})) << "\"all\" passes everything";
}

TEST_F(Picker, TwelveFiltersKeepTheFirstTen) {
  setText(picker_, "filters", "a b c d e f g h i j k l");
  long n = 0;
  // Null, so that the getter allocates the array instead of writing into one of the caller's.
  t_atom *a = nullptr;
  ASSERT_EQ(object_attr_getvalueof(picker_, gensym("filters"), &n, &a), KERR_NONE);
  std::vector<std::string> got;
  for (long i = 0; i < n; ++i) got.push_back(atom_getsym(a + i)->s_name);
  sysmem_freeptr(a);
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}));
  setText(picker_, "filters", "x");
  // A null array asks for a new one (a stale one would be written into).
  n = 0;
  a = nullptr;
  ASSERT_EQ(object_attr_getvalueof(picker_, gensym("filters"), &n, &a), KERR_NONE);
  got.clear();
  for (long i = 0; i < n; ++i) got.push_back(atom_getsym(a + i)->s_name);
  sysmem_freeptr(a);
  // The attribute keeps ten values: setting one filter blanks the other nine instead of leaving
  // "b" to "j" in place.
  EXPECT_EQ(got, (std::vector<std::string>{"x", "", "", "", "", "", "", "", "", ""}));
}

TEST_F(Picker, TouchAnswersTheObjectUnderAPointOrAlongARay) {
  Rect *x = square("thing", 0);
  // Nothing has been drawn, so there is nothing to hit yet, although the square exists.
  EXPECT_EQ(touch("touch", {32, 24}), "-") << "before the first draw";
  frames(2);
  // Each selector gets a hit, a miss and a call with too few numbers: five where a ray needs six,
  // one where a point needs two.
  const struct {
    const char *selector;
    std::vector<double> args;
    std::string want;
  } rows[] = {
      {"touch", {32, 24}, nameOf(x)},
      {"touch", {1, 1}, "-"},
      {"touch_ray", {0, 0, 10, 0, 0, -10}, nameOf(x)},
      {"touch_ray", {0, 0, 10, 0, 0}, "-"},
      {"touch_ray", {5, 5, 10, 5, 5, -10}, "-"},
      {"touch", {32}, "-"},
  };
  for (const auto &r : rows) EXPECT_EQ(touch(r.selector, r.args), r.want) << r.selector << " " << r.args.size();
  setText(picker_, "enable", "0");
  EXPECT_EQ(touch("touch", {32, 24}), "-") << "disabled";
  EXPECT_EQ(touch("touch_ray", {0, 0, 10, 0, 0, -10}), "-") << "disabled";
}

TEST_F(Picker, TouchOutsideEveryCameraFallsBackToTheRootCamera) {
  // The only camera is off: none holds the point.
  setText(camera_, "enable", "0");
  Rect *x = square("thing", 0);
  frames(2);
  // Makes sure that the coordinate look-up really finds no camera; otherwise the hit below would
  // not prove the fallback.
  ASSERT_EQ(rvx_gl_scenegraph_get_camera_with_coord(scene(), 32, 24), nullptr);
  EXPECT_EQ(touch("touch", {32, 24}), nameOf(x));
}

TEST_F(Picker, EveryDrawTurnsBoundsOnThroughTheWholeScene) {
  Rect *outer = square("outer", 0);
  auto *node = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_node"), gensym(name_.c_str())));
  owned_.push_back(node);
  // The node's registered name serves as the context, so this square belongs to the node's own
  // scene, one level below the render's.
  Rect *inner = square("inner", 0, 0.5f, scenetest::rec(node)->name->s_name);
  for (Rect *r : {outer, inner}) setText(r, "boundcalc", "0");
  frames(2);
  EXPECT_EQ(object_attr_getlong(outer, gensym("boundcalc")), 1);
  EXPECT_EQ(object_attr_getlong(inner, gensym("boundcalc")), 1);
  // Turned off a second time to show that later draws switch it on again, not just the first.
  setText(outer, "boundcalc", "0");
  frames(1);
  EXPECT_EQ(object_attr_getlong(outer, gensym("boundcalc")), 1);
}

TEST_F(Picker, TouchStopsWhereTheDrawingContextsAboveLoop) {
  // The picker draws into node b's scene, b into node a's, a into the render.
  auto *a = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_node"), gensym(name_.c_str())));
  owned_.push_back(a);
  t_symbol *in_a = scenetest::rec(a)->name;
  auto *b = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_node"), in_a));
  owned_.push_back(b);
  t_symbol *in_b = scenetest::rec(b)->name;
  // The fixture's picker draws into the render, so it is replaced by one inside b. TearDown frees
  // whichever picker_ points to.
  object_free(picker_);
  picker_ = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_picker"), in_b));
  object_free(camera_);
  // Nulled so that TearDown does not free the camera a second time.
  camera_ = nullptr;
  square("thing", 0, 0.5f, in_b->s_name);
  frames(3);
  ASSERT_EQ(rvx_gl_scenegraph_getscenegraph_if_exists(in_b)->owner, b);
  // Now a names b's scene as its context: the owners' contexts loop.
  scenetest::rec(a)->drawto[0] = in_b;
  zel::test::TestConsole console;
  EXPECT_EQ(touch("touch", {32, 24}), "-");
  bool posted = false;
  for (const auto &l : console.lines()) posted = posted || l.text.find("loop") != std::string::npos;
  EXPECT_TRUE(posted);
  // The true context is put back before tear-down, so the nodes are not freed with the loop in
  // place.
  scenetest::rec(a)->drawto[0] = gensym(name_.c_str());
}

TEST_F(Picker, ItsAnimatorDoesNotAskItForUpdatesItCannotTake) {
  square("thing", 0);
  // Listens from before the first frame, so a complaint from any of the three would be caught.
  zel::test::TestConsole console;
  frames(3);
  for (const auto &l : console.lines()) EXPECT_EQ(l.text.find("update_anim"), std::string::npos) << l.text;
}

TEST_F(Picker, TargetnameAutomaticAndFilterclassStayOutOfSight) {
  auto *cls = static_cast<t_class *>(rvx_class_findbyname(gensym("rvx_gl_picker")));
  ASSERT_NE(cls, nullptr);
  for (const char *name : {"targetname", "automatic", "filterclass"}) {
    long n = 0;
    t_atom *a = nullptr;
    ASSERT_EQ(class_attr_attr_getvalueof(cls, gensym(name), gensym("invisible"), &n, &a), KERR_NONE) << name;
    // At least one value must have come back before the first atom is read.
    ASSERT_GE(n, 1) << name;
    EXPECT_EQ(atom_getlong(a), 1) << name;
    sysmem_freeptr(a);
  }
  EXPECT_EQ(object_attr_getlong(picker_, gensym("hover")), 1) << "hovering by default";
}

}  // namespace
