// The 3D-object base shared between its files: the class record, the set-up
// flags, the per-object record and the calls one file makes of another.
#pragma once

#include <cstddef>

#include "engine/core/gl_internal.h"
#include "rvx/rvx.h"
#include "zel/zel.h"

struct t_rvx_gl_scenegraph;

enum : long {
  OB3D_SKIP_ROTATE_SCALE = 0x1,
  OB3D_SKIP_POLY = 0x2,
  OB3D_SKIP_BLEND = 0x4,
  OB3D_SKIP_TEXTURE = 0x8,
  OB3D_SKIP_MATRIXOUTPUT = 0x10,
  OB3D_SKIP_AUTOMATIC = 0x20,
  OB3D_SKIP_DEPTH = 0x80,
  OB3D_SKIP_ANTIALIAS = 0x100,
  OB3D_SKIP_FOG = 0x200,
  OB3D_SKIP_LIGHTING = 0x400,
  OB3D_ADD_LIGHTS = 0x800,
  OB3D_ADD_CAMERA = 0x1000,
  OB3D_RENDERER = 0x2000,
  OB3D_SKIP_COLOR = 0x4000,
  OB3D_SKIP_TEXTURE_METHOD = 0x8000,
  OB3D_SKIP_SHADER = 0x10000,
  OB3D_NODE = 0x20000,
  OB3D_NOT_AUTODRAWN = 0x40000,
  OB3D_SKIP_BOUNDS = 0x80000,
  OB3D_HIDE_TRANSFORM = 0x100000,
  OB3D_ENV_MAP_DEFAULT = 0x200000
};

constexpr int kOb3dMaxNames = 32;
// The binding symbol's text buffer: a context name that does not fit is refused.
constexpr size_t kOb3dBindingBytes = 255;

// Word 0: the record slot's position in an instance; word 1: the flags.
struct t_rvx_ob3d_class {
  t_atom_long slot;
  t_atom_long flags;
};

struct t_rvx_ob3d {
  t_object *owner;
  t_atom_long enable;
  t_atom_long dest_dim[2];
  float model_matrix[16];
  float color[4];
  float aux_color[4];
  t_atom_long poly_mode[2];
  t_atom_long cull_face;
  float point_size;
  t_symbol *point_mode;
  float line_width;
  t_atom_long blend_mode[2];
  t_symbol *blend;
  t_atom_long blend_enable;
  t_atom_long smooth_shading;
  t_atom_long lighting_enable;
  t_atom_long shadow_caster;
  t_atom_long two_sided;
  t_atom_long tex_map;
  float tex_plane_s[4];
  float tex_plane_t[4];
  float texrotate;
  float texzoom[2];
  float texanchor[2];
  t_atom_long auto_material;
  float shininess;
  float mat_ambient[4], mat_diffuse[4], mat_specular[4];
  float mat_emission[4];
  t_atom_long depth_enable;
  t_atom_long depth_write;
  void *ui_values[2];
  t_atom_long axes;
  t_atom_long ortho;
  t_atom_long antialias;
  t_atom_long fog;
  float fog_params[7];
  float camera[3];
  float lookat[3];
  float up[3];
  float lens_angle;
  float near_clip;
  float far_clip;
  float light_global_ambient[4];
  float light_ambient[4];
  float light_diffuse[4];
  float light_specular[4];
  float light_position[4];
  t_atom_long viewalign;
  t_atom_long matrixoutput;
  t_atom_long automatic;
  t_atom_long has_ui;
  t_symbol *shader;
  t_symbol *material;
  t_atom_long inherit[8];
  t_symbol *capture[kOb3dMaxNames];
  t_atom_long capture_count;
  t_symbol *texture[kOb3dMaxNames];
  t_atom_long texture_count;
  t_atom_long layer;
  t_atom_long depth_clear;
  t_atom_long transform_reset;
  t_atom_long boundcalc;
  float bounds[6];
  float aabb[6];
  t_atom_long drawbounds;
  t_atom_long bounds_valid;
  t_object *render_ptr;
  char chunk_owned;
  void *chunk;
  void *transformed_chunk;
  t_symbol *drawto[kOb3dMaxNames];
  t_atom_long drawto_count;
  t_symbol *name;
  t_symbol *binding;
  t_symbol *anim;
  t_symbol *anim_request;
  t_object *anim_internal;
  t_symbol *animmode;
  t_atom_long rotation_pending;
  t_symbol *rotate_order;
  t_atom_long apply_transform;
  void *outlet;
  t_object *box;
  t_atom_long dirty;
  t_atom_long override_mask;
  t_object *patcher;
  t_atom_long implicit_context;
  t_object *internal_material;
  t_symbol *matfile;
  t_atom_long shader_source;
  t_symbol *filterclass;
  char shadow_pass;
  void *shadow_state;
  char keep_matrices;
  float saved_modelview[16];
  float saved_projection[16];
  char drawn_once;
  t_object *shader_editor;
  t_rvx_ob3d_class *class_record;
};

