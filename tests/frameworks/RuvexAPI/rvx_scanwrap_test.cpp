/*
 * Checks that rvx_scanwrap in mode 3 fills an output of its own size by repeating the input matrix
 * across every dimension. Each test builds an input whose cells encode their own coordinates, runs
 * "matrix_calc" into a second matrix and reads the result back cell by cell. A wrong source cell
 * therefore shows up as a wrong number. The object's mode, plane count, type and dimensions are
 * set before the calculation, which resizes the output to match them. Matrices and objects are
 * freed by the test that made them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/frameworks/RuvexAPI/rvx_testing.h"

namespace {

// A float32 or char matrix whose value at (x, y, plane) is f(x, y, plane).
void *scanMatrix(const char *type, std::vector<long> dims, long planes, double (*f)(long, long, long)) {
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.type = gensym(type);
  info.dimcount = (long)dims.size();
  for (size_t d = 0; d < dims.size(); ++d) info.dim[d] = dims[d];
  info.planecount = planes;
  void *m = rvx_object_new(gensym("rvx_matrix"), &info);
  // Without a fill function the matrix is returned with its cells unset, which is enough for an
  // output that will be overwritten.
  if (!m || !f) return m;
  rvx_object_method(m, gensym("getinfo"), &info);
  char *data = nullptr;
  rvx_object_method(m, gensym("getdata"), &data);
  const long h = info.dimcount > 1 ? info.dim[1] : 1;
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < info.dim[0]; ++x)
      for (long p = 0; p < planes; ++p) {
        // A matrix of one dimension has no row stride to use, so its single row is addressed with
        // 0.
        char *cell = data + y * (info.dimcount > 1 ? info.dimstride[1] : 0) + x * info.dimstride[0];
        // The char type is stored as unsigned bytes. The largest code used with it is 1 + 20 + 100
        // = 121, which fits.
        if (info.type == gensym("char"))
          reinterpret_cast<unsigned char *>(cell)[p] = (unsigned char)f(x, y, p);
        else
          reinterpret_cast<float *>(cell)[p] = (float)f(x, y, p);
      }
  return m;
}

// Info and data pointer are fetched on each call, because a calculation may have given the matrix
// a new size since the last read.
float scanValue(void *m, long x, long y, long p) {
  t_rvx_matrix_info info;
  rvx_object_method(m, gensym("getinfo"), &info);
  char *data = nullptr;
  rvx_object_method(m, gensym("getdata"), &data);
  const char *cell = data + y * (info.dimcount > 1 ? info.dimstride[1] : 0) + x * info.dimstride[0];
  return info.type == gensym("char") ? (float)reinterpret_cast<const unsigned char *>(cell)[p]
                                     : reinterpret_cast<const float *>(cell)[p];
}

void *newScanwrap(const char *type, long planes, std::vector<t_atom_long> dim) {
  void *s = rvx_object_new(gensym("rvx_scanwrap"));
  if (!s) return nullptr;
  rvx_attr_setlong(s, gensym("mode"), 3);
  rvx_attr_setlong(s, gensym("planecount"), planes);
  rvx_attr_setsym(s, gensym("type"), gensym(type));
  // An empty list leaves the object's own dimensions as they are.
  if (!dim.empty()) object_attr_setlong_array(s, gensym("dim"), (long)dim.size(), dim.data());
  return s;
}

// Each coordinate has its own decimal digit while x and y stay below 10, so cell (1, 2) of plane 1
// reads 121 and can't be mistaken for another.
double cellCode(long x, long y, long p) { return (double)(x + 10 * y + 100 * p); }

TEST(RvxScanwrap, ModeThreeWrapsEveryDimension) {
  rvx_init();
  const struct {
    const char *type;
    std::vector<long> in;
    std::vector<t_atom_long> out;
    long planes;
  } cases[] = {
      {"float32", {2, 2}, {5, 3}, 3},
      {"float32", {3, 1}, {7, 4}, 1},
      {"char", {2, 3}, {4, 7}, 2},
      {"float32", {4}, {9, 2}, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.out[0]) + "x" + std::to_string(c.out[1]));
    void *in = scanMatrix(c.type, c.in, c.planes, cellCode);
    // Starts as a single cell, so the sizes checked below must come from the calculation.
    void *out = scanMatrix(c.type, {1, 1}, c.planes, nullptr);
    void *s = newScanwrap(c.type, c.planes, c.out);
    ASSERT_NE(s, nullptr);
    // The method's result arrives as a pointer and goes through an integer of pointer width before
    // it is narrowed to an error code.
    ASSERT_EQ((t_zel_err)(t_ptr_int)rvx_object_method(s, gensym("matrix_calc"), in, out), KERR_NONE);
    t_rvx_matrix_info info;
    rvx_object_method(out, gensym("getinfo"), &info);
    EXPECT_EQ(info.dim[0], c.out[0]);
    EXPECT_EQ(info.dim[1], c.out[1]);
    EXPECT_EQ(info.planecount, c.planes);
    // An input of one dimension counts as a single row, so each output row repeats it.
    const long w = c.in[0], h = c.in.size() > 1 ? c.in[1] : 1;
    // With a 2 x 2 input, output cell (4, 2) reads input cell (0, 0).
    for (long y = 0; y < c.out[1]; ++y)
      for (long x = 0; x < c.out[0]; ++x)
        for (long p = 0; p < c.planes; ++p)
          ASSERT_EQ(scanValue(out, x, y, p), (float)cellCode(x % w, y % h, p)) << x << "," << y << "," << p;
    rvx_object_free(s);
    rvx_object_free(out);
    rvx_object_free(in);
  }
}

TEST(RvxScanwrap, MorePlanesThanTheInputReadZero) {
  rvx_init();
  void *in = scanMatrix("float32", {2, 2}, 1, cellCode);
  void *out = scanMatrix("float32", {1, 1}, 1, nullptr);
  void *s = newScanwrap("float32", 3, {3, 3});
  ASSERT_EQ((t_zel_err)(t_ptr_int)rvx_object_method(s, gensym("matrix_calc"), in, out), KERR_NONE);
  EXPECT_EQ(scanValue(out, 2, 2, 0), 0.f);
  // Cell (1, 2) wraps to (1, 0), whose code is 1. Planes 1 and 2 don't exist in the input and read
  // 0 instead of repeating plane 0.
  EXPECT_EQ(scanValue(out, 1, 2, 0), 1.f);
  EXPECT_EQ(scanValue(out, 1, 2, 1), 0.f);
  EXPECT_EQ(scanValue(out, 1, 2, 2), 0.f);
  rvx_object_free(s);
  rvx_object_free(out);
  rvx_object_free(in);
}

TEST(RvxScanwrap, OtherModesTypesAndNonMatricesAreRefused) {
  rvx_init();
  void *in = scanMatrix("float32", {2, 2}, 1, cellCode);
  void *out = scanMatrix("float32", {2, 2}, 1, nullptr);
  // One condition is broken at a time: first the type differs from the matrices, then the mode
  // isn't 3, then the input is no matrix.
  void *s = newScanwrap("char", 1, {3, 3});
  EXPECT_NE((t_zel_err)(t_ptr_int)rvx_object_method(s, gensym("matrix_calc"), in, out), KERR_NONE);
  rvx_attr_setsym(s, gensym("type"), gensym("float32"));
  rvx_attr_setlong(s, gensym("mode"), 0);
  EXPECT_NE((t_zel_err)(t_ptr_int)rvx_object_method(s, gensym("matrix_calc"), in, out), KERR_NONE);
  rvx_attr_setlong(s, gensym("mode"), 3);
  EXPECT_NE((t_zel_err)(t_ptr_int)rvx_object_method(s, gensym("matrix_calc"), s, out), KERR_NONE);
  // The refusals left the output as it was.
  t_rvx_matrix_info info;
  rvx_object_method(out, gensym("getinfo"), &info);
  EXPECT_EQ(info.dim[0], 2);
  // The same objects succeed once the settings fit, which shows that the earlier calls failed for
  // the broken condition alone.
  EXPECT_EQ((t_zel_err)(t_ptr_int)rvx_object_method(s, gensym("matrix_calc"), in, out), KERR_NONE);
  rvx_object_method(out, gensym("getinfo"), &info);
  EXPECT_EQ(info.dim[0], 3);
  rvx_object_free(s);
  rvx_object_free(out);
  rvx_object_free(in);
}

}  // namespace
