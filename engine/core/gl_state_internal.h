// The emulated fixed-function GL state, the vertex-data records (buffer
// data, views, GL buffers and buffer lists) and the small stand-alone
// buffer objects that hold uniform blocks. The parameter block at the end
// of the state is read by shaders as std140 uniform blocks, so its layout
// is fixed byte for byte.
#pragma once

// Has to come before the GL headers, because glext.h declares its function prototypes only when
// this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <cstdint>

#include "engine/core/gl_internal.h"
#include "rvx/rvx.h"
#include "zel/zel.h"

// ---- engine enumeration

enum : long {
  // The values below 16 are the primitives: rvx_gl_state_get_gl_enum maps 1 to 15 to GL by number.
  // That function also spells out 18 to 22 as literals, so renumbering here means changing it too.
  RVX_GL_MODELVIEW = 16,
  RVX_GL_PROJECTION = 17,
  RVX_GL_FRONT_AND_BACK = 18,
  RVX_GL_FRONT = 19,
  RVX_GL_BACK = 20,
  RVX_GL_CULL_BOTH = 21,
  RVX_GL_CULL_FACE = 22,
  RVX_GL_EMISSION = 23,
  RVX_GL_AMBIENT = 24,
  RVX_GL_DIFFUSE = 25,
  RVX_GL_SPECULAR = 26,
  RVX_GL_SHININESS = 27,
  RVX_GL_AMBIENT_AND_DIFFUSE = 28,
  // The lights must stay consecutive, since setFlag subtracts this value to get an array index:
  // 107 - 100 = 7, the last slot.
  RVX_GL_LIGHT0 = 100,
  RVX_GL_LIGHT7 = 107,
  RVX_GL_SPOT_EXPONENT = 108,
  RVX_GL_SPOT_CUTOFF = 109,
  RVX_GL_CONSTANT_ATTENUATION = 110,
  RVX_GL_LINEAR_ATTENUATION = 111,
  RVX_GL_QUADRATIC_ATTENUATION = 112,
  RVX_GL_POSITION = 113,
  RVX_GL_SPOT_DIRECTION = 114,
  RVX_GL_LIGHT_MODEL_AMBIENT = 115,
  RVX_GL_LIGHT_MODEL_TWO_SIDE = 116,
  RVX_GL_LIGHTING = 117,
  RVX_GL_COLOR_MATERIAL = 119,
  RVX_GL_POINT = 120,
  RVX_GL_LINE = 121,
  // The fill modes are engine values with no entry in rvx_gl_state_get_gl_enum, which returns 0
  // for them.
  RVX_GL_FILL = 122,
  RVX_GL_SMOOTH = 123,
  RVX_GL_FLAT = 124,
  RVX_GL_FOG = 125,
  RVX_GL_FOG_MODE = 126,
  RVX_GL_FOG_DENSITY = 127,
  RVX_GL_FOG_START = 128,
  RVX_GL_FOG_END = 129,
  RVX_GL_FOG_COLOR = 130,
  RVX_GL_EXP = 132,
  RVX_GL_EXP2 = 133,
  RVX_GL_INSTANCING = 134,
  RVX_GL_COLOR_VAO = 135
};

// ---- parameter block records (std140)

struct t_rvx_gl_material {
  float emission[4];
  float ambient[4];
  float diffuse[4];
  float specular[4];
  // A single float after four groups of four, which leaves the record without padding at its end.
  float shininess;
};
// Four groups of 16 bytes plus 4 make 68. The back material therefore starts right after the front
// one, at 44 + 68 = 112.
static_assert(sizeof(t_rvx_gl_material) == 68, "material record");

struct t_rvx_gl_light {
  float ambient[4];
  float diffuse[4];
  float specular[4];
  float position[4];
  // Three floats followed by the exponent fill one 16-byte group, so the two must stay together
  // and in this order.
  float spot_direction[3];
  float spot_exponent;
  float spot_cutoff;
  // Kept next to the cutoff itself. The PBR copy takes only this cosine.
  float spot_cos_cutoff;
  float constant_attenuation;
  float linear_attenuation;
  float quadratic_attenuation;
  float hemisphere;
  // The fields before this end at byte 104; the padding brings each array element to 112, a
  // multiple of 16.
  float pad[2];
};
static_assert(sizeof(t_rvx_gl_light) == 112, "light record");

