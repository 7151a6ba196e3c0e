// The 3D-object base shared between its files: the class record, the set-up
// flags, the per-object record and the calls one file makes of another.
#pragma once

#include <cstddef>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include "engine/core/gl_internal.h"
#include "rvx/rvx.h"
#include "zel/zel.h"

struct t_rvx_gl_scenegraph;
struct t_rvx_gl_state;
struct t_rvx_glchunk;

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
  // Set while a transform reset of "apply_transform" 2 holds a projection
  // of its own: the end of the draw gives the pushed one back.
  char projection_pushed;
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

// Setters (ob3d_setters.cpp): the scene graph camera and light attributes
// address, and the texture-generation planes from rotation, zoom and anchor.
struct t_rvx_gl_scenegraph *settersScene(t_rvx_ob3d *r);
void texgenPlanes(t_rvx_ob3d *r);

// One draw's pass record: the class flags of this draw (begin may add the
// camera flag for itself alone), the scene, the override source and mask.
struct Pass {
  t_rvx_ob3d *r;
  long flags;
  struct t_rvx_gl_scenegraph *sg;
  struct t_rvx_gl_state *state;
  t_rvx_ob3d *source;
  long mask;
  t_rvx_ob3d *material;
  t_object *camera;
};
t_zel_err preamble(t_rvx_ob3d *r, long flags);
void fillPass(Pass *p, t_rvx_ob3d *r, long flags, struct t_rvx_gl_scenegraph *sg);
// The object's value or, under its override bit, the source's.
inline const t_rvx_ob3d *from(const Pass &p, long bit) { return p.source && (p.mask & bit) ? p.source : p.r; }
// For colours, fog, material colours, shininess and two-sided lighting.
inline const t_rvx_ob3d *fromMaterial(const Pass &p, long bit) {
  return p.material ? p.material : from(p, bit);
}
// The camera values of a draw: the render object's when the class has none.
const t_rvx_ob3d *cameraValues(const t_rvx_ob3d *r);
// The GL calls of the passes go through here, so a test may record them.
struct GlCalls {
  void (*enable)(GLenum cap, bool on);
  void (*blendFunc)(GLenum src, GLenum dst);
  void (*depthMask)(bool on);
  void (*pointSize)(float size);
  void (*clear)(GLbitfield bits);
  void (*hint)(GLenum target, GLenum mode);
};
GlCalls &glCalls();

// What a node hands down to the objects drawn in its scene (gl_node.cpp):
// its texture source (or null) and its shader name (or the empty symbol).
const t_rvx_ob3d *nodeTextureSource(t_object *node);
t_symbol *nodeHandedShader(t_object *node);
// The inherit flags by position.
enum { kInheritPoly, kInheritDepth, kInheritFog, kInheritColor, kInheritTexture, kInheritMaterial,
       kInheritTransform, kInheritAll };

// Override bits by attribute name (0 for none) and the propagated names.
long overrideBit(t_symbol *name);
constexpr int kPropagatedCount = 24;
const char *propagatedName(int index);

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

