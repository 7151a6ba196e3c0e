// Shadow maps read back as numbers: a cube nearer the light than the floor
// below it, the cleared and border texels, the GL state after a capture,
// the blur, the quality table, which clients cast, and the failures.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/scene/light/light_testing.h"
#include "tests/support/test_console.h"

namespace {

using lighttest::floats;
using lighttest::readTexture;
using lighttest::symOf;
using lighttest::Texels;
using scenetest::setText;

class ShadowMap : public lighttest::Lights {
 protected:
  // A floor 10 wide at y 0 and a cube of side 1 standing on it at the
  // origin, under a directional light shining straight down.
  void floorAndCube() {
    floor_ = shape("plane");
    setText(floor_, "scale", "5 5 1");
    setText(floor_, "rotatexyz", "-90 0 0");
    cube_ = shape("cube");
    setText(cube_, "scale", "0.5 0.5 0.5");
    setText(cube_, "position", "0 0.5 0");
    for (t_object *o : {floor_, cube_}) setText(o, "lighting_enable", "1");
  }
  t_object *shadowLight(const char *type = "directional") {
    t_object *l = light();
    setText(l, "type", type);
    setText(l, "direction", "0 -1 0");
    setText(l, "position", "0 10 0");
    setText(l, "shadowquality", "lo");
    setText(l, "shadowblur", "0");
    setText(l, "shadows", "1");
    // A light joins its scene graph's list once its context is ready, in
    // its first frame.
    frame();
    return l;
  }
  // The red (distance) of the map where the world point falls.
  float redAt(t_object *l, const Texels &t, std::vector<float> p) {
    const auto at = lighttest::texelOf(floats(l, "viewproj_matrix", 16), p.data(), t.width);
    if (at.first < 0) return -1;
    return t.at(at.first, at.second)[0];
  }
  // The map's red channel as a PGM in the test temp folder, for a person to
  // look at.
  void keepMap(const Texels &t, const std::string &what) {
    const std::string path = std::string(::testing::TempDir()) + name_ + "_" + what + ".pgm";
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P5\n%ld %ld\n255\n", t.width, t.height);
    for (long y = t.height - 1; y >= 0; --y)
      for (long x = 0; x < t.width; ++x) std::fputc((int)(std::min(1.f, std::max(0.f, t.at(x, y)[0])) * 255), f);
    std::fclose(f);
  }
  long coveredTexels(const Texels &t) {
    long n = 0;
    for (long i = 0; i < t.width * t.height; ++i) n += t.data[(size_t)(i * 4)] < 1 ? 1 : 0;
    return n;
  }
  t_object *floor_ = nullptr;
  t_object *cube_ = nullptr;
};

TEST_F(ShadowMap, TheCubeIsNearerThanTheFloorAndGreenIsRedSquared) {
  floorAndCube();
  t_object *l = shadowLight();
  frame();
  keep("frame");
  t_object *map = shadowMap(l);
  ASSERT_NE(map, nullptr);
  const Texels t = readTexture(map);
  ASSERT_EQ(t.width, 512);
  keepMap(t, "map");
  const float cube = redAt(l, t, {0, 1, 0}), floor = redAt(l, t, {3, 0, 3});
  EXPECT_GT(cube, 0);
  EXPECT_LT(cube, floor - 0.001f);
  EXPECT_LT(floor, 1);
  for (long i = 0; i < t.width * t.height; ++i) {
    const float *c = &t.data[(size_t)(i * 4)];
    ASSERT_NEAR(c[1], c[0] * c[0], 1e-3) << "texel " << i;
  }
  // No caster beyond the floor: the cleared map reads the farthest distance.
  EXPECT_EQ(redAt(l, t, {20, 0, 20}), 1);
  // So does every lookup outside it.
  const GLuint id = rvx_gl_texture_get_glid(map);
  glBindTexture(GL_TEXTURE_2D, id);
  GLint wrap = 0;
  GLfloat border[4] = {0, 0, 0, 0};
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(wrap, GL_CLAMP_TO_BORDER);
  EXPECT_EQ(std::vector<float>(border, border + 4), (std::vector<float>{1, 1, 1, 1}));
}

// The distance casters divide by "shadowrange": the floor 10 below a point
// light reads 10 / range at the point beneath it.
TEST_F(ShadowMap, APointLightWritesTheDistanceOverItsRange) {
  floorAndCube();
  setText(cube_, "enable", "0");
  t_object *l = shadowLight("point");
  setText(l, "shadowrange", "50.9");
  frame();
  const Texels t = readTexture(shadowMap(l));
  EXPECT_NEAR(redAt(l, t, {0, 0, 0}), 10 / 50.9f, 2e-3);
  EXPECT_NEAR(redAt(l, t, {2, 0, 1}), std::sqrt(100.f + 5.f) / 50.9f, 2e-3);
}

TEST_F(ShadowMap, TheCaptureLeavesTheGlStateAsItWas) {
  floorAndCube();
  t_object *l = shadowLight();
  frame();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  EXPECT_EQ(object_method(l, gensym("capture_shadowmap"), scene()), nullptr);
  GLint func = 0, front = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &func);
  glGetIntegerv(GL_FRONT_FACE, &front);
  EXPECT_EQ(func, GL_LESS);
  EXPECT_EQ(front, GL_CCW);
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(ShadowMap, TheBlurSmoothsBothWaysAndIsWhatIsPublished) {
  floorAndCube();
  t_object *l = shadowLight();
  t_object *sharp = shadowMap(l);
  setText(l, "shadowblur", "0.5");
  t_object *blurred = shadowMap(l);
  ASSERT_TRUE(sharp && blurred);
  EXPECT_NE(sharp, blurred);
  frame();
  const Texels a = readTexture(sharp), b = readTexture(blurred);
  ASSERT_EQ(b.width, 512);
  keepMap(b, "blurred");
  // Along each axis across the cube's edge, the sharp map steps from cube to
  // floor while the blurred one passes through values in between.
  const auto vp = floats(l, "viewproj_matrix", 16);
  const float centre[3] = {0, 1, 0};
  const auto c = lighttest::texelOf(vp, centre, 512);
  const float edge_x[3] = {0.5f, 1, 0}, edge_z[3] = {0, 1, 0.5f};
  for (const float *edge : {edge_x, edge_z}) {
    const auto e = lighttest::texelOf(vp, edge, 512);
    const long dx = e.first - c.first, dy = e.second - c.second;
    ASSERT_TRUE(dx != 0 || dy != 0);
    const float lo = a.at(c.first, c.second)[0], hi = a.at(e.first + dx / 2, e.second + dy / 2)[0];
    ASSERT_LT(lo, hi);
    const float mid = b.at(e.first, e.second)[0];
    EXPECT_GT(mid, lo + 0.0005f) << "blurred across " << dx << "," << dy;
    EXPECT_LT(mid, hi - 0.0005f) << "blurred across " << dx << "," << dy;
  }
  // The flat floor far from the cube keeps its value.
  const float far_floor[3] = {3, 0, 3};
  const auto f = lighttest::texelOf(vp, far_floor, 512);
  EXPECT_NEAR(b.at(f.first, f.second)[0], a.at(f.first, f.second)[0], 1e-3);
}

TEST_F(ShadowMap, QualityPicksSizeAndType) {
  t_object *l = light();
  setText(l, "shadowblur", "0");
  const struct {
    const char *quality;
    long size;
    const char *type;
  } rows[] = {{"lo", 512, "float16"},      {"med-lo", 1024, "float16"}, {"med", 1024, "float32"},
              {"med-hi", 2048, "float32"}, {"hi", 4096, "float32"},     {"best", 512, "float16"}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.quality);
    setText(l, "shadowquality", r.quality);
    EXPECT_EQ(symOf(l, "shadowquality"), gensym(r.quality));
    for (const char *blur : {"0", "0.3"}) {
      setText(l, "shadowblur", blur);
      t_atom_long dim[2] = {0, 0};
      object_attr_getlong_array(shadowMap(l), gensym("dim"), 2, dim);
      EXPECT_EQ(dim[0], r.size) << blur;
      EXPECT_EQ(dim[1], r.size) << blur;
      EXPECT_EQ(symOf(shadowMap(l), "type"), gensym(r.type)) << blur;
    }
  }
}

