// The path's extruded styles as a patch sees them: the surfaces its ribbon,
// tube and contour leave in the cached geometry, the join and normal words,
// a build whose arrays cannot be had, and a ribbon on screen.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/path/extrusion_internal.h"
#include "engine/objects/path/path_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/engine/objects/shapes/gridshape_testing.h"
#include "tests/engine/scene/scenegraph_testing.h"
#include "tests/support/test_console.h"

namespace pathstylestest {

struct Range {
  double low = 1e30, high = -1e30;
  void add(double v) { low = std::min(low, v), high = std::max(high, v); }
  double size() const { return high - low; }
};

class PathStyles : public scenetest::Frame {
 protected:
  void SetUp() override {
    scenetest::Frame::SetUp();
    ASSERT_EQ(rvx_gl_path_init(), KERR_NONE);
  }
  t_zel_err say(void *x, const char *selector, const char *text = "") {
    long n = 0;
    t_atom *a = nullptr;
    atom_setparse(&n, &a, text);
    t_symbol *s = gensym(selector);
    const auto err = (t_zel_err)(t_ptr_int)object_method(x, s, s, (void *)(t_ptr_int)n, a);
    if (a) sysmem_freeptr(a);
    return err;
  }
  // A path from (0, 0, 0) to (1, 0, 0) in the given style.
  t_rvx_gl_path *path(const char *style, const char *segments = "20") {
    auto *x = static_cast<t_rvx_gl_path *>(rvx_object_new(gensym("rvx_gl_path"), gensym(name_.c_str())));
    if (!x) return nullptr;
    owned_.push_back(&x->ob);
    EXPECT_EQ(say(x, "append", "0 0 0"), KERR_NONE);
    EXPECT_EQ(say(x, "append", "1 0 0"), KERR_NONE);
    scenetest::setText(x, "segments", segments);
    scenetest::setText(x, "pathstyle", style);
    return x;
  }
  gridtest::Views built(t_rvx_gl_path *x) {
    frame();
    return gridtest::viewsOf(gridtest::geometryOf(x));
  }
  // The extent along axis a of the vertices lying at x = at.
  static Range extentAt(const gridtest::Views &v, int a, double at) {
    Range r;
    for (long k = 0; k < v.vertices(); ++k)
      if (std::fabs(v.position[3 * k] - at) < 1e-4) r.add(v.position[3 * k + a]);
    return r;
  }
};

}  // namespace pathstylestest

using pathstylestest::PathStyles;

TEST_F(PathStyles, ARibbonIsAsWideAsTheFirstExtrudeScale) {
  for (const char *scale : {"2 1", "2 7"}) {
    SCOPED_TRACE(scale);
    t_rvx_gl_path *x = path("ribbon");
    scenetest::setText(x, "extrudescale", scale);
    const gridtest::Views v = built(x);
    ASSERT_GT(v.vertices(), 0);
    pathstylestest::Range y, z;
    for (long k = 0; k < v.vertices(); ++k) y.add(v.position[3 * k + 1]), z.add(v.position[3 * k + 2]);
    EXPECT_NEAR(y.size(), 2, 1e-5);
    EXPECT_NEAR(z.size(), 0, 1e-5) << "a flat band";
  }
}

// Scales without colours: one radius a point, the first extrude scale times
// the x-scale; orientations change nothing.
TEST_F(PathStyles, ATubeTakesItsRadiusFromTheScales) {
  std::vector<float> unturned;
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned);
    t_rvx_gl_path *x = path("tube", "2");
    scenetest::setText(x, "extrudescale", "0.5 9");
    ASSERT_EQ(say(x, "setscale", "0 2 5"), KERR_NONE);
    ASSERT_EQ(say(x, "setscale", "1 3 5"), KERR_NONE);
    if (turned) ASSERT_EQ(say(x, "setorient", "1 90"), KERR_NONE);
    const gridtest::Views v = built(x);
    ASSERT_GT(v.vertices(), 0);
    EXPECT_NEAR(extentAt(v, 1, 0).size(), 2, 1e-3) << "radius 1 at the first point";
    EXPECT_NEAR(extentAt(v, 1, 1).size(), 3, 1e-3) << "radius 1.5 at the last";
    EXPECT_NEAR(extentAt(v, 2, 1).size(), 3, 1e-3);
    if (turned)
      EXPECT_EQ(v.position, unturned);
    else
      unturned = v.position;
  }
}

