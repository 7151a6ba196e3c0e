// The mesh object drawn by a render object on a 64 x 48 off-screen
// context: matrix inputs, draw modes and grid indices, automatic normals
// and colours, external buffers, vertex attributes, the obsolete
// attributes, the destination messages and transform feedback.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/drawcalls_testing.h"
#include "engine/core/gl_mesh_internal.h"
#include "engine/core/ob3d_internal.h"
#include "tests/engine/core/gl_geometry_testing.h"

namespace {

using vek::test::floatCell;
using vek::test::floatMatrix;

// These index the geometry's buffer list. Several attribute matrices sent in one message land in
// consecutive slots from 13, so the fourth is read at 16, while a single attribute matrix is
// looked for at 18.
constexpr long kPosition = 0, kNormal = 2, kColor = 3, kTangent = 4, kVertexAttr0 = 13, kVertexAttr = 18;

// A 12-plane geometry matrix of w x h vertices over [-0.5, 0.5] squared,
// row r at y = r / (h - 1) - 0.5, with texture coordinates, normals and
// colours from the functions.
using CellFill = std::function<float(long col, long row, long plane)>;
// Both w and h must be at least 2, because the position divides by w - 1 and h - 1. The extra
// function is asked from plane 3 on; without one those planes are 0.
t_object *gridMatrix(long planes, long w, long h, const CellFill &extra = nullptr) {
  // The lambda captures by value, so it holds its own copy of extra. Cells count row by row: with
  // w = 2, cell 3 is column 1 of row 1, at (0.5, 0.5) in a 2 x 2 grid.
  return floatMatrix(planes, w, h, [=](long cell, long p) {
    const long c = cell % w, r = cell / w;
    if (p == 0) return (float)c / (float)(w - 1) - 0.5f;
    if (p == 1) return (float)r / (float)(h - 1) - 0.5f;
    if (p == 2) return 0.f;
    return extra ? extra(c, r, p) : 0.f;
  });
}

t_atom objAtom(t_object *o) {
  t_atom a;
  atom_setobj(&a, o);
  return a;
}

// Matrices sent to the mesh wait until the next frame(), which hands them to the geometry and
// fills its buffer list. A test therefore sets its inputs, calls frame(), and only then reads
// uploaded() for what GL holds or at() for the pixels. The mesh takes the same name_ that the base
// fixture's scene is looked up by, which is how the render object comes to draw it.
class Mesh : public vek::test::GeometryTest {
 protected:
  // The base goes first because the mesh is created under its name_. When an assertion here fails,
  // googletest skips the test body but still runs TearDown, which is why that checks mesh_ for
  // null.
  void SetUp() override {
    vek::test::GeometryTest::SetUp();
    ASSERT_EQ(rvx_gl_mesh_init(), KERR_NONE);
    mesh_ = rvx_gl_mesh_new(gensym(name_.c_str()));
    ASSERT_NE(mesh_, nullptr);
    rvx_gl_unsupported_set_silent(0);
  }
  void TearDown() override {
    // This namespace-wide pointer is aimed at a vector local to callsOfAFrame(), so it must not
    // outlive a test.
    vek::geometry::draw_calls = nullptr;
    // The silent flag belongs to no object and would carry over into the next test.
    rvx_gl_unsupported_set_silent(0);
    // The mesh was made after the base fixture's objects, so it is freed before they are torn
    // down.
    if (mesh_) rvx_gl_mesh_free(mesh_);
    mesh_ = nullptr;
    vek::test::GeometryTest::TearDown();
  }
  // The matrix message as a patch sends it.
  t_zel_err send(const char *selector, t_object *matrix) {
    // This covers the form with one object atom. Tests that pass names, several matrices or
    // malformed lists call rvx_gl_mesh_rvx_matrix directly.
    t_atom a = objAtom(matrix);
    return object_method_typed(mesh_, gensym(selector), 1, &a, nullptr);
  }
  // One frame of the render object: the mesh draws as its client.
  void frame() {
    erase();
    // A failed assertion leaves just this function: the swap is skipped, but the calling test goes
    // on.
    ASSERT_EQ(vek::test::call(render_, "draw"), KERR_NONE);
    swap();
  }
  // Ask for the geometry again after each step instead of keeping the pointer, because the mesh
  // makes a new one after dest_closing.
  t_rvx_gl_geometry *geometry() { return rvx_gl_mesh_get_geometry(mesh_); }
  // The view's elements as GL holds them after an upload, components each.
  std::vector<std::vector<float>> uploaded(long slot) {
    // The result is empty when the slot has no view, the view has no buffer or the data is not
    // GL_FLOAT, so a test of the size also covers these cases.
    t_rvx_gl_buffer_view *v = rvx_gl_buffer_list_get_view(geometry()->list, slot);
    if (!v) return {};
    t_rvx_gl_buffer *b = rvx_gl_buffer_from_view(v);
    if (!b || v->type != GL_FLOAT) return {};
    // glGetBufferSubData reads whatever is bound to the target, so the buffer has to be bound
    // first. It stays bound afterwards.
    rvx_gl_buffer_bind(b);
    // The whole buffer is fetched, not just the view's part, because the view's offset counts from
    // the start of the buffer.
    std::vector<char> bytes((size_t)b->data.size);
    glGetBufferSubData((GLenum)b->target, 0, (GLsizeiptr)bytes.size(), bytes.data());
    std::vector<std::vector<float>> out;
    const int64_t need = (int64_t)v->components * 4;
    // The end test asks for room for the components and not for a full stride, since an element
    // may end before its stride does. With stride 48, offset 20 and three components in 192 bytes,
    // it reads at 20, 68, 116 and 164 and stops at 212. The stride must be above zero for the loop
    // to advance.
    for (int64_t at = v->offset; at + need <= (int64_t)bytes.size(); at += v->stride) {
      std::vector<float> e((size_t)v->components);
      // Copying the bytes avoids reading floats through a char pointer, which alignment and
      // aliasing rules would not allow in general.
      std::memcpy(e.data(), bytes.data() + at, (size_t)need);
      out.push_back(e);
    }
    return out;
  }
  // The text holds alpha, red, green and blue in that order, so "255 0 255 0" is opaque green. Row
  // 0 is the top of the picture.
  std::string at(long x, long y) { return vek::test::cell(frame_, x, y); }
  void keepFrame(const char *what) {
    // Pictures are written only when the environment variable names a directory, so an ordinary
    // run leaves no files behind.
    if (const char *dir = std::getenv("ZEL_GEOMETRY_FRAMES")) saveFrame(std::string(dir) + "/mesh_" + what + ".ppm");
  }
  // The draw calls of one frame.
  std::vector<vek::geometry::DrawCall> callsOfAFrame() {
    std::vector<vek::geometry::DrawCall> calls;
    // The recorder is switched on for exactly one frame and off again before the vector is handed
    // back, so draws outside the frame are not counted.
    vek::geometry::draw_calls = &calls;
    frame();
    vek::geometry::draw_calls = nullptr;
    return calls;
  }
  t_object *mesh_ = nullptr;
};

// It compares the first three components and ignores a fourth, which lets normals and tangents use
// it as well as colours. The tolerance takes up float rounding.
void expectColor(const std::vector<float> &got, float r, float g, float b, const std::string &what) {
  // This stops the helper before it reads past a short element; the test that called it carries
  // on.
  ASSERT_GE(got.size(), 3u) << what;
  EXPECT_NEAR(got[0], r, 1e-5) << what;
  EXPECT_NEAR(got[1], g, 1e-5) << what;
  EXPECT_NEAR(got[2], b, 1e-5) << what;
}

TEST_F(Mesh, AGeometryMatrixAloneDrawsWithAllItsAttributes) {
  // Green vertices whose normals point along +x.
  t_object *m = keep(gridMatrix(12, 2, 2, [](long c, long r, long p) {
    if (p == 3) return (float)c;
    if (p == 4) return (float)r;
    if (p == 5) return 1.f;
    // Planes 5 to 7 are the normal and 8 to 11 red, green, blue and alpha. Setting 9 and 11 gives
    // opaque green, and plane 5 alone gives the normal (1, 0, 0).
    if (p == 9 || p == 11) return 1.f;
    return 0.f;
  }));
  ASSERT_EQ(send("vertex_matrix", m), KERR_NONE);
  frame();
  keepFrame("green");
  EXPECT_EQ(at(32, 24), "255 0 255 0");
  // The grid reaches 0.5 from the centre, so a pixel near the corner still shows the erase colour.
  EXPECT_EQ(at(2, 2), "255 0 0 0");
  // One 12-plane matrix has to fill four slots: position, texture coordinates, normal and colour.
  for (long slot : {0L, 1L, 2L, 3L}) EXPECT_NE(rvx_gl_buffer_list_get_view(geometry()->list, slot), nullptr) << slot;
  expectColor(uploaded(kNormal)[0], 1, 0, 0, "the matrix's normal");

  // Computed normals take the place of the matrix's.
  object_attr_setlong(mesh_, gensym("auto_normals"), 1);
  ASSERT_EQ(send("vertex_matrix", m), KERR_NONE);
  frame();
  EXPECT_EQ(at(32, 24), "255 0 255 0");
  const auto normals = uploaded(kNormal);
  ASSERT_EQ(normals.size(), 4u);
  // The grid lies in z = 0, so its normals run along z. The sign is that of the y edge crossed
  // with the x edge: (0, 1, 0) x (1, 0, 0) = (0, 0, -1). The matrix's own (1, 0, 0) would fail
  // here.
  for (size_t i = 0; i < normals.size(); ++i) expectColor(normals[i], 0, 0, -1, "computed normal " + std::to_string(i));
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(Mesh, ATriangleGridDrawsThroughAnIndexBufferAndPointsDrawWithout) {
  ASSERT_EQ(send("vertex_matrix", keep(gridMatrix(3, 10, 10))), KERR_NONE);
  auto calls = callsOfAFrame();
  ASSERT_EQ(calls.size(), 1u);
  // No draw mode has been set, so this also fixes the default: a triangle grid, drawn as plain
  // indexed triangles.
  EXPECT_EQ(calls[0].mode, (GLenum)GL_TRIANGLES);
  // A 10 x 10 grid has 9 x 9 = 81 cells, each of two triangles with three indices: 81 * 6 = 486.
  EXPECT_EQ(calls[0].count, 486);
  EXPECT_TRUE(calls[0].indexed);

  // No new matrix follows the change of mode, so the use of an index buffer has to follow the
  // attribute alone.
  object_attr_setsym(mesh_, gensym("draw_mode"), gensym("points"));
  calls = callsOfAFrame();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].mode, (GLenum)GL_POINTS);
  // Points need no shared corners, so each of the 10 x 10 vertices is drawn once and in matrix
  // order.
  EXPECT_EQ(calls[0].count, 100);
  EXPECT_FALSE(calls[0].indexed);

