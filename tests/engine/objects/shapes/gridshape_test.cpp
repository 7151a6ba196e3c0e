// The grid-shape object without a context: its defaults and setters, seen
// in the vertex matrix and in the geometry that "multiple_draw_begin"
// rebuilds, and what the console shows.
#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/objects/shapes/gridshape_testing.h"
#include "tests/support/test_console.h"

namespace {

using gridtest::geometryOf;
using gridtest::getText;
using gridtest::gridOf;
using gridtest::send;
using gridtest::setText;
using gridtest::viewsOf;

// Drives the object through its attributes and messages and watches what each one triggers at the
// next draw. The tests tell three outcomes apart: a rebuild raises `vertex_passes`, a change of
// indices keeps both that count and the geometry pointer, and a setter with no effect on the
// vertices leaves everything alone. Most setters only record a value or raise a flag, so a test
// has to send "multiple_draw_begin" or "ob3d_draw" before it looks at the grid or the geometry.
class Gridshape : public gridtest::Shapes {};

TEST_F(Gridshape, ANewObjectBuildsAUnitSphereOfTwentyByTwentyTriangles) {
  t_rvx_gl_gridshape *x = shape();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(getText(x, "shape"), "sphere");
  EXPECT_EQ(getText(x, "dim"), "20 20");
  EXPECT_EQ(getText(x, "rad_minor"), "0.5");
  EXPECT_EQ(getText(x, "gridmode"), "1");
  EXPECT_EQ(geometryOf(x), nullptr) << "nothing is built before the first draw";
  send(x, "multiple_draw_begin");
  gridtest::Views v = viewsOf(geometryOf(x));
  ASSERT_EQ(v.vertices(), 400);
  EXPECT_EQ(v.primitive, GL_TRIANGLES);
  // A grid of 20 by 20 vertices has 19 by 19 cells, each with two triangles of three indices: 2166
  // in all.
  EXPECT_EQ(v.index.size(), 19u * 19u * 6u);
  for (long k = 0; k < v.vertices(); ++k) {
    const float *p = &v.position[(size_t)k * 3];
    ASSERT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 1.0, 1e-6) << "vertex " << k;
  }
  // The first cell's two triangles, with 20 columns a row.
  const std::vector<uint32_t> first(v.index.begin(), v.index.begin() + 6);
  // Vertex (i, j) has the index i * 20 + j, so 20 lies one row after 0. The two triangles run
  // along their shared edge in opposite directions, which gives them the same winding.
  EXPECT_EQ(first, (std::vector<uint32_t>{0, 20, 1, 1, 20, 21}));
}

TEST_F(Gridshape, DimIsAtLeastTwoByTwoAndGivesColumnsThenRows) {
  struct Case {
    const char *set;
    long columns, rows;
  };
  // Values below 2 are raised to 2, and a single value changes the columns while the rows keep
  // their default of 20.
  for (const Case &c : {Case{"1 1", 2, 2}, Case{"64 32", 64, 32}, Case{"0 -5", 2, 2}, Case{"7", 7, 20}}) {
    SCOPED_TRACE(c.set);
    t_rvx_gl_gridshape *x = shape();
    setText(x, "dim", c.set);
    EXPECT_EQ(getText(x, "dim"), std::to_string(c.columns) + " " + std::to_string(c.rows));
    send(x, "multiple_draw_begin");
    const gridtest::GridCopy g = gridOf(x);
    EXPECT_EQ(g.columns, c.columns);
    EXPECT_EQ(g.rows, c.rows);
    EXPECT_EQ(viewsOf(geometryOf(x)).vertices(), c.columns * c.rows);
  }
}

TEST_F(Gridshape, AShapeOutsideTheListDrawsASphereAndReadsBack) {
  t_rvx_gl_gridshape *sphere = shape();
  t_rvx_gl_gridshape *foo = shape();
  setText(foo, "shape", "foo");
  // The unknown name is stored as given; only the choice of generator falls back to the sphere.
  EXPECT_EQ(getText(foo, "shape"), "foo");
  send(sphere, "multiple_draw_begin");
  send(foo, "multiple_draw_begin");
  const gridtest::GridCopy a = gridOf(sphere), b = gridOf(foo);
  ASSERT_EQ(a.cells.size(), b.cells.size());
  for (size_t k = 0; k < a.cells.size(); ++k)
    for (int p = 0; p < kGridshapePlanes; ++p) ASSERT_EQ(a.cells[k].v[p], b.cells[k].v[p]) << k << " " << p;
}

