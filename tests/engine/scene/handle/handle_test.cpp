// The handle in a render's scene: mouse gestures handed in as a context
// view makes them, what leaves its outlet at each frame, auto-handle picks,
// spinning, the frame its output is given in, and the gizmo it draws.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/handlepieces_testing.h"
#include "tests/engine/scene/handle/handle_testing.h"
#include "tests/support/test_console.h"

namespace {

using handletest::mouseWith;
using handletest::quatOf;
using handletest::sameTurn;
using scenetest::Rect;
using scenetest::setText;

// Field order matters: the gesture tables fill this by position, so {true, false, false} is a
// command drag and {false, false, true} an option drag.
struct Mods {
  bool command = false, shift = false, option = false;
};

// One camera and one handle share the base frame's scene. Tests feed mouse events in, run frames,
// then read what the handle sent from the box attached to it. The boxes are kept in creation
// order, so the fixture's own handle has the first one and a handle a test has just made has the
// last.
class Handle : public scenetest::Frame {
 protected:
  // The base goes first because the camera and the handle are made in the context called name_,
  // and a frame needs its scene.
  void SetUp() override {
    scenetest::Frame::SetUp();
    // The list of drawn pieces lives outside the fixture, so entries of an earlier test would
    // still be in it.
    handletest::drawn().clear();
    camera_ = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_camera"), gensym(name_.c_str())));
    setText(camera_, "position", "0 0 4");
    handle_ = newHandle(name_.c_str());
    ASSERT_NE(handle_, nullptr);
    frames(2);
  }
  // The hook goes first so that nothing drawn during the teardown is recorded. The null checks
  // matter when SetUp stopped at its assertion. Boxes are released last, after the handles
  // attached to them have had their chance to be freed.
  void TearDown() override {
    vek::handle::setPieceHook(nullptr);
    if (handle_) object_free(handle_);
    if (camera_) object_free(camera_);
    scenetest::Frame::TearDown();
    for (auto &b : boxes_) b->release();
  }
  // Gives each new handle its own box. A failed creation adds none, so boxes_ holds one entry for
  // each handle that was really made.
  t_object *newHandle(const char *context) {
    auto *h = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_handle"), gensym(context)));
    if (!h) return nullptr;
    boxes_.push_back(std::make_unique<handletest::Box>());
    boxes_.back()->attach(h);
    return h;
  }
  handletest::Box &out() { return *boxes_.front(); }
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Sends the event through the scene graph, which works out the ray and passes it on. The
  // assertion is in a void helper, so a failure leaves this helper but not the test that called
  // it.
  void mouse(long x, long y, long button, Mods m = {}) {
    t_rvx_gl_mouse_record r = mouseWith(x, y, button, m.command, m.shift, m.option);
    ASSERT_EQ(rvx_gl_scenegraph_do_ui(scene(), &r, nullptr), KERR_NONE);
  }
  // Moves to the first point, presses, drags through the rest and lets go
  // at the last; a frame after each step, the outlet heard afresh.
  void drag(std::vector<std::pair<long, long>> path, Mods m = {}, bool release = true) {
    // The path needs at least one point, since the first is used for both the move and the press.
    // Lines sent before the gesture are dropped here, so a count afterwards covers this drag
    // alone.
    out().lines.clear();
    // A move with the button up comes before the press, which also ends a press that an earlier
    // drag left open.
    mouse(path[0].first, path[0].second, 0, m);
    mouse(path[0].first, path[0].second, 1, m);
    frames();
    for (size_t i = 1; i < path.size(); ++i) {
      mouse(path[i].first, path[i].second, 1, m);
      frames();
    }
    // With release false the button stays down, and the test can go on with the same gesture
    // through direct().
    if (release) {
      mouse(path.back().first, path.back().second, 0, m);
      frames();
    }
  }
  // An event handed straight to the handle with the ray given, while the
  // test camera stands as the scene's mouse camera (as during a dispatch).
  t_zel_err direct(long x, long y, long button, Mods m, const float *ray) {
    // The handle fails a gesture when the scene has no mouse camera, and no dispatch runs here to
    // set one, so it is lent for the length of the call. Afterwards the field is null, whatever it
    // held before.
    t_rvx_gl_scenegraph *root = rvx_gl_scenegraph_get_root(scene());
    root->ui_camera = camera_;
    t_rvx_gl_mouse_record r = mouseWith(x, y, button, m.command, m.shift, m.option);
    // An untyped call returns a pointer-sized value, so the error code goes through an integer of
    // that size before it is narrowed.
    const auto err = (t_zel_err)(t_ptr_int)object_method(handle_, gensym("anim_mouse"), ray, &r);
    root->ui_camera = nullptr;
    return err;
  }
  // The frame update with the seconds given, as the animator sends it.
  t_zel_err update(double seconds, t_object *h = nullptr) {
    // Passing 0 seconds sends out what the last mouse event produced without letting any spinning
    // time go by. Without h the message goes to the fixture's handle.
    t_atom a;
    atom_setfloat(&a, seconds);
    t_atom rv;
    atom_setlong(&rv, 0);
    return object_method_typed(h ? h : handle_, gensym("update_anim"), 1, &a, &rv);
  }
  // The pixel where a world point projects.
  std::pair<float, float> screenOf(float x, float y, float z) {
    // Uses the test camera where it stands now, so a point must be projected again after the
    // camera moves. The third value returned by the camera is dropped.
    const float in[3] = {x, y, z};
    float o[3] = {0, 0, 0};
    object_method(camera_, gensym("world_to_screen"), in, o);
    return {o[0], o[1]};
  }
  std::vector<float> floats(void *o, const char *name, long n) {
    // Filled with zeros first, so values the attribute does not supply read as 0.
    std::vector<float> v((size_t)n, 0.0f);
    object_attr_getfloat_array(o, gensym(name), n, v.data());
    return v;
  }
  t_object *camera_ = nullptr;
  t_object *handle_ = nullptr;
  // Held by pointer so that a reference to a box stays valid when a further handle makes the
  // vector grow.
  std::vector<std::unique_ptr<handletest::Box>> boxes_;
};

// ---- attributes

TEST_F(Handle, OnOffAttributesStoreZeroBelowOneElseOne) {
  // The rows separate the rule from plain truncation or a test for non-zero: -3 and 0.5 must give
  // 0, while 7 and 1.5 must give 1.
  const struct {
    const char *text;
    long want;
  } rows[] = {{"0", 0}, {"0.5", 0}, {"-3", 0}, {"1", 1}, {"7", 1}, {"1.5", 1}};
  for (const char *name : {"auto_handle", "rgb_axes"})
    for (const auto &r : rows) {
      setText(handle_, name, r.text);
      EXPECT_EQ(object_attr_getlong(handle_, gensym(name)), r.want) << name << " " << r.text;
    }
}

// The attribute and the radius in use are two values. Setting 0.5 while auto-handle is on changes
// the first and leaves the second at 2.5; turning auto-handle off copies the 0.5 over.
TEST_F(Handle, RadiusSetsTheCurrentRadiusUnlessAutoHandleIsOn) {
  setText(handle_, "radius", "2.5");
  EXPECT_FLOAT_EQ(handletest::rec(handle_)->current_radius, 2.5f);
  setText(handle_, "auto_handle", "1");
  setText(handle_, "radius", "0.5");
  EXPECT_FLOAT_EQ(handletest::rec(handle_)->current_radius, 2.5f) << "auto-handle keeps the picked radius";
  setText(handle_, "auto_handle", "0");
  EXPECT_FLOAT_EQ(handletest::rec(handle_)->current_radius, 0.5f) << "auto-handle off restores it";
}

// The attribute reads back as ten symbols, with empty ones after those given. Twelve names lose k
// and l, and a later single name clears the other nine places rather than replacing just the
// first.
TEST_F(Handle, FiltersResetToAllAndKeepTheFirstTen) {
  auto filters = [&] {
    long n = 0;
    t_atom *a = nullptr;
    object_attr_getvalueof(handle_, gensym("filters"), &n, &a);
    std::vector<std::string> got;
    for (long i = 0; i < n; ++i) got.push_back(atom_getsym(a + i)->s_name);
    // The attribute call allocated the atoms because it was given a null pointer, so they are
    // freed here.
    sysmem_freeptr(a);
    return got;
  };
  EXPECT_EQ(filters(), (std::vector<std::string>{"all", "", "", "", "", "", "", "", "", ""}));
  setText(handle_, "filters", "a b c d e f g h i j k l");
  EXPECT_EQ(filters(), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}));
  setText(handle_, "filters", "x");
  EXPECT_EQ(filters(), (std::vector<std::string>{"x", "", "", "", "", "", "", "", "", ""}));
}