  object_attr_setsym(mesh_, gensym("draw_mode"), gensym("quad_grid"));
  calls = callsOfAFrame();
  ASSERT_EQ(calls.size(), 1u);
  // Each of the 81 cells now gives four indices, 324 in all.
  EXPECT_EQ(calls[0].count, 81 * 4);
  EXPECT_TRUE(calls[0].indexed);
}

TEST_F(Mesh, UnknownDrawModesChangeNothing) {
  object_attr_setsym(mesh_, gensym("draw_mode"), gensym("lines"));
  object_attr_setsym(mesh_, gensym("draw_mode"), gensym("hexagons"));
  EXPECT_EQ(object_attr_getsym(mesh_, gensym("draw_mode")), gensym("lines"));
  // No frame has been drawn, so the mode must reach the geometry as soon as the attribute is set,
  // unlike a matrix, which waits for the draw.
  EXPECT_EQ(geometry()->primitive, (t_atom_long)GL_LINES);
}

TEST_F(Mesh, NormalColoursShowEachVertexsNormal) {
  // The four normals have length 1 and are listed row by row, so the vertex at column c of row r
  // takes entry r * 2 + c.
  const float n[4][3] = {{0, 0, 1}, {0.6f, 0, 0.8f}, {0, -0.6f, 0.8f}, {-1, 0, 0}};
  t_object *m = keep(gridMatrix(12, 2, 2, [&](long c, long r, long p) {
    // Plane 8 gives the matrix a dark red of its own, which the automatic colours have to replace.
    return p >= 5 && p <= 7 ? n[r * 2 + c][p - 5] : p == 8 ? 0.3f : 0.f;
  }));
  ASSERT_EQ(send("vertex_matrix", m), KERR_NONE);
  object_attr_setsym(mesh_, gensym("color_mode"), gensym("normal"));
  object_attr_setlong(mesh_, gensym("auto_colors"), 1);
  frame();
  keepFrame("normal_colours");
  const auto colors = uploaded(kColor);
  ASSERT_EQ(colors.size(), 4u);
  // Each component moves from the range -1 to 1 into 0 to 1. The third normal (0, -0.6, 0.8)
  // becomes the colour (0.5, 0.2, 0.9).
  for (size_t i = 0; i < 4; ++i)
    expectColor(colors[i], n[i][0] * 0.5f + 0.5f, n[i][1] * 0.5f + 0.5f, n[i][2] * 0.5f + 0.5f,
                "vertex " + std::to_string(i));
}