// Takes 16 + 8 * 112 = 912 bytes, so in the parameter block it runs from 180 up to the fog record
// at 1092.
struct t_rvx_gl_lighting {
  float light_model_ambient[4];
  t_rvx_gl_light lights[8];
};

struct t_rvx_gl_fog {
  float color[4];
  // A new state starts with 1, 0, 1 and 1 in these. The scale is stored, not computed on reading,
  // so it has to be kept in step with start and end.
  float density, start, end, scale;
};
static_assert(sizeof(t_rvx_gl_fog) == 32, "fog record");

// A shorter light record without specular, and with diffuse ahead of ambient. That order differs
// from t_rvx_gl_light, so the records can't be copied as a whole.
struct t_rvx_gl_pbr_light {
  float diffuse[4];
  float ambient[4];
  float position[4];
  float direction[3];
  float spot_exponent;
  float spot_cos_cutoff;
  float constant_attenuation;
  float linear_attenuation;
  float quadratic_attenuation;
};
// Three groups of 16 bytes, then direction with exponent for 16, then four floats for 16, make 80.
static_assert(sizeof(t_rvx_gl_pbr_light) == 80, "PBR light record");

// Filled on request by rvx_gl_state_parameters_get_pbr from the front material and the lights.
// Later changes to those don't show here until it is called again.
struct t_rvx_gl_pbr {
  float front_diffuse[4];
  float front_emission[4];
  t_rvx_gl_pbr_light lights[8];
};
// Two colours take 32 bytes and eight lights 8 * 80 = 640, together 672.
static_assert(sizeof(t_rvx_gl_pbr) == 672, "PBR block");

// One block carries both shader values and engine data such as symbols and pointers. Fields before
// color belong to the state itself, while everything from color on is copied by
// rvx_gl_state_parent. Where a new field is placed therefore decides whether it is inherited.
struct t_rvx_gl_state_parameters {
  float point_size;
  // Spells out the gap that brings the pointer after it to offset 8.
  char pad0[4];
  // Starts as vs_circle, the one field here that a new state fills with a symbol.
  t_symbol *point_mode;
  float line_width;
  char linewidth_optimize;
  // Bytes 21 to 27, so that color begins at 28.
  char pad1[7];
  // The first inherited field. Moving it changes what rvx_gl_state_parent copies.
  float color[4];
  t_rvx_gl_material front_material;
  t_rvx_gl_material back_material;
  t_rvx_gl_lighting lighting;
  t_rvx_gl_fog fog;
  // One matrix for each light slot: 8 * 64 = 512 bytes, from 1124 to 1636.
  t_rvx_mat4 light_viewprojection[8];
  float light_range[8];
  // The ranges end at 1668, and these four bytes move the camera position to 1672.
  char pad2[4];
  float camera_position[3];
  float camera_direction[3];
  float far_corner[3];
  // Three groups of three floats end at 1708; this padding puts the 8-byte viewport values at
  // 1712, a multiple of 8.
  char pad3[4];
  int64_t viewport[2];
  float near_clip;
  float far_clip;
  t_rvx_gl_pbr pbr;
  // Copies of the two stack tops, taken by rvx_gl_state_setparams. Matrix calls change the stacks
  // and not these fields.
  t_rvx_mat4 modelview;
  t_rvx_mat4 projection;
  // The matrices of the object being drawn that form the previous
  // model-view-projection matrix.
  void *prev_mvp[2];
  t_rvx_mat4 camera_projection;
  t_rvx_mat4 view;
  t_rvx_mat4 world;
  // One matrix for each texture unit, matching the 32 texture slots in the state. All start as
  // identity.
  t_rvx_mat4 texture_matrix[32];
  float tex_plane_s[4];
  float tex_plane_t[4];
};

