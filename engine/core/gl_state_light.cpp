// Lights, materials, fog, the current colour and colour material of the
// emulated GL state, kept in the parameter block the shaders read.
#include <cmath>
#include <cstring>

#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_state_matrix_internal.h"

namespace {

// Stores lighting, material, fog and current colour settings, mostly straight into the state's
// `params` block, with no GL calls. Most setters check their pointers, switch on a GL-style
// constant and copy one or four floats. Some values are derived as they are stored: the cosine of
// a spot cutoff, the fog scale, and light positions and directions taken through the modelview
// matrix. The current colour reaches the materials only when `rvx_gl_state_update_materials` runs,
// so that call has to follow the colour and colour material settings it should apply.
constexpr float kDegrees = 0.017453292f;

void copy4(float *d, const float *s) { std::memcpy(d, s, 4 * sizeof(float)); }

// The materials a face names: front (19), back (20) or both (18).
template <typename F>
void forFaces(t_rvx_gl_state *x, long face, F f) {
  // Two separate tests rather than an else, so that front-and-back runs `f` once on each material.
  // Any other face value runs it on neither, and the callers still return `kVekNone`.
  if (face == RVX_GL_FRONT || face == RVX_GL_FRONT_AND_BACK) f(x->params.front_material);
  if (face == RVX_GL_BACK || face == RVX_GL_FRONT_AND_BACK) f(x->params.back_material);
}

// Null stands for two cases, a null state and a light outside 0 to 7. Callers tell them apart by
// testing `x` again: a null state is an error, an unknown light is ignored.
t_rvx_gl_light *lightOf(t_rvx_gl_state *x, long light) {
  if (!x || light < RVX_GL_LIGHT0 || light > RVX_GL_LIGHT7) return nullptr;
  return &x->params.lighting.lights[light - RVX_GL_LIGHT0];
}

// The stored value is kept as given (end equal to start gives an infinite
// scale); shaders take a scale that is not finite as no fog.
void updateFogScale(t_rvx_gl_fog &fog) { fog.scale = 1.0f / (fog.end - fog.start); }

}  // namespace

extern "C" {

void rvx_gl_state_set_default_material(t_rvx_gl_material *m) {
  const float emission[4] = {0, 0, 0, 1}, ambient[4] = {0.2f, 0.2f, 0.2f, 1}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1},
              specular[4] = {0, 0, 0, 1};
  copy4(m->emission, emission);
  copy4(m->ambient, ambient);
  copy4(m->diffuse, diffuse);
  copy4(m->specular, specular);
  m->shininess = 10.0f;
}

void rvx_gl_state_set_default_light_source_parameters(t_rvx_gl_light *l, long index) {
  if (!l) return;
  // Clears what the lines below leave alone, such as the x and y of the spot direction and the
  // linear and quadratic attenuation.
  std::memset(l, 0, sizeof *l);
  const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 0};
  copy4(l->ambient, black);
  // Only light 0 starts white. Any other light contributes no diffuse or specular colour until it
  // is given one.
  copy4(l->diffuse, index == 0 ? white : none);
  copy4(l->specular, index == 0 ? white : none);
  // A w of 0 marks a direction instead of a place, so the default light is directional along +z.
  const float position[4] = {0, 0, 1, 0};
  copy4(l->position, position);
  l->spot_direction[2] = -1;
  l->spot_exponent = 0;
  // 180 means "not a spot": the shader cache picks the spot kind for any other cutoff. The cosine
  // below has to agree with it, and cos(180°) is -1.
  l->spot_cutoff = 180;
  l->spot_cos_cutoff = -1;
  l->constant_attenuation = 1;
}

t_zel_err rvx_gl_state_colorf(t_rvx_gl_state *x, const float *rgba) {
  if (!x || !rgba) return kVekInvp;
  copy4(x->params.color, rgba);
  return kVekNone;
}

t_zel_err rvx_gl_state_color(t_rvx_gl_state *x, const float *rgba) { return rvx_gl_state_colorf(x, rgba); }

// Only records the choice. No material changes until `rvx_gl_state_update_materials` is called.
t_zel_err rvx_gl_state_color_material(t_rvx_gl_state *x, long face, long mode) {
  if (!x) return kVekInvp;
  x->color_material_face = face;
  x->color_material_mode = mode;
  return kVekNone;
}

// Overwrites the stored material colours with the current colour while `color_material` is on. The
// earlier values are not saved, so switching it off later does not bring them back.
t_zel_err rvx_gl_state_update_materials(t_rvx_gl_state *x) {
  if (!x) return kVekInvp;
  if (!x->color_material) return kVekNone;
  const float *c = x->params.color;
  const long mode = (long)x->color_material_mode;
  forFaces(x, (long)x->color_material_face, [&](t_rvx_gl_material &m) {
    switch (mode) {
      case RVX_GL_EMISSION: copy4(m.emission, c); break;
      case RVX_GL_AMBIENT: copy4(m.ambient, c); break;
      case RVX_GL_DIFFUSE: copy4(m.diffuse, c); break;
      case RVX_GL_SPECULAR: copy4(m.specular, c); break;
      case RVX_GL_AMBIENT_AND_DIFFUSE:
        copy4(m.ambient, c);
        copy4(m.diffuse, c);
        break;
      default: break;
    }
  });
  return kVekNone;
}