TEST_F(ShadowMap, SendoutputReachesEveryMapTexture) {
  t_object *l = light();
  t_atom a[2];
  atom_setsym(a, gensym("filter"));
  atom_setsym(a + 1, gensym("nearest"));
  object_method_typed(l, gensym("sendoutput"), 2, a, nullptr);
  for (const char *blur : {"0", "0.3"}) {
    setText(l, "shadowblur", blur);
    EXPECT_EQ(symOf(shadowMap(l), "filter"), gensym("nearest")) << blur;
  }
}

// Rectangles facing the light one unit in front of it, each kept from
// casting in its own way, cast nothing; one drawn through a node does.
TEST_F(ShadowMap, WhichClientsCast) {
  t_object *l = light();
  setText(l, "direction", "0 0 -1");
  setText(l, "shadowquality", "lo");
  setText(l, "shadowblur", "0");
  setText(l, "shadows", "1");
  frame();
  scenetest::rectClass("lighttest_unlit_rect", OB3D_SKIP_LIGHTING);
  scenetest::rectClass("lighttest_nodepth_rect", OB3D_SKIP_DEPTH);
  const struct {
    const char *what, *cls, *attr, *value;
    bool casts;
  } cases[] = {{"a lit rectangle", "scenetest_rect", "lighting_enable", "1", true},
               {"unlit", "scenetest_rect", "lighting_enable", "0", false},
               {"not a caster", "scenetest_rect", "shadow_caster", "0", false},
               {"disabled", "scenetest_rect", "enable", "0", false},
               {"matrix output", "scenetest_rect", "matrixoutput", "1", false},
               {"a class without lighting", "lighttest_unlit_rect", "lighting_enable", "1", false},
               {"a class without depth", "lighttest_nodepth_rect", "lighting_enable", "1", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    scenetest::Rect *r = rect(c.what, c.cls);
    setText(r, "lighting_enable", "1");
    setText(r, c.attr, c.value);
    frame();
    EXPECT_EQ(coveredTexels(readTexture(shadowMap(l))) > 0, c.casts);
    setText(r, "enable", "0");
  }
  t_object *n = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_node"), gensym(name_.c_str())));
  owned_.push_back(n);
  frame();
  const std::string inner = symOf(n, "name")->s_name;
  scenetest::Rect *r = rect("in the node", "scenetest_rect", inner.c_str());
  setText(r, "lighting_enable", "1");
  frame();
  EXPECT_GT(coveredTexels(readTexture(shadowMap(l))), 0) << "through the node";
}

TEST_F(ShadowMap, WithoutAContextNothingIsTouched) {
  floorAndCube();
  t_object *l = shadowLight();
  frame();
  t_object *cam = shadowCamera(l);
  setText(cam, "position", "9 9 9");
  const t_rvx_gl_state before = *state();
  t_rvx_gl_context *ctx = rvx_gl_get_context();
  rvx_gl_set_context(nullptr);
  zel::test::TestConsole console;
  EXPECT_EQ(object_method(l, gensym("capture_shadowmap"), scene()), (void *)(t_ptr_int)vekCode("EROR"));
  rvx_gl_set_context(ctx);
  const auto lines = console.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("rvx_gl_drawinfo_setup: no context"), std::string::npos) << lines[0].text;
  EXPECT_EQ(floats(cam, "position", 3), (std::vector<float>{9, 9, 9}));
  EXPECT_EQ(std::memcmp(&before.params, &state()->params, sizeof before.params), 0);
}