// Fixes each offset at compile time, so a moved or resized field stops the build instead of
// shifting what shaders read. The expected numbers assume 8-byte pointers.
#define VEK_PARAM_AT(field, at) \
  static_assert(offsetof(t_rvx_gl_state_parameters, field) == (at), "parameter block: " #field)
VEK_PARAM_AT(point_size, 0);
VEK_PARAM_AT(point_mode, 8);
VEK_PARAM_AT(line_width, 16);
VEK_PARAM_AT(linewidth_optimize, 20);
VEK_PARAM_AT(color, 28);
VEK_PARAM_AT(front_material, 44);
VEK_PARAM_AT(back_material, 112);
VEK_PARAM_AT(lighting, 180);
// Checks inside a nested record: the light array follows the 16-byte ambient colour, so 180 + 16 =
// 196.
VEK_PARAM_AT(lighting.lights, 196);
VEK_PARAM_AT(fog, 1092);
VEK_PARAM_AT(light_viewprojection, 1124);
VEK_PARAM_AT(light_range, 1636);
VEK_PARAM_AT(camera_position, 1672);
VEK_PARAM_AT(camera_direction, 1684);
VEK_PARAM_AT(far_corner, 1696);
VEK_PARAM_AT(viewport, 1712);
VEK_PARAM_AT(near_clip, 1728);
VEK_PARAM_AT(far_clip, 1732);
VEK_PARAM_AT(pbr, 1736);
VEK_PARAM_AT(modelview, 2408);
VEK_PARAM_AT(projection, 2472);
// Two 8-byte pointers here take the block from 2536 to 2552.
VEK_PARAM_AT(prev_mvp, 2536);
VEK_PARAM_AT(camera_projection, 2552);
VEK_PARAM_AT(view, 2616);
VEK_PARAM_AT(world, 2680);
// The 32 matrices take 32 * 64 = 2048 bytes, which puts the next field at 4792.
VEK_PARAM_AT(texture_matrix, 2744);
VEK_PARAM_AT(tex_plane_s, 4792);
VEK_PARAM_AT(tex_plane_t, 4808);
#undef VEK_PARAM_AT
// The last plane starts at 4808 and takes 16 bytes, so the block ends at 4824 with no tail
// padding.
static_assert(sizeof(t_rvx_gl_state_parameters) == 4824, "parameter block size");

// The state-shader cache shared by a state and its clones.
struct t_rvx_gl_shader_cache {
  // Freed together with the record when the last state using it is destroyed.
  t_dictionary *dictionary;
  // Starts at 1, goes up by one for each clone and down by one for each destroy. It is a plain
  // long, so states sharing a cache must not be cloned or destroyed from several threads at once.
  long refcount;
};

// Holds everything the emulation remembers between calls. A clone starts as a byte copy of this
// record, so a new field that owns memory needs its own handling in rvx_gl_state_clone and
// rvx_gl_state_destroy.
struct t_rvx_gl_state {
  t_object *owner;
  // The last entry of each matrix list is the current matrix. Both lists must keep at least one
  // entry, because their tops are dereferenced without a check.
  t_linklist *modelview_stack;
  t_linklist *projection_stack;
  t_linklist *viewport_stack;
  t_rvx_mat4 lighting_matrix;
  // MODELVIEW in a new state, in a clone and after rvx_gl_state_parent, whatever the source had
  // selected.
  int32_t matrix_mode;
  // Counts nested draw_begin calls and never falls below 0 through draw_end.
  t_atom_long draw_depth;
  // Destroying the state does not free these objects, and a clone starts with the same pointers.
  t_object *textures[32];
  t_atom_long texture_count;
  t_atom_long capturing;
  t_atom_long inherited_transform_reset;
  // Not owned: bind and unbind send their messages to it, and destroy leaves it alone.
  t_object *active_shader;
  t_object *bound_shader;
  t_rvx_gl_shader_cache *shader_cache;
  // Each state has its own builder, made on create and clone and freed on destroy.
  t_object *geometry_builder;
  // While this is null, rvx_gl_state_setparams clears the previous-frame matrix pointers.
  void *current_ob3d;
  // Owned by this state and freed with it. Clones start with null entries, so no two states free
  // the same axis.
  t_object *axis_geometry[3];
  t_atom_long color_material;
  t_atom_long color_material_face;
  t_atom_long color_material_mode;
  t_atom_long lighting;
  // Read by both enter and leave, so it has to keep its value between them.
  t_atom_long primitive_restart;
  t_atom_long light_enabled[8];
  t_atom_long two_side;
  // Front mode first, back mode second; active_face selects which of them is reported.
  t_atom_long polygon_mode[2];
  t_atom_long active_face;
  t_atom_long cull_face_enabled;
  t_atom_long cull_face;
  t_atom_long shade_model;
  t_atom_long fog;
  int32_t fog_mode;
  t_atom_long instancing;
  char raw_draw;
  t_atom_long tex_map;
  char color_vao;
  char linewidth;
  char linewidth_va;
  // When set, rvx_gl_state_enter turns GL's culling off whatever cull_face_enabled says.
  char poly_cull;
  char back_material;
  // Per light slot, as the light loaded it before the lighting matrix: the
  // position (w 1) or negated direction (w 0), and a spot's direction.
  float world_light[8][4];
  float world_spot_direction[8][3];
  // Stored in place, so the current block pointer may lead into the state. Destroy checks for that
  // before freeing the memory.
  t_rvx_gl_state_parameters params;
};

// ---- buffer data, views, GL buffers and lists

struct t_rvx_gl_buffer_data;

struct t_rvx_gl_buffer_view {
  t_symbol *name;
  int32_t type;
  int32_t components;
  char normalized;
  int32_t stride;
  int64_t offset;
  int64_t attached;
  // A view points at a data record and a record lists its views, so the types refer to each other
  // and need the forward declaration above.
  t_rvx_gl_buffer_data *buffer;
};

enum : int64_t { RVX_GL_BUFFER_DATA_NOT_OWNED = 1 };

struct t_rvx_gl_buffer_data {
  int64_t view_count;
  // An array of pointers, with its length in view_count.
  t_rvx_gl_buffer_view **views;
  int64_t constant;
  int64_t size;
  int64_t flags;
  void *data;
  int32_t divisor;
};

struct t_rvx_gl_buffer {
  // As the first member it shares the buffer's address, so a pointer to this record can be
  // converted back to its t_rvx_gl_buffer. Moving it would break such a conversion.
  t_rvx_gl_buffer_data data;
  int64_t needs_upload;
  // Room for two GL buffers in one record, beside the double_buffered and current_index fields.
  GLuint names[2];
  int32_t target;
  int32_t usage;
  int64_t attached_views;
  int64_t type_mask;
  int64_t element_count;
  char needs_allocation;
  char double_buffered;
  char current_index;
  char texture_buffer;
  char map;
  t_object *owner;
};

// The slot count and the buffer limit are separate: one buffer can carry several views, so there
// may be more slots than buffers.
constexpr int kBufferListSlots = 19;
constexpr int kBufferListMaxBuffers = 16;

struct t_rvx_gl_buffer_list {
  t_rvx_gl_buffer_view *slots[kBufferListSlots];
  int64_t own_count;
  // The list's own and external buffers are held apart, each with a limit of 16, so one list
  // refers to at most 32 buffers.
  t_rvx_gl_buffer *own[kBufferListMaxBuffers];
  int64_t ext_count;
  t_rvx_gl_buffer *ext[kBufferListMaxBuffers];
  int64_t instance_count;
};

// The part of a shader's parameter that vertex data is bound through.
struct t_rvx_gl_shader_param_state {
  t_symbol *name;
  t_symbol *state;
  // A GLint and not unsigned, because GL reports a missing attribute or uniform as -1.
  GLint location;
};

// ---- stand-alone buffer objects

struct t_rvx_gl_vbo {
  // The object header has to stay first, so that a pointer to the record also works as a t_object
  // pointer.
  t_object ob;
  GLuint name;
  int32_t datatype;
  int32_t format;
  int32_t target;
  int32_t usage;
  int64_t size;
};

// X(name) for the table functions this piece builds.
#define VEK_STATE_FUNCTIONS(X) \
  X(rvx_gl_vbo_create)         \
  X(rvx_gl_vbo_submit)         \
  X(rvx_gl_state_bind_texture) \
  X(rvx_gl_state_unbind_texture)

extern "C" {

// ---- life cycle (gl_state.cpp)

t_rvx_gl_state *rvx_gl_state_create(t_object *owner);
// The result is a separate state that needs its own destroy, in any order with the source's, since
// the shared cache is counted.
t_rvx_gl_state *rvx_gl_state_clone(t_rvx_gl_state *state);
t_zel_err rvx_gl_state_destroy(t_rvx_gl_state *state);
t_zel_err rvx_gl_state_parent(t_rvx_gl_state *state, t_rvx_gl_state *parent);
// Calls don't nest: a second begin replaces the first, and one end leaves no state current.
void rvx_gl_state_begin(t_rvx_gl_state *state);
void rvx_gl_state_end(void);
t_rvx_gl_state *rvx_gl_state_get_current(void);
t_zel_err rvx_gl_state_enter(t_rvx_gl_state *state);
t_zel_err rvx_gl_state_leave(t_rvx_gl_state *state);
// Set between enter and leave, and null otherwise. It can differ from the current state that begin
// sets.
t_rvx_gl_state *rvx_gl_state_get_drawing(void);
// Call this after the matrices are final for a draw, as it copies both tops and makes the state's
// block current.
t_zel_err rvx_gl_state_setparams(t_rvx_gl_state *state);
t_rvx_gl_state_parameters *rvx_gl_state_getparams(void);
// Makes a recorded block the current one (null: none), for replaying draws.
void rvx_gl_state_useparams(t_rvx_gl_state_parameters *params);
t_rvx_gl_pbr *rvx_gl_state_parameters_get_pbr(t_rvx_gl_state_parameters *block);
t_zel_err rvx_gl_state_draw_begin(t_rvx_gl_state *state);
t_zel_err rvx_gl_state_draw_end(t_rvx_gl_state *state);
t_zel_err rvx_gl_state_enable(t_rvx_gl_state *state, long value);
t_zel_err rvx_gl_state_disable(t_rvx_gl_state *state, long value);
t_zel_err rvx_gl_state_cull_face(t_rvx_gl_state *state, long face);
t_zel_err rvx_gl_state_polygon_mode(t_rvx_gl_state *state, long face, long mode);
t_zel_err rvx_gl_state_use_polygon_mode(t_rvx_gl_state *state, long face);
long rvx_gl_state_get_active_polygon_mode(t_rvx_gl_state *state);
t_zel_err rvx_gl_state_shade_model(t_rvx_gl_state *state, long value);
t_zel_err rvx_gl_state_capturing(t_rvx_gl_state *state, long flag);
GLenum rvx_gl_state_get_gl_enum(long value);
long rvx_gl_state_enum_for_gl_primitive(long gl);
// Shaders (gl_state.cpp): the active shader and the state-shader cache.
t_zel_err rvx_gl_state_set_active_shader(t_rvx_gl_state *state, t_object *shader);
t_zel_err rvx_gl_state_clear_active_shader(t_rvx_gl_state *state);
void *rvx_gl_state_bind_active_shader(t_rvx_gl_state *state, void *ob3d);
void *rvx_gl_state_unbind_active_shader(t_rvx_gl_state *state, void *ob3d);
t_object *rvx_gl_state_get_default_shader(t_rvx_gl_state *state, long primitive);

// ---- matrices (gl_state_matrix.cpp)

t_zel_err rvx_gl_state_matrix_mode(t_rvx_gl_state *state, long mode);
t_zel_err rvx_gl_state_load_identity(t_rvx_gl_state *state);
// Takes a whole t_rvx_mat4; rvx_gl_load_matrix builds one from the caller's plain floats.
t_zel_err rvx_gl_state_load_matrix(t_rvx_gl_state *state, const t_rvx_mat4 *m);
t_zel_err rvx_gl_state_mult_matrix(t_rvx_gl_state *state, const t_rvx_mat4 *m);
t_zel_err rvx_gl_state_push_matrix(t_rvx_gl_state *state);
t_zel_err rvx_gl_state_pop_matrix(t_rvx_gl_state *state);
t_zel_err rvx_gl_state_push_matrices(t_rvx_gl_state *state);
t_zel_err rvx_gl_state_pop_matrices(t_rvx_gl_state *state);
t_zel_err rvx_gl_state_push(t_rvx_gl_state *state);
t_zel_err rvx_gl_state_pop(t_rvx_gl_state *state);
t_zel_err rvx_gl_state_translate(t_rvx_gl_state *state, const float *xyz);
t_zel_err rvx_gl_state_scale(t_rvx_gl_state *state, const float *xyz);
// Expects four floats with the angle in degrees first, as rvx_gl_rotate packs them.
t_zel_err rvx_gl_state_rotate(t_rvx_gl_state *state, const float *angle_xyz);
t_zel_err rvx_gl_state_rotatexyz(t_rvx_gl_state *state, float x, float y, float z);
t_zel_err rvx_gl_state_look_at(t_rvx_gl_state *state, const float *eye, const float *target, const float *up);
t_zel_err rvx_gl_state_perspective(t_rvx_gl_state *state, float fovy, float aspect, float near_, float far_);
t_zel_err rvx_gl_state_ortho(t_rvx_gl_state *state, float left, float right, float bottom, float top, float near_,
                             float far_);
t_zel_err rvx_gl_state_ortho2d(t_rvx_gl_state *state, float left, float right, float bottom, float top);
t_zel_err rvx_gl_state_ortho_view(t_rvx_gl_state *state, const float *lrbt);
t_rvx_mat4 *rvx_gl_state_modelview_matrix(t_rvx_gl_state *state);
t_rvx_mat4 *rvx_gl_state_projection_matrix(t_rvx_gl_state *state);
t_rvx_mat4 *rvx_gl_state_lighting_matrix(t_rvx_gl_state *state);
t_zel_err rvx_gl_state_set_lighting_matrix(t_rvx_gl_state *state);
t_zel_err rvx_gl_state_pushandset_viewport(t_rvx_gl_state *state, long x, long y, long width, long height);
t_zel_err rvx_gl_state_pop_viewport(t_rvx_gl_state *state);

// ---- lights, materials, fog, colour (gl_state_light.cpp)

t_zel_err rvx_gl_state_colorf(t_rvx_gl_state *state, const float *rgba);
t_zel_err rvx_gl_state_color(t_rvx_gl_state *state, const float *rgba);
t_zel_err rvx_gl_state_color_material(t_rvx_gl_state *state, long face, long mode);
t_zel_err rvx_gl_state_update_materials(t_rvx_gl_state *state);
t_zel_err rvx_gl_state_materialf(t_rvx_gl_state *state, long face, long kind, float value);
t_zel_err rvx_gl_state_materialfv(t_rvx_gl_state *state, long face, long kind, const float *values);
t_zel_err rvx_gl_state_lightf(t_rvx_gl_state *state, long light, long kind, float value);
t_zel_err rvx_gl_state_lightfv(t_rvx_gl_state *state, long light, long kind, const float *values);
t_zel_err rvx_gl_state_light_modeli(t_rvx_gl_state *state, long kind, long value);
t_zel_err rvx_gl_state_light_modelfv(t_rvx_gl_state *state, long kind, const float *values);
// The index is the light's number, 0 to 7, as passed when a state is created.
void rvx_gl_state_set_default_light_source_parameters(t_rvx_gl_light *light, long index);
void rvx_gl_state_set_default_material(t_rvx_gl_material *material);
t_zel_err rvx_gl_state_fogi(t_rvx_gl_state *state, long kind, long value);
t_zel_err rvx_gl_state_fogf(t_rvx_gl_state *state, long kind, float value);
t_zel_err rvx_gl_state_fogfv(t_rvx_gl_state *state, long kind, const float *values);

// ---- texture units (gl_state_texture.cpp)

t_zel_err rvx_gl_state_bind_texture(t_rvx_gl_state *state, long unit, t_object *texture);
// Takes no texture, so the unit alone identifies the binding.
t_zel_err rvx_gl_state_unbind_texture(t_rvx_gl_state *state, long unit);
t_zel_err rvx_gl_state_bind_texture_objects(t_rvx_gl_state *state);
t_zel_err rvx_gl_state_unbind_texture_objects(t_rvx_gl_state *state, long generate_mipmaps);
t_zel_err rvx_gl_state_load_identity_texture_matrix(t_rvx_gl_state *state, long unit);
t_zel_err rvx_gl_state_translate_texture_matrix(t_rvx_gl_state *state, long unit, const float *xyz);
t_zel_err rvx_gl_state_scale_texture_matrix(t_rvx_gl_state *state, long unit, const float *xyz);
t_zel_err rvx_gl_state_set_tex_transform(t_rvx_gl_state *state, t_object *texture, long unit);

// ---- buffer data and views (gl_buffer_data.cpp)

void rvx_gl_buffer_data_create_tagged(t_rvx_gl_buffer_data *record, const int32_t *tags, int64_t size, void *data);
void rvx_gl_buffer_data_destroy_tagged(t_rvx_gl_buffer_data *record);
long rvx_gl_buffer_data_create_from_matrix_data(t_rvx_gl_buffer_data *record, const t_rvx_matrix_info *info,
                                                void *data);
// The tag list of a plane count (1 to 13), or null.
const int32_t *rvx_gl_buffer_data_tags_for_planes(long planes);
int64_t process_view_tags(const int32_t *pair, int64_t offset, int64_t *size, t_rvx_gl_buffer_view *view);
void rvx_gl_buffer_data_create_views(t_rvx_gl_buffer_data *record, int64_t count, t_rvx_gl_buffer_view *const *views);
void rvx_gl_buffer_data_copy(t_rvx_gl_buffer_data *d, const t_rvx_gl_buffer_data *s);
void rvx_gl_buffer_data_allocate(t_rvx_gl_buffer_data *b, int64_t size);
void rvx_gl_buffer_data_destroy(t_rvx_gl_buffer_data *record);
int64_t rvx_gl_buffer_data_get_mask(const t_rvx_gl_buffer_data *record);
void rvx_gl_buffer_data_set_constant_attribute(t_rvx_gl_buffer *buffer, t_rvx_gl_buffer_view *view,
                                               t_rvx_gl_shader_param_state *param);
void rvx_gl_buffer_data_set_constant_attribute4(t_rvx_gl_buffer *buffer, t_rvx_gl_buffer_view *view,
                                                t_rvx_gl_shader_param_state *param);
void rvx_gl_buffer_data_set_array_attribute(t_rvx_gl_buffer *buffer, t_rvx_gl_buffer_view *view,
                                            t_rvx_gl_shader_param_state *param);
void rvx_gl_buffer_data_do_set_attribute(t_rvx_gl_buffer *buffer, t_rvx_gl_buffer_view *view,
                                         t_rvx_gl_shader_param_state *param);
t_rvx_gl_buffer *rvx_gl_buffer_new(void);
void rvx_gl_buffer_free(t_rvx_gl_buffer *buffer);
void rvx_gl_buffer_bind(t_rvx_gl_buffer *buffer);
t_rvx_gl_buffer *rvx_gl_buffer_from_view(t_rvx_gl_buffer_view *view);
void *rvx_gl_buffer_view_ptr(t_rvx_gl_buffer_view *view);
void rvx_gl_buffer_view_as_position(t_rvx_gl_buffer_view *view, int32_t stride, int64_t offset);
void rvx_gl_buffer_view_as_texcoord(t_rvx_gl_buffer_view *view, int32_t stride, int64_t offset);
void rvx_gl_buffer_view_as_normal(t_rvx_gl_buffer_view *view, int32_t stride, int64_t offset);
void rvx_gl_buffer_view_as_rgba(t_rvx_gl_buffer_view *view, int32_t stride, int64_t offset);
void rvx_gl_buffer_view_as_index(t_rvx_gl_buffer_view *view);
long rvx_gl_view_tag_for_minfo(const t_rvx_matrix_info *info);
t_symbol *rvx_gl_view_type_as_symbol(const t_rvx_gl_buffer_view *view);
long rvx_gl_buffer_view_data_size(const t_rvx_gl_buffer_view *view);
long rvx_gl_buffer_wrapper_tag_for_typesym(t_symbol *type);

// ---- buffer lists (gl_buffer_list.cpp)

t_rvx_gl_buffer_list *rvx_gl_buffer_list_new(void);
void rvx_gl_buffer_list_free(t_rvx_gl_buffer_list *list);
void rvx_gl_buffer_list_destroy(t_rvx_gl_buffer_list *list);
long rvx_gl_buffer_list_index_for_symbol(t_symbol *name);
int64_t rvx_gl_buffer_type_mask_for_slot(long slot);
t_rvx_gl_buffer_view *rvx_gl_buffer_list_get_view(t_rvx_gl_buffer_list *list, long slot);
t_rvx_gl_buffer_view *rvx_gl_buffer_list_find_view(t_rvx_gl_buffer_list *list, t_symbol *name, long *slot);
t_zel_err rvx_gl_buffer_list_setdata(t_rvx_gl_buffer_list *list, long count, t_rvx_gl_buffer_data *const *records);
t_zel_err rvx_gl_buffer_list_add_views(t_rvx_gl_buffer_list *list, t_rvx_gl_buffer *buffer);
void rvx_gl_buffer_list_remove_view(t_rvx_gl_buffer_list *list, long slot);
// The spelling of this name is part of the exported C symbol, so the definition and its callers
// must all use it as written.
t_zel_err rvx_gl_buffer_list_add_ext_bufer(t_rvx_gl_buffer_list *list, t_rvx_gl_buffer *buffer);
void rvx_gl_buffer_list_clear_ext_buffers(t_rvx_gl_buffer_list *list);
// Hands back two results through pointers to pointers, so both arguments refer to the caller's own
// variables.
t_zel_err rvx_gl_buffer_list_get_or_create_buffer_view(t_rvx_gl_buffer_list *list, long slot,
                                                        t_rvx_gl_buffer **buffer, t_rvx_gl_buffer_view **view);
void rvx_gl_buffer_list_markdirty(t_rvx_gl_buffer_list *list);
void rvx_gl_buffer_list_doublebuffer(t_rvx_gl_buffer_list *list, long flag);
void rvx_gl_buffer_list_bind_active(t_rvx_gl_buffer_list *list, long index);
void rvx_gl_buffer_list_bind(t_rvx_gl_buffer_list *list);
void rvx_gl_buffer_list_set_attributes(t_rvx_gl_buffer_list *list, t_object *shader, long skip_color);
long rvx_gl_buffer_list_has_index_view(t_rvx_gl_buffer_list *list);
long rvx_gl_buffer_list_has_active_index_view(t_rvx_gl_buffer_list *list);

// ---- stand-alone buffer objects (gl_vbo.cpp)

t_zel_err rvx_gl_vbo_init(void);
t_rvx_gl_vbo *rvx_gl_vbo_new(void);
void rvx_gl_vbo_free(t_rvx_gl_vbo *vbo);
void rvx_gl_vbo_reset(t_rvx_gl_vbo *vbo);
long rvx_gl_vbo_create(t_rvx_gl_vbo *vbo, long target, long usage);
long rvx_gl_vbo_bind(t_rvx_gl_vbo *vbo);
long rvx_gl_vbo_unbind(t_rvx_gl_vbo *vbo);
long rvx_gl_vbo_submit(t_rvx_gl_vbo *vbo, long size, const void *data);
long rvx_gl_vbo_destroy(t_rvx_gl_vbo *vbo);
t_zel_err rvx_gl_vbo_id_get(t_rvx_gl_vbo *vbo, t_object *attr, long *count, t_atom **atoms);

}  // extern "C"