// A 2 x 0.5 rectangle turned by 90 degrees at the last point stands up.
TEST_F(PathStyles, AContourTurnsWithThePointsOrientation) {
  t_rvx_gl_path *x = path("contour");
  ASSERT_EQ(say(x, "addcontour", "-1 -0.25 1 -0.25 1 0.25 -1 0.25 -1 -0.25"), KERR_NONE);
  scenetest::setText(x, "pathstyle", "contour");
  ASSERT_EQ(say(x, "setorient", "1 90"), KERR_NONE);
  const gridtest::Views v = built(x);
  ASSERT_GT(v.vertices(), 0);
  EXPECT_NEAR(extentAt(v, 1, 0).size(), 0.5, 1e-4);
  EXPECT_NEAR(extentAt(v, 2, 0).size(), 2, 1e-4);
  EXPECT_NEAR(extentAt(v, 1, 1).size(), 2, 1e-4);
  EXPECT_NEAR(extentAt(v, 2, 1).size(), 0.5, 1e-4);
}

TEST_F(PathStyles, AContourStyleWithoutAContourEmitsNothing) {
  t_rvx_gl_path *x = path("contour");
  frame();
  ASSERT_NE(gridtest::geometryOf(x), nullptr);
  EXPECT_EQ(gridtest::viewsOf(gridtest::geometryOf(x)).vertices(), 0);
}

// A closed square's first loop turns on the join with its last side (the
// plane x = y), where the open one's stands square to the first side.
TEST_F(PathStyles, AClosedPathJoinsItsEndsAsIfItWentOn) {
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed);
    t_rvx_gl_path *x = path("tube", "20");
    ASSERT_EQ(say(x, "append", "1 1 0"), KERR_NONE);
    ASSERT_EQ(say(x, "append", "0 1 0"), KERR_NONE);
    if (closed) ASSERT_EQ(say(x, "closepath", "1"), KERR_NONE);
    scenetest::setText(x, "extrudescale", "0.1 0.1");
    const gridtest::Views v = built(x);
    ASSERT_GT(v.vertices(), 20);
    // The front cap comes first.
    for (long k = 0; k < 20; ++k) {
      const float px = v.position[3 * k], py = v.position[3 * k + 1];
      if (closed)
        EXPECT_NEAR(px, py, 1e-5) << k;
      else
        EXPECT_NEAR(px, 0, 1e-5) << k;
    }
  }
}

TEST_F(PathStyles, UnknownJoinAndNormalWordsAreRewritten) {
  t_rvx_gl_path *x = path("ribbon");
  scenetest::setText(x, "joinstyle", "foo");
  scenetest::setText(x, "normgen", "foo");
  const gridtest::Views v = built(x);
  EXPECT_EQ(v.vertices(), 0);
  EXPECT_EQ(gridtest::getText(x, "joinstyle"), "");
  EXPECT_EQ(gridtest::getText(x, "normgen"), "none");
  scenetest::setText(x, "joinstyle", "raw");
  scenetest::setText(x, "normgen", "edge");
  EXPECT_GT(built(x).vertices(), 0);
  EXPECT_EQ(gleGetJoinStyle(), TUBE_JN_RAW | TUBE_NORM_EDGE | TUBE_JN_CAP);
}

