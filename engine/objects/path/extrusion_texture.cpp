// Texture coordinates of the extrusion, made by the context's callbacks:
// the begin callback keeps the path length, the vertex callback sets the
// coordinate the vertex then takes. u comes from the vertex, the last
// normal, or the contour point or normal behind the vertex; v from the path
// length or the latitude. Angles wrap across the seam at u = 0 / 1 by
// following the previous vertex of the strip.
#include <cmath>

#include "engine/core/gl_ffp_internal.h"
#include "engine/objects/path/extrusion_internal.h"
#include "engine/objects/path/extrusion_strips_internal.h"

namespace {

constexpr double kTwoPi = 2 * M_PI;

double g_last_normal[3] = {0, 0, 1};

t_gle_context *gc() { return _gle_gc; }

// ---- begin and normal callbacks

void bgn_z_texgen(int32_t a, double len) {
  t_gle_context *c = gc();
  c->accum_seg_len += c->segment_length;
  c->segment_number = a - 1;
  c->segment_length = len;
  if (a <= 2) c->accum_seg_len = 0;
  c->first_vertex = 0;
}

void bgn_sphere_texgen(int32_t a, double len) {
  t_gle_context *c = gc();
  c->segment_number = a - 1;
  c->segment_length = len;
  c->first_vertex = 0;
}

void save_normal(double *n) {
  for (int i = 0; i < 3; ++i) g_last_normal[i] = n[i];
}

// ---- the pieces of a coordinate

// Path length at the vertex's end; false for points of no end (fillets).
bool pathLength(int32_t end, double *v) {
  if (end == kGleFront) *v = gc()->accum_seg_len;
  else if (end == kGleBack) *v = gc()->accum_seg_len + gc()->segment_length;
  else return false;
  return true;
}

// The angle of (x, y) from +y towards +x, as 0 ... 1.
double angleU(double x, double y) { return std::atan2(x, y) / kTwoPi + 0.5; }

double unitAngleU(double x, double y) {
  const double l = std::sqrt(x * x + y * y);
  return l > 0 ? angleU(x / l, y / l) : 0.5;
}

double follow(double value, double previous) {
  if (previous - value > 0.6) return value + 1;
  if (previous - value < -0.6) return value - 1;
  return value;
}

// u continued from the previous vertex of the strip.
double wrapU(double u) {
  t_gle_context *c = gc();
  if (c->first_vertex) u = follow(u, c->prev_u);
  c->prev_u = u;
  c->first_vertex = 1;
  return u;
}

void wrapUV(double *u, double *v) {
  t_gle_context *c = gc();
  if (c->first_vertex) *u = follow(*u, c->prev_u), *v = follow(*v, c->prev_v);
  c->prev_u = *u, c->prev_v = *v;
  c->first_vertex = 1;
}

// Longitude and latitude of a direction; a point at the origin has none
// and takes the equator's middle.
void sphereUV(double x, double y, double z, double *u, double *v) {
  const double r = std::sqrt(x * x + y * y + z * z);
  if (r == 0) {
    *u = *v = 0.5;
    return;
  }
  *u = angleU(x / r, y / r);
  *v = 1 - std::acos(z / r) / M_PI;
}

void setPathCoordinate(double u, int32_t end) {
  double v = 0;
  if (pathLength(end, &v)) rvx_gl_indexed_tristrip_texcoord2f(u, v);
}

const double *contourPoint(int32_t j) {
  const t_gle_context *c = gc();
  return j >= 0 && j < c->ncp && c->contour ? c->contour[j] : nullptr;
}

const double *contourNormal(int32_t j) {
  const t_gle_context *c = gc();
  return j >= 0 && j < c->ncp && c->cont_normal ? c->cont_normal[j] : nullptr;
}

// ---- vertex callbacks, one per mode

void vertex_flat_texgen_v(double *p, int32_t, int32_t end) { setPathCoordinate(p[0], end); }

void normal_flat_texgen_v(double *, int32_t, int32_t end) { setPathCoordinate(g_last_normal[0], end); }

void vertex_cylinder_texgen_v(double *p, int32_t, int32_t end) { setPathCoordinate(wrapU(unitAngleU(p[0], p[1])), end); }

void normal_cylinder_texgen_v(double *, int32_t, int32_t end) {
  setPathCoordinate(wrapU(angleU(g_last_normal[0], g_last_normal[1])), end);
}

void vertex_sphere_texgen_v(double *p, int32_t, int32_t) {
  double u, v;
  sphereUV(p[0], p[1], p[2], &u, &v);
  wrapUV(&u, &v);
  rvx_gl_indexed_tristrip_texcoord2f(u, v);
}

void normal_sphere_texgen_v(double *, int32_t, int32_t) {
  const double *n = g_last_normal;
  double u = angleU(n[0], n[1]), v = 1 - std::acos(std::fmax(-1.0, std::fmin(1.0, n[2]))) / M_PI;
  wrapUV(&u, &v);
  rvx_gl_indexed_tristrip_texcoord2f(u, v);
}

void vertex_flat_model_v(double *, int32_t j, int32_t end) {
  if (const double *c = contourPoint(j)) setPathCoordinate(c[0], end);
}

void normal_flat_model_v(double *, int32_t j, int32_t end) {
  if (const double *n = contourNormal(j)) setPathCoordinate(n[0], end);
}

void vertex_cylinder_model_v(double *, int32_t j, int32_t end) {
  if (const double *c = contourPoint(j)) setPathCoordinate(wrapU(unitAngleU(c[0], c[1])), end);
}

void normal_cylinder_model_v(double *, int32_t j, int32_t end) {
  if (const double *n = contourNormal(j)) setPathCoordinate(wrapU(angleU(n[0], n[1])), end);
}

void vertex_sphere_model_v(double *p, int32_t j, int32_t) {
  const double *c = contourPoint(j);
  if (!c) return;
  double u, v;
  sphereUV(c[0], c[1], p[2], &u, &v);
  wrapUV(&u, &v);
  rvx_gl_indexed_tristrip_texcoord2f(u, v);
}

void normal_sphere_model_v(double *, int32_t j, int32_t) {
  const double *n = contourNormal(j);
  if (!n) return;
  double u = angleU(n[0], n[1]), v = 0.5;
  wrapUV(&u, &v);
  rvx_gl_indexed_tristrip_texcoord2f(u, 0.5);
}

struct Mode {
  t_gle_begin_callback begin;
  t_gle_vertex_callback vertex;
  t_gle_normal_callback normal;
};

// Modes 1 to 12, in the order of the path object's "texturemode" names.
const Mode kModes[12] = {
    {bgn_z_texgen, vertex_flat_texgen_v, nullptr},
    {bgn_z_texgen, normal_flat_texgen_v, save_normal},
    {bgn_z_texgen, vertex_cylinder_texgen_v, nullptr},
    {bgn_z_texgen, normal_cylinder_texgen_v, save_normal},
    {bgn_sphere_texgen, vertex_sphere_texgen_v, nullptr},
    {bgn_sphere_texgen, normal_sphere_texgen_v, save_normal},
    {bgn_z_texgen, vertex_flat_model_v, nullptr},
    {bgn_z_texgen, normal_flat_model_v, nullptr},
    {bgn_z_texgen, vertex_cylinder_model_v, nullptr},
    {bgn_z_texgen, normal_cylinder_model_v, nullptr},
    {bgn_sphere_texgen, vertex_sphere_model_v, nullptr},
    {bgn_sphere_texgen, normal_sphere_model_v, nullptr},
};

}  // namespace

extern "C" {

void gleTextureMode(long mode) {
  t_gle_context *c = gleContext();
  if (!c) return;
  c->begin = c->saved_begin;
  c->normal = c->saved_normal;
  c->vertex = c->saved_vertex;
  const long m = mode & 0xff;
  if (m >= 1 && m <= 12) {
    c->begin = kModes[m - 1].begin;
    c->vertex = kModes[m - 1].vertex;
    c->normal = kModes[m - 1].normal;
  }
  if (mode & 0x10000) return;
  c->saved_begin = c->begin;
  c->saved_normal = c->normal;
  c->saved_vertex = c->vertex;
  c->begin = nullptr;
  c->normal = nullptr;
  c->vertex = nullptr;
}

}  // extern "C"
