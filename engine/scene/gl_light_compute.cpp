// What a light loads into its GL light slot and where its shadow camera
// stands, computed from the light's values and world pose alone. A
// directional light's shadow box follows the viewer in whole texels of the
// map, so that the map does not shimmer while the viewer moves.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/gl_state_internal.h"
#include "engine/scene/gl_light_internal.h"

namespace vek::light {
namespace {

// Below this the reference up is too close to the light's axis for a cross
// product to give an axis.
constexpr float kParallel = 0.9999f;

float dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// The result is built in r first, so out may be the same array as a or b.
void cross(const float a[3], const float b[3], float out[3]) {
  const float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  std::memcpy(out, r, sizeof r);
}
// False (and v unchanged) when v has no usable length.
bool normalize(float v[3]) {
  // The length test is negated so that a NaN fails it too; the finite check catches squares that
  // overflowed.
  const float n = std::sqrt(dot(v, v));
  if (!(n > 1e-12f) || !std::isfinite(n)) return false;
  for (int i = 0; i < 3; ++i) v[i] /= n;
  return true;
}
bool directionalLike(Kind k) { return k == Kind::Directional || k == Kind::Hemisphere; }

// x - fmod(x, texel) in double precision.
float snap(float v, double texel) { return (float)((double)v - std::fmod((double)v, texel)); }

}  // namespace

// Compares the symbol's text, so a null type matches no name and ends as Directional.
Kind kindOf(t_symbol *type) {
  const char *t = type ? type->s_name : "";
  if (!std::strcmp(t, "point")) return Kind::Point;
  if (!std::strcmp(t, "spot")) return Kind::Spot;
  if (!std::strcmp(t, "hemisphere")) return Kind::Hemisphere;
  return Kind::Directional;
}

// Takes the negated third column of the rotation matrix of q, which must be a unit quaternion. The
// identity gives (0, 0, -1); a quarter turn about y, (0, 0.7071, 0, 0.7071), gives (-1, 0, 0).
void worldDirection(const float q[4], float out[3]) {
  const float x = q[0], y = q[1], z = q[2], w = q[3];
  out[0] = -2 * (x * z + y * w);
  out[1] = -2 * (y * z - x * w);
  out[2] = -(1 - 2 * (x * x + y * y));
  if (!normalize(out)) out[0] = 0, out[1] = 0, out[2] = -1;
}

SlotValues slotValues(const t_rvx_gl_light_ob *x, const float position[3], const float direction[3]) {
  SlotValues v{};
  const Kind k = kindOf(x->type);
  v.spot = k == Kind::Spot;
  // GL takes half the cone: an angle of 60 gives 30, and 200 is held at 90. 180 is GL's value for
  // a light without a cone.
  v.cutoff = v.spot ? std::clamp(x->spot_angle * 0.5f, 0.0f, 90.0f) : 180.0f;
  v.exponent = std::max(x->spot_falloff, 0.0f);
  v.atten[0] = std::max(x->atten_const, 0.0f);
  v.atten[1] = std::max(x->atten_linear, 0.0f);
  v.atten[2] = std::max(x->atten_quad, 0.0f);
  if (directionalLike(k)) {
    for (int i = 0; i < 3; ++i) v.vector[i] = -direction[i];
    v.vector[3] = 0;
  } else {
    std::memcpy(v.vector, position, 3 * sizeof(float));
    v.vector[3] = 1;
  }
  std::memcpy(v.spot_direction, direction, 3 * sizeof(float));
  v.hemisphere = k == Kind::Hemisphere ? 1.0f : 0.0f;
  return v;
}

bool loadSlot(const t_rvx_gl_light_ob *x, t_rvx_gl_state *s, long slot, const float position[3],
              const float direction[3]) {
  // Besides the GL light number, slot indexes the world_light and lights arrays below, so the
  // range is checked before anything is written.
  if (!s || slot < 0 || slot > 7) return false;
  const SlotValues v = slotValues(x, position, direction);
  const long light = RVX_GL_LIGHT0 + slot;
  // The cutoff is loaded for every kind, so a slot that last held a spot light returns to 180 when
  // another kind takes it.
  rvx_gl_state_lightf(s, light, RVX_GL_SPOT_CUTOFF, v.cutoff);
  if (v.spot) rvx_gl_state_lightf(s, light, RVX_GL_SPOT_EXPONENT, v.exponent);
  rvx_gl_state_lightfv(s, light, RVX_GL_AMBIENT, x->ambient);
  rvx_gl_state_lightfv(s, light, RVX_GL_DIFFUSE, x->diffuse);
  rvx_gl_state_lightfv(s, light, RVX_GL_SPECULAR, x->specular);
  rvx_gl_state_lightf(s, light, RVX_GL_CONSTANT_ATTENUATION, v.atten[0]);
  rvx_gl_state_lightf(s, light, RVX_GL_LINEAR_ATTENUATION, v.atten[1]);
  rvx_gl_state_lightf(s, light, RVX_GL_QUADRATIC_ATTENUATION, v.atten[2]);
  rvx_gl_state_lightfv(s, light, RVX_GL_POSITION, v.vector);
  std::memcpy(s->world_light[slot], v.vector, sizeof v.vector);
  s->params.lighting.lights[slot].hemisphere = v.hemisphere;
  if (v.spot) {
    const float d[4] = {v.spot_direction[0], v.spot_direction[1], v.spot_direction[2], 0};
    rvx_gl_state_lightfv(s, light, RVX_GL_SPOT_DIRECTION, d);
    std::memcpy(s->world_spot_direction[slot], v.spot_direction, sizeof v.spot_direction);
  }
  return true;
}

Quality qualityOf(t_symbol *quality) {
  static const struct {
    const char *name;
    Quality q;
  } kTable[] = {{"lo", {512, "float16"}},
                {"med-lo", {1024, "float16"}},
                {"med", {1024, "float32"}},
                {"med-hi", {2048, "float32"}},
                {"hi", {4096, "float32"}}};
  // A null or unknown name matches no row and falls through to the same values as "lo".
  for (const auto &row : kTable)
    if (quality && !std::strcmp(quality->s_name, row.name)) return row.q;
  return {512, "float16"};
}

ShadowView shadowView(const t_rvx_gl_light_ob *x, const Viewer &viewer, const float position[3],
                      const float direction[3], long map_width) {
  ShadowView v{};
  const Kind k = kindOf(x->type);
  const float range = x->shadowrange;
  if (k == Kind::Directional) {
    // Fractions are dropped and the result stops at 1000: a viewer far clip of 250.7 gives 250,
    // and 5000 gives 1000.
    const long far = (long)viewer.far_clip;
    v.far_clip = far > 999 ? 1000.0f : (float)far;
    v.ortho = true;
    v.ortho_win[0] = v.ortho_win[1] = 2 * range;
  } else {
    v.far_clip = (float)(long)range;
    // A spot's map sees a fifth more than its cone: 45 gives 54, while 150 would give 180 and is
    // held at 175.
    v.lens_angle = k == Kind::Spot ? std::clamp(x->spot_angle * 1.2f, 1.0f, 175.0f) : 120.0f;
  }
  v.near_clip = viewer.near_clip;
  // D points back towards the light. A GL camera looks down its own -z, so D serves as the
  // camera's z axis.
  float D[3] = {-direction[0], -direction[1], -direction[2]};
  if (!normalize(D)) D[0] = 0, D[1] = 0, D[2] = 1;
  float up[3] = {0, 1, 0};
  // A light shining straight up or down would make the cross product with y vanish, so z becomes
  // the reference.
  if (std::fabs(dot(up, D)) >= kParallel) up[1] = 0, up[2] = 1;
  std::memcpy(v.up, up, sizeof up);
  float ax[3], ay[3];
  cross(D, up, ax);
  normalize(ax);
  // D cross ax completes a right-handed frame, which a rotation quaternion needs.
  cross(D, ax, ay);
  normalize(ay);
  const t_rvx_vec3 X = {ax[0], ax[1], ax[2]}, Y = {ay[0], ay[1], ay[2]}, Z = {D[0], D[1], D[2]};
  t_rvx_quat q;
  rvx_quat_from_axes(&q, &X, &Y, &Z);
  v.quat[0] = q.x, v.quat[1] = q.y, v.quat[2] = q.z, v.quat[3] = q.w;
  if (k != Kind::Directional) {
    std::memcpy(v.position, position, sizeof v.position);
    return v;
  }
  // The camera stands r ahead of the viewer and r back towards the light; a range of 10 gives r =
  // 6.
  const float r = 0.6f * range;
  float p[3];
  for (int i = 0; i < 3; ++i) p[i] = viewer.position[i] + r * viewer.direction[i] + r * D[i];
  const double texel = map_width > 0 ? 2.0 * (double)range / (double)map_width : 0;
  // Without a texel size (no range) there is nothing to snap to.
  if (texel > 0) {
    // Only the two axes across the light are snapped; depth stays exact. With range 10 and a 512
    // map a texel is 0.0390625, so 1.0 becomes 0.9765625. ax, ay and D are orthonormal, so the sum
    // below rebuilds the point.
    const float lx = snap(dot(p, ax), texel), ly = snap(dot(p, ay), texel), lz = dot(p, D);
    for (int i = 0; i < 3; ++i) p[i] = lx * ax[i] + ly * ay[i] + lz * D[i];
  }
  std::memcpy(v.position, p, sizeof p);
  return v;
}

}  // namespace vek::light