// Failing the build's allocations one at a time: the first failure that
// leaves the change pending is the sample buffer's; the two after it, the
// extrusion's points and colours, leave it pending as well, without a
// geometry, and are told once.
TEST_F(PathStyles, ABuildWhoseArraysCannotBeHadStaysPending) {
  t_rvx_gl_path *x = path("ribbon");
  ASSERT_EQ(say(x, "addcolor", "1 0 0 1"), KERR_NONE);
  frame();
  zel::test::TestConsole console;
  auto failing = [&](int skip) {
    scenetest::setText(x, "segments", skip % 2 ? "10" : "11");
    zel::sysmem::failAllocationAfter(skip);
    gridtest::send(x, "ob3d_draw");
    zel::sysmem::failAllocationAfter(-1);
    return x->dirty == 1;
  };
  int samples = 0;
  while (samples < 200 && !failing(samples)) ++samples;
  ASSERT_LT(samples, 200);
  for (int skip : {samples + 1, samples + 2}) {
    EXPECT_TRUE(failing(skip)) << skip;
    EXPECT_EQ(gridtest::geometryOf(x), nullptr) << skip;
  }
  const std::vector<std::string> lines = gridtest::consoleTexts(console);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "rvx.gl.path: no memory for the extrusion of the path"), 1);
  frame();
  EXPECT_EQ(x->dirty, 0);
  EXPECT_GT(gridtest::viewsOf(gridtest::geometryOf(x)).vertices(), 0);
}

// Ribbons across the view, facing the camera: the band they cover grows
// with their width.
TEST_F(PathStyles, ARibbonCoversABandOfItsWidthOnScreen) {
  std::vector<long> heights;
  for (const char *width : {"0.5", "1"}) {
    t_rvx_gl_path *x = static_cast<t_rvx_gl_path *>(rvx_object_new(gensym("rvx_gl_path"), gensym(name_.c_str())));
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(say(x, "append", "-3 0 0"), KERR_NONE);
    ASSERT_EQ(say(x, "append", "3 0 0"), KERR_NONE);
    scenetest::setText(x, "pathstyle", "ribbon");
    scenetest::setText(x, "extrudescale", (std::string(width) + " 1").c_str());
    scenetest::setText(x, "color", "1 0 0 1");
    scenetest::setText(x, "position", "0 0 -2");
    frame();
    keep(std::string("ribbon_") + width);
    long rows = 0;
    for (long py = 0; py < 48; ++py) rows += near(32, py, 255, 255, 0, 0) ? 1 : 0;
    EXPECT_TRUE(near(32, 24, 255, 255, 0, 0));
    EXPECT_TRUE(near(32, 0, 255, 0, 0, 0));
    heights.push_back(rows);
    object_free(x);
  }
  ASSERT_GT(heights[0], 2);
  EXPECT_NEAR((double)heights[1] / heights[0], 2, 0.25);
}

// The path's texture mode reaches the coordinates of its surface: the
// cylinder mode wraps past the seam; mode 0 gives none.
TEST_F(PathStyles, TheTextureModeReachesTheSurface) {
  t_rvx_gl_path *x = path("tube", "1");
  scenetest::setText(x, "texturemode", "3");
  gridtest::Views v = built(x);
  ASSERT_FALSE(v.texcoord.empty());
  EXPECT_LT(*std::min_element(v.texcoord.begin(), v.texcoord.end()), 0) << "u goes on below 0";
  scenetest::setText(x, "texturemode", "0");
  v = built(x);
  ASSERT_GT(v.vertices(), 0);
  EXPECT_TRUE(v.texcoord.empty());
}