// A handle without cords picks and moves objects itself; one whose cords
// reach another object drives that object instead.
TEST_F(Handle, CordsSetAutoHandleOnlyWhileTheUserNeverDid) {
  auto cords = [&](long n) {
    t_atom a;
    atom_setlong(&a, n);
    object_method_typed(handle_, gensym("patchlineupdate_ah"), 1, &a, nullptr);
  };
  cords(0);
  EXPECT_EQ(object_attr_getlong(handle_, gensym("auto_handle")), 1) << "no cord: it picks itself";
  cords(2);
  EXPECT_EQ(object_attr_getlong(handle_, gensym("auto_handle")), 0) << "corded: it drives the cords";
  cords(0);
  EXPECT_EQ(object_attr_getlong(handle_, gensym("auto_handle")), 1) << "still not the user's";
  // Setting the attribute by name counts as the user's choice. The following cords(0), which
  // turned auto-handle on twice above, must now leave it at 0.
  setText(handle_, "auto_handle", "0");
  cords(0);
  EXPECT_EQ(object_attr_getlong(handle_, gensym("auto_handle")), 0) << "the user's value stays";
}

TEST_F(Handle, AHandleWhoseBoxGainsACordForgetsItsPick) {
  Rect *x = rect("thing");
  setText(x, "scale", "0.5 0.5 1");
  t_atom a;
  atom_setlong(&a, 0);
  // Reporting no cords turns auto-handle on, and without that the click below would pick nothing.
  object_method_typed(handle_, gensym("patchlineupdate_ah"), 1, &a, nullptr);
  frames(2);
  mouse(32, 24, 1);
  mouse(32, 24, 0);
  ASSERT_EQ(std::string(handletest::rec(handle_)->picked->s_name), scenetest::rec(x)->name->s_name);
  atom_setlong(&a, 1);
  object_method_typed(handle_, gensym("patchlineupdate_ah"), 1, &a, nullptr);
  EXPECT_EQ(std::string(handletest::rec(handle_)->picked->s_name), "");
  // The square of half size had given a radius of about 0.71, so a 1 here shows that the handle
  // went back to its own radius.
  EXPECT_FLOAT_EQ(handletest::rec(handle_)->current_radius, 1);
}

// ---- set filters

TEST_F(Handle, PositionAndRotateSetTheOutputOfTheNextFrame) {
  // Both values are left incomplete on purpose: the position lacks its z, and the rotation has an
  // angle but no axis. They wait in the handle until a frame sends them.
  out().lines.clear();
  setText(handle_, "position", "1 2");
  setText(handle_, "rotate", "90");
  frames();
  std::vector<double> p = out().last("position");
  ASSERT_EQ(p.size(), 3u);
  EXPECT_NEAR(p[0], 1, 1e-5);
  EXPECT_NEAR(p[1], 2, 1e-5);
  EXPECT_NEAR(p[2], 0, 1e-5) << "a missing z is 0";
  std::vector<double> r = out().last("rotate");
  EXPECT_TRUE(sameTurn(quatOf(r), quatOf({90, 0, 0, 1}))) << "a missing axis is z";
  // A set value is sent once. The second frame must stay silent, or a patch that feeds the output
  // back would be driven at every frame.
  out().lines.clear();
  frames();
  EXPECT_EQ(out().count("position") + out().count("rotate"), 0) << "nothing new, nothing sent";
}

