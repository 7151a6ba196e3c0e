// The path's extruded styles: the samples become the extrusion's points
// (the first and last doubled, as direction references only), with colours
// and per-point transforms from the samples, and the contour of the style
// is swept along them into the current indexed strip. Every array lives for
// one build.
#include <cmath>
#include <cstring>

#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/objects/path/extrusion_internal.h"
#include "engine/objects/path/path_internal.h"

namespace {

// Turns rows of ten doubles per sample into the arguments of one sweep call. Each path_draw
// function sizes a Build from the sample count, gives up through noRoom before anything is emitted
// if an array is absent, fills the arrays, sets the join style and then calls the extrusion. The
// style must be set before that call because it travels as extrusion state, not as an argument. A
// row holds position at 0 to 2, colour at 3 to 6, x and y scale at 7 and 8, and an angle in
// degrees at 9.
constexpr double kDegreesToRadians = 0.017453292519943295;

// A block of kernel memory freed with the build.
template <class T>
struct Block {
  T *p = nullptr;
  // A count of zero or less leaves p null, which is how an array that is not wanted is marked. A
  // failed allocation looks the same, so Build::ready has to compare p with what the path needs.
  explicit Block(long count) {
    if (count > 0) p = static_cast<T *>(sysmem_newptr((t_ptr_size)count * sizeof(T)));
  }
  ~Block() {
    if (p) sysmem_freeptr(p);
  }
  // A copy would hold the same pointer, and both destructors would free it.
  Block(const Block &) = delete;
  Block &operator=(const Block &) = delete;
};

using Point = double[3];
using Color = float[4];
using Xform = double[2][3];

// The sample behind extrusion point k of b + 2.
long sampleOf(long k, long b) { return k == 0 ? 0 : (k == b + 1 ? b - 1 : k - 1); }

// Told once an object: an allocation failing every frame would flood the
// console.
bool noRoom(t_rvx_gl_path *x) {
  if (!x->told_no_room) rvx_gl_object_error(&x->ob, "rvx.gl.path: no memory for the extrusion of the path");
  // The flag is not cleared in this file, so later failures on the same object stay quiet but
  // still return false.
  x->told_no_room = 1;
  return false;
}

// With b = 3 the five points come from samples 0, 0, 1, 2, 2. A closed path replaces the two end
// references with the neighbours across the seam: with b = 5, point 0 takes sample 3 and point 6
// takes sample 1, so the first and last joins turn as the inner ones do.
void fillPoints(const t_rvx_gl_path *x, const double *samples, long b, Point *points) {
  for (long k = 0; k < b + 2; ++k) std::memcpy(points[k], samples + sampleOf(k, b) * kPathValues, sizeof(Point));
  // Below two samples there is no neighbour across the seam, and b - 2 would index before the
  // buffer.
  if (!x->closed || b < 2) return;
  std::memcpy(points[0], samples + (b - 2) * kPathValues, sizeof(Point));
  std::memcpy(points[b + 1], samples + kPathValues, sizeof(Point));
}

void fillColors(const double *samples, long b, Color *colors) {
  for (long k = 0; k < b + 2; ++k)
    for (int c = 0; c < 4; ++c) colors[k][c] = (float)samples[sampleOf(k, b) * kPathValues + 3 + c];
}

void fillTransforms(const t_rvx_gl_path *x, const double *samples, long b, Xform *xforms) {
  const bool scale = x->aux & PATH_AUX_SCALE, orient = x->aux & PATH_AUX_ORIENT;
  for (long k = 0; k < b + 2; ++k) {
    const double *s = samples + sampleOf(k, b) * kPathValues;
    // The object's own transform is the base. The scale-only case overwrites just the two diagonal
    // entries, so the remaining four keep these values.
    std::memcpy(xforms[k], x->transform, sizeof(Xform));
    const double sx = s[7], sy = s[8], t = s[9] * kDegreesToRadians;
    if (scale && orient) {
      // The rows are the rotated axes, each stretched by its own scale. With sx = 2, sy = 1 and 90
      // degrees they become (0, 2, 0) and (-1, 0, 0).
      xforms[k][0][0] = sx * std::cos(t), xforms[k][0][1] = sx * std::sin(t), xforms[k][0][2] = 0;
      xforms[k][1][0] = -sy * std::sin(t), xforms[k][1][1] = sy * std::cos(t), xforms[k][1][2] = 0;
    } else if (scale) {
      xforms[k][0][0] = sx, xforms[k][1][1] = sy;
    } else if (orient) {
      xforms[k][0][0] = std::cos(t), xforms[k][0][1] = std::sin(t), xforms[k][0][2] = 0;
      xforms[k][1][0] = -std::sin(t), xforms[k][1][1] = std::cos(t), xforms[k][1][2] = 0;
    }
  }
}

// The arrays of one build: points always, colours and transforms when the
// path has them.
struct Build {
  long b;
  Block<Point> points;
  Block<Color> colors;
  Block<Xform> xforms;
  Build(const t_rvx_gl_path *x, long b_, bool transforms)
      : b(b_), points(b_ + 2), colors((x->aux & PATH_AUX_COLOR) ? b_ + 2 : 0), xforms(transforms ? b_ + 2 : 0) {}
  // Takes the same transforms flag as the constructor; a different one would misjudge a null
  // xforms array.
  bool ready(const t_rvx_gl_path *x, bool transforms) const {
    return points.p && (!(x->aux & PATH_AUX_COLOR) || colors.p) && (!transforms || xforms.p);
  }
  const float (*colorArray() const)[4] { return colors.p; }
  const double (*xformArray() const)[2][3] { return xforms.p; }
};

bool transformsOf(const t_rvx_gl_path *x) { return (x->aux & (PATH_AUX_SCALE | PATH_AUX_ORIENT)) != 0; }

// Checks before it fills, so a false return leaves the strip untouched. The contour and ribbon
// styles share it; the tube fills its own transforms.
bool prepare(t_rvx_gl_path *x, const double *samples, Build &w, bool transforms) {
  if (!w.ready(x, transforms)) return noRoom(x);
  fillPoints(x, samples, w.b, w.points.p);
  if (w.colors.p) fillColors(samples, w.b, w.colors.p);
  if (transforms) fillTransforms(x, samples, w.b, w.xforms.p);
  return true;
}

int32_t normalBits(t_rvx_gl_path *x) {
  if (x->normgen == vs_facet) return TUBE_NORM_FACET;
  if (x->normgen == vs_edge) return TUBE_NORM_EDGE;
  if (x->normgen == vs_pathedge) return TUBE_NORM_PATH_EDGE;
  x->normgen = vs_none;
  return 0;
}

int32_t joinBits(t_rvx_gl_path *x) {
  static const char *const kJoins[] = {"raw", "angle", "cut", "round"};
  // The position in the table plus one is the join code, so the order of the words matters: "cut"
  // gives 3.
  for (int32_t k = 0; k < 4; ++k)
    if (x->joinstyle == gensym(kJoins[k])) return k + 1;
  x->joinstyle = vs_empty;
  return 0;
}

}  // namespace