TEST_F(Gridshape, RadMinorOnACubeBuildsNothingAndTheTorusUsesItLater) {
  t_rvx_gl_gridshape *x = shape();
  setText(x, "shape", "cube");
  send(x, "multiple_draw_begin");
  // The count of vertex passes shows a rebuild even if the new geometry happened to look the same.
  const long passes = x->vertex_passes;
  t_rvx_gl_geometry *before = geometryOf(x);
  setText(x, "rad_minor", "0.25");
  EXPECT_EQ(getText(x, "rad_minor"), "0.25");
  send(x, "multiple_draw_begin");
  EXPECT_EQ(x->vertex_passes, passes) << "no rebuild for a cube";
  EXPECT_EQ(geometryOf(x), before);
  setText(x, "shape", "torus");
  send(x, "multiple_draw_begin");
  float outer = 0;
  // The largest distance from the axis is 1 plus the minor radius, which column 0 reaches: 1.25
  // for the value stored while the shape was still a cube.
  for (const auto &v : gridOf(x).cells) outer = std::fmax(outer, std::hypot(v.p(0), v.p(1)));
  EXPECT_NEAR(outer, 1.25, 1e-5);
  // On a torus the minor radius rebuilds at once.
  setText(x, "rad_minor", "0.1");
  send(x, "multiple_draw_begin");
  outer = 0;
  for (const auto &v : gridOf(x).cells) outer = std::fmax(outer, std::hypot(v.p(0), v.p(1)));
  EXPECT_NEAR(outer, 1.1, 1e-5);
}

TEST_F(Gridshape, GridmodeReindexesTheSameVerticesAtTheNextDraw) {
  t_rvx_gl_gridshape *x = shape();
  setText(x, "dim", "6 5");
  send(x, "multiple_draw_begin");
  t_rvx_gl_geometry *g = geometryOf(x);
  const gridtest::Views triangles = viewsOf(g);
  // Six by five vertices give 5 * 4 = 20 cells: 120 indices as triangles, 80 as quads.
  ASSERT_EQ(triangles.index.size(), 5u * 4u * 6u);
  const long passes = x->vertex_passes;
  setText(x, "gridmode", "0");
  EXPECT_EQ(viewsOf(g).index.size(), triangles.index.size()) << "the setter only raises the flag";
  send(x, "ob3d_draw");
  ASSERT_EQ(geometryOf(x), g) << "re-indexed, not rebuilt";
  EXPECT_EQ(x->vertex_passes, passes);
  const gridtest::Views quads = viewsOf(g);
  EXPECT_EQ(quads.primitive, GL_QUADS);
  EXPECT_EQ(quads.position, triangles.position);
  ASSERT_EQ(quads.index.size(), 5u * 4u * 4u);
  // A quad lists its corners around the cell: down to the next row, across, and back up.
  EXPECT_EQ(std::vector<uint32_t>(quads.index.begin(), quads.index.begin() + 4), (std::vector<uint32_t>{0, 6, 7, 1}));
  // 257 reads back as 1 and 256 as 0, which is what remains when only the low eight bits are kept.
  setText(x, "gridmode", "257");
  EXPECT_EQ(getText(x, "gridmode"), "1");
  setText(x, "gridmode", "256");
  EXPECT_EQ(getText(x, "gridmode"), "0");
}

TEST_F(Gridshape, ColorChangesOnlyTheGivenComponentsAndNoVertexUntilARebuild) {
  t_rvx_gl_gridshape *x = shape();
  setText(x, "color", "1 1 1 1");
  send(x, "multiple_draw_begin");
  const long passes = x->vertex_passes;
  setText(x, "color", "1 0 0");
  // Three values leave the fourth component, alpha, as it was.
  EXPECT_EQ(getText(x, "color"), "1 0 0 1");
  EXPECT_EQ(x->rebuild, 0);
  send(x, "multiple_draw_begin");
  EXPECT_EQ(x->vertex_passes, passes);
  // Green is the component to look at: it was 1 at the last rebuild and is 0 in the attribute now.
  EXPECT_EQ(gridOf(x).at(3, 4).c(1), 1.f) << "the vertex colours keep the last rebuild's";
  send(x, "rebuild");
  send(x, "multiple_draw_begin");
  const gridtest::Vertex v = gridOf(x).at(3, 4);
  EXPECT_EQ((std::vector<float>{v.c(0), v.c(1), v.c(2), v.c(3)}), (std::vector<float>{1, 0, 0, 1}));
  const gridtest::Views views = viewsOf(geometryOf(x));
  ASSERT_FALSE(views.color.empty());
  EXPECT_EQ(views.color[1], 0.f);
}