TEST_F(ShadowMap, ASceneWithoutClientsKeepsTheMap) {
  floorAndCube();
  t_object *l = shadowLight();
  frame();
  const Texels before = readTexture(shadowMap(l));
  ASSERT_GT(coveredTexels(before), 0);
  t_rvx_gl_scenegraph *empty = rvx_gl_scenegraph_getscenegraph(gensym((name_ + "_empty").c_str()));
  EXPECT_EQ(object_method(l, gensym("capture_shadowmap"), empty), nullptr);
  EXPECT_EQ(readTexture(shadowMap(l)).data, before.data);
  rvx_gl_scenegraph_close(empty);
}

// A map that cannot be made turns shadows off and says so once.
TEST_F(ShadowMap, AMapThatCannotBeMadeTurnsShadowsOffOnce) {
  floorAndCube();
  t_object *l = shadowLight();
  t_atom a[3];
  atom_setsym(a, gensym("dim"));
  atom_setlong(a + 1, 1 << 20);
  atom_setlong(a + 2, 1 << 20);
  object_method_typed(l, gensym("sendoutput"), 3, a, nullptr);
  zel::test::TestConsole console;
  frame();
  frame();
  frame();
  long posted = 0;
  for (const auto &line : console.lines()) posted += line.text.find("rvx.gl.light: no shadow map") != std::string::npos;
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(object_attr_getlong(l, gensym("shadows")), 0);
  // The frames go on drawing: the cube shows in the ambient light.
  setText(render_, "light_global_ambient", "0.5 0.5 0.5 1");
  frame();
  keep("after");
  EXPECT_NE(vek::test::allCells(matrix_, "255 0 0 0"), "255 0 0 0");
}

}  // namespace