// Three different angles, none of them zero, make the order matter: turning by 30, -50 and 70
// degrees about x, y and z ends differently for each order. The sent turn is compared with the
// quat the handle itself holds.
TEST_F(Handle, RotatexyzTurnsAsTheNodeDoesInEachOrder) {
  for (const char *order : {"auto", "xyz", "xzy", "yxz", "yzx", "zxy", "zyx"}) {
    // The order is set on the render and not on the handle, and a frame runs before the angles are
    // given.
    setText(render_, "rotate_order", order);
    frames();
    out().lines.clear();
    setText(handle_, "rotatexyz", "30 -50 70");
    frames();
    std::vector<float> q = floats(handle_, "quat", 4);
    std::vector<double> node(q.begin(), q.end());
    EXPECT_TRUE(sameTurn(quatOf(out().last("rotate")), node)) << order;
  }
}

TEST_F(Handle, AFailedGestureLeavesTheSetFiltersWorking) {
  // No mouse event yet: the scene graph has no mouse camera.
  ASSERT_EQ(rvx_gl_scenegraph_get_uicam(scene()), nullptr);
  zel::test::TestConsole console;
  t_rvx_gl_mouse_record m = mouseWith(32, 24, 1, false, false, false);
  const float ray[6] = {0, 0, 4, 0, 0, -4};
  EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(handle_, gensym("anim_mouse"), ray, &m), kVekEror);
  bool posted = false;
  for (const auto &l : console.lines()) posted = posted || l.text.find("ui camera is null!") != std::string::npos;
  EXPECT_TRUE(posted);
  // Values set during a gesture are ignored, so an early return on the error must not leave the
  // handle believing that a gesture is still going on. If it did, this position would never come
  // out.
  out().lines.clear();
  setText(handle_, "position", "3 0 1");
  frames();
  std::vector<double> p = out().last("position");
  ASSERT_EQ(p.size(), 3u);
  EXPECT_NEAR(p[0], 3, 1e-5);
  EXPECT_NEAR(p[2], 1, 1e-5);
}

TEST_F(Handle, NoSceneGraphAtAFrameUpdateFails) {
  // Another object holds the context's scene-graph name: none is made.
  scenetest::Prop *squatter = scenetest::newProp("squatter");
  t_symbol *bound = rvx_gl_scenegraph_getscenegraph_sym(gensym("handletest_taken"));
  // The symbol is shared by the whole process. It stays bound while the handle lives, and is
  // cleared before the squatter is freed so that it does not point at freed memory in later tests.
  bound->s_thing = &squatter->ob;
  t_object *lost = newHandle("handletest_taken");
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(update(0.01, lost), kVekEror);
  object_free(lost);
  bound->s_thing = nullptr;
  freeobject(&squatter->ob);
}

// ---- gestures

TEST_F(Handle, APlainDragRotatesAndThePressOnlyAnchors) {
  // The lines compared are angle, x, y, z, so r[2] is the y part of the axis and r[1] the x part.
  // The press stores the point from which the first turn is measured and sends no turn itself.
  mouse(32, 24, 0);
  out().lines.clear();
  mouse(32, 24, 1);
  frames();
  EXPECT_EQ(out().count("rotate"), 0) << "the press anchors";
  mouse(38, 24, 1);
  frames();
  std::vector<double> r = out().last("rotate");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_GT(r[0], 1) << "turned by some degrees";
  EXPECT_NEAR(r[2], 1, 1e-3) << "a drag to the right turns about +y";
  mouse(38, 30, 1);
  frames();
  mouse(38, 30, 0);
  frames();
  r = out().last("rotate");
  EXPECT_GT(std::fabs(r[1]), 0.1) << "down the screen adds a turn about x";
}

// The first step decides. In row one it is 5 across and 1 down, so the turn stays about y although
// the path later goes mostly down; in row two it is 1 across and 5 down, which gives x.
TEST_F(Handle, ShiftLocksTheTurnToTheAxisOfTheFirstStep) {
  const struct {
    std::vector<std::pair<long, long>> path;
    int axis;  // 0 x, 1 y
  } rows[] = {
      {{{32, 24}, {37, 25}, {40, 31}, {42, 36}}, 1},
      {{{32, 24}, {33, 29}, {39, 31}, {45, 33}}, 0},
  };
  for (const auto &row : rows) {
    // Turns add up, so an earlier one about another axis would tilt the combined axis and spoil
    // the check.
    object_method(handle_, gensym("reset"));
    Mods m;
    m.shift = true;
    drag(row.path, m);
    ASSERT_GT(out().count("rotate"), 1);
    for (const handletest::Line &l : out().lines) {
      if (l.selector != "rotate") continue;
      // values[0] is the angle, so the axis starts at index 1. The sign is dropped because a turn
      // may run either way.
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::fabs(l.values[1 + i]), i == row.axis ? 1 : 0, 1e-4) << row.axis;
    }
    object_method(handle_, gensym("reset"));
    drag(row.path);
    std::vector<double> r = out().last("rotate");
    // Looks at the axis that was locked out: x when the lock was on y, and y when it was on x.
    EXPECT_GT(std::fabs(r[row.axis == 1 ? 1 : 2]), 0.05) << "without shift the other axis joins";
  }
}

// For the same two points on the sphere, the step size with the camera 2
// units away is twice that with the camera 8 units away.
TEST_F(Handle, ANearCameraTurnsTwiceAsFarAsOneEightUnitsAway) {
  // The rays are handed in directly because a mouse position would meet the sphere at another
  // point once the camera has moved. Both runs go from x 0.1 to x 0.3 at the same height, which
  // leaves the camera's distance as the only difference.
  auto step = [&](const char *camera) {
    setText(camera_, "position", camera);
    frames();
    object_method(handle_, gensym("reset"));
    out().lines.clear();
    const float a[6] = {0.1f, 0.1f, 5, 0.1f, 0.1f, -5}, b[6] = {0.3f, 0.1f, 5, 0.3f, 0.1f, -5};
    direct(32, 24, 1, {}, a);
    direct(33, 24, 1, {}, b);
    update(0);
    std::vector<double> r = out().last("rotate");
    direct(33, 24, 0, {}, b);
    // Degrees times pi over 360 is half the angle in radians, and its sine is the length of the
    // quaternion's vector part. A missing rotate line gives -1, which the checks below turn into a
    // failure.
    return r.size() == 4 ? std::sin(r[0] * M_PI / 360.0) : -1.0;
  };
  const double near = step("0 0 2"), far = step("0 0 8");
  ASSERT_GT(far, 0);
  EXPECT_NEAR(near / far, 2.0, 1e-3);
}

