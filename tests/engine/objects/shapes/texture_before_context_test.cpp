// A texture given its image while no GL context is current (a file read
// before its window opens): it keeps the image and shows it on a plane
// once a render draws, with the sampling set meanwhile, and it does not
// upload the kept image again at later binds.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/shading/shading_neighbours_internal.h"
#include "tests/engine/objects/shapes/surfaces_testing.h"

namespace {

using surfacetest::getText;
using surfacetest::setText;

const unsigned char kQuadrants[4][4] = {{255, 255, 0, 0}, {255, 0, 255, 0}, {255, 0, 0, 255}, {255, 255, 255, 0}};

class TextureBeforeContext : public gridtest::Shapes {
 protected:
  void TearDown() override {
    Shapes::TearDown();
    owned_.clear();
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) object_free(*it);
    if (render_) object_free(render_);
    if (frame_) object_free(frame_);
    rvx_gl_scenegraph_set_current(nullptr);
    rvx_gl_set_context(nullptr);
  }
  std::string name(const char *suffix) const {
    return std::string("texbefore_") + testing::UnitTest::GetInstance()->current_test_info()->name() + suffix;
  }
  t_object *keep(t_object *x) {
    if (x) kept_.push_back(x);
    return x;
  }
  // A registered texture holding a 2 x 2 matrix of four colours, given
  // while no context is current.
  t_object *textureOfQuadrants(const std::string &suffix, const char *rectangle, const char *filter) {
    rvx_gl_set_context(nullptr);
    EXPECT_EQ(rvx_gl_get_context(), nullptr);
    t_object *tex = keep(static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_texture"))));
    if (!tex) return nullptr;
    setText(tex, "name", name(("_tex" + suffix).c_str()).c_str());
    setText(tex, "rectangle", rectangle);
    // A rectangle texture is addressed in texels: scaled by its kept size.
    setText(tex, "autoscale", "1");
    // The plane's texture rows run upwards; flipped, matrix row 0 is on top.
    setText(tex, "flip", "1");
    setText(tex, "filter", filter);
    // An earlier matrix still kept gives way to the newer one.
    t_object *first = keep(surfacetest::newMatrixOf(name(("_first" + suffix).c_str()).c_str(), 4, "char", {4, 4}));
    surfacetest::fillBytes(first, 255);
    t_object *m = keep(surfacetest::newMatrixOf(name(("_m" + suffix).c_str()).c_str(), 4, "char", {2, 2}));
    for (int k = 0; k < 4; ++k) surfacetest::setCell(m, k % 2, k / 2, kQuadrants[k]);
    for (t_object *matrix : {first, m}) {
      t_atom a;
      atom_setobj(&a, matrix);
      EXPECT_EQ(rvx_gl_texture_rvx_matrix(tex, gensym("rvx_matrix"), 1, &a), KERR_NONE);
    }
    EXPECT_EQ(getText(tex, "dim"), "2 2") << "the size shows before the upload";
    EXPECT_EQ(rvx_gl_texture_get_glid(tex), 0u) << "nothing reaches a GL without a context";
    return tex;
  }
  // The window opens: a render with a 64 x 48 frame, and a plane filling
  // it under the texture.
  void openWindow(t_object *tex) {
    if (render_) {
      setText(plane_, "texture", getText(tex, "name").c_str());
      return;
    }
    frame_ = vek::test::newMatrix(name("").c_str(), 64, 48);
    ASSERT_NE(frame_, nullptr);
    render_ = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym(name("").c_str())));
    ASSERT_NE(render_, nullptr);
    setText(render_, "erase_color", "0 0 0 1");
    ASSERT_EQ(vek::test::call(render_, "setup"), KERR_NONE);
    plane_ = shape(name("").c_str());
    setText(plane_, "shape", "plane");
    setText(plane_, "color", "1 1 1 1");
    setText(plane_, "transform_reset", "2");
    setText(plane_, "texture", getText(tex, "name").c_str());
  }
  void frame() {
    ASSERT_EQ(vek::test::call(render_, "erase"), KERR_NONE);
    ASSERT_EQ(vek::test::call(render_, "draw"), KERR_NONE);
    ASSERT_EQ(vek::test::call(render_, "swap"), KERR_NONE);
  }
  std::vector<int> rgb(long x, long y) {
    int v[4] = {0, 0, 0, 0};
    std::sscanf(vek::test::cell(frame_, x, y).c_str(), "%d %d %d %d", v, v + 1, v + 2, v + 3);
    return {v[1], v[2], v[3]};
  }
  // Each channel within 16 in 255: a pixel centre is near, not on, a texel
  // centre, so a linear filter mixes in a little of the neighbour.
  static ::testing::AssertionResult near(const std::vector<int> &got, const std::vector<int> &want) {
    for (size_t i = 0; i < want.size(); ++i)
      if (i >= got.size() || std::abs(got[i] - want[i]) > 16)
        return ::testing::AssertionFailure() << got[0] << " " << got[1] << " " << got[2];
    return ::testing::AssertionSuccess();
  }
  static std::vector<int> colour(int k) { return {kQuadrants[k][1], kQuadrants[k][2], kQuadrants[k][3]}; }
  std::vector<t_object *> kept_;
  t_object *frame_ = nullptr, *render_ = nullptr;
  t_rvx_gl_gridshape *plane_ = nullptr;
};