// A tube across the view, turned so that its contour's +y faces the
// camera, with the cylinder mode and a texture whose left half is red and
// right half green: the two sides of the tube on screen show the two
// halves; "texscale" scales the coordinates at draw time.
TEST_F(PathStyles, ATexturedTubeShowsBothHalvesOfItsTexture) {
  const std::string matrixName = name_ + "_pixels", textureName = name_ + "_texture";
  t_object *pixels = vek::test::newMatrix(matrixName.c_str(), 4, 1);
  ASSERT_NE(pixels, nullptr);
  owned_.push_back(pixels);
  char *data = nullptr;
  object_method(pixels, _rvx_sym_getdata, &data);
  ASSERT_NE(data, nullptr);
  for (int x = 0; x < 4; ++x) {
    const unsigned char argb[4] = {255, (unsigned char)(x < 2 ? 255 : 0), (unsigned char)(x < 2 ? 0 : 255), 0};
    std::memcpy(data + 4 * x, argb, 4);
  }
  auto *texture = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_texture"), gensym(name_.c_str())));
  ASSERT_NE(texture, nullptr);
  owned_.push_back(texture);
  rvx_object_register(texture, gensym(textureName.c_str()));
  frame();
  t_atom a;
  atom_setsym(&a, gensym(matrixName.c_str()));
  ASSERT_EQ(object_method_typed(texture, gensym("rvx_matrix"), 1, &a, nullptr), KERR_NONE);
  auto *x = static_cast<t_rvx_gl_path *>(rvx_object_new(gensym("rvx_gl_path"), gensym(name_.c_str())));
  ASSERT_NE(x, nullptr);
  owned_.push_back(&x->ob);
  ASSERT_EQ(say(x, "append", "-3 0 0"), KERR_NONE);
  ASSERT_EQ(say(x, "append", "3 0 0"), KERR_NONE);
  scenetest::setText(x, "pathstyle", "tube");
  scenetest::setText(x, "texturemode", "3");
  scenetest::setText(x, "extrudescale", "0.6 1");
  scenetest::setText(x, "position", "0 0 -2");
  scenetest::setText(x, "rotatexyz", "90 0 0");
  scenetest::setText(x, "color", "1 1 1 1");
  scenetest::setText(x, "texture", textureName.c_str());
  frame();
  keep("tube");
  std::vector<long> rows;
  for (long py = 0; py < 48; ++py)
    if (!near(32, py, 255, 0, 0, 0)) rows.push_back(py);
  ASSERT_GT(rows.size(), 6u);
  const long top = rows[rows.size() / 5], bottom = rows[rows.size() - 1 - rows.size() / 5];
  // The texture is sampled with blending: a side is mostly one colour.
  auto mostly = [&](long py, int channel) {
    int v[4] = {0, 0, 0, 0};
    std::sscanf(vek::test::cell(matrix_, 32, py).c_str(), "%d %d %d %d", v, v + 1, v + 2, v + 3);
    return v[channel] > 180 && v[channel == 1 ? 2 : 1] < 80 && v[3] < 80;
  };
  const bool redTop = mostly(top, 1), greenTop = mostly(top, 2);
  const bool redBottom = mostly(bottom, 1), greenBottom = mostly(bottom, 2);
  EXPECT_TRUE((redTop && greenBottom) || (greenTop && redBottom))
      << vek::test::cell(matrix_, 32, top) << " above, " << vek::test::cell(matrix_, 32, bottom) << " below";
  // Half the texture scale in u keeps the visible side within the red half.
  scenetest::setText(x, "texscale", "0.5 1 1");
  frame();
  keep("tube_texscale");
  EXPECT_TRUE(mostly(top, 1)) << vek::test::cell(matrix_, 32, top);
  EXPECT_TRUE(mostly(bottom, 1)) << vek::test::cell(matrix_, 32, bottom);
}

// An open contour of three points keeps two edge normals; the extrusion
// reads one a point, and the last point takes the last edge's.
TEST_F(PathStyles, AnOpenContoursLastPointTakesTheLastEdgesNormal) {
  t_rvx_gl_path *x = path("contour", "1");
  ASSERT_EQ(say(x, "addcontour", "0 0 1 0 1 1"), KERR_NONE);
  scenetest::setText(x, "pathstyle", "contour");
  scenetest::setText(x, "normgen", "edge");
  scenetest::setText(x, "endcap", "0");
  const gridtest::Views v = built(x);
  ASSERT_EQ(v.vertices(), 6) << "one segment, three points front and back";
  auto normal = [&](long k) { return std::vector<float>(v.normal.begin() + 3 * k, v.normal.begin() + 3 * k + 3); };
  EXPECT_EQ(normal(4), normal(2));
  EXPECT_NE(normal(2), normal(0));
  const std::vector<float> n = normal(4);
  EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1, 1e-5);
}