TEST_F(Mesh, AHemisphereColouredByItsNormalsFacesTheViewerInBlue) {
  // The front half of a sphere of radius 0.8 as a 24 x 16 grid, its
  // normals pointing outward.
  const long w = 24, h = 16;
  const float pi = 3.14159265f;
  t_object *m = keep(floatMatrix(12, w, h, [&](long cell, long p) {
    const float u = (float)(cell % w) / (float)(w - 1), v = (float)(cell / w) / (float)(h - 1);
    // Both angles run from -90 to 90 degrees. In the first and last rows cos(theta) is about 0, so
    // those rows shrink to the poles.
    const float phi = (u - 0.5f) * pi, theta = (v - 0.5f) * pi;
    // The normal has length 1, and the position is the same vector times 0.8. Position and normal
    // therefore always agree on a sphere about the origin.
    const float n[3] = {std::sin(phi) * std::cos(theta), std::sin(theta), std::cos(phi) * std::cos(theta)};
    if (p < 3) return 0.8f * n[p];
    if (p == 3) return u;
    if (p == 4) return v;
    if (p < 8) return n[p - 5];
    return 1.f;
  }));
  ASSERT_EQ(send("vertex_matrix", m), KERR_NONE);
  object_attr_setsym(mesh_, gensym("color_mode"), gensym("normal"));
  object_attr_setlong(mesh_, gensym("auto_colors"), 1);
  frame();
  keepFrame("hemisphere");
  // The middle faces the viewer: about (0, 0, 1), shown as (0.5, 0.5, 1)
  // (no vertex lies at the very middle).
  auto rgb = [this](long x, long y) {
    int a = 0, r = 0, g = 0, b = 0;
    // The cell text begins with alpha, which is read and then dropped.
    std::sscanf(at(x, y).c_str(), "%d %d %d %d", &a, &r, &g, &b);
    return std::vector<int>{r, g, b};
  };
  const std::vector<int> middle = rgb(32, 24);
  // The vertices nearest the middle are half a grid step away, at about 0.07 radians across and
  // 0.10 up. Their colours reach about 136 in red and 141 in green, inside the tolerance of 16
  // around 128.
  EXPECT_NEAR(middle[0], 128, 16) << at(32, 24);
  EXPECT_NEAR(middle[1], 128, 16) << at(32, 24);
  EXPECT_GE(middle[2], 245) << at(32, 24);
  // Toward the right edge the normal turns to +x: more red than blue.
  const std::vector<int> right = rgb(55, 24);
  // Once the normal has turned more than 45 degrees from the viewer, its x is larger than its z,
  // and so red is larger than blue.
  EXPECT_GT(right[0], right[2]) << at(55, 24);
  EXPECT_EQ(at(1, 1), "255 0 0 0");
}

