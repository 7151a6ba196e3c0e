// The extrusion engine's entry points: the general sweep and the tube of
// circles. The context is one unlocked global, so an
// extrusion runs on the drawing thread alone, one at a time; a guard notes
// the thread inside an extrusion and refuses any other meanwhile.
#include <atomic>
#include <cassert>
#include <cmath>
#include <thread>

#include "engine/core/gl_ffp_internal.h"
#include "engine/objects/path/extrusion_internal.h"

namespace {

// Sides of the tube's circle.
constexpr int kGleSlices = 20;

std::atomic<std::thread::id> g_extruding{};

// Owns the extrusion for the calling thread; nested entries on the same
// thread (the tube runs the sweep) pass through.
class Extruding {
 public:
  Extruding() {
    std::thread::id none;
    const std::thread::id self = std::this_thread::get_id();
    owner_ = g_extruding.compare_exchange_strong(none, self);
    allowed_ = owner_ || none == self;
    assert(allowed_ && "extrusions run on the drawing thread only");
  }
  ~Extruding() {
    if (owner_) g_extruding.store(std::thread::id());
  }
  Extruding(const Extruding &) = delete;
  Extruding &operator=(const Extruding &) = delete;
  bool allowed() const { return allowed_; }

 private:
  bool owner_ = false, allowed_ = false;
};

void store(t_gle_context *gc, int ncp, const double (*contour)[2], const double (*cont_normal)[2], const double *up,
           int npoints, const double (*points)[3], const float (*colors)[4], const double (*xform)[2][3]) {
  gc->ncp = ncp;
  gc->contour = contour;
  gc->cont_normal = cont_normal;
  gc->up = up;
  gc->npoints = npoints;
  gc->point_array = points;
  gc->color_array = colors;
  gc->xform_array = xform;
}

// The tube's up: (1, 1, 1) along the y axis, where (0, 1, 0) has no side.
void polyconeUp(double up[3], int npoints, const double (*points)[3]) {
  int i = 1;
  while (i < npoints - 1 && gle_coincident(points[i - 1], points[i])) ++i;
  const bool alongY = points[i][0] - points[i - 1][0] == 0 && points[i][2] - points[i - 1][2] == 0;
  up[0] = alongY ? 1 : 0, up[1] = 1, up[2] = alongY ? 1 : 0;
}

}  // namespace

extern "C" {

int gle_on_drawing_thread(void) {
  const std::thread::id inside = g_extruding.load();
  return inside == std::thread::id() || inside == std::this_thread::get_id();
}

void gleSuperExtrusion(int ncp, const double (*contour)[2], const double (*cont_normal)[2], const double *up,
                       int npoints, const double (*point_array)[3], const float (*color_array)[4],
                       const double (*xform_array)[2][3]) {
  t_gle_context *gc = gleContext();
  if (!gc) return;
  Extruding guard;
  if (!guard.allowed()) return;
  store(gc, ncp, contour, cont_normal, up, npoints, point_array, color_array, xform_array);
  if (!rvx_gl_get_current_state()) return;
  // A colour given before the state's geometry is open would be dropped
  // when it opens: the angle join's first cap sets one before any strip.
  rvx_gl_indexed_tristrip_begin();
  switch (gc->join_style & TUBE_JN_MASK) {
    case TUBE_JN_RAW:
      extrusion_raw_join(ncp, contour, cont_normal, up, npoints, point_array, color_array, xform_array);
      break;
    case TUBE_JN_ANGLE:
      extrusion_angle_join(ncp, contour, cont_normal, up, npoints, point_array, color_array, xform_array);
      break;
    case TUBE_JN_CUT:
    case TUBE_JN_ROUND:
      extrusion_round_or_cut_join(ncp, contour, cont_normal, up, npoints, point_array, color_array, xform_array);
      break;
    default:
      break;
  }
}

void gen_polycone(int npoints, const double (*point_array)[3], const float (*color_array)[4],
                  const double (*xform_array)[2][3], double radius) {
  if (npoints < 2 || !point_array) return;
  t_gle_context *gc = gleContext();
  if (!gc) return;
  Extruding guard;
  if (!guard.allowed()) return;
  double normals[kGleSlices][2], circle[kGleSlices][2];
  const double step = 2 * M_PI / kGleSlices, c = std::cos(step), s = std::sin(step);
  const double r = xform_array ? 1 : radius;
  normals[0][0] = 1, normals[0][1] = 0;
  for (int k = 1; k < kGleSlices; ++k) {
    normals[k][0] = normals[k - 1][0] * c - normals[k - 1][1] * s;
    normals[k][1] = normals[k - 1][0] * s + normals[k - 1][1] * c;
  }
  for (int k = 0; k < kGleSlices; ++k) circle[k][0] = normals[k][0] * r, circle[k][1] = normals[k][1] * r;
  double up[3];
  polyconeUp(up, npoints, point_array);
  const int32_t saved = gc->join_style;
  gc->join_style |= TUBE_CONTOUR_CLOSED;
  gleSuperExtrusion(kGleSlices, circle, normals, up, npoints, point_array, color_array, xform_array);
  gc->join_style = saved;
}

}  // extern "C"
