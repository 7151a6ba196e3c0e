// Faces as triangles: the tessellator under both winding rules, a glyph
// "O" of the font source meshed as a ring, what a mesh hands its target
// and writes into its chunk, and undefined vertices written as zeros.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/gl_geometry_internal.h"
#include "engine/objects/tess/tessellator.h"
#include "engine/objects/text/FTVectoriser.h"
#include "tests/engine/objects/text/font_testing.h"
#include "tests/support/test_console.h"

namespace {

using vek::FTVectoriser;
using vek::tess::Mesh;
using vek::tess::Tessellator;
using vek::tess::Winding;

// Half the cross product of two edges, taken without its sign, so the winding does not matter:
// (0,0), (10,0), (0,10) gives 100 / 2 = 50. Only x and y are read, so it serves vertices of 3
// floats as well as of 8.
double triangleArea(const float *a, const float *b, const float *c) {
  return std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2;
}

// Adds the areas without signs, so triangles that overlap or cover a hole make the sum too large
// instead of cancelling out. An element numbers a vertex of three floats, hence the factor 3.
double meshArea(const Mesh &m) {
  double sum = 0;
  for (size_t t = 0; t < m.triangleCount(); ++t)
    sum += triangleArea(&m.vertices[3 * m.elements[3 * t]], &m.vertices[3 * m.elements[3 * t + 1]],
                        &m.vertices[3 * m.elements[3 * t + 2]]);
  return sum;
}

struct ChunkVertices {
  std::vector<float> floats;  // 8 a vertex
  size_t count() const { return floats.size() / 8; }
  const float *at(size_t i) const { return &floats[8 * i]; }
};

// Copies the vertices out, so the result stays usable after the chunk is deleted. The step from
// one vertex to the next is the matrix's own stride, not an assumed 32 bytes.
ChunkVertices readChunk(t_rvx_glchunk *chunk) {
  ChunkVertices out;
  char *data = nullptr;
  object_method(chunk->m_vertex, _rvx_sym_getdata, &data);
  t_rvx_matrix_info info;
  object_method(chunk->m_vertex, _rvx_sym_getinfo, &info);
  for (long i = 0; i < info.dim[0]; ++i) {
    const float *v = reinterpret_cast<const float *>(data + i * info.dimstride[0]);
    out.floats.insert(out.floats.end(), v, v + 8);
  }
  return out;
}

// A chunk has no indices: each three vertices in a row are one triangle. Testing i + 2 against the
// count leaves out an incomplete last triangle and is right for an empty chunk too, where count()
// - 2 would wrap round.
double chunkArea(const ChunkVertices &v) {
  double sum = 0;
  for (size_t i = 0; i + 2 < v.count(); i += 3) sum += triangleArea(v.at(i), v.at(i + 1), v.at(i + 2));
  return sum;
}

// The outer square covers 100 and the inner 25, so a hole leaves 75. Inside the inner square the
// winding number is 2 when both run the same way, which is even but not zero, and 0 when they run
// against each other. So the two rules differ only for the same winding.
TEST(Tessellator, WindingRulesOverASquareWithASquareInside) {
  const float outer[] = {0, 0, 10, 0, 10, 10, 0, 10};
  const float same[] = {3, 3, 8, 3, 8, 8, 3, 8};
  const float reversed[] = {3, 3, 3, 8, 8, 8, 8, 3};
  struct Case {
    const char *what;
    const float *inner;
    Winding rule;
    double area;
  };
  const Case cases[] = {
      {"odd, same winding: a hole", same, Winding::Odd, 75},
      {"odd, opposite winding: a hole", reversed, Winding::Odd, 75},
      {"nonzero, same winding: filled", same, Winding::NonZero, 100},
      {"nonzero, opposite winding: a hole", reversed, Winding::NonZero, 75},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Tessellator t;
    t.addContour(outer, 4);
    t.addContour(c.inner, 4);
    Mesh m;
    ASSERT_TRUE(t.tessellate(c.rule, 1, m));
    // All eight contour points have to be there; the tessellator may add more of its own.
    EXPECT_GE(m.vertexCount(), 8u);
    EXPECT_NEAR(meshArea(m), c.area, 1e-3);
    for (int i : m.elements) EXPECT_LT((size_t)i, m.vertexCount());
    // The contours' points keep their numbers.
    EXPECT_EQ(m.vertices[3 * 1], 10);
    EXPECT_EQ(m.vertices[3 * 1 + 1], 0);
  }
  Mesh empty;
  // No contours at all is a success with an empty mesh, not an error.
  EXPECT_TRUE(Tessellator().tessellate(Winding::NonZero, 1, empty));
  EXPECT_EQ(empty.triangleCount(), 0u);
}

class Meshes : public ::testing::Test {
 protected:
  void SetUp() override {
    fonttest::startFonts();
    ASSERT_TRUE(zel::test::faceInstalled("Liberation Sans"));
    target_ = fonttest::makeTarget("3d");
    ASSERT_EQ(vek::FT_New_Face(nullptr, "Liberation Sans", 0, &face_, &target_->ob), 0);
    vek::FT_Set_Char_Size(face_, 0, 1, 72, 72);
  }
  void TearDown() override {
    // The face was opened for the target, so it is closed while the target still exists; the
    // global pointer is cleared before the target is freed.
    vek::FT_Done_Face(face_);
    vek::setFontTarget(nullptr);
    object_free(target_);
  }
  // The shoelace sum over the contour's edges. The modulo joins the last point to the first, which
  // closes the contour, and fabs drops its direction.
  double contourArea(const vek::FTContour &c) {
    double a = 0;
    for (size_t i = 0; i < c.PointCount(); ++i) {
      const vek::FTPoint &p = c.Point(i), &q = c.Point((i + 1) % c.PointCount());
      a += p.X() * q.Y() - q.X() * p.Y();
    }
    return std::fabs(a / 2);
  }
  fonttest::Target *target_ = nullptr;
  vek::FT_Face face_ = nullptr;
};

TEST_F(Meshes, AnOIsARingUnderTheNonzeroRule) {
  vek::FT_Load_Glyph(face_, 'O', 0);
  FTVectoriser v(face_->glyph);
  ASSERT_EQ(v.ContourCount(), 2u);
  v.MakeMesh(&target_->ob, 1, 0, 0, 0);
  t_rvx_glchunk *chunk = v.MeshChunk();
  ASSERT_NE(chunk, nullptr);
  const double a0 = contourArea(*v.Contour(0)), a1 = contourArea(*v.Contour(1));
  // The difference without its sign, so it does not matter which of the two contours is the outer
  // one.
  const double ring = std::fabs(a0 - a1);
  ASSERT_GT(ring, 0.05);
  EXPECT_NEAR(chunkArea(readChunk(chunk)), ring, ring * 1e-3) << "the hole has no triangle";
  // The test deletes the chunk that MeshChunk answers, here and in the test below.
  rvx_glchunk_delete(chunk);
}

TEST_F(Meshes, AMeshGoesToTheTargetAndIntoItsChunk) {
  vek::FT_Load_Glyph(face_, 'L', 0);
  FTVectoriser v(face_->glyph);
  v.MakeMesh(&target_->ob, -1, -0.5f, 2, 0.01f);
  EXPECT_EQ(target_->geometryCalls, 1);
  EXPECT_EQ(target_->normalZ, -1);
  ASSERT_GT(target_->indexBytes, 0);
  // A position is three floats and a triangle three 4-byte indices, 12 bytes each, so a remainder
  // would mean a torn vertex or triangle.
  EXPECT_EQ(target_->vertexBytes % 12, 0);
  EXPECT_EQ(target_->indexBytes % 12, 0);
  t_rvx_glchunk *chunk = v.MeshChunk();
  ASSERT_NE(chunk, nullptr);
  const ChunkVertices c = readChunk(chunk);
  // The target gets shared vertices with indices, the chunk gets them written out: 24 index bytes
  // are 2 triangles and so 6 vertices.
  EXPECT_EQ(c.count(), (size_t)target_->indexBytes / 12 * 3) << "three vertices a triangle";
  for (size_t i = 0; i < c.count(); ++i) {
    const float *p = c.at(i);
    // The layout of a vertex: the position with the given z, then x and y again as texture
    // coordinates, then a normal along z with the given sign.
    EXPECT_EQ(p[2], -0.5f);
    EXPECT_EQ(p[3], p[0]);
    EXPECT_EQ(p[4], p[1]);
    EXPECT_EQ(p[5], 0);
    EXPECT_EQ(p[6], 0);
    EXPECT_EQ(p[7], -1);
  }
  // The back face is the points moved by the outset, not the points.
  FTVectoriser plain(face_->glyph);
  plain.MakeMesh(&target_->ob, -1, 0, 0, 0);
  // The same glyph with the last two arguments at zero has to cover another area, which shows that
  // they reach the chunk's points.
  EXPECT_GT(std::fabs(chunkArea(c) - chunkArea(readChunk(plain.MeshChunk()))), 1e-3);
  rvx_glchunk_delete(plain.MeshChunk());
  rvx_glchunk_delete(chunk);
}

TEST_F(Meshes, AGlyphWithoutContoursMakesNoChunk) {
  // The console is made before MakeMesh so that it catches the message. Nothing is handed over, so
  // indexBytes keeps the 0 of a fresh target.
  zel::test::TestConsole console;
  vek::FT_Load_Glyph(face_, ' ', 0);
  FTVectoriser v(face_->glyph);
  v.MakeMesh(&target_->ob, 1, 0, 0, 0);
  EXPECT_EQ(v.MeshChunk(), nullptr);
  EXPECT_EQ(target_->indexBytes, 0);
  bool said = false;
  for (const auto &l : console.lines()) said |= l.text == "rvx.gl.text3d: couldn't make chunk";
  EXPECT_TRUE(said);
}

TEST(MeshChunk, UndefinedVerticesAreSaidAndWrittenAsZeros) {
  fonttest::startFonts();
  zel::test::TestConsole console;
  Mesh m;
  m.vertices = {1, 2, 0, 3, 4, 0, 5, 6, 0};
  m.elements = {0, -1, 2};
  // Ten floats are set aside for each vertex though only eight are written. The 99s show whether
  // the two between are left alone.
  std::vector<float> out(3 * 10, 99.0f);
  FTVectoriser::WriteTriangles(out.data(), 10, m, 0.25f, 1);
  const std::vector<float> first = {1, 2, 0.25f, 1, 2, 0, 0, 1};
  // The undefined vertex loses its z of 0.25 as well, but keeps its normal, so the three vertices
  // of the triangle stay complete.
  const std::vector<float> second = {0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 8), first);
  EXPECT_EQ(std::vector<float>(out.begin() + 10, out.begin() + 18), second);
  EXPECT_EQ(out[8], 99.0f) << "nothing written between the strides";
  int said = 0;
  for (const auto &l : console.lines()) said += l.text == "rvx.gl.text3d: undefined polygon";
  EXPECT_EQ(said, 1);
}

}  // namespace
