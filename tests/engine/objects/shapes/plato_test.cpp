// The platonic-solid object: its "shape" setter, the triangles it copies
// from the solid tables and the normals it gives them, read back from the
// geometry, and one solid drawn into a 64 x 48 off-screen frame.
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/objects/shapes/plato_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "engine/scene/scenegraph_internal.h"
#include "tests/engine/objects/shapes/gridshape_testing.h"
#include "tests/support/test_console.h"

namespace {

using gridtest::geometryOf;
using gridtest::getText;
using gridtest::send;
using gridtest::setText;
using gridtest::viewsOf;

// Object creation, ownership and naming come from the OwningTest base. This class adds only what
// the solids need before the first one can be made.
class Plato : public gridtest::OwningTest<t_rvx_gl_plato> {
 protected:
  // GL is started before the class is registered. The init is asserted because every test here
  // creates an object of that class by name.
  void SetUp() override {
    vek::test::startGl();
    ASSERT_EQ(rvx_gl_plato_init(), KERR_NONE);
  }
  t_rvx_gl_plato *solid(const char *context = "") { return make("rvx_gl_plato", context); }
};

// These are the coordinates the solid tables use: G is the golden ratio, g is both 1 / G and G -
// 1, and a is the square root of one half. Positions are compared with them exactly, so they must
// keep the same digits as the tables.
constexpr float g = 0.618034f, G = 1.618034f, a = 0.707107f;
// Indexed by shape number minus one. No vertex is shared, so each count is three per triangle: 4,
// 12, 8, 36 and 20 triangles. The dodecahedron's 36 are 12 pentagons of 3 triangles each, giving
// 108 vertices.
const long kVertices[5] = {12, 36, 24, 108, 60};

TEST_F(Plato, ANewObjectIsATetrahedronBuiltAtOnce) {
  t_rvx_gl_plato *x = solid();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(getText(x, "shape"), "1");
  // Nothing has been drawn yet, so the twelve vertices can only come from creation itself.
  EXPECT_EQ(viewsOf(geometryOf(x)).vertices(), 12);
}

TEST_F(Plato, ShapeTakesNumbersClampedAndNames) {
  struct Case {
    const char *set;
    const char *shape;
  };
  // Numbers outside 1 to 5 go to the nearer end, so 7 gives 5 and -3 gives 1. A fraction is
  // dropped, not rounded: 2.7 gives 2. Short and full names lead to the same number, and the
  // getter reports that number, never the name.
  const Case cases[] = {{"7", "5"},           {"-3", "1"},    {"0", "1"},      {"3", "3"},        {"2.7", "2"},
                        {"cube", "2"},        {"hexa", "2"},  {"tetra", "1"},  {"octahedron", "3"}, {"dodeca", "4"},
                        {"dodecahedron", "4"}, {"icosa", "5"}, {"icosahedron", "5"}, {"hexahedron", "2"},
                        {"tetrahedron", "1"}, {"octa", "3"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.set);
    // A fresh object per case starts from the tetrahedron, so no case depends on the one before
    // it.
    t_rvx_gl_plato *x = solid();
    setText(x, "shape", c.set);
    EXPECT_EQ(getText(x, "shape"), c.shape);
    // The geometry has to follow the stored number: "7" is stored as 5, which selects
    // kVertices[4], 60 vertices.
    EXPECT_EQ(viewsOf(geometryOf(x)).vertices(), kVertices[std::stoi(c.shape) - 1]);
  }
}

TEST_F(Plato, AnUnknownNameChangesNothingAndPostsNothing) {
  t_rvx_gl_plato *x = solid();
  // Moving off the default first shows that a bad name keeps the current shape and does not fall
  // back to 1.
  setText(x, "shape", "octa");
  zel::test::TestConsole console;
  setText(x, "shape", "sphere");
  EXPECT_EQ(getText(x, "shape"), "3");
  EXPECT_TRUE(console.lines().empty());
  EXPECT_EQ(viewsOf(geometryOf(x)).vertices(), 24);
}

TEST_F(Plato, AnObjectAtomPostsTheErrorAndKeepsTheShape) {
  t_rvx_gl_plato *x = solid();
  setText(x, "shape", "icosa");
  zel::test::TestConsole console;
  t_atom atom;
  // An object atom is neither a number nor a name. Text cannot express one, so the attribute is
  // set through an atom directly.
  atom_setobj(&atom, x);
  object_attr_setvalueof(x, gensym("shape"), 1, &atom);
  EXPECT_EQ(gridtest::consoleTexts(console),
            std::vector<std::string>{"rvx.gl.plato: shape argument must be the platonic solid's name or number (1-5)."});
  EXPECT_EQ(getText(x, "shape"), "5");
}

TEST_F(Plato, TheSameShapeAgainDoesNotRebuild) {
  t_rvx_gl_plato *x = solid();
  setText(x, "shape", "2");
  // A mark in the vertex matrix survives only when no new chunk is made.
  float *data = nullptr;
  // getdata writes the address of the matrix's data into the pointer. It is asked again after each
  // set, since a rebuild may leave the old address stale.
  object_method(x->chunk->m_vertex, _rvx_sym_getdata, &data);
  ASSERT_NE(data, nullptr);
  data[0] = 42.f;
  // All three resolve to 2, so the comparison with the current shape has to be made on the
  // resolved number and not on the text or the raw float.
  for (const char *same : {"2", "cube", "2.2"}) {
    setText(x, "shape", same);
    object_method(x->chunk->m_vertex, _rvx_sym_getdata, &data);
    EXPECT_EQ(data[0], 42.f) << same;
  }
  // The counterpart of the loop: a real change must overwrite the mark. The octahedron's table
  // starts with x = a.
  setText(x, "shape", "3");
  object_method(x->chunk->m_vertex, _rvx_sym_getdata, &data);
  EXPECT_EQ(data[0], a) << "a new shape copies its own table";
}

TEST_F(Plato, EverySolidHasItsVertexCountUnitOutwardNormalsAndTexcoordsInTheUnitSquare) {
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    t_rvx_gl_plato *x = solid();
    setText(x, "shape", std::to_string(k).c_str());
    const gridtest::Views v = viewsOf(geometryOf(x));
    // The sizes are asserted, not merely expected, because the loops below index the arrays by
    // them.
    ASSERT_EQ(v.vertices(), kVertices[k - 1]);
    ASSERT_EQ((long)v.normal.size(), v.vertices() * 3);
    ASSERT_EQ((long)v.texcoord.size(), v.vertices() * 2);
    EXPECT_EQ(v.primitive, GL_TRIANGLES);
    // t counts vertices and moves one triangle at a time, so t / 3 in the messages is the
    // triangle's number.
    for (long t = 0; t < v.vertices(); t += 3) {
      const float *p = &v.position[(size_t)t * 3];
      const float *n = &v.normal[(size_t)t * 3];
      EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-5) << "triangle " << t / 3;
      // The solids are centred on the origin, so a triangle's centroid points outwards and its dot
      // product with the normal must be positive. For a cube face at x = 1, the normal (1, 0, 0)
      // and a centroid with x = 1 give 1. Reversed winding would turn the sign.
      double outward = 0;
      for (int c = 0; c < 3; ++c) outward += n[c] * (p[c] + p[3 + c] + p[6 + c]) / 3.0;
      EXPECT_GT(outward, 0.1) << "triangle " << t / 3;
      // The three corners of a triangle share its normal.
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(v.normal[(size_t)(t + 1) * 3 + c], n[c]);
        EXPECT_EQ(v.normal[(size_t)(t + 2) * 3 + c], n[c]);
      }
    }
    for (float st : v.texcoord) {
      EXPECT_GE(st, 0.f);
      EXPECT_LE(st, 1.f);
    }
  }
}

