// The light object: its defaults, what it loads into a GL light slot, its
// setters and filters, the parameter holder, its getters under allocation
// failure, where it places its shadow camera, and lighting seen on screen.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/engine/scene/light/light_testing.h"

namespace {

using lighttest::floats;
using lighttest::symOf;
using scenetest::setText;

// Makes light objects in the context of a small rendered frame and checks what they do from
// outside. Settings go in as attribute text through setText, messages such as setup_light push
// them into the GL state, and the results come back as attributes, state fields or pixels. Lights
// and viewers are kept in the fixture's owned_ list, which frees them at the end, so a test that
// frees one itself has to take it off that list first. Tests that use scene() or state() draw a
// frame before asking for them. The later fixtures add a viewer camera with shadow camera
// placement, and a lit sphere whose pixels are sampled.
class LightObject : public lighttest::Lights {};

::testing::AssertionResult near3(const float *got, std::vector<float> want, float tol = 1e-4f) {
  // The test is a negated <= rather than a >, because a comparison with NaN is false: a NaN
  // component fails here, where a plain > would let it through. The failure text prints the whole
  // vector, whichever component was off.
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(got[i] - want[(size_t)i]) <= tol))
      return ::testing::AssertionFailure() << got[0] << " " << got[1] << " " << got[2];
  return ::testing::AssertionSuccess();
}

