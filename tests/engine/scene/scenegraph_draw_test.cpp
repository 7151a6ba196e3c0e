// One frame of a scene graph, seen in the pixels read back from a 64 x 48
// off-screen context and in what the clients heard.
#include <string>

#include "tests/engine/scene/scenegraph_testing.h"
#include "tests/support/log_capture.h"

namespace {

using scenetest::events;
using scenetest::heardBy;
using scenetest::newProp;
using scenetest::Prop;
using scenetest::Rect;
using scenetest::rec;
using scenetest::setFloats;
using scenetest::setText;

class ScenegraphDraw : public scenetest::Frame {
 protected:
  // Events read "label action". Those ending in " draw" are kept without these five characters, so
  // "zero draw" gives "zero". The list grows from frame to frame until a test clears events().
  std::vector<std::string> drawOrder() {
    std::vector<std::string> out;
    for (const auto &e : events())
      if (e.size() > 5 && e.compare(e.size() - 5, 5, " draw") == 0) out.push_back(e.substr(0, e.size() - 5));
    return out;
  }
};

TEST_F(ScenegraphDraw, ATestRectangleDrawnWithoutACameraFillsTheFullViewport) {
  Rect *r = rect("r");
  setText(r, "color", "0 1 0 1");
  // The unit square of its own projection: the whole viewport.
  setText(r, "transform_reset", "2");
  setText(render_, "erase_color", "0 0 1 1");
  ASSERT_EQ(vek::test::call(render_, "setup"), KERR_NONE);
  // A wrong viewport on purpose: if the frame did not set its own, only a corner would turn green.
  glViewport(0, 0, 8, 8);
  frame();
  EXPECT_EQ(r->draws, 1);
  // The four numbers after the position are alpha, red, green and blue, while the color attribute
  // is red, green, blue, alpha: "0 1 0 1" is expected as 255, 0, 255, 0.
  for (auto p : {std::pair<long, long>{1, 1}, {32, 24}, {62, 46}}) EXPECT_TRUE(near(p.first, p.second, 255, 0, 255, 0));
}

TEST_F(ScenegraphDraw, TheRendersOwnViewPlacesAClient) {
  Rect *r = rect("r");
  setText(r, "color", "1 0 0 1");
  setText(r, "scale", "0.5 0.5 1");
  setText(render_, "erase_color", "0 0 0 1");
  // Walks row 24 from the left edge to the first red pixel, which is the rectangle's left side. It
  // answers 32 if the left half holds none, so the tests also check the middle pixel itself.
  auto start = [&] {
    long x = 0;
    while (x < 32 && !near(x, 24, 255, 255, 0, 0)) ++x;
    return x;
  };
  frame();
  EXPECT_TRUE(near(32, 24, 255, 255, 0, 0));
  EXPECT_TRUE(near(2, 2, 255, 0, 0, 0));
  EXPECT_LT(start(), 20);
  // The render's camera moved back: the rectangle shrinks.
  setText(render_, "camera", "0 0 8");
  frame();
  EXPECT_TRUE(near(32, 24, 255, 255, 0, 0));
  // The left side has moved past column 20 towards the middle, which means the rectangle looks
  // smaller.
  EXPECT_GT(start(), 20);
}

TEST_F(ScenegraphDraw, ALayerTwoClientDrawsOverLayersZeroAndOne) {
  // Made in the order two, zero, one, so the expected drawing order can only come from the layers.
  Rect *two = rect("two");
  Rect *zero = rect("zero");
  Rect *one = rect("one");
  setText(two, "layer", "2");
  setText(one, "layer", "1");
  setText(two, "color", "0 0 1 1");
  setText(zero, "color", "1 0 0 1");
  setText(one, "color", "0 1 0 1");
  setText(zero, "scale", "0.6 0.6 1");
  setText(zero, "position", "-0.3 0.2 0");
  setText(one, "scale", "0.5 0.5 1");
  setText(one, "position", "0.3 -0.1 0");
  setText(two, "scale", "0.3 0.3 1");
  frame();
  keep("layers");
  EXPECT_EQ(drawOrder(), (std::vector<std::string>{"zero", "one", "two"}));
  EXPECT_TRUE(near(32, 24, 255, 0, 0, 255));
  // Where only zero and one overlap, one is on top.
  EXPECT_TRUE(near(38, 14, 255, 0, 255, 0));
  // "drawclients" 1: only the layer-1 client.
  events().clear();
  // "drawclients" takes atoms: without any it draws every layer.
  ASSERT_EQ(vek::test::call(render_, "erase"), KERR_NONE);
  ASSERT_EQ(object_method_typed(render_, gensym("drawclients"), 0, nullptr, nullptr), KERR_NONE);
  ASSERT_EQ(vek::test::call(render_, "swap"), KERR_NONE);
  // Erased again, so the blue of the full drawing cannot show through when only layer 1 is drawn.
  ASSERT_EQ(vek::test::call(render_, "erase"), KERR_NONE);
  t_atom layer;
  atom_setlong(&layer, 1);
  ASSERT_EQ(object_method_typed(render_, gensym("drawclients"), 1, &layer, nullptr), KERR_NONE);
  ASSERT_EQ(vek::test::call(render_, "swap"), KERR_NONE);
  // The first three come from the call without atoms, the last one from the call with layer 1.
  EXPECT_EQ(drawOrder(), (std::vector<std::string>{"zero", "one", "two", "one"}));
  // Rectangle "one" also covers the middle, so green there instead of blue shows that "two" was
  // left out.
  EXPECT_TRUE(near(32, 24, 255, 0, 255, 0));
}

TEST_F(ScenegraphDraw, ClientsOfEqualLayerReverseTheirOrderAtEachSort) {
  rect("a");
  rect("b");
  rect("c");
  frame();
  // The first frame sorts the new clients, which turns a, b, c round.
  EXPECT_EQ(drawOrder(), (std::vector<std::string>{"c", "b", "a"}));
  events().clear();
  // No sort without a change.
  frame();
  // The same order again: a second sort would have turned it back to a, b, c.
  EXPECT_EQ(drawOrder(), (std::vector<std::string>{"c", "b", "a"}));
  events().clear();
  t_rvx_gl_scenegraph *sg = scene();
  // Marks the scene as changed, so the next frame sorts once more and reverses c, b, a.
  rvx_gl_scenegraph_dirty(&sg);
  frame();
  EXPECT_EQ(drawOrder(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ScenegraphDraw, ClientsThatAreNotDrawnStillHearDestChangedAndTheirSize) {
  Rect *off = rect("off");
  Rect *disabled = rect("disabled");
  Rect *drawn = rect("drawn");
  setText(off, "automatic", "0");
  setText(disabled, "enable", "0");
  // Raised by hand, so a flag found at 0 after the frame was cleared by that frame.
  for (Rect *x : {off, disabled, drawn}) ob3d_dirty_set(rec(x), 1);
  events().clear();
  frame();
  // Not being drawn excuses a client only from the draw itself: the frame still sends
  // dest_changed, clears the flag and fills in the size and the render pointer.
  for (Rect *x : {off, disabled}) {
    EXPECT_EQ(x->draws, 0) << x->label;
    const auto h = heardBy(x->label);
    EXPECT_NE(std::find(h.begin(), h.end(), "dest_changed"), h.end()) << x->label;
    EXPECT_EQ(ob3d_dirty_get(rec(x)), 0);
    long w = 0, ht = 0;
    ob3d_dest_dim_get(rec(x), &w, &ht);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(ht, 48);
    EXPECT_EQ(ob3d_render_ptr_get(rec(x)), render_);
  }
  EXPECT_EQ(drawn->draws, 1);
}

TEST_F(ScenegraphDraw, PassObjectsAreNeverDrawnAsClients) {
  // The class name is what sets this rectangle apart; otherwise it is made like the plain one.
  Rect *pass = rect("pass", "rvx_gl_pass");
  Rect *plain = rect("plain");
  frame();
  EXPECT_EQ(pass->draws, 0);
  EXPECT_EQ(plain->draws, 1);
  // The render entered into its own scene is not drawn as a client.
  t_rvx_gl_scenegraph *sg = scene();
  ASSERT_EQ(rvx_gl_scenegraph_enter(rec(render_), &sg), KERR_NONE);
  // A marker value: reading 64 afterwards shows that the frame visited the render's record and
  // updated its size, even though it did not draw it.
  rec(render_)->dest_dim[0] = 5;
  frame();
  EXPECT_EQ(rec(render_)->dest_dim[0], 64);
  EXPECT_EQ(plain->draws, 2);
  // Taken out again, so the render is not left as a client of its own scene at tear-down.
  rvx_gl_scenegraph_leave(rec(render_), &sg);
}

TEST_F(ScenegraphDraw, ANodesClientsDrawOneLevelDownAndACapturingNodeInTheCapturePass) {
  auto *node = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_node"), gensym(name_.c_str())));
  owned_.push_back(node);
  // Naming the node as context puts the rectangle into the node's scene, so it is drawn only when
  // the node is.
  Rect *inner = rect("inner", "scenetest_rect", rec(node)->name->s_name);
  setText(inner, "color", "1 1 0 1");
  frame();
  EXPECT_EQ(inner->draws, 1);
  // The owner of the scene a client sits in counts as its render, here the node and not render_.
  EXPECT_EQ(ob3d_render_ptr_get(rec(inner)), node);
  EXPECT_TRUE(near(32, 24, 255, 255, 255, 0));
  EXPECT_EQ(rec(inner)->keep_matrices, 0);
  // Capturing: drawn once, in the capture pass (its targets are the frame
  // until textures come), with its clients keeping their matrices at 3.
  object_attr_setlong(node, gensym("capture"), 3);
  events().clear();
  frame();
  // The count rises by one, from 1 to 2: a capturing node is not also drawn in the normal pass.
  EXPECT_EQ(inner->draws, 2);
  EXPECT_EQ(rec(inner)->keep_matrices, 1);
  object_attr_setlong(node, gensym("capture"), 1);
  frame();
  EXPECT_EQ(inner->draws, 3);
  // With capture back at 1 the flag is cleared again, so it follows the current value and does not
  // stick.
  EXPECT_EQ(rec(inner)->keep_matrices, 0);
}

TEST_F(ScenegraphDraw, NodesDrawingIntoEachOtherStopWithOneError) {
  auto *a = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_node"), gensym(name_.c_str())));
  owned_.push_back(a);
  // b draws into a's scene; the drawto below adds the other direction and keeps a in the render's
  // scene, so that frames still reach the loop.
  auto *b = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_node"), rec(a)->name));
  owned_.push_back(b);
  // a also draws into b's scene: a loop through both captures.
  setText(a, "drawto", (name_ + " " + rec(b)->name->s_name).c_str());
  Rect *inner = rect("inner", "scenetest_rect", rec(b)->name->s_name);
  zel::test::TestConsole console;
  frame();
  frame();
  long loops = 0;
  for (const auto &l : console.lines()) loops += l.text.find("draws into its own scene") != std::string::npos;
  // Two frames met the loop, but it was posted only once.
  EXPECT_EQ(loops, 1);
  EXPECT_GE(inner->draws, 1);
}

TEST_F(ScenegraphDraw, AfterAPopUnderflowTheRenderDrawsNothingUntilClose) {
  Rect *r = rect("r");
  frame();
  t_rvx_gl_scenegraph *sg = scene();
  zel::test::TestConsole console;
  rvx_gl_state_matrix_mode(sg->state, RVX_GL_MODELVIEW);
  // A pop without a matching push after a finished frame: this underflow is what sets
  // drawing_disabled.
  rvx_gl_state_pop_matrix(sg->state);
  ASSERT_EQ(sg->drawing_disabled, 1);
  EXPECT_EQ(vek::test::call(render_, "draw"), vekCode("EROR"));
  // The failed draw did not reach the client, whose count is still that of the first frame.
  EXPECT_EQ(r->draws, 1);
  // Closing lifts the block, and the next draw reaches the client again.
  rvx_gl_scenegraph_close(sg);
  EXPECT_EQ(vek::test::call(render_, "draw"), KERR_NONE);
  EXPECT_EQ(r->draws, 2);
}

TEST_F(ScenegraphDraw, AnOwnerOfAnotherClassIsLoggedAndAMissingContextObjectPosted) {
  Rect *r = rect("r");
  t_rvx_gl_scenegraph *sg = scene();
  t_atom_long dim[2] = {64, 48};
  {
    // The program log is off in the tests; on for this one.
    unsetenv("ZEL_LOGGING");
    zel::test::LogCapture log;
    // The owner is a plain rectangle, neither a render nor a node. The call still returns no
    // error, so the log is the only sign.
    EXPECT_EQ(rvx_gl_scenegraph_draw(sg, &r->ob, sg->context_name, dim, 0, 0), KERR_NONE);
    EXPECT_NE(log.take().find("unkown scenegraph draw operation"), std::string::npos);
    // Switched off again, as the other tests expect it.
    setenv("ZEL_LOGGING", "disabled", 1);
  }
  // A render's scene graph of a name nothing is registered under.
  t_object *lost = scenetest::newRender("scenetest_unregistered");
  owned_.push_back(lost);
  Rect *other = rect("other", "scenetest_rect", "scenetest_unregistered");
  (void)other;
  zel::test::TestConsole console;
  ASSERT_EQ(vek::test::call(render_, "setup"), KERR_NONE);
  t_rvx_gl_scenegraph *unregistered = scenetest::sceneOf("scenetest_unregistered");
  EXPECT_EQ(rvx_gl_scenegraph_draw(unregistered, lost, gensym("scenetest_unregistered"), dim, 0, 0), KERR_NONE);
  bool posted = false;
  for (const auto &l : console.lines()) posted = posted || l.text == "can't find context object to set viewport";
  EXPECT_TRUE(posted);
  // Closed here because this scene was drawn directly and not through its render.
  rvx_gl_scenegraph_close(unregistered);
}

TEST_F(ScenegraphDraw, TheVideoStepWakesImplicitParentsAndTheirBoxes) {
  Prop *parent = newProp("parent");
  Prop *box = newProp("box");
  // Slot 1 is where the frame looks for the parent's box; it is pointed at the playlist further
  // down.
  parent->objects[1] = &box->ob;
  parent->ints[3] = 1;  // automatic_implicit
  scenegraph_clients *c = scene()->clients;
  // Entered by hand in place of a framebuffer texture, so the test must also take it out.
  linklist_append(c->implicit_list, parent);
  frame();
  EXPECT_EQ(heardBy("parent"), std::vector<std::string>{"implicit_automatic 1"});
  EXPECT_EQ(heardBy("box"), std::vector<std::string>{"outputmatrix"});
  // A playlist box hears it as a notification instead.
  Prop *playlist = newProp("playlist", "rvx.playlist");
  Prop *observer = newProp("observer");
  // The playlist gets no message itself, so a second object has to be attached to it to hear the
  // notification.
  object_attach_byptr_register(observer, playlist, gensym("nobox"));
  parent->objects[1] = &playlist->ob;
  events().clear();
  frame();
  EXPECT_EQ(heardBy("playlist"), std::vector<std::string>{});
  EXPECT_EQ(heardBy("observer"), std::vector<std::string>{"notified outputmatrix"});
  // Without automatic video the parent is made explicit and left alone.
  object_attr_setlong(render_, gensym("automatic_video"), 0);
  events().clear();
  frame();
  // The flag set to 1 above was cleared by the frame, and no message was sent for it.
  EXPECT_EQ(parent->ints[3], 0);
  EXPECT_EQ(heardBy("parent"), std::vector<std::string>{});
  // The list holds a bare pointer, so the parent leaves it before it is freed; the observer is
  // detached first for the same reason.
  linklist_chuckobject(c->implicit_list, parent);
  object_detach_byptr(observer, playlist);
  for (Prop *p : {observer, playlist, box, parent}) freeobject(&p->ob);
}

TEST_F(ScenegraphDraw, CachestateCopiesTheCameraAndEachLightIntoTheState) {
  // One frame is needed first, since the default light is checked and used right after it.
  frame();
  t_rvx_gl_scenegraph *sg = scene();
  t_rvx_gl_state_parameters &p = sg->state->params;
  // A value no light here has, so a slot that cachestate skipped would stand out from the expected
  // 50.
  for (float &r : p.light_range) r = -7;
  // Without lights of its own the default light fills every slot.
  ASSERT_NE(sg->default_light, nullptr);
  rvx_gl_scenegraph_cachestate(sg);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p.light_range[i], 50) << i;
  Prop *camera = newProp("camera");
  camera->ints[0] = 1;
  setFloats(camera, "position", {1, 2, 3});
  setFloats(camera, "direction", {0, 0, -1});
  setFloats(camera, "far_corner", {4, 5, 6});
  std::vector<float> view(16), proj(16);
  // The view holds 0 to 15 and the projection 100 to 115, so a swapped matrix or a changed order
  // of elements would show.
  for (int i = 0; i < 16; ++i) view[i] = (float)i, proj[i] = (float)(100 + i);
  setFloats(camera, "view_matrix", view);
  setFloats(camera, "proj_matrix", proj);
  Prop *l0 = newProp("l0");
  Prop *l1 = newProp("l1");
  std::vector<float> vp(16, 2.f);
  setFloats(l0, "viewproj_matrix", vp);
  setFloats(l0, "shadowrange", {5});
  vp.assign(16, 3.f);
  setFloats(l1, "viewproj_matrix", vp);
  linklist_append(sg->cameras, camera);
  // The position in the list decides the slot: l0 fills slot 0 and l1 slot 1, which the matrix
  // values 2 and 3 tell apart.
  linklist_append(sg->lights, l0);
  linklist_append(sg->lights, l1);
  rvx_gl_scenegraph_cachestate(sg);
  EXPECT_EQ(std::vector<float>(p.camera_position, p.camera_position + 3), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(std::vector<float>(p.camera_direction, p.camera_direction + 3), (std::vector<float>{0, 0, -1}));
  EXPECT_EQ(std::vector<float>(p.far_corner, p.far_corner + 3), (std::vector<float>{4, 5, 6}));
  EXPECT_EQ(std::vector<float>(p.view.m, p.view.m + 16), view);
  EXPECT_EQ(std::vector<float>(p.camera_projection.m, p.camera_projection.m + 16), proj);
  // All sixteen elements of a light's matrix are equal, so checking one of them is enough to know
  // whose it is.
  EXPECT_EQ(p.light_viewprojection[0].m[5], 2.f);
  EXPECT_EQ(p.light_viewprojection[1].m[5], 3.f);
  EXPECT_EQ(p.light_range[0], 5.f);
  // The props were only lent to the scene, whose lists must let go of them before they are freed.
  linklist_chuckobject(sg->cameras, camera);
  linklist_chuckobject(sg->lights, l0);
  linklist_chuckobject(sg->lights, l1);
  for (Prop *x : {camera, l0, l1}) freeobject(&x->ob);
}

}  // namespace

namespace {

// The root camera and the default light are made disabled: they answer
// only as the fallbacks of the look-ups, and frames still draw.
TEST_F(ScenegraphDraw, TheRootCameraAndTheDefaultLightAreMadeDisabled) {
  Rect *r = rect("r");
  frame();
  // The second frame runs with the root camera and default light already made, so both cases are
  // drawn.
  frame();
  t_rvx_gl_scenegraph *sg = scene();
  ASSERT_NE(sg->root_camera, nullptr);
  EXPECT_EQ(object_classname(sg->root_camera), gensym("rvx_gl_camera"));
  EXPECT_EQ(object_attr_getlong(sg->root_camera, gensym("enable")), 0);
  ASSERT_NE(sg->default_light, nullptr);
  EXPECT_EQ(object_classname(sg->default_light), gensym("rvx_gl_light"));
  EXPECT_EQ(object_attr_getlong(sg->default_light, gensym("enable")), 0);
  // Disabled as it is, the root camera is still the answer when the scene has no camera of its
  // own.
  EXPECT_EQ(rvx_gl_scenegraph_first_active_camera(sg), sg->root_camera);
  EXPECT_EQ(rvx_gl_scenegraph_first_active_camera_recurse(sg), sg->root_camera);
  EXPECT_EQ(rvx_gl_scenegraph_get_light(sg, 0), sg->default_light);
  // The default light counts as one when the scene has no lights, and setup_lights below agrees.
  EXPECT_EQ(rvx_gl_scenegraph_nlights(sg), 1);
  EXPECT_EQ(rvx_gl_scenegraph_setup_lights(sg), 1);
  // The look-up by coordinate does not fall back: it answers null and leaves the choice of the
  // root camera to its caller.
  EXPECT_EQ(rvx_gl_scenegraph_get_camera_with_coord(sg, 3, 3), nullptr);
  EXPECT_EQ(r->draws, 2);
}

}  // namespace