// Setters with effects (ob3d_setters.cpp).
t_zel_err rvx_ob3d_layer_set(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err rvx_ob3d_filterclass_set(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err rvx_ob3d_camera_attr_set(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err rvx_ob3d_rotatexyz_set(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err rvx_ob3d_attr_color_get(t_object *x, t_object *attr, long *count, t_atom **atoms);
t_zel_err rvx_ob3d_attr_color_set(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err rvx_ob3d_attr_gl_color_set(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err rvx_ob3d_blend_mode_set(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err rvx_ob3d_blend_set(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err rvx_ob3d_attr_fog_color_get(t_object *x, t_object *attr, long *count, t_atom **atoms);
t_zel_err rvx_ob3d_attr_fog_color_set(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err rvx_ob3d_attr_fog_density_get(t_object *x, t_object *attr, long *count, t_atom **atoms);
t_zel_err rvx_ob3d_attr_fog_density_set(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err rvx_ob3d_attr_fog_range_get(t_object *x, t_object *attr, long *count, t_atom **atoms);
t_zel_err rvx_ob3d_attr_fog_range_set(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err rvx_ob3d_light_attr_set(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err rvx_ob3d_texture_set(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err rvx_ob3d_rvx_gl_texture(t_object *x, t_symbol *s, long count, t_atom *atoms);
t_zel_err rvx_ob3d_capture_set(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err rvx_ob3d_texgenparam_set(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err rvx_ob3d_shader_set(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err rvx_ob3d_material_set(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err rvx_ob3d_name_set(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err rvx_ob3d_boundcalc_set(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err rvx_ob3d_bounds_set(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err rvx_ob3d_setattr_matfile(t_object *x, t_object *attr, long count, t_atom *atoms);

// Material description files (ob3d_material.cpp). Both answer 0 on success
// or a cancelled dialog.
t_zel_err rvx_ob3d_import_material(t_object *x, t_symbol *s, long count, t_atom *atoms);
t_zel_err rvx_ob3d_export_material(t_object *x, t_symbol *s, long count, t_atom *atoms);
// Sets the colour, material colours, shininess and fog parameters the
// description holds on x, as a user would.
void rvx_ob3d_apply_material_state(t_object *x, t_dictionary *description);
// One "params" entry as the message "param" key values... to the material.
void rvx_ob3d_set_internal_material_params(t_dictionary_entry *entry, t_object *material);

// The GLSL text an object last drew with, in a text editor (ob3d_shader_access.cpp).
void rvx_ob3d_get_vek_shader(t_object *x);
void *rvx_ob3d_edclose(t_object *x, char **text, long size, t_object *editor);
long rvx_ob3d_edsave(t_object *x, char **text, long size, const char *name, short path);

// Propagation (ob3d_propagate.cpp).
t_zel_err rvx_ob3d_attr_propagate_init(void *c, method setter, method array_setter);
t_zel_err rvx_ob3d_set_override_attr(t_object *x, t_object *attr, long on);
long rvx_gl_attr_names_from_override(t_object *x, t_symbol **names);
t_zel_err attr_overwrite_client_callback(t_object *client, t_object *node);
t_zel_err rvx_gl_propagate_setattr_ob3d(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err rvx_gl_propagate_setattr_array_ob3d(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err rvx_gl_propagate_restore_setattr_ob3d(t_object *x, t_object *attr, long count, t_atom *atoms);
t_zel_err rvx_gl_propagate_restore_setattr_array_ob3d(t_object *x, t_object *attr, long count, t_atom *atoms);

// The draw sequence (ob3d_draw.cpp, ob3d_preamble.cpp, ob3d_transform.cpp,
// ob3d_lighting.cpp).
t_zel_err rvx_ob3d_draw(t_object *x);
t_zel_err rvx_ob3d_drawraw(t_object *x);
t_zel_err rvx_ob3d_drawimmediate(t_object *x);
t_zel_err ob3d_draw_begin(t_rvx_ob3d *r, long setup_scene);
t_zel_err ob3d_draw_preamble(t_rvx_ob3d *r);
t_zel_err ob3d_draw_end(t_rvx_ob3d *r);
t_zel_err ob3d_setup_transformation(t_rvx_ob3d *r, long flags, struct t_rvx_gl_state *state, t_object *camera);
t_zel_err ob3d_preamble_transformation(t_rvx_ob3d *r, long flags, struct t_rvx_gl_scenegraph *sg,
                                       t_object *camera);
t_zel_err ob3d_preamble_lighting(t_rvx_ob3d *r, long flags, struct t_rvx_gl_scenegraph *sg, t_rvx_ob3d *source,
                                 long mask, t_rvx_ob3d *material);
void ob3d_do_rotatexyz(t_rvx_ob3d *r);
void ob3d_draw_axes(t_rvx_ob3d *r, struct t_rvx_gl_state *state);
struct t_rvx_gl_state *rvx_ob3d_state_get(t_object *x);
t_zel_err rvx_ob3d_state_set(t_object *x, struct t_rvx_gl_state *state);
struct t_rvx_gl_scenegraph *rvx_ob3d_state_begin(t_object *x);
t_zel_err rvx_ob3d_state_end(void);
long rvx_gl_get_blend_mode(long index);

// Output and bounds (ob3d_output.cpp).
t_zel_err rvx_ob3d_draw_geometry(t_rvx_ob3d *r, t_object *geometry);
t_zel_err rvx_ob3d_draw_chunk(t_rvx_ob3d *r, struct t_rvx_glchunk *chunk);
t_zel_err rvx_ob3d_calcbounds(t_rvx_ob3d *r, struct t_rvx_glchunk *chunk, void *cache);
t_zel_err rvx_ob3d_calcbounds_from_geometry(t_rvx_ob3d *r, t_object *geometry);
void *rvx_ob3d_chunk_notify(t_object *x);

// Projection (ob3d_project.cpp) and the full-screen quad (gl_fsquad.cpp).
t_zel_err rvx_ob3d_project(const float *point, float *result, const float *modelview, const float *projection,
                           const long *viewport);
t_zel_err rvx_ob3d_unproject(const float *point, float *result, const float *modelview, const float *projection,
                             const long *viewport);
t_zel_err rvx_ob3d_world_to_screen(t_object *x, const float *in, float *out);
t_zel_err rvx_ob3d_screen_to_world(t_object *x, const float *in, float *out);
t_zel_err rvx_gl_worldtoscreen(t_object *x, const float *in, float *out);
t_zel_err rvx_gl_screentoworld(t_object *x, const float *in, float *out);
t_object *rvx_gl_fs_quad_getgeometry(long flip);
t_zel_err rvx_gl_fs_quad_draw(t_object *geometry, struct t_rvx_gl_state *state, long width, long height);

t_zel_err rvx_gl_node_init(void);
t_zel_err rvx_gl_mrt_interface_init(void);
t_zel_err rvx_gl_node_capture(t_object *node, t_object *scenegraph);

}  // extern "C"

#define VEK_OB3D_FUNCTIONS(X) \
  X(rvx_gl_begincapture) \
  X(rvx_gl_get_blend_mode) \
  X(rvx_gl_screentoworld) \
  X(rvx_gl_worldtoscreen) \
  X(rvx_ob3d_draw_chunk) \
  X(ob3d_draw_begin) \
  X(ob3d_draw_end) \
  X(ob3d_draw_preamble) \
  X(rvx_ob3d_state_begin) \
  X(rvx_ob3d_state_end) \
  X(rvx_ob3d_state_get) \
  X(rvx_ob3d_project) \
  X(rvx_ob3d_unproject) \
  X(rvx_gl_fs_quad_getgeometry) \
  X(rvx_gl_fs_quad_draw) \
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
