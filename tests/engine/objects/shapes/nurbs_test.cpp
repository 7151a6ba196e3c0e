// The NURBS surface object: its attributes and control grids, the surface
// it evaluates into its chunk (read back cell by cell), the evaluation on
// the framework's workers against one thread, and the control net drawn
// into a 64 x 48 off-screen frame.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/objects/shapes/nurbs_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "rvx/rvx_math.h"
#include "tests/engine/objects/shapes/gridshape_testing.h"
#include "tests/support/test_console.h"

namespace {

using gridtest::geometryOf;
using gridtest::getText;
using gridtest::send;
using gridtest::setText;
using gridtest::viewsOf;

// One surface cell read back as floats. The tests show positions in planes 0 to 2, a pair of
// surface coordinates that is 0.5, 0.5 at the middle in planes 3 and 4, and the colour in planes 8
// to 11.
struct Cell {
  float v[kNurbsPlanes];
};

using Ctl = std::function<std::array<float, 4>(long, long)>;

// Fixture for the object's tests. A test makes a control matrix with control(), hands it over by
// name with ctlmatrix(), sends ob3d_draw to have it evaluated, and reads the chunk back with
// surfaceOf(). Attributes have to be set before the draw that is meant to show them.
class Nurbs : public gridtest::OwningTest<t_rvx_gl_nurbs> {
 protected:
  void SetUp() override {
    vek::test::startGl();
    ASSERT_EQ(rvx_gl_nurbs_init(), KERR_NONE);
  }
  t_rvx_gl_nurbs *surface(const char *context = "") { return make("rvx_gl_nurbs", context); }
  // A control matrix of nu x nv points, registered under `name`.
  t_object *control(const char *name, long nu, long nv, long planes, const Ctl &f) {
    // dim[0] counts the points along u and dim[1] those along v, so a row of the matrix is a line
    // of constant v. f is called as f(j, i), column first. It yields four floats, so planes may be
    // at most 4; with 3, the weight is dropped.
    t_rvx_matrix_info info;
    rvx_matrix_info_default(&info);
    info.type = _rvx_sym_float32;
    info.planecount = planes;
    info.dimcount = 2;
    info.dim[0] = nu;
    info.dim[1] = nv;
    auto *m = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
    if (!m) return nullptr;
    // The name is what ctlmatrix() later looks up, and the pointer that registration returns is
    // the one used from here on.
    m = static_cast<t_object *>(rvx_object_register(m, gensym(name)));
    owned_.insert(owned_.begin(), m);
    // Read again from the finished matrix, because the copy below needs its byte strides; rows
    // need not be packed tightly.
    object_method(m, _rvx_sym_getinfo, &info);
    char *data = nullptr;
    object_method(m, _rvx_sym_getdata, &data);
    for (long i = 0; i < nv; ++i)
      for (long j = 0; j < nu; ++j) {
        const auto p = f(j, i);
        std::memcpy(data + i * info.dimstride[1] + j * info.dimstride[0], p.data(), (size_t)planes * sizeof(float));
      }
    return m;
  }
  void ctlmatrix(t_rvx_gl_nurbs *x, std::vector<std::string> words) {
    std::vector<t_atom> atoms(words.size());
    for (size_t k = 0; k < words.size(); ++k) atom_setsym(&atoms[k], gensym(words[k].c_str()));
    object_method_typed(x, gensym("ctlmatrix"), (long)atoms.size(), atoms.data(), nullptr);
  }
  // Copies a float matrix out row by row, so cell (j, i) lands at index i * width + j. Planes
  // beyond kNurbsPlanes are cut off and absent ones stay 0, which lets the same helper read
  // 4-plane control matrices.
  std::vector<Cell> cells(t_object *m, long *width = nullptr) {
    t_rvx_matrix_info info;
    object_method(m, _rvx_sym_getinfo, &info);
    char *data = nullptr;
    object_method(m, _rvx_sym_getdata, &data);
    std::vector<Cell> out;
    for (long i = 0; i < info.dim[1]; ++i)
      for (long j = 0; j < info.dim[0]; ++j) {
        Cell c{};
        std::memcpy(c.v, data + i * info.dimstride[1] + j * info.dimstride[0],
                    (size_t)std::min<long>(info.planecount, kNurbsPlanes) * sizeof(float));
        out.push_back(c);
      }
    if (width) *width = info.dim[0];
    return out;
  }
  // The result is a copy, so a test can hold it as a snapshot across later draws.
  std::vector<Cell> surfaceOf(t_rvx_gl_nurbs *x, long *width = nullptr) { return cells(x->chunk->m_vertex, width); }
};

// A bumpy 4 x 4 grid over the unit square.
std::array<float, 4> bumpy(long j, long i) {
  // The heights follow no symmetry, so swapped or mirrored axes would show. For j = 1, i = 2 the
  // height is (7 + 6) % 5 = 3 tenths, 0.3; x and y run from -0.5 to 0.5.
  return {(float)j / 3 - 0.5f, (float)i / 3 - 0.5f, (float)((j * 7 + i * 3) % 5) * 0.1f, 1.f};
}

TEST_F(Nurbs, TheDefaultsReadBack) {
  t_rvx_gl_nurbs *x = surface();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(getText(x, "dim"), "20 20");
  EXPECT_EQ(getText(x, "order"), "3 3");
  EXPECT_EQ(getText(x, "closed"), "0 0");
  EXPECT_EQ(getText(x, "ctlshow"), "0");
  EXPECT_EQ(getText(x, "auto_tangents"), "1");
}

// The default order 3 acts as the degree here: four points in each direction give exactly one
// cubic span, so the result can be checked against the closed Bezier form.
TEST_F(Nurbs, AFourByFourCubicGridIsOneBezierPatchThroughItsCorners) {
  control("nurbs_bezier", 4, 4, 3, bumpy);
  t_rvx_gl_nurbs *x = surface();
  ctlmatrix(x, {"nurbs_bezier"});
  setText(x, "dim", "9 7");
  send(x, "ob3d_draw");
  long w = 0;
  const std::vector<Cell> s = surfaceOf(x, &w);
  ASSERT_EQ(w, 9);
  ASSERT_EQ(s.size(), 63u);
  struct Corner {
    size_t cell;
    long j, i;
  };
  // The grid is 9 wide and 7 high, so the corners are cell 0, cell 8, cell 6 * 9 = 54 and cell 54
  // + 8 = 62. They match control points 0 and 3 in each direction.
  for (const Corner &c : {Corner{0, 0, 0}, Corner{8, 3, 0}, Corner{54, 0, 3}, Corner{62, 3, 3}}) {
    const auto p = bumpy(c.j, c.i);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(s[c.cell].v[k], p[k], 1e-6) << "cell " << c.cell;
  }
  // The middle of a Bezier patch: the Bernstein weights 1/8, 3/8, 3/8, 1/8.
  const double b[4] = {0.125, 0.375, 0.375, 0.125};
  double z = 0;
  for (long i = 0; i < 4; ++i)
    for (long j = 0; j < 4; ++j) z += b[i] * b[j] * bumpy(j, i)[2];
  // Odd dims put a sample exactly in the middle: column 4 of 0 to 8 and row 3 of 0 to 6 are both
  // at parameter 0.5. The weighted sum of the heights there is 110 / 64 tenths, about 0.1719.
  EXPECT_NEAR(s[3 * 9 + 4].v[2], z, 1e-6);
  EXPECT_FLOAT_EQ(s[3 * 9 + 4].v[3], 0.5f);
  EXPECT_FLOAT_EQ(s[3 * 9 + 4].v[4], 0.5f);
}

TEST_F(Nurbs, AnOrderAboveTheControlPointsPostsAndKeepsTheSurface) {
  control("nurbs_order", 4, 4, 3, bumpy);
  t_rvx_gl_nurbs *x = surface();
  ctlmatrix(x, {"nurbs_order"});
  send(x, "ob3d_draw");
  const std::vector<Cell> before = surfaceOf(x);
  {
    zel::test::TestConsole console;
    setText(x, "order", "5");
    // The attribute keeps the value that cannot be evaluated with this grid; the check against the
    // control points comes at the draw, which reports once and leaves the old cells alone.
    EXPECT_EQ(getText(x, "order"), "5 5");
    send(x, "ob3d_draw");
    EXPECT_EQ(gridtest::consoleTexts(console), std::vector<std::string>{"rvx.gl.nurbs: requires order <= number of control points"});
    const std::vector<Cell> after = surfaceOf(x);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(std::memcmp(after.data(), before.data(), after.size() * sizeof(Cell)), 0);
  }
  // As many open control points as the order: an empty parameter range,
  // nothing evaluated and nothing said.
  zel::test::TestConsole console;
  // Counted after the refused draw, so only the draw with order 4 could raise it.
  const long evaluations = x->evaluations;
  setText(x, "order", "4");
  send(x, "ob3d_draw");
  EXPECT_TRUE(console.lines().empty());
  EXPECT_EQ(x->evaluations, evaluations);
  const std::vector<Cell> after = surfaceOf(x);
  EXPECT_EQ(std::memcmp(after.data(), before.data(), after.size() * sizeof(Cell)), 0);
  for (const Cell &c : after)
    for (float f : c.v) ASSERT_TRUE(std::isfinite(f));
}

TEST_F(Nurbs, OrderIsClippedAndOneValueSetsBoth) {
  t_rvx_gl_nurbs *x = surface();
  // Each value is clipped on its own to 1 to 64: "0 70" becomes 1 and 64. The last pair shows that
  // two different orders are kept apart.
  for (const auto &c : {std::pair<const char *, const char *>{"2", "2 2"}, {"0 70", "1 64"}, {"1 2", "1 2"}}) {
    setText(x, "order", c.first);
    EXPECT_EQ(getText(x, "order"), c.second) << c.first;
  }
}

TEST_F(Nurbs, ClosedInUWrapsThroughTheFirstPointsAgain) {
  // Control points on a circle in x-z, a line in y: closed in u a tube.
  control("nurbs_tube", 4, 4, 3, [](long j, long i) {
    // Quarter turns: the points sit at 0, 90, 180 and 270 degrees, and none repeats the first.
    // Closing the curve is left to the object.
    const double a = j * M_PI / 2;
    return std::array<float, 4>{(float)std::cos(a), (float)i / 3 - 0.5f, (float)std::sin(a), 1};
  });
  t_rvx_gl_nurbs *x = surface();
  ctlmatrix(x, {"nurbs_tube"});
  setText(x, "closed", "1 0");
  EXPECT_EQ(getText(x, "closed"), "1 0");
  setText(x, "dim", "21 5");
  send(x, "ob3d_draw");
  long w = 0;
  const std::vector<Cell> s = surfaceOf(x, &w);
  for (long r = 0; r < 5; ++r) {
    // The first and last columns are the two ends of the closed parameter range, so 21 columns
    // make 20 steps around the tube and the seam is sampled twice.
    const Cell &first = s[(size_t)(r * w)], &last = s[(size_t)(r * w + w - 1)];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(first.v[k], last.v[k], 1e-5) << "row " << r << " meets itself";
    // Around the axis, inside the control square, never through the middle.
    for (long c = 0; c < w; ++c) {
      const Cell &p = s[(size_t)(r * w + c)];
      // The curve stays inside its control points rather than passing through them. On uniform
      // knots a cubic is at radius 4 / 6, about 0.667, at a knot, since the two neighbouring
      // points cancel out.
      const double radius = std::hypot(p.v[0], p.v[2]);
      EXPECT_GT(radius, 0.4);
      EXPECT_LT(radius, 1.0);
    }
  }
  // Unlike order, a single value does not spread to the second direction.
  setText(x, "closed", "1");
  EXPECT_EQ(getText(x, "closed"), "1 0");
  setText(x, "closed", "");
  EXPECT_EQ(getText(x, "closed"), "0 0");
}

TEST_F(Nurbs, WeightsOfZeroBehaveAsWeightsOfOne) {
  control("nurbs_w0", 4, 4, 4, [](long j, long i) {
    auto p = bumpy(j, i);
    p[3] = 0;
    return p;
  });
  control("nurbs_w1", 4, 4, 4, bumpy);
  t_rvx_gl_nurbs *a = surface();
  t_rvx_gl_nurbs *b = surface();
  ctlmatrix(a, {"nurbs_w0"});
  ctlmatrix(b, {"nurbs_w1"});
  send(a, "ob3d_draw");
  send(b, "ob3d_draw");
  const std::vector<Cell> sa = surfaceOf(a), sb = surfaceOf(b);
  ASSERT_EQ(sa.size(), sb.size());
  // Compared byte for byte, not within a tolerance. Two surfaces full of the same NaN would pass
  // this too, hence the finite check after it.
  EXPECT_EQ(std::memcmp(sa.data(), sb.data(), sa.size() * sizeof(Cell)), 0);
  for (const Cell &c : sa)
    for (float f : c.v) ASSERT_TRUE(std::isfinite(f));
}

// Two samples per direction are the fewest that hold both ends of the surface, so the smallest
// grid is 2 x 2, four cells.
TEST_F(Nurbs, DimBelowTwoBecomesTwo) {
  t_rvx_gl_nurbs *x = surface();
  setText(x, "dim", "1 1");
  EXPECT_EQ(getText(x, "dim"), "2 2");
  send(x, "ob3d_draw");
  EXPECT_EQ(surfaceOf(x).size(), 4u);
}

// The name may stand alone or follow the word rvx_matrix. The two grids differ in both counts, so
// a count left over from the first would be noticed.
TEST_F(Nurbs, CtlmatrixTakesEitherFormAndIgnoresWhatIsNotAMatrix) {
  control("nurbs_plain", 5, 4, 3, [](long j, long i) { return std::array<float, 4>{(float)j, (float)i, 0, 1}; });
  control("nurbs_named", 6, 3, 3, [](long j, long i) { return std::array<float, 4>{(float)j, (float)i, 0, 1}; });
  t_rvx_gl_nurbs *x = surface();
  ctlmatrix(x, {"nurbs_plain"});
  EXPECT_EQ(x->nu, 5);
  EXPECT_EQ(x->nv, 4);
  ctlmatrix(x, {"rvx_matrix", "nurbs_named"});
  EXPECT_EQ(x->nu, 6);
  EXPECT_EQ(x->nv, 3);
  // A registered object that is not a matrix, and a name with nothing.
  auto *other = static_cast<t_rvx_gl_nurbs *>(rvx_object_new(gensym("rvx_gl_nurbs"), gensym("")));
  ASSERT_NE(other, nullptr);
  owned_.insert(owned_.begin(), &other->ob);
  rvx_object_register(other, gensym("nurbs_not_a_matrix"));
  // A refused name must leave the matrix and its counts as they were, without a word on the
  // console.
  t_object *ctl = x->ctlmatrix;
  zel::test::TestConsole console;
  ctlmatrix(x, {"nurbs_not_a_matrix"});
  ctlmatrix(x, {"nurbs_nothing_here"});
  EXPECT_EQ(x->ctlmatrix, ctl);
  EXPECT_EQ(x->nu, 6);
  EXPECT_TRUE(console.lines().empty());
}

TEST_F(Nurbs, AControlGridTooWideForItsKnotsIsRefused) {
  control("nurbs_wide", 20000, 2, 3, [](long j, long i) { return std::array<float, 4>{(float)j, (float)i, 0, 1}; });
  control("nurbs_ok", 4, 4, 3, bumpy);
  t_rvx_gl_nurbs *x = surface();
  ctlmatrix(x, {"nurbs_ok"});
  // Order 1 is low enough for a grid only 2 points high, so the width of 20000 is the only thing
  // left to refuse.
  setText(x, "order", "1");
  send(x, "ob3d_draw");
  const std::vector<Cell> before = surfaceOf(x);
  t_object *ctl = x->ctlmatrix;
  zel::test::TestConsole console;
  // The refusal happens when the matrix is handed over, not at the next draw, and the earlier grid
  // stays in use.
  ctlmatrix(x, {"nurbs_wide"});
  EXPECT_EQ(x->ctlmatrix, ctl);
  EXPECT_EQ(x->nu, 4);
  ASSERT_EQ(console.lines().size(), 1u);
  EXPECT_NE(console.lines()[0].text.find("rvx.gl.nurbs: couldn't make the knots"), std::string::npos);
  send(x, "ob3d_draw");
  const std::vector<Cell> after = surfaceOf(x);
  EXPECT_EQ(std::memcmp(after.data(), before.data(), after.size() * sizeof(Cell)), 0);
}

TEST_F(Nurbs, RandStaysWithinTheUnitCubeAroundTheOrigin) {
  for (long n : {1L, 2L, 4L, 9L}) {
    SCOPED_TRACE(n);
    // The 9s lie outside the range in all four planes, so a point or weight that rand skipped
    // would fail the checks. A grid of one point is included as the smallest case.
    control(("nurbs_rand" + std::to_string(n)).c_str(), n, n, 4,
            [](long, long) { return std::array<float, 4>{9, 9, 9, 9}; });
    t_rvx_gl_nurbs *x = surface();
    ctlmatrix(x, {"nurbs_rand" + std::to_string(n)});
    rvx_rand_seed(1234);
    send(x, "rand");
    // rand writes into the control matrix itself, so that is what is read here, and no draw is
    // needed.
    for (const Cell &c : cells(x->ctlmatrix)) {
      for (int k = 0; k < 3; ++k) {
        EXPECT_GE(c.v[k], -0.5f);
        EXPECT_LE(c.v[k], 0.5f);
      }
      EXPECT_EQ(c.v[3], 1.f);
    }
  }
}

TEST_F(Nurbs, AColourChangeWithMatrixOutputRewritesOnlyTheColourPlanes) {
  t_rvx_gl_nurbs *x = surface();
  setText(x, "matrixoutput", "1");
  setText(x, "color", "1 0 0 1");
  send(x, "ob3d_draw");
  // No control matrix was given, yet the count is above 0: the object evaluates a grid of its own.
  const long evaluations = x->evaluations;
  ASSERT_GT(evaluations, 0);
  const std::vector<Cell> before = surfaceOf(x);
  setText(x, "color", "0 0.5 1 0.25");
  send(x, "ob3d_draw");
  EXPECT_EQ(x->evaluations, evaluations) << "not evaluated again";
  EXPECT_EQ(geometryOf(x), nullptr);
  const std::vector<Cell> after = surfaceOf(x);
  ASSERT_EQ(after.size(), before.size());
  for (size_t k = 0; k < after.size(); ++k) {
    // The first eight planes must stay identical to the bit, as they are not computed again.
    for (int p = 0; p < 8; ++p) ASSERT_EQ(after[k].v[p], before[k].v[p]);
    // The extra parentheses keep the macro from taking the commas inside the braces as argument
    // separators.
    EXPECT_EQ((std::array<float, 4>{after[k].v[8], after[k].v[9], after[k].v[10], after[k].v[11]}),
              (std::array<float, 4>{0, 0.5f, 1, 0.25f}));
  }
}

TEST_F(Nurbs, TheWorkersWriteTheSameBytesAsOneThread) {
  control("nurbs_big", 10, 10, 4, [](long j, long i) {
    // The weights differ from point to point, 1.0, 1.1 or 1.2 (i + j = 5 gives 1.2), so the
    // division by the summed weights matters in the comparison.
    return std::array<float, 4>{(float)j / 9 - 0.5f, (float)i / 9 - 0.5f, (float)std::sin(j * 0.7 + i * 0.3) * 0.2f,
                                1.f + 0.1f * (float)((i + j) % 3)};
  });
  std::vector<Cell> runs[2];
  for (int serial : {0, 1}) {
    t_rvx_gl_nurbs *x = surface();
    ctlmatrix(x, {"nurbs_big"});
    setText(x, "dim", "200 200");
    // Must be set before the draw. Run 0 leaves the work to the framework's workers, run 1 forces
    // a single thread.
    x->parallel_flags = serial ? RVX_PARALLEL_SERIAL : 0;
    send(x, "ob3d_draw");
    runs[serial] = surfaceOf(x);
  }
  ASSERT_EQ(runs[0].size(), 40000u);
  ASSERT_EQ(runs[1].size(), 40000u);
  EXPECT_EQ(std::memcmp(runs[0].data(), runs[1].data(), runs[0].size() * sizeof(Cell)), 0);
}

TEST_F(Nurbs, TheSurfaceGeometryHasTheGridAndDestClosingFreesIt) {
  t_rvx_gl_nurbs *x = surface();
  setText(x, "dim", "8 6");
  send(x, "ob3d_draw");
  const gridtest::Views v = viewsOf(geometryOf(x));
  EXPECT_EQ(v.vertices(), 48);
  EXPECT_EQ(v.normal.size(), 48u * 3);
  EXPECT_FALSE(v.index.empty());
  send(x, "dest_closing");
  EXPECT_EQ(geometryOf(x), nullptr);
  // No attribute changed since the geometry was freed, yet this draw has to build it again.
  send(x, "ob3d_draw");
  EXPECT_EQ(viewsOf(geometryOf(x)).vertices(), 48);
}

TEST_F(Nurbs, DisplaylistWarnsAndReadsNothing) {
  t_rvx_gl_nurbs *x = surface();
  zel::test::TestConsole console;
  // Setting still counts as success, so a caller checking the return code learns of it only from
  // the console.
  EXPECT_EQ(setText(x, "displaylist", "1"), KERR_NONE);
  EXPECT_EQ(gridtest::consoleTexts(console), std::vector<std::string>{"displaylist is obsolete when using the glcore engine"});
  EXPECT_EQ(getText(x, "displaylist"), "");
}

// A flat surface facing the camera with its control net shown: the net's
// red lines and blue points over the white surface.
TEST_F(Nurbs, CtlshowDrawsTheNetInLinesAndPoints) {
  // The matrix, the renderer and the surface all take this one name, which ties them together.
  const std::string name = "nurbsframe";
  t_object *matrix = vek::test::newMatrix(name.c_str(), 64, 48);
  ASSERT_NE(matrix, nullptr);
  auto *render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym(name.c_str())));
  ASSERT_NE(render, nullptr);
  // Opaque black belongs to none of the three colours counted below, so the background never adds
  // to a count.
  setText(render, "erase_color", "0 0 0 1");
  ASSERT_EQ(vek::test::call(render, "setup"), KERR_NONE);
  control("nurbs_flat", 4, 4, 3, [](long j, long i) {
    return std::array<float, 4>{(float)j / 3 * 1.6f - 0.8f, (float)i / 3 * 1.2f - 0.6f, 0, 1};
  });
  // Made directly rather than through surface(), since this test frees it by hand before the
  // renderer.
  auto *x = static_cast<t_rvx_gl_nurbs *>(rvx_object_new(gensym("rvx_gl_nurbs"), gensym(name.c_str())));
  ASSERT_NE(x, nullptr);
  ctlmatrix(x, {"nurbs_flat"});
  setText(x, "color", "1 1 1 1");
  // The first value of a cell is skipped and the next three are read as red, green and blue. Only
  // pure colours count, so a blended edge pixel falls in no group; a cell that cannot be parsed
  // stays black.
  auto count = [&]() {
    std::array<long, 3> n{0, 0, 0};  // white, red, blue
    for (long py = 0; py < 48; ++py)
      for (long px = 0; px < 64; ++px) {
        int v[4] = {0, 0, 0, 0};
        std::sscanf(vek::test::cell(matrix, px, py).c_str(), "%d %d %d %d", v, v + 1, v + 2, v + 3);
        if (v[1] == 255 && v[2] == 255 && v[3] == 255) ++n[0];
        if (v[1] == 255 && v[2] == 0 && v[3] == 0) ++n[1];
        if (v[1] == 0 && v[2] == 0 && v[3] == 255) ++n[2];
      }
    return n;
  };
  // Erase, draw and swap have to run in this order before the matrix is read. A failed ASSERT
  // leaves only this lambda, not the test.
  auto frame = [&]() {
    ASSERT_EQ(vek::test::call(render, "erase"), KERR_NONE);
    ASSERT_EQ(vek::test::call(render, "draw"), KERR_NONE);
    ASSERT_EQ(vek::test::call(render, "swap"), KERR_NONE);
  };
  frame();
  // With no red or blue in the plain frame, the pixels of those colours in the second frame can
  // come only from the net.
  const auto plain = count();
  EXPECT_GT(plain[0], 500);
  EXPECT_EQ(plain[1], 0);
  EXPECT_EQ(plain[2], 0);
  setText(x, "ctlshow", "1");
  frame();
  const auto shown = count();
  ASSERT_NE(x->net, nullptr);
  // One vertex for each of the 4 x 4 control points.
  EXPECT_EQ(viewsOf(x->net).vertices(), 16);
  EXPECT_GT(shown[1], 20) << "red lines";
  EXPECT_GT(shown[2], 8) << "blue points";
  EXPECT_GT(shown[0], 100) << "the surface still shows between them";
  // Freed from the user to the used: the surface, then the renderer, then the matrix drawn into.
  // Clearing the current scene graph and context afterwards keeps them from reaching the next
  // test.
  object_free(&x->ob);
  object_free(render);
  object_free(matrix);
  rvx_gl_scenegraph_set_current(nullptr);
  rvx_gl_set_context(nullptr);
}

}  // namespace