// A scale of 0 along x leaves the sphere without volume, so a hit point cannot be scaled back to a
// unit sphere. Sending no turn is accepted, and so is a turn of 0 degrees, but not an infinite
// value or a NaN.
TEST_F(Handle, AFlatHandleDoesNotTurn) {
  setText(handle_, "scale", "0 1 1");
  frames();
  drag({{32, 24}, {38, 24}, {42, 26}});
  for (const handletest::Line &l : out().lines) {
    if (l.selector != "rotate") continue;
    for (double v : l.values) EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(l.values[0], 0, 1e-3);
  }
}

TEST_F(Handle, CommandDragsInTheScreenPlaneAndShiftKeepsTheFirstDirection) {
  Mods cmd;
  cmd.command = true;
  drag({{32, 24}, {38, 24}, {44, 24}}, cmd);
  std::vector<double> p = out().last("position");
  ASSERT_EQ(p.size(), 3u);
  // Projecting the sent position back to the screen checks the drag without repeating the handle's
  // own arithmetic.
  const auto s = screenOf((float)p[0], (float)p[1], (float)p[2]);
  EXPECT_NEAR(s.first, 44, 0.05) << "follows the mouse";
  EXPECT_NEAR(p[1], 0, 1e-4);
  EXPECT_NEAR(p[2], 0, 1e-4) << "stays at its depth";
  EXPECT_EQ(out().count("rotate"), 0);
  const struct {
    std::vector<std::pair<long, long>> path;
    bool horizontal;
  } rows[] = {
      {{{32, 24}, {38, 26}, {40, 34}}, true},
      {{{32, 24}, {33, 30}, {40, 34}}, false},
  };
  // With shift the first step picks the line of movement. 6 across and 2 down keeps the row at 24
  // while x goes on to 40; 1 across and 6 down keeps the column at 32 while y goes on to 34.
  for (const auto &row : rows) {
    object_method(handle_, gensym("reset"));
    frames();
    Mods m = cmd;
    m.shift = true;
    drag(row.path, m);
    p = out().last("position");
    ASSERT_EQ(p.size(), 3u);
    const auto at = screenOf((float)p[0], (float)p[1], (float)p[2]);
    if (row.horizontal) {
      EXPECT_NEAR(at.second, 24, 0.05);
      EXPECT_NEAR(at.first, 40, 0.05);
    } else {
      EXPECT_NEAR(at.first, 32, 0.05);
      EXPECT_NEAR(at.second, 34, 0.05);
    }
  }
}

TEST_F(Handle, OptionDragsInDepthButNeverBehindTheCameraOrOutOfView) {
  Mods opt;
  opt.option = true;
  drag({{32, 24}, {32, 34}}, opt);
  std::vector<double> p = out().last("position");
  ASSERT_EQ(p.size(), 3u);
  // Ten pixels at 0.01 of the camera distance each, with the camera 4 units away, give 0.4.
  EXPECT_NEAR(p[2], 10 * 0.01 * 4, 1e-4) << "down the screen comes nearer";
  EXPECT_NEAR(p[0], 0, 1e-5);
  // Far down in one step: the candidate lies behind the camera.
  const float down[6] = {0, 0, 4, 0, 0, -4};
  drag({{32, 24}, {32, 25}}, opt, false);
  out().lines.clear();
  // At about 3.6 units from the camera, 150 pixels would move the handle by some 5.4, far past the
  // camera at z 4. The step is refused as a whole and not shortened, yet the unchanged position is
  // still sent.
  direct(32, 25 + 150, 1, opt, down);
  update(0);
  p = out().last("position");
  ASSERT_EQ(p.size(), 3u);
  // After the first drag the camera is 3.6 away, not 4, so one pixel adds 0.036. The tolerance
  // covers the difference.
  EXPECT_NEAR(p[2], 0.4 + 0.01 * 4, 2e-2) << "behind the camera: it stays";
  EXPECT_LT(p[2], 1);
  // Ends the gesture that drag() left open; otherwise the position set below would be ignored.
  direct(32, 175, 0, opt, down);
  // Off to the side, coming near would leave the view.
  object_method(handle_, gensym("reset"));
  setText(handle_, "position", "1.5 0 0");
  frames();
  const auto s = screenOf(1.5f, 0, 0);
  drag({{(long)s.first, 24}, {(long)s.first, 25}}, opt, false);
  p = out().last("position");
  ASSERT_EQ(p.size(), 3u);
  const double z = p[2];
  EXPECT_GT(z, 0) << "a small step is taken";
  direct((long)s.first, 85, 1, opt, down);
  update(0);
  p = out().last("position");
  ASSERT_EQ(p.size(), 3u);
  EXPECT_NEAR(p[2], z, 1e-5) << "it would leave the view: it stays";
  EXPECT_NEAR(p[0], 1.5, 1e-5);
}

TEST_F(Handle, ADragThatBeganOutsideTheSphereIsIgnored) {
  // The press at 2, 2 misses the sphere. Crossing it later with the button still down must not
  // start a gesture.
  drag({{2, 2}, {20, 20}, {32, 24}, {38, 24}});
  EXPECT_EQ(out().count("rotate") + out().count("position"), 0);
}

TEST_F(Handle, AnotherObjectHoldingTheFocusKeepsTheHandleFromGrabbing) {
  scenetest::Prop *other = scenetest::newProp("other");
  rvx_gl_scenegraph_grab_uifocus(scene(), &other->ob);
  drag({{32, 24}, {38, 24}, {42, 24}});
  EXPECT_EQ(out().count("rotate"), 0);
  // The focus is given back before the object is freed, so the scene does not keep a pointer to
  // it, and the same drag can then show that the focus alone was in the way.
  rvx_gl_scenegraph_release_uifocus(scene(), &other->ob);
  drag({{32, 24}, {38, 24}, {42, 24}});
  EXPECT_GT(out().count("rotate"), 0) << "free focus: it turns";
  freeobject(&other->ob);
}

// ---- spinning