TEST_F(Gridshape, TheObsoleteAttributesWarnWithTheirNameAndStoreNothing) {
  t_rvx_gl_gridshape *x = shape();
  for (const char *name : {"displaylist", "cache_mode"}) {
    SCOPED_TRACE(name);
    // A new console for each attribute, so that the count of one line applies to this name alone.
    zel::test::TestConsole console;
    EXPECT_EQ(setText(x, name, "1"), KERR_NONE);
    const auto lines = console.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, std::string(name) + " is obsolete when using the glcore engine");
    EXPECT_EQ(getText(x, name), "") << "nothing is kept";
  }
}

TEST_F(Gridshape, AfterDestClosingNothingIsDrawnUntilDestChanged) {
  t_rvx_gl_gridshape *x = shape();
  send(x, "multiple_draw_begin");
  ASSERT_NE(geometryOf(x), nullptr);
  send(x, "dest_closing");
  EXPECT_EQ(geometryOf(x), nullptr);
  send(x, "ob3d_draw");
  send(x, "multiple_draw_begin");
  // Draw messages alone do not bring the geometry back; "dest_changed" must come first.
  EXPECT_EQ(geometryOf(x), nullptr) << "no flag raised, nothing built";
  send(x, "dest_changed");
  send(x, "ob3d_draw");
  EXPECT_EQ(viewsOf(geometryOf(x)).vertices(), 400);
}

TEST_F(Gridshape, RebuildMessagesAndTheCache) {
  t_rvx_gl_gridshape *x = shape();
  EXPECT_EQ(send(x, "get_cache"), nullptr);
  send(x, "multiple_draw_begin");
  for (const char *message : {"rebuild", "rebuild_geometry"}) {
    SCOPED_TRACE(message);
    // Read again for each message, so each of the two has to cause exactly one pass of its own.
    const long passes = x->vertex_passes;
    t_rvx_gl_geometry *before = geometryOf(x);
    object_method_typed(x, gensym(message), 0, nullptr, nullptr);
    EXPECT_EQ(x->rebuild, 1);
    EXPECT_EQ(geometryOf(x), before) << "nothing happens until the draw";
    send(x, "multiple_draw_begin");
    EXPECT_EQ(x->vertex_passes, passes + 1);
    EXPECT_EQ(x->rebuild, 0);
  }
  send(x, "multiple_draw_end");
  EXPECT_EQ(x->rebuild, 0);
}

TEST_F(Gridshape, AHugeDimKeepsTheGridAndSaysSoOnTheBox) {
  t_rvx_gl_gridshape *x = shape();
  setText(x, "dim", "30 10");
  send(x, "multiple_draw_begin");
  zel::test::TestConsole console;
  // 100 million vertices of 15 floats would take 6,000,000,000 bytes, more than 32 bits can count.
  setText(x, "dim", "10000 10000");
  EXPECT_EQ(getText(x, "dim"), "30 10");
  const gridtest::GridCopy g = gridOf(x);
  EXPECT_EQ(g.columns, 30);
  EXPECT_EQ(g.rows, 10);
  bool said = false;
  for (const auto &line : console.lines())
    if (line.source == &x->ob && line.text.find("dim 10000 10000") != std::string::npos) said = true;
  EXPECT_TRUE(said);
  // A refused size must not leave a rebuild pending. The draw that follows still shows 30 * 10 =
  // 300 vertices.
  EXPECT_EQ(x->rebuild, 0);
  send(x, "multiple_draw_begin");
  EXPECT_EQ(viewsOf(geometryOf(x)).vertices(), 300);
}

}  // namespace