TEST_F(Mesh, TextureColoursOfAVertexOnlyMatrixComeFromItsFirstThreePlanes) {
  t_object *m = keep(gridMatrix(3, 2, 2));
  ASSERT_EQ(send("vertex_matrix", m), KERR_NONE);
  object_attr_setsym(mesh_, gensym("color_mode"), gensym("texcoord"));
  object_attr_setlong(mesh_, gensym("auto_colors"), 1);
  frame();
  const auto colors = uploaded(kColor);
  ASSERT_EQ(colors.size(), 4u);
  for (long i = 0; i < 4; ++i) {
    // These are the grid's own positions, as the matrix has no planes for texture coordinates.
    // Vertex 0 at (-0.5, -0.5, 0) is expected as the colour (0.25, 0.25, 0.5).
    const float x = (float)(i % 2) - 0.5f, y = (float)(i / 2) - 0.5f;
    expectColor(colors[(size_t)i], x * 0.5f + 0.5f, y * 0.5f + 0.5f, 0.5f, "vertex " + std::to_string(i));
  }
  keepFrame("texcoord_colours");
  // Bottom left vertex (0, 0.5 ...) darker red than the right.
  EXPECT_NE(at(20, 30), at(44, 30));
}

TEST_F(Mesh, AutoColorsOffGivesBackTheColourMatrixAndThePatchsMatrixStaysAsItWas) {
  ASSERT_EQ(send("vertex_matrix", keep(gridMatrix(3, 2, 2))), KERR_NONE);
  const std::string colorName = name_ + "_colors";
  t_object *red = keep(floatMatrix(4, 2, 2, [](long, long p) { return p == 0 || p == 3 ? 1.f : 0.f; }));
  rvx_object_register(red, gensym(colorName.c_str()));
  t_atom byName;
  // The colour matrix is sent by its registered name, so this also covers the form of the message
  // whose one atom is a symbol.
  atom_setsym(&byName, gensym(colorName.c_str()));
  ASSERT_EQ(rvx_gl_mesh_rvx_matrix(mesh_, gensym("color_matrix"), 1, &byName), KERR_NONE);
  frame();
  EXPECT_EQ(at(32, 24), "255 255 0 0");
  object_attr_setlong(mesh_, gensym("auto_colors"), 1);
  frame();
  keepFrame("auto_colours");
  // No color_mode has been set, so the default is by position: (0.5, 0.5, 0) becomes (0.75, 0.75,
  // 0.5).
  expectColor(uploaded(kColor)[3], 0.75f, 0.75f, 0.5f, "vertex 3 by position");
  EXPECT_NE(at(32, 24), "255 255 0 0");
  // The colours must be computed into storage of the mesh's own. Writing them into the matrix that
  // was sent would show here as cells that are no longer red.
  for (long i = 0; i < 4; ++i) {
    const float *c = floatCell(red, i);
    EXPECT_EQ(std::vector<float>(c, c + 4), (std::vector<float>{1, 0, 0, 1})) << "the patch's matrix, cell " << i;
  }
  // The colour matrix is not sent again, so the mesh must have kept hold of it while the automatic
  // colours were in use.
  object_attr_setlong(mesh_, gensym("auto_colors"), 0);
  frame();
  expectColor(uploaded(kColor)[3], 1, 0, 0, "vertex 3 given back");
  EXPECT_EQ(at(32, 24), "255 255 0 0");
}