TEST_F(Handle, AReleasedTurnKeepsSpinningByTheLastStepPerAutoTime) {
  // The path runs level through the middle, so the whole turn is about one axis and angles can be
  // subtracted. The last step is the turn between the two updates, from x 36 to x 40.
  setText(handle_, "auto_rotate", "1");
  mouse(32, 24, 0);
  mouse(32, 24, 1);
  mouse(36, 24, 1);
  update(0);
  const double before = out().last("rotate")[0];
  mouse(40, 24, 1);
  update(0);
  const double after = out().last("rotate")[0];
  const double step = after - before;
  ASSERT_GT(step, 0.5);
  mouse(40, 24, 0);
  update(0.02);
  EXPECT_NEAR(out().last("rotate")[0], after + step, 1e-2) << "one step in 20 ms";
  // Spinning follows the time given and not the number of updates: 20 ms made one step and 40 ms
  // make two more, three in all since the release.
  update(0.04);
  EXPECT_NEAR(out().last("rotate")[0], after + 3 * step, 2e-2) << "two more in 40 ms";
  // Zero must stop the spin without being used as a divisor. The stored step survives, since
  // setting 20 again brings the turn back.
  setText(handle_, "auto_time", "0");
  out().lines.clear();
  update(0.02);
  EXPECT_EQ(out().count("rotate"), 0) << "auto_time 0: no turn";
  setText(handle_, "auto_time", "20");
  update(0.02);
  EXPECT_EQ(out().count("rotate"), 1);
  // A click without movement stops it.
  mouse(40, 24, 1);
  mouse(40, 24, 0);
  out().lines.clear();
  update(0.02);
  EXPECT_EQ(out().count("rotate"), 0);
}

TEST_F(Handle, LongSpinningStaysAUnitTurn) {
  setText(handle_, "auto_rotate", "1");
  mouse(32, 24, 0);
  mouse(32, 24, 1);
  mouse(37, 26, 1);
  mouse(37, 26, 0);
  // 5000 updates of 20 ms are 100 seconds of spinning. Each multiplies float quaternions, so
  // rounding errors would build up and change the length if it were not kept at 1.
  for (int i = 0; i < 5000; ++i) update(0.02);
  const float *q = handletest::rec(handle_)->quat;
  double l = 0;
  for (int i = 0; i < 4; ++i) l += (double)q[i] * q[i];
  EXPECT_NEAR(l, 1.0, 1e-5);
}

