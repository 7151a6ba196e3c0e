// The emulated GL state: defaults, clones and parents, matrices, viewports,
// texture units, lights, materials and fog, enumerations, and what entering
// a state does to the real context.
#include <cmath>
#include <cstring>

#include "engine/core/gl_state_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "engine/shading/shading_neighbours_internal.h"
#include "tests/engine/core/gl_testing.h"

namespace {

using GlStateGl = vek::test::CurrentContext;

// Each test gets a fresh record without an owner, made only after startGl has run. Tests that read
// real GL values use the other fixture, GlStateGl, and create and destroy their records
// themselves.
class GlState : public testing::Test {
 protected:
  void SetUp() override {
    vek::test::startGl();
    state_ = rvx_gl_state_create(nullptr);
    ASSERT_NE(state_, nullptr);
  }
  void TearDown() override {
    // TearDown runs even when the assertion in SetUp fails, so the pointer can still be null here.
    if (state_) {
      EXPECT_EQ(rvx_gl_state_destroy(state_), KERR_NONE);
    }
  }
  t_rvx_gl_state *state_ = nullptr;
};

// The checks are non-fatal, so one call reports every component that differs. v must point to at
// least four floats.
void expect4(const float *v, float a, float b, float c, float d) {
  EXPECT_NEAR(v[0], a, 1e-5f);
  EXPECT_NEAR(v[1], b, 1e-5f);
  EXPECT_NEAR(v[2], c, 1e-5f);
  EXPECT_NEAR(v[3], d, 1e-5f);
}

// The comparison is exact, which suits matrices that were set or reset and not computed. In the
// flat array the diagonal sits at 0, 5, 10 and 15, the multiples of 5.
bool isIdentity(const t_rvx_mat4 &m) {
  for (int i = 0; i < 16; ++i)
    if (m.m[i] != (i % 5 == 0 ? 1.0f : 0.0f)) return false;
  return true;
}

// The point p moved by the matrix (w 1).
void apply(const t_rvx_mat4 &m, const float *p, float *out) {
  // Storage is column-major, so the translation is in m[12] to m[14]. p needs three floats and out
  // needs four. They must not overlap, because out[0] is written before p[0] is read for the next
  // row.
  for (int r = 0; r < 4; ++r) out[r] = m.m[r] * p[0] + m.m[4 + r] * p[1] + m.m[8 + r] * p[2] + m.m[12 + r];
}

TEST_F(GlState, ANewRecordHasEveryDefault) {
  const t_rvx_gl_state &s = *state_;
  const t_rvx_gl_state_parameters &p = s.params;
  for (const t_rvx_gl_material *m : {&p.front_material, &p.back_material}) {
    expect4(m->emission, 0, 0, 0, 1);
    expect4(m->ambient, 0.2f, 0.2f, 0.2f, 1);
    expect4(m->diffuse, 0.8f, 0.8f, 0.8f, 1);
    expect4(m->specular, 0, 0, 0, 1);
    EXPECT_EQ(m->shininess, 10.0f);
  }
  expect4(p.lighting.light_model_ambient, 0.2f, 0.2f, 0.2f, 1);
  for (int i = 0; i < 8; ++i) {
    const t_rvx_gl_light &l = p.lighting.lights[i];
    // Light 0 starts white and the other seven start at zero, alpha included. Ambient and position
    // are the same for all eight.
    const float on = i == 0 ? 1.0f : 0.0f;
    expect4(l.ambient, 0, 0, 0, 1);
    expect4(l.diffuse, on, on, on, on);
    expect4(l.specular, on, on, on, on);
    expect4(l.position, 0, 0, 1, 0);
    EXPECT_EQ(l.spot_direction[2], -1.0f);
    EXPECT_EQ(l.spot_cutoff, 180.0f);
    // The cosine is kept beside the angle and has to agree with it: cos 180 is -1.
    EXPECT_EQ(l.spot_cos_cutoff, -1.0f);
    EXPECT_EQ(l.constant_attenuation, 1.0f);
    EXPECT_EQ(l.linear_attenuation + l.quadratic_attenuation + l.hemisphere + l.spot_exponent, 0.0f);
  }
  expect4(p.fog.color, 0, 0, 0, 0);
  EXPECT_EQ(p.fog.density, 1.0f);
  EXPECT_EQ(p.fog.start, 0.0f);
  EXPECT_EQ(p.fog.end, 1.0f);
  // The scale is 1 / (end - start), here 1 / (1 - 0) = 1.
  EXPECT_EQ(p.fog.scale, 1.0f);
  expect4(p.color, 1, 1, 1, 1);
  EXPECT_EQ(p.point_mode, gensym("circle"));
  // These are the engine's own numbers, not GL's; rvx_gl_state_get_gl_enum translates such
  // numbers. Cull face 20, for example, reaches the context as GL_BACK when the state is entered.
  EXPECT_EQ(s.polygon_mode[0], 122);
  EXPECT_EQ(s.polygon_mode[1], 122);
  EXPECT_EQ(s.cull_face, 20);
  EXPECT_EQ(s.shade_model, 123);
  EXPECT_EQ(s.fog_mode, 132);
  EXPECT_EQ(s.color_material_face, 18);
  EXPECT_EQ(s.color_material_mode, 28);
  EXPECT_EQ(s.matrix_mode, 16);
  // The two matrix stacks start with one identity each, so there is a top to read or multiply from
  // the start. The viewport stack starts empty, since its entries come from pushes.
  EXPECT_EQ(linklist_getsize(s.modelview_stack), 1);
  EXPECT_EQ(linklist_getsize(s.projection_stack), 1);
  EXPECT_EQ(linklist_getsize(s.viewport_stack), 0);
  EXPECT_TRUE(isIdentity(*rvx_gl_state_modelview_matrix(state_)));
  EXPECT_TRUE(isIdentity(*rvx_gl_state_projection_matrix(state_)));
  // Unit 31 is the last one, so this also shows that the set-up loop reaches the end of the array.
  EXPECT_TRUE(isIdentity(p.texture_matrix[31]));
  EXPECT_EQ(s.shader_cache->refcount, 1);
  ASSERT_NE(s.geometry_builder, nullptr);
  EXPECT_EQ(rvx_object_classname(s.geometry_builder), gensym("rvx_gl_geometry_builder"));
}

TEST_F(GlState, ACloneIsOneDeepSharesTheCacheAndGoesAlone) {
  const float t[3] = {1, 2, 3};
  // Two pushes make the source three deep, so a clone that copied the whole stack could not pass
  // for one that copied just the top.
  rvx_gl_state_push_matrix(state_);
  rvx_gl_state_push_matrix(state_);
  rvx_gl_state_translate(state_, t);
  ASSERT_EQ(linklist_getsize(state_->modelview_stack), 3);
  // Mode 17 (projection) is set on the source so that the clone's 16 proves the mode is reset and
  // not copied.
  rvx_gl_state_matrix_mode(state_, 17);
  t_rvx_gl_state *clone = rvx_gl_state_clone(state_);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(linklist_getsize(clone->modelview_stack), 1);
  // 64 bytes are the 16 floats of one matrix. The values must match while the addresses differ, or
  // a change to the clone would move the source.
  EXPECT_EQ(std::memcmp(rvx_gl_state_modelview_matrix(clone), rvx_gl_state_modelview_matrix(state_), 64), 0);
  EXPECT_NE(rvx_gl_state_modelview_matrix(clone), rvx_gl_state_modelview_matrix(state_));
  EXPECT_EQ(clone->shader_cache, state_->shader_cache);
  EXPECT_EQ(state_->shader_cache->refcount, 2);
  EXPECT_EQ(clone->matrix_mode, 16);
  // Destroying the clone must drop one reference and no more. The append that follows proves the
  // shared dictionary is still alive for the source.
  EXPECT_EQ(rvx_gl_state_destroy(clone), KERR_NONE);
  EXPECT_EQ(state_->shader_cache->refcount, 1);
  EXPECT_EQ(dictionary_appendlong(state_->shader_cache->dictionary, gensym("key"), 1), KERR_NONE);
  EXPECT_EQ(linklist_getsize(state_->modelview_stack), 3);
  EXPECT_EQ(rvx_gl_state_modelview_matrix(state_)->m[14], 3.0f);
}

TEST_F(GlState, ParentCopiesTopsAndTheBlockFromTheColourOnly) {
  t_rvx_gl_state *parent = rvx_gl_state_create(nullptr);
  const float t[3] = {4, 5, 6}, red[4] = {1, 0, 0, 1};
  rvx_gl_state_translate(parent, t);
  rvx_gl_state_matrix_mode(parent, 17);
  rvx_gl_state_ortho2d(parent, 0, 2, 0, 2);
  rvx_gl_state_matrix_mode(parent, 16);
  // This captures the parent's modelview as it stands now, so it has to come after the
  // translation. The child's m[12] is later expected to be 4, the x of that translation.
  rvx_gl_state_set_lighting_matrix(parent);
  rvx_gl_state_colorf(parent, red);
  // The next three fields must stay behind in the parent, whereas the colour above and tex_plane_t
  // below must reach the child. A new parameter therefore needs a deliberate place on one side or
  // the other.
  parent->params.point_size = 7;
  parent->params.line_width = 3;
  parent->params.point_mode = gensym("square");
  parent->params.tex_plane_t[0] = 9;
  parent->lighting = 1;
  // The extra push shows that the parent's matrix overwrites the child's top and leaves the depth
  // at 2. Mode 17, set next, shows that the call ends in modelview whatever the child was in.
  rvx_gl_state_push_matrix(state_);
  rvx_gl_state_matrix_mode(state_, 17);
  EXPECT_EQ(rvx_gl_state_parent(state_, parent), KERR_NONE);
  EXPECT_EQ(state_->matrix_mode, 16);
  EXPECT_EQ(linklist_getsize(state_->modelview_stack), 2);
  EXPECT_EQ(std::memcmp(rvx_gl_state_modelview_matrix(state_), rvx_gl_state_modelview_matrix(parent), 64), 0);
  EXPECT_EQ(std::memcmp(rvx_gl_state_projection_matrix(state_), rvx_gl_state_projection_matrix(parent), 64), 0);
  EXPECT_EQ(state_->lighting_matrix.m[12], 4.0f);
  expect4(state_->params.color, 1, 0, 0, 1);
  EXPECT_EQ(state_->params.tex_plane_t[0], 9.0f);
  // Zero is what the child held before the call, so the parent's 7 did not arrive. The same goes
  // for the width of 3 and the lighting switch.
  EXPECT_EQ(state_->params.point_size, 0.0f);
  EXPECT_EQ(state_->params.line_width, 0.0f);
  EXPECT_EQ(state_->params.point_mode, gensym("circle"));
  EXPECT_EQ(state_->lighting, 0);
  rvx_gl_state_destroy(parent);
}

TEST_F(GlState, TranslateThenRotateActsOnThePointRotationFirst) {
  // The rotation is given as the angle in degrees followed by the axis. The length of 5 must have
  // no effect on the result.
  const float t[3] = {10, 0, 0}, r[4] = {90, 0, 0, 5};  // axis normalised
  // Each call multiplies on the right of the current matrix, giving T * R, so the last call acts
  // on the point first. In the opposite order (1, 0, 0) would become (11, 0, 0) and then (0, 11,
  // 0).
  rvx_gl_state_translate(state_, t);
  rvx_gl_state_rotate(state_, r);
  const float p[3] = {1, 0, 0};
  float out[4];
  apply(*rvx_gl_state_modelview_matrix(state_), p, out);
  // Rotated to (0, 1, 0) first, then moved by 10 along x.
  EXPECT_NEAR(out[0], 10, 1e-5f);
  EXPECT_NEAR(out[1], 1, 1e-5f);
  EXPECT_NEAR(out[2], 0, 1e-5f);
}

TEST_F(GlState, PushingAndPoppingBothStacksEndsInModelview) {
  const float t[3] = {0, 0, -2};
  // Starting in projection proves that the switch to modelview comes from the push itself. The
  // translation below relies on it, as it sets no mode of its own.
  rvx_gl_state_matrix_mode(state_, 17);
  EXPECT_EQ(rvx_gl_state_push_matrices(state_), KERR_NONE);
  EXPECT_EQ(state_->matrix_mode, 16);
  EXPECT_EQ(linklist_getsize(state_->projection_stack), 2);
  rvx_gl_state_translate(state_, t);
  rvx_gl_state_matrix_mode(state_, 17);
  // The pop is also called from projection mode. It discards the translated copy, and the
  // untouched identity beneath becomes the top again.
  EXPECT_EQ(rvx_gl_state_pop_matrices(state_), KERR_NONE);
  EXPECT_EQ(state_->matrix_mode, 16);
  EXPECT_EQ(linklist_getsize(state_->modelview_stack), 1);
  EXPECT_TRUE(isIdentity(*rvx_gl_state_modelview_matrix(state_)));
}

TEST_F(GlState, PoppingTheOnlyMatrixDisablesDrawingAndPostsOncePerPop) {
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph(gensym("glstate_underflow"));
  ASSERT_NE(sg, nullptr);
  // This record is given the scene graph as its owner. That is how an underflow finds the name for
  // its message and the drawing_disabled flag to set.
  t_rvx_gl_state *state = rvx_gl_state_create(&sg->ob);
  const float t[3] = {1, 1, 1};
  // Without this translation the matrix would be the identity all along, and the check after the
  // pops would not show that an underflow resets it.
  rvx_gl_state_translate(state, t);
  zel::test::TestConsole console;
  rvx_gl_state_pop_matrix(state);
  rvx_gl_state_pop_matrix(state);
  const auto lines = console.lines();
  // The count is fatal because lines[0] is read next. Two lines for two pops mean the message is
  // repeated even though drawing is already disabled.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "pop matrix underflow in glstate_underflow, drawing disabled");
  EXPECT_EQ(sg->drawing_disabled, 1);
  // The last matrix is never removed: the stack stays one deep and its matrix becomes the
  // identity, so later matrix calls still have a top.
  EXPECT_EQ(linklist_getsize(state->modelview_stack), 1);
  EXPECT_TRUE(isIdentity(*rvx_gl_state_modelview_matrix(state)));
  // The record goes first because it was created with the scene graph as its owner.
  rvx_gl_state_destroy(state);
  // Closed and ownerless, the scene graph goes with its binding.
  rvx_gl_scenegraph_close(sg);
  // The scene graph was bound to a symbol made of a prefix and its own name. A null s_thing shows
  // that closing it cleared that binding.
  EXPECT_EQ(gensym("rvx_r3nd3r_glstate_underflow")->s_thing, nullptr);
}

TEST_F(GlState, LightsMaterialsAndFogFollowTheirRules) {
  t_rvx_gl_state *s = state_;
  // Cut-off 90 gives cosine 0.
  rvx_gl_state_lightf(s, 101, 109, 90);
  // Lights are numbered from 100, so 101 is index 1.
  EXPECT_EQ(s->params.lighting.lights[1].spot_cutoff, 90.0f);
  EXPECT_NEAR(s->params.lighting.lights[1].spot_cos_cutoff, 0.0f, 1e-6f);
  // A position is stored in eye space.
  const float back5[3] = {0, 0, -5}, pos[4] = {0, 0, 1, 1};
  rvx_gl_state_translate(s, back5);
  rvx_gl_state_lightfv(s, 102, 113, pos);
  // The modelview in force at the time of the call is applied: z = 1 - 5 = -4. Later matrix
  // changes do not come into this check, so the order of translate and lightfv matters.
  expect4(s->params.lighting.lights[2].position, 0, 0, -4, 1);
  const float dir[3] = {0, 0, -1};
  // A direction must ignore the translation, so the same modelview leaves its z at -1.
  rvx_gl_state_lightfv(s, 102, 114, dir);
  EXPECT_EQ(s->params.lighting.lights[2].spot_direction[2], -1.0f);
  // Colour material 28 on both faces touches ambient and diffuse only.
  const float green[4] = {0, 1, 0, 1};
  rvx_gl_state_colorf(s, green);
  rvx_gl_state_enable(s, 119);
  rvx_gl_state_color_material(s, 18, 28);
  // The colour, the switch 119 and the choice of faces and kind are all in place before this call
  // writes the colour into the materials. Emission and specular keep their defaults.
  rvx_gl_state_update_materials(s);
  for (const t_rvx_gl_material *m : {&s->params.front_material, &s->params.back_material}) {
    expect4(m->ambient, 0, 1, 0, 1);
    expect4(m->diffuse, 0, 1, 0, 1);
    expect4(m->emission, 0, 0, 0, 1);
    expect4(m->specular, 0, 0, 0, 1);
  }
  // Fog scale.
  rvx_gl_state_fogf(s, 128, 10);
  rvx_gl_state_fogf(s, 129, 20);
  // With start 10 and end 20 the scale is 1 / (20 - 10) = 0.1.
  EXPECT_NEAR(s->params.fog.scale, 0.1f, 1e-7f);
  rvx_gl_state_fogf(s, 129, 10);
  // Equal start and end divide by zero. The infinity is stored as it is, so code that reads the
  // scale has to expect it.
  EXPECT_TRUE(std::isinf(s->params.fog.scale));
  // Shininess is the only single-value material kind.
  EXPECT_EQ(rvx_gl_state_materialf(s, 19, 27, 50), KERR_NONE);
  EXPECT_EQ(s->params.front_material.shininess, 50.0f);
  // Face 19 is the front alone, so the back keeps its default.
  EXPECT_EQ(s->params.back_material.shininess, 10.0f);
  // Kind 25 is the diffuse colour, which takes four values through materialfv. The single-value
  // call answers with an error.
  EXPECT_EQ(rvx_gl_state_materialf(s, 19, 25, 50), kVekEror);
  // Light numbers outside 100 to 107 change nothing.
  const t_rvx_gl_lighting before = s->params.lighting;
  const float white[4] = {1, 1, 1, 1};
  // 99 and 108 are the nearest numbers on either side of the range, which catches a bound that is
  // off by one.
  rvx_gl_state_lightf(s, 99, 110, 5);
  rvx_gl_state_lightf(s, 108, 110, 5);
  rvx_gl_state_lightfv(s, 108, 24, white);
  rvx_gl_state_enable(s, 108);
  EXPECT_EQ(std::memcmp(&before, &s->params.lighting, sizeof before), 0);
  // The enabled flags lie outside the lighting block compared above, so they need a check of their
  // own.
  for (t_atom_long on : s->light_enabled) EXPECT_EQ(on, 0);
}

TEST_F(GlState, EnumerationsMapToGl) {
  EXPECT_EQ(rvx_gl_state_get_gl_enum(21), (GLenum)GL_FRONT);
  // 23 is the emission kind of the material calls. It has no GL value here and gives 0.
  EXPECT_EQ(rvx_gl_state_get_gl_enum(23), 0u);
  EXPECT_EQ(rvx_gl_state_get_gl_enum(1), (GLenum)GL_LINES);
  EXPECT_EQ(rvx_gl_state_get_gl_enum(6), (GLenum)GL_TRIANGLES);
  EXPECT_EQ(rvx_gl_state_get_gl_enum(15), (GLenum)GL_TRIANGLE_STRIP_ADJACENCY);
  EXPECT_EQ(rvx_gl_state_get_gl_enum(18), (GLenum)GL_FRONT_AND_BACK);
  EXPECT_EQ(rvx_gl_state_get_gl_enum(22), (GLenum)GL_CULL_FACE);
  EXPECT_EQ(rvx_gl_state_enum_for_gl_primitive(GL_TRIANGLES), 6);
  // 20 is not a GL primitive, and such a value falls back to 6, triangles.
  EXPECT_EQ(rvx_gl_state_enum_for_gl_primitive(20), 6);
  // GL_POINTS is 0 in GL, so a zero must be looked up and not taken for an unknown value.
  EXPECT_EQ(rvx_gl_state_enum_for_gl_primitive(GL_POINTS), 2);
}

TEST_F(GlState, SetparamsCopiesTheTopsAndPbrFollowsTheMaterialAndLights) {
  const float t[3] = {1, 2, 3};
  rvx_gl_state_translate(state_, t);
  rvx_gl_state_matrix_mode(state_, 17);
  // The mode is 17 by now, so this changes the projection. The two tops differ from each other and
  // from the identity, and a swapped or skipped copy would show.
  rvx_gl_state_ortho2d(state_, -1, 1, -2, 2);
  EXPECT_EQ(rvx_gl_state_setparams(state_), KERR_NONE);
  // getparams returns the address of the block inside the record, not a copy, so it is tied to
  // that record's lifetime.
  EXPECT_EQ(rvx_gl_state_getparams(), &state_->params);
  EXPECT_EQ(std::memcmp(&state_->params.modelview, rvx_gl_state_modelview_matrix(state_), 64), 0);
  EXPECT_EQ(std::memcmp(&state_->params.projection, rvx_gl_state_projection_matrix(state_), 64), 0);
  const float red[4] = {1, 0, 0, 1}, glow[4] = {0, 0, 0.5f, 1};
  rvx_gl_state_materialfv(state_, 19, 25, red);
  rvx_gl_state_materialfv(state_, 19, 23, glow);
  rvx_gl_state_lightf(state_, 103, 111, 0.25f);
  t_rvx_gl_pbr *pbr = rvx_gl_state_parameters_get_pbr(&state_->params);
  // The result is embedded in the same parameters, so the caller has nothing to free.
  ASSERT_EQ(pbr, &state_->params.pbr);
  expect4(pbr->front_diffuse, 1, 0, 0, 1);
  expect4(pbr->front_emission, 0, 0, 0.5f, 1);
  expect4(pbr->lights[0].diffuse, 1, 1, 1, 1);
  expect4(pbr->lights[1].ambient, 0, 0, 0, 1);
  // Light 103 is index 3. Its other values come through as the defaults, and lights 0 and 1 show
  // the white light and an unlit one.
  EXPECT_EQ(pbr->lights[3].linear_attenuation, 0.25f);
  EXPECT_EQ(pbr->lights[3].spot_cos_cutoff, -1.0f);
  EXPECT_EQ(pbr->lights[3].constant_attenuation, 1.0f);
}

TEST_F(GlState, TextureUnitsCountAndUnbindByDrawDepth) {
  // The class has to be registered before an object can be made from its name.
  ASSERT_EQ(rvx_gl_texture_init(), KERR_NONE);
  auto *tex = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_texture"), nullptr));
  ASSERT_NE(tex, nullptr);
  rvx_gl_state_bind_texture(state_, 3, tex);
  // The count is one more than the highest unit in use, so binding unit 3 alone gives 4.
  EXPECT_EQ(state_->texture_count, 4);
  EXPECT_EQ(state_->textures[3], tex);
  struct Case {
    int depth;
    t_atom_long count;
  } cases[] = {{1, 0}, {2, 4}};
  // Unit 3 stays bound throughout. At depth 1 an unbind sets the count to 0 regardless; at depth 2
  // it gives 4, one past unit 3. As the first case left 0 behind, that 4 cannot be an earlier
  // count put back.
  for (const Case &c : cases) {
    state_->draw_depth = c.depth;
    rvx_gl_state_bind_texture(state_, 5, tex);
    rvx_gl_state_unbind_texture(state_, 5);
    EXPECT_EQ(state_->texture_count, c.count) << "depth " << c.depth;
    EXPECT_EQ(state_->textures[5], nullptr);
  }
  // Units of 32 or more change nothing.
  const t_rvx_gl_state_parameters before = state_->params;
  const t_atom_long count = state_->texture_count;
  // 32 is the first unit past the end. The colour passed to the scale call below is just a handy
  // array of four floats.
  rvx_gl_state_bind_texture(state_, 32, tex);
  rvx_gl_state_unbind_texture(state_, 40);
  rvx_gl_state_scale_texture_matrix(state_, 32, before.color);
  EXPECT_EQ(state_->texture_count, count);
  EXPECT_EQ(std::memcmp(&before, &state_->params, sizeof before), 0);
  object_free(tex);
}

TEST_F(GlState, TextureMatricesFollowFlipRectangleAndCapture) {
  ASSERT_EQ(rvx_gl_texture_init(), KERR_NONE);
  auto *tex = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_texture"), nullptr));
  ASSERT_NE(tex, nullptr);
  // Unequal sides make a mix-up of width and height visible.
  const t_atom_long dim[2] = {64, 32};
  rvx_attr_setlong_array(tex, gensym("dim"), 2, dim);
  rvx_attr_setlong(tex, gensym("rectangle"), 1);
  rvx_attr_setlong(tex, gensym("autoscale"), 1);
  rvx_attr_setlong(tex, gensym("flip"), 1);
  EXPECT_EQ(rvx_attr_getlong(tex, gensym("target")), GL_TEXTURE_RECTANGLE);
  // The matrix is worked out when the texture is bound, so the attributes above must be set first.
  // A rectangle texture is addressed in texels, which is why it is scaled by its size.
  rvx_gl_state_bind_texture(state_, 1, tex);
  // S(64, -32, 1) then T(0, -1, 0): (s, t) goes to (64 s, -32 (t - 1)).
  const float corner[3] = {0, 0, 0}, far[3] = {1, 1, 0};
  float out[4];
  apply(state_->params.texture_matrix[1], corner, out);
  EXPECT_NEAR(out[0], 0, 1e-5f);
  EXPECT_NEAR(out[1], 32, 1e-5f);
  apply(state_->params.texture_matrix[1], far, out);
  EXPECT_NEAR(out[0], 64, 1e-5f);
  EXPECT_NEAR(out[1], 0, 1e-5f);
  // Captured content inverts "flip": S(64, 32, 1) only.
  rvx_gl_texture_set_captured(tex, 1);
  // Binding the same texture to the same unit again rebuilds the matrix, which is how the captured
  // flag takes effect.
  rvx_gl_state_bind_texture(state_, 1, tex);
  apply(state_->params.texture_matrix[1], far, out);
  EXPECT_NEAR(out[0], 64, 1e-5f);
  EXPECT_NEAR(out[1], 32, 1e-5f);
  // A 2-D texture flipped: S(1, -1, 1) then T(0, -1, 0).
  rvx_gl_texture_set_captured(tex, 0);
  rvx_attr_setlong(tex, gensym("rectangle"), 0);
  rvx_gl_state_bind_texture(state_, 2, tex);
  apply(state_->params.texture_matrix[2], corner, out);
  // For t = 0 the result is -1 * (0 - 1) = 1, with no scaling by the size for this target.
  EXPECT_NEAR(out[1], 1, 1e-5f);
  // This writes the texture's matrix for unit 4 without binding it there. It must equal what the
  // bind produced for unit 2.
  rvx_gl_texture_ex_set_transform(tex, state_, 4);
  EXPECT_EQ(std::memcmp(&state_->params.texture_matrix[4], &state_->params.texture_matrix[2], 64), 0);
  object_free(tex);
}

TEST_F(GlStateGl, ViewportsPushSetAndPop) {
  t_rvx_gl_state *s = rvx_gl_state_create(nullptr);
  glViewport(1, 2, 30, 40);
  // The push reads the old viewport from GL itself: the record was never told about 1, 2, 30, 40,
  // yet the pop restores them.
  EXPECT_EQ(rvx_gl_state_pushandset_viewport(s, 5, 6, 7, 8), KERR_NONE);
  GLint v[4] = {};
  glGetIntegerv(GL_VIEWPORT, v);
  // The four values are packed into one number, 8070605. Each is below 100, so they cannot run
  // into one another.
  EXPECT_EQ(v[0] + v[1] * 100 + v[2] * 10000 + v[3] * 1000000, 5 + 600 + 70000 + 8000000);
  EXPECT_EQ(rvx_gl_state_pop_viewport(s), KERR_NONE);
  glGetIntegerv(GL_VIEWPORT, v);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 2);
  EXPECT_EQ(v[2], 30);
  EXPECT_EQ(v[3], 40);
  // A new viewport makes a stray restore visible. The second pop finds the stack empty, returns an
  // error and must leave this one alone.
  glViewport(0, 0, 64, 48);
  EXPECT_EQ(rvx_gl_state_pop_viewport(s), kVekEror);
  glGetIntegerv(GL_VIEWPORT, v);
  EXPECT_EQ(v[2], 64);
  rvx_gl_state_destroy(s);
}