t_zel_err rvx_gl_state_materialf(t_rvx_gl_state *x, long face, long kind, float value) {
  if (!x) return kVekInvp;
  // An unknown kind is reported here, before any face is touched.
  if (kind != RVX_GL_SHININESS) return kVekEror;
  forFaces(x, face, [&](t_rvx_gl_material &m) { m.shininess = value; });
  return kVekNone;
}

t_zel_err rvx_gl_state_materialfv(t_rvx_gl_state *x, long face, long kind, const float *v) {
  if (!x || !v) return kVekInvp;
  forFaces(x, face, [&](t_rvx_gl_material &m) {
    switch (kind) {
      case RVX_GL_EMISSION: copy4(m.emission, v); break;
      case RVX_GL_AMBIENT: copy4(m.ambient, v); break;
      case RVX_GL_DIFFUSE: copy4(m.diffuse, v); break;
      case RVX_GL_SPECULAR: copy4(m.specular, v); break;
      default: break;
    }
  });
  return kVekNone;
}

t_zel_err rvx_gl_state_lightf(t_rvx_gl_state *x, long light, long kind, float value) {
  t_rvx_gl_light *l = lightOf(x, light);
  if (!l) return x ? kVekNone : kVekInvp;
  switch (kind) {
    case RVX_GL_SPOT_EXPONENT: l->spot_exponent = value; break;
    case RVX_GL_SPOT_CUTOFF:
      l->spot_cutoff = value;
      // The cosine is kept in step with the angle, which arrives in degrees: a cutoff of 60 stores
      // 0.5. Code that writes `spot_cutoff` directly must update both.
      l->spot_cos_cutoff = std::cos(value * kDegrees);
      break;
    case RVX_GL_CONSTANT_ATTENUATION: l->constant_attenuation = value; break;
    case RVX_GL_LINEAR_ATTENUATION: l->linear_attenuation = value; break;
    case RVX_GL_QUADRATIC_ATTENUATION: l->quadratic_attenuation = value; break;
    default: break;
  }
  return kVekNone;
}

t_zel_err rvx_gl_state_lightfv(t_rvx_gl_state *x, long light, long kind, const float *v) {
  t_rvx_gl_light *l = lightOf(x, light);
  if (!l) return x ? kVekNone : kVekInvp;
  if (!v) return kVekInvp;
  // The modelview top is read at the time of the call, so the light stays where it was put when
  // the matrix changes afterwards.
  const t_rvx_mat4 &m = *vek::statestack::top(x->modelview_stack);
  switch (kind) {
    case RVX_GL_AMBIENT: copy4(l->ambient, v); break;
    case RVX_GL_DIFFUSE: copy4(l->diffuse, v); break;
    case RVX_GL_SPECULAR: copy4(l->specular, v); break;
    case RVX_GL_POSITION:
      // Column-major product with all four components. Under a translation of (0, 0, -5), the
      // position (1, 2, 3, 1) becomes (1, 2, -2, 1), while (1, 2, 3, 0) stays as it is because w
      // cancels the translation column.
      for (int r = 0; r < 4; ++r)
        l->position[r] = m.m[r] * v[0] + m.m[4 + r] * v[1] + m.m[8 + r] * v[2] + m.m[12 + r] * v[3];
      break;
    case RVX_GL_SPOT_DIRECTION:
      // Uses the upper 3x3 part alone, since a direction must not be translated. The result is not
      // normalized, so a scale in the modelview changes its length.
      for (int r = 0; r < 3; ++r) l->spot_direction[r] = m.m[r] * v[0] + m.m[4 + r] * v[1] + m.m[8 + r] * v[2];
      break;
    default: break;
  }
  return kVekNone;
}

t_zel_err rvx_gl_state_light_modeli(t_rvx_gl_state *x, long kind, long value) {
  if (!x) return kVekInvp;
  if (kind == RVX_GL_LIGHT_MODEL_TWO_SIDE) x->two_side = value;
  return kVekNone;
}

t_zel_err rvx_gl_state_light_modelfv(t_rvx_gl_state *x, long kind, const float *v) {
  if (!x || !v) return kVekInvp;
  if (kind == RVX_GL_LIGHT_MODEL_AMBIENT) copy4(x->params.lighting.light_model_ambient, v);
  return kVekNone;
}

t_zel_err rvx_gl_state_fogi(t_rvx_gl_state *x, long kind, long value) {
  if (!x) return kVekInvp;
  // The mode is kept outside `params` because it selects which shader is generated, not a value
  // that the shader reads.
  if (kind == RVX_GL_FOG_MODE) x->fog_mode = (int32_t)value;
  return kVekNone;
}

t_zel_err rvx_gl_state_fogf(t_rvx_gl_state *x, long kind, float value) {
  if (!x) return kVekInvp;
  t_rvx_gl_fog &fog = x->params.fog;
  switch (kind) {
    case RVX_GL_FOG_DENSITY: fog.density = value; break;
    case RVX_GL_FOG_START:
      fog.start = value;
      // Both ends recompute the scale, so start and end may be set in either order. Start 10 and
      // end 60 give 1/50, or 0.02.
      updateFogScale(fog);
      break;
    case RVX_GL_FOG_END:
      fog.end = value;
      updateFogScale(fog);
      break;
    default: break;
  }
  return kVekNone;
}

t_zel_err rvx_gl_state_fogfv(t_rvx_gl_state *x, long kind, const float *v) {
  if (!x || !v) return kVekInvp;
  if (kind == RVX_GL_FOG_COLOR) copy4(x->params.fog.color, v);
  return kVekNone;
}

}  // extern "C"