TEST_F(Plato, TheHexahedronHasTwelveTrianglesAndTheSixAxisNormals) {
  t_rvx_gl_plato *x = solid();
  setText(x, "shape", "cube");
  const gridtest::Views v = viewsOf(geometryOf(x));
  ASSERT_EQ(v.vertices(), 36);
  std::multiset<std::array<float, 3>> normals;
  // One triangle takes nine normal floats, three vertices of three, so t * 9 is the normal of its
  // first vertex.
  for (long t = 0; t < 12; ++t) normals.insert({v.normal[t * 9], v.normal[t * 9 + 1], v.normal[t * 9 + 2]});
  // A multiset keeps duplicates, so both triangles of each face are counted, while their order in
  // the table does not matter. A component of -0 still compares equal to 0.
  const std::multiset<std::array<float, 3>> expected = {
      {1, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 1, 0},
      {0, -1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, -1}, {0, 0, -1}};
  EXPECT_EQ(normals, expected);
}

// One face of each solid, corner by corner as the solid's table gives it:
// position and texture coordinate of each vertex of its triangles.
TEST_F(Plato, OneFaceOfEachSolidMatchesItsTable) {
  using C = std::array<float, 5>;
  struct Face {
    int shape;
    // Counted from 0 over the whole solid. The cube has 6 vertices per face, so its third face
    // starts at 2 * 6 = 12; the dodecahedron has 9, so its seventh starts at 6 * 9 = 54.
    long first;  // its first vertex
    std::vector<C> corners;
  };
  // Each corner holds x, y, z and then the two texture coordinates.
  const C c1{1, 1, 1, 0.75f, 0.433013f}, c2{-1, -1, 1, 0.5f, 0}, c3{1, -1, -1, 1, 0};
  // Hexahedron face 3: Q1..Q4, triangles (Q1, Q2, Q3) and (Q4, Q3, Q2).
  const C q1{-1, 1, 1, 0.25f, 0.625f}, q2{-1, -1, 1, 0.25f, 0.375f}, q3{1, 1, 1, 0.5f, 0.625f},
      q4{1, -1, 1, 0.5f, 0.375f};
  // Dodecahedron face 7: (Q1, Q2, Q3), (Q4, Q3, Q2), (Q4, Q2, Q5).
  const C d1{-1, -1, 1, 0.0909091f, 0.466975f}, d2{-g, -G, 0, 0.125633f, 0.360105f}, d3{0, -g, G, 0.181818f, 0.533025f},
      d4{1, -1, 1, 0.272727f, 0.466975f}, d5{g, -G, 0, 0.238003f, 0.360105f};
  const Face faces[] = {
      {1, 9, {c1, c2, c3}},
      {2, 12, {q1, q2, q3, q4, q3, q2}},
      {3, 15, {{0, 1, 0, 0.5f, 0.644338f}, {-a, 0, a, 0.5f, 0.355662f}, {a, 0, a, 0.75f, 0.5f}}},
      {4, 54, {d1, d2, d3, d4, d3, d2, d4, d2, d5}},
      {5, 36, {{0, g, -1, 0.545455f, 0.57873f}, {1, 0, -g, 0.454545f, 0.42127f}, {0, -g, -1, 0.636364f, 0.42127f}}},
  };
  for (const Face &f : faces) {
    SCOPED_TRACE(f.shape);
    t_rvx_gl_plato *x = solid();
    setText(x, "shape", std::to_string(f.shape).c_str());
    const gridtest::Views v = viewsOf(geometryOf(x));
    for (size_t k = 0; k < f.corners.size(); ++k) {
      const size_t i = (size_t)f.first + k;
      ASSERT_LT(i, (size_t)v.vertices());
      // Exact equality is meant: positions are copied from the table, not computed, so no rounding
      // is allowed for.
      for (int c = 0; c < 3; ++c) EXPECT_EQ(v.position[i * 3 + c], f.corners[k][c]) << "vertex " << i;
      for (int c = 0; c < 2; ++c) EXPECT_EQ(v.texcoord[i * 2 + c], f.corners[k][3 + c]) << "vertex " << i;
    }
  }
}

