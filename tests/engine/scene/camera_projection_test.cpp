// A camera's viewport in pixels, projection, view volume, view matrix and
// pick ray, computed without a context and checked against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/gl_symbols.h"
#include "engine/scene/gl_camera_internal.h"

namespace {

using namespace vek::camera;

// Stands in for a camera object with nothing but its record. It derives from the record, so a test
// passes &cam straight to the functions under test, and it adds no fields of its own, so zeroing
// the base clears its whole state.
struct Camera : t_rvx_gl_camera {
  Camera() {
    // No engine is loaded here: its symbols, as its load makes them.
    vek::symbolsInit();
    // Zeroing comes before setDefaults, or it would wipe the defaults again. The cast and the
    // record's size keep it to the base.
    std::memset(static_cast<t_rvx_gl_camera *>(this), 0, sizeof(t_rvx_gl_camera));
    setDefaults(this);
  }
  // Writes the fields directly instead of through setViewport, so out-of-range numbers such as a
  // height of -3 reach calcViewport unclamped. Clearing vp_changed declares the numbers to be in
  // the units of the current mode already, so no conversion is applied to them.
  void set(float x, float y, float w, float h) {
    viewport[0] = x, viewport[1] = y, viewport[2] = w, viewport[3] = h;
    vp_changed = 0;
    proj_dirty = 1;
  }
  std::vector<t_atom_long> pix() const { return {viewport_pix, viewport_pix + 4}; }
  std::vector<float> vp() const { return {viewport, viewport + 4}; }
};

TEST(CameraViewport, PixelsFromTheViewportAndTheDestination) {
  // For 641 x 481 and 0.5 throughout, the products are 320.5 and 240.5: the origin is cut to 320,
  // 240 while the size is rounded to 321, 241. In absolute mode nothing is rounded up, so a width
  // of 30.7 becomes 30.
  const struct {
    const char *what, *mode;
    float v[4];
    t_atom_long width, height;
    std::vector<t_atom_long> want;
  } cases[] = {
      {"the whole destination", "normalized", {0, 0, 1, 1}, 640, 480, {0, 0, 640, 480}},
      {"x and y cut, width and height rounded", "normalized", {0.5f, 0.5f, 0.5f, 0.5f}, 641, 481, {320, 240, 321, 241}},
      {"a width of 0 is one pixel", "normalized", {0, 0, 0, 1}, 640, 480, {0, 0, 1, 480}},
      {"pixels as they are", "absolute", {10, 20, 30.7f, 40}, 640, 480, {10, 20, 30, 40}},
      {"no pixel size below 1", "absolute", {10, 20, 0, -3}, 640, 480, {10, 20, 1, 1}},
  };
  for (const auto &c : cases) {
    Camera cam;
    cam.vp_mode = gensym(c.mode);
    cam.set(c.v[0], c.v[1], c.v[2], c.v[3]);
    // set() left the flag raised; lowering it here proves that calcViewport itself raises it when
    // the pixels differ from those stored.
    cam.proj_dirty = 0;
    calcViewport(&cam, c.width, c.height);
    EXPECT_EQ(cam.pix(), c.want) << c.what;
    EXPECT_EQ(cam.proj_dirty, 1) << c.what << ": new pixels dirty the projection";
    cam.proj_dirty = 0;
    calcViewport(&cam, c.width, c.height);
    EXPECT_EQ(cam.proj_dirty, 0) << c.what << ": the same pixels do not";
  }
}

// vp_changed means that the four numbers are still in the units of the previous mode. calcViewport
// converts them once, in place, and clears the flag: 0.25 * 640 = 160 and 0.5 * 480 = 240 on the
// way to pixels, and the same division on the way back. The pixel rectangle stays the same
// throughout.
TEST(CameraViewport, AChangeOfUnitsConvertsAtTheNextComputation) {
  Camera cam;
  cam.set(0.25f, 0.25f, 0.5f, 0.5f);
  cam.vp_mode = gensym("absolute");
  cam.vp_changed = 1;
  calcViewport(&cam, 640, 480);
  EXPECT_EQ(cam.vp(), (std::vector<float>{160, 120, 320, 240}));
  EXPECT_EQ(cam.pix(), (std::vector<t_atom_long>{160, 120, 320, 240}));
  EXPECT_EQ(cam.vp_changed, 0);
  cam.vp_mode = gensym("normalized");
  cam.vp_changed = 1;
  calcViewport(&cam, 640, 480);
  EXPECT_EQ(cam.vp(), (std::vector<float>{0.25f, 0.25f, 0.5f, 0.5f}));
  EXPECT_EQ(cam.pix(), (std::vector<t_atom_long>{160, 120, 320, 240}));
}

// Converting 160 pixels to a fraction of a destination 0 wide would divide by zero. The conversion
// therefore has to stay pending, with vp_changed still 1, until a real size arrives; then 160 /
// 640 gives 0.25.
TEST(CameraViewport, BeforeTheFirstFrameNothingIsConvertedAndNothingBecomesInfinite) {
  Camera cam;
  cam.vp_mode = gensym("normalized");
  cam.set(160, 120, 320, 240);
  // Raised after set(), which clears it.
  cam.vp_changed = 1;
  calcViewport(&cam, 0, 0);
  for (float f : cam.vp()) EXPECT_TRUE(std::isfinite(f));
  EXPECT_EQ(cam.vp_changed, 1);
  for (t_atom_long p : cam.pix()) EXPECT_GE(p, 0);
  // The size comes: the conversion happens then.
  calcViewport(&cam, 640, 480);
  EXPECT_EQ(cam.vp(), (std::vector<float>{0.25f, 0.25f, 0.5f, 0.5f}));
  EXPECT_EQ(cam.vp_changed, 0);
}

// The rectangle is half open: with x 10 and width 30 the pixels 10 to 39 are inside and 40 is not;
// with y 20 and height 40 the last row inside is 59.
TEST(CameraViewport, TheRightAndTopEdgesAreOutside) {
  Camera cam;
  cam.vp_mode = gensym("absolute");
  cam.set(10, 20, 30, 40);
  calcViewport(&cam, 640, 480);
  EXPECT_TRUE(withinViewport(&cam, 10, 20));
  EXPECT_TRUE(withinViewport(&cam, 39, 59));
  EXPECT_FALSE(withinViewport(&cam, 40, 30));
  EXPECT_FALSE(withinViewport(&cam, 20, 60));
  EXPECT_FALSE(withinViewport(&cam, 9, 30));
}

TEST(CameraProjection, FrustumsOfEachKind) {
  // Half the height of the near plane: the tangent of half the lens angle (45 / 2 degrees, in
  // radians) times the near clip of 0.1.
  const double t45 = std::tan(45.0 * M_PI / 360.0) * 0.1;
  // The lens angle fixes the height, and the aspect then widens left and right, so aspect 2
  // doubles the first two numbers and leaves the next two. With ortho 2 the half height is 1
  // whatever the angle; with ortho 1 it is 2 * tan(22.5 degrees), about 0.828.
  const struct {
    const char *what;
    t_atom_long ortho;
    t_atom_long pw, ph;
    std::vector<double> want;
  } cases[] = {
      {"perspective, 45 degrees, aspect 1", 0, 100, 100, {-t45, t45, -t45, t45, 0.1, 100}},
      {"perspective, aspect 2", 0, 200, 100, {-2 * t45, 2 * t45, -t45, t45, 0.1, 100}},
      {"orthographic without lens angle, aspect 2", 2, 200, 100, {-2, 2, -1, 1, 0.1, 100}},
      {"orthographic by the lens angle", 1, 100, 100,
       {-2 * std::tan(M_PI / 8), 2 * std::tan(M_PI / 8), -2 * std::tan(M_PI / 8), 2 * std::tan(M_PI / 8), 0.1, 100}},
  };
  for (const auto &c : cases) {
    Camera cam;
    cam.ortho = c.ortho;
    cam.vp_mode = gensym("absolute");
    // Absolute pixels make the aspect pw / ph, independent of the 640 x 480 destination. set()
    // also dirties the projection, without which recalcProjection could return false.
    cam.set(0, 0, (float)c.pw, (float)c.ph);
    calcViewport(&cam, 640, 480);
    EXPECT_TRUE(recalcProjection(&cam)) << c.what;
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(cam.frustum[i], c.want[i], 1e-6) << c.what << " " << i;
    EXPECT_FLOAT_EQ(cam.aspect, (float)c.pw / (float)c.ph) << c.what;
  }
  // 45 degrees at 0.1: the closed form.
  EXPECT_NEAR(t45, 0.041421357, 1e-9);
}

TEST(CameraProjection, TheAspectOfTheWholeDestination) {
  Camera cam;
  // No dirty flag is set by hand: the first computation yields new pixels, which dirties the
  // projection. The default viewport covers the destination, so the aspect is 640 / 480.
  calcViewport(&cam, 640, 480);
  EXPECT_TRUE(recalcProjection(&cam));
  EXPECT_FLOAT_EQ(cam.aspect, 1.3333334f);
  // A perspective matrix of the frustum: 2n / (r - l) and 2n / (t - b).
  EXPECT_NEAR(cam.proj_matrix[0], 2 * 0.1 / (cam.frustum[1] - cam.frustum[0]), 1e-5);
  EXPECT_NEAR(cam.proj_matrix[5], 2 * 0.1 / (cam.frustum[3] - cam.frustum[2]), 1e-5);
  // Matrices are stored by columns, so element 11 is the one that puts -z into w, which makes the
  // perspective division work.
  EXPECT_FLOAT_EQ(cam.proj_matrix[11], -1);
}

TEST(CameraProjection, NothingDirtyAndTheSameAspectChangeNothing) {
  Camera cam;
  calcViewport(&cam, 640, 480);
  ASSERT_TRUE(recalcProjection(&cam));
  float before[16], corners[8][3];
  std::memcpy(before, cam.proj_matrix, sizeof before);
  std::memcpy(corners, cam.corners, sizeof corners);
  // Writing the field skips the setter that would raise proj_dirty. A rebuild at 90 degrees would
  // give a different matrix, so unchanged bytes prove that nothing was recomputed.
  cam.lens_angle = 90;  // read, not set: nothing dirty
  EXPECT_FALSE(recalcProjection(&cam));
  EXPECT_EQ(std::memcmp(before, cam.proj_matrix, sizeof before), 0);
  EXPECT_EQ(std::memcmp(corners, cam.corners, sizeof corners), 0);
  // A new aspect rebuilds it.
  calcViewport(&cam, 480, 480);
  // The new pixels raised the flag; with it lowered again, the change of aspect from 4 / 3 to 1 is
  // the remaining reason to rebuild.
  cam.proj_dirty = 0;
  EXPECT_TRUE(recalcProjection(&cam));
}

// In "frustum" mode the six numbers are input: left, right, bottom, top, near, far.
// recalcProjection builds the matrix from them and must not overwrite them from the lens angle and
// aspect, with or without ortho.
TEST(CameraProjection, FrustumModeKeepsItsFrustum) {
  Camera cam;
  cam.projection_mode = gensym("frustum");
  const float f[6] = {-1, 2, -0.5f, 0.25f, 0.5f, 10};
  std::memcpy(cam.frustum, f, sizeof f);
  calcViewport(&cam, 640, 480);
  ASSERT_TRUE(recalcProjection(&cam));
  EXPECT_EQ(std::memcmp(cam.frustum, f, sizeof f), 0);
  EXPECT_NEAR(cam.proj_matrix[0], 2 * 0.5 / 3.0, 1e-6);
  // An off-centre frustum shows here: (right + left) / (right - left) = 1 / 3, where a symmetric
  // one would give 0.
  EXPECT_NEAR(cam.proj_matrix[8], (2 + -1) / 3.0, 1e-6);
  cam.ortho = 1;
  cam.proj_dirty = 1;
  ASSERT_TRUE(recalcProjection(&cam));
  EXPECT_EQ(std::memcmp(cam.frustum, f, sizeof f), 0);
  // Orthographic scale is 2 / (right - left) without the near clip, hence 2 / 3 instead of 1 / 3,
  // and element 15 is 1 because w stays constant.
  EXPECT_NEAR(cam.proj_matrix[0], 2 / 3.0, 1e-6);
  EXPECT_FLOAT_EQ(cam.proj_matrix[15], 1);
}

TEST(CameraProjection, TheCornersOfTheViewVolume) {
  Camera cam;
  const float f[6] = {-1, 2, -3, 4, 0.5f, 10};
  std::memcpy(cam.frustum, f, sizeof f);
  recalcCorners(&cam);
  // By similar triangles the far face of a perspective volume is far / near = 20 times the near
  // face, so its right top corner is at 40, 80, -10.
  const float k = 10 / 0.5f;
  // The order is part of the contract: right top, left top, left bottom, right bottom, first on
  // the near face (0 to 3), then on the far face (4 to 7).
  const float want[8][3] = {{2, 4, -0.5f},     {-1, 4, -0.5f},     {-1, -3, -0.5f},    {2, -3, -0.5f},
                            {2 * k, 4 * k, -10}, {-k, 4 * k, -10}, {-k, -3 * k, -10}, {2 * k, -3 * k, -10}};
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(cam.corners[i][j], want[i][j]) << i << " " << j;
  cam.ortho = 1;
  recalcCorners(&cam);
  // Orthographic sides are parallel, so the far corner keeps x = 2 instead of growing to 40.
  EXPECT_FLOAT_EQ(cam.corners[4][0], 2);
  EXPECT_FLOAT_EQ(cam.corners[4][2], -10);
}

TEST(CameraView, TheViewMatrixUndoesTheWorldPositionAndOrientation) {
  Camera cam;
  // Turned a quarter about y, at 3 1 2.
  const float s = (float)std::sin(M_PI / 4), c = (float)std::cos(M_PI / 4);
  // The quaternion is x, y, z, w and holds the sine and cosine of half the turn, so a quarter turn
  // uses 45 degrees.
  const float p[3] = {3, 1, 2}, q[4] = {0, s, 0, c};
  EXPECT_TRUE(recalcView(&cam, p, q));
  // Multiplies a point by the column-ordered matrix, with the translation in elements 12 to 14.
  // The w row is left out because a view matrix leaves w at 1.
  auto apply = [&](const float v[3], double out[3]) {
    for (int r = 0; r < 3; ++r)
      out[r] = cam.view_matrix[r] * v[0] + cam.view_matrix[4 + r] * v[1] + cam.view_matrix[8 + r] * v[2] +
               cam.view_matrix[12 + r];
  };
  double eye[3];
  apply(p, eye);
  for (double e : eye) EXPECT_NEAR(e, 0, 1e-6);
  // Turned a quarter about y, the camera looks along -x: a point 5 away
  // there is 5 in front of it.
  const float ahead[3] = {3 - 5, 1, 2};
  double seen[3];
  apply(ahead, seen);
  EXPECT_NEAR(seen[0], 0, 1e-5);
  EXPECT_NEAR(seen[1], 0, 1e-5);
  EXPECT_NEAR(seen[2], -5, 1e-5);
  // Rebuilt only when dirty or moved.
  EXPECT_FALSE(recalcView(&cam, p, q));
  // recalcView remembers the position it last used, so a move of 0.5 rebuilds without a dirty
  // flag, and the same position again does not.
  const float moved[3] = {3, 1, 2.5f};
  EXPECT_TRUE(recalcView(&cam, moved, q));
  EXPECT_FALSE(recalcView(&cam, moved, q));
  cam.view_dirty = 1;
  EXPECT_TRUE(recalcView(&cam, moved, q));
}

TEST(CameraRay, ThePickRayStartsOnTheNearPlaneThroughThePixel) {
  Camera cam;
  cam.vp_mode = gensym("absolute");
  cam.set(0, 0, 64, 48);
  // The order matters: the projection needs the pixel aspect, and pickRay needs viewport,
  // projection and view to be current.
  calcViewport(&cam, 64, 48);
  recalcProjection(&cam);
  const float p[3] = {0, 0, 2}, q[4] = {0, 0, 0, 1};
  recalcView(&cam, p, q);
  float near_point[3], far_point[3];
  // The top left pixel: the near plane's top left corner.
  EXPECT_TRUE(pickRay(&cam, 0, 0, p, near_point, far_point));
  // Pixel rows count from the top, so row 0 meets the top of the frustum, frustum[3]. The camera
  // sits at x = y = 0 unrotated, so these eye-space numbers are world coordinates too.
  EXPECT_NEAR(near_point[0], cam.frustum[0], 1e-4);
  EXPECT_NEAR(near_point[1], cam.frustum[3], 1e-4);
  EXPECT_NEAR(near_point[2], 2 - 0.1, 1e-4);
  // The middle: straight ahead, as long as the far clip.
  pickRay(&cam, 32, 24, p, near_point, far_point);
  EXPECT_NEAR(near_point[0], 0, 1e-5);
  EXPECT_NEAR(near_point[1], 0, 1e-5);
  EXPECT_NEAR(far_point[2] - near_point[2], -100, 1e-3);
  // Through the world point of a pixel: the ray of pixel 48, 12 passes the
  // point of that pixel on the far corner's plane.
  pickRay(&cam, 48, 12, p, near_point, far_point);
  // Pixel to the range -1 to 1, with y flipped: 48 of 64 gives 0.5, and 12 of 48 from the top
  // gives 0.5 as well.
  const double nx = 48.0 / 64 * 2 - 1, ny = 1 - 12.0 / 48 * 2;
  // The depth d is arbitrary, since the vector is normalized below; frustum[1] / 0.1 is the half
  // width of the view at depth 1.
  const double d = 10, px = nx * cam.frustum[1] / 0.1 * d, py = ny * cam.frustum[3] / 0.1 * d;
  const double len = std::sqrt(px * px + py * py + d * d);
  const double dir[3] = {px / len, py / len, -d / len};
  // Dividing by 100 gives a unit vector because the ray's length, not its depth, equals the far
  // clip.
  const double got[3] = {(far_point[0] - near_point[0]) / 100, (far_point[1] - near_point[1]) / 100,
                         (far_point[2] - near_point[2]) / 100};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], dir[i], 1e-4) << i;
}

TEST(CameraRay, AProjectionThatCannotBeInvertedGivesNoRay) {
  Camera cam;
  // Set before calcViewport, whose new pixels dirty the projection, so the rebuild sees a near
  // clip of 0. The near plane then shrinks to a point and the matrix has no inverse.
  cam.near_clip = 0;
  calcViewport(&cam, 64, 48);
  recalcProjection(&cam);
  const float p[3] = {1, 2, 3}, q[4] = {0, 0, 0, 1};
  recalcView(&cam, p, q);
  // The 9s show that both points are written even when pickRay returns false: each becomes the
  // camera's position, so a caller that ignores the result still gets finite numbers.
  float near_point[3] = {9, 9, 9}, far_point[3] = {9, 9, 9};
  EXPECT_FALSE(pickRay(&cam, 10, 10, p, near_point, far_point));
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(near_point[i], p[i]);
    EXPECT_FLOAT_EQ(far_point[i], p[i]);
  }
}

}  // namespace