extern "C" {

void path_set_joinstyle(t_rvx_gl_path *x, long closed) {
  int32_t style = normalBits(x) | joinBits(x);
  if (closed) style |= TUBE_CONTOUR_CLOSED;
  if (x->endcap) style |= TUBE_JN_CAP;
  gleSetJoinStyle(style);
}

bool path_draw_contour(t_rvx_gl_path *x, long count, const double *samples) {
  const long d = (long)x->contour_points;
  // Having no contour counts as success with nothing drawn, since false is kept for failed
  // allocations.
  if (d < 1 || !x->contour) return true;
  Block<double> contour(2 * d), normals(2 * d);
  const long b = count / kPathValues;
  const bool transforms = transformsOf(x);
  Build w(x, b, transforms);
  if (!contour.p || !normals.p) return noRoom(x);
  if (!prepare(x, samples, w, transforms)) return false;
  for (long j = 0; j < d; ++j) {
    contour.p[2 * j] = x->contour[2 * j] * x->extrudescale[0];
    contour.p[2 * j + 1] = x->contour[2 * j + 1] * x->extrudescale[1];
  }
  // An open contour has one edge normal fewer than points: its last point
  // takes the last edge's.
  const long edges = (long)x->contour_edges;
  for (long j = 0; j < d; ++j) {
    // With four points and three edges, points 0 to 2 take edges 0 to 2 and point 3 takes edge 2
    // again. With no edges the index is -1 and the normal is written as zero.
    const long from = edges < 1 ? -1 : (j < edges ? j : edges - 1);
    normals.p[2 * j] = from < 0 || !x->contour_normals ? 0 : x->contour_normals[2 * from];
    normals.p[2 * j + 1] = from < 0 || !x->contour_normals ? 0 : x->contour_normals[2 * from + 1];
  }
  path_set_joinstyle(x, (long)x->contour_closed);
  gleSuperExtrusion((int)d, reinterpret_cast<const double(*)[2]>(contour.p),
                    reinterpret_cast<const double(*)[2]>(normals.p), x->up, (int)(b + 2), w.points.p, w.colorArray(),
                    w.xformArray());
  return true;
}

bool path_draw_tube(t_rvx_gl_path *x, long count, const double *samples) {
  const long b = count / kPathValues;
  const bool scaled = (x->aux & PATH_AUX_SCALE) != 0;
  Build w(x, b, scaled);
  if (!w.ready(x, scaled)) return noRoom(x);
  fillPoints(x, samples, b, w.points.p);
  if (w.colors.p) fillColors(samples, b, w.colors.p);
  if (scaled)
    for (long k = 0; k < b + 2; ++k) {
      // The tube stays round: only the x scale of the sample is used, for both axes, and
      // orientation is ignored. An extrudescale of 0.5 and a sample scale of 3 give r = 1.5.
      const double r = x->extrudescale[0] * samples[sampleOf(k, b) * kPathValues + 7];
      const double m[2][3] = {{r, 0, 0}, {0, r, 0}};
      std::memcpy(w.xforms.p[k], m, sizeof m);
    }
  path_set_joinstyle(x, 1);
  // When scaled, r already contains extrudescale[0], so the radius passed is 1.0; passing
  // extrudescale[0] here too would apply it twice.
  gen_polycone((int)(b + 2), w.points.p, w.colorArray(), w.xformArray(), scaled ? 1.0 : x->extrudescale[0]);
  return true;
}

bool path_draw_ribbon(t_rvx_gl_path *x, long count, const double *samples) {
  const long b = count / kPathValues;
  const bool transforms = transformsOf(x);
  Build w(x, b, transforms);
  if (!prepare(x, samples, w, transforms)) return false;
  const double half = x->extrudescale[0] / 2;
  // The ribbon is a two-point contour centred on the path: a width of 2 gives (0, 1) and (0, -1).
  const double ribbon[2][2] = {{0, half}, {0, -half}};
  // The contour is open; closing it would add a second edge running back over the first.
  path_set_joinstyle(x, 0);
  gleSuperExtrusion(2, ribbon, reinterpret_cast<const double(*)[2]>(x->ribbon_normals), x->up, (int)(b + 2),
                    w.points.p, w.colorArray(), w.xformArray());
  return true;
}

}  // extern "C"