TEST_F(Mesh, AMatrixWhileTheInputTypeIsEightIsTheIndexMatrix) {
  ASSERT_EQ(send("vertex_matrix", keep(gridMatrix(3, 2, 2))), KERR_NONE);
  object_attr_setsym(mesh_, gensym("draw_mode"), gensym("triangles"));
  // The plain rvx_matrix message names no slot, so the input type decides where the matrix goes.
  object_attr_setlong(mesh_, gensym("input_type"), 8);
  // Three indices pick three of the four vertices, so the count of 3 below can come only from the
  // index matrix.
  const long indices[3] = {0, 1, 3};
  t_object *index = keep(floatMatrix(1, 3, 0, [&](long c, long) { return (float)indices[c]; }, false, gensym("long")));
  t_atom a[2];
  atom_setsym(a, gensym("rvx_matrix"));
  atom_setobj(a + 1, index);
  ASSERT_EQ(rvx_gl_mesh_rvx_matrix(mesh_, gensym("rvx_matrix"), 2, a), KERR_NONE);
  // Taking the index matrix moves the input type on from 8 to 9, so a second plain matrix would
  // not be read as indices.
  EXPECT_EQ(object_attr_getlong(mesh_, gensym("input_type")), 9);
  const auto calls = callsOfAFrame();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].indexed);
  EXPECT_EQ(calls[0].count, 3);
}

TEST_F(Mesh, MatrixMessagesWithoutAMatrixAreRefused) {
  t_atom a[2];
  atom_setsym(a, gensym("rvx_matrix"));
  // With a count of 0 the atom must not be read, although the array does hold one.
  EXPECT_EQ(rvx_gl_mesh_rvx_matrix(mesh_, gensym("vertex_matrix"), 0, a), kVekEror);
  // Here the word rvx_matrix stands alone, with no matrix after it.
  EXPECT_EQ(rvx_gl_mesh_rvx_matrix(mesh_, gensym("vertex_matrix"), 1, a), kVekEror);
  atom_setsym(a + 1, gensym("mesh_no_such_matrix"));
  EXPECT_EQ(rvx_gl_mesh_rvx_matrix(mesh_, gensym("vertex_matrix"), 2, a), kVekEror);
  // This is a valid object but not a matrix, so finding an object in the atom is not enough.
  atom_setobj(a, render_);
  EXPECT_EQ(rvx_gl_mesh_rvx_matrix(mesh_, gensym("vertex_matrix"), 1, a), kVekEror);
  frame();
  // After a draw the position slot is still empty, which shows that none of the refused messages
  // left an input behind.
  EXPECT_EQ(rvx_gl_buffer_list_get_view(geometry()->list, kPosition), nullptr);
}