TEST_F(Plato, AfterDestClosingTheNextDrawRebuilds) {
  t_rvx_gl_plato *x = solid();
  setText(x, "shape", "dodeca");
  ASSERT_NE(geometryOf(x), nullptr);
  // Closing the destination drops the geometry but not the shape number, which is why the later
  // draw can bring back the dodecahedron's 108 vertices.
  send(x, "dest_closing");
  EXPECT_EQ(geometryOf(x), nullptr);
  send(x, "dest_changed");
  EXPECT_EQ(geometryOf(x), nullptr) << "a changed destination rebuilds nothing";
  send(x, "ob3d_draw");
  EXPECT_EQ(viewsOf(geometryOf(x)).vertices(), 108);
}

TEST_F(Plato, AFailedChunkAtCreationPostsAndStillGivesTheObject) {
  // Fail each allocation of the creation in turn, until one fails the chunk
  // after the object itself was made.
  const std::string message = "rvx.gl.plato: couldn't make primitive!";
  bool seen = false;
  // Small skips may fail the object itself, and large ones may fail nothing. Only an object
  // together with the message marks the wanted case, and the loop stops there.
  for (int skip = 0; skip < 400 && !seen; ++skip) {
    zel::test::TestConsole console;
    zel::sysmem::failAllocationAfter(skip);
    auto *x = static_cast<t_rvx_gl_plato *>(rvx_object_new(gensym("rvx_gl_plato"), gensym("")));
    // Turned off at once, so that the checks, the draw and the free below can allocate again.
    zel::sysmem::failAllocationAfter(-1);
    const std::vector<std::string> lines = gridtest::consoleTexts(console);
    const bool posted = std::find(lines.begin(), lines.end(), message) != lines.end();
    if (x && posted) {
      seen = true;
      EXPECT_EQ(geometryOf(x), nullptr);
      EXPECT_EQ(getText(x, "shape"), "1");
      // Once memory is back, a draw builds it.
      send(x, "ob3d_draw");
      EXPECT_EQ(viewsOf(geometryOf(x)).vertices(), 12);
    }
    // These objects are made directly and not through solid(), so each round frees its own.
    if (x) object_free(x);
  }
  EXPECT_TRUE(seen) << "no failed allocation gave an object with the message";
}