TEST_F(LightObject, ANewLightHasTheDefaults) {
  t_object *l = light();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(symOf(l, "type"), gensym("directional"));
  EXPECT_EQ(floats(l, "position", 3), (std::vector<float>{1, 1, 1}));
  EXPECT_EQ(floats(l, "direction", 3), (std::vector<float>{-1, -1, -1}));
  EXPECT_EQ(floats(l, "lookat", 3), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(object_attr_getlong(l, gensym("shadows")), 0);
  EXPECT_EQ(symOf(l, "shadowquality"), gensym("med"));
  EXPECT_EQ(floats(l, "ambient", 4), (std::vector<float>{0, 0, 0, 1}));
  EXPECT_EQ(floats(l, "diffuse", 4), (std::vector<float>{1, 1, 1, 1}));
  EXPECT_EQ(floats(l, "specular", 4), (std::vector<float>{1, 1, 1, 1}));
  // Single-number defaults go in a table. They are compared as float because a value such as 0.2
  // differs between float and double.
  const struct {
    const char *name;
    float value;
  } values[] = {{"spot_angle", 90},  {"spot_falloff", 0},  {"atten_const", 1},   {"atten_linear", 0},
                {"atten_quad", 0},   {"shadowrange", 50},  {"shadowblur", 0.2f}};
  for (const auto &v : values) EXPECT_FLOAT_EQ((float)object_attr_getfloat(l, gensym(v.name)), v.value) << v.name;
  // "med" maps are 1024 x 1024 float32 textures.
  setText(l, "shadowblur", "0");
  // shadowMap reads the name the light publishes at the moment of the call, so the blur has to be
  // switched off before this lookup.
  t_object *map = shadowMap(l);
  ASSERT_NE(map, nullptr);
  t_atom_long dim[2] = {0, 0};
  object_attr_getlong_array(map, gensym("dim"), 2, dim);
  EXPECT_EQ(dim[0], 1024);
  EXPECT_EQ(symOf(map, "type"), gensym("float32"));
}

// What "setup_light" loads, read back from the state's light slot.
TEST_F(LightObject, SlotLoading) {
  frame();
  t_rvx_gl_scenegraph *sg = scene();
  t_rvx_gl_state *s = state();
  ASSERT_TRUE(sg && s);
  // Component of the unit vector along (1, 1, 1), about 0.577. The default direction (-1, -1, -1)
  // normalizes to minus this value on each axis, and a light without a position is stored as the
  // opposite vector, pointing back towards the light.
  const float root3 = 1 / std::sqrt(3.0f);
  const struct {
    const char *what;
    std::vector<std::pair<const char *, const char *>> set;
    float cutoff, exponent;
    std::vector<float> vector;  // the world light, 4 values
    float hemisphere;
    bool spot;
    std::vector<float> atten;
  } cases[] = {
      {"spot wider than 180", {{"type", "spot"}, {"spot_angle", "200"}, {"spot_falloff", "2"}},
       90, 2, {1, 1, 1, 1}, 0, true, {1, 0, 0}},
      {"spot below 0", {{"type", "spot"}, {"spot_angle", "-10"}, {"spot_falloff", "-3"}},
       0, 0, {1, 1, 1, 1}, 0, true, {1, 0, 0}},
      {"point", {{"type", "point"}}, 180, -1, {1, 1, 1, 1}, 0, false, {1, 0, 0}},
      {"hemisphere", {{"type", "hemisphere"}}, 180, -1, {root3, root3, root3, 0}, 1, false, {1, 0, 0}},
      {"directional", {{"type", "directional"}}, 180, -1, {root3, root3, root3, 0}, 0, false, {1, 0, 0}},
      {"negative attenuation",
       {{"type", "point"}, {"atten_const", "-1"}, {"atten_linear", "-2"}, {"atten_quad", "-0.5"}},
       180, -1, {1, 1, 1, 1}, 0, false, {0, 0, 0}},
  };
  // Each case gets a new light with default attributes but loads the same slot 3, so whatever a
  // case relies on in the slot is reset below.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    t_object *l = light();
    for (const auto &kv : c.set) setText(l, kv.first, kv.second);
    // Marks the spot direction with a value no light here produces. Only a spot should overwrite
    // it; for the other types the 7s have to survive.
    const float sentinel[3] = {7, 7, 7};
    std::memcpy(s->world_spot_direction[3], sentinel, sizeof sentinel);
    // The exponent starts at -1, which the non-spot cases expect to find untouched. The hemisphere
    // flag starts at 5, so both expected results, 0 and 1, prove that setup_light wrote it.
    s->params.lighting.lights[3].spot_exponent = -1;
    s->params.lighting.lights[3].hemisphere = 5;
    object_method(l, gensym("setup_light"), (void *)3, sg);
    const t_rvx_gl_light &slot = s->params.lighting.lights[3];
    // The cutoff is half the cone angle after limiting the angle to 0 to 180: 200 becomes 180 and
    // gives 90, -10 becomes 0 and gives 0. Types without a cone get 180, the GL value for no cone
    // at all.
    EXPECT_FLOAT_EQ(slot.spot_cutoff, c.cutoff);
    EXPECT_FLOAT_EQ(slot.spot_exponent, c.exponent);
    // The fourth value tells the kinds apart: 1 marks a position, as for point and spot, and 0
    // marks a direction, as for directional and hemisphere.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(s->world_light[3][i], c.vector[(size_t)i], 1e-4) << i;
    EXPECT_FLOAT_EQ(slot.hemisphere, c.hemisphere);
    // Negative factors load as 0, so -1, -2 and -0.5 all arrive as 0 in the last case.
    EXPECT_FLOAT_EQ(slot.constant_attenuation, c.atten[0]);
    EXPECT_FLOAT_EQ(slot.linear_attenuation, c.atten[1]);
    EXPECT_FLOAT_EQ(slot.quadratic_attenuation, c.atten[2]);
    if (c.spot)
      EXPECT_TRUE(near3(s->world_spot_direction[3], {-root3, -root3, -root3}));
    else
      EXPECT_TRUE(near3(s->world_spot_direction[3], {7, 7, 7})) << "no spot direction";
    EXPECT_EQ(std::vector<float>(slot.diffuse, slot.diffuse + 4), (std::vector<float>{1, 1, 1, 1}));
  }
}

