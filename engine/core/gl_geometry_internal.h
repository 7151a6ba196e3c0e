// Geometry objects and what they draw with: vertex arrays, geometry chunks,
// buffer wrappers lent as extra attributes, and transform feedback that
// captures a shader's outputs into wrappers' buffers.
#pragma once

#include <vector>

#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"

struct t_rvx_gl_vao {
  t_object ob;
  GLuint names[2];
  char double_buffered;
  char current_index;
};

struct t_rvx_glchunk {
  t_symbol *prim;
  t_object *m_vertex;
  t_symbol *m_vertex_name;
  t_object *m_index;
  t_symbol *m_index_name;
  long m_flags;  // 1 ignore textures, 2 normals, 4 colours, 8 edges
  t_rvx_glchunk *next_chunk;
};

enum : long { RVX_GL_GRID_NONE = 0, RVX_GL_GRID_TRIANGLE = 1, RVX_GL_GRID_QUAD = 2 };

struct t_rvx_gl_geometry {
  t_object ob;
  t_atom_long primitive;
  t_atom_long draw_mode;
  t_atom_long first;
  t_atom_long count;
  t_rvx_gl_vao *vao;
  t_rvx_gl_buffer_list *list;
  t_atom_long dirty;
  t_atom_long clear_attribs;
  t_object *last_shader;
  t_symbol *last_shader_name;
  t_object *repack;
  t_object *output;
  int32_t grid_kind;
  t_atom_long grid_width;
  t_atom_long grid_height;
  t_rvx_matrix_info minfo;
  char has_minfo;
  char no_error_pending;
  int64_t draw_count_override;
  // The block last handed out by "set_chunk": the caller owns it, so the
  // geometry forgets it when the next chain arrives.
  void *chunk_block;
  // Largest index of the index data, without and with the restart index
  // 65535, checked against the vertex count before an indexed draw.
  int64_t max_index;
  int64_t max_index_restart;
  char index_error_posted;
  // Moves on whenever the GL names of the vertex arrays or own buffers
  // change, so transform feedback knows to link and prime again.
  long names_epoch;
};

struct t_rvx_gl_buffer_wrapper {
  t_object ob;
  t_symbol *name;
  t_rvx_gl_buffer *buffer;
  t_object *matrix;
  char matrix_changed;
  t_atom_long doublebuffer;
  t_atom_long instanced;
  t_atom_long instance_div;
  t_atom_long texbuf;
  t_symbol *type;
  t_symbol *outname;
  t_symbol *context_name;
  t_symbol *map;
  char map_request;
  GLuint textures[2];
  int32_t texture_format;
};

constexpr int kTfMaxBuffers = 8;
constexpr int kTfMaxInputs = 16;
constexpr int kTfMaxTextures = 32;

struct t_rvx_gl_tf {
  t_object ob;
  t_symbol *name;
  t_atom_long numbuffers;
  t_symbol *shader;
  t_symbol *bufnames[kTfMaxBuffers];
  t_atom_long enable;
  t_symbol *texture[kTfMaxTextures];
  long texture_count;
  t_rvx_gl_vao *vao;
  GLuint tf_names[2];
  char primed;
  t_rvx_gl_buffer *outputs[kTfMaxBuffers];
  int16_t output_count;
  t_rvx_gl_buffer *inputs[kTfMaxInputs];
  int16_t input_count;
  t_atom_long initcount;
  char query_enabled;
  GLuint query;
  uint32_t primitives_written;
  char relink;
  t_symbol *context_name;
  // The geometry captured last and the names epoch it had then.
  t_rvx_gl_geometry *geometry;
  long geometry_epoch;
};

// X(name) for the table functions these files build.
#define VEK_GEOMETRY_FUNCTIONS(X) \
  X(rvx_glchunk_copy)             \
  X(rvx_glchunk_delete)           \
  X(rvx_glchunk_grid_new)         \
  X(rvx_glchunk_new)