TEST_F(TextureBeforeContext, TheKeptImageShowsOnceTheWindowDraws) {
  const struct {
    const char *rectangle, *filter;
  } cases[] = {{"0", "linear"}, {"1", "linear"}, {"0", "nearest"}};
  // The first case is given before any context exists; the later ones
  // while the render's is not current.
  for (const auto &c : cases) {
    const std::string what = std::string("rectangle ") + c.rectangle + " filter " + c.filter;
    t_object *tex = textureOfQuadrants(std::string("_") + c.rectangle + c.filter, c.rectangle, c.filter);
    ASSERT_NE(tex, nullptr) << what;
    openWindow(tex);
    frame();
    // Matrix row 0 is the upper row of the picture.
    const long at[4][2] = {{16, 12}, {48, 12}, {16, 36}, {48, 36}};
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(near(rgb(at[k][0], at[k][1]), colour(k))) << "quadrant " << k << ", " << what;
    // Near the middle only the nearest filter, set before the context, keeps
    // the first quadrant's colour unmixed.
    if (std::string(c.filter) == "nearest")
      EXPECT_EQ(rgb(30, 12), colour(0)) << what;
    else
      EXPECT_FALSE(near(rgb(30, 12), colour(0))) << what;
    EXPECT_NE(rvx_gl_texture_get_glid(tex), 0u) << what;
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << what;
  }
}

TEST_F(TextureBeforeContext, LaterBindsDoNotUploadTheKeptImageAgain) {
  t_object *tex = textureOfQuadrants("", "0", "linear");
  ASSERT_NE(tex, nullptr);
  openWindow(tex);
  frame();
  ASSERT_TRUE(near(rgb(16, 12), colour(0)));
  // Write green into the GL texture behind the object's back: a bind that
  // uploaded the kept image again would paint the quadrants back.
  ASSERT_NE(rvx_gl_get_context(), nullptr);
  const GLuint glid = rvx_gl_texture_get_glid(tex);
  ASSERT_NE(glid, 0u);
  const unsigned char green[4][4] = {{0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}};
  glBindTexture(GL_TEXTURE_2D, glid);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, green);
  glBindTexture(GL_TEXTURE_2D, 0);
  ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  frame();
  for (const long at : {12L, 36L}) {
    EXPECT_EQ(rgb(16, at), (std::vector<int>{0, 255, 0})) << at;
    EXPECT_EQ(rgb(48, at), (std::vector<int>{0, 255, 0})) << at;
  }
}

}  // namespace