TEST_F(LightObject, ANinthSlotLoadsAndSwitchesNothing) {
  frame();
  t_rvx_gl_scenegraph *sg = scene();
  t_rvx_gl_state *s = state();
  t_object *l = light();
  // A colour other than the default, so a write to a wrong slot would change bytes and show up in
  // the comparisons below.
  setText(l, "diffuse", "0.5 0 0 1");
  // A copy of the whole state, taken after the attribute is set, so that any difference comes from
  // the three messages. Index 8 is one past the end of the slots 0 to 7.
  const t_rvx_gl_state before = *s;
  for (const char *m : {"setup_light", "enable_light", "disable_light"}) object_method(l, gensym(m), (void *)8, sg);
  EXPECT_EQ(std::memcmp(&before.params.lighting, &s->params.lighting, sizeof before.params.lighting), 0);
  EXPECT_EQ(std::memcmp(before.world_light, s->world_light, sizeof before.world_light), 0);
  EXPECT_EQ(std::memcmp(before.light_enabled, s->light_enabled, sizeof before.light_enabled), 0);
  // Slot 7 is the last one.
  object_method(l, gensym("setup_light"), (void *)7, sg);
  object_method(l, gensym("enable_light"), (void *)7, sg);
  EXPECT_FLOAT_EQ(s->params.lighting.lights[7].diffuse[0], 0.5f);
  EXPECT_EQ(s->light_enabled[7], 1);
  object_method(l, gensym("disable_light"), (void *)7, sg);
  EXPECT_EQ(s->light_enabled[7], 0);
}

TEST_F(LightObject, EnableAndLayerReachTheLightList) {
  frame();
  t_rvx_gl_scenegraph *sg = scene();
  t_object *l = light();
  frame();
  auto listed = [&] { return linklist_objptr2index(sg->lights, l) >= 0; };
  EXPECT_TRUE(listed());
  setText(l, "enable", "0");
  EXPECT_FALSE(listed());
  setText(l, "enable", "1");
  EXPECT_TRUE(listed());
  // Cleared by hand, since adding the light may already have set it; a 1 afterwards can then only
  // come from the layer change.
  sg->lights_unsorted = 0;
  setText(l, "layer", "4");
  EXPECT_EQ(sg->lights_unsorted, 1);
  // Freed, it leaves the list.
  owned_.pop_back();
  // The light was the last object put in owned_, so the pop above removed exactly this one and the
  // fixture will not free it a second time.
  object_free(l);
  EXPECT_EQ(linklist_getsize(sg->lights), 0);
}

TEST_F(LightObject, TypeAndShadowsTellTheSceneGraphOnlyOfANewValue) {
  frame();
  t_rvx_gl_scenegraph *sg = scene();
  t_object *l = light();
  lighttest::Counter *material = lighttest::newCounter();
  rvx_gl_scenegraph_add_material(sg, &material->ob);
  const struct {
    const char *attr, *value;
    // A running total, not a count per step: going from directional to spot makes it 1, repeating
    // spot leaves it at 1, and switching shadows on makes it 2.
    long rebuilds;
  } steps[] = {{"type", "directional", 0}, {"type", "spot", 1}, {"type", "spot", 1},
               {"shadows", "0", 1},        {"shadows", "1", 2}, {"shadows", "1", 2}};
  for (const auto &st : steps) {
    setText(l, st.attr, st.value);
    EXPECT_EQ(material->rebuilds, st.rebuilds) << st.attr << " " << st.value;
  }
  EXPECT_EQ(symOf(l, "type"), gensym("spot"));
  // A set without values is ignored.
  object_attr_setvalueof(l, gensym("type"), 0, nullptr);
  EXPECT_EQ(symOf(l, "type"), gensym("spot"));
  // Taken out of the scene graph before it is freed, so the graph is not left with a pointer to a
  // dead material.
  rvx_gl_scenegraph_remove_material(sg, &material->ob);
  freeobject(&material->ob);
}

