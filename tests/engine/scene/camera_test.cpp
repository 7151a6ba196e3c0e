// The camera object as patchers and the scene graph meet it: its setters
// through the class, its moves between scene graphs, the frame it draws
// into a 64 x 48 off-screen context (viewports, erase colours, colour
// mask), its corners, rays and point mappings, its view matrix and the
// deferred capture size.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/gl_camera_internal.h"
#include "engine/shading/shading_neighbours_internal.h"
#include "tests/engine/scene/scenegraph_testing.h"

namespace {

using scenetest::newProp;
using scenetest::Prop;
using scenetest::Rect;
using scenetest::setText;

// Prefilled with -99, so elements the attribute does not deliver show up as wrong values instead
// of plausible zeros.
std::vector<float> floats(void *o, const char *attr, long n) {
  std::vector<float> v((size_t)n, -99.f);
  object_attr_getfloat_array(o, gensym(attr), n, v.data());
  return v;
}
std::vector<t_atom_long> longs(void *o, const char *attr, long n) {
  std::vector<t_atom_long> v((size_t)n, -99);
  object_attr_getlong_array(o, gensym(attr), n, v.data());
  return v;
}
// Gives access to flags such as proj_dirty and adapt_pending on the live object. The cast relies
// on the camera's record starting with its object header.
t_rvx_gl_camera *recordOf(t_object *camera) { return reinterpret_cast<t_rvx_gl_camera *>(camera); }

// The floats of an atom array answered in a result atom (none when the
// result holds no array).
std::vector<float> answered(const t_atom &rv) {
  // Consumes the result: the array is freed here, so call it once per answer. An empty vector
  // means that no array was answered, which the ray checks use to tell "no ray" from a ray.
  std::vector<float> out;
  if (atom_gettype(&rv) != atomtype_obj || !atom_getobj(&rv)) return out;
  auto *array = static_cast<t_atomarray *>(atom_getobj(&rv));
  long n = 0;
  t_atom *av = nullptr;
  atomarray_getatoms(array, &n, &av);
  for (long i = 0; i < n; ++i) out.push_back((float)atom_getfloat(av + i));
  // Freed after the copy, since av points into the array's own storage.
  object_free(array);
  return out;
}

class CameraObject : public scenetest::Frame {
 protected:
  // Without an argument the camera joins the test's own context; an empty string makes one that
  // belongs to no context yet. It is recorded in owned_, so a test that frees its camera itself
  // has to remove the entry first.
  t_object *camera(const char *context = nullptr) {
    auto *c = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_camera"), gensym(context ? context : name_.c_str())));
    if (c) owned_.push_back(c);
    return c;
  }
  // The cameras registered with a scene graph, in list order, for comparing membership as a whole.
  std::vector<t_object *> listed(t_rvx_gl_scenegraph *sg) { return vek::scene::itemsOf(sg->cameras); }
};

TEST_F(CameraObject, ValuesSentAndValuesStored) {
  // Reads an attribute back as text. Floats keep their point ("180.") and integers have none
  // ("2"), so the expected strings also fix the attribute's type. The atoms and the string are
  // separate allocations, and both are freed here.
  const auto text = [](void *o, const char *attr) {
    long n = 0;
    t_atom *a = nullptr;
    object_attr_getvalueof(o, gensym(attr), &n, &a);
    char *out = nullptr;
    long size = 0;
    atom_gettext(n, a, &size, &out, 0);
    std::string s = out ? out : "";
    if (out) sysmem_freeptr(out);
    if (a) sysmem_freeptr(a);
    return s;
  };
  // Sent as text through the class, so parsing, the setter and the getter are covered together. An
  // "ortho" of 5 is limited to 2, and 0.5 is read as the integer 0; one erase colour value reads
  // back as red with alpha 1.
  const struct {
    const char *attr, *sent, *stored;
  } cases[] = {
      {"lens_angle", "200", "180."},
      {"lens_angle", "-5", "0."},
      {"near_clip", "0", "0."},
      {"far_clip", "-3", "0."},
      {"ortho", "5", "2"},
      {"ortho", "0.5", "0"},
      {"ortho", "-1", "0"},
      {"projection_mode", "sideways", "standard"},
      {"projection_mode", "frustum", "frustum"},
      {"viewport", "0.5", "0.5 0. 1. 1."},
      {"viewport", "0 0 -1 2", "0. 0. 0. 2."},
      {"vp_mode", "sideways", "normalized"},
      {"tripod", "5", "1"},
      {"locklook", "0.5", "0"},
      {"lookat", "1", "1. 0. 0."},
      {"frustum", "1 2", "1. 2. -0.05 0.05 0.1 100."},
      {"erase_color", "0.5", "0.5 0. 0. 1."},
      {"colormask", "1 0 0 1", "1 0 0 1"},
  };
  for (const auto &c : cases) {
    // A new camera per row keeps one row's value from reaching the next, which matters for partial
    // lists such as "1 2" for the frustum.
    t_object *cam = camera();
    ASSERT_NE(cam, nullptr);
    setText(cam, c.attr, c.sent);
    EXPECT_EQ(text(cam, c.attr), c.stored) << c.attr << " " << c.sent;
  }
  // "lookat" reaches the animation node with the single value it was sent.
  t_object *cam = camera();
  setText(cam, "lookat", "1");
  // The camera's "anim" attribute holds the name under which its animation node is registered, so
  // the node can be looked up and asked directly.
  auto *node = static_cast<t_object *>(rvx_object_findregistered(object_attr_getsym(cam, gensym("anim"))));
  ASSERT_NE(node, nullptr);
  EXPECT_FLOAT_EQ(floats(node, "lookat", 3)[0], 1);
  EXPECT_EQ(recordOf(cam)->view_dirty, 1);
  // "projection_mode" dirties the projection only when it changes.
  recordOf(cam)->proj_dirty = 0;
  // The mode is already the default "standard", so nothing may be marked.
  setText(cam, "projection_mode", "standard");
  EXPECT_EQ(recordOf(cam)->proj_dirty, 0);
  setText(cam, "projection_mode", "frustum");
  EXPECT_EQ(recordOf(cam)->proj_dirty, 1);
  // "vp_mode" "absolute" twice toggles the pending conversion once.
  setText(cam, "vp_mode", "absolute");
  setText(cam, "vp_mode", "absolute");
  EXPECT_EQ(recordOf(cam)->vp_changed, 1);
  // Back in the original mode before a frame ran, the stored numbers are in the right units again,
  // so the pending conversion is cancelled.
  setText(cam, "vp_mode", "normalized");
  EXPECT_EQ(recordOf(cam)->vp_changed, 0);
}

TEST_F(CameraObject, EraseColourWithoutValuesTurnsErasingOffAndTakesTheRendersColour) {
  t_object *cam = camera();
  setText(render_, "erase_color", "0.25 0.5 0.75 1");
  // The camera gets its render during a frame; the assertion below makes sure that there is one to
  // take the colour from.
  frame();
  ASSERT_EQ(ob3d_render_ptr_get(scenetest::rec(cam)), render_);
  setText(cam, "erase_color", "0.5");
  EXPECT_EQ(recordOf(cam)->erase_on, 1);
  EXPECT_EQ(floats(cam, "erase_color", 4), (std::vector<float>{0.5f, 0, 0, 1}));
  // Sends a count of 0 with no atoms. Erasing goes off, and the colour read back is the render's,
  // not the 0.5 set before.
  object_attr_setvalueof(cam, gensym("erase_color"), 0, nullptr);
  EXPECT_EQ(recordOf(cam)->erase_on, 0);
  EXPECT_EQ(floats(cam, "erase_color", 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
}

TEST_F(CameraObject, DrawtoMovesTheCameraBetweenCameraLists) {
  const std::string other = name_ + "_other";
  t_object *cam = camera("");
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(rvx_gl_scenegraph_getscenegraph_if_exists(gensym(other.c_str())), nullptr);
  setText(cam, "drawto", other.c_str());
  // This lookup does not create anything, so finding the scene graph now, after it was missing
  // above, shows that "drawto" made it.
  t_rvx_gl_scenegraph *made = rvx_gl_scenegraph_getscenegraph_if_exists(gensym(other.c_str()));
  ASSERT_NE(made, nullptr) << "the context's scene graph is made when needed";
  EXPECT_EQ(listed(made), std::vector<t_object *>{cam});
  EXPECT_EQ(object_attr_getsym(cam, gensym("ctxname")), gensym(other.c_str()));
  // The same name changes nothing.
  recordOf(cam)->proj_dirty = 0;
  // Repeating the name must not remove and add the camera again: the flag stays 0 and the list
  // still holds it once.
  setText(cam, "drawto", other.c_str());
  EXPECT_EQ(recordOf(cam)->proj_dirty, 0);
  EXPECT_EQ(listed(made), std::vector<t_object *>{cam});
  // To the test's context: it leaves one list and joins the other.
  setText(cam, "drawto", name_.c_str());
  EXPECT_EQ(listed(scene()), std::vector<t_object *>{cam});
  // A new context can have another size, so the projection has to be computed again.
  EXPECT_EQ(recordOf(cam)->proj_dirty, 1);
  // The scene graph left behind may or may not still exist; if it does, its list must no longer
  // hold the camera.
  if (t_rvx_gl_scenegraph *left = rvx_gl_scenegraph_getscenegraph_if_exists(gensym(other.c_str()))) {
    EXPECT_TRUE(listed(left).empty());
  }
  // Freed, it leaves the list.
  owned_.pop_back();
  object_free(cam);
  EXPECT_TRUE(listed(scene()).empty());
}

// Half the width of the 64 x 48 context gives 32 x 48 pixels and an aspect of 2 / 3. The lens
// angle sets the height, so the half width is the half height times 2 / 3.
TEST_F(CameraObject, ViewportAndProjectionOfAFrame) {
  t_object *cam = camera();
  setText(cam, "viewport", "0 0 0.5 1");
  setText(cam, "lens_angle", "45");
  frame();
  t_rvx_gl_scenegraph *sg = scene();
  EXPECT_EQ(longs(cam, "viewport_pix", 4), (std::vector<t_atom_long>{0, 0, 32, 48}));
  EXPECT_EQ(longs(cam, "vp_dim", 2), (std::vector<t_atom_long>{32, 48}));
  EXPECT_FLOAT_EQ((float)object_attr_getfloat(cam, gensym("aspect")), 32.f / 48.f);
  // The scene graph's size was the camera's during its step.
  EXPECT_EQ(sg->width, 32);
  EXPECT_EQ(sg->height, 48);
  // Half the near plane's height: 45 degrees in radians, halved, its tangent times the near clip
  // of 0.1, about 0.0414.
  const float t = std::tan(45 * 0.017453292f * 0.5f) * 0.1f;
  const std::vector<float> f = floats(cam, "frustum", 6);
  EXPECT_NEAR(f[0], -t * 32.f / 48.f, 1e-7);
  EXPECT_NEAR(f[3], t, 1e-7);
  // Corners and the far corner.
  const std::vector<float> far_corner = floats(cam, "far_corner", 3);
  // Far over near is 100 / 0.1 = 1000, so the far corner is the near one scaled by 1000. It equals
  // corner 4, the right top of the far face.
  EXPECT_NEAR(far_corner[0], f[1] * 1000, 1e-3);
  EXPECT_NEAR(far_corner[2], -100, 1e-4);
  auto corner = [&](t_atom_long index) {
    t_atom arg, rv;
    atom_setlong(&arg, index);
    // Preset to an integer, so that a method that answers nothing reads as an empty list instead
    // of an uninitialized atom.
    atom_setlong(&rv, 0);
    EXPECT_EQ(object_method_typed(cam, gensym("getfrustumcorner"), 1, &arg, &rv), KERR_NONE);
    return answered(rv);
  };
  // Indices are limited to 0 to 7: 9 answers corner 7, the right bottom of the far face, and -3
  // answers corner 0, the right top of the near face.
  EXPECT_EQ(corner(9), (std::vector<float>{f[1] * 1000, f[2] * 1000, -100}));
  EXPECT_EQ(corner(-3), (std::vector<float>{f[1], f[3], -0.1f}));
  EXPECT_EQ(corner(4), far_corner);
  t_atom rv;
  // Without an index the method reports an error instead of picking a default corner.
  EXPECT_EQ(object_method_typed(cam, gensym("getfrustumcorner"), 0, nullptr, &rv), kVekEror);
}

TEST_F(CameraObject, TwoCamerasSplitTheFrameAndEachDrawsTheClients) {
  t_object *left = camera();
  t_object *right = camera();
  setText(left, "viewport", "0 0 0.5 1");
  setText(left, "erase_color", "1 0 0 1");
  setText(right, "viewport", "0.5 0 0.5 1");
  setText(right, "erase_color", "0 0 1 1");
  // Moved back along z so that the rectangle, centred at the origin, lies in front of both cameras
  // and falls in the middle of each half.
  for (t_object *c : {left, right}) setText(c, "position", "0 0 4");
  Rect *r = rect("centred");
  setText(r, "color", "0 1 0 1");
  setText(r, "scale", "0.3 0.3 1");
  setText(render_, "erase_color", "0 0 0 1");
  frame();
  keep("split");
  // Clients are drawn again for each camera of the context, so one frame counts two draws.
  EXPECT_EQ(r->draws, 2) << "once through each camera";
  // Each half: its erase colour at the edges, the drawable in its middle.
  EXPECT_TRUE(near(2, 2, 255, 255, 0, 0));
  // Sampled just left of the border at x = 32, and further down at x = 34 just right of it, so an
  // erase that spills into the neighbour's half is noticed. The colours passed to near() are in
  // the order alpha, red, green, blue.
  EXPECT_TRUE(near(29, 45, 255, 255, 0, 0));
  EXPECT_TRUE(near(16, 24, 255, 0, 255, 0));
  EXPECT_TRUE(near(34, 2, 255, 0, 0, 255));
  EXPECT_TRUE(near(61, 45, 255, 0, 0, 255));
  EXPECT_TRUE(near(48, 24, 255, 0, 255, 0));
  // A disabled camera takes no part: the right one fills the frame.
  setText(left, "enable", "0");
  // Pixel 2, 2 was the left camera's red; blue there now shows that the right camera covers the
  // whole context and the disabled one erased nothing.
  setText(right, "viewport", "0 0 1 1");
  frame();
  EXPECT_TRUE(near(2, 2, 255, 0, 0, 255));
  EXPECT_TRUE(near(32, 24, 255, 0, 255, 0));
}

// The render erases first and the camera's white goes over it through the mask. Red and alpha come
// from the camera (255), while green and blue keep the render's 0.5 and 0.25, read back as 128 and
// 64.
TEST_F(CameraObject, AColourMaskErasesOnlyItsChannels) {
  t_object *cam = camera();
  setText(cam, "erase_color", "1 1 1 1");
  setText(cam, "colormask", "1 0 0 1");
  setText(render_, "erase_color", "0 0.5 0.25 1");
  frame();
  EXPECT_TRUE(near(10, 10, 255, 255, 128, 64));
  // The mask is the camera's alone: after its step all channels write again.
  GLboolean mask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
  // The write mask is context state that outlives the frame. If the camera left its own in place,
  // later drawing and erasing would lose green and blue.
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
}

TEST_F(CameraObject, RaysAndPointMappings) {
  t_object *cam = camera();
  setText(cam, "position", "0.5 -0.25 3");
  // The ray and mapping calls use the viewport and matrices computed by a frame, so one has to run
  // after the position is set.
  frame();
  t_rvx_gl_camera *c = recordOf(cam);
  ASSERT_EQ(longs(cam, "viewport_pix", 4), (std::vector<t_atom_long>{0, 0, 64, 48}));
  // Answers six floats, the near point and then the far point, or an empty list when there is no
  // ray; in both cases the method itself returns without an error.
  auto ray = [&](long x, long y) {
    t_atom args[2], rv;
    atom_setlong(args, x);
    atom_setlong(args + 1, y);
    atom_setlong(&rv, 0);
    EXPECT_EQ(object_method_typed(cam, gensym("getviewportray"), 2, args, &rv), KERR_NONE);
    return answered(rv);
  };
  // An untyped method, so the answer comes back in a pointer-sized value and is cast to an
  // integer.
  auto within = [&](long x, long y) { return (long)(t_ptr_int)object_method(cam, gensym("within_viewport"), x, y); };
  // The right and top edges: inside for the ray, outside for "within_viewport".
  EXPECT_EQ(ray(64, 48).size(), 6u);
  // The two calls treat the edge differently on purpose of their ranges: 64, 48 still yields a
  // ray, but counts as outside here, where the last pixel is 63, 47.
  EXPECT_EQ(within(64, 48), 0);
  EXPECT_EQ(within(63, 47), 1);
  EXPECT_TRUE(ray(65, 10).empty());
  // The near point lies on the near plane, 0.1 in front of the camera.
  const std::vector<float> middle = ray(32, 24);
  // The camera is not turned, so the middle pixel looks straight down -z: the near point has the
  // camera's x and y and z = 3 - 0.1, and the far point is 100 further on.
  ASSERT_EQ(middle.size(), 6u);
  EXPECT_NEAR(middle[0], 0.5, 1e-5);
  EXPECT_NEAR(middle[1], -0.25, 1e-5);
  EXPECT_NEAR(middle[2], 3 - 0.1, 1e-5);
  EXPECT_NEAR(middle[5], 3 - 0.1 - 100, 1e-3);
  // World to screen and back.
  const float world[3] = {0.8f, 0.2f, -1};
  float screen[3] = {0, 0, 0}, back[3] = {0, 0, 0};
  EXPECT_EQ(object_method(cam, gensym("world_to_screen"), world, screen), nullptr);
  // The point is right of the camera (0.8 against 0.5) and above it (0.2 against -0.25), so it
  // lands right of column 32 and above row 24.
  EXPECT_GT(screen[0], 32);
  EXPECT_LT(screen[1], 24) << "y counts from the top";
  // The mapping to the screen also stores a depth in the third element. The way back needs it,
  // since a pixel alone fixes a ray and not a point.
  EXPECT_EQ(object_method(cam, gensym("screen_to_world"), screen, back), nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], world[i], 1e-4) << i;
  // A point along the ray of a pixel is seen at that pixel.
  const std::vector<float> through = ray(48, 12);
  ASSERT_EQ(through.size(), 6u);
  // A point 5 percent along the ray, well off the near plane, so the check depends on the ray's
  // direction and not just on its start.
  const float along[3] = {through[0] + (through[3] - through[0]) * 0.05f,
                          through[1] + (through[4] - through[1]) * 0.05f,
                          through[2] + (through[5] - through[2]) * 0.05f};
  EXPECT_EQ(object_method(cam, gensym("world_to_screen"), along, screen), nullptr);
  EXPECT_NEAR(screen[0], 48, 1e-2);
  EXPECT_NEAR(screen[1], 12, 1e-2);
  // The mouse ray: from the record's x and y, window points at depth 0 and 1.
  t_rvx_gl_mouse_record mouse{};
  atom_setlong(mouse.atoms, 32);
  atom_setlong(mouse.atoms + 1, 24);
  mouse.count = 8;
  // Not capturing yet, so the scale factor of 2 must have no effect on the ray computed next.
  mouse.scalefactor = 2;
  object_method(cam, gensym("set_ui_ray"), scene(), &mouse);
  const std::vector<float> ui = floats(cam, "ui_ray", 6);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(ui[i], middle[i], 1e-4) << i;
  // This ray ends on the far plane, at z = 3 - 100, because it unprojects depth 1. The viewport
  // ray instead measures 100 from its near point and ends 0.1 further on.
  EXPECT_NEAR(ui[5], 3 - 100, 1e-2);
  // The pick ray of the context view's fallback is the same.
  float n[3], f[3];
  rvx_gl_camera_calcpickray(cam, 32, 24, n, f, 1);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(n[i], middle[i], 1e-5) << i;
  // Without a pixel there is no ray to answer.
  t_atom none;
  // Fewer arguments than a pixel needs are an error, unlike a pixel outside the viewport, which
  // just gives an empty answer.
  EXPECT_EQ(object_method_typed(cam, gensym("getviewportray"), 0, nullptr, &none), kVekEror);
  // While capturing, the mouse record's scale factor divides the capture's
  // size: a 128 x 96 capture at scale 2 is a 64 x 48 viewport.
  setText(cam, "adapt", "0");
  // With "adapt" off, the capture keeps this size instead of following the destination's.
  setText(cam, "dim", "128 96");
  setText(cam, "capture", "1");
  object_method(cam, gensym("set_ui_ray"), scene(), &mouse);
  EXPECT_EQ(longs(cam, "viewport_pix", 4), (std::vector<t_atom_long>{0, 0, 64, 48}));
  // A scale factor of 0 must not be divided by; the capture's size is then used as it is, 128 x
  // 96.
  mouse.scalefactor = 0;
  object_method(cam, gensym("set_ui_ray"), scene(), &mouse);
  EXPECT_EQ(longs(cam, "viewport_pix", 4), (std::vector<t_atom_long>{0, 0, 128, 96}));
  setText(cam, "capture", "0");
  // A near plane at 0 cannot be inverted: no ray.
  setText(cam, "near_clip", "0");
  // The frame rebuilds the projection with the near clip of 0. The typed call then answers an
  // empty list, while the direct function falls back to the camera's cached position and must not
  // produce NaN.
  frame();
  EXPECT_TRUE(ray(32, 24).empty());
  rvx_gl_camera_calcpickray(cam, 32, 24, n, f, 1);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(n[i], c->cached_position[i]) << i;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(std::isnan(f[i])) << i;
}

TEST_F(CameraObject, TheViewMatrixFollowsTheNodeAndIsRebuiltOnlyWhenItMoves) {
  t_object *cam = camera();
  setText(cam, "position", "1 2 3");
  t_rvx_gl_state *state = scene()->state;
  ASSERT_NE(state, nullptr);
  int rebuilds = 0;
  // Detects a rebuild from outside: a rebuilt view matrix has 1 in element 15, so a 7 that
  // survives the call means that the old matrix was kept.
  auto load = [&] {
    t_rvx_gl_camera *c = recordOf(cam);
    c->view_matrix[15] = 7;  // a mark a rebuild overwrites
    object_method(cam, gensym("set_modelview"), state);
    if (c->view_matrix[15] != 7) ++rebuilds;
  };
  load();
  EXPECT_EQ(rebuilds, 1);
  // An unturned camera's view matrix is a plain translation by the negated position, held in
  // elements 12 to 14.
  EXPECT_EQ(floats(cam, "view_matrix", 16)[12], -1);
  EXPECT_EQ(floats(cam, "view_matrix", 16)[13], -2);
  EXPECT_EQ(floats(cam, "view_matrix", 16)[14], -3);
  load();
  EXPECT_EQ(rebuilds, 1) << "nothing moved";
  // The position goes to the node, not to the record's dirty flag; the camera has to notice the
  // difference when it next loads the matrix.
  setText(cam, "position", "1 2 5");
  load();
  EXPECT_EQ(rebuilds, 2);
  EXPECT_EQ(floats(cam, "view_matrix", 16)[14], -5);
  // The flag alone forces a rebuild, even with the position unchanged.
  recordOf(cam)->view_dirty = 1;
  load();
  EXPECT_EQ(rebuilds, 3);
  // Projection times view.
  const std::vector<float> pv = floats(cam, "viewproj_matrix", 16);
  // The last load was a rebuild, so the mark of 7 is gone from the matrix copied here. The order
  // counts: projection times view, applied to a world point, does the view first.
  t_rvx_mat4 p, v, want;
  std::memcpy(p.m, recordOf(cam)->proj_matrix, sizeof p.m);
  std::memcpy(v.m, recordOf(cam)->view_matrix, sizeof v.m);
  rvx_mat4_mult(&want, &p, &v);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(pv[i], want.m[i]) << i;
}

// try_adapt defers the change of size to the scheduler's queue, with adapt_pending marking that a
// call is waiting. A second request before the queue runs joins the first instead of adding
// another.
TEST_F(CameraObject, TryAdaptQueuesOneSizeAndTellsTheObservers) {
  t_object *cam = camera();
  frame();
  Prop *watcher = newProp("watcher");
  ASSERT_EQ(object_attach_byptr_register(watcher, cam, gensym("nobox")), KERR_NONE);
  scenetest::events().clear();
  setText(cam, "dim", "16 16");
  // Cleared again after "dim" was set, so the notices that setting causes are not counted with
  // those of the adaptation.
  scenetest::events().clear();
  object_method(cam, gensym("try_adapt"));
  object_method(cam, gensym("try_adapt"));
  EXPECT_EQ(recordOf(cam)->adapt_pending, 1);
  EXPECT_EQ(longs(cam, "dim", 2), (std::vector<t_atom_long>{16, 16})) << "not before the queue runs";
  sched_dequeue();
  const double s = rvx_gl_get_current_scalefactor();
  // The new size is the scene graph's, read when the queue runs, times the current scale factor
  // and cut to whole pixels.
  EXPECT_EQ(longs(cam, "dim", 2),
            (std::vector<t_atom_long>{(t_atom_long)(scene()->width * s), (t_atom_long)(scene()->height * s)}));
  EXPECT_EQ(recordOf(cam)->adapt_pending, 0);
  // Exactly one notice for two requests, which confirms that one size was queued.
  EXPECT_EQ(scenetest::heardBy("watcher"), std::vector<std::string>{"notified attr_modified"});
  // Detached before it is freed, so the camera keeps no observer that is gone.
  object_detach_byptr(watcher, cam);
  freeobject(&watcher->ob);
  // Without "adapt" nothing is queued.
  setText(cam, "adapt", "0");
  object_method(cam, gensym("try_adapt"));
  EXPECT_EQ(recordOf(cam)->adapt_pending, 0);
  // A camera freed with its size still queued: the queue runs without it.
  setText(cam, "adapt", "1");
  object_method(cam, gensym("try_adapt"));
  owned_.pop_back();
  object_free(cam);
  // The call queued above was for the freed camera. Freeing it has to withdraw that call, or the
  // queue would run it on released memory here.
  sched_dequeue();
}

// With "capture" on, the camera's erase colour and its clients go to its texture, while the
// context keeps the render's erase colour. The three colours differ, so a drawing that lands in
// the wrong target shows.
TEST_F(CameraObject, ACapturingCameraDrawsItsClientsIntoItsTexture) {
  t_object *cam = camera();
  setText(cam, "erase_color", "0 0 1 1");
  setText(cam, "position", "0 0 4");
  setText(cam, "capture", "1");
  Rect *r = rect("centred");
  setText(r, "color", "0 1 0 1");
  setText(r, "scale", "0.3 0.3 1");
  setText(render_, "erase_color", "1 0 0 1");
  Prop *watcher = newProp("watcher");
  ASSERT_EQ(object_attach_byptr_register(watcher, cam, gensym("nobox")), KERR_NONE);
  frame();
  // The first capture queued the destination's size for the texture.
  sched_dequeue();
  // The size is applied by the queue, so the first frame could not capture at 64 x 48 yet; the
  // second frame below does.
  EXPECT_EQ(longs(cam, "dim", 2), (std::vector<t_atom_long>{64, 48}));
  scenetest::events().clear();
  frame();
  // One draw per frame over two frames: the capture replaces drawing to the context and does not
  // add to it.
  EXPECT_EQ(r->draws, 2);
  // The context shows the render's erase colour only.
  EXPECT_TRUE(near(32, 24, 255, 255, 0, 0));
  // The capture, after the clients drew.
  std::vector<std::string> heard = scenetest::heardBy("watcher");
  // Searched for, not compared as a whole, because the observer may hear other notices in the same
  // frame.
  EXPECT_NE(std::find(heard.begin(), heard.end(), "notified capture"), heard.end());
  // The texture is registered under the name in "out_name", which is how others reach the captured
  // picture.
  t_symbol *out = object_attr_getsym(cam, gensym("out_name"));
  auto *texture = static_cast<t_object *>(rvx_object_findregistered(out));
  ASSERT_NE(texture, nullptr) << out->s_name;
  EXPECT_EQ(longs(texture, "dim", 2), (std::vector<t_atom_long>{64, 48}));
  EXPECT_EQ(rvx_gl_texture_get_captured(texture), 1);
  GLuint id = rvx_gl_texture_get_glid(texture);
  ASSERT_NE(id, 0u);
  std::vector<unsigned char> pixels(64 * 48 * 4);
  glBindTexture(GL_TEXTURE_2D, id);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  // The rows are packed without gaps at 64 pixels of 4 bytes, and the bytes are red, green, blue,
  // alpha, unlike the order near() takes.
  auto at = [&](int x, int y) {
    const unsigned char *p = &pixels[(size_t)((y * 64 + x) * 4)];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(at(2, 2), (std::vector<int>{0, 0, 255, 255})) << "the camera's erase colour";
  EXPECT_EQ(at(32, 24), (std::vector<int>{0, 255, 0, 255})) << "the client over it";
  // "gettargetnames" answers the texture's name.
  t_atom rv;
  atom_setlong(&rv, 0);
  ASSERT_EQ(object_method_typed(cam, gensym("gettargetnames"), 0, nullptr, &rv), KERR_NONE);
  ASSERT_EQ(atom_gettype(&rv), atomtype_obj);
  long n = 0;
  t_atom *av = nullptr;
  atomarray_getatoms(static_cast<t_atomarray *>(atom_getobj(&rv)), &n, &av);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atom_getsym(av), out);
  // The answered array belongs to the caller, so it is freed here after its one symbol has been
  // read.
  object_free(atom_getobj(&rv));
  object_detach_byptr(watcher, cam);
  freeobject(&watcher->ob);
}

// A node has a scene of its own inside the context's. A camera there captures for the node's pass,
// and neither its erase colour nor its clients may reach the context.
TEST_F(CameraObject, InANodesSceneTheCameraCapturesInTheCapturePass) {
  auto *node = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_node"), gensym(name_.c_str())));
  owned_.push_back(node);
  // The node's registered name doubles as the name of its inner context; the camera and the
  // rectangle are made with it to join that scene.
  t_symbol *inside = scenetest::rec(node)->name;
  t_object *cam = camera(inside->s_name);
  ASSERT_NE(cam, nullptr);
  setText(cam, "erase_color", "1 1 0 1");
  setText(cam, "position", "0 0 4");
  setText(cam, "capture", "1");
  Rect *r = rect("inner", "scenetest_rect", inside->s_name);
  setText(r, "color", "0 0 1 1");
  setText(r, "scale", "0.3 0.3 1");
  setText(render_, "erase_color", "0 0 0 1");
  Prop *watcher = newProp("watcher");
  ASSERT_EQ(object_attach_byptr_register(watcher, cam, gensym("nobox")), KERR_NONE);
  // The node's size and then the camera's follow the context's, each a
  // frame later.
  for (int i = 0; i < 2; ++i) {
    // Two rounds are needed because each new size is queued and depends on the one before: first
    // the node takes the context's size, then the camera takes the node's.
    frame();
    sched_dequeue();
  }
  scenetest::events().clear();
  // The warm-up frames drew too, so the count restarts just before the measured frame.
  r->draws = 0;
  frame();
  EXPECT_EQ(r->draws, 1) << "drawn once, into the capture only";
  // Black is the render's erase colour, so neither the camera's yellow nor the blue rectangle
  // leaked out of the capture.
  EXPECT_TRUE(near(32, 24, 255, 0, 0, 0)) << "nothing on the context";
  std::vector<std::string> heard = scenetest::heardBy("watcher");
  EXPECT_NE(std::find(heard.begin(), heard.end(), "notified capture"), heard.end());
  auto *texture = static_cast<t_object *>(rvx_object_findregistered(object_attr_getsym(cam, gensym("out_name"))));
  ASSERT_NE(texture, nullptr);
  // Checked before the pixels are read: the buffer below is sized for 64 x 48, and a larger
  // texture would write past its end.
  ASSERT_EQ(longs(texture, "dim", 2), (std::vector<t_atom_long>{64, 48}));
  std::vector<unsigned char> pixels(64 * 48 * 4);
  glBindTexture(GL_TEXTURE_2D, rvx_gl_texture_get_glid(texture));
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  auto at = [&](int x, int y) {
    const unsigned char *p = &pixels[(size_t)((y * 64 + x) * 4)];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  // The corner shows the camera's yellow erase colour, and the middle shows the blue rectangle
  // drawn over it.
  EXPECT_EQ(at(2, 2), (std::vector<int>{255, 255, 0, 255}));
  EXPECT_EQ(at(32, 24), (std::vector<int>{0, 0, 255, 255}));
  object_detach_byptr(watcher, cam);
  freeobject(&watcher->ob);
}

}  // namespace