extern "C" {

// ---- chunks (gl_chunk.cpp): a chunk owns its vertex and index matrices.

// A one-dimensional float32 vertex matrix of planes x vertices, and a long
// index matrix when indices is above 0.
t_rvx_glchunk *rvx_glchunk_new(t_symbol *prim, long planes, long vertices, long indices);
// A two-dimensional vertex matrix of width x height.
t_rvx_glchunk *rvx_glchunk_grid_new(t_symbol *prim, long planes, long width, long height);
// Copies of the matrices (the index one may be null).
t_rvx_glchunk *rvx_glchunk_new_frommatrix(t_symbol *prim, t_object *vertex, t_object *index);
// A copy of the chain at *destination; 0, "INVP" or "OMEM".
t_zel_err rvx_glchunk_copy(t_rvx_glchunk **destination, t_rvx_glchunk *chunk);
void rvx_glchunk_delete(t_rvx_glchunk *chunk);

// ---- vertex arrays (gl_vao.cpp)

t_zel_err rvx_gl_vao_init(void);
t_rvx_gl_vao *rvx_gl_vao_new(void);
void rvx_gl_vao_free(t_rvx_gl_vao *vao);
void rvx_gl_vao_bind(t_rvx_gl_vao *vao);
void rvx_gl_vao_unbind(t_rvx_gl_vao *vao);
void rvx_gl_vao_destroy(t_rvx_gl_vao *vao);
void rvx_gl_vao_create(t_rvx_gl_vao *vao);
void rvx_gl_vao_clear_attribs(t_rvx_gl_vao *vao);

// ---- geometry (gl_geometry.cpp, gl_geometry_fill.cpp, gl_geometry_draw.cpp)

t_zel_err rvx_gl_geometry_init(void);
t_rvx_gl_geometry *rvx_gl_geometry_new(void);
void rvx_gl_geometry_free(t_rvx_gl_geometry *geometry);
t_zel_err rvx_gl_geometry_setattr_primitive(t_rvx_gl_geometry *geometry, void *attr, long argc, t_atom *argv);
void rvx_gl_geometry_set_primitive(t_rvx_gl_geometry *geometry, long primitive);
long rvx_gl_geometry_draw_mode_for(long primitive);
long rvx_gl_geometry_rvx_matrix_begin(t_rvx_gl_geometry *geometry, t_object *matrix, long share,
                                      t_rvx_matrix_info *info, char **data);
t_zel_err rvx_gl_geometry_rvx_matrix(t_rvx_gl_geometry *geometry, t_object *matrix, long share);
t_zel_err rvx_gl_geometry_rvx_matrix_typed(t_rvx_gl_geometry *geometry, t_object *matrix, long share,
                                           const int32_t *tags);
t_zel_err rvx_gl_geometry_setdata(t_rvx_gl_geometry *geometry, long count, t_rvx_gl_buffer_data **records);
t_zel_err rvx_gl_geometry_setminfo(t_rvx_gl_geometry *geometry, const t_rvx_matrix_info *info);
void *rvx_gl_geometry_set_chunk(t_rvx_gl_geometry *geometry, t_rvx_glchunk *chunk);
t_zel_err rvx_gl_geometry_build_from_data(t_rvx_gl_geometry *geometry, long count, float *positions,
                                          float *texcoords, float *normals);
t_zel_err rvx_gl_geometry_index_matrix(t_rvx_gl_geometry *geometry, t_object *matrix);
t_zel_err rvx_gl_geometry_indices_from_signed_int(t_rvx_gl_geometry *geometry, const t_rvx_matrix_info *info,
                                                  const char *data);
t_zel_err rvx_gl_geometry_make_triangle_grid(t_rvx_gl_geometry *geometry, long width, long height);
t_zel_err rvx_gl_geometry_make_quad_grid(t_rvx_gl_geometry *geometry, long width, long height);
t_zel_err rvx_gl_geometry_set_use_index(t_rvx_gl_geometry *geometry, long flag);
t_zel_err rvx_gl_geometry_clear_attribute(t_rvx_gl_geometry *geometry, long tag);
void rvx_gl_geometry_clear_non_instanced(t_rvx_gl_geometry *geometry);
t_zel_err rvx_gl_geometry_add_ext_buffer(t_rvx_gl_geometry *geometry, t_rvx_gl_buffer *buffer);
t_zel_err rvx_gl_geometry_bind(t_rvx_gl_geometry *geometry, t_rvx_gl_state *state);
t_zel_err rvx_gl_geometry_unbind(t_rvx_gl_geometry *geometry);
t_zel_err rvx_gl_geometry_draw(t_rvx_gl_geometry *geometry, t_rvx_gl_state *state);
t_zel_err rvx_gl_geometry_drawshadow(t_rvx_gl_geometry *geometry, t_rvx_gl_state *state);
t_zel_err rvx_gl_geometry_do_draw(t_rvx_gl_geometry *geometry, t_rvx_gl_state *state);
t_zel_err rvx_gl_geometry_draw_begin(t_rvx_gl_geometry *geometry, t_rvx_gl_state *state);
t_zel_err rvx_gl_geometry_draw_buffers(t_rvx_gl_geometry *geometry, long tessellate);
t_zel_err rvx_gl_geometry_thread_draw(t_rvx_gl_geometry *geometry, void *record, t_object *shader);
long rvx_gl_geometry_bind_texture_buffers(t_rvx_gl_geometry *geometry, long unit);
long rvx_gl_geometry_unbind_texture_buffers(t_rvx_gl_geometry *geometry, long unit);
t_zel_err rvx_gl_geometry_enable_doublebuffer(t_rvx_gl_geometry *geometry, long flag);
t_zel_err rvx_gl_geometry_destroy(t_rvx_gl_geometry *geometry);
// As destroy, for a geometry whose context is gone: its names are dropped
// without GL calls, so freeing it afterwards deletes nothing.
t_zel_err rvx_gl_geometry_forget_names(t_rvx_gl_geometry *geometry);
t_object *rvx_gl_geometry_get_last_shader(t_rvx_gl_geometry *geometry);
t_symbol *rvx_gl_geometry_get_primitive_sym(t_rvx_gl_geometry *geometry);
// Normals (gl_geometry_normals.cpp), tangents (gl_geometry_tangents.cpp),
// bounds and matrix output (gl_geometry_output.cpp).
t_zel_err rvx_gl_geometry_calc_normals(t_rvx_gl_geometry *geometry);
t_zel_err rvx_gl_geometry_calc_face_normals(t_rvx_gl_geometry *geometry);
t_zel_err rvx_gl_geometry_calc_tangents(t_rvx_gl_geometry *geometry, long smooth);
t_zel_err rvx_gl_geometry_get_bounds(t_rvx_gl_geometry *geometry, float *bounds);
t_object *rvx_gl_geometry_tomatrix(t_rvx_gl_geometry *geometry);
// Comparator of the tangent weld's sort: entries by ascending key.
long spatial_sort_sortbydistance(void *a, void *b);
// The internal format of a texture buffer for a view.
long rvx_gl_geometry_texbuf_format(const t_rvx_gl_buffer_view *view);

// ---- buffer wrappers (gl_buffer_wrapper.cpp)

t_zel_err rvx_gl_buffer_wrapper_init(void);
t_rvx_gl_buffer_wrapper *rvx_gl_buffer_wrapper_new(void);
void rvx_gl_buffer_wrapper_free(t_rvx_gl_buffer_wrapper *wrapper);
t_zel_err rvx_gl_buffer_wrapper_rvx_matrix(t_rvx_gl_buffer_wrapper *wrapper, t_symbol *s, long argc, t_atom *argv);
t_zel_err rvx_gl_buffer_wrapper_bind(t_rvx_gl_buffer_wrapper *wrapper, t_rvx_gl_geometry *geometry, long tag);
t_rvx_gl_buffer *rvx_gl_buffer_wrapper_getbuffer(t_rvx_gl_buffer_wrapper *wrapper);
t_rvx_gl_buffer *rvx_gl_buffer_wrapper_bindtf(t_rvx_gl_buffer_wrapper *wrapper, t_rvx_gl_geometry *geometry);
t_zel_err rvx_gl_buffer_wrapper_bind_texbuf(t_rvx_gl_buffer_wrapper *wrapper, long format, long unit);
t_zel_err rvx_gl_buffer_wrapper_unbind_texbuf(t_rvx_gl_buffer_wrapper *wrapper, long unit);
t_zel_err rvx_gl_buffer_wrapper_mapbuf(t_rvx_gl_buffer_wrapper *wrapper);
t_zel_err rvx_gl_buffer_wrapper_dest_closing(t_rvx_gl_buffer_wrapper *wrapper);
t_zel_err rvx_gl_buffer_wrapper_notify(t_rvx_gl_buffer_wrapper *wrapper, t_symbol *s, t_symbol *msg, void *sender,
                                       void *data);
t_zel_err rvx_gl_buffer_wrapper_map_set(t_rvx_gl_buffer_wrapper *wrapper, void *attr, long argc, t_atom *argv);
t_zel_err rvx_gl_buffer_wrapper_doublebuffer_set(t_rvx_gl_buffer_wrapper *wrapper, void *attr, long argc,
                                                 t_atom *argv);
void do_set_doublebuffer(t_rvx_gl_buffer_wrapper *wrapper, long flag);
void rvx_gl_buffer_wrapper_do_setdata(t_rvx_gl_buffer_wrapper *wrapper, long tag, t_rvx_gl_geometry *geometry);

// ---- transform feedback (gl_tf.cpp)

t_zel_err rvx_gl_tf_init(void);
t_rvx_gl_tf *rvx_gl_tf_new(void);
void rvx_gl_tf_free(t_rvx_gl_tf *tf);
t_zel_err rvx_gl_tf_bind(t_rvx_gl_tf *tf, t_rvx_gl_geometry *geometry, t_rvx_gl_state *state);
t_zel_err rvx_gl_tf_addbuffer(t_rvx_gl_tf *tf, t_object *wrapper, long index);
t_zel_err rvx_gl_tf_removebuffer(t_rvx_gl_tf *tf, t_object *wrapper, long index);
t_zel_err rvx_gl_tf_notify(t_rvx_gl_tf *tf, t_symbol *s, t_symbol *msg, void *sender, void *data);
t_zel_err rvx_gl_tf_reset(t_rvx_gl_tf *tf);
t_zel_err rvx_gl_tf_dest_closing(t_rvx_gl_tf *tf);
t_zel_err rvx_gl_tf_setattr_shader(t_rvx_gl_tf *tf, void *attr, long argc, t_atom *argv);
t_zel_err rvx_gl_tf_enable(t_rvx_gl_tf *tf, long flag);
t_zel_err rvx_gl_tf_enable_tf_params(t_rvx_gl_tf *tf, t_symbol *shader);
t_zel_err rvx_gl_tf_dobind(t_rvx_gl_tf *tf, t_object *shader);
t_zel_err rvx_gl_tf_update(t_rvx_gl_tf *tf, t_rvx_gl_geometry *geometry);
void rvx_gl_buffer_tf_set(t_rvx_gl_buffer *buffer, t_rvx_gl_tf *tf, t_object *shader);
void rvx_gl_tf_posterroranddisable(t_rvx_gl_tf *tf, const char *format, ...) __attribute__((format(printf, 2, 3)));

}  // extern "C"

