// What the textured surfaces take of the texture and shader objects: a
// texture filled from matrices of one or four planes in one to three
// dimensions, as a plane, rectangle or volume texture, refused when larger
// than the GL takes; a shader read from a file and bound in its typed form.
#include <string>
#include <vector>

#include "engine/shading/shading_neighbours_internal.h"
#include "zel/path.h"
#include "zel/pathcache.h"
#include "tests/engine/objects/shapes/surfaces_testing.h"

namespace {

using surfacetest::getText;
using surfacetest::setText;

// A context is current throughout, so an upload reaches the GL at once and its errors can be read
// straight after.
class TextureMatrix : public vek::test::CurrentContext {
 protected:
  void TearDown() override {
    // Objects go newest first, and before the base class's TearDown runs.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) object_free(*it);
    vek::test::CurrentContext::TearDown();
  }
  // Null is passed through unrecorded, so callers can assert on the result.
  t_object *own(t_object *x) {
    if (x) owned_.push_back(x);
    return x;
  }
  t_object *texture() { return own(static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_texture")))); }
  // The running test's name is part of each registered name, which keeps matrices of different
  // tests apart.
  std::string name(const char *suffix) {
    return std::string("texmatrix_") + testing::UnitTest::GetInstance()->current_test_info()->name() + suffix;
  }
  t_object *matrix(const char *suffix, long planes, const char *type, std::vector<long> dims) {
    return own(surfacetest::newMatrixOf(name(suffix).c_str(), planes, type, dims));
  }
  // The matrix is handed over by its registered name, so it must have been made with the same
  // suffix before.
  t_zel_err upload(t_object *tex, const char *suffix) {
    t_atom a;
    atom_setsym(&a, gensym(name(suffix).c_str()));
    return rvx_gl_texture_rvx_matrix(tex, gensym("rvx_matrix"), 1, &a);
  }
  std::vector<t_object *> owned_;
};

TEST_F(TextureMatrix, EachMatrixKindMakesItsTextureKind) {
  const struct {
    long planes;
    const char *type;
    std::vector<long> dims;
    const char *rectangle;
    long target;
    // Only width and height are reported: seven cells in one dimension give "7 1", and a 2 x 3 x 5
    // volume gives "2 3". Three dimensions decide the target even when rectangle is on.
    const char *dim;
  } cases[] = {{4, "char", {8, 4}, "0", GL_TEXTURE_2D, "8 4"},
               {4, "char", {8, 4}, "1", GL_TEXTURE_RECTANGLE, "8 4"},
               {4, "float32", {3, 5}, "0", GL_TEXTURE_2D, "3 5"},
               {1, "char", {6, 2}, "0", GL_TEXTURE_2D, "6 2"},
               {1, "float32", {7}, "1", GL_TEXTURE_RECTANGLE, "7 1"},
               {1, "char", {4, 4, 4}, "0", GL_TEXTURE_3D, "4 4"},
               {4, "char", {2, 3, 5}, "1", GL_TEXTURE_3D, "2 3"}};
  for (const auto &c : cases) {
    // This text is also the suffix of the matrix's name, so it has to differ between cases, as in
    // "4 char 2-d rect 0".
    const std::string what = std::to_string(c.planes) + " " + c.type + " " + std::to_string(c.dims.size()) +
                             "-d rect " + c.rectangle;
    t_object *tex = texture();
    setText(tex, "rectangle", c.rectangle);
    ASSERT_NE(matrix(what.c_str(), c.planes, c.type, c.dims), nullptr);
    EXPECT_EQ(upload(tex, what.c_str()), KERR_NONE) << what;
    // The target attribute reads as the decimal value of the GL constant.
    EXPECT_EQ(getText(tex, "target"), std::to_string(c.target)) << what;
    EXPECT_EQ(getText(tex, "dim"), c.dim) << what;
    EXPECT_NE(rvx_gl_texture_get_glid(tex), 0u) << what;
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << what;
  }
}

TEST_F(TextureMatrix, AnUnchangedSizeKeepsTheGlTextureAndAChangedKindMakesANewOne) {
  t_object *tex = texture();
  matrix("a", 4, "char", {16, 8});
  ASSERT_EQ(upload(tex, "a"), KERR_NONE);
  const GLuint first = rvx_gl_texture_get_glid(tex);
  ASSERT_EQ(upload(tex, "a"), KERR_NONE);
  EXPECT_EQ(rvx_gl_texture_get_glid(tex), first);
  // From a plane texture to a rectangle one: the old name cannot change
  // its kind, so the upload may not reuse it, and the GL reports nothing.
  setText(tex, "rectangle", "1");
  // The GL name is not compared here, because the GL may hand out a deleted name again. The target
  // and the absence of an error are what show the change.
  ASSERT_EQ(upload(tex, "a"), KERR_NONE);
  EXPECT_EQ(getText(tex, "target"), std::to_string(GL_TEXTURE_RECTANGLE));
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(TextureMatrix, UyvyReportsTwiceTheMatrixWidth) {
  t_object *tex = texture();
  setText(tex, "colormode", "uyvy");
  matrix("uyvy", 4, "char", {4, 2});
  ASSERT_EQ(upload(tex, "uyvy"), KERR_NONE);
  // In uyvy one four-plane cell carries two pixels, so 4 cells across make 8. Going back to argb
  // on the same object and uploading again restores 4.
  EXPECT_EQ(getText(tex, "dim"), "8 2");
  setText(tex, "colormode", "argb");
  ASSERT_EQ(upload(tex, "uyvy"), KERR_NONE);
  EXPECT_EQ(getText(tex, "dim"), "4 2");
}

TEST_F(TextureMatrix, AMatrixLargerThanTheGlTakesIsRefusedNamingTheLimit) {
  GLint most2d = 0, most3d = 0;
  // The limits are asked of the running GL, since they differ between machines. One cell over in a
  // single dimension, with one char plane, keeps the matrices small.
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most2d);
  glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &most3d);
  ASSERT_GT(most2d, 0);
  ASSERT_GT(most3d, 0);
  const struct {
    const char *what;
    std::vector<long> dims;
    GLint limit;
  } cases[] = {{"wide", {most2d + 1, 1}, most2d}, {"deep", {1, 1, most3d + 1}, most3d}};
  for (const auto &c : cases) {
    t_object *tex = texture();
    ASSERT_NE(matrix(c.what, 1, "char", c.dims), nullptr) << c.what;
    zel::test::TestConsole console;
    EXPECT_NE(upload(tex, c.what), KERR_NONE) << c.what;
    EXPECT_TRUE(surfacetest::saw(console, "larger than the largest texture, " + std::to_string(c.limit))) << c.what;
    EXPECT_EQ(rvx_gl_texture_get_glid(tex), 0u) << c.what;
    // The size is refused before the GL is given it; an oversized glTexImage call would have left
    // an error here.
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << c.what;
  }
}

TEST_F(TextureMatrix, TheVolumeShaderIsReadFromTheSearchPathAndBindsTyped) {
  short folder = 0;
  char file[MAX_FILENAME_CHARS];
  // The folder joins the search path before the cache is rebuilt, so the file can then be found by
  // its bare name.
  ASSERT_EQ(path_frompathname(ZEL_RVX_BOXES_DIR, &folder, file), 0);
  path_addpath(folder, 0, 0);
  path_buildcache();
  auto *shader = own(static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_shader"), gensym(""))));
  {
    zel::test::TestConsole console;
    setText(shader, "file", "no_such_shader_description.rxs");
    EXPECT_TRUE(surfacetest::saw(console, "rvx.gl.shader: can't find the shader file no_such_shader_description.rxs"));
  }
  setText(shader, "file", "rvx.gl.volume.rxs");
  EXPECT_EQ(getText(shader, "file"), "rvx.gl.volume.rxs");
  t_atom self;
  // The typed form of bind takes an atom list, and here the shader itself is its argument.
  atom_setobj(&self, shader);
  ASSERT_EQ(rvx_gl_shader_bind(shader, gensym("bind"), 1, &self), KERR_NONE);
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_NE(current, 0);
  EXPECT_EQ((GLuint)current, rvx_gl_shader_get_glprogram(shader));
  // glGetUniformLocation gives -1 for a name that is not an active uniform, so this also shows
  // that the linked program uses density.
  EXPECT_GE(glGetUniformLocation((GLuint)current, "density"), 0);
  EXPECT_EQ(rvx_gl_shader_unbind(shader, gensym("unbind"), 1, &self), KERR_NONE);
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(current, 0);
  // A disabled shader binds nothing and says so.
  setText(shader, "enable", "0");
  EXPECT_NE(rvx_gl_shader_bind(shader, gensym("bind"), 1, &self), KERR_NONE);
}

}  // namespace
