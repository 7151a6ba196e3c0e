// Mouse dispatch over a render's scene graph: which camera computes the
// ray, which clients hear the event and in what order, the mouse focus,
// and ray tests against the drawn objects' bounding boxes.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/scene/mouse_testing.h"

namespace {

using mousetest::mouseAt;
using mousetest::uiEvents;
using scenetest::Rect;
using scenetest::setText;

// Each test builds a small scene from the helpers here, draws frames so that the scene has its
// size, and sends one mouse record through ui(). What the clients heard is then read from the
// shared list behind uiEvents(), by way of order() or directly. Objects from camera(), client()
// and node() go into owned_, so a test in which one is freed early must take it out of that list
// itself. The ray tests further down reuse the same helpers but ask the scene graph directly,
// without a mouse event.
class SceneUi : public scenetest::Frame {
 protected:
  void SetUp() override {
    scenetest::Frame::SetUp();
    // The list is shared by the tests, so events left from an earlier one would upset the counts
    // and orders checked here.
    uiEvents().clear();
  }
  void TearDown() override {
    // Reset before the base class tears down, so that the pointer to a test's client does not
    // carry over into the next test.
    mousetest::g_free_on_ui = nullptr;
    scenetest::Frame::TearDown();
  }
  // The context names the scene the camera belongs to: name_ for the render's own, or a node's
  // inner name. It stands at z = 4, in front of objects placed near the origin.
  t_object *camera(const char *context, const char *viewport = nullptr) {
    auto *c = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_camera"), gensym(context)));
    owned_.push_back(c);
    setText(c, "position", "0 0 4");
    if (viewport) setText(c, "viewport", viewport);
    return c;
  }
  // Without a context the client draws into the fixture's render.
  Rect *client(const char *label, const char *context = nullptr) {
    Rect *x = mousetest::newClient(context ? context : name_.c_str(), label);
    owned_.push_back(&x->ob);
    return x;
  }
  t_object *node(const char *context) {
    auto *n = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_node"), gensym(context)));
    owned_.push_back(n);
    return n;
  }
  t_zel_err ui(long x, long y) {
    t_rvx_gl_mouse_record m = mouseAt(x, y, 1);
    return rvx_gl_scenegraph_do_ui(scene(), &m, nullptr);
  }
  std::vector<std::string> order() {
    std::vector<std::string> out;
    for (const auto &e : uiEvents()) out.push_back(e.label);
    return out;
  }
  // Frames until the nodes' scenes have their size.
  void frames(int n = 2) {
    for (int i = 0; i < n; ++i) {
      frame();
      sched_dequeue();
    }
  }
};

// The six floats are two points, near x, y, z and then far x, y, z. The buffer starts at zero, so
// a camera whose ray was never computed reads as all zeros, which is what zero() looks for.
std::vector<float> uiRay(t_object *camera) {
  float v[6] = {0, 0, 0, 0, 0, 0};
  object_attr_getfloat_array(camera, gensym("ui_ray"), 6, v);
  return std::vector<float>(v, v + 6);
}
bool zero(const std::vector<float> &v) {
  return std::all_of(v.begin(), v.end(), [](float f) { return f == 0; });
}

TEST_F(SceneUi, PointsOutsideTheSizeAreClampedWhenTheCameraIsChosen) {
  // Unclamped, a point outside the camera's viewport would fall to the
  // render's root camera.
  t_object *whole = camera(name_.c_str());
  client("c");
  frames();
  ASSERT_EQ(scene()->width, 64);
  ASSERT_EQ(scene()->height, 48);
  // With a size of 64 by 48 the last pixel inside is {63, 47}. {64, 10} is one past the right edge
  // and {10, 48} one past the bottom, while the negative values lie off the left and top.
  const long cases[][2] = {{-5, 10}, {0, 0}, {63, 47}, {64, 10}, {500, -3}, {10, 48}};
  for (const auto &c : cases) {
    uiEvents().clear();
    ASSERT_EQ(ui(c[0], c[1]), KERR_NONE) << c[0] << "," << c[1];
    ASSERT_EQ(uiEvents().size(), 1u);
    EXPECT_EQ(uiEvents()[0].camera, whole) << c[0] << "," << c[1];
    // Clamping serves the choice of camera alone: a click at x = -5 still reaches the client as
    // -5.
    EXPECT_EQ(uiEvents()[0].x, c[0]) << "the record itself is passed as it is";
  }
}

TEST_F(SceneUi, TheCamerasOfTheNodesOneLevelDownGetTheirRaysAndDeeperOnesNone) {
  // The scenes nest: top is in the render's scene, middle in that of n1, and deep in that of n2,
  // which itself lies inside n1.
  t_object *top = camera(name_.c_str());
  t_object *n1 = node(name_.c_str());
  t_symbol *inside = scenetest::rec(n1)->name;
  t_object *middle = camera(inside->s_name);
  t_object *n2 = node(inside->s_name);
  t_object *deep = camera(scenetest::rec(n2)->name->s_name);
  frames(3);
  // Drawing alone must leave the rays at zero, otherwise the checks after the event could not tell
  // that the event computed them.
  ASSERT_TRUE(zero(uiRay(top)) && zero(uiRay(middle)) && zero(uiRay(deep)));
  ASSERT_EQ(ui(32, 24), KERR_NONE);
  EXPECT_FALSE(zero(uiRay(top)));
  EXPECT_FALSE(zero(uiRay(middle)));
  EXPECT_TRUE(zero(uiRay(deep)));
}

TEST_F(SceneUi, ClientsHearTheEventInPriorityThenLayerOrder) {
  camera(name_.c_str());
  // Made in the order low, high, mid, so neither the order of creation nor its reverse gives the
  // expected high, mid, low.
  Rect *low = client("low");
  Rect *high = client("high");
  Rect *mid = client("mid");
  setText(low, "layer", "1");
  setText(high, "layer", "9");
  setText(mid, "layer", "5");
  mousetest::Target *t = mousetest::newTarget("picky");
  t_object *a = mousetest::newAnimator(t);
  owned_.push_back(&t->ob);
  owned_.push_back(a);
  object_attr_setsym(a, gensym("drawto"), gensym(name_.c_str()));
  object_attr_setlong(a, gensym("sendmouse"), 1);
  object_attr_setlong(a, gensym("ui_priority"), -1000);
  frames();
  ASSERT_EQ(ui(32, 24), KERR_NONE);
  EXPECT_EQ(order(), (std::vector<std::string>{"high", "mid", "low"}));
  // The animator's target records its call as text in another list than uiEvents(), which is why
  // it is missing from order(). The 32 is the event's x.
  EXPECT_EQ(scenetest::heardBy("picky").back(), "anim_mouse 32");
  // A changed layer is sorted in at the next event.
  setText(low, "layer", "20");
  // The layers are now low 20, high 9 and mid 5, and no frame is drawn between the change and the
  // event, so the dispatch has to sort by itself.
  uiEvents().clear();
  ASSERT_EQ(ui(32, 24), KERR_NONE);
  EXPECT_EQ(order(), (std::vector<std::string>{"low", "high", "mid"}));
  // Each hears the ray of the camera and the whole record.
  for (const auto &e : uiEvents()) {
    EXPECT_EQ(e.y, 24);
    // Indices 2 and 5 are the z of the two points. The camera looks from z = 4 towards smaller z,
    // so the near point has the larger one.
    EXPECT_GT(e.ray[2], e.ray[5]) << "the near point is nearer the viewer";
  }
}

TEST_F(SceneUi, AnAnimatorOfPriorityMinus1000GoesBeforeOrdinaryClients) {
  camera(name_.c_str());
  client("plain");
  mousetest::Target *t = mousetest::newTarget("first");
  t_object *a = mousetest::newAnimator(t);
  owned_.push_back(&t->ob);
  owned_.push_back(a);
  object_attr_setsym(a, gensym("drawto"), gensym(name_.c_str()));
  object_attr_setlong(a, gensym("sendmouse"), 1);
  frames();
  const struct {
    t_atom_long priority;
    // A lower priority value goes earlier: -1000 puts the animator before the plain client and 1
    // puts it after, although the client was made first in both rows.
    std::vector<std::string> want;
  } rows[] = {{-1000, {"first anim_mouse 32", "plain ui"}}, {1, {"plain ui", "first anim_mouse 32"}}};
  for (const auto &r : rows) {
    object_attr_setlong(a, gensym("ui_priority"), r.priority);
    scenetest::events().clear();
    ASSERT_EQ(ui(32, 24), KERR_NONE);
    // Both kinds of listener write to scenetest::events(), so their relative order can be read
    // there. Entries of other kinds are filtered out before comparing.
    std::vector<std::string> heard;
    for (const auto &e : scenetest::events())
      if (e.find(" ui") != std::string::npos || e.find("anim_mouse") != std::string::npos) heard.push_back(e);
    EXPECT_EQ(heard, r.want) << r.priority;
  }
}

TEST_F(SceneUi, AClientFreedByAnEarlierOneIsSkippedAndTheOthersStillHear) {
  camera(name_.c_str());
  Rect *first = client("first");
  Rect *victim = client("victim");
  client("last");
  setText(first, "layer", "9");
  setText(victim, "layer", "5");
  frames();
  mousetest::g_free_on_ui = &victim->ob;
  // The dispatch frees the victim, so it leaves owned_ beforehand; otherwise teardown would free
  // it a second time.
  owned_.erase(std::find(owned_.begin(), owned_.end(), &victim->ob));
  ASSERT_EQ(ui(32, 24), KERR_NONE);
  EXPECT_EQ(order(), (std::vector<std::string>{"first", "last"}));
  // A second event shows that the list is still usable after the free and that the victim has left
  // no entry that is called.
  uiEvents().clear();
  ASSERT_EQ(ui(32, 24), KERR_NONE);
  EXPECT_EQ(order(), (std::vector<std::string>{"first", "last"}));
}

TEST_F(SceneUi, AClientWithoutAnOwnedSceneGraphIsSkipped) {
  camera(name_.c_str());
  client("kept");
  Rect *stray = client("stray", "sceneui_nowhere");
  frames();
  // Put into the render's list by hand: the stray's own scene graph has no
  // owner, and the plain object draws into no scene graph at all.
  scenetest::Prop *plain = scenetest::newProp("plain");
  t_rvx_gl_scenegraph *sg = scene();
  {
    // The client list is changed under the scene graph's lock, here and when the two objects are
    // taken out again.
    vek::scene::ClientLock hold(sg);
    // Both go in at index 0, ahead of "kept", so a walk that stopped at one of them instead of
    // passing over it would lose the "kept" event.
    linklist_insertindex(sg->clients->ui_list, &stray->ob, 0);
    linklist_insertindex(sg->clients->ui_list, &plain->ob, 0);
  }
  ASSERT_EQ(ui(32, 24), KERR_NONE);
  EXPECT_EQ(order(), (std::vector<std::string>{"kept"}));
  {
    // The entries are taken out before their objects go away, since the list would otherwise keep
    // pointers to freed memory. Chucking unlinks an object without freeing it, so plain still has
    // to be freed below.
    vek::scene::ClientLock hold(sg);
    linklist_chuckobject(sg->clients->ui_list, &stray->ob);
    linklist_chuckobject(sg->clients->ui_list, &plain->ob);
  }
  freeobject(&plain->ob);
}

TEST_F(SceneUi, ANodeWithoutCameraGivesTheParentsRayAndTheRootCameraTakesOver) {
  t_object *n = node(name_.c_str());
  // This client draws into the node's inner scene, not into the render's, so its ray has to come
  // from outside its own scene.
  client("inner", scenetest::rec(n)->name->s_name);
  frames(3);
  // No camera anywhere: the render's root camera.
  ASSERT_EQ(ui(32, 24), KERR_NONE);
  ASSERT_EQ(uiEvents().size(), 1u);
  EXPECT_EQ(uiEvents()[0].camera, scene()->root_camera);
  // The comparison above would also hold if both cameras were null, so the root camera is checked
  // on its own.
  ASSERT_NE(scene()->root_camera, nullptr);
  // A camera in the render's scene: the node's client gets its ray.
  t_object *top = camera(name_.c_str());
  frames();
  uiEvents().clear();
  ASSERT_EQ(ui(32, 24), KERR_NONE);
  ASSERT_EQ(uiEvents().size(), 1u);
  EXPECT_EQ(uiEvents()[0].camera, top);
}

TEST_F(SceneUi, TheUiCameraIsSetOnlyDuringAClientsTurn) {
  t_object *c = camera(name_.c_str());
  client("c");
  frames();
  // Null before and after the event, while the event recorded in between carries the camera: the
  // value must not outlive the dispatch.
  EXPECT_EQ(rvx_gl_scenegraph_get_uicam(scene()), nullptr);
  ASSERT_EQ(ui(32, 24), KERR_NONE);
  ASSERT_EQ(uiEvents().size(), 1u);
  EXPECT_EQ(uiEvents()[0].camera, c);
  EXPECT_EQ(rvx_gl_scenegraph_get_uicam(scene()), nullptr);
}

TEST_F(SceneUi, WithoutAnyCameraTheEventIsRefusedAndNobodyHearsIt) {
  Rect *x = client("lonely", "sceneui_bare");
  // The client's context name is enough to bring this scene graph into being, but it has no root
  // camera to fall back on, unlike the render's scene.
  t_rvx_gl_scenegraph *bare = rvx_gl_scenegraph_getscenegraph_if_exists(gensym("sceneui_bare"));
  ASSERT_NE(bare, nullptr);
  ASSERT_EQ(bare->root_camera, nullptr);
  t_rvx_gl_mouse_record m = mouseAt(3, 3, 1);
  EXPECT_EQ(rvx_gl_scenegraph_do_ui(bare, &m, nullptr), kVekEror);
  EXPECT_TRUE(uiEvents().empty());
  // A null scene graph is refused with the same error instead of being followed.
  EXPECT_EQ(rvx_gl_scenegraph_do_ui(nullptr, &m, nullptr), kVekEror);
  (void)x;
}

TEST_F(SceneUi, TheFocusStaysWithItsHolder) {
  t_rvx_gl_scenegraph *sg = scene();
  scenetest::Prop *a = scenetest::newProp("a");
  scenetest::Prop *b = scenetest::newProp("b");
  // Grabbing returns whoever holds the focus afterwards, so a caller has succeeded when it gets
  // itself back. While a holds it, b's attempt returns a and changes nothing.
  EXPECT_EQ(rvx_gl_scenegraph_grab_uifocus(sg, &a->ob), &a->ob);
  EXPECT_EQ(rvx_gl_scenegraph_grab_uifocus(sg, &a->ob), &a->ob) << "the holder may grab again";
  EXPECT_EQ(rvx_gl_scenegraph_grab_uifocus(sg, &b->ob), &a->ob);
  EXPECT_EQ(sg->ui_focus, &a->ob);
  // Releasing for an object that is not the holder is an error and leaves the focus where it is.
  EXPECT_EQ(rvx_gl_scenegraph_release_uifocus(sg, &b->ob), kVekEror);
  EXPECT_EQ(sg->ui_focus, &a->ob);
  EXPECT_EQ(rvx_gl_scenegraph_release_uifocus(sg, &a->ob), KERR_NONE);
  EXPECT_EQ(sg->ui_focus, nullptr);
  EXPECT_EQ(rvx_gl_scenegraph_grab_uifocus(sg, &b->ob), &b->ob);
  // Released before both objects are freed, so the scene graph is not left pointing at one of
  // them.
  EXPECT_EQ(rvx_gl_scenegraph_release_uifocus(sg, &b->ob), KERR_NONE);
  freeobject(&a->ob);
  freeobject(&b->ob);
}

// ---- ray tests

class RayTest : public SceneUi {
 protected:
  // A square at depth z, its bounds computed by a drawn frame.
  Rect *square(const char *label, float z, const char *context = nullptr, const char *cls = "scenetest_rect") {
    Rect *x = rect(label, cls, context);
    setText(x, "position", ("0 0 " + std::to_string(z)).c_str());
    return x;
  }
  // Call this after the squares are made: it requests the bounds calculation, and the frames drawn
  // next carry it out.
  void bounded() {
    rvx_gl_scenegraph_setboundcalc(scene());
    frames();
  }
  t_object *along(std::vector<float> ray) { return rvx_gl_scenegraph_raytest_closest(scene(), ray.data()); }
};

// A ray is a start point and an end point. This one runs from z = 10 to z = -10 along x = y = 0,
// so it meets a square at z = 1 before one at z = 0.
const std::vector<float> kDown = {0, 0, 10, 0, 0, -10};

TEST_F(RayTest, TheNearestBoxTheRayMeetsWins) {
  camera(name_.c_str());
  Rect *far = square("far", 0);
  Rect *near = square("near", 1);
  bounded();
  // From z = 10 the near square is 9 away and the far one 10.
  EXPECT_EQ(along(kDown), &near->ob);
  // From the other side the other one is nearer.
  EXPECT_EQ(along({0, 0, -10, 0, 0, 10}), &far->ob);
  // A ray beside both meets nothing.
  EXPECT_EQ(along({5, 5, 10, 5, 5, -10}), nullptr);
  // Two equal points give no direction.
  EXPECT_EQ(along({0, 0, 3, 0, 0, 3}), nullptr);
  EXPECT_EQ(rvx_gl_scenegraph_raytest_closest(nullptr, kDown.data()), nullptr);
}

TEST_F(RayTest, ObjectsThatTakeNoPartAreNeverHit) {
  camera(name_.c_str());
  scenetest::rectClass("raytest_unbounded", OB3D_SKIP_BOUNDS);
  const struct {
    // A row with a null attr needs no change after drawing, because its class already keeps the
    // object out.
    const char *what, *attr, *value, *cls;
  } cases[] = {
      {"disabled", "enable", "0", "scenetest_rect"},
      {"transform reset", "transform_reset", "1", "scenetest_rect"},
      {"matrix output", "matrixoutput", "1", "scenetest_rect"},
      {"ignored class", "filterclass", "ob3d_filterclass_ignore", "scenetest_rect"},
      {"capturing", "capture", "raytest_texture", "scenetest_rect"},
      {"no bounds", nullptr, nullptr, "raytest_unbounded"},
  };
  for (const auto &c : cases) {
    Rect *behind = square("behind", 0);
    Rect *front = square("front", 1, nullptr, c.cls);
    bounded();
    // The front square must be hit first, so that losing the hit afterwards can be put down to the
    // attribute and not to a square the ray never met.
    if (c.attr) {
      // Its box was computed while it took part.
      ASSERT_EQ(along(kDown), &front->ob) << c.what;
      setText(front, c.attr, c.value);
      frames();
    }
    EXPECT_EQ(along(kDown), &behind->ob) << c.what;
    // Both squares go before the next row, where a leftover at z = 0 or z = 1 could be hit in
    // place of the new ones. They leave owned_ first so that teardown does not free them again.
    for (t_object *o : {&front->ob, &behind->ob}) {
      owned_.erase(std::find(owned_.begin(), owned_.end(), o));
      object_free(o);
    }
  }
}

TEST_F(RayTest, TheClientsOfNodeScenesAreTested) {
  camera(name_.c_str());
  t_object *n = node(name_.c_str());
  t_symbol *inside = scenetest::rec(n)->name;
  square("outer", 0);
  // At z = 2 the node's square is 8 from the ray's start and the outer one 10, so the nearest is
  // sought across both scenes together.
  Rect *inner = square("inner", 2, inside->s_name);
  bounded();
  EXPECT_EQ(along(kDown), &inner->ob);
}

}  // namespace