TEST_F(Mesh, ABufferNameOfSomethingElseIsReportedOnceAndTheColourMatrixIsUsedAgain) {
  zel::test::TestConsole console;
  ASSERT_EQ(send("vertex_matrix", keep(gridMatrix(3, 2, 2))), KERR_NONE);
  ASSERT_EQ(send("color_matrix", keep(floatMatrix(4, 2, 2, [](long, long p) { return p == 1 || p == 3 ? 1.f : 0.f; }))),
            KERR_NONE);
  frame();
  const std::string other = name_ + "_not_a_buffer";
  rvx_object_register(keep(floatMatrix(3, 2, 2, [](long, long) { return 0.f; })), gensym(other.c_str()));
  // Input type 3 points the buffer message at the colour slot, the one the green matrix already
  // fills.
  object_attr_setlong(mesh_, gensym("input_type"), 3);
  t_atom a;
  atom_setsym(&a, gensym((name_ + "_nothing").c_str()));
  EXPECT_EQ(rvx_gl_mesh_rvx_gl_buffer(mesh_, gensym("rvx_gl_buffer"), 1, &a), kVekEror) << "not registered";
  atom_setsym(&a, gensym(other.c_str()));
  // The name belongs to an object, so the message accepts it. That the object is a matrix and not
  // a buffer comes out at the draw.
  ASSERT_EQ(rvx_gl_mesh_rvx_gl_buffer(mesh_, gensym("rvx_gl_buffer"), 1, &a), KERR_NONE);
  // What was posted up to here is dropped, so the comparison below sees the two frames alone.
  console.take();
  frame();
  frame();
  // Two frames give one line: the report must not be repeated at each draw.
  EXPECT_EQ(vek::test::texts(console), std::vector<std::string>{other + " does not exist or is not a rvx.gl.buffer object"});
  EXPECT_EQ(at(32, 24), "255 0 255 0");
  expectColor(uploaded(kColor)[0], 0, 1, 0, "the colour matrix");
}

TEST_F(Mesh, ABufferWrapperTakesThePlaceOfItsSlotsMatrix) {
  // The mesh's own matrix covers the middle; the wrapper's positions the
  // left half.
  ASSERT_EQ(send("vertex_matrix", keep(gridMatrix(3, 2, 2))), KERR_NONE);
  object_attr_setsym(mesh_, gensym("draw_mode"), gensym("triangles"));
  t_rvx_gl_buffer_wrapper *w = rvx_gl_buffer_wrapper_new();
  ASSERT_NE(w, nullptr);
  keep(&w->ob);
  // The six corners form two triangles. The array is static so that the lambda can use it without
  // capturing it.
  static const float k[6][2] = {{-1, -1}, {0, -1}, {0, 1}, {-1, -1}, {0, 1}, {-1, 1}};
  t_atom left = objAtom(keep(floatMatrix(3, 6, 0, [](long c, long p) { return p < 2 ? k[c][p] : 0.f; })));
  ASSERT_EQ(rvx_gl_buffer_wrapper_rvx_matrix(w, nullptr, 1, &left), KERR_NONE);
  t_atom a;
  atom_setsym(&a, w->name);
  ASSERT_EQ(rvx_gl_mesh_rvx_gl_buffer(mesh_, gensym("rvx_gl_buffer"), 1, &a), KERR_NONE);
  frame();
  keepFrame("wrapper");
  // Pixel 10 lies left of the mesh's own grid, which spans 16 to 48 across, so grey here can come
  // only from the wrapper's positions. With no colour input the mesh draws in mid grey.
  EXPECT_EQ(at(10, 24), "255 128 128 128");
  EXPECT_EQ(at(50, 24), "255 0 0 0");
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(Mesh, SettingAnObsoleteAttributeWarnsOnTheObjectOrItsWrapperUnlessSilenced) {
  for (const char *name : {"cache_mode", "matrixoutput", "auto_bitangents"}) {
    // A new console for each attribute keeps the count at one line per name.
    zel::test::TestConsole console;
    object_attr_setlong(mesh_, gensym(name), 1);
    const auto lines = console.lines();
    ASSERT_EQ(lines.size(), 1u) << name;
    EXPECT_EQ(lines[0].text, std::string(name) + " is obsolete when using the glcore engine");
    // The mesh has no wrapper at this point, so the warning carries the mesh itself as its source.
    EXPECT_EQ(lines[0].source, mesh_);
  }
  EXPECT_EQ(rvx_ob3d_get_ob3d(mesh_)->matrixoutput, 0) << "the value is not kept";
  {
    // A wrapped object without a box of its own: the wrapper says it.
    zel::test::TestConsole console;
    t_object *wrapper = keep(static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), nullptr)));
    // Flag 2: the store never frees the test's object.
    object_obex_storeflags(mesh_, gensym("zelwrapper"), wrapper, 2);
    object_attr_setlong(mesh_, gensym("cache_mode"), 1);
    const auto lines = console.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].source, wrapper);
    // The wrapper is taken out again so that the mesh does not go on referring to it.
    object_obex_storeflags(mesh_, gensym("zelwrapper"), nullptr, 2);
  }
  {
    zel::test::TestConsole console;
    rvx_gl_unsupported_set_silent(1);
    object_attr_setlong(mesh_, gensym("cache_mode"), 1);
    rvx_gl_unsupported_set_silent(0);
    EXPECT_EQ(vek::test::texts(console), std::vector<std::string>{});
  }
}