TEST_F(Handle, ResetSendsTheOriginAndNoTurn) {
  drag({{32, 24}, {38, 24}, {42, 28}});
  out().lines.clear();
  object_method(handle_, gensym("reset"));
  // Reset sends at once, without waiting for a frame, and the position comes before the turn. The
  // axis stays 0 0 1 even with an angle of 0, so what receives it still gets a usable axis.
  ASSERT_EQ(out().lines.size(), 2u);
  EXPECT_EQ(out().lines[0].selector, "position");
  EXPECT_EQ(out().lines[0].values, (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(out().lines[1].selector, "rotate");
  EXPECT_EQ(out().lines[1].values, (std::vector<double>{0, 0, 0, 1}));
}

// ---- the output's frame

TEST_F(Handle, OutputIsInTheFrameOfTheNodeItDrawsIntoUnlessItInheritsTheTransform) {
  auto *node = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_node"), gensym(name_.c_str())));
  owned_.push_back(node);
  setText(node, "position", "1 0 0");
  setText(node, "rotate", "90 0 0 1");
  // The node's name serves as the context here, so this handle draws into the node and not
  // straight into the render.
  t_object *inner = newHandle(scenetest::rec(node)->name->s_name);
  owned_.push_back(inner);
  handletest::Box &box = *boxes_.back();
  frames(2);
  box.lines.clear();
  setText(inner, "position", "2 0 0");
  setText(inner, "rotate", "0 0 0 1");
  frames(2);
  std::vector<double> p = box.last("position");
  ASSERT_EQ(p.size(), 3u);
  // Worked through: 2 0 0 less the node's position is 1 0 0, and undoing the node's turn of 90
  // degrees about z brings that to 0 -1 0. The turn becomes 0 - 90 = -90 in the same way.
  EXPECT_NEAR(p[0], 0, 1e-4);
  EXPECT_NEAR(p[1], -1, 1e-4);
  EXPECT_TRUE(sameTurn(quatOf(box.last("rotate")), quatOf({-90, 0, 0, 1})));
  // A handle that inherits the transform already works in the node's frame, so the same values
  // must come out unchanged.
  setText(inner, "inherit_transform", "1");
  box.lines.clear();
  setText(inner, "position", "2 0 0");
  setText(inner, "rotate", "0 0 0 1");
  frames(2);
  p = box.last("position");
  ASSERT_EQ(p.size(), 3u);
  EXPECT_NEAR(p[0], 2, 1e-4);
  EXPECT_NEAR(p[1], 0, 1e-4);
  EXPECT_TRUE(sameTurn(quatOf(box.last("rotate")), quatOf({0, 0, 0, 1})));
}

// ---- auto-handle

class AutoHandle : public Handle {
 protected:
  // Set by name, so it counts as the user's choice and a later report about cords leaves it on.
  void SetUp() override {
    Handle::SetUp();
    setText(handle_, "auto_handle", "1");
  }
  Rect *square(const char *label, const char *position = "0 0 0", const char *scale = "0.5 0.5 1") {
    Rect *x = rect(label);
    setText(x, "position", position);
    setText(x, "scale", scale);
    return x;
  }
  // Gives an empty string when nothing is picked.
  std::string picked() { return handletest::rec(handle_)->picked->s_name; }
  std::string nameOf(Rect *x) { return scenetest::rec(x)->name->s_name; }
};

TEST_F(AutoHandle, AClickPicksTheObjectAndTakesItsPlaceTurnAndSize) {
  // Off the middle and turned, so a handle that stayed at the origin or took the clicked point
  // without the object's turn would not pass.
  Rect *x = square("thing", "0.25 0.1 0", "0.5 0.5 1");
  setText(x, "rotate", "30 0 0 1");
  frames(2);
  const auto at = screenOf(0.25f, 0.1f, 0);
  mouse((long)at.first, (long)at.second, 1);
  EXPECT_EQ(picked(), nameOf(x));
  std::vector<float> p = floats(handle_, "position", 3);
  EXPECT_NEAR(p[0], 0.25, 1e-5);
  EXPECT_NEAR(p[1], 0.1, 1e-5);
  std::vector<float> q = floats(handle_, "quat", 4), want = floats(x, "quat", 4);
  EXPECT_TRUE(sameTurn(std::vector<double>(q.begin(), q.end()), std::vector<double>(want.begin(), want.end())));
  // Bounds of +-1 in x and y scaled by a half.
  EXPECT_NEAR(handletest::rec(handle_)->current_radius, std::sqrt(0.5), 1e-4);
}

TEST_F(AutoHandle, AnObjectWithoutBoundsGetsTheHandlesRadius) {
  // 0.75 differs both from the 1 of an untouched handle and from the 0.71 or so that a square of
  // this scale gives, so the fallback cannot be mistaken for either.
  setText(handle_, "radius", "0.75");
  // Made after the last frame: its bounds were never computed.
  Rect *x = square("fresh");
  setText(x, "bounds", "0 0 0 0 0 0");
  const float ray[6] = {0, 0, 4, 0, 0, -4};
  direct(32, 24, 1, {}, ray);
  ASSERT_EQ(picked(), nameOf(x));
  EXPECT_FLOAT_EQ(handletest::rec(handle_)->current_radius, 0.75f);
}

TEST_F(AutoHandle, DraggingMovesThePickedObjectsNode) {
  Rect *x = square("thing");
  frames(2);
  Mods cmd;
  cmd.command = true;
  drag({{32, 24}, {36, 24}, {40, 24}}, cmd, false);
  frames();
  std::vector<float> p = floats(x, "position", 3);
  EXPECT_NEAR(screenOf(p[0], p[1], p[2]).first, 40, 0.05);
  // The square now sits under 40, 24, so the next drag has to begin there. Its opening move with
  // the button up ends the command drag.
  drag({{40, 24}, {40, 30}}, {}, false);
  std::vector<float> q = floats(x, "quat", 4);
  // q[3] is the cosine of half the angle and is 1 without a turn; below 0.9999 means more than
  // about 1.6 degrees.
  EXPECT_LT(q[3], 0.9999) << "a plain drag turns it";
}

TEST_F(AutoHandle, FiltersSkipOtherClassesAndPassUnclassedObjects) {
  Rect *x = square("thing");
  setText(handle_, "filters", "wanted");
  frames(2);
  const struct {
    const char *filterclass;
    bool picked;
  } rows[] = {{"other", false}, {"", true}, {"wanted", true}};
  for (const auto &r : rows) {
    setText(x, "filterclass", r.filterclass);
    mouse(32, 24, 1);
    EXPECT_EQ(picked(), r.picked ? nameOf(x) : "") << r.filterclass;
    // The first event lets go of the button, and the second is a plain move outside the sphere.
    // After both, the pick must be gone, so each row starts without one.
    mouse(2, 2, 0);
    mouse(2, 2, 0);
    EXPECT_EQ(picked(), "");
  }
}

TEST_F(AutoHandle, SelectModesMarkThePickAndGiveItBackWhenTheMouseLeaves) {
  Rect *x = square("thing");
  frames(2);
  // The depth mode changes two attributes and so has two rows. Each row runs a complete pick and
  // release, and compares the attribute with its own text from before the pick.
  const struct {
    const char *mode, *attr, *marked;
  } rows[] = {{"hilite", "color", "1. 1. 0. 1."},
              {"wireframe", "poly_mode", "1 1"},
              {"depth", "depth_enable", "0"},
              {"depth", "layer", "1000"},
              {"bounds", "drawbounds", "1"}};
  auto text = [&](const char *attr) {
    long n = 0;
    t_atom *a = nullptr;
    object_attr_getvalueof(x, gensym(attr), &n, &a);
    long size = 0;
    char *t = nullptr;
    // Given no buffer, the call allocates the text, which is freed below together with the atoms.
    atom_gettext(n, a, &size, &t, 0);
    std::string s = t ? t : "";
    if (t) sysmem_freeptr(t);
    if (a) sysmem_freeptr(a);
    return s;
  };
  // Unlike the hilite colour in its red, green and blue, so a mark left behind would show.
  setText(x, "color", "0.2 0.4 0.6 1");
  for (const auto &r : rows) {
    setText(handle_, "select_mode", r.mode);
    const std::string before = text(r.attr);
    mouse(32, 24, 1);
    mouse(32, 24, 0);
    ASSERT_EQ(picked(), nameOf(x)) << r.mode;
    EXPECT_EQ(text(r.attr), r.marked) << r.mode << " " << r.attr;
    mouse(2, 2, 0);
    EXPECT_EQ(picked(), "");
    EXPECT_EQ(text(r.attr), before) << r.mode << " " << r.attr << " given back";
  }
}

TEST_F(AutoHandle, LettingGoOfAPickGivesItsColourBack) {
  Rect *x = square("thing");
  setText(x, "color", "0.2 0.4 0.6 1");
  setText(handle_, "select_mode", "hilite");
  frames(2);
  auto colour = [&] { return floats(x, "color", 4); };
  const std::vector<float> own = colour(), hilite = {1, 1, 0, 1};
  const struct {
    const char *what;
    std::function<void()> let_go;
  } rows[] = {
      {"auto_handle 0", [&] { setText(handle_, "auto_handle", "0"); }},
      {"reset", [&] { object_method(handle_, gensym("reset")); }},
      {"select_mode changed, then the mouse leaves",
       [&] {
         // The mode is already none when the mouse leaves, so the colour has to come back
         // according to what was marked and not according to the current mode.
         setText(handle_, "select_mode", "none");
         mouse(2, 2, 0);
       }},
  };
  for (const auto &r : rows) {
    // The rows before this one may have turned auto-handle off or changed the mode, so both are
    // set again for each pick.
    setText(handle_, "auto_handle", "1");
    setText(handle_, "select_mode", "hilite");
    mouse(32, 24, 1);
    mouse(32, 24, 0);
    ASSERT_EQ(picked(), nameOf(x)) << r.what;
    EXPECT_EQ(colour(), hilite) << r.what;
    r.let_go();
    EXPECT_EQ(picked(), "") << r.what;
    EXPECT_EQ(colour(), own) << r.what;
  }
}

TEST_F(AutoHandle, AFreedPickIsForgottenAtTheNextFrame) {
  Rect *x = square("thing");
  frames(2);
  mouse(32, 24, 1);
  ASSERT_EQ(picked(), nameOf(x));
  // Taken off the list before it is freed, so owned_ is not left with a pointer to an object that
  // is gone. The button is still down at this point.
  owned_.erase(std::find(owned_.begin(), owned_.end(), &x->ob));
  object_free(x);
  frames();
  EXPECT_EQ(picked(), "");
  EXPECT_EQ(handletest::rec(handle_)->grabbed, 0);
  // Goes on with the same drag after the pick is gone. Nothing is compared: the events and the
  // frame just have to run without touching the freed object.
  mouse(36, 24, 1);
  mouse(36, 24, 0);
  frames();
}

// Sets the handle's transform whenever the object it watches changes.
struct Meddler {
  // Must stay the first member, since the object system treats a pointer to this struct as a
  // t_object pointer.
  t_object ob;
  t_object *handle;
};
// The class is built once, on the first call, and the static keeps it for later ones.
t_class *meddlerClass() {
  static t_class *c = [] {
    t_class *k = class_new("handletest_meddler", nullptr, nullptr, sizeof(Meddler), nullptr, 0);
    auto notify = +[](Meddler *x, t_symbol *, t_symbol *msg, void *, void *) -> t_zel_err {
      if (msg != gensym("attr_modified") || !x->handle) return KERR_NONE;
      t_object *h = x->handle;
      // Cleared while the values are set, as these could change the watched object and bring the
      // notification back in here. A null handle makes such a nested call return at once.
      x->handle = nullptr;
      setText(h, "position", "5 5 5");
      setText(h, "rotate", "90 1 0 0");
      setText(h, "rotatexyz", "10 20 30");
      x->handle = h;
      return KERR_NONE;
    };
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(notify)), "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(AutoHandle, TheTransformSetDuringAGestureIsIgnored) {
  Rect *x = square("thing");
  // Hilite changes the colour of the picked object, and that change is what wakes the meddler
  // while the handle is still in the middle of the press.
  setText(handle_, "select_mode", "hilite");
  frames(2);
  auto *meddler = static_cast<Meddler *>(object_alloc(meddlerClass()));
  meddler->handle = handle_;
  ASSERT_EQ(object_attach_byptr(meddler, x), KERR_NONE);
  out().lines.clear();
  // The pick marks the object, and the meddler hears it mid-gesture.
  mouse(32, 24, 1);
  ASSERT_EQ(picked(), nameOf(x));
  mouse(32, 24, 0);
  frames(2);
  EXPECT_EQ(out().count("rotate"), 0);
  EXPECT_EQ(out().count("position"), 0);
  std::vector<float> p = floats(x, "position", 3);
  EXPECT_NEAR(p[0], 0, 1e-6) << "the object did not follow";
  // Outside a gesture the same values land.
  setText(x, "color", "0 1 0 1");
  frames();
  EXPECT_EQ(out().last("position"), (std::vector<double>{5, 5, 5}));
  // rotate and rotatexyz were both set, yet one line leaves: a frame sends the resulting turn and
  // not each setting.
  EXPECT_EQ(out().count("rotate"), 1);
  // Detached before it is freed, so the square does not notify an object that is gone.
  object_detach_byptr(meddler, x);
  freeobject(&meddler->ob);
}

// ---- the gizmo

TEST_F(Handle, ThePiecesHaveTheirCountsPrimitivesAndReach) {
  // Pieces 0 to 2 are the rings, 3 to 5 the axes and 6 to 8 the cones, each group in the order x,
  // y, z. Rings reach 1, while axes and cones reach 1.3.
  const struct {
    int piece;
    long count, primitive;
    float reach;
  } rows[] = {{0, 360, 2, 1}, {1, 360, 2, 1}, {2, 360, 2, 1},       {3, 2, 1, 1.3f},    {4, 2, 1, 1.3f},
              {5, 2, 1, 1.3f}, {6, 38, 6, 1.3f}, {7, 38, 6, 1.3f}, {8, 38, 6, 1.3f}};
  t_rvx_gl_handle *h = handletest::rec(handle_);
  for (const auto &r : rows) {
    t_rvx_gl_geometry *g = h->pieces[r.piece];
    ASSERT_NE(g, nullptr) << r.piece;
    EXPECT_EQ(object_attr_getlong(g, gensym("count")), r.count) << r.piece;
    EXPECT_EQ(object_attr_getlong(g, gensym("primitive")), r.primitive) << r.piece;
    std::vector<float> v = vek::handle::pieceVertices(r.piece);
    ASSERT_EQ((long)v.size(), r.count * 3) << r.piece;
    float reach = 0;
    for (float c : v) reach = std::max(reach, std::fabs(c));
    EXPECT_NEAR(reach, r.reach, 1e-5) << r.piece;
    if (r.piece >= 6) {
      // The piece's own axis. A cone has its tip first and then 37 ring points, the last equal to
      // the first, which makes 36 sides. The tip is at 1.3 and the ring at 1.1, so it is 0.2 long.
      const int k = r.piece - 6;
      EXPECT_FLOAT_EQ(v[k], 1.3f) << "the tip";
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(v[3 + c], v[v.size() - 3 + c], 1e-6) << "the ring closes";
      for (size_t i = 3; i < v.size(); i += 3) EXPECT_FLOAT_EQ(v[i + k], 1.1f);
    }
    if (r.piece < 3)
      for (size_t i = 0; i < v.size(); i += 3)
        EXPECT_NEAR(v[i] * v[i] + v[i + 1] * v[i + 1] + v[i + 2] * v[i + 2], 1, 1e-5);
  }
}

TEST_F(Handle, TheColoursFollowTheGestureAndRgbAxes) {
  vek::handle::setPieceHook(handletest::hearPieces);
  setText(handle_, "hover", "1");
  // The lists are compared in drawing order. Hovering goes axis by axis; a gesture draws the
  // pieces it uses first. With rgb_axes the remaining pieces follow in grey, while without it they
  // are left out, so a turn shows 3 pieces and a move 6.
  const std::vector<std::string> hover_rgb = {"ringx red",   "axisx red",   "conex red",  "ringy green", "axisy green",
                                              "coney green", "ringz blue",  "axisz blue", "conez blue"};
  const std::vector<std::string> hover_grey = {"ringx grey", "axisx grey", "conex grey", "ringy grey", "axisy grey",
                                               "coney grey", "ringz grey", "axisz grey", "conez grey"};
  const std::vector<std::string> turn_rgb = {"ringx red",  "ringy green", "ringz blue", "axisx grey", "conex grey",
                                             "axisy grey", "coney grey",  "axisz grey", "conez grey"};
  const std::vector<std::string> turn_grey = {"ringx grey", "ringy grey", "ringz grey"};
  const std::vector<std::string> move_rgb = {"axisx red",  "conex red",  "axisy green", "coney green", "axisz blue",
                                             "conez blue", "ringx grey", "ringy grey",  "ringz grey"};
  const std::vector<std::string> move_grey = {"axisx grey", "conex grey", "axisy grey",
                                              "coney grey", "axisz grey", "conez grey"};
  const struct {
    const char *rgb;
    long button;
    Mods mods;
    const std::vector<std::string> *want;
  } rows[] = {
      {"1", 0, {}, &hover_rgb},          {"0", 0, {}, &hover_grey},         {"1", 1, {}, &turn_rgb},
      {"0", 1, {}, &turn_grey},          {"1", 1, {true, false, false}, &move_rgb},
      {"0", 1, {false, false, true}, &move_grey},
  };
  for (const auto &r : rows) {
    setText(handle_, "rgb_axes", r.rgb);
    // Moves off the sphere and back on, so that each row begins from a fresh hover with its own
    // modifier keys.
    mouse(2, 2, 0);
    mouse(32, 24, 0, r.mods);
    if (r.button) mouse(32, 24, 1, r.mods);
    // Cleared after the events and just before the single frame, so the list holds the pieces of
    // that frame alone.
    handletest::drawn().clear();
    frames();
    EXPECT_EQ(handletest::drawn(), *r.want) << "rgb " << r.rgb << " button " << r.button;
    mouse(32, 24, 0, r.mods);
  }
}

TEST_F(Handle, WithoutHoverNothingShowsUntilTheSphereIsClicked) {
  vek::handle::setPieceHook(handletest::hearPieces);
  mouse(32, 24, 0);
  frames();
  EXPECT_TRUE(handletest::drawn().empty());
  mouse(32, 24, 1);
  frames();
  // Three kinds of piece for each of three axes. Here a press is enough to show the gizmo, though
  // hover is off.
  EXPECT_EQ(handletest::drawn().size(), 9u);
  mouse(32, 24, 0);
  handletest::drawn().clear();
  frames();
  EXPECT_TRUE(handletest::drawn().empty());
  setText(handle_, "visible", "0");
  mouse(32, 24, 1);
  frames();
  EXPECT_TRUE(handletest::drawn().empty()) << "visible 0 draws nothing";
}

TEST_F(Handle, TheRadiusScalesTheGizmo) {
  vek::handle::setPieceHook(handletest::hearPieces);
  setText(handle_, "hover", "1");
  mouse(32, 24, 0);
  frames();
  const double one = handletest::drawnScale();
  ASSERT_GT(one, 0);
  setText(handle_, "radius", "2");
  frames();
  // Compared as a ratio to the scale at radius 1, so the size of the view drops out.
  EXPECT_NEAR(handletest::drawnScale() / one, 2, 1e-4) << "rings of 2, arrows reaching 2.6";
}

TEST_F(Handle, AfterTheContextClosesTheNextDrawBuildsThePiecesAgain) {
  vek::handle::setPieceHook(handletest::hearPieces);
  setText(handle_, "hover", "1");
  object_method(handle_, gensym("dest_closing"));
  // The pieces belong to the context that closes, so their pointers must be null at once. A draw
  // that found an old pointer would use it instead of building a new piece.
  for (t_rvx_gl_geometry *g : handletest::rec(handle_)->pieces) EXPECT_EQ(g, nullptr);
  mouse(32, 24, 0);
  frames();
  for (t_rvx_gl_geometry *g : handletest::rec(handle_)->pieces) EXPECT_NE(g, nullptr);
  EXPECT_EQ(handletest::drawn().size(), 9u);
}

TEST_F(Handle, AHoveredHandleShowsItsRingsInRedGreenAndBlue) {
  setText(handle_, "hover", "1");
  mouse(32, 24, 0);
  frames();
  keep("hovered");
  // Somewhere within a pixel of the point, the colour (the other channels
  // dark).
  auto shows = [&](std::pair<float, float> at, int channel) {
    // The ring is thin and its projected point is rounded to a pixel, so the 3 by 3 block around
    // it is searched.
    for (long dy = -1; dy <= 1; ++dy)
      for (long dx = -1; dx <= 1; ++dx) {
        int v[4] = {0, 0, 0, 0};
        const std::string c = vek::test::cell(matrix_, (long)std::lround(at.first) + dx, (long)std::lround(at.second) + dy);
        // A cell that does not read as four numbers is skipped.
        if (std::sscanf(c.c_str(), "%d %d %d %d", v, v + 1, v + 2, v + 3) != 4) continue;
        // The first of the four numbers is not a colour, so red, green and blue are at 1 to 3.
        bool ok = v[1 + channel] > 200;
        for (int k = 0; k < 3; ++k)
          if (k != channel) ok = ok && v[1 + k] < 60;
        if (ok) return true;
      }
    return false;
  };
  // The point has x 0 and length 1 (0.36 + 0.64), so it lies on the ring about x, and z 0.8 puts
  // it on the side facing the camera. The points below likewise lie on one ring each, away from
  // where the rings cross.
  EXPECT_TRUE(shows(screenOf(0, -0.6f, 0.8f), 0)) << "the ring about x, below the middle";
  EXPECT_TRUE(shows(screenOf(-0.6f, 0, 0.8f), 1)) << "the ring about y, left of the middle";
  EXPECT_TRUE(shows(screenOf(0.7071f, 0.7071f, 0), 2)) << "the ring about z";
  EXPECT_FALSE(shows({6, 6}, 0) || shows({6, 6}, 1) || shows({6, 6}, 2)) << "nothing in the corner";
}

}  // namespace