TEST_F(LightObject, DirectionAndLookatFollowTheNode) {
  t_object *l = light();
  t_object *node = lighttest::nodeOf(l);
  ASSERT_NE(node, nullptr);
  lighttest::Watcher *w = lighttest::newWatcher();
  ASSERT_EQ(object_attach_byptr_register(w, l, gensym("nobox")), KERR_NONE);
  setText(l, "direction", "0 0 -1");
  EXPECT_EQ(floats(l, "lookat", 3), floats(node, "lookat", 3));
  EXPECT_TRUE(near3(floats(node, "direction", 3).data(), {0, 0, -1}));
  EXPECT_NE(std::find(w->changed->begin(), w->changed->end(), "lookat"), w->changed->end());
  // Looking at a point turns the direction.
  // Looking at a point below it turns the direction down.
  setText(l, "lookat", "1 0 1");
  // The light stands at its default position (1, 1, 1), so looking at (1, 0, 1) gives (0, -1, 0).
  EXPECT_TRUE(near3(floats(l, "direction", 3).data(), {0, -1, 0}));
  EXPECT_EQ(floats(l, "direction", 3), floats(node, "direction", 3));
  // Turning the light keeps both in step.
  for (const char *turn : {"rotate", "rotatexyz", "quat"}) {
    SCOPED_TRACE(turn);
    // Picks a value by the letters of the name. The order matters: "quat" is too short to have an
    // index 6, so it is sorted out by its first letter. In "rotate" index 6 is the terminating
    // zero, which is still readable. The quaternion has w last and turns by 90 degrees about y.
    const char *value = turn[0] == 'q' ? "0 0.7071068 0 0.7071068" : turn[6] == 'x' ? "0 45 0" : "30 0 1 0";
    setText(l, turn, value);
    EXPECT_EQ(floats(l, "direction", 3), floats(node, "direction", 3));
    EXPECT_EQ(floats(l, "lookat", 3), floats(node, "lookat", 3));
  }
  // The light outlives the watcher, so the watcher detaches first; otherwise later changes would
  // notify freed memory.
  object_detach_byptr(w, l);
  freeobject(&w->ob);
}

TEST_F(LightObject, DrawtoReachesTheShadowParts) {
  t_object *l = light();
  const std::string other = name_ + "_other";
  setText(l, "shadowblur", "0");
  setText(l, "drawto", other.c_str());
  t_symbol *to = gensym(other.c_str());
  EXPECT_EQ(symOf(l, "drawto"), to);
  EXPECT_EQ(symOf(shadowMap(l), "drawto"), to);
  t_object *cam = shadowCamera(l);
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(symOf(cam, "drawto"), to);
  setText(l, "shadowblur", "0.5");
  // The map is looked up again by its published name, because turning the blur on can make another
  // texture the final one.
  EXPECT_EQ(symOf(shadowMap(l), "drawto"), to) << "the blur's output";
  // The shadow camera never joins a camera list.
  if (t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph_if_exists(to)) {
    // The index is negative when the object is not in the list.
    EXPECT_LT(linklist_objptr2index(sg->cameras, cam), 0);
  }
  frame();
  EXPECT_LT(linklist_objptr2index(scene()->cameras, cam), 0);
}

TEST_F(LightObject, ParametersGoToTheHolder) {
  t_object *l = light();
  t_atom a[3];
  atom_setsym(a, gensym("gain"));
  atom_setfloat(a + 1, 0.5);
  atom_setfloat(a + 2, 2);
  // The first atom names the parameter and the rest are its values, so three atoms give an entry
  // with two values.
  object_method_typed(l, gensym("param"), 3, a, nullptr);
  auto *table = static_cast<t_dictionary *>(object_method(l, gensym("get_params")));
  ASSERT_NE(table, nullptr);
  long n = 0;
  t_atom *values = nullptr;
  ASSERT_EQ(dictionary_getatoms(table, gensym("gain"), &n, &values), KERR_NONE);
  ASSERT_EQ(n, 2);
  EXPECT_FLOAT_EQ((float)atom_getfloat(values), 0.5f);
  EXPECT_FLOAT_EQ((float)atom_getfloat(values + 1), 2);
  t_dictionary *fresh = dictionary_new();
  dictionary_appendfloat(fresh, gensym("other"), 3);
  object_method(l, gensym("set_params"), fresh);
  // Compares pointers: the holder takes over the very dictionary it is given, so the old entries
  // are replaced, not merged.
  EXPECT_EQ(object_method(l, gensym("get_params")), fresh);
  EXPECT_FALSE(dictionary_hasentry(fresh, gensym("gain")));
}