TEST_F(Mesh, ThreeVertexAttributeMatricesFeedThreeAttributes) {
  ASSERT_EQ(send("vertex_matrix", keep(gridMatrix(3, 2, 2))), KERR_NONE);
  std::vector<t_atom> atoms;
  for (int i = 0; i < 5; ++i) {
    // Every value tells where it came from: matrix 2, cell 3, plane 1 holds 231. A mix-up of slots
    // or strides would show as a wrong digit.
    t_object *m = keep(floatMatrix(2, 4, 0, [i](long c, long p) { return (float)(i * 100 + c * 10 + p); }));
    atoms.push_back(objAtom(m));
  }
  // Three first: three attributes.
  ASSERT_EQ(rvx_gl_mesh_rvx_matrix(mesh_, gensym("vertex_attr_matrix"), 3, atoms.data()), KERR_NONE);
  frame();
  for (long n = 0; n < 3; ++n) {
    t_rvx_gl_buffer_view *v = rvx_gl_buffer_list_get_view(geometry()->list, kVertexAttr0 + n);
    ASSERT_NE(v, nullptr) << n;
    EXPECT_EQ(v->components, 2);
    const auto values = uploaded(kVertexAttr0 + n);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_FLOAT_EQ(values[3][1], (float)(n * 100 + 31)) << n;
  }
  EXPECT_EQ(rvx_gl_buffer_list_get_view(geometry()->list, kVertexAttr0 + 3), nullptr);
  // Five: four taken, the fifth ignored.
  ASSERT_EQ(rvx_gl_mesh_rvx_matrix(mesh_, gensym("vertex_attr_matrix"), 5, atoms.data()), KERR_NONE);
  frame();
  const auto fourth = uploaded(kVertexAttr0 + 3);
  ASSERT_EQ(fourth.size(), 4u);
  // 300 is cell 0, plane 0 of the fourth matrix, so the fourth slot holds that matrix and not the
  // fifth, whose values start at 400.
  EXPECT_FLOAT_EQ(fourth[0][0], 300.f);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(Mesh, AttributeMatricesOfMoreThanFourPlanesAreNotHandedOver) {
  ASSERT_EQ(send("vertex_matrix", keep(gridMatrix(3, 2, 2))), KERR_NONE);
  // A GL vertex attribute has at most four components, so a matrix of five planes cannot be one.
  ASSERT_EQ(send("vertex_attr_matrix", keep(floatMatrix(5, 4, 0, [](long, long) { return 1.f; }))), KERR_NONE);
  // The tangent slot keeps three planes of what it is given.
  ASSERT_EQ(send("tangent_matrix", keep(floatMatrix(5, 4, 0, [](long, long p) { return (float)p; }))), KERR_NONE);
  frame();
  EXPECT_EQ(rvx_gl_buffer_list_get_view(geometry()->list, kVertexAttr), nullptr);
  const auto tangents = uploaded(kTangent);
  ASSERT_EQ(tangents.size(), 4u);
  EXPECT_EQ(tangents[0], (std::vector<float>{0, 1, 2}));
}

TEST_F(Mesh, InputsReachTheGeometryAtTheNextDraw) {
  ASSERT_EQ(send("vertex_matrix", keep(gridMatrix(3, 2, 2))), KERR_NONE);
  // The message alone must not touch the buffer list; the same look-up succeeds once a frame has
  // been drawn.
  EXPECT_EQ(rvx_gl_buffer_list_get_view(geometry()->list, kPosition), nullptr);
  frame();
  EXPECT_NE(rvx_gl_buffer_list_get_view(geometry()->list, kPosition), nullptr);
  EXPECT_EQ(at(32, 24), "255 128 128 128");
}

TEST_F(Mesh, TheDestinationMessagesHandEverythingOverAgain) {
  ASSERT_EQ(send("vertex_matrix", keep(gridMatrix(3, 2, 2))), KERR_NONE);
  frame();
  // The geometry is emptied without the mesh being told. After that, dest_changed has to make it
  // hand over a matrix it had already delivered.
  object_method(geometry(), gensym("clear_attribute"), (void *)2L);
  ASSERT_EQ(rvx_gl_buffer_list_get_view(geometry()->list, kPosition), nullptr);
  object_method(mesh_, gensym("dest_changed"));
  frame();
  EXPECT_NE(rvx_gl_buffer_list_get_view(geometry()->list, kPosition), nullptr);
  EXPECT_EQ(at(32, 24), "255 128 128 128");

  object_method(mesh_, gensym("dest_closing"));
  frame();
  EXPECT_EQ(at(32, 24), "255 128 128 128") << "the geometry is made again with every input";
  EXPECT_NE(rvx_gl_buffer_list_get_view(geometry()->list, kPosition), nullptr);
}

TEST_F(Mesh, AutoTangentsComeFromPositionsAndTextureCoordinates) {
  // The texture coordinate u grows along x alone and v along y alone, both from 0 to 1, so the
  // direction in which u grows is (1, 0, 0) at all nine vertices.
  t_object *m = keep(gridMatrix(5, 3, 3, [](long c, long r, long p) { return p == 3 ? c * 0.5f : r * 0.5f; }));
  ASSERT_EQ(send("vertex_matrix", m), KERR_NONE);
  object_attr_setlong(mesh_, gensym("auto_tangents"), 1);
  frame();
  const auto tangents = uploaded(kTangent);
  ASSERT_EQ(tangents.size(), 9u);
  for (size_t i = 0; i < 9; ++i) expectColor(tangents[i], 1, 0, 0, "vertex " + std::to_string(i));
}

// Transform feedback: the shader moves each point one to the right into
// the output wrapper, whose map the test reads.
const char kStep[] = R"(<ruvexshader name="mesh_tf_step">
<param name="position" type="vec3" state="POSITION"/>
<param name="prev" type="vec3" state="VERTEX_ATTR"/>
<language name="glsl" version="1.5">
<program name="vp"><![CDATA[#version 330 core
in vec3 position;
in vec3 prev;
out vec3 moved;
void main() {
  moved = prev + vec3(1.0, 0.0, 0.0);
  gl_Position = vec4(position, 1.0);
}]]></program>
<program name="fp"><![CDATA[#version 330 core
out vec4 frag; void main() { frag = vec4(1.0); }]]></program>
</language></ruvexshader>)";

