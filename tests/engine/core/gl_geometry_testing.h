// What the geometry, buffer-wrapper and transform-feedback tests share: a
// 64 x 48 off-screen context read back into a registered matrix, a GL state
// drawing in red, and float matrices filled cell by cell.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/drawcalls_testing.h"
#include "engine/core/gl_buffer_internal.h"
#include "engine/core/gl_geometry_internal.h"
#include "engine/core/glversion_testing.h"
#include "engine/scene/scenegraph_internal.h"
#include "engine/shading/shading_neighbours_internal.h"
#include "rvx/rvx_global.h"
#include "tests/engine/core/gl_testing.h"

namespace vek::test {

// A float32 matrix of planes x width (x height when height > 0); fill(cell,
// plane) gives each value. Rows are padded unless packed.
inline t_object *floatMatrix(long planes, long width, long height, const std::function<float(long, long)> &fill,
                             bool packed = false, t_symbol *type = nullptr) {
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.type = type ? type : _rvx_sym_float32;
  info.planecount = planes;
  info.dimcount = height > 0 ? 2 : 1;
  info.dim[0] = width;
  info.dim[1] = height > 0 ? height : 1;
  info.flags = packed ? RVX_MATRIX_FLAG_PACKED : 0;
  auto *m = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
  if (!m) return nullptr;
  // The info is read back because the matrix sets its own strides when it is made. The loops below
  // address cells through dimstride alone, so the same code fills padded and packed rows.
  object_method(m, _rvx_sym_getinfo, &info);
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  const long rows = height > 0 ? height : 1;
  for (long y = 0; y < rows; ++y)
    for (long x = 0; x < width; ++x)
      for (long p = 0; p < planes; ++p) {
        // fill sees a running cell number that ignores padding. With width 6, the cell at x = 2, y
        // = 1 is cell 8, yet it is stored at dimstride[1] + 2 * dimstride[0] bytes.
        char *at = data + y * info.dimstride[1] + x * info.dimstride[0];
        const float v = fill(y * width + x, p);
        // The integer casts drop the fraction, and a char matrix needs values from 0 to 255. For a
        // type other than these three nothing is written.
        if (info.type == _rvx_sym_float32) reinterpret_cast<float *>(at)[p] = v;
        else if (info.type == _rvx_sym_char) reinterpret_cast<unsigned char *>(at)[p] = (unsigned char)v;
        else if (info.type == _rvx_sym_long) reinterpret_cast<int32_t *>(at)[p] = (int32_t)v;
      }
  return m;
}

// Steps by the first dimension's stride only, so cell counts along a one-dimensional matrix or the
// first row. The pointer leads into the matrix's own memory and must not outlive it.
inline const float *floatCell(t_object *m, long cell) {
  t_rvx_matrix_info info = infoOf(m);
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  return reinterpret_cast<const float *>(data + cell * info.dimstride[0]);
}

// Two triangles covering the viewport, as a one-dimensional matrix of 3
// planes.
inline t_object *fullViewportPair() {
  // Both triangles run counter-clockwise and share the diagonal from (-1, -1) to (1, 1). Being
  // static, the table can be read by the lambda without a capture.
  static const float k[6][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  return floatMatrix(3, 6, 0, [](long c, long p) { return k[c][p]; });
}

class GeometryTest : public testing::Test {
 protected:
  void SetUp() override {
    startGl();
    ASSERT_EQ(rvx_gl_shader_init(), KERR_NONE);
    ASSERT_EQ(rvx_gl_geometry_init(), KERR_NONE);
    ASSERT_EQ(rvx_gl_buffer_wrapper_init(), KERR_NONE);
    ASSERT_EQ(rvx_gl_tf_init(), KERR_NONE);
    // The running test's name goes into the name shared by the matrix and the render object, so
    // tests in this fixture don't meet under one registered name.
    name_ = std::string("glgeom_") + testing::UnitTest::GetInstance()->current_test_info()->name();
    frame_ = newMatrix(name_.c_str(), 64, 48);
    ASSERT_NE(frame_, nullptr);
    render_ = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym(name_.c_str())));
    ASSERT_NE(render_, nullptr);
    const float black[4] = {0, 0, 0, 1};
    rvx_attr_setfloat_array(render_, gensym("erase_color"), 4, black);
    ASSERT_EQ(call(render_, "setup"), KERR_NONE);
    ctx_ = static_cast<t_rvx_gl_context *>(object_method(render_, gensym("getcontext")));
    ASSERT_NE(ctx_, nullptr);
    ASSERT_EQ(call(render_, "erase"), KERR_NONE);
    glViewport(0, 0, 64, 48);
    state_ = rvx_gl_state_create(nullptr);
    const float red[4] = {1, 0, 0, 1};
    rvx_gl_state_colorf(state_, red);
    geometry_ = rvx_gl_geometry_new();
    ASSERT_NE(geometry_, nullptr);
    // These are globals that outlive a test, so they are reset here as well as in TearDown.
    vek::geometry::draw_calls = nullptr;
    vek::geometry::skip_gl = false;
  }
  void TearDown() override {
    vek::geometry::draw_calls = nullptr;
    vek::geometry::skip_gl = false;
    vek::geometry::setVersionForTests(0, 0);
    // The current scene graph and state are cleared before anything is freed, so neither global is
    // left pointing at a destroyed object.
    rvx_gl_scenegraph_set_current(nullptr);
    rvx_gl_shader_set_current_state(nullptr);
    // TearDown also runs when an ASSERT stops SetUp half way, hence the null checks. What was made
    // on the context goes before the render object that provides it.
    if (geometry_) rvx_gl_geometry_free(geometry_);
    for (t_object *o : owned_) object_free(o);
    if (state_) rvx_gl_state_destroy(state_);
    if (render_) object_free(render_);
    if (frame_) object_free(frame_);
    rvx_gl_set_context(nullptr);
    zel_rvx_ob3d_seterrorob(nullptr);
  }
  // Frees the object at the end of the test.
  template <typename T>
  T *keep(T *o) {
    // T must be an object that object_free accepts, and the test must not free it too. A null
    // passes through unrecorded.
    if (o) owned_.push_back(reinterpret_cast<t_object *>(o));
    return o;
  }
  // Draws the frame's read-back into the registered matrix.
  void swap() { ASSERT_EQ(call(render_, "swap"), KERR_NONE); }
  // A failing ASSERT returns from this helper only; the test body carries on with the failure
  // recorded.
  void erase() { ASSERT_EQ(call(render_, "erase"), KERR_NONE); }
  t_zel_err draw(t_rvx_gl_geometry *g = nullptr) { return rvx_gl_geometry_draw(g ? g : geometry_, state_); }
  // The read-back as a binary PPM, for a person to look at.
  void saveFrame(const std::string &path) {
    t_rvx_matrix_info info = infoOf(frame_);
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6\n%ld %ld\n255\n", info.dim[0], info.dim[1]);
    char *data = nullptr;
    object_method(frame_, _rvx_sym_getdata, &data);
    // Each pixel has four bytes with alpha first, so + 1 skips it and three bytes of colour are
    // written. A 64 x 48 frame gives 9216 bytes after the header, with matrix row 0 on top.
    for (long y = 0; y < info.dim[1]; ++y)
      for (long x = 0; x < info.dim[0]; ++x) std::fwrite(data + y * info.dimstride[1] + x * 4 + 1, 1, 3, f);
    std::fclose(f);
  }
  std::string name_;
  t_object *frame_ = nullptr;
  t_object *render_ = nullptr;
  // Obtained from render_ and not freed by the fixture.
  t_rvx_gl_context *ctx_ = nullptr;
  t_rvx_gl_state *state_ = nullptr;
  t_rvx_gl_geometry *geometry_ = nullptr;
  std::vector<t_object *> owned_;
};

}  // namespace vek::test