// A white octahedron in front of the camera, unlit, in a 64 x 48 frame.
TEST_F(Plato, AnOctahedronCoversTheMiddleOfTheFrame) {
  // The matrix, the render and the solid all use this one name, which is what ties them together.
  const std::string name = "platoframe";
  t_object *matrix = vek::test::newMatrix(name.c_str(), 64, 48);
  ASSERT_NE(matrix, nullptr);
  auto *render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym(name.c_str())));
  ASSERT_NE(render, nullptr);
  setText(render, "erase_color", "0 0 0 1");
  ASSERT_EQ(vek::test::call(render, "setup"), KERR_NONE);
  t_rvx_gl_plato *x = solid(name.c_str());
  setText(x, "shape", "octa");
  setText(x, "color", "1 1 1 1");
  setText(x, "position", "0 0 -2");
  ASSERT_EQ(vek::test::call(render, "erase"), KERR_NONE);
  ASSERT_EQ(vek::test::call(render, "draw"), KERR_NONE);
  ASSERT_EQ(vek::test::call(render, "swap"), KERR_NONE);
  // A cell reads as alpha, red, green, blue, so the first number is left out.
  auto rgb = [&](long px, long py) {
    int v[4] = {0, 0, 0, 0};
    std::sscanf(vek::test::cell(matrix, px, py).c_str(), "%d %d %d %d", v, v + 1, v + 2, v + 3);
    return std::array<int, 3>{v[1], v[2], v[3]};
  };
  // The top vertex (0, 1, 0) 4 away projects tan(14) / tan(22.5) of the
  // half height above the middle; the corners stay erased.
  EXPECT_EQ(rgb(32, 24), (std::array<int, 3>{255, 255, 255}));
  // tan(14) / tan(22.5) is about 0.6, and 0.6 of the 24-row half height is about 14 rows. Ten rows
  // above the middle is therefore inside the solid and sixteen is outside.
  EXPECT_EQ(rgb(32, 24 - 10), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(rgb(32, 24 - 16), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(rgb(2, 2), (std::array<int, 3>{0, 0, 0}));
  // The list is emptied because the solid is freed by hand here, ahead of the render and the
  // matrix it draws into. The current scenegraph and context are then cleared so that later tests
  // do not inherit them.
  owned_.clear();
  object_free(&x->ob);
  object_free(render);
  object_free(matrix);
  rvx_gl_scenegraph_set_current(nullptr);
  rvx_gl_set_context(nullptr);
}

}  // namespace
