// What a geometry computes over its own vertex data: normals of grids,
// indexed triangles and plain lists, tangents (welded or not), the bounds
// of its positions and its data written back as a geometry matrix. The
// results are read back from the GL buffers they were uploaded to, and
// from the output matrix.
#include <cmath>
#include <cstring>

#include "engine/core/gl_geometry_internal.h"
#include "tests/engine/core/gl_geometry_testing.h"

namespace {

using vek::test::floatCell;
using vek::test::floatMatrix;

// Three packed floats, 12 bytes. The helpers rely on that layout: they pass &v[0].x as a plain
// float array and copy elements in by 12 bytes.
struct V {
  float x, y, z;
};

// Slots in the geometry's buffer list, not attribute tags: colour sits in slot 3 but is given with
// tag 5 in giveColors.
constexpr long kPosition = 0, kTexcoord = 1, kNormal = 2, kColor = 3, kTangent = 4;

class GeometryData : public vek::test::GeometryTest {
 protected:
  // The view's elements as GL holds them after an upload.
  std::vector<V> uploaded(long slot) {
    t_rvx_gl_buffer_view *v = rvx_gl_buffer_list_get_view(geometry_->list, slot);
    if (!v) return {};
    t_rvx_gl_buffer *b = rvx_gl_buffer_from_view(v);
    if (!b) return {};
    // glGetBufferSubData reads whatever is bound to the target, so the buffer must be bound first.
    rvx_gl_buffer_bind(b);
    std::vector<char> bytes((size_t)b->data.size);
    glGetBufferSubData((GLenum)b->target, 0, (GLsizeiptr)bytes.size(), bytes.data());
    std::vector<V> out;
    // Steps by the view's own offset and stride, so it reads separate and interleaved buffers
    // alike. The at + 12 test drops an element cut off by the end: 72 bytes at stride 12 give 6
    // elements.
    for (int64_t at = v->offset; at + 12 <= (int64_t)bytes.size(); at += v->stride) {
      V e;
      std::memcpy(&e, bytes.data() + at, 12);
      out.push_back(e);
    }
    return out;
  }
  // Positions (and texture coordinates, normals) as separate buffers.
  void give(const std::vector<V> &p, const std::vector<float> &t = {}, const std::vector<V> &n = {}) {
    // The copies give the call arrays that are not const. p must not be empty, since the address
    // of its first element is taken; empty t or n are passed as null, which leaves their slots
    // without a view.
    std::vector<V> pp = p, nn = n;
    std::vector<float> tt = t;
    rvx_gl_geometry_build_from_data(geometry_, (long)p.size(), &pp[0].x, tt.empty() ? nullptr : tt.data(),
                                    nn.empty() ? nullptr : &nn[0].x);
  }
  void giveColors(const std::vector<float> &values, int components) {
    std::vector<float> v = values;
    // A list ended by 0: the colour attribute, then its type, 23 for four components and 22 for
    // three.
    const int32_t tags[] = {5, components == 4 ? 23 : 22, 0};
    t_rvx_gl_buffer_data r{};
    rvx_gl_buffer_data_create_tagged(&r, tags, (int64_t)v.size() * 4, v.data());
    t_rvx_gl_buffer_data *rp = &r;
    rvx_gl_geometry_setdata(geometry_, 1, &rp);
    // The record and v are gone when this helper returns, and the tests read the colours later, so
    // they depend on the geometry holding its own copy.
    rvx_gl_buffer_data_destroy_tagged(&r);
  }
  void giveIndices(const std::vector<long> &values) {
    // The indices pass through float on their way into the long matrix, which is exact for the
    // small values used here. A failing ASSERT below ends only this helper, not the test that
    // called it.
    t_object *m = floatMatrix(1, (long)values.size(), 0, [&](long c, long) { return (float)values[(size_t)c]; },
                              false, gensym("long"));
    ASSERT_EQ(rvx_gl_geometry_index_matrix(geometry_, m), KERR_NONE);
    object_free(m);
  }
  // A second call writes the geometry into the same matrix again. Tests use this by filling the
  // matrix between two calls to see which planes and cells are written.
  t_object *output() { return static_cast<t_object *>(object_method(rvx_gl_geometry_tomatrix(geometry_), gensym("getmatrix"))); }
};

void expectNear(const V &got, const V &want, const char *what, long i) {
  EXPECT_NEAR(got.x, want.x, 1e-5) << what << " " << i;
  EXPECT_NEAR(got.y, want.y, 1e-5) << what << " " << i;
  EXPECT_NEAR(got.z, want.z, 1e-5) << what << " " << i;
}

// Planes from to (not including) to of every cell of a one-dimensional
// float matrix get the value.
void fill(t_object *m, long from, long to, float value) {
  // dimstride counts bytes, so the offset is added to the char pointer before the cast. The upper
  // plane is excluded: 8 to 12 writes planes 8, 9, 10 and 11.
  const t_rvx_matrix_info info = vek::test::infoOf(m);
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  for (long i = 0; i < info.dim[0]; ++i)
    for (long p = from; p < to; ++p) reinterpret_cast<float *>(data + i * info.dimstride[0])[p] = value;
}

float length(const V &v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

TEST_F(GeometryData, AFlatTriangleGridGetsTheSameNormalEverywhereIncludingTheWrappedEdges) {
  t_object *m = floatMatrix(3, 3, 3, [](long c, long p) { return p == 0 ? (float)(c % 3) : p == 1 ? (float)(c / 3) : 0.f; });
  ASSERT_EQ(rvx_gl_geometry_rvx_matrix(geometry_, m, 0), KERR_NONE);
  object_free(m);
  ASSERT_EQ(rvx_gl_geometry_make_triangle_grid(geometry_, 3, 3), KERR_NONE);
  ASSERT_EQ(object_method(geometry_, gensym("calc_normals")), nullptr);
  const std::vector<V> n = uploaded(kNormal);
  ASSERT_EQ(n.size(), 9u);
  // The normal points to -z because of the grid's winding. The first triangle joins vertices 0, 3
  // and 1, at (0,0), (0,1) and (1,0), and the cross product of its edges (0,1,0) and (1,0,0) is
  // (0,0,-1).
  for (long i = 0; i < 9; ++i) expectNear(n[(size_t)i], {0, 0, -1}, "vertex", i);
  EXPECT_EQ(geometry_->dirty, 1);
}

TEST_F(GeometryData, AGridOfWidthOrHeightOneGetsNoNormals) {
  for (long w : {1L, 3L}) {
    // A fresh geometry per pass, so a normal view from the pass before cannot be taken for this
    // one's result.
    rvx_gl_geometry_free(geometry_);
    geometry_ = rvx_gl_geometry_new();
    const long h = w == 1 ? 3 : 1;
    give({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}});
    // The grid fields are set by hand because the grid calls make no grid of this shape, and the
    // check inside calc_normals would not be reached through them. Both 1 x 3 and 3 x 1 match the
    // three positions given.
    geometry_->grid_kind = RVX_GL_GRID_QUAD;
    geometry_->grid_width = w;
    geometry_->grid_height = h;
    rvx_gl_geometry_calc_normals(geometry_);
    EXPECT_EQ(rvx_gl_buffer_list_get_view(geometry_->list, kNormal), nullptr) << w << " x " << h;
  }
}

TEST_F(GeometryData, TrianglesAndQuadsWithoutIndicesGetOneNormalPerPrimitive) {
  // Two triangles, one facing +z and one facing +x.
  give({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  rvx_gl_geometry_set_primitive(geometry_, GL_TRIANGLES);
  rvx_gl_geometry_calc_normals(geometry_);
  std::vector<V> n = uploaded(kNormal);
  ASSERT_EQ(n.size(), 6u);
  // Edges (1,0,0) and (0,1,0) give (0,0,1). In the second triangle (0,1,0) and (0,0,1) give
  // (1,0,0), so a normal smoothed over the shared positions would fail both loops.
  for (long i = 0; i < 3; ++i) expectNear(n[(size_t)i], {0, 0, 1}, "triangle 0 vertex", i);
  for (long i = 3; i < 6; ++i) expectNear(n[(size_t)i], {1, 0, 0}, "triangle 1 vertex", i);

  // Two quads: the first in z = 0, the second in y = 0 facing +y.
  give({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
  rvx_gl_geometry_set_primitive(geometry_, GL_QUADS);
  rvx_gl_geometry_calc_normals(geometry_);
  n = uploaded(kNormal);
  ASSERT_EQ(n.size(), 8u);
  for (long i = 0; i < 4; ++i) expectNear(n[(size_t)i], {0, 0, 1}, "quad 0 vertex", i);
  // From the quad's first corner, (0,0,1) crossed with (1,0,1) is (0,1,0).
  for (long i = 4; i < 8; ++i) expectNear(n[(size_t)i], {0, 1, 0}, "quad 1 vertex", i);
}

TEST_F(GeometryData, VerticesAfterTheLastWholeTriangleGetZeroNormals) {
  // As quads every entry is written; as triangles the last two vertices
  // are no whole triangle, and what the quads left there must go.
  give({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
  rvx_gl_geometry_set_primitive(geometry_, GL_QUADS);
  rvx_gl_geometry_calc_normals(geometry_);
  // Eight vertices are two whole triangles and two left over, numbers 6 and 7. The quad pass has
  // just put (0,1,0) there, so an entry that is skipped and not zeroed shows up below.
  rvx_gl_geometry_set_primitive(geometry_, GL_TRIANGLES);
  rvx_gl_geometry_calc_normals(geometry_);
  const std::vector<V> n = uploaded(kNormal);
  ASSERT_EQ(n.size(), 8u);
  for (long i : {6L, 7L}) expectNear(n[(size_t)i], {0, 0, 0}, "left-over vertex", i);
  expectNear(n[0], {0, 0, 1}, "vertex", 0);
}

TEST_F(GeometryData, ADegenerateTriangleGetsAZeroNormal) {
  // The first three points lie on one line, so the cross product is zero. Dividing by its length
  // would give NaN, which fails EXPECT_NEAR. The second triangle shows that its neighbour is not
  // affected.
  give({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  rvx_gl_geometry_calc_normals(geometry_);
  const std::vector<V> n = uploaded(kNormal);
  ASSERT_EQ(n.size(), 6u);
  for (long i = 0; i < 3; ++i) expectNear(n[(size_t)i], {0, 0, 0}, "degenerate vertex", i);
  expectNear(n[3], {0, 0, 1}, "vertex", 3);
}

TEST_F(GeometryData, IndexedTrianglesGetOneSmoothNormalPerVertex) {
  // A cube of 8 corners and 12 outward triangles: each corner's normal
  // points out through its corner, so none lies along an axis as every
  // face normal does.
  std::vector<V> p;
  // Bits 0, 1 and 2 of the corner number choose the sign of x, y and z: corner 5 is (1, -1, 1).
  for (int i = 0; i < 8; ++i) p.push_back({i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f});
  give(p);
  // Two triangles per face, in the order -z, +z, -y, +y, -x, +x. Changing the order of three
  // indices turns that triangle inward and bends the normals of its corners.
  giveIndices({0, 2, 1, 1, 2, 3,  4, 5, 6, 5, 7, 6,  0, 1, 4, 1, 5, 4,
               2, 6, 3, 3, 6, 7,  0, 4, 2, 2, 4, 6,  1, 3, 5, 3, 7, 5});
  rvx_gl_geometry_set_primitive(geometry_, GL_TRIANGLES);
  rvx_gl_geometry_calc_normals(geometry_);
  const std::vector<V> n = uploaded(kNormal);
  ASSERT_EQ(n.size(), 8u) << "one entry per vertex";
  for (long i = 0; i < 8; ++i) {
    const V &c = p[(size_t)i], &v = n[(size_t)i];
    EXPECT_NEAR(length(v), 1.f, 1e-5) << i;
    // Corner components are 1 or -1, so a product above 0.1 means the same sign and not near zero.
    // The bound is loose because corners touch unequal numbers of triangles: corner 1 has two on
    // -z, two on -y and one on +x, and a plain sum (1,-2,-2) normalizes to x = 1/3.
    EXPECT_GT(v.x * c.x, 0.1f) << i;
    EXPECT_GT(v.y * c.y, 0.1f) << i;
    EXPECT_GT(v.z * c.z, 0.1f) << i;
  }
}

TEST_F(GeometryData, NormalsOfAGeometryMatrixGoToASeparateBufferAndDetachTheMatrixNormals) {
  // A triangle in z = 0 whose matrix normals say (9, 9, 9).
  const float k[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // A cell of 12 planes holds position in 0 to 2, texture coordinates in 3 and 4, normal in 5 to 7
  // and colour in 8 to 11.
  t_object *m = floatMatrix(12, 3, 0, [&](long c, long p) { return p < 3 ? k[c][p] : p >= 5 && p <= 7 ? 9.f : 0.f; });
  ASSERT_EQ(rvx_gl_geometry_rvx_matrix(geometry_, m, 0), KERR_NONE);
  object_free(m);
  t_rvx_gl_buffer_view *position = rvx_gl_buffer_list_get_view(geometry_->list, kPosition);
  t_rvx_gl_buffer_view *matrixNormal = rvx_gl_buffer_list_get_view(geometry_->list, kNormal);
  ASSERT_NE(matrixNormal, nullptr);
  // Before the call both views look into the one interleaved buffer made from the matrix.
  ASSERT_EQ(matrixNormal->buffer, position->buffer);
  rvx_gl_geometry_calc_normals(geometry_);
  t_rvx_gl_buffer_view *normal = rvx_gl_buffer_list_get_view(geometry_->list, kNormal);
  ASSERT_NE(normal, nullptr);
  EXPECT_NE(normal->buffer, position->buffer);
  // The old view is detached but still there, which is why the pointer taken before the call can
  // be read here.
  EXPECT_EQ(matrixNormal->attached, 0);
  // Three packed floats, against the 48 bytes of a whole matrix cell.
  EXPECT_EQ(normal->stride, 12);
  const std::vector<V> n = uploaded(kNormal);
  ASSERT_EQ(n.size(), 3u);
  for (long i = 0; i < 3; ++i) expectNear(n[(size_t)i], {0, 0, 1}, "vertex", i);
}

TEST_F(GeometryData, FaceNormalsOnlyForPlainTriangles) {
  struct Case {
    const char *what;
    long primitive;
    bool indexed, grid, computed;
  } cases[] = {{"plain triangles", GL_TRIANGLES, false, false, true},
               {"indexed triangles", GL_TRIANGLES, true, false, false},
               {"a grid", GL_TRIANGLES, false, true, false},
               {"quads", GL_QUADS, false, false, false}};
  for (const Case &c : cases) {
    rvx_gl_geometry_free(geometry_);
    geometry_ = rvx_gl_geometry_new();
    // Four positions suit every case: one quad, a 2 x 2 grid, three valid indices, or one whole
    // triangle with a vertex to spare.
    give({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    if (c.indexed) giveIndices({0, 1, 2});
    if (c.grid) rvx_gl_geometry_make_triangle_grid(geometry_, 2, 2);
    rvx_gl_geometry_set_primitive(geometry_, c.primitive);
    // Building the geometry may set the flag, so it is reset here. The check below then shows that
    // the call sets it even where it computes nothing.
    geometry_->dirty = 0;
    EXPECT_EQ(object_method(geometry_, gensym("calc_face_normals")), nullptr) << c.what;
    EXPECT_EQ(rvx_gl_buffer_list_get_view(geometry_->list, kNormal) != nullptr, c.computed) << c.what;
    EXPECT_EQ(geometry_->dirty, 1) << c.what;
  }
}

TEST_F(GeometryData, AQuadOfTwoTrianglesMappedLikeItsPositionsHasTangentsAlongX) {
  give({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1});
  ASSERT_EQ(object_method(geometry_, gensym("calc_tangents"), (void *)0L), nullptr);
  const std::vector<V> t = uploaded(kTangent);
  ASSERT_EQ(t.size(), 6u);
  // Texture coordinates equal x and y. For the first triangle the edges (1,0,0) and (1,1,0) have
  // texture steps (1,0) and (1,1), the determinant is 1, and 1 * (1,0,0) - 0 * (1,1,0) leaves
  // (1,0,0).
  for (long i = 0; i < 6; ++i) expectNear(t[(size_t)i], {1, 0, 0}, "vertex", i);
  EXPECT_EQ(rvx_gl_buffer_list_get_view(geometry_->list, kTangent)->name, gensym("TANGENT"));
}

TEST_F(GeometryData, AZeroTextureDeterminantGivesAZeroTangent) {
  // All texture coordinates are equal, so the steps and the determinant are 0. A division by it
  // would give NaN or infinity where zeros are expected.
  give({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
  rvx_gl_geometry_calc_tangents(geometry_, 0);
  const std::vector<V> t = uploaded(kTangent);
  ASSERT_EQ(t.size(), 3u);
  for (long i = 0; i < 3; ++i) expectNear(t[(size_t)i], {0, 0, 0}, "vertex", i);
}

TEST_F(GeometryData, TangentsNeedPositionsAndTextureCoordinates) {
  give({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  rvx_gl_geometry_calc_tangents(geometry_, 0);
  // Here no tangent view is made at all, unlike the zero determinant, where the view exists and
  // holds zeros.
  EXPECT_EQ(rvx_gl_buffer_list_get_view(geometry_->list, kTangent), nullptr);
}

TEST_F(GeometryData, IndexedTangentsAreMadeOrthogonalToTheVertexNormals) {
  // Mapped like its positions the quad's tangent is +x; its normals lean
  // toward +x, so the tangent leans away from them.
  const V n = {0.6f, 0, 0.8f};
  give({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 1, 0, 1, 1, 0, 1}, {n, n, n, n});
  giveIndices({0, 1, 2, 0, 2, 3});
  rvx_gl_geometry_calc_tangents(geometry_, 0);
  const std::vector<V> t = uploaded(kTangent);
  ASSERT_EQ(t.size(), 4u);
  for (long i = 0; i < 4; ++i) {
    // The part along the normal is taken away: (1,0,0) - 0.6 * (0.6,0,0.8) = (0.64,0,-0.48), whose
    // length is 0.8, so the unit tangent is (0.8,0,-0.6).
    expectNear(t[(size_t)i], {0.8f, 0, -0.6f}, "vertex", i);
    EXPECT_NEAR(t[(size_t)i].x * n.x + t[(size_t)i].y * n.y + t[(size_t)i].z * n.z, 0.f, 1e-5) << i;
  }
  // The normals themselves stay as given.
  expectNear(uploaded(kNormal)[0], n, "normal", 0);
}

TEST_F(GeometryData, SmoothTangentsWeldOnlyVerticesAtTheSamePosition) {
  // Triangle A's tangent is +x, triangle B's +y; B starts at A's first
  // vertex moved by the offset.
  const float dir[3] = {0.7868678f, 0.31686133f, 0.52956396f};
  // The key in the case names is the projection on dir, which has unit length. An offset of 2e-4 *
  // dir therefore moves the key by 2e-4. The last offset is at right angles to dir: its key stays
  // 0 though it is about 0.0085 away, so comparing keys alone would weld it wrongly.
  struct Case {
    const char *what;
    V offset;
    bool welded;
  } cases[] = {{"the same position", {0, 0, 0}, true},
               {"5e-5 apart", {5e-5f, 0, 0}, true},
               {"2e-4 apart in key", {2e-4f * dir[0], 2e-4f * dir[1], 2e-4f * dir[2]}, false},
               {"the same key but apart", {-dir[1] * 0.01f, dir[0] * 0.01f, 0}, false}};
  for (const Case &c : cases) {
    rvx_gl_geometry_free(geometry_);
    geometry_ = rvx_gl_geometry_new();
    const V o = c.offset;
    // B is A turned by a quarter about z, with the same texture coordinates. Its u direction runs
    // along +y while its face still looks to +z, so a weld mixes tangents only.
    std::vector<V> p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, o, {o.x, o.y + 1, o.z}, {o.x - 1, o.y, o.z}};
    give(p, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
    rvx_gl_geometry_calc_tangents(geometry_, 1);
    const std::vector<V> t = uploaded(kTangent);
    ASSERT_EQ(t.size(), 6u) << c.what;
    const float h = std::sqrt(0.5f);
    if (c.welded) {
      // The sum of (1,0,0) and (0,1,0), normalized, is (h, h, 0); both welded vertices must get
      // it.
      expectNear(t[0], {h, h, 0}, c.what, 0);
      expectNear(t[3], {h, h, 0}, c.what, 3);
    } else {
      expectNear(t[0], {1, 0, 0}, c.what, 0);
      expectNear(t[3], {0, 1, 0}, c.what, 3);
    }
    // A's far vertex stays its own.
    expectNear(t[1], {1, 0, 0}, c.what, 1);
  }
}

TEST_F(GeometryData, BoundsWidenTheCallersValuesOverEveryPosition) {
  give({{0, 1, 2}, {-1, 5, 0}, {3, -2, 1}});
  // Three minima, then three maxima. They start the wrong way round, minima high and maxima low,
  // so that the first position replaces them all.
  float b[6] = {100, 100, 100, -100, -100, -100};
  ASSERT_EQ(object_method(geometry_, gensym("get_bounds"), b), nullptr);
  const float want[6] = {-1, -2, 0, 3, 5, 2};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(b[i], want[i]) << i;
  // The caller's values count too.
  float c[6] = {-10, 0, 0, 0, 0, 10};
  ASSERT_EQ(rvx_gl_geometry_get_bounds(geometry_, c), KERR_NONE);
  // -10 is below every x and 10 above every z, so both stay. The call never resets the values, and
  // a caller who wants only the geometry's bounds must start them off as above.
  EXPECT_FLOAT_EQ(c[0], -10);
  EXPECT_FLOAT_EQ(c[5], 10);
}

TEST_F(GeometryData, BoundsWithoutPositionsAnswerAnErrorAndLeaveTheValues) {
  float b[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(rvx_gl_geometry_get_bounds(geometry_, b), kVekEror);
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(b[i], (float)(i + 1)) << i;
}

TEST_F(GeometryData, AnIndexedGeometryGivesADeindexedMatrixOfOneCellPerIndex) {
  give({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 1, 0, 1, 1, 0, 1});
  giveIndices({0, 1, 2, 0, 2, 3});
  t_object *m = output();
  ASSERT_NE(m, nullptr);
  const t_rvx_matrix_info info = vek::test::infoOf(m);
  EXPECT_EQ(info.dimcount, 1);
  // One cell for each of the 6 indices, not for each of the 4 vertices: cell 3 repeats vertex 0.
  EXPECT_EQ(info.dim[0], 6);
  EXPECT_EQ(info.planecount, 12);
  EXPECT_EQ(info.type, gensym("float32"));
  const long order[6] = {0, 1, 2, 0, 2, 3};
  const float xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (long i = 0; i < 6; ++i) {
    const float *c = floatCell(m, i);
    EXPECT_FLOAT_EQ(c[0], xy[order[i]][0]) << i;
    EXPECT_FLOAT_EQ(c[1], xy[order[i]][1]) << i;
    // Planes 3 and 4 are the texture coordinates, which were given equal to x and y.
    EXPECT_FLOAT_EQ(c[3], xy[order[i]][0]) << i;
    EXPECT_FLOAT_EQ(c[4], xy[order[i]][1]) << i;
  }
}

TEST_F(GeometryData, AGridGivesATwoDimensionalMatrixOfItsSize) {
  t_object *m = floatMatrix(3, 4, 3, [](long c, long p) { return p == 0 ? (float)(c % 4) : p == 1 ? (float)(c / 4) : 0.f; });
  ASSERT_EQ(rvx_gl_geometry_rvx_matrix(geometry_, m, 0), KERR_NONE);
  object_free(m);
  ASSERT_EQ(rvx_gl_geometry_make_quad_grid(geometry_, 4, 3), KERR_NONE);
  EXPECT_EQ(static_cast<t_symbol *>(object_method(geometry_, gensym("get_primitive_sym"))), gensym("quad_grid"));
  t_object *out = output();
  const t_rvx_matrix_info info = vek::test::infoOf(out);
  EXPECT_EQ(info.dimcount, 2);
  EXPECT_EQ(info.dim[0], 4);
  EXPECT_EQ(info.dim[1], 3);
  // The cell of row 2, column 3.
  char *data = nullptr;
  object_method(out, _rvx_sym_getdata, &data);
  // Rows may be padded, so the cell is reached through the byte strides and not by counting cells.
  // It is vertex 2 * 4 + 3 = 11, made above as x = 3, y = 2.
  const float *c = reinterpret_cast<const float *>(data + 2 * info.dimstride[1] + 3 * info.dimstride[0]);
  EXPECT_FLOAT_EQ(c[0], 3);
  EXPECT_FLOAT_EQ(c[1], 2);
}

TEST_F(GeometryData, PlanesWithoutASourceKeepWhatTheMatrixHolds) {
  give({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  t_object *m = output();
  ASSERT_NE(m, nullptr);
  // Planes 8 to 11 are the colour, for which this geometry has no data. The mark has to survive
  // the second output, while the positions are written again.
  fill(m, 8, 12, 7.5f);
  ASSERT_EQ(output(), m);
  for (long i = 0; i < 3; ++i)
    for (long p = 8; p < 12; ++p) EXPECT_FLOAT_EQ(floatCell(m, i)[p], 7.5f) << i << " plane " << p;
  EXPECT_FLOAT_EQ(floatCell(m, 1)[0], 1.f);
}

TEST_F(GeometryData, ThreeComponentColoursPutOneInTheAlphaPlane) {
  give({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  giveColors({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f}, 3);
  t_object *m = output();
  const float *c = floatCell(m, 1);
  EXPECT_FLOAT_EQ(c[8], 0.4f);
  EXPECT_FLOAT_EQ(c[9], 0.5f);
  EXPECT_FLOAT_EQ(c[10], 0.6f);
  // Unlike a colour that is missing altogether, one of three components does write the alpha
  // plane, with 1.
  EXPECT_FLOAT_EQ(c[11], 1.f);
  giveColors({0.1f, 0.2f, 0.3f, 0.25f, 0.4f, 0.5f, 0.6f, 0.5f, 0.7f, 0.8f, 0.9f, 0.75f}, 4);
  // Vertex 2 takes the last four values, so its alpha is 0.75.
  EXPECT_FLOAT_EQ(floatCell(output(), 2)[11], 0.75f);
}

TEST_F(GeometryData, AnIndexPastTheVerticesLeavesItsCellAndPostsOneError) {
  zel::test::TestConsole console;
  give({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  giveIndices({0, 1, 2, 2, 9, 99});
  t_object *m = output();
  ASSERT_EQ(vek::test::infoOf(m).dim[0], 6);
  // Marks the whole matrix, so a cell the next output skips is told from one it writes.
  fill(m, 0, 12, -3.f);
  // Throws away what the first output posted; the list compared below belongs to the second output
  // alone.
  console.take();
  ASSERT_EQ(output(), m);
  EXPECT_FLOAT_EQ(floatCell(m, 3)[0], 0.f);
  EXPECT_FLOAT_EQ(floatCell(m, 3)[1], 1.f);
  for (long cell : {4L, 5L})
    for (long p = 0; p < 12; ++p) EXPECT_FLOAT_EQ(floatCell(m, cell)[p], -3.f) << cell << " plane " << p;
  // 9 and 99 are both too large, but only the first is posted.
  EXPECT_EQ(vek::test::texts(console), std::vector<std::string>{"rvx_gl_geometry: index 9 is past the last of 3 vertices"});
}

TEST_F(GeometryData, PrimitiveNames) {
  const std::pair<long, const char *> names[] = {{GL_POINTS, "points"},       {GL_LINE_STRIP, "line_strip"},
                                                 {GL_TRIANGLES, "triangles"}, {GL_TRIANGLE_FAN, "triangle_fan"},
                                                 {GL_POLYGON, "polygon"},     {GL_LINES_ADJACENCY, ""}};
  // Adjacency set directly has no name. The empty string is right only for this route: quads are
  // drawn in the same mode and keep theirs.
  for (const auto &n : names) {
    rvx_gl_geometry_set_primitive(geometry_, n.first);
    EXPECT_EQ(rvx_gl_geometry_get_primitive_sym(geometry_), gensym(n.second)) << n.second;
  }
}

}  // namespace
