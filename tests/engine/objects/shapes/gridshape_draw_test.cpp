// Grid shapes drawn by a render object into a 64 x 48 off-screen context,
// read back from the frame: a plane filling an orthographic view, a lit
// sphere in front of the camera, a sphere in lines, and a shape freed after
// the context it was drawn in has gone.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/gl_state_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "tests/engine/objects/shapes/gridshape_testing.h"

namespace {

using gridtest::send;
using gridtest::setText;

class GridshapeFrame : public gridtest::Shapes {
 protected:
  void SetUp() override {
    Shapes::SetUp();
    name_ = std::string("gridframe_") + testing::UnitTest::GetInstance()->current_test_info()->name();
    matrix_ = vek::test::newMatrix(name_.c_str(), 64, 48);
    ASSERT_NE(matrix_, nullptr);
    render_ = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym(name_.c_str())));
    ASSERT_NE(render_, nullptr);
    setText(render_, "erase_color", "0 0 0 1");
    ASSERT_EQ(vek::test::call(render_, "setup"), KERR_NONE);
  }
  void TearDown() override {
    Shapes::TearDown();
    owned_.clear();
    if (render_) object_free(render_);
    if (matrix_) object_free(matrix_);
    rvx_gl_scenegraph_set_current(nullptr);
    rvx_gl_set_context(nullptr);
  }
  void frame() {
    ASSERT_EQ(vek::test::call(render_, "erase"), KERR_NONE);
    ASSERT_EQ(vek::test::call(render_, "draw"), KERR_NONE);
    ASSERT_EQ(vek::test::call(render_, "swap"), KERR_NONE);
  }
  // Red, green and blue of the pixel at x, y (row 0 at the top).
  std::vector<int> rgb(long x, long y) {
    int v[4] = {0, 0, 0, 0};
    std::sscanf(vek::test::cell(matrix_, x, y).c_str(), "%d %d %d %d", v, v + 1, v + 2, v + 3);
    return {v[1], v[2], v[3]};
  }
  long litPixels() {
    long n = 0;
    for (long y = 0; y < 48; ++y)
      for (long x = 0; x < 64; ++x) {
        const auto c = rgb(x, y);
        if (c[0] + c[1] + c[2] > 0) ++n;
      }
    return n;
  }
  // The frame as a PPM in the test temp folder, for a person to look at.
  void keep(const std::string &what) {
    const std::string path = std::string(::testing::TempDir()) + name_ + "_" + what + ".ppm";
    if (std::FILE *f = std::fopen(path.c_str(), "wb")) {
      std::fprintf(f, "P6\n64 48\n255\n");
      for (long y = 0; y < 48; ++y)
        for (long x = 0; x < 64; ++x)
          for (int c : rgb(x, y)) std::fputc(c, f);
      std::fclose(f);
    }
  }
  std::string name_;
  t_object *matrix_ = nullptr;
  t_object *render_ = nullptr;
};

TEST_F(GridshapeFrame, APlaneFillingAnOrthographicViewColoursTheWholeFrame) {
  t_rvx_gl_gridshape *x = shape(name_.c_str());
  setText(x, "shape", "plane");
  setText(x, "color", "1 0.5 0 1");
  setText(x, "transform_reset", "2");
  frame();
  keep("plane");
  EXPECT_EQ(vek::test::allCells(matrix_, "255 255 128 0"), "255 255 128 0");
}

TEST_F(GridshapeFrame, ALitSphereCoversItsProjectedDiscBrighterTowardsTheLight) {
  t_rvx_gl_gridshape *x = shape(name_.c_str());
  setText(x, "dim", "48 48");
  setText(x, "position", "0 0 -2");
  setText(x, "lighting_enable", "1");
  setText(x, "color", "1 1 1 1");
  // The light in front, beside the camera; some ambient light keeps the
  // rim from going black, so that every covered pixel counts.
  setText(render_, "light_position", "0 0 1 0");
  setText(render_, "light_ambient", "0.1 0.1 0.1 1");
  frame();
  keep("sphere");
  // A unit sphere 4 from the camera fills the angle asin(1/4) around the
  // axis; the 45 degree lens maps tan(22.5) to half the frame's height.
  const double radius = std::tan(std::asin(0.25)) / std::tan(22.5 * M_PI / 180.0) * 24.0;
  const double area = M_PI * radius * radius;
  EXPECT_NEAR((double)litPixels(), area, 0.05 * area);
  auto brightness = [&](long px, long py) {
    const auto c = rgb(px, py);
    return c[0] + c[1] + c[2];
  };
  // Brightest where the surface faces the light, darker towards the rim.
  EXPECT_GT(brightness(32, 24), brightness(32 + 12, 24) + 30);
  EXPECT_GT(brightness(32, 24), brightness(32, 24 - 12) + 30);
  EXPECT_EQ(brightness(2, 2), 0) << "the corners stay erased";
}

