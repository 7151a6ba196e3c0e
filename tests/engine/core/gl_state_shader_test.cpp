// State shaders: the generator's keys and descriptions (text only), the
// cache per state family, a failing generator, and what the generated
// programs draw on a 64 x 48 context compared with the lighting and fog
// formulas worked out here.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/drawcalls_testing.h"
#include "engine/core/gl_ffp_internal.h"
#include "engine/shading/shading_neighbours_internal.h"
#include "tests/engine/core/gl_testing.h"
#include "rvx/rvx_global.h"
#include "zellua.h"

namespace {

// Follows a GL state through its whole path to pixels: the settings become a key, a Lua generator
// turns them into a shader description, the shader is cached per state family, and immediate mode
// draws with it. The tests come in that order, first comparing text, then cached pointers, then
// colours read from the frame. The fixture makes state_ current between begin and end, which the
// rvx_gl calls without a state argument depend on. Shader and texture setup comes before the
// generator is asked for.
class GlStateShader : public vek::test::CurrentContext {
 protected:
  void SetUp() override {
    vek::test::CurrentContext::SetUp();
    ASSERT_EQ(rvx_gl_shader_init(), KERR_NONE);
    ASSERT_EQ(rvx_gl_texture_init(), KERR_NONE);
    rvx_gl_state_shader_cache_init();
    // Without a generator no description can be made, so the test stops here with a clear cause.
    ASSERT_NE(vek::ffp::generator(), nullptr);
    state_ = rvx_gl_state_create(nullptr);
    // The state keeps a viewport size of its own besides GL's. Here slots 0 and 1 take the width
    // and height, while glViewport has x and y first.
    state_->params.viewport[0] = 64;
    state_->params.viewport[1] = 48;
    glViewport(0, 0, 64, 48);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    rvx_gl_state_begin(state_);
  }
  void TearDown() override {
    // Ends the use of the state before destroying it, so that a destroyed state is not left
    // current.
    rvx_gl_state_end();
    rvx_gl_state_destroy(state_);
    vek::test::CurrentContext::TearDown();
  }
  // The key of the current settings for one primitive. The default of 6 gives keys that end in
  // "triangles". The polygon mode is passed apart from the state, as keyFor expects.
  std::string key(long primitive = 6) {
    return vek::ffp::keyFor(state_, rvx_gl_state_get_active_polygon_mode(state_), primitive);
  }
  // Reads four bytes for RGBA but returns three: alpha is left out of the comparisons.
  static std::vector<int> pixel(int x, int y) {
    unsigned char c[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, c);
    return {c[0], c[1], c[2]};
  }
  // Each channel within 2 of 255 x the expected value.
  static ::testing::AssertionResult near(const std::vector<int> &got, const std::vector<float> &want) {
    for (size_t i = 0; i < 3; ++i) {
      // The expected value is clamped to 0..1 as the frame does it, then scaled: 0.54 x 255 =
      // 137.7 rounds to 138, and 136 to 140 pass.
      const int w = (int)std::lround(std::min(1.0f, std::max(0.0f, want[i])) * 255);
      if (std::abs(got[i] - w) > 2)
        return ::testing::AssertionFailure() << "channel " << i << ": " << got[i] << " against " << w;
    }
    return ::testing::AssertionSuccess();
  }
  // Exactly black, the clear colour, which the tests use to mean that nothing was drawn at this
  // pixel.
  static bool dark(const std::vector<int> &p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }
  // At scale 1 the corners (-1, -1), (3, -1) and (-1, 3) cover the whole clip square. The normal
  // is set once and holds for the three vertices; no colour is given, so the current one applies.
  static void triangle(float scale = 1) {
    rvx_gl_immediate_begin(6);
    rvx_gl_immediate_normal3f(0, 0, 1);
    rvx_gl_immediate_vertex3f(-1 * scale, -1 * scale, 0);
    rvx_gl_immediate_vertex3f(3 * scale, -1 * scale, 0);
    rvx_gl_immediate_vertex3f(-1 * scale, 3 * scale, 0);
    rvx_gl_immediate_end();
  }
  t_rvx_gl_state *state_ = nullptr;
};

// ---- keys and descriptions

TEST_F(GlStateShader, KeysNameEveryPartInOrder) {
  // One row of the table: a label for failure messages, a function that changes a fresh state, the
  // primitive to ask for and the expected key.
  struct Case {
    const char *what;
    std::function<void(t_rvx_gl_state *)> set;
    long primitive;
    const char *key;
  };
  // The parts come in a fixed order: lighting, back material, the list of lights, fog, textures,
  // line or fill, shading and primitive, then the extras. Two states that need different programs
  // must differ in some part, because the key is what the cache looks up.
  const Case cases[] = {
      {"lit, a spot light at 2",
       [](t_rvx_gl_state *s) {
         // The list of lights runs up to the highest one enabled. Light 101 is off but still takes
         // a place, so 100 and 102 give three entries, with the spot at index 2.
         rvx_gl_state_enable(s, 117);
         rvx_gl_state_enable(s, 100);
         rvx_gl_state_enable(s, 102);
         rvx_gl_state_lightf(s, 102, 109, 45);
       },
       6, "lighting-[directional-directional-spot]-fill-smooth-triangles"},
      {"exp2 fog and round points",
       [](t_rvx_gl_state *s) {
         rvx_gl_state_enable(s, 125);
         rvx_gl_state_fogi(s, 126, 133);
       },
       2, "exp2-fill-smooth-points-circle"},
      {"a point and a hemisphere light, back material",
       [](t_rvx_gl_state *s) {
         rvx_gl_state_enable(s, 117);
         rvx_gl_state_enable(s, 101);
         // The fourth component is 1, which makes this a position, so the entry reads "point".
         // Lights that keep their defaults read "directional", as in the first case.
         const float p[4] = {0, 1, 0, 1};
         rvx_gl_state_lightfv(s, 100, 113, p);
         s->params.lighting.lights[1].hemisphere = 1;
         s->back_material = 1;
       },
       6, "lighting-back_material-[point-hemisphere]-fill-smooth-triangles"},
      {"linear fog, flat quads in line mode",
       [](t_rvx_gl_state *s) {
         // The fog mode, shade model and polygon mode set here show up as "linear", "flat" and
         // "line".
         rvx_gl_state_enable(s, 125);
         rvx_gl_state_fogi(s, 126, 1);
         rvx_gl_state_shade_model(s, 124);
         rvx_gl_state_polygon_mode(s, 18, 121);
       },
       9, "linear-line-flat-quads"},
      {"wide lines, optimised", [](t_rvx_gl_state *s) { s->linewidth = 1, s->params.linewidth_optimize = 1; }, 3,
       "linewidth-optimize-smooth-lines"},
      {"optimise without wide lines adds nothing", [](t_rvx_gl_state *s) { s->params.linewidth_optimize = 1; }, 3,
       "fill-smooth-lines"},
      {"circle_depth becomes circle and sizes the points",
       [](t_rvx_gl_state *s) { s->params.point_mode = gensym("circle_depth"); }, 2,
       "fill-smooth-points-circle-point_size"},
      {"instancing, vertex colours, width array, culling",
       [](t_rvx_gl_state *s) {
         // These four flags have no earlier place in the key, so their parts follow the primitive.
         s->instancing = 1;
         s->color_vao = 1;
         s->linewidth_va = 1;
         s->poly_cull = 1;
       },
       6, "fill-smooth-triangles-instancing-color_vao-lwva-poly_cull_1"},
      {"an unknown primitive is points without a point mode", [](t_rvx_gl_state *) {}, 40, "fill-smooth-points"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A new state for each case keeps the settings of one row out of the next.
    t_rvx_gl_state *s = rvx_gl_state_create(nullptr);
    c.set(s);
    EXPECT_EQ(vek::ffp::keyFor(s, rvx_gl_state_get_active_polygon_mode(s), c.primitive), c.key);
    rvx_gl_state_destroy(s);
  }
}

TEST_F(GlStateShader, TexturesGoAfterTheFogByUnitWithGaps) {
  t_object *a = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_texture"), nullptr));
  t_object *b = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_texture"), nullptr));
  rvx_gl_state_enable(state_, 125);
  rvx_gl_state_bind_texture(state_, 0, a);
  // The number after the colon is the unit plus one: unit 0 gives 1, and unit 2 below gives 3. The
  // empty unit between them adds no part.
  EXPECT_EQ(key(), "exp-texture2D:1-fill-smooth-triangles");
  rvx_gl_state_bind_texture(state_, 2, b);
  state_->tex_map = 3;
  EXPECT_EQ(key(), "exp-texture2D:1-texture2D:3-fill-smooth-triangles-tex_map_eye");
  // Two samplers, one per bound unit; the empty one between has none.
  const std::string d = vek::ffp::descriptionFor(state_, 122, 6);
  EXPECT_NE(d.find("uniform sampler2D tex0;"), std::string::npos);
  EXPECT_NE(d.find("uniform sampler2D tex2;"), std::string::npos);
  // This is a plain text search, so no other name in the description may contain "tex1" either.
  EXPECT_EQ(d.find("tex1"), std::string::npos);
  // Parameter names count units from 0, unlike the key: unit 2 is TEXTURE2 here and texture2D:3
  // there.
  EXPECT_NE(d.find("TEXTURE2_MATRIX"), std::string::npos);
  EXPECT_NE(d.find("transform=\"INVERSE\""), std::string::npos);
  // The state still refers to both textures, so it is destroyed before they are freed. A new one
  // is then created and begun, because TearDown ends and destroys whatever state_ holds.
  rvx_gl_state_end();
  rvx_gl_state_destroy(state_);
  state_ = nullptr;
  object_free(a);
  object_free(b);
  state_ = rvx_gl_state_create(nullptr);
  rvx_gl_state_begin(state_);
}

// Textures told apart by their "target", through a class of the test's own
// (no cube-map class is built).
struct TargetTexture {
  // Must stay the first member, since the object is passed around as a t_object pointer to the
  // same address.
  t_object ob;
  t_atom_long target;
};

// Makes a bare object whose target attribute holds the given value, with no GL texture behind it.
// Returns null if the class or the object can't be made. The caller frees the object.
t_object *targetTexture(long target) {
  // The static initialiser runs once, so the class is registered on the first call and reused by
  // the others.
  static void *c = [] {
    void *k = rvx_class_new(gensym("vektest_target_texture"), vek::glMethod(+[]() -> void * {
                              return rvx_object_alloc(rvx_class_findbyname(gensym("vektest_target_texture")));
                            }),
                            nullptr, sizeof(TargetTexture), 0L);
    // Publishes the field as an attribute at its offset, so code that knows nothing of this struct
    // can read the target by name.
    rvx_class_addattr(k, vek::offsetAttr("target", "long", RVX_ATTR_FLAGS, nullptr, offsetof(TargetTexture, target)));
    rvx_class_register(k);
    return k;
  }();
  if (!c) return nullptr;
  auto *t = static_cast<TargetTexture *>(rvx_object_new(gensym("vektest_target_texture")));
  if (t) t->target = target;
  return reinterpret_cast<t_object *>(t);
}

TEST_F(GlStateShader, TextureKindsComeFromTheirTarget) {
  // A target of 0, which is none of the named kinds, must fall back to the 2D sampler.
  struct Case {
    long target;
    const char *part;
    const char *sampler;
  } cases[] = {
      {GL_TEXTURE_CUBE_MAP, "textureCube:1", "samplerCube"}, {GL_TEXTURE_1D, "texture1D:1", "sampler1D"},
      {GL_TEXTURE_3D, "texture3D:1", "sampler3D"},           {GL_TEXTURE_RECTANGLE, "texture2DRect:1", "sampler2DRect"},
      {0, "texture2D:1", "sampler2D"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.part);
    t_object *t = targetTexture(c.target);
    ASSERT_NE(t, nullptr);
    // The object goes straight into slot 0 and the count is raised with it, as there is no GL
    // texture to bind.
    state_->textures[0] = t;
    state_->texture_count = 1;
    EXPECT_EQ(key(), std::string(c.part) + "-fill-smooth-triangles");
    const std::string d = vek::ffp::descriptionFor(state_, 122, 6);
    EXPECT_NE(d.find(std::string("uniform ") + c.sampler + " tex0;"), std::string::npos);
    // A cube map is sampled along the reflected eye vector, so it needs the
    // normal and the eye position.
    EXPECT_EQ(d.find("state=\"NORMAL\"") != std::string::npos, c.target == GL_TEXTURE_CUBE_MAP);
    // The slot is emptied before the object is freed, so the state never holds a freed pointer
    // between cases.
    state_->textures[0] = nullptr;
    state_->texture_count = 0;
    object_free(t);
  }
}

TEST_F(GlStateShader, ADescriptionBindsTheStatesBlocksAndItsGeometryProgram) {
  rvx_gl_state_enable(state_, 117);
  rvx_gl_state_enable(state_, 100);
  rvx_gl_state_enable(state_, 125);
  // Core GL has no quads. The four corners go in as one lines_adjacency primitive, and the
  // geometry program makes the quad from them, hence the "gp" text expected below.
  const std::string lit = vek::ffp::descriptionFor(state_, 122, 9);
  // Looks for each text by itself, so the order of the parts in the description is left open.
  for (const char *part :
       {"<ruvexshader name=\"lighting-[directional]-exp-fill-smooth-quads\"",
        "An auto-generated shader for simulating deprecated OpenGL features in OpenGL 3.2+",
        "name=\"FrontMaterialParameters\" state=\"FRONT_MATERIAL\"", "name=\"LightingParameters\" state=\"LIGHT\"",
        "name=\"FogParameters\" state=\"FOG\"", "state=\"COLOR0\"", "state=\"MODELVIEW_PROJECTION_MATRIX\"",
        "state=\"NORMAL\"", "<language name=\"glsl\" version=\"1.5\"", "name=\"gp\"", "layout(lines_adjacency) in;",
        "#version 330 core"})
    EXPECT_NE(lit.find(part), std::string::npos) << part;
  // Added on top of the settings above. Asking for triangles this time must leave out the geometry
  // program.
  state_->back_material = 1;
  state_->color_vao = 1;
  const std::string back = vek::ffp::descriptionFor(state_, 122, 6);
  EXPECT_NE(back.find("state=\"BACK_MATERIAL\""), std::string::npos);
  EXPECT_NE(back.find("state=\"COLOR\""), std::string::npos);
  EXPECT_EQ(back.find("name=\"gp\""), std::string::npos);
  // Puts the two flags back, so the point description below is not shaped by them.
  state_->back_material = 0;
  state_->color_vao = 0;
  state_->params.point_mode = gensym("circle_depth");
  EXPECT_NE(vek::ffp::descriptionFor(state_, 122, 2).find("state=\"POINT_SIZE\""), std::string::npos);
}

// ---- the cache

TEST_F(GlStateShader, AFamilySharesOneShaderPerKeyAndFreesItWithTheLastState) {
  // Cloning makes a second member of the family. The same pointer from both states shows that they
  // share one cache.
  t_rvx_gl_state *clone = rvx_gl_state_clone(state_);
  t_object *a = rvx_gl_state_get_default_shader(state_, 6);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(rvx_gl_state_get_default_shader(clone, 6), a);
  EXPECT_EQ(rvx_gl_state_get_default_shader(state_, 6), a);
  // Three requests with one key have left a single entry; the other primitive below changes the
  // key and adds a second.
  EXPECT_EQ(dictionary_getentrycount(state_->shader_cache->dictionary), 1);
  t_object *other = rvx_gl_state_get_default_shader(state_, 3);
  EXPECT_NE(other, a);
  EXPECT_EQ(dictionary_getentrycount(state_->shader_cache->dictionary), 2);

  // A state created from nothing starts a family of its own, so an equal key gives another shader
  // object there.
  t_rvx_gl_state *family = rvx_gl_state_create(nullptr);
  t_object *own = rvx_gl_state_get_default_shader(family, 6);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, a);
  t_symbol *name = gensym("glstateshader_family_shader");
  // Registers the shader under a name so its lifetime can be followed without touching the
  // pointer: once the object is freed, the lookup answers null.
  rvx_object_register(own, name);
  // The family now has two states. Destroying the first must leave the shader registered, and
  // destroying the second must free it.
  t_rvx_gl_state *second = rvx_gl_state_clone(family);
  rvx_gl_state_destroy(family);
  EXPECT_EQ(rvx_object_findregistered(name), own);
  rvx_gl_state_destroy(second);
  EXPECT_EQ(rvx_object_findregistered(name), nullptr);
  rvx_gl_state_destroy(clone);
}

TEST_F(GlStateShader, AFailingGeneratorAnswersNullOnceLoggedAndDrawsNothing) {
  lua_State *L = static_cast<lua_State *>(object_method(vek::ffp::generator(), gensym("getstate")));
  ASSERT_NE(L, nullptr);
  // Keeps the real function under another global name and puts one that raises an error in its
  // place. It is put back at the end of the test.
  ASSERT_EQ(luaL_dostring(L, "vek_test_generate = generate\n"
                             "generate = function(params) error('the generator broke') end"),
            LUA_OK);
  // Clears what was remembered from earlier requests, so that the replaced function is really
  // called.
  vek::ffp::forgetMemo();
  state_->instancing = 1;  // a combination no other test asks for
  zel::test::TestConsole console;
  EXPECT_EQ(rvx_gl_state_get_default_shader(state_, 6), nullptr);
  // The error path must take its message and traceback off the Lua stack again.
  EXPECT_EQ(lua_gettop(L), 0);
  const auto lines = vek::test::texts(console);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("the generator broke"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("stack traceback"), std::string::npos) << lines[0];
  // Drawing skips, with no GL error and no second line.
  std::vector<vek::geometry::DrawCall> calls;
  // Draw calls are recorded into a local vector while this pointer is set. It goes back to null
  // before the vector is destroyed.
  vek::geometry::draw_calls = &calls;
  // Draws twice, because a failure has to be remembered: running the generator again would log a
  // second line.
  triangle();
  triangle();
  vek::geometry::draw_calls = nullptr;
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(console.lines().size(), 1u);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  EXPECT_TRUE(dark(pixel(10, 10)));
  ASSERT_EQ(luaL_dostring(L, "generate = vek_test_generate"), LUA_OK);
  lua_settop(L, 0);
  // The remembered failure has to go as well, or the request below would still get null for the
  // same key.
  vek::ffp::forgetMemo();
  EXPECT_NE(rvx_gl_state_get_default_shader(state_, 6), nullptr);
}

// ---- what the programs draw

TEST_F(GlStateShader, AnUnlitTriangleIsInTheCurrentColour) {
  rvx_gl_colorf(0.25, 0.5, 1, 1);
  triangle();
  EXPECT_TRUE(near(pixel(32, 24), {0.25f, 0.5f, 1}));
  // The corner checks that the colour is the same away from the middle.
  EXPECT_TRUE(near(pixel(0, 0), {0.25f, 0.5f, 1}));
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Expects material ambient times 0.2 plus diffuse times N.L. For red that is 0.5 x 0.2 + 0.5 x
// 0.707 = 0.454, or 116 of 255.
TEST_F(GlStateShader, ADirectionalLightGivesAmbientPlusDiffuse) {
  rvx_gl_enable(117);
  rvx_gl_enable(100);
  const float diffuse[4] = {0.5f, 0.25f, 0.75f, 1}, ambient[4] = {0.5f, 0.5f, 1, 1};
  rvx_gl_materialfv(18, 25, diffuse);
  rvx_gl_materialfv(18, 24, ambient);
  // Light 0 from (0, 1, 1): N.L = 1 / sqrt 2 for the normal (0, 0, 1).
  const float position[4] = {0, 1, 1, 0};
  rvx_gl_lightfv(100, 113, position);
  triangle();
  const float nl = 1 / std::sqrt(2.0f);
  std::vector<float> want(3);
  for (int i = 0; i < 3; ++i) want[i] = ambient[i] * 0.2f + diffuse[i] * 1.0f * nl;  // emission and specular 0
  EXPECT_TRUE(near(pixel(32, 24), want));
  // A directional light has the same angle everywhere, so a second pixel must give the same
  // colour.
  EXPECT_TRUE(near(pixel(5, 40), want));
}

TEST_F(GlStateShader, VertexColoursTakeThePlaceOfTheDiffuseColour) {
  rvx_gl_enable(117);
  rvx_gl_enable(100);
  rvx_gl_immediate_begin(6);
  rvx_gl_immediate_normal3f(0, 0, 1);
  // Green is 0 here, yet the pixel must keep 0.04 of it: the vertex colour replaces only the
  // diffuse part, and the ambient part stays.
  rvx_gl_immediate_color3f(0.5, 0, 0.25);
  rvx_gl_immediate_vertex3f(-1, -1, 0);
  rvx_gl_immediate_vertex3f(3, -1, 0);
  rvx_gl_immediate_vertex3f(-1, 3, 0);
  rvx_gl_immediate_end();
  // 0.2 x 0.2 ambient, then the vertex colour lit face on.
  EXPECT_TRUE(near(pixel(32, 24), {0.04f + 0.5f, 0.04f, 0.04f + 0.25f}));
}

TEST_F(GlStateShader, ASpotLightsConeLeavesTheCornerDark) {
  rvx_gl_enable(117);
  rvx_gl_enable(100);
  // The light sits at the eye and points down -z. It is set while the modelview matrix is still
  // untouched, and the translate below then moves the fan to distance 1 in front of it.
  const float at[4] = {0, 0, 0, 1}, down[3] = {0, 0, -1};
  rvx_gl_lightfv(100, 113, at);
  rvx_gl_lightfv(100, 114, down);
  // The rim corners lie sqrt 2 to the side at depth 1, about 55 degrees off the axis, and so
  // outside a cone of 20.
  rvx_gl_lightf(100, 109, 20);
  rvx_gl_matrix_mode(17);
  // These bounds put the rim corners exactly at the corners of the frame.
  rvx_gl_ortho(-1, 1, -1, 1, 0.1, 10);
  rvx_gl_matrix_mode(16);
  rvx_gl_translate(0, 0, -1);
  // A fan round the middle: the middle vertex is in the cone, the rim not.
  rvx_gl_immediate_begin(8);
  rvx_gl_immediate_normal3f(0, 0, 1);
  rvx_gl_immediate_vertex3f(0, 0, 0);
  // The first corner is repeated at the end to close the fan, which gives four triangles.
  const float rim[5][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
  for (const auto &r : rim) rvx_gl_immediate_vertex3f(r[0], r[1], 0);
  rvx_gl_immediate_end();
  // Middle: light straight on at distance 1, no attenuation; the rim gets
  // the ambient part only. Pixel (32, 24) lies in the top triangle of the
  // fan, 0.5 / 24 of the way from the middle to the rim.
  const float mid = 0.04f + 0.8f, edge = 0.04f, w = 0.5f / 24;
  // Light is worked out at the vertices and blended between them: 0.84 x 0.979 + 0.04 x 0.021 is
  // about 0.823, or 210 of 255.
  const float v = mid * (1 - w) + edge * w;
  EXPECT_TRUE(near(pixel(32, 24), {v, v, v}));
  // The corner pixel takes a sliver of the middle's light.
  const std::vector<int> corner = pixel(0, 0);
  // The ambient part alone is 10 of 255, so the accepted range is 8 to 16.
  EXPECT_LE(corner[0], (int)std::lround(0.04f * 255) + 6);
  EXPECT_GE(corner[0], (int)std::lround(0.04f * 255) - 2);
}

TEST_F(GlStateShader, ExponentialFogDarkensAFarTriangleTowardTheFogColour) {
  rvx_gl_colorf(1, 1, 1, 1);
  rvx_gl_enable(125);
  rvx_gl_fogi(126, 132);
  rvx_gl_fogf(127, 0.1);
  const float blue[4] = {0, 0, 1, 1};
  rvx_gl_fogfv(130, blue);
  rvx_gl_matrix_mode(17);
  rvx_gl_ortho(-1, 1, -1, 1, 0.1, 100);
  rvx_gl_matrix_mode(16);
  // Three corners at one distance from the eye: sqrt(2 x 2 + 5 x 5).
  rvx_gl_immediate_begin(6);
  // The angles are 120 degrees apart on a circle of radius 2, which puts the middle of the frame
  // inside the triangle.
  for (double a : {90.0, 210.0, 330.0})
    rvx_gl_immediate_vertex3f(2 * std::cos(a * M_PI / 180), 2 * std::sin(a * M_PI / 180), -5);
  rvx_gl_immediate_end();
  // The fog factor belongs to the vertices: exp(-0.1 x 5.385) is 0.584, or 149. Worked out per
  // pixel it would use distance 5 in the middle and give 0.607, or 155, outside the tolerance.
  const float f = std::exp(-0.1f * std::sqrt(29.0f));
  EXPECT_TRUE(near(pixel(32, 24), {f, f, f + (1 - f)}));
}

TEST_F(GlStateShader, LinearFogWithEndAtStartIsNoFog) {
  rvx_gl_colorf(1, 0, 0, 1);
  rvx_gl_enable(125);
  rvx_gl_fogi(126, 1);
  const float blue[4] = {0, 0, 1, 1};
  rvx_gl_fogfv(130, blue);
  rvx_gl_fogf(128, 0);
  rvx_gl_fogf(129, 0);
  // Confirms that the case under test has been set up: start and end are equal, so the scale is
  // infinite. The triangle must then keep its own red and not turn into fog or an undefined value.
  ASSERT_TRUE(std::isinf(state_->params.fog.scale));
  triangle();
  EXPECT_TRUE(near(pixel(32, 24), {1, 0, 0}));
  // A real range: everything past the end is fog.
  rvx_gl_fogf(128, -2);
  rvx_gl_fogf(129, -1);
  triangle();
  EXPECT_TRUE(near(pixel(32, 24), {0, 0, 1}));
}

TEST_F(GlStateShader, FlatShadingGivesOneColourPerTriangle) {
  // Used twice with the same corners, red, green and blue, so only the shade model differs between
  // the two results.
  auto draw = [] {
    rvx_gl_immediate_begin(6);
    rvx_gl_immediate_color3f(1, 0, 0);
    rvx_gl_immediate_vertex3f(-1, -1, 0);
    rvx_gl_immediate_color3f(0, 1, 0);
    rvx_gl_immediate_vertex3f(1, -1, 0);
    rvx_gl_immediate_color3f(0, 0, 1);
    rvx_gl_immediate_vertex3f(0, 1, 0);
    rvx_gl_immediate_end();
  };
  draw();
  EXPECT_NE(pixel(10, 3), pixel(52, 3));  // smooth: the colours blend
  rvx_gl_shade_model(124);
  // Clears the smooth triangle, so the pixels below can only come from the flat one.
  glClear(GL_COLOR_BUFFER_BIT);
  draw();
  const std::vector<int> a = pixel(10, 3), b = pixel(52, 3), c = pixel(32, 40);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  // Flat colour comes from the provoking vertex. The first (red) and the last (blue) are accepted;
  // the middle one's green is not.
  EXPECT_TRUE(a == (std::vector<int>{0, 0, 255}) || a == (std::vector<int>{255, 0, 0})) << a[0] << " " << a[2];
}

TEST_F(GlStateShader, LinePolygonModeDrawsOnlyTheEdges) {
  rvx_gl_line_width(1);
  rvx_gl_polygon_mode(18, 121);
  rvx_gl_colorf(1, 1, 1, 1);
  rvx_gl_immediate_begin(6);
  rvx_gl_immediate_vertex3f(-0.5, -0.5, 0);
  rvx_gl_immediate_vertex3f(0.5, -0.5, 0);
  rvx_gl_immediate_vertex3f(0, 0.5, 0);
  rvx_gl_immediate_end();
  // This pixel is well inside the outline, so it is lit only if the triangle was filled.
  EXPECT_TRUE(dark(pixel(32, 20)));
  int lit = 0;
  // The lower edge is at -0.5, which is height 12, on the border between rows 11 and 12. Depending
  // on rounding, one or two rows are lit.
  for (int y = 10; y <= 14; ++y) lit += !dark(pixel(32, y));
  EXPECT_GE(lit, 1);
  EXPECT_LE(lit, 2);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlStateShader, AQuadIsDrawnWholeThroughTheGeometryProgram) {
  rvx_gl_colorf(0, 1, 0, 1);
  rvx_gl_immediate_begin(9);
  rvx_gl_immediate_vertex3f(-0.5, -0.5, 0);
  rvx_gl_immediate_vertex3f(0.5, -0.5, 0);
  rvx_gl_immediate_vertex3f(0.5, 0.5, 0);
  rvx_gl_immediate_vertex3f(-0.5, 0.5, 0);
  rvx_gl_immediate_end();
  // The quad spans x 16 to 48 and y 12 to 36. The samples lie just inside its four corners and in
  // the middle, so one missing triangle would leave a sample dark.
  for (auto xy : {std::pair<int, int>{18, 14}, {45, 14}, {45, 33}, {18, 33}, {32, 24}})
    EXPECT_TRUE(near(pixel(xy.first, xy.second), {0, 1, 0})) << xy.first << "," << xy.second;
  EXPECT_TRUE(dark(pixel(10, 24)));
  EXPECT_TRUE(dark(pixel(54, 24)));
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlStateShader, AQuadStripDrawsEachQuadOnce) {
  rvx_gl_colorf(1, 0, 1, 1);
  rvx_gl_immediate_begin(10);
  // Three pairs of vertices make two quads that share the edge at x = 0.
  for (float x : {-0.8f, 0.0f, 0.8f}) {
    rvx_gl_immediate_vertex3f(x, -0.5, 0);
    rvx_gl_immediate_vertex3f(x, 0.5, 0);
  }
  rvx_gl_immediate_end();
  // The strip runs from about pixel 6 to 58. Columns 31 and 34 lie on either side of the shared
  // edge, so a gap around it would show.
  for (int x : {8, 20, 31, 34, 44, 56})
    for (int y : {14, 24, 33}) EXPECT_TRUE(near(pixel(x, y), {1, 0, 1})) << x << "," << y;
  EXPECT_TRUE(dark(pixel(2, 24)));
  EXPECT_TRUE(dark(pixel(62, 24)));
  EXPECT_TRUE(dark(pixel(32, 40)));
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlStateShader, ALargeRoundPointLeavesItsCornersClear) {
  glPointSize(30);
  rvx_gl_colorf(1, 1, 0, 1);
  rvx_gl_immediate_begin(2);
  rvx_gl_immediate_vertex3f(0, 0, 0);
  rvx_gl_immediate_end();
  // Point size belongs to the GL context and not to the emulated state, so it is put back by hand.
  glPointSize(1);
  EXPECT_TRUE(near(pixel(32, 24), {1, 1, 0}));
  EXPECT_TRUE(near(pixel(32 + 12, 24), {1, 1, 0}));
  // The point's square reaches 15 pixels from the centre. This pixel is 13.5 away on both axes,
  // inside the square, but 19 away in a straight line and so outside the circle.
  EXPECT_TRUE(dark(pixel(32 + 13, 24 + 13)));
  EXPECT_TRUE(dark(pixel(32 - 14, 24 - 14)));
}

TEST_F(GlStateShader, AWideLineIsAsWideAsItsWidth) {
  rvx_gl_line_width(5);
  rvx_gl_colorf(1, 1, 1, 1);
  rvx_gl_immediate_begin(3);
  rvx_gl_immediate_vertex3f(-1, 0, 0);
  rvx_gl_immediate_vertex3f(1, 0, 0);
  rvx_gl_immediate_end();
  int lit = 0;
  for (int y = 0; y < 48; ++y) lit += !dark(pixel(32, y));
  // The line lies at height 24, so a band 5 high runs from 21.5 to 26.5. Both ends fall on pixel
  // centres and the fill rule takes one of them, which gives 5 rows and not 6.
  EXPECT_EQ(lit, 5);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlStateShader, ABoundTextureMultipliesTheColour) {
  t_object *m = vek::test::newMatrix("glstateshader_texture", 2, 2);
  ASSERT_NE(m, nullptr);
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  t_rvx_matrix_info info = vek::test::infoOf(m);
  // The four texels get the same value, so neither filtering nor the exact coordinate changes the
  // result.
  for (long y = 0; y < 2; ++y)
    for (long x = 0; x < 2; ++x) {
      // The strides are in bytes: the second steps a row, the first a cell.
      unsigned char *c = reinterpret_cast<unsigned char *>(data + y * info.dimstride[1] + x * info.dimstride[0]);
      c[0] = 255, c[1] = 255, c[2] = 128, c[3] = 0;  // A R G B
    }
  auto *tex = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_texture"), nullptr));
  t_atom a;
  atom_setobj(&a, m);
  ASSERT_EQ((t_zel_err)(t_ptr_int)object_method(tex, gensym("rvx_matrix"), gensym("rvx_matrix"), 1L, &a), KERR_NONE);
  rvx_gl_bind_texture(0, tex);
  rvx_gl_colorf(1, 0.5, 1, 1);
  rvx_gl_immediate_begin(6);
  // Set once before the vertices, so the three corners sample the same point.
  rvx_gl_immediate_texcoord2f(0.5, 0.5);
  rvx_gl_immediate_vertex3f(-1, -1, 0);
  rvx_gl_immediate_vertex3f(3, -1, 0);
  rvx_gl_immediate_vertex3f(-1, 3, 0);
  rvx_gl_immediate_end();
  // Texture times colour: green is 0.5 x 128 / 255 = 0.251, or 64. Blue is 1 x 0, so a mixed-up
  // channel order would show here.
  EXPECT_TRUE(near(pixel(32, 24), {1, 0.5f * 128 / 255, 0}));
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  // Taken out of the state before it is freed, because TearDown destroys the state later.
  rvx_gl_unbind_texture(0, tex);
  object_free(tex);
  object_free(m);
}

}  // namespace