TEST_F(LightObject, GettersWithoutABufferAnswerOmemWhenAllocationFails) {
  t_object *l = light();
  for (const char *attr : {"viewproj_matrix", "shadowtexoutname", "shadowcamoutname"}) {
    SCOPED_TRACE(attr);
    // The getter itself, as the framework calls it without a buffer.
    t_object *a = nullptr;
    t_atom_long is_get = 0;
    const method get = object_attr_method(l, gensym((std::string("get") + attr).c_str()), &a, &is_get);
    ASSERT_TRUE(get && a && is_get);
    long n = 0;
    t_atom *atoms = nullptr;
    // Exactly one allocation is made to fail, the one the getter needs because it was passed a
    // count of 0 and a null pointer.
    zel::sysmem::failNextAllocations(1);
    const t_zel_err err = vek::invoke<t_zel_err>(get, l, a, &n, &atoms);
    // Reset before the checks, so that an unused failure cannot hit an allocation made later.
    zel::sysmem::failNextAllocations(0);
    EXPECT_EQ(err, vekCode("OMEM"));
    EXPECT_EQ(n, 0);
    // With the allocation it works.
    ASSERT_EQ(object_attr_getvalueof(l, gensym(attr), &n, &atoms), KERR_NONE);
    EXPECT_EQ(n, attr[0] == 'v' ? 16 : 1);
    // The atoms were allocated for the caller, who has to release them.
    sysmem_freeptr(atoms);
  }
}

// ---- the shadow camera

class ShadowCamera : public lighttest::Lights {
 protected:
  // The viewer: a camera of the frame's context.
  t_object *viewer(const char *far_clip, const char *position = "0 0 2") {
    auto *c = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_camera"), gensym(name_.c_str())));
    owned_.push_back(c);
    setText(c, "far_clip", far_clip);
    setText(c, "position", position);
    return c;
  }
  t_object *placed(t_object *l, t_object *v) {
    // Calls the placement directly with a chosen viewer, then finds the camera by its published
    // name. The light keeps one camera between calls, so read its values before placing it again.
    rvx_vek_light_setup_shadowcam(l, state(), v);
    return shadowCamera(l);
  }
};

