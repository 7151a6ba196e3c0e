// The camera's setters on its record: what a value sent becomes, and which
// recomputations it asks for.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "engine/core/gl_symbols.h"
#include "engine/scene/gl_camera_internal.h"

namespace {

using namespace vek::camera;

// A bare camera record with its defaults and no recomputation pending, so a flag found raised
// later was raised by the setter under test.
struct Camera : t_rvx_gl_camera {
  Camera() {
    // No engine is loaded here: its symbols, as its load makes them.
    vek::symbolsInit();
    std::memset(static_cast<t_rvx_gl_camera *>(this), 0, sizeof(t_rvx_gl_camera));
    setDefaults(this);
    proj_dirty = view_dirty = 0;
  }
};

// The atoms of a text, freed with the holder.
struct Atoms {
  // An empty text leaves count 0 and a null pointer, which is how the tests send a setter no
  // values at all.
  explicit Atoms(const char *text) {
    if (text && *text) atom_setparse(&count, &atoms, text);
  }
  ~Atoms() {
    // The parser allocated the atoms, and this holder owns them; the setters just borrow them for
    // the call.
    if (atoms) sysmem_freeptr(atoms);
  }
  long count = 0;
  t_atom *atoms = nullptr;
};

// Six significant digits hide float noise, so 0.1f reads "0.1" and whole numbers have no point.
// The expected strings below rely on that form.
std::string floats(const float *v, int n) {
  std::string s;
  char b[32];
  for (int i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%s%g", i ? " " : "", v[i]);
    s += b;
  }
  return s;
}

using Setter = std::function<void(Camera &, long, const t_atom *)>;
using Reader = std::function<std::string(const Camera &)>;

// Fixes the attribute's name so that a table row needs just a setter and its arguments. The lambda
// keeps the pointer, not a copy, so the name must outlive it, as a literal does.
Setter projection(const char *name) {
  return [name](Camera &c, long n, const t_atom *a) { setProjectionValue(&c, gensym(name), n, a); };
}
// The counterpart for values that place or aim the camera; these ask for a new view matrix instead
// of a new projection.
Setter node(const char *name) {
  return [name](Camera &c, long n, const t_atom *a) { setNodeValue(&c, gensym(name), n, a); };
}

TEST(CameraSetters, ValuesSentAndValuesStored) {
  const Reader lens = [](const Camera &c) { return floats(&c.lens_angle, 1); };
  const Reader nearClip = [](const Camera &c) { return floats(&c.near_clip, 1); };
  const Reader farClip = [](const Camera &c) { return floats(&c.far_clip, 1); };
  const Reader ortho = [](const Camera &c) { return std::to_string(c.ortho); };
  const Reader viewport = [](const Camera &c) { return floats(c.viewport, 4); };
  const Reader lookat = [](const Camera &c) { return floats(c.lookat, 3); };
  const Reader tripod = [](const Camera &c) { return std::to_string(c.tripod); };
  const Reader locklook = [](const Camera &c) { return std::to_string(c.locklook); };
  const Reader frustum = [](const Camera &c) { return floats(c.frustum, 6); };
  // Adapts a function without a name argument to the signature the table uses.
  const Setter setViewportValues = [](Camera &c, long n, const t_atom *a) { setViewport(&c, n, a); };
  const Setter setFrustumValues = [](Camera &c, long n, const t_atom *a) { setFrustum(&c, n, a); };
  // Both flags are checked in each row, so a setter that raises the wrong one fails too. Partial
  // lists differ by attribute: "0.5" changes just the viewport's x and "-1 1" just the first two
  // frustum numbers, but a lookat of "1" fills the rest with 0. With no values, lens_angle still
  // asks for a projection, while lookat asks for nothing.
  const struct {
    const char *what;
    Setter set;
    const char *args;
    Reader read;
    const char *want;
    bool projDirty, viewDirty;
  } cases[] = {
      {"lens angle above 180", projection("lens_angle"), "200", lens, "180", true, false},
      {"lens angle below 0", projection("lens_angle"), "-5", lens, "0", true, false},
      {"lens angle in range", projection("lens_angle"), "60.5", lens, "60.5", true, false},
      {"near clip 0 is kept", projection("near_clip"), "0", nearClip, "0", true, false},
      {"near clip below 0", projection("near_clip"), "-1", nearClip, "0", true, false},
      {"far clip", projection("far_clip"), "250", farClip, "250", true, false},
      {"no value keeps the angle but asks for a projection", projection("lens_angle"), "", lens, "45", true,
       false},
      {"ortho above 1", projection("ortho"), "5", ortho, "2", true, false},
      {"ortho read as an integer", projection("ortho"), "0.5", ortho, "0", true, false},
      {"ortho below 0", projection("ortho"), "-1", ortho, "0", true, false},
      {"ortho 1", projection("ortho"), "1", ortho, "1", true, false},
      {"one viewport value is x only", setViewportValues, "0.5", viewport, "0.5 0 1 1", true, false},
      {"a negative width is 0", setViewportValues, "0 0 -1 2", viewport, "0 0 0 2", true, false},
      {"at most four viewport values", setViewportValues, "1 2 3 4 5", viewport, "1 2 3 4", true, false},
      {"lookat fills missing values with 0", node("lookat"), "1", lookat, "1 0 0", false, true},
      {"lookat without values", node("lookat"), "", lookat, "0 0 0", false, false},
      {"tripod above 1", node("tripod"), "5", tripod, "1", false, true},
      {"tripod below 1", node("tripod"), "0.9", tripod, "0", false, true},
      {"locklook", node("locklook"), "1", locklook, "1", false, true},
      {"part of a frustum", setFrustumValues, "-1 1", frustum, "-1 1 -0.05 0.05 0.1 100", true, false},
      {"at most six frustum values", setFrustumValues, "1 2 3 4 5 6 7", frustum, "1 2 3 4 5 6", true, false},
  };
  for (const auto &c : cases) {
    // A fresh record per row, so the untouched numbers in the expected strings are defaults, as in
    // "0.5 0 1 1".
    Camera cam;
    Atoms a(c.args);
    c.set(cam, a.count, a.atoms);
    EXPECT_EQ(c.read(cam), c.want) << c.what;
    EXPECT_EQ(cam.proj_dirty != 0, c.projDirty) << c.what;
    EXPECT_EQ(cam.view_dirty != 0, c.viewDirty) << c.what;
  }
}

// An unknown name is stored as "standard", and the flag compares the stored mode before and after.
// So "sideways" after "frustum" is a change, but "other" after "standard" is none.
TEST(CameraSetters, ProjectionModeFallsBackToStandardAndMarksOnlyAChange) {
  Camera c;
  setProjectionMode(&c, gensym("standard"));
  EXPECT_EQ(c.proj_dirty, 0) << "unchanged";
  setProjectionMode(&c, gensym("frustum"));
  EXPECT_EQ(c.projection_mode, gensym("frustum"));
  EXPECT_EQ(c.proj_dirty, 1);
  c.proj_dirty = 0;
  setProjectionMode(&c, gensym("sideways"));
  EXPECT_EQ(c.projection_mode, gensym("standard"));
  EXPECT_EQ(c.proj_dirty, 1);
  c.proj_dirty = 0;
  setProjectionMode(&c, gensym("other"));
  EXPECT_EQ(c.projection_mode, gensym("standard"));
  EXPECT_EQ(c.proj_dirty, 0) << "already standard";
}

// vp_changed is a toggle rather than a latch: a real switch flips it, because two switches bring
// the mode back to the units the numbers are still in. Here it goes 0, 1 for absolute, stays 1 for
// the repeat, and returns to 0 for normalized.
TEST(CameraSetters, SwitchingTheViewportModeTwiceConvertsNothing) {
  Camera c;
  Atoms absolute("absolute"), normalized("normalized"), other("pixels"), none("");
  setViewportMode(&c, absolute.count, absolute.atoms);
  EXPECT_EQ(c.vp_mode, gensym("absolute"));
  EXPECT_EQ(c.vp_changed, 1);
  setViewportMode(&c, absolute.count, absolute.atoms);
  EXPECT_EQ(c.vp_changed, 1) << "the same mode again changes nothing";
  // Unlike the projection mode, an unknown viewport mode has no fallback: the current one stays.
  setViewportMode(&c, other.count, other.atoms);
  setViewportMode(&c, none.count, none.atoms);
  EXPECT_EQ(c.vp_mode, gensym("absolute")) << "an unknown mode and no mode are ignored";
  setViewportMode(&c, normalized.count, normalized.atoms);
  EXPECT_EQ(c.vp_changed, 0) << "back before a computation: nothing to convert";
  const float before[4] = {0.25f, 0.25f, 0.5f, 0.5f};
  // Copied in directly, because setViewport clears vp_changed itself and would hide a conversion
  // left pending by the switches.
  std::memcpy(c.viewport, before, sizeof before);
  calcViewport(&c, 640, 480);
  EXPECT_EQ(floats(c.viewport, 4), "0.25 0.25 0.5 0.5");
}

// Numbers sent after a switch are already in the new units, so setViewport must drop the pending
// conversion. Otherwise calcViewport would take 10 for a fraction and turn it into 10 * 640 = 6400
// pixels.
TEST(CameraSetters, APixelViewportSentAfterAbsoluteIsNotConverted) {
  Camera c;
  Atoms absolute("absolute"), pixels("10 20 300 200");
  setViewportMode(&c, absolute.count, absolute.atoms);
  setViewport(&c, pixels.count, pixels.atoms);
  EXPECT_EQ(c.vp_changed, 0);
  calcViewport(&c, 640, 480);
  EXPECT_EQ(floats(c.viewport, 4), "10 20 300 200");
  EXPECT_EQ(c.viewport_pix[0], 10);
  EXPECT_EQ(c.viewport_pix[2], 300);
}

TEST(CameraSetters, EraseColourFillsFromTheFrontOrTurnsErasingOff) {
  Camera c;
  // The 9s make an entry the setter leaves alone visible. One value fills red; green and blue
  // become 0 and alpha 1.
  float rgba[4] = {9, 9, 9, 9};
  Atoms half("0.5"), none("");
  EXPECT_TRUE(setEraseColor(&c, half.count, half.atoms, rgba));
  EXPECT_EQ(floats(rgba, 4), "0.5 0 0 1");
  EXPECT_EQ(c.erase_on, 1);
  // False tells the caller that rgba was not written and that it has to supply the colour itself.
  EXPECT_FALSE(setEraseColor(&c, none.count, none.atoms, rgba));
  EXPECT_EQ(c.erase_on, 0);
  EXPECT_EQ(floats(rgba, 4), "0.5 0 0 1") << "the caller takes the render's colour";
}

}  // namespace
