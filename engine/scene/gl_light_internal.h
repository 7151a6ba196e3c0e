// The light object's record and the computations of its GL light slot and
// of its shadow camera. The computations take the world pose and the
// viewer's values as arguments, so they run without a context or a node.
#pragma once

#include <mutex>

#include "rvx/rvx.h"
#include "zel/zel.h"

struct t_rvx_ob3d;
struct t_rvx_gl_state;
struct t_rvx_gl_scenegraph;

struct t_rvx_gl_light_ob {
  t_object ob;
  t_rvx_ob3d *ob3d;
  t_symbol *type;
  t_object *params;
  float direction[3];
  float lookat[3];
  float ambient[4], diffuse[4], specular[4];
  float spot_angle, spot_falloff;
  float atten_const, atten_linear, atten_quad;
  float shadowrange;
  t_atom_long shadows;
  t_object *shadowtex;
  t_object *shadowcam;
  t_atom_long shadow_dim[2];
  t_object *caster;
  t_object *caster_directional;
  t_object *blur[2];
  float shadowblur;
  t_symbol *shadowquality;
  // Held while a capture runs; the destructor waits for it.
  std::mutex *capture_lock;
  // A map that could not be made turned shadows off and was posted once.
  char shadow_failed;
};

namespace vek::light {

// The kind of light, from its "type" symbol; anything else is directional.
enum class Kind { Point, Directional, Spot, Hemisphere };
Kind kindOf(t_symbol *type);

// What one GL light slot is loaded with.
struct SlotValues {
  float cutoff;
  float exponent;  // loaded only for a spot light
  bool spot;
  float atten[3];
  float vector[4];         // the position (w 1) or the negated direction (w 0)
  float spot_direction[3]; // for a spot light only
  float hemisphere;
};
SlotValues slotValues(const t_rvx_gl_light_ob *x, const float world_position[3], const float world_direction[3]);

// Loads the light into GL light slot 100 + slot of the state; a slot
// outside 0..7 loads nothing. False when nothing was loaded.
bool loadSlot(const t_rvx_gl_light_ob *x, t_rvx_gl_state *state, long slot, const float world_position[3],
              const float world_direction[3]);

// The map size and texel type of a "shadowquality" value.
struct Quality {
  long size;
  const char *type;
};
Quality qualityOf(t_symbol *quality);

// Where the shadow camera goes and how it sees.
struct ShadowView {
  float far_clip, near_clip;
  bool ortho;
  float ortho_win[2];
  float lens_angle;
  float up[3];      // the reference up used for the axes
  float quat[4];    // x y z w
  float position[3];
};
// The viewer: the camera the scene graph uses for the frame.
struct Viewer {
  float far_clip, near_clip;
  float position[3], direction[3];
};
ShadowView shadowView(const t_rvx_gl_light_ob *x, const Viewer &viewer, const float world_position[3],
                      const float world_direction[3], long map_width);

// The light's world direction from its node's world orientation (the node's
// -z axis); (0, 0, -1) when it has no length.
void worldDirection(const float quat[4], float out[3]);

}  // namespace vek::light

extern "C" {

t_zel_err rvx_gl_light_init(void);
// "setup_light": loads the light into the slot of its scene graph's state.
void *rvx_vek_light_setup_light(t_object *light, long slot);
// "capture_shadowmap": renders the light's map for the scene graph; 0, or
// "EROR" without a current context.
t_zel_err rvx_vek_light_capture_shadowmap(t_object *light, t_rvx_gl_scenegraph *sg);
// Places the shadow camera for the state and the viewer camera (may be null).
void rvx_vek_light_setup_shadowcam(t_object *light, t_rvx_gl_state *state, t_object *viewer);

}  // extern "C"

namespace vek::light {
// The shadow parts of the light (gl_light_shadow.cpp).
bool makeShadowParts(t_rvx_gl_light_ob *x, t_symbol *context);
void freeShadowParts(t_rvx_gl_light_ob *x);
void loadShadowShaders(t_rvx_gl_light_ob *x);
void applyShadowQuality(t_rvx_gl_light_ob *x, t_symbol *quality);
void setShadowDrawto(t_rvx_gl_light_ob *x, t_symbol *name);
void sendOutput(t_rvx_gl_light_ob *x, long argc, t_atom *argv);
t_symbol *shadowTexOutName(t_rvx_gl_light_ob *x);
}  // namespace vek::light
