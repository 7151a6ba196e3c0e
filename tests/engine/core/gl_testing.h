// What the GL tests share: the engine with its classes registered, and
// matrices registered under a name.
#pragma once

#include <string>

#include "engine/core/gl_internal.h"
#include "tests/engine/core/vek_testing.h"

namespace vek::test {

// The engine started and its classes registered.
inline void startGl() {
  startEngine();
  ASSERT_EQ(vekstatus_initgl(), KERR_NONE);
  ASSERT_EQ(rvx_gl_available(), 1) << "no GLX display";
}

// A registered "char" matrix of 4 planes.
inline t_object *newMatrix(const char *name, long width, long height) {
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.dimcount = 2;
  info.dim[0] = width;
  info.dim[1] = height;
  auto *m = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
  return m ? static_cast<t_object *>(rvx_object_register(m, gensym(name))) : nullptr;
}

inline t_rvx_matrix_info infoOf(t_object *m) {
  t_rvx_matrix_info info;
  object_method(m, _rvx_sym_getinfo, &info);
  return info;
}

// The ARGB cell at x, y (row 0 at the top).
inline std::string cell(t_object *m, long x, long y) {
  t_rvx_matrix_info info = infoOf(m);
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  if (!data) return "no data";
  const unsigned char *c = reinterpret_cast<unsigned char *>(data) + y * info.dimstride[1] + x * info.dimstride[0];
  return std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + " " +
         std::to_string(c[3]);
}

// Every cell of the matrix holds the text (ARGB), or the first that does not.
inline std::string allCells(t_object *m, const std::string &expected) {
  t_rvx_matrix_info info = infoOf(m);
  for (long y = 0; y < info.dim[1]; ++y)
    for (long x = 0; x < info.dim[0]; ++x) {
      std::string c = cell(m, x, y);
      if (c != expected) return "cell " + std::to_string(x) + "," + std::to_string(y) + ": " + c;
    }
  return expected;
}

// A test with a 64 x 48 engine context current.
class CurrentContext : public testing::Test {
 protected:
  void SetUp() override {
    startGl();
    ctx_ = rvx_gl_create_context(nullptr, RVX_GL_CONTEXT_ONSCREEN, nullptr, 64, 48, 0);
    ASSERT_NE(ctx_, nullptr);
    rvx_gl_set_context(ctx_);
  }
  void TearDown() override {
    rvx_gl_set_context(nullptr);
    zel_rvx_ob3d_seterrorob(nullptr);
    if (ctx_) {
      EXPECT_EQ(rvx_gl_destroy_context(ctx_), KERR_NONE);
    }
  }
  t_rvx_gl_context *ctx_ = nullptr;
};

inline t_zel_err call(void *x, const char *message) {
  return (t_zel_err)(t_ptr_int)object_method(x, gensym(message));
}

}  // namespace vek::test