// A directional light from one side brightens that side of the sphere. The
// far half, lit from the other side, must stay hidden behind the near one:
// without a depth buffer it shows through and the light looks mirrored.
TEST_F(GridshapeFrame, ADirectionalLightFromASideBrightensThatSide) {
  t_rvx_gl_gridshape *x = shape(name_.c_str());
  setText(x, "dim", "48 48");
  setText(x, "position", "0 0 -2");
  setText(x, "lighting_enable", "1");
  setText(x, "color", "1 1 1 1");
  setText(render_, "light_ambient", "0.1 0.1 0.1 1");
  auto brightness = [&](long px, long py) {
    const auto c = rgb(px, py);
    return c[0] + c[1] + c[2];
  };
  // Pixel rows count from the top, so +y in the scene is a smaller row.
  const struct {
    const char *position;
    long litX, litY, darkX, darkY;
  } cases[] = {{"1 0 0 0", 32 + 10, 24, 32 - 10, 24},
               {"-1 0 0 0", 32 - 10, 24, 32 + 10, 24},
               {"0 1 0 0", 32, 24 - 10, 32, 24 + 10},
               {"0 -1 0 0", 32, 24 + 10, 32, 24 - 10}};
  for (const auto &c : cases) {
    setText(render_, "light_position", c.position);
    frame();
    keep("side" + std::to_string(&c - cases));
    EXPECT_GT(brightness(c.litX, c.litY), brightness(c.darkX, c.darkY) + 60) << c.position;
  }
}

TEST_F(GridshapeFrame, ASphereInLinesUsesTheLineWidthOptimisation) {
  t_rvx_gl_gridshape *x = shape(name_.c_str());
  setText(x, "dim", "8 8");
  setText(x, "position", "0 0 -2");
  setText(x, "color", "0 1 0 1");
  setText(x, "poly_mode", "1 1");
  setText(x, "line_width", "1");
  frame();
  keep("lines");
  t_rvx_gl_state *state = rvx_gl_scenegraph_get_state(rvx_gl_scenegraph_getscenegraph(gensym(name_.c_str())));
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->params.linewidth_optimize, 1);
  // Lines of the grid, with the cells between them left dark.
  long green = 0;
  for (long py = 8; py < 40; ++py)
    for (long px = 16; px < 48; ++px) green += rgb(px, py)[1] > 0 ? 1 : 0;
  EXPECT_GT(green, 30);
  EXPECT_LT(green, 32 * 32 / 2);
  // An open shape is drawn without it.
  setText(x, "shape", "plane");
  frame();
  EXPECT_EQ(state->params.linewidth_optimize, 0);
}

// The geometry's GL names went with their context: freeing the shape then
// must not delete what another context now holds under the same numbers.
TEST_F(GridshapeFrame, FreedAfterItsContextWentItDeletesNothingOfAnother) {
  t_rvx_gl_gridshape *x = gridtest::newShape("gridframe_nowhere");
  ASSERT_NE(x, nullptr);
  send(x, "multiple_draw_begin");
  t_rvx_gl_geometry *g = gridtest::geometryOf(x);
  ASSERT_NE(g, nullptr);
  t_rvx_gl_state *state = rvx_gl_state_create(nullptr);
  ASSERT_EQ(vek::test::call(render_, "erase"), KERR_NONE);
  glViewport(0, 0, 64, 48);
  ASSERT_EQ(rvx_gl_geometry_draw(g, state), KERR_NONE);
  ASSERT_NE(g->list->own_count, 0);
  ASSERT_NE(g->list->own[0]->names[0], 0u) << "drawn: it holds GL names now";
  rvx_gl_state_destroy(state);
  object_free(render_);
  render_ = nullptr;
  t_rvx_gl_context *other = rvx_gl_create_context(nullptr, RVX_GL_CONTEXT_ONSCREEN, nullptr, 64, 48, 0);
  ASSERT_NE(other, nullptr);
  rvx_gl_set_context(other);
  GLuint buffers[8], arrays[8];
  glGenBuffers(8, buffers);
  glGenVertexArrays(8, arrays);
  for (int i = 0; i < 8; ++i) {
    glBindBuffer(GL_ARRAY_BUFFER, buffers[i]);
    glBindVertexArray(arrays[i]);
  }
  glBindVertexArray(0);
  object_free(x);
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(glIsBuffer(buffers[i])) << "buffer " << buffers[i];
    EXPECT_TRUE(glIsVertexArray(arrays[i])) << "vertex array " << arrays[i];
  }
  glDeleteBuffers(8, buffers);
  glDeleteVertexArrays(8, arrays);
  rvx_gl_set_context(nullptr);
  EXPECT_EQ(rvx_gl_destroy_context(other), KERR_NONE);
}

}  // namespace