namespace vek::ob3d {

// The class record of the object's class, or null.
t_rvx_ob3d_class *classRecord(void *x);
// Describes a stored field for the generic accessors.
void describeField(t_object *attr, t_symbol *type, long offset, long size, long countoffset);
// The generic accessors (object, attribute, count, atoms).
t_zel_err offsetGet(t_object *x, t_object *attr, long *count, t_atom **atoms);
t_zel_err offsetSet(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err arrayGet(t_object *x, t_object *attr, long *count, t_atom **atoms);
t_zel_err arraySet(t_object *x, t_object *attr, long count, t_atom *atoms);

// Scene membership (ob3d_scene.cpp).
t_zel_err destNameSet(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err enableSet(t_object *x, t_object *attr, long count, t_atom *atoms);
void leaveAll(t_rvx_ob3d *r);
bool isWaiting(t_object *x);
long waitingCount();

// Animation node (ob3d_anim.cpp).
t_zel_err animSet(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err animGet(t_object *x, t_object *attr, long *count, t_atom **atoms);
void *animate(t_object *x, t_symbol *s, long count, t_atom *atoms);
void *animResetToInternal(t_object *x);
// Forwards a transform attribute to the node in use.
t_zel_err nodeAttrGet(t_object *x, t_object *attr, long *count, t_atom **atoms);
t_zel_err nodeAttrSet(t_object *x, t_object *attr, long count, t_atom *atoms);
t_object *nodeInUse(t_rvx_ob3d *r);

// The registered name of the object (name setter).
t_zel_err nameSet(t_object *x, t_object *attr, long count, t_atom *atoms);

}  // namespace vek::ob3d

extern "C" {

t_rvx_ob3d_class *rvx_ob3d_setup(void *c, long slot, long flags);
long rvx_ob3d_get_offset(t_object *x);
t_rvx_ob3d *rvx_ob3d_get(t_object *x);
t_rvx_ob3d *rvx_ob3d_get_ob3d(t_object *x);
t_zel_err rvx_ob3d_set(t_object *x, t_rvx_ob3d *r);
t_object *rvx_ob3d_new(t_object *x, t_symbol *context);
void rvx_ob3d_free(t_object *x);
t_zel_err rvx_ob3d_set_context(t_object *x);
t_object *rvx_atom_getnamed_obj(const t_atom *a);
t_object *rvx_ob3d_get_contextview(t_object *x);
void rvx_ob3d_init_jpatcher(t_rvx_ob3d *r);
void rvx_ob3d_release_implicit(t_object *x);
long rvx_gl_ob3d_activate_renderer(t_object *x);
t_zel_err ob3d_update_from_anim_node(t_rvx_ob3d *r, struct t_rvx_gl_scenegraph *sg, long force);
long ob3d_node_check_user(t_rvx_ob3d *r);
long ob3d_node_check_parent(t_rvx_ob3d *r, struct t_rvx_gl_scenegraph *sg);
struct t_rvx_gl_scenegraph *ob3d_get_scenegraph(t_rvx_ob3d *r);
long ob3d_is_capturing(t_rvx_ob3d *r);

void rvx_gl_ob3d_freelist_append(t_object *x);
void rvx_gl_ob3d_freelist_remove(t_object *x);
void rvx_gl_ob3d_freelist_check(void);
// Forgets when the check last ran, so a test may run it again at once.
void rvx_gl_ob3d_freelist_reset_clock(void);

t_object *ob3d_zelob_get(t_rvx_ob3d *r);
t_object *ob3d_rvxob_get(t_rvx_ob3d *r);
t_object *ob3d_patcher_get(t_rvx_ob3d *r);
long ob3d_auto_get(t_rvx_ob3d *r);
long ob3d_enable_get(t_rvx_ob3d *r);
long ob3d_ui_get(t_rvx_ob3d *r);
void *ob3d_outlet_get(t_rvx_ob3d *r);
long ob3d_dirty_get(t_rvx_ob3d *r);
void ob3d_dirty_set(t_rvx_ob3d *r, long value);
void ob3d_dest_dim_get(t_rvx_ob3d *r, long *width, long *height);
void ob3d_dest_dim_set(t_rvx_ob3d *r, long width, long height);
t_object *ob3d_render_ptr_get(t_rvx_ob3d *r);
void ob3d_render_ptr_set(t_rvx_ob3d *r, t_object *render);
long ob3d_texture_count(t_rvx_ob3d *r);
void ob3d_get_color(t_rvx_ob3d *r, float *color);
void ob3d_set_color(t_rvx_ob3d *r, const float *color);

// Capture least forms and the draw-info record.
struct t_rvx_gl_drawinfo {
  t_object *ob;
  t_rvx_gl_context *context;
  void *state;
};
t_zel_err rvx_gl_drawinfo_setup(t_object *x, t_rvx_gl_drawinfo *info);
t_zel_err rvx_gl_begincapture(t_rvx_gl_drawinfo *info, t_symbol **names, long count);
t_zel_err rvx_gl_endcapture(t_rvx_gl_drawinfo *info, t_symbol **names, long count);

t_zel_err rvx_gl_node_init(void);
t_zel_err rvx_gl_mrt_interface_init(void);
t_zel_err rvx_gl_node_capture(t_object *node, t_object *scenegraph);

}  // extern "C"

#define VEK_OB3D_FUNCTIONS(X) \
  X(rvx_gl_begincapture) \
  X(rvx_gl_drawinfo_setup) \
  X(rvx_gl_endcapture) \
  X(rvx_ob3d_free) \
  X(rvx_ob3d_get) \
  X(rvx_ob3d_new) \
  X(rvx_ob3d_set) \
  X(rvx_ob3d_set_context) \
  X(rvx_ob3d_setup) \
  X(ob3d_auto_get) \
  X(ob3d_dest_dim_get) \
  X(ob3d_dest_dim_set) \
  X(ob3d_dirty_get) \
  X(ob3d_dirty_set) \
  X(ob3d_enable_get) \
  X(ob3d_get_color) \
  X(ob3d_zelob_get) \
  X(ob3d_rvxob_get) \
  X(ob3d_outlet_get) \
  X(ob3d_patcher_get) \
  X(ob3d_render_ptr_get) \
  X(ob3d_render_ptr_set) \
  X(ob3d_set_color) \
  X(ob3d_texture_count) \
  X(ob3d_ui_get)