namespace vek::geometry {

// glDrawArraysInstanced, issued as the geometry's own draws are (a test
// may record the calls instead, drawcalls_testing.h).
void drawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances);

// Whether the context is at least major.minor (a test may stand in another
// version, glversion_testing.h).
bool versionAtLeast(long major, long minor);
void forgetVersionAnswers();
// The version answers of transform feedback (gl_tf.cpp).
void forgetTfVersionAnswer();

// Vertex data of one attribute view as floats: the view's first element,
// the bytes from one element to the next, and how many elements the
// buffer's data holds whole.
struct FloatView {
  const char *base = nullptr;
  int64_t stride = 0;
  int64_t count = 0;
  int32_t components = 0;
  const float *at(int64_t k) const { return reinterpret_cast<const float *>(base + k * stride); }
};
// The view of the slot when it is float data of at least the components and
// its buffer holds data; false otherwise.
bool floatView(t_rvx_gl_geometry *geometry, long slot, int32_t components, FloatView *out);
// The active or inactive INDEX view's values as 32-bit numbers (unsigned
// bytes or 32-bit integers); empty without an index view or data.
bool indexValues(t_rvx_gl_geometry *geometry, std::vector<uint32_t> *out);
// The result buffer of the slot (NORMAL or TANGENT) sized for count
// entries of three floats, separate from any interleaved buffer; null when
// none can be had.
float *resultBuffer(t_rvx_gl_geometry *geometry, long slot, int64_t count);

// The name of the drawing context that wrappers and transform feedback
// attach to: the current scene graph root's "name" (the scene graph's own
// name while its root has none), when an object is registered under it;
// else null (gl_buffer_wrapper.cpp).
t_symbol *contextToAttach();

// Runs f with the GL context of the object registered under name current
// (its "getcontext"), then makes the previous context current again; without
// one f runs as things are.
template <typename F>
void withContextOf(t_symbol *name, F f) {
  auto *o = name && name->s_name[0] ? static_cast<t_object *>(rvx_object_findregistered(name)) : nullptr;
  t_rvx_gl_context *ctx = nullptr;
  if (o && rvx_object_getmethod(o, vs_getcontext) != vek::glMethod(rvx_method_false))
    ctx = static_cast<t_rvx_gl_context *>(object_method(o, vs_getcontext));
  t_rvx_gl_context *previous = rvx_gl_get_context();
  if (ctx && ctx != previous) rvx_gl_set_context(ctx);
  f();
  if (ctx && ctx != previous) rvx_gl_set_context(previous);
}

}  // namespace vek::geometry
