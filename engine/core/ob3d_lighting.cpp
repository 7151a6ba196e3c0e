// The lighting of a draw: the scene's lights (the render object's own light
// attributes on light 0 while the scene has no light objects), switching
// lighting on or off, and the material colours.
#include "engine/core/gl_state_internal.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"

namespace {

// Sets up the light and material part of a draw, called from preamble with the overriding source,
// its mask and the material record already found. Scene lights are placed first, then the lighting
// switches, then the material values, and rvx_gl_state_update_materials runs once those are in the
// state. Each bit below stands for one attribute; from and fromMaterial use it to pick the record
// that attribute is read from.
enum : long {
  kColor = 0x1, kTwoSided = 0x800, kLightingEnable = 0x1000, kAutoMaterial = 0x2000, kShininess = 0x4000,
  kMatAmbient = 0x8000, kMatDiffuse = 0x10000, kMatSpecular = 0x20000, kMatEmission = 0x40000
};

bool named(t_symbol *s) { return s && s->s_name[0]; }

// Light 0 is switched by hand when the scene graph call returns 0, mirroring the way the entry
// point turns it on.
void lightsOff(t_rvx_gl_state *s, t_rvx_gl_scenegraph *sg) {
  rvx_gl_state_disable(s, RVX_GL_LIGHTING);
  if (!rvx_gl_scenegraph_disable_lights(sg)) rvx_gl_state_disable(s, RVX_GL_LIGHT0);
  rvx_gl_state_disable(s, 118);
}

// The render object's own light attributes on light 0: only when the scene
// graph has no light at all, which happens when its default light could not
// be made (every render scene graph makes one).
void defaultLight(t_rvx_gl_state *s, const t_rvx_ob3d *r) {
  rvx_gl_state_lightfv(s, RVX_GL_LIGHT0, RVX_GL_AMBIENT, r->light_ambient);
  rvx_gl_state_lightfv(s, RVX_GL_LIGHT0, RVX_GL_DIFFUSE, r->light_diffuse);
  rvx_gl_state_lightfv(s, RVX_GL_LIGHT0, RVX_GL_SPECULAR, r->light_specular);
  rvx_gl_state_lightfv(s, RVX_GL_LIGHT0, RVX_GL_POSITION, r->light_position);
}

}  // namespace

extern "C" t_zel_err ob3d_preamble_lighting(t_rvx_ob3d *r, long flags, t_rvx_gl_scenegraph *sg, t_rvx_ob3d *source,
                                            long mask, t_rvx_ob3d *material) {
  auto *s = rvx_gl_scenegraph_get_state(sg);
  if (!r || !s) return kVekInvp;
  if (r->inherit[vek::ob3d::kInheritMaterial]) return kVekNone;
  if (flags & OB3D_SKIP_LIGHTING) {
    lightsOff(s, sg);
    return kVekNone;
  }
  // Other draws keep the lights already in the state. The fallback light and the global ambient
  // belong to the renderer case, so a node without OB3D_RENDERER sets neither.
  if (((flags & OB3D_RENDERER) && (flags & OB3D_ADD_LIGHTS)) || (flags & OB3D_NODE)) {
    rvx_gl_state_set_lighting_matrix(s);
    const long lights = rvx_gl_scenegraph_setup_lights(sg);
    if (flags & OB3D_RENDERER) {
      if (!lights) defaultLight(s, r);
      rvx_gl_state_light_modelfv(s, RVX_GL_LIGHT_MODEL_AMBIENT, r->light_global_ambient);
    }
  }
  vek::ob3d::Pass p{};
  p.r = r;
  p.source = source;
  p.mask = mask;
  p.material = material;
  const bool lighting = vek::ob3d::from(p, kLightingEnable)->lighting_enable != 0;
  // Bit 1 of shader_source counts only with a non-empty shader name, while bits 2 and 4 are enough
  // alone. With lighting off, a value of 1 and an empty name ends in lightsOff; a value of 4 still
  // sends the material values and leaves the lighting switches alone.
  const bool attached = ((r->shader_source & 1) && named(r->shader)) || (r->shader_source & 6);
  if (lighting || attached) {
    if (lighting) {
      rvx_gl_state_light_modeli(s, RVX_GL_LIGHT_MODEL_TWO_SIDE,
                                (long)vek::ob3d::fromMaterial(p, kTwoSided)->two_sided);
      rvx_gl_state_enable(s, RVX_GL_LIGHTING);
      if (!rvx_gl_scenegraph_enable_lights(sg)) rvx_gl_state_enable(s, RVX_GL_LIGHT0);
      rvx_gl_state_enable(s, 118);
    }
    // With auto_material one colour serves as ambient and diffuse, and the mat_ colours and
    // shininess of the records are not read.
    if (vek::ob3d::from(p, kAutoMaterial)->auto_material) {
      const float *c = vek::ob3d::fromMaterial(p, kColor)->color;
      const float black[4] = {0, 0, 0, 1};
      rvx_gl_state_materialfv(s, RVX_GL_FRONT_AND_BACK, RVX_GL_AMBIENT, c);
      rvx_gl_state_materialfv(s, RVX_GL_FRONT_AND_BACK, RVX_GL_DIFFUSE, c);
      rvx_gl_state_materialfv(s, RVX_GL_FRONT_AND_BACK, RVX_GL_SPECULAR, black);
      rvx_gl_state_materialfv(s, RVX_GL_FRONT_AND_BACK, RVX_GL_EMISSION, black);
      rvx_gl_state_materialf(s, RVX_GL_FRONT_AND_BACK, RVX_GL_SHININESS, 10);
    } else {
      rvx_gl_state_disable(s, RVX_GL_COLOR_MATERIAL);
      rvx_gl_state_materialfv(s, RVX_GL_FRONT_AND_BACK, RVX_GL_AMBIENT,
                              vek::ob3d::fromMaterial(p, kMatAmbient)->mat_ambient);
      rvx_gl_state_materialfv(s, RVX_GL_FRONT_AND_BACK, RVX_GL_DIFFUSE,
                              vek::ob3d::fromMaterial(p, kMatDiffuse)->mat_diffuse);
      rvx_gl_state_materialfv(s, RVX_GL_FRONT_AND_BACK, RVX_GL_SPECULAR,
                              vek::ob3d::fromMaterial(p, kMatSpecular)->mat_specular);
      rvx_gl_state_materialfv(s, RVX_GL_FRONT_AND_BACK, RVX_GL_EMISSION,
                              vek::ob3d::fromMaterial(p, kMatEmission)->mat_emission);
      float shininess = vek::ob3d::fromMaterial(p, kShininess)->shininess;
      // Fixed-function GL accepts a shininess of at most 128, so 200 becomes 128; 0 becomes
      // 0.0001, which keeps the exponent above zero.
      shininess = shininess < 0.0001f ? 0.0001f : shininess > 128 ? 128 : shininess;
      rvx_gl_state_materialf(s, RVX_GL_FRONT_AND_BACK, RVX_GL_SHININESS, shininess);
    }
  } else {
    lightsOff(s, sg);
  }
  rvx_gl_state_update_materials(s);
  return kVekNone;
}