TEST_F(ShadowCamera, FarClipAndLensAngle) {
  frame();
  const struct {
    const char *what;
    std::vector<std::pair<const char *, const char *>> set;
    const char *viewer_far;
    // Whole numbers are expected: a directional light takes the viewer's far clip, cut to 1000 at
    // most, so 5000 gives 1000 and 100.7 gives 100. The other types use the shadow range, where
    // 50.9 gives 50.
    float far_clip;
    // A spot's lens follows its angle within 1 to 175, so 200 gives 175 and 0.5 gives 1. Point and
    // hemisphere lights use 120.
    float lens;  // -1: orthographic, 2 x shadowrange wide
  } cases[] = {
      {"directional, far viewer", {{"type", "directional"}}, "5000", 1000, -1},
      {"directional, near viewer", {{"type", "directional"}}, "100.7", 100, -1},
      {"point", {{"type", "point"}, {"shadowrange", "50.9"}}, "100", 50, 120},
      {"hemisphere", {{"type", "hemisphere"}, {"shadowrange", "20"}}, "100", 20, 120},
      {"wide spot", {{"type", "spot"}, {"spot_angle", "200"}}, "100", 50, 175},
      {"narrow spot", {{"type", "spot"}, {"spot_angle", "0.5"}}, "100", 50, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    t_object *l = light();
    for (const auto &kv : c.set) setText(l, kv.first, kv.second);
    t_object *cam = placed(l, viewer(c.viewer_far));
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ((float)object_attr_getfloat(cam, gensym("far_clip")), c.far_clip);
    const std::vector<float> win = floats(cam, "ortho_win", 2);
    if (c.lens < 0) {
      // The range reaches to both sides of the centre, so the default of 50 makes a window 100
      // wide.
      const float w = 2 * (float)object_attr_getfloat(l, gensym("shadowrange"));
      EXPECT_EQ(win, (std::vector<float>{w, w}));
    } else {
      EXPECT_EQ(win, (std::vector<float>{0, 0}));
      EXPECT_FLOAT_EQ((float)object_attr_getfloat(cam, gensym("lens_angle")), c.lens);
    }
    // What the light publishes is its camera's projection times view.
    EXPECT_EQ(floats(l, "viewproj_matrix", 16), floats(cam, "viewproj_matrix", 16));
  }
}

TEST_F(ShadowCamera, ALightPointingStraightDownTakesZAsUp) {
  frame();
  t_object *l = light();
  setText(l, "type", "point");
  setText(l, "direction", "0 -1 0");
  t_object *cam = placed(l, viewer("100"));
  const std::vector<float> q = floats(cam, "quat", 4);
  // With y as up, the cross product for a vertical light would have length zero and normalizing it
  // could give NaN.
  for (float f : q) ASSERT_TRUE(std::isfinite(f));
  // Axes x = D x up, y = D x x, z = D with D = (0, 1, 0) and up (0, 0, 1).
  const t_rvx_vec3 x = {1, 0, 0}, y = {0, 0, -1}, z = {0, 1, 0};
  t_rvx_quat want;
  rvx_quat_from_axes(&want, &x, &y, &z);
  const float w[4] = {want.x, want.y, want.z, want.w};
  // A quaternion and its negative are the same rotation, so the expected one is flipped to match
  // the sign of w. Here w is about 0.707, far enough from zero for its sign to be reliable.
  const float sign = q[3] * w[3] < 0 ? -1.f : 1.f;
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(q[(size_t)i], sign * w[i], 1e-4) << i;
  // A point light's camera stands at the light.
  EXPECT_TRUE(near3(floats(cam, "position", 3).data(), {1, 1, 1}));
}

TEST_F(ShadowCamera, ADirectionalBoxMovesInWholeTexels) {
  frame();
  t_object *l = light();
  setText(l, "shadowquality", "lo");
  setText(l, "direction", "0 -1 0.2");
  // 2 x 50 / 512 world units a texel.
  const struct {
    const char *a, *b;
    // A texel is 100 / 512, about 0.195 units. Moving the viewer by 0.01 stays within one texel
    // and must not move the camera at all, while 0.6 is about three texels and must.
    bool same;
  } cases[] = {{"0.02 0 2", "0.03 0 2", true}, {"0.02 0 2", "0.62 0 2", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    // The position is copied into a vector before the second placement moves the same camera.
    const std::vector<float> pa = floats(placed(l, viewer("100", c.a)), "position", 3);
    const std::vector<float> pb = floats(placed(l, viewer("100", c.b)), "position", 3);
    if (c.same)
      EXPECT_EQ(pa, pb);
    else
      EXPECT_NE(pa, pb);
  }
}

// A range of 0 leaves no texel to snap to, and a light looking at its own
// position has no direction: the camera stays finite in both.
TEST_F(ShadowCamera, DegenerateLightsGiveAFiniteCamera) {
  frame();
  const struct {
    const char *what;
    std::vector<std::pair<const char *, const char *>> set;
  } cases[] = {{"no range", {{"shadowrange", "0"}}},
               {"looking at itself", {{"type", "spot"}, {"position", "1 1 1"}, {"lookat", "1 1 1"}}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    t_object *l = light();
    for (const auto &kv : c.set) setText(l, kv.first, kv.second);
    t_object *cam = placed(l, viewer("100"));
    for (float f : floats(cam, "position", 3)) EXPECT_TRUE(std::isfinite(f));
    for (float f : floats(cam, "quat", 4)) EXPECT_TRUE(std::isfinite(f));
    // The matrix is checked as well, since a zero range also gives a window of zero width, which a
    // projection would divide by.
    for (float f : floats(l, "viewproj_matrix", 16)) EXPECT_TRUE(std::isfinite(f));
  }
}

// ---- lighting on screen

class LitSphere : public lighttest::Lights {
 protected:
  void SetUp() override {
    // The base set-up comes first, because the lines below use the render_ object and shape()
    // needs the grid shape class it initializes.
    Lights::SetUp();
    // The default light adds nothing but the global ambient.
    setText(render_, "light_diffuse", "0 0 0 1");
    setText(render_, "light_specular", "0 0 0 1");
    setText(render_, "light_global_ambient", "0.2 0.2 0.2 1");
    sphere_ = shape("sphere");
    setText(sphere_, "dim", "40 40");
    setText(sphere_, "position", "0 0 -2");
    setText(sphere_, "lighting_enable", "1");
    setText(sphere_, "color", "1 1 1 1");
  }
  int brightness(long x, long y) {
    int v[4] = {0, 0, 0, 0};
    std::sscanf(vek::test::cell(matrix_, x, y).c_str(), "%d %d %d %d", v, v + 1, v + 2, v + 3);
    // Sums three of the four values and leaves out the first. Values that cannot be read stay 0.
    return v[1] + v[2] + v[3];
  }
  t_object *sphere_ = nullptr;
};

TEST_F(LitSphere, TheSideFacingADirectionalLightIsBrighter) {
  t_object *l = light();
  setText(l, "direction", "-1 0 0");  // shining from +x
  frame();
  frame();
  keep("lit");
  // The frame is 64 x 48, so (32, 24) is its middle and the samples lie 10 pixels to either side.
  const int lit = brightness(32 + 10, 24), dark = brightness(32 - 10, 24);
  EXPECT_GT(lit, dark + 100);
  for (const char *off : {"enable", "diffuse"}) {
    SCOPED_TRACE(off);
    setText(l, off, off[0] == 'e' ? "0" : "0 0 0 1");
    frame();
    keep(std::string("off_") + off);
    // Without the light only the even ambient remains, so both sides agree within a small rounding
    // margin.
    EXPECT_NEAR(brightness(32 + 10, 24), brightness(32 - 10, 24), 3);
    EXPECT_LT(brightness(32 + 10, 24), lit - 100);
    EXPECT_GT(brightness(32, 24), 0) << "the ambient level";
    // Both attributes go back to their lit values, so the next pass tests its own switch alone.
    setText(l, "enable", "1");
    setText(l, "diffuse", "1 1 1 1");
  }
}

TEST_F(LitSphere, ASpotLightsOnlyItsCone) {
  t_object *l = light();
  setText(l, "type", "spot");
  setText(l, "position", "0 0 2");
  // From z = 2 the axis reaches x = 1 at the sphere's depth of z = -2, about 14 degrees to the
  // right. An angle of 12 means 6 to either side, so the cone covers about 8 to 20 degrees and
  // misses the left part.
  setText(l, "direction", "0.25 0 -1");  // aimed at the right part of the sphere
  setText(l, "spot_angle", "12");
  frame();
  frame();
  keep("spot");
  EXPECT_GT(brightness(32 + 8, 24), brightness(32 - 8, 24) + 100);
  // Now 45 degrees to either side of the axis, from about 31 degrees left to 59 right, which takes
  // in the left sample as well.
  setText(l, "spot_angle", "90");
  frame();
  keep("spot_wide");
  EXPECT_GT(brightness(32 - 8, 24), 150) << "a wide cone lights the left too";
}

}  // namespace