TEST_F(Mesh, ANamedTransformFeedbackObjectCapturesWhatTheMeshDraws) {
  rvx_gl_scenegraph_set_current(rvx_gl_scenegraph_getscenegraph(gensym(name_.c_str())));
  t_object *shader = keep(static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_shader"), nullptr)));
  object_method(shader, gensym("readbuffer"), kStep);
  const std::string shaderName = name_ + "_shader";
  rvx_object_register(shader, gensym(shaderName.c_str()));
  t_rvx_gl_buffer_wrapper *input = rvx_gl_buffer_wrapper_new(), *output = rvx_gl_buffer_wrapper_new();
  keep(&input->ob);
  keep(&output->ob);
  object_attr_setsym(input, gensym("type"), gensym("position"));
  // The name has to match the shader's out variable, as that is the output to be captured.
  object_attr_setsym(output, gensym("outname"), gensym("moved"));
  const std::string mapName = name_ + "_map";
  t_object *map = keep(static_cast<t_object *>(
      rvx_object_register(rvx_object_new(gensym("rvx_matrix"), nullptr), gensym(mapName.c_str()))));
  object_attr_setsym(output, gensym("map"), gensym(mapName.c_str()));
  t_object *points = keep(floatMatrix(3, 100, 0, [](long c, long p) { return p == 0 ? c * 0.01f : 0.f; }));
  t_atom a = objAtom(points);
  rvx_gl_buffer_wrapper_rvx_matrix(input, nullptr, 1, &a);
  // The output is given the same 100 points, which gives its buffer room for 100 captured
  // positions.
  rvx_gl_buffer_wrapper_rvx_matrix(output, nullptr, 1, &a);
  t_rvx_gl_tf *tf = rvx_gl_tf_new();
  ASSERT_NE(tf, nullptr);
  keep(&tf->ob);
  object_attr_setsym(tf, gensym("shader"), gensym(shaderName.c_str()));
  // The wrappers are listed by name, input first and output second, with their count set to match.
  tf->bufnames[0] = input->name;
  tf->bufnames[1] = output->name;
  tf->numbuffers = 2;
  object_attr_setlong(tf, gensym("enable"), 1);

  // Each vertex is a primitive of its own in this mode, so 100 points must count as 100 primitives
  // written.
  object_attr_setsym(mesh_, gensym("draw_mode"), gensym("points"));
  ASSERT_EQ(send("vertex_matrix", points), KERR_NONE);
  object_attr_setsym(mesh_, gensym("tf_name"), tf->name);
  frame();
  // The map fills at the draw after a swap.
  frame();
  EXPECT_EQ(tf->primitives_written, 100u);
  EXPECT_EQ(geometry()->draw_count_override, 100);
  ASSERT_EQ(vek::test::infoOf(map).dim[0], 100);
  // The points sent have x from 0 to 0.99, so a value above 1 must have been through the shader.
  // Point 50 starts at 0.5 and is at 1.5 after one step.
  EXPECT_GT(floatCell(map, 50)[0], 1.f);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

}  // namespace