TEST_F(GlStateGl, EnteringAppliesCullingAndPrimitiveRestart) {
  t_rvx_gl_state *s = rvx_gl_state_create(nullptr);
  // This switches culling on in the record; the context gets it on entry. The face is the default
  // 20, hence GL_BACK below.
  rvx_gl_state_enable(s, 22);
  s->primitive_restart = 1;
  EXPECT_EQ(rvx_gl_state_enter(s), KERR_NONE);
  EXPECT_EQ(rvx_gl_state_get_drawing(), s);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  GLint face = 0;
  GLuint index = 0;
  glGetIntegerv(GL_CULL_FACE_MODE, &face);
  // The query takes a signed pointer, but the index is compared as unsigned. All bits set is the
  // largest 32-bit index.
  glGetIntegerv(GL_PRIMITIVE_RESTART_INDEX, reinterpret_cast<GLint *>(&index));
  EXPECT_EQ(face, GL_BACK);
  EXPECT_TRUE(glIsEnabled(GL_PRIMITIVE_RESTART));
  EXPECT_EQ(index, 0xFFFFFFFFu);
  // Leaving has to undo the restart, or index 0xFFFFFFFF would keep cutting primitives in draws
  // that never asked for it. It also clears the current drawing state.
  EXPECT_EQ(rvx_gl_state_leave(s), KERR_NONE);
  EXPECT_FALSE(glIsEnabled(GL_PRIMITIVE_RESTART));
  EXPECT_EQ(rvx_gl_state_get_drawing(), nullptr);
  // Culling done in a geometry program leaves GL's off.
  s->poly_cull = 1;
  // Culling is still enabled in the record, so poly_cull alone decides the outcome here.
  rvx_gl_state_enter(s);
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  rvx_gl_state_leave(s);
  rvx_gl_state_destroy(s);
  // GL keeps an error until it is asked for, so one check at the end covers the calls above.
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

}  // namespace
