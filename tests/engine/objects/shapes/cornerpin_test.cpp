// The corner pin: corners in three units, the homography solved from them,
// the quad and handle geometries, what a frame shows, and mouse editing
// through the scene's mouse dispatch.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/drawcalls_testing.h"
#include "engine/objects/shapes/cornerpin_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "zel/atomarray.h"
#include "tests/engine/objects/shapes/surfaces_testing.h"
#include "tests/engine/scene/mouse_testing.h"

namespace {

using surfacetest::getText;
using surfacetest::setText;
using surfacetest::typed;
namespace cp = vek::cornerpin;

// What attached clients hear: the "typedmess" reports as "<what> <button>".
std::vector<std::string> g_reports;

struct Listener {
  t_object ob;
};

// Drops messages other than typedmess, and a typedmess whose array does not hold exactly two
// atoms. The first atom is read as a symbol and the second as an integer, so dragging and 1 become
// "dragging 1".
t_zel_err listenerNotify(Listener *, t_symbol *, t_symbol *msg, void *, void *data) {
  if (msg != gensym("typedmess") || !data) return KERR_NONE;
  long n = 0;
  t_atom *a = nullptr;
  atomarray_getatoms(static_cast<t_atomarray *>(data), &n, &a);
  if (n == 2) g_reports.push_back(std::string(atom_getsym(a)->s_name) + " " + std::to_string(atom_getlong(a + 1)));
  return KERR_NONE;
}

// The function-local static registers the class once, at the first call. Its constructor returns
// null, so instances are made with object_alloc, as listen() does, and not by creating an object
// by name.
t_class *listenerClass() {
  static t_class *c = [] {
    t_class *k = class_new("cornerpintest_listener", vek::glMethod(+[]() -> void * { return nullptr; }), nullptr,
                           sizeof(Listener), 0L, 0);
    class_addmethod(k, vek::glMethod(listenerNotify), "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class CornerPin : public surfacetest::SurfaceFrame {
 protected:
  // draw_calls may point at a vector local to the test body, which is already destroyed when this
  // runs. It is cleared before the base teardown so that a later draw cannot write through it.
  void TearDown() override {
    vek::geometry::draw_calls = nullptr;
    surfacetest::SurfaceFrame::TearDown();
  }
  t_rvx_gl_cornerpin *pin() { return reinterpret_cast<t_rvx_gl_cornerpin *>(make("rvx_gl_cornerpin")); }
  // The sizes a draw would see, without drawing.
  void sizes(t_rvx_gl_cornerpin *x, long w, long h) {
    // The size is stored first so that draw_preamble already works with it. The solve then runs if
    // recalc is up, whether an earlier setter or the preamble raised it.
    ob3d_dest_dim_set(x->ob3d, w, h);
    cp::draw_preamble(x);
    if (x->recalc) cp::recalculate(x);
  }
  // Sends one mouse state through the scene's dispatch, not to the pin directly. Moving and
  // releasing have no calls of their own: button 1 again at a new place is a drag, and button 0 is
  // a release or a plain move, depending on what came before.
  void press(long px, long py, long button) {
    t_rvx_gl_mouse_record m = mousetest::mouseAt(px, py, button);
    ASSERT_EQ(rvx_gl_scenegraph_do_ui(scene(), &m, nullptr), KERR_NONE);
  }
  // Reads the stored pixel form whatever cornermode is, while getText on the attribute answers in
  // the current mode. Index k runs clockwise: 0 upper left, 1 upper right, 2 lower right, 3 lower
  // left.
  std::string corner(t_rvx_gl_cornerpin *x, int k) {
    char text[64];
    std::snprintf(text, sizeof text, "%g %g", x->corners[k].absolute[0], x->corners[k].absolute[1]);
    return text;
  }
};

// ---- units and corners

TEST_F(CornerPin, ARelativeCornerIsHeldInPixelsAndReadBackInTheNewMode) {
  t_rvx_gl_cornerpin *x = pin();
  sizes(x, 640, 480);
  // Fractions are scaled by the destination: 0.75 x 640 = 480 and 0.1 x 480 = 48.
  setText(x, "upper_right", "0.75 0.1");
  EXPECT_EQ(corner(x, 1), "480 48");
  // The mode changes how the attribute reads, not where the corner is: the pixels stay and the
  // fraction 480 / 640 = 0.75 is still held beside them.
  setText(x, "cornermode", "absolute");
  EXPECT_EQ(getText(x, "upper_right"), "480 48");
  EXPECT_EQ(corner(x, 1), "480 48");
  EXPECT_FLOAT_EQ(x->corners[1].relative[0], 0.75f);
}

TEST_F(CornerPin, OneValueGivesYZero) {
  t_rvx_gl_cornerpin *x = pin();
  sizes(x, 640, 480);
  setText(x, "lower_left", "0.5");
  EXPECT_EQ(getText(x, "lower_left"), "0.5 0");
  // The x is 0.5 x 640 = 320. The missing y counts as 0; the corner does not keep the y it had at
  // the lower edge.
  EXPECT_EQ(corner(x, 3), "320 0");
}

TEST_F(CornerPin, ANewDestinationKeepsEachCornerInItsOwnUnit) {
  t_rvx_gl_cornerpin *x = pin();
  sizes(x, 640, 480);
  setText(x, "upper_right", "0.5 0.25");
  setText(x, "cornermode", "absolute");
  setText(x, "lower_left", "100 200");
  sizes(x, 1280, 720);
  // Set in absolute mode now, the attribute reads pixels: the relative
  // corner's pixels were rewritten when the mode changed, so it keeps them.
  EXPECT_EQ(corner(x, 3), "100 200");
  EXPECT_EQ(corner(x, 1), "320 120");
  // Back in relative mode the fraction is what lasts, and the pixels are worked out again for the
  // size: 0.5 0.25 is 320 120 at 640 x 480 and 640 180 at 1280 x 720.
  setText(x, "cornermode", "relative");
  setText(x, "upper_right", "0.5 0.25");
  sizes(x, 640, 480);
  EXPECT_EQ(corner(x, 1), "320 120");
  sizes(x, 1280, 720);
  EXPECT_EQ(corner(x, 1), "640 180");
}

TEST_F(CornerPin, ResetPutsTheCornersAtTheRectangleAndTellsObservers) {
  t_rvx_gl_cornerpin *x = pin();
  sizes(x, 640, 480);
  setText(x, "upper_left", "0.2 0.2");
  setText(x, "lower_right", "0.6 0.7");
  std::vector<std::string> touched;
  struct Watch {
    t_object ob;
  };
  // The notify lambda becomes a plain function pointer and so cannot capture. It reaches this
  // run's vector through a static pointer, which has to be nulled before the vector goes out of
  // scope.
  static std::vector<std::string> *s_touched = nullptr;
  s_touched = &touched;
  static t_class *watchClass = [] {
    t_class *k = class_new("cornerpintest_watch", vek::glMethod(+[]() -> void * { return nullptr; }), nullptr,
                           sizeof(Watch), 0L, 0);
    auto notify = +[](Watch *, t_symbol *, t_symbol *msg, void *, void *data) -> t_zel_err {
      if (msg == gensym("attr_modified") && data && s_touched)
        s_touched->push_back(static_cast<t_attribute *>(data)->name->s_name);
      return KERR_NONE;
    };
    class_addmethod(k, vek::glMethod(notify), "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *watch = static_cast<Watch *>(object_alloc(watchClass));
  // Attached after the two corners were set, so the names collected come from reset and not from
  // the preparation.
  object_attach_byptr(watch, x);
  EXPECT_EQ(typed(x, "reset", {}), KERR_NONE);
  object_detach_byptr(watch, x);
  object_free(watch);
  s_touched = nullptr;
  for (int k = 0; k < 4; ++k) EXPECT_EQ(x->corners[k].grabbed, 0);
  EXPECT_EQ(corner(x, 0), "0 0");
  EXPECT_EQ(corner(x, 2), "640 480");
  EXPECT_EQ(getText(x, "upper_left"), "0 0");
  EXPECT_EQ(getText(x, "lower_right"), "1 1");
  for (const char *name : {"upper_left", "upper_right", "lower_left", "lower_right"})
    EXPECT_NE(std::find(touched.begin(), touched.end(), name), touched.end()) << name;
  // reset asks for a recalculation but does not run it; the flag stays up until a draw, or sizes()
  // here, acts on it.
  EXPECT_EQ(x->recalc, 1);
}

TEST_F(CornerPin, UiPrioritySortsTheMouseClientsAgain) {
  t_rvx_gl_cornerpin *x = pin();
  frame();
  ASSERT_NE(scene()->clients, nullptr);
  // Lowered by hand so that a 1 afterwards must come from the setter. The value set through
  // ui_priority is then read back through layer, so the two names have to share one value.
  scene()->clients->ui_order_dirty = 0;
  setText(x, "ui_priority", "-5");
  EXPECT_EQ(scene()->clients->ui_order_dirty, 1);
  EXPECT_EQ(getText(x, "layer"), "-5");
  scene()->clients->ui_order_dirty = 0;
  setText(x, "ui_priority", "-5");
  EXPECT_EQ(scene()->clients->ui_order_dirty, 0) << "an unchanged priority sorts nothing";
}

TEST_F(CornerPin, ZeroSizesStoreNoInfinities) {
  t_rvx_gl_cornerpin *x = pin();
  setText(x, "cornermode", "absolute");
  // With a 0 x 0 destination the pixel position 30 40 has no relative form, since 30 / 0 would be
  // infinite and would spread into the homography. The pixels have to be kept as they are until a
  // size is known.
  sizes(x, 0, 0);
  setText(x, "upper_right", "30 40");
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(std::isfinite(x->corners[1].relative[i]));
    EXPECT_TRUE(std::isfinite(x->corners[1].absolute_texture[i]));
  }
  for (float v : x->homography) EXPECT_TRUE(std::isfinite(v));
  // When the sizes arrive the other forms follow.
  sizes(x, 60, 80);
  // Worked out from the pixels kept above: 30 / 60 and 40 / 80 are both 0.5.
  EXPECT_FLOAT_EQ(x->corners[1].relative[0], 0.5f);
  EXPECT_FLOAT_EQ(x->corners[1].relative[1], 0.5f);
}

TEST_F(CornerPin, MessagesThatChangeTheGeometryRaiseTheRecalculation) {
  t_rvx_gl_cornerpin *x = pin();
  sizes(x, 640, 480);
  const struct {
    const char *what;
    std::function<void()> act;
  } cases[] = {{"dest_changed", [&] { object_method(x, gensym("dest_changed")); }},
               {"rebuild_geometry", [&] { typed(x, "rebuild_geometry", {}); }},
               {"invert_corners", [&] { setText(x, "invert_corners", "1"); }},
               {"corner_color", [&] { setText(x, "corner_color", "1 0 0 1"); }},
               {"position", [&] { setText(x, "position", "3 4 0"); }},
               {"corner", [&] { setText(x, "lower_left", "0 0.9"); }}};
  for (const auto &c : cases) {
    // Nothing in this loop solves, so a flag left up by one case would hide a setter in the next
    // that fails to raise it.
    x->recalc = 0;
    c.act();
    EXPECT_EQ(x->recalc, 1) << c.what;
  }
}

TEST_F(CornerPin, MatrixNamesAndAMissingTextureAreReported) {
  t_rvx_gl_cornerpin *x = pin();
  {
    zel::test::TestConsole console;
    typed(x, "rvx_matrix", {"cornerpintest_no_such_matrix"});
    EXPECT_TRUE(surfacetest::saw(console, "rvx.gl.cornerpin: couldn't get matrix object!"));
  }
  EXPECT_EQ(typed(x, "sendtexture", {"wrap", "clampborder"}), KERR_NONE);
  EXPECT_EQ(getText(x->texture, "wrap"), "clampborder");
  // With a texture class name that does not exist, the next pin cannot make its texture but must
  // still be created. The console comes before that pin because the message is posted during its
  // creation.
  vek::surfaces::textureClass() = gensym("surfacetest_no_texture_class");
  zel::test::TestConsole console;
  t_rvx_gl_cornerpin *bare = pin();
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(surfacetest::saw(console, "rvx.gl.cornerpin: could not create texture"));
  EXPECT_EQ(getText(bare, "texturename"), "");
  // The attribute has to keep its value on the pin even with no texture to apply it to.
  setText(bare, "interp", "0");
  EXPECT_EQ(getText(bare, "interp"), "0");
  // Without a texture the sizes are 0 and nothing divides by them.
  sizes(bare, 640, 480);
  for (float v : bare->homography) EXPECT_TRUE(std::isfinite(v));
}

// ---- homography

TEST_F(CornerPin, ANewCornerPinMapsTheDestinationOntoItself) {
  t_rvx_gl_cornerpin *x = pin();
  sizes(x, 640, 480);
  float u = 0, v = 0;
  // A new pin's corners coincide with the rectangle's, so the map is the identity and two opposite
  // corners must come back unchanged, within float rounding.
  cp::apply_homography(x->homography, 0, 0, &u, &v);
  EXPECT_NEAR(u, 0, 1e-3);
  EXPECT_NEAR(v, 0, 1e-3);
  cp::apply_homography(x->homography, 640, 480, &u, &v);
  EXPECT_NEAR(u, 640, 1e-3);
  EXPECT_NEAR(v, 480, 1e-3);
}

TEST_F(CornerPin, TheHomographyTakesEachRectangleCornerToItsCorner) {
  // Pixel corners as x y pairs, clockwise from the upper left: the full rectangle, an uneven
  // quadrilateral, a diamond through the edge midpoints, one reaching outside the destination, and
  // a square of 10 pixels.
  const float sets[][8] = {{0, 0, 640, 0, 640, 480, 0, 480},
                           {50, 20, 600, 60, 560, 470, 30, 400},
                           {320, 0, 640, 240, 320, 480, 0, 240},
                           {-100, -50, 700, 10, 640, 900, 20, 500},
                           {100, 100, 110, 100, 110, 110, 100, 110}};
  for (const auto &s : sets) {
    t_rvx_gl_cornerpin *x = pin();
    sizes(x, 640, 480);
    setText(x, "cornermode", "absolute");
    // The order must match the pairs in sets and the index order of corners. Exchanging the last
    // two names would cross the quadrilateral's sides and pair the wrong points in the checks
    // below.
    const char *names[4] = {"upper_left", "upper_right", "lower_right", "lower_left"};
    for (int k = 0; k < 4; ++k) setText(x, names[k], (std::to_string(s[2 * k]) + " " + std::to_string(s[2 * k + 1])).c_str());
    cp::recalculate(x);
    const float rect[8] = {0, 0, 640, 0, 640, 480, 0, 480};
    for (int k = 0; k < 4; ++k) {
      float u = 0, v = 0;
      cp::apply_homography(x->homography, rect[2 * k], rect[2 * k + 1], &u, &v);
      EXPECT_NEAR(u, s[2 * k], 1e-3) << "set " << (&s - sets) << " corner " << k;
      EXPECT_NEAR(v, s[2 * k + 1], 1e-3) << "set " << (&s - sets) << " corner " << k;
    }
    // Inverted, the quadrilateral goes back onto the rectangle.
    setText(x, "invert_corners", "1");
    cp::recalculate(x);
    for (int k = 0; k < 4; ++k) {
      float u = 0, v = 0;
      cp::apply_homography(x->homography, s[2 * k], s[2 * k + 1], &u, &v);
      // The tolerance is wider than in the forward direction because the inverse can magnify. For
      // the last set it stretches 10 pixels to 640, and rounding errors grow with it.
      EXPECT_NEAR(u, rect[2 * k], 1e-2) << "inverted set " << (&s - sets) << " corner " << k;
      EXPECT_NEAR(v, rect[2 * k + 1], 1e-2) << "inverted set " << (&s - sets) << " corner " << k;
    }
  }
}

TEST(CornerPinSolve, GaussianEliminationSolvesAKnownSystem) {
  // A diagonally heavy 8 x 8 system with a known solution, the right side
  // in the ninth column, rows shuffled so that pivoting has work to do.
  const float solution[8] = {1, -2, 3, 0.5f, -1.5f, 2, 4, -3};
  float m[8 * 9];
  for (int r = 0; r < 8; ++r) {
    float b = 0;
    for (int c = 0; c < 8; ++c) {
      const float a = r == c ? 10.0f + (float)r : (float)((r * 3 + c * 5) % 7) - 3.0f;
      // Equation r is stored three rows further down, wrapping at 8. Equation 0, with its 10 on
      // the diagonal, lands in row 3, while row 0 receives equation 5, whose first coefficient is
      // 15 % 7 - 3 = -2. Column 0 therefore has a larger pivot below the first row.
      m[((r + 3) % 8) * 9 + c] = a;
      b += a * solution[c];
    }
    m[((r + 3) % 8) * 9 + 8] = b;
  }
  ASSERT_TRUE(cp::gaussian_elimination(m, 9));
  // The solution replaces the ninth column, and row i must hold unknown i whatever rows were
  // exchanged on the way.
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(m[i * 9 + 8], solution[i], 1e-4) << i;
}

TEST_F(CornerPin, ASingularCornerSetKeepsTheLastMapAndWarnsOnce) {
  t_rvx_gl_cornerpin *x = pin();
  sizes(x, 640, 480);
  setText(x, "upper_right", "0.6 0.1");
  cp::recalculate(x);
  ASSERT_EQ(x->singular_posted, 0);
  float good[16];
  // Taken from a corner set that differs from the default, so falling back to the identity would
  // not pass for keeping the last map.
  std::memcpy(good, x->homography, sizeof good);
  zel::test::TestConsole console;
  // Two corners at one point, then three on the upper edge's line.
  setText(x, "upper_right", "0 0");
  cp::recalculate(x);
  setText(x, "upper_right", "1 0");
  setText(x, "lower_left", "0.5 0");
  cp::recalculate(x);
  // A failed solve must leave the stored map untouched; otherwise the next draw would use partly
  // eliminated values.
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(x->homography[i], good[i]) << i;
  long warnings = 0;
  for (const auto &t : surfacetest::texts(console))
    if (t.find("rvx.gl.cornerpin: the corners make no quadrilateral") != std::string::npos) ++warnings;
  // Two solves failed but one line was posted: singular_posted stays up after the first failure
  // and silences the second.
  EXPECT_EQ(warnings, 1);
  // A good set again solves and may warn again later.
  setText(x, "lower_left", "0 1");
  cp::recalculate(x);
  EXPECT_EQ(x->singular_posted, 0);
}

// ---- quad and handles

TEST_F(CornerPin, PreserveAspectBandsTheQuad) {
  // Each area is left, top, right, bottom. A 1280 x 720 texture fits 640 x 480 at scale 0.5,
  // giving 640 x 360; the 120 spare rows are split into 60 above and 60 below. A 480 x 480 one
  // leaves 160 spare columns, 80 on each side. Equal proportions or preserve 0 fill the whole
  // destination.
  const struct {
    float tw, th, preserve;
    float area[4];
  } cases[] = {{1280, 720, 1, {0, 60, 640, 420}},
               {480, 480, 1, {80, 0, 560, 480}},
               {320, 240, 1, {0, 0, 640, 480}},
               {1280, 720, 0, {0, 0, 640, 480}}};
  for (const auto &c : cases) {
    float a[4];
    cp::quad_area(640, 480, c.tw, c.th, c.preserve != 0, a);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(a[i], c.area[i]) << c.tw << "x" << c.th << " " << i;
  }
  // The quad geometry holds the banded area, t 1 along the upper edge.
  t_rvx_gl_cornerpin *x = pin();
  // 128 x 72 has the proportions of the first case: at scale 5 it is 640 x 360, so the same band
  // from 60 to 420 is expected.
  auto *m = surfacetest::newMatrixOf((name_ + "_wide").c_str(), 4, "char", {128, 72});
  owned_.push_back(m);
  setText(x, "preserve_aspect", "1");
  EXPECT_EQ(typed(x, "rvx_matrix", {name_ + "_wide"}), KERR_NONE);
  sizes(x, 640, 480);
  const gridtest::Views v = gridtest::viewsOf(x->quad);
  ASSERT_EQ(v.vertices(), 4);
  EXPECT_FLOAT_EQ(v.position[1], 60);
  EXPECT_FLOAT_EQ(v.position[3 * 3 + 1], 420);
  EXPECT_FLOAT_EQ(v.texcoord[1], 1);
  EXPECT_FLOAT_EQ(v.texcoord[3 * 2 + 1], 0);
  // Two triangles that share the edge between vertices 1 and 2. The order relies on vertices 0 and
  // 1 being the upper pair and 2 and 3 the lower.
  EXPECT_EQ(v.index, (std::vector<uint32_t>{0, 2, 1, 1, 2, 3}));
}

TEST_F(CornerPin, TheHandlesAreACircleOf72PointsAndACrossOf4) {
  t_rvx_gl_cornerpin *x = pin();
  sizes(x, 640, 480);
  // Radius 0 is the edge case: the points collapse onto the centre, but the vertex counts must not
  // change.
  for (const char *radius : {"25", "0"}) {
    setText(x, "corner_radius", radius);
    cp::recalculate(x);
    const float r = (float)std::atof(radius);
    const gridtest::Views circle = gridtest::viewsOf(x->circle), cross = gridtest::viewsOf(x->cross);
    ASSERT_EQ(circle.vertices(), 72);
    ASSERT_EQ(cross.vertices(), 4);
    EXPECT_EQ(getText(x->circle, "primitive"), "2");
    EXPECT_EQ(getText(x->cross, "primitive"), "1");
    EXPECT_EQ(getText(x->circle, "count"), "72");
    for (long k = 0; k < 72; ++k) {
      const float px = circle.position[(size_t)(3 * k)], py = circle.position[(size_t)(3 * k + 1)];
      EXPECT_NEAR(std::sqrt(px * px + py * py), r, 1e-3) << radius << " " << k;
    }
    // Positions are packed three floats to a vertex, so 0 and 3 are the x of the first two points,
    // the horizontal stroke, and 7 is the y of the third, an end of the vertical one.
    EXPECT_FLOAT_EQ(cross.position[0], r);
    EXPECT_FLOAT_EQ(cross.position[3], -r);
    EXPECT_FLOAT_EQ(cross.position[7], r);
  }
  // Negative radii are clamped to 0 when they are set.
  setText(x, "corner_radius", "-4");
  EXPECT_EQ(getText(x, "corner_radius"), "0");
}

// Handles are line loops: the number drawn in a frame tells whether they
// were drawn.
long handleDraws(const std::vector<vek::geometry::DrawCall> &calls) {
  long n = 0;
  for (const auto &c : calls)
    if (c.mode == GL_LINE_LOOP) ++n;
  return n;
}

TEST_F(CornerPin, DrawcornersChoosesWhenHandlesAreDrawn) {
  t_rvx_gl_cornerpin *x = pin();
  std::vector<vek::geometry::DrawCall> calls;
  vek::geometry::draw_calls = &calls;
  // Mode 0 hides the handles even when show_handles is 1, and mode 1 draws them even when it is 0.
  // Modes 2 and 3 both follow show_handles; they differ in how the mouse sets it. Four loops means
  // one circle for each corner.
  const struct {
    const char *mode;
    long show;
    long loops;
  } cases[] = {{"0", 1, 0}, {"1", 0, 4}, {"2", 0, 0}, {"2", 1, 4}, {"3", 0, 0}, {"3", 1, 4}};
  for (const auto &c : cases) {
    setText(x, "drawcorners", c.mode);
    x->show_handles = c.show;
    // The recorder appends, so loops from the previous case would otherwise be counted again.
    calls.clear();
    frame();
    EXPECT_EQ(handleDraws(calls), c.loops) << "drawcorners " << c.mode << " show " << c.show;
  }
}

// ---- on screen

TEST_F(CornerPin, TheWarpedTextureLandsOnTheFourCorners) {
  t_rvx_gl_cornerpin *x = pin();
  auto *m = surfacetest::newMatrixOf((name_ + "_white").c_str(), 4, "char", {4, 4});
  owned_.push_back(m);
  surfacetest::fillBytes(m, 255);
  // Handles would draw over the very pixels sampled around the corners.
  setText(x, "drawcorners", "0");
  setText(x, "cornermode", "absolute");
  const long c[4][2] = {{10, 6}, {54, 3}, {58, 44}, {5, 40}};
  setText(x, "upper_left", "10 6");
  setText(x, "upper_right", "54 3");
  setText(x, "lower_right", "58 44");
  setText(x, "lower_left", "5 40");
  EXPECT_EQ(typed(x, "rvx_matrix", {name_ + "_white"}), KERR_NONE);
  frame();
  keep("warped");
  auto white = [&](long px, long py) { return rgb(px, py) == std::vector<int>{255, 255, 255}; };
  // Each corner pixel: two pixels inwards is covered, two outwards is not.
  const long in[4][2] = {{2, 2}, {-2, 2}, {-2, -2}, {2, -2}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(white(c[k][0] + in[k][0], c[k][1] + in[k][1])) << "inside corner " << k;
    EXPECT_FALSE(white(c[k][0] - in[k][0], c[k][1] - in[k][1])) << "outside corner " << k;
  }
  EXPECT_TRUE(white(32, 24));
  EXPECT_EQ(rgb(1, 1), (std::vector<int>{0, 0, 255})) << "the erase colour outside";
}

// ---- mouse editing

class CornerPinMouse : public CornerPin {
 protected:
  void SetUp() override {
    CornerPin::SetUp();
    // g_reports is global and outlives a test, so what an earlier one collected is dropped here.
    g_reports.clear();
    x_ = pin();
    // The pin learns its destination size from a drawn frame. Switching to absolute mode
    // afterwards gives corners in pixels of the 64 x 48 frame, which the mouse positions in these
    // tests rely on.
    frame();
    ASSERT_EQ(x_->dest_size[0], 64);
    setText(x_, "cornermode", "absolute");
  }
  // The listener is attached by name, so the pin is registered under that name first. TearDown has
  // to build the same name to detach it.
  void listen() {
    const std::string name = name_ + "_pin";
    rvx_object_register(x_, gensym(name.c_str()));
    listener_ = static_cast<Listener *>(object_alloc(listenerClass()));
    rvx_object_attach(gensym(name.c_str()), listener_);
  }
  void TearDown() override {
    if (listener_) {
      rvx_object_detach(gensym((name_ + "_pin").c_str()), listener_);
      object_free(listener_);
    }
    // A test may end with an object still holding the focus. It is dropped before the base
    // teardown so that the scene does not keep a pointer to an object being freed.
    if (t_rvx_gl_scenegraph *sg = scene()) sg->ui_focus = nullptr;
    CornerPin::TearDown();
  }
  t_rvx_gl_cornerpin *x_ = nullptr;
  Listener *listener_ = nullptr;
};

TEST_F(CornerPinMouse, APressNearTwoCornersGrabsBothAndDragsTheFirst) {
  setText(x_, "corner_radius", "40");
  // The point is about 32.1 pixels from both upper corners and about 56 from the lower ones, so a
  // radius of 40 reaches exactly two.
  press(32, 2, 1);
  EXPECT_EQ(x_->corners[0].grabbed, 1);
  EXPECT_EQ(x_->corners[1].grabbed, 1);
  EXPECT_EQ(x_->dragging, 1);
  press(32, 12, 1);
  // Both corners are marked grabbed but one moves. It keeps its offset from the press, so 10
  // pixels down takes 0 0 to 0 10 and does not jump to the mouse.
  EXPECT_EQ(corner(x_, 0), "0 10");
  EXPECT_EQ(corner(x_, 1), "64 0");
  EXPECT_EQ(getText(x_, "upper_left"), "0 10");
  press(32, 12, 0);
  EXPECT_EQ(x_->corners[0].grabbed, 0);
  EXPECT_EQ(scene()->ui_focus, nullptr);
}

TEST_F(CornerPinMouse, AnotherObjectHoldingTheFocusKeepsTheCorner) {
  t_object *other = make("rvx_gl_gridshape");
  ASSERT_EQ(rvx_gl_scenegraph_grab_uifocus(scene(), other), other);
  // The same press starts a drag in DisabledMouseEditingReleasesAndGrabsNothing, so what holds it
  // back here is the other object's focus.
  press(2, 2, 1);
  EXPECT_EQ(x_->corners[0].grabbed, 0);
  press(12, 12, 1);
  EXPECT_EQ(corner(x_, 0), "0 0");
  press(12, 12, 0);
}

TEST_F(CornerPinMouse, ReportsFollowHoverAndTheButton) {
  listen();
  setText(x_, "mousereport", "1");
  setText(x_, "drawcorners", "1");
  press(32, 24, 0);
  press(30, 20, 0);
  EXPECT_TRUE(g_reports.empty()) << "without hover a move reports nothing";
  setText(x_, "hover", "1");
  press(32, 24, 0);
  press(30, 20, 0);
  press(200, 200, 0);
  // The two moves made before hover was set add nothing, and the one at 200 200 lies outside the
  // frame.
  EXPECT_EQ(g_reports, (std::vector<std::string>{"mouse 0", "mouse 0"})) << "only the moves inside";
}

TEST_F(CornerPinMouse, ReleasingAfterADragReportsOnceEvenOutside) {
  listen();
  setText(x_, "mousereport", "1");
  press(3, 3, 1);
  press(20, 20, 1);
  // The press already counts as dragging because 3 3 is close enough to the upper left corner to
  // grab it, hence two entries for one press and one move.
  EXPECT_EQ(g_reports, (std::vector<std::string>{"dragging 1", "dragging 1"}));
  g_reports.clear();
  // The release is reported although it lies outside the pin, because a drag was under way. The
  // move after it has no drag to end and stays silent.
  press(300, 300, 0);
  press(310, 300, 0);
  EXPECT_EQ(g_reports, (std::vector<std::string>{"mouse 0"}));
}

TEST_F(CornerPinMouse, OnHoverAndOnClickShowTheHandlesAsTheMouseSays) {
  // The steps build on each other and cannot be reordered. The fourth and sixth send the same
  // mouse state in the same mode and differ only in what the press between them left in
  // show_handles.
  const struct {
    const char *mode;
    long x, y, button;
    long show;
  } steps[] = {
      {"2", 32, 24, 0, 1},   // on hover: moving in shows them
      {"2", 33, 24, 0, 1},   // still inside
      {"2", 300, 24, 0, 0},  // moving out hides them
      {"3", 32, 24, 0, 0},   // on click: a move shows nothing (the hover is not tested)
      {"3", 32, 24, 1, 1},   // a press inside shows them
      {"3", 32, 24, 0, 1},   // letting go inside keeps them
      {"3", 300, 24, 0, 0},  // moving out hides them
  };
  for (const auto &s : steps) {
    setText(x_, "drawcorners", s.mode);
    press(s.x, s.y, s.button);
    EXPECT_EQ(x_->show_handles, s.show) << "drawcorners " << s.mode << " at " << s.x << " button " << s.button;
  }
}

// In a capturing node's scene of another size, the press is scaled from
// the window's pixels into that scene's.
TEST_F(CornerPin, APressIntoACapturingSceneOfAnotherSizeIsScaled) {
  auto *n = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_node"), gensym(name_.c_str())));
  ASSERT_NE(n, nullptr);
  owned_.push_back(n);
  t_symbol *inner = scenetest::rec(n)->name;
  auto *x = reinterpret_cast<t_rvx_gl_cornerpin *>(rvx_object_new(gensym("rvx_gl_cornerpin"), inner));
  ASSERT_NE(x, nullptr);
  owned_.push_back(&x->ob);
  // Deferred work is run after each frame, giving the node's own scene time to come up before it
  // is looked up below.
  for (int i = 0; i < 3; ++i) {
    frame();
    sched_dequeue();
  }
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph_if_exists(inner);
  ASSERT_NE(sg, nullptr);
  ASSERT_NE(sg, scene());
  setText(x, "corner_radius", "5");
  setText(x, "cornermode", "absolute");
  setText(x, "lower_right", "120 90");
  // The press at 60 45 is made in a 64 x 48 frame. Captured into 128 x 96 it doubles to 120 90,
  // exactly on the lower right corner. Without capture, or with equal sizes, it stays at 60 45,
  // about 75 pixels away and far beyond the radius of 5.
  const struct {
    long capture, width, height;
    bool grabbed;
  } cases[] = {{0, 128, 96, false}, {1, 128, 96, true}, {1, 64, 48, false}};
  for (const auto &c : cases) {
    sg->capture_mode = c.capture;
    sg->width = c.width;
    sg->height = c.height;
    press(60, 45, 1);
    EXPECT_EQ(x->corners[2].grabbed != 0, c.grabbed) << "capture " << c.capture << " width " << c.width;
    // Lets go so that the next case does not start with a corner still grabbed.
    press(60, 45, 0);
  }
  sg->capture_mode = 0;
}

TEST_F(CornerPinMouse, DisabledMouseEditingReleasesAndGrabsNothing) {
  press(2, 2, 1);
  ASSERT_EQ(x_->dragging, 1);
  setText(x_, "enable_mouse", "0");
  // The button is still down, so with editing enabled this would drag the corner to about 8 8.
  // Instead it ends the drag and gives up the focus.
  press(10, 10, 1);
  EXPECT_EQ(x_->dragging, 0);
  EXPECT_EQ(scene()->ui_focus, nullptr);
  EXPECT_EQ(corner(x_, 0), "0 0");
}

}  // namespace
