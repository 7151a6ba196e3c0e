/*
 * Checks the rvx_matrix object: how a layout turns into strides and a size, which layouts it
 * refuses, how cells are copied and converted, and how its lock holds back a free. A test
 * describes a layout with info2d, creates the matrix with newMatrix, then reads the outcome
 * through infoOf and dataOf. Cell addresses must be worked out from the strides in the info,
 * because rows may be padded. Changing the layout can change both strides and data, so they are
 * read again afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "tests/frameworks/RuvexAPI/rvx_testing.h"

namespace {

// Starts from the defaults so that fields not set here hold sensible values, then describes a
// two-dimensional layout. Strides and size are left to rvx_matrix_info_calcsize or to the matrix.
t_rvx_matrix_info info2d(const char *type, long w, long h, long planes, long flags = 0) {
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.type = gensym(type);
  info.dimcount = 2;
  info.dim[0] = w, info.dim[1] = h;
  info.planecount = planes;
  info.flags = flags;
  return info;
}

void *newMatrix(const t_rvx_matrix_info &info) {
  return rvx_object_new(gensym("rvx_matrix"), const_cast<t_rvx_matrix_info *>(&info));
}

t_rvx_matrix_info infoOf(void *m) {
  t_rvx_matrix_info info = {};
  rvx_object_method(m, gensym("getinfo"), &info);
  return info;
}

char *dataOf(void *m) {
  // Starts as null so that a matrix that hands out no data can be told apart.
  char *data = nullptr;
  rvx_object_method(m, gensym("getdata"), &data);
  return data;
}

}  // namespace

TEST(RvxMatrix, SetinfoOfAFloatMatrixGivesRowsAndSize) {
  void *m = newMatrix(info2d("char", 4, 4, 4));
  ASSERT_NE(m, nullptr);
  t_rvx_matrix_info want = info2d("float32", 10, 10, 12);
  EXPECT_EQ((t_zel_err)(t_ptr_int)rvx_object_method(m, gensym("setinfo"), &want), KERR_NONE);
  t_rvx_matrix_info got = infoOf(m);
  // A cell is 12 planes of 4 bytes, 48 in all; ten cells make 480, already a multiple of 16, and
  // ten rows make 4800.
  EXPECT_EQ(got.dimstride[0], 48);
  EXPECT_EQ(got.dimstride[1], 480);
  EXPECT_EQ(got.size, 4800);
  EXPECT_NE(dataOf(m), nullptr);
  EXPECT_EQ(rvx_attr_getsym(m, gensym("type")), gensym("float32"));
  EXPECT_EQ(rvx_attr_getlong(m, gensym("planecount")), 12);
  rvx_object_free(m);
}

TEST(RvxMatrix, RowsArePaddedUnlessPacked) {
  const struct {
    long w, flags, rowstride, size;
  } cases[] = {{3, 0, 16, 48}, {3, RVX_MATRIX_FLAG_PACKED, 3, 9}, {16, 0, 16, 48}, {17, 0, 32, 96}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.w * 100 + c.flags);
    t_rvx_matrix_info info = info2d("char", c.w, 3, 1, c.flags);
    ASSERT_EQ(rvx_matrix_info_calcsize(&info), KERR_NONE);
    EXPECT_EQ(info.dimstride[1], c.rowstride);
    EXPECT_EQ(info.size, c.size);
  }
  void *m = newMatrix(info2d("char", 4, 4, 4));
  t_rvx_matrix_info packed = info2d("char", 3, 3, 1, RVX_MATRIX_FLAG_PACKED);
  rvx_object_method(m, gensym("setinfo"), &packed);  // setinfo keeps the matrix's own flags
  EXPECT_EQ(infoOf(m).dimstride[1], 16);
  // This message takes the flags along with the layout, so the row shrinks from 16 bytes to 3.
  rvx_object_method(m, gensym("setinfo_ex"), &packed);
  EXPECT_EQ(infoOf(m).dimstride[1], 3);
  EXPECT_EQ(infoOf(m).flags, RVX_MATRIX_FLAG_PACKED);
  rvx_object_free(m);
}

TEST(RvxMatrix, RefusedLayoutsLeaveTheMatrixAsItWas) {
  void *m = newMatrix(info2d("float32", 8, 8, 4));
  // Kept to show that a refused layout does not replace the data: the same pointer must come back
  // after each case.
  char *before = dataOf(m);
  const struct {
    long w, h, planes, dimcount;
    const char *type;
  } cases[] = {
      {0, 8, 4, 2, "float32"},          {-5, 8, 4, 2, "float32"},
      {8, 8, 0, 2, "float32"},          {8, 8, 33, 2, "float32"},
      {8, 8, 4, 0, "float32"},          {8, 8, 4, 33, "float32"},
      {8, 8, 4, 2, "nosuchtype"},       {RVX_MATRIX_MAX_DIM + 1, 1, 1, 2, "char"},
      {1L << 20, 1L << 20, 32, 2, "float64"},  // past the byte limit, and a product that would overflow 32 bits
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.w);
    // Sizes and planes go in through the helper, and the dimension count is then overwritten so
    // that 0 and 33 can be tried too.
    t_rvx_matrix_info info = info2d(c.type, c.w, c.h, c.planes);
    info.dimcount = c.dimcount;
    EXPECT_NE((t_zel_err)(t_ptr_int)rvx_object_method(m, gensym("setinfo"), &info), KERR_NONE);
    t_rvx_matrix_info now = infoOf(m);
    EXPECT_EQ(now.dim[0], 8);
    EXPECT_EQ(now.planecount, 4);
    EXPECT_EQ(now.type, gensym("float32"));
    EXPECT_EQ(dataOf(m), before);
  }
  t_atom dims[2];
  atom_setlong(&dims[0], -3);
  atom_setlong(&dims[1], 2);
  // The message's own answer is not checked; what counts is that the width is still 8.
  typedmess(static_cast<t_object *>(m), gensym("dim"), 2, dims);  // a patcher's bad "dim"
  EXPECT_EQ(infoOf(m).dim[0], 8);
  rvx_object_free(m);
}

TEST(RvxMatrix, DimensionsOfManyDimensionsMultiplyWithoutOverflow) {
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.dimcount = 32;
  // 4^32 is 2^64, which wraps to 0 in 64 bits, so a limit checked after multiplying would see an
  // empty matrix. The overflow has to be caught on the way.
  for (long i = 0; i < 32; ++i) info.dim[i] = 4;  // 4^32 cells
  EXPECT_EQ(rvx_matrix_info_calcsize(&info), KERR_GENERIC);
  info.dimcount = 3;
  info.dim[0] = 2, info.dim[1] = 3, info.dim[2] = 5;
  info.planecount = 1;
  info.flags = RVX_MATRIX_FLAG_PACKED;
  ASSERT_EQ(rvx_matrix_info_calcsize(&info), KERR_NONE);
  // A slice is 2 x 3 cells of one byte, so the third stride is 6, and five slices give 30.
  EXPECT_EQ(info.dimstride[2], 6);
  EXPECT_EQ(info.size, 30);
}

TEST(RvxMatrix, FrommatrixConvertsCharToFloatAndAppliesAPlaneMap) {
  void *src = newMatrix(info2d("char", 2, 2, 4));
  unsigned char *s = reinterpret_cast<unsigned char *>(dataOf(src));
  // Two cells of four planes fill 8 bytes but the row is padded to 16, so the second row must be
  // found through the stride.
  long srcrow = infoOf(src).dimstride[1];
  for (long y = 0; y < 2; ++y)
    for (long x = 0; x < 2; ++x)
      for (long p = 0; p < 4; ++p) s[y * srcrow + x * 4 + p] = (unsigned char)(p * 85);  // 0, 85, 170, 255
  void *dst = newMatrix(info2d("float32", 2, 2, 4));
  ASSERT_EQ((t_zel_err)(t_ptr_int)rvx_object_method(dst, gensym("frommatrix"), src, nullptr), KERR_NONE);
  float *d = reinterpret_cast<float *>(dataOf(dst));
  EXPECT_FLOAT_EQ(d[0], 0.f);
  EXPECT_FLOAT_EQ(d[1], 85.f / 255.f);
  EXPECT_FLOAT_EQ(d[3], 1.f);
  // The index is the destination plane and the value is the source plane: planes 0 and 1 both take
  // source plane 3, which is 255 and becomes 1.0, and plane 2 takes source plane 0.
  long map[4] = {3, 3, 0, 9};  // plane 9 is not in the source: left as it was
  // Removes the values of the first copy so they can't pass for the mapped ones; -1 then marks the
  // plane that must not be written.
  rvx_object_method(dst, gensym("clear"));
  d[3] = -1.f;
  rvx_object_method(dst, gensym("frommatrix"), src, map);
  EXPECT_FLOAT_EQ(d[0], 1.f);
  EXPECT_FLOAT_EQ(d[1], 1.f);
  EXPECT_FLOAT_EQ(d[2], 0.f);
  EXPECT_FLOAT_EQ(d[3], -1.f);
  rvx_object_free(src);
  rvx_object_free(dst);
}

TEST(RvxMatrix, FrommatrixCopiesOnlyTheOverlap) {
  void *src = newMatrix(info2d("char", 2, 2, 1, RVX_MATRIX_FLAG_PACKED));
  // Packed, so the four cells are exactly four bytes.
  std::memset(dataOf(src), 200, 4);
  t_rvx_matrix_info three;
  rvx_matrix_info_default(&three);
  three.dimcount = 3;
  three.dim[0] = 4, three.dim[1] = 4, three.dim[2] = 2;
  three.planecount = 1;
  three.flags = RVX_MATRIX_FLAG_PACKED;
  void *dst = newMatrix(three);
  ASSERT_NE(dst, nullptr);
  rvx_object_method(dst, gensym("frommatrix"), src, nullptr);
  auto *d = reinterpret_cast<unsigned char *>(dataOf(dst));
  long copied = 0;
  // The destination is 4 x 4 x 2 packed bytes. Counting over all 32 also catches copies that land
  // in the wrong place.
  for (long i = 0; i < 32; ++i) copied += d[i] == 200;
  EXPECT_EQ(copied, 4);  // 2 x 2 cells of the first slice
  EXPECT_EQ(d[0], 200);
  // Index 5 is row 1, column 1, the last cell copied; index 2 is just right of the overlap and 16
  // starts the second slice. Both must still hold the zero a new matrix starts with.
  EXPECT_EQ(d[5], 200);
  EXPECT_EQ(d[2], 0);
  EXPECT_EQ(d[16], 0);
  rvx_object_free(src);
  rvx_object_free(dst);
}

TEST(RvxMatrix, LockAnswersThePreviousState) {
  void *m = newMatrix(info2d("char", 2, 2, 1));
  // Locking answers 0 when the matrix was free and 1 when it was already locked, so a caller can
  // tell whether the lock was in place before.
  EXPECT_EQ((long)(t_ptr_int)rvx_object_method(m, gensym("lock"), (void *)1), 0);
  EXPECT_EQ((long)(t_ptr_int)rvx_object_method(m, gensym("lock"), (void *)1), 1);
  EXPECT_EQ((long)(t_ptr_int)rvx_object_method(m, gensym("lock"), (void *)0), 1);
  EXPECT_EQ((long)(t_ptr_int)rvx_object_method(m, gensym("lock"), (void *)0), 0);
  rvx_object_free(m);
}

TEST(RvxMatrix, RegisteredByNameAndWrapperAnswersItsMatrix) {
  void *m = newMatrix(info2d("long", 3, 3, 1));
  t_symbol *name = gensym("rvxtest_matrix_a");
  EXPECT_EQ(rvx_object_register(m, name), m);
  EXPECT_EQ(rvx_object_findregistered(name), m);
  rvx_object_free(m);
  t_rvx_matrix_info info = info2d("float64", 5, 2, 3);
  void *w = rvx_object_new(gensym("rvx_matrix_wrapper"), &info);
  ASSERT_NE(w, nullptr);
  // The inner matrix belongs to the wrapper, so the test frees the wrapper alone.
  void *inner = rvx_object_method(w, gensym("getmatrix"));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(rvx_object_classname(inner), gensym("rvx_matrix"));
  EXPECT_EQ(infoOf(inner).dim[0], 5);
  EXPECT_EQ(infoOf(inner).type, gensym("float64"));
  rvx_object_free(w);
}

TEST(RvxMatrix, InfoHelpers) {
  t_rvx_matrix_info a = info2d("char", 4, 3, 4), b = info2d("char", 4, 3, 4), c = info2d("float32", 7, 2, 1);
  rvx_matrix_info_calcsize(&a);
  rvx_matrix_info_calcsize(&b);
  EXPECT_EQ(rvx_matrix_info_equal_matrix_structure(&a, &b), 1);
  EXPECT_EQ(rvx_matrix_info_equal_matrix_structure(&a, &c), 0);
  // Takes the dimensions of a and keeps the type and planes of c. The size is worked out again as
  // well: 4 bytes x 4 x 3 = 48, although calcsize was never called on c.
  EXPECT_EQ(rvx_matrix_info_uniform_dim(&a, &c), KERR_NONE);
  EXPECT_EQ(c.dim[0], 4);
  EXPECT_EQ(c.dim[1], 3);
  EXPECT_EQ(c.type, gensym("float32"));
  EXPECT_EQ(c.size, 4 * 4 * 3);
}

namespace {

t_zel_err typedOn(void *m, const char *sel, std::initializer_list<double> values) {
  std::vector<t_atom> atoms;
  for (double v : values) {
    t_atom a;
    // Whole numbers go as integer atoms and the rest as floats, as in a typed message. So -2
    // reaches a float matrix as an integer and must be converted there.
    if (v == (double)(long)v)
      atom_setlong(&a, (long)v);
    else
      atom_setfloat(&a, v);
    atoms.push_back(a);
  }
  t_atom result = {};
  return rvx_object_method_typed(m, gensym(sel), (long)atoms.size(), atoms.data(), &result);
}

// For float32 matrices, as a plane is taken to be 4 bytes. The info is read on each call, so the
// address stays right after a change of layout.
float cellOf(void *m, long x, long y, long p) {
  t_rvx_matrix_info info = infoOf(m);
  return *reinterpret_cast<float *>(dataOf(m) + y * info.dimstride[1] + x * info.dimstride[0] + p * 4);
}

}  // namespace

TEST(RvxMatrix, FillplaneFillsOnePlaneAndRefusesPlanesOutside) {
  void *m = newMatrix(info2d("float32", 3, 2, 3));
  const struct {
    double plane, value;
    // The matrix has planes 0 to 2, so 3 is the first past the end and -1 lies before the start.
    t_zel_err err;
  } cases[] = {{1, 0.5, KERR_NONE}, {2, -2, KERR_NONE}, {3, 9, RVX_ERR_EROR}, {-1, 9, RVX_ERR_EROR}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.plane);
    EXPECT_EQ(typedOn(m, "fillplane", {c.plane, c.value}), c.err);
  }
  for (long y = 0; y < 2; ++y)
    for (long x = 0; x < 3; ++x) {
      // Plane 0 was never filled and keeps its starting zero, which shows that the fills and the
      // refused calls did not spill over.
      EXPECT_EQ(cellOf(m, x, y, 0), 0.f);
      EXPECT_EQ(cellOf(m, x, y, 1), 0.5f);
      EXPECT_EQ(cellOf(m, x, y, 2), -2.f);
    }
  EXPECT_EQ(typedOn(m, "fillplane", {1}), RVX_ERR_EROR);  // no value
  void *c = newMatrix(info2d("char", 2, 2, 4));
  EXPECT_EQ(typedOn(c, "fillplane", {0, 255}), KERR_NONE);
  // Byte 4 is plane 0 of the second cell and byte 5 its plane 1: the fill steps by whole cells.
  EXPECT_EQ((unsigned char)dataOf(c)[4], 255);
  EXPECT_EQ((unsigned char)dataOf(c)[5], 0);
  rvx_object_free(c);
  rvx_object_free(m);
}

TEST(RvxMatrix, DimKeepsTheCommonRegionAndRefusesBadSizes) {
  void *m = newMatrix(info2d("float32", 4, 4, 1));
  float *d = reinterpret_cast<float *>(dataOf(m));
  // The stride is in bytes, while d counts floats.
  long row = infoOf(m).dimstride[1] / 4;
  for (long y = 0; y < 4; ++y)
    for (long x = 0; x < 4; ++x) d[y * row + x] = (float)(y * 10 + x + 1);
  // The row grows from 16 bytes to 24 padded to 32, so the kept cells must move row by row. Row 1,
  // column 3 still reads 14, and columns 4 and 5 read 0.
  EXPECT_EQ(typedOn(m, "dim", {6, 2}), KERR_NONE);
  t_rvx_matrix_info info = infoOf(m);
  EXPECT_EQ(info.dim[0], 6);
  EXPECT_EQ(info.dim[1], 2);
  for (long y = 0; y < 2; ++y)
    for (long x = 0; x < 6; ++x) EXPECT_EQ(cellOf(m, x, y, 0), x < 4 ? (float)(y * 10 + x + 1) : 0.f);
  char *before = dataOf(m);
  const std::initializer_list<double> bad[] = {{0, 2}, {6, -1}, {(double)RVX_MATRIX_MAX_DIM + 1, 1}};
  for (const auto &b : bad) {
    std::vector<t_atom_long> dims;
    for (double v : b) dims.push_back((t_atom_long)v);
    // The same bad size goes in by two ways, as an attribute and as a message. The attribute must
    // answer an error, and after both the size and the data pointer must be unchanged.
    EXPECT_EQ(rvx_attr_setlong_array(m, gensym("dim"), (long)dims.size(), dims.data()), RVX_ERR_EROR);
    typedOn(m, "dim", b);  // as a patcher sends it
    EXPECT_EQ(infoOf(m).dim[0], 6);
    EXPECT_EQ(dataOf(m), before);
  }
  rvx_object_free(m);
}

TEST(RvxMatrix, FrommatrixConvertsCharAndFloatBothWays) {
  // Char 0 to 255 stands for 0.0 to 1.0. Floats outside that range are clamped, so 1.5 gives 255
  // and -0.5 gives 0; inside it they are rounded, so 0.5 gives 127.5 and then 128. For float64, 51
  // / 255 is 0.2.
  const struct {
    const char *from, *to;
    double in, out;
  } cases[] = {{"char", "float32", 255, 1.0}, {"char", "float32", 0, 0.0},  {"float32", "char", 1.5, 255},
               {"float32", "char", -0.5, 0},  {"float32", "char", 0.5, 128}, {"char", "float64", 51, 0.2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.from) + ">" + c.to);
    void *src = newMatrix(info2d(c.from, 1, 1, 1));
    void *dst = newMatrix(info2d(c.to, 1, 1, 1));
    if (std::string(c.from) == "char")
      *reinterpret_cast<unsigned char *>(dataOf(src)) = (unsigned char)c.in;
    else
      *reinterpret_cast<float *>(dataOf(src)) = (float)c.in;
    ASSERT_EQ((t_zel_err)(t_ptr_int)rvx_object_method(dst, gensym("frommatrix"), src, nullptr), KERR_NONE);
    double got = std::string(c.to) == "char"      ? *reinterpret_cast<unsigned char *>(dataOf(dst))
                 : std::string(c.to) == "float32" ? *reinterpret_cast<float *>(dataOf(dst))
                                                  : *reinterpret_cast<double *>(dataOf(dst));
    EXPECT_NEAR(got, c.out, 1e-6);
    rvx_object_free(src);
    rvx_object_free(dst);
  }
}

TEST(RvxMatrix, ClassTestAnswersOneForMatricesOnly) {
  void *m = newMatrix(info2d("char", 2, 2, 1));
  void *node = rvx_object_new(gensym("rvx_anim_node"));
  void *list = rvx_object_new(gensym("rvx_linklist"));
  const struct {
    void *ob;
    long answer;
  } cases[] = {{m, 1}, {node, 0}, {list, 0}};
  // Objects of two other classes answer 0, so the message can be used to tell whether an object is
  // a matrix.
  for (const auto &c : cases) EXPECT_EQ((long)(t_ptr_int)rvx_object_method(c.ob, gensym("class_rvx_matrix")), c.answer);
  rvx_object_free(list);
  rvx_object_free(node);
  rvx_object_free(m);
}

TEST(RvxMatrix, FreeingWaitsForTheThreadHoldingTheLock) {
  void *m = newMatrix(info2d("char", 64, 64, 4));
  std::atomic<bool> locked{false}, released{false}, freed{false};
  std::thread reader([&] {
    rvx_object_method(m, gensym("lock"), (void *)1);
    // Set after the lock is taken, so the main thread starts its free while the lock is held.
    locked = true;
    char *data = dataOf(m);
    // Gives the main thread time to enter the free and wait there.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Volatile keeps the compiler from dropping reads whose sum is never used.
    volatile char sum = 0;
    // A row is 64 x 4 = 256 bytes and needs no padding, so this runs over the whole matrix.
    for (long i = 0; i < 64 * 64 * 4; ++i) sum = sum + data[i];  // still ours to read
    EXPECT_FALSE(freed.load());
    // Set before unlocking: once the free gets past the lock, the main thread must find this true.
    released = true;
    rvx_object_method(m, gensym("lock"), (void *)0);
  });
  while (!locked) std::this_thread::yield();
  rvx_object_free(m);
  freed = true;
  EXPECT_TRUE(released.load());
  reader.join();
}
