// Fixed-function emulation: vertex caches, the geometry builder that turns
// vertices given one call at a time into geometry objects, the state-bound
// legacy calls, immediate mode, indexed triangle strips and the cache of
// generated state shaders.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_state_internal.h"

struct lua_State;

// A growable block of vertices: capacity x planes values of one GL type.
// `count` is what the cache operations below append to; the builder keeps
// its own counts and uses only the block.
struct t_rvx_gl_cache {
  void *data;
  int32_t datatype;
  int32_t elsize;
  int64_t vertcount;  // capacity in vertices
  int64_t planecount;
  int64_t count;  // vertices in use (the cache operations' own)
};

struct t_rvx_gl_geometry_builder {
  t_object ob;
  t_rvx_gl_geometry *kept;
  int64_t vertex_count;
  t_rvx_gl_cache *vertex_cache;
  t_rvx_gl_cache *vertex4_cache;
  int64_t texcoord_count;
  t_rvx_gl_cache *texcoord_cache;
  int64_t normal_count;
  t_rvx_gl_cache *normal_cache;
  int64_t color_count;
  int8_t color_planes;
  t_rvx_gl_cache *color_cache;
  int32_t primitive;
  int64_t open;
  int8_t indexed;
  int8_t quad_strip;
  int8_t repeat_index;
  t_rvx_gl_cache *index_cache;
  int64_t index_count;
  uint32_t given;
  float texcoord[2];
  float normal[3];
  float color[4];
  int8_t strip_fresh;
  int64_t strip_base;
  int64_t strip_vertex_count;
  int64_t tri_capacity;
  int64_t tri_count;
  uint64_t *tri_list;
};

enum : uint32_t {
  RVX_GL_BUILDER_NORMALS = 2,
  RVX_GL_BUILDER_COLORS = 4,
  RVX_GL_BUILDER_TEXCOORDS = 8,
  RVX_GL_BUILDER_WIDENED = 16
};

// The table functions these files build, by name.
#define VEK_FFP_FUNCTIONS(X)               \
  X(rvx_gl_cache_append)                   \
  X(rvx_gl_cache_buffer_destroy)           \
  X(rvx_gl_cache_clear)                    \
  X(rvx_gl_cache_compare)                  \
  X(rvx_gl_cache_datasize_from_datatype)   \
  X(rvx_gl_cache_datatype_from_symbol)     \
  X(rvx_gl_cache_destroy)                  \
  X(rvx_gl_cache_free)                     \
  X(rvx_gl_cache_grow)                     \
  X(rvx_gl_cache_new)                      \
  X(rvx_gl_cache_replace)                  \
  X(rvx_gl_cache_reset)                    \
  X(rvx_gl_cache_resize)                   \
  X(rvx_gl_cache_weld)                     \
  X(rvx_gl_materialf)                      \
  X(rvx_gl_materialfv)                     \
  X(rvx_gl_lightf)                         \
  X(rvx_gl_lightfv)                        \
  X(rvx_gl_light_modeli)                   \
  X(rvx_gl_light_modelfv)                  \
  X(rvx_gl_enable)                         \
  X(rvx_gl_disable)                        \
  X(rvx_gl_polygon_mode)                   \
  X(rvx_gl_cull_face)                      \
  X(rvx_gl_shade_model)                    \
  X(rvx_gl_colorfv)                        \
  X(rvx_gl_colorf)                         \
  X(rvx_gl_color)                          \
  X(rvx_gl_color_material)                 \
  X(rvx_gl_fogi)                           \
  X(rvx_gl_fogf)                           \
  X(rvx_gl_fogfv)                          \
  X(rvx_gl_matrix_mode)                    \
  X(rvx_gl_get_matrix)                     \
  X(rvx_gl_get_modelview_matrix)           \
  X(rvx_gl_get_projection_matrix)          \
  X(rvx_gl_push_matrix)                    \
  X(rvx_gl_pop_matrix)                     \
  X(rvx_gl_load_identity)                  \
  X(rvx_gl_load_matrix)                    \
  X(rvx_gl_translate)                      \
  X(rvx_gl_rotate)                         \
  X(rvx_gl_scale)                          \
  X(rvx_gl_ortho)                          \
  X(rvx_gl_perspective)                    \
  X(rvx_gl_look_at)                        \
  X(rvx_gl_line_width)                     \
  X(rvx_gl_set_shader)                     \
  X(rvx_gl_bind_texture)                   \
  X(rvx_gl_unbind_texture)                 \
  X(rvx_gl_immediate_begin)                \
  X(rvx_gl_immediate_end)                  \
  X(rvx_gl_immediate_vertex2f)             \
  X(rvx_gl_immediate_vertex3f)             \
  X(rvx_gl_immediate_texcoord2f)           \
  X(rvx_gl_immediate_texcoord3f)           \
  X(rvx_gl_immediate_normal3f)             \
  X(rvx_gl_immediate_color3f)              \
  X(rvx_gl_immediate_color4f)              \
  X(rvx_gl_immediate_getgeometry)          \
  X(rvx_gl_immediate_get_begin)

extern "C" {

// ---- vertex caches (gl_cache.cpp)
//
// new: a cache of capacity x planes values of the GL type, zeroed, count 0;
//   null when the block cannot be had or the size overflows.
// resize: a new block of the new shape (old bytes copied when keep is set,
//   as far as both reach); on failure the cache stays as it was ("OMEM").
// free: the block and the cache. destroy: free through the pointer, which
//   becomes null. buffer_destroy: frees only the block (capacity 0).
// grow: doubles the capacity until it holds at least the given vertices,
//   contents kept; "OMEM" and unchanged when that cannot be had.
// append: one vertex of n values (n above the planes: the rest dropped;
//   below: the remaining planes zero) at count, growing as needed.
// clear: zeroes the block, count 0. reset: count 0, block kept.
// compare: 0 when type, planes, count and the used bytes are equal, else 1.
// replace: the destination takes the source's shape, count and bytes.
// datasize_from_datatype: bytes of one value (1 for GL_UNSIGNED_BYTE, 8 for
//   GL_DOUBLE, 4 otherwise). datatype_from_symbol: "char" GL_UNSIGNED_BYTE,
//   "long" GL_INT, "float64" GL_DOUBLE, anything else GL_FLOAT.
// weld: merges vertices whose bytes are equal, keeping the first of each in
//   order; writes each vertex's new index into remap (count entries, may be
//   null) and answers the new count.
t_rvx_gl_cache *rvx_gl_cache_new(long capacity, long planes, long type);
t_zel_err rvx_gl_cache_resize(t_rvx_gl_cache *cache, long capacity, long planes, long type, long keep);
void rvx_gl_cache_free(t_rvx_gl_cache *cache);
void rvx_gl_cache_destroy(t_rvx_gl_cache **cache);
void rvx_gl_cache_buffer_destroy(t_rvx_gl_cache *cache);
t_zel_err rvx_gl_cache_grow(t_rvx_gl_cache *cache, long capacity);
t_zel_err rvx_gl_cache_append(t_rvx_gl_cache *cache, const void *values, long n);
void rvx_gl_cache_clear(t_rvx_gl_cache *cache);
void rvx_gl_cache_reset(t_rvx_gl_cache *cache);
long rvx_gl_cache_compare(const t_rvx_gl_cache *a, const t_rvx_gl_cache *b);
t_zel_err rvx_gl_cache_replace(t_rvx_gl_cache *destination, const t_rvx_gl_cache *source);
long rvx_gl_cache_datasize_from_datatype(long type);
long rvx_gl_cache_datatype_from_symbol(t_symbol *type);
long rvx_gl_cache_weld(t_rvx_gl_cache *cache, long *remap);

// ---- geometry builder (gl_geometry_builder.cpp)

t_zel_err rvx_gl_geometry_builder_init(void);
t_rvx_gl_geometry_builder *rvx_gl_geometry_builder_new(void);
void rvx_gl_geometry_builder_free(t_rvx_gl_geometry_builder *builder);
void rvx_gl_geometry_builder_destroy_cache(t_rvx_gl_geometry_builder *builder);
t_zel_err rvx_gl_geometry_builder_reset(t_rvx_gl_geometry_builder *builder);
t_zel_err rvx_gl_geometry_builder_begin(t_rvx_gl_geometry_builder *builder, long primitive);
t_zel_err rvx_gl_geometry_builder_end(t_rvx_gl_geometry_builder *builder);
t_zel_err rvx_gl_geometry_builder_vertexf(t_rvx_gl_geometry_builder *builder, long count, const float *values);
t_zel_err rvx_gl_geometry_builder_texcoordf(t_rvx_gl_geometry_builder *builder, long count, const float *values);
t_zel_err rvx_gl_geometry_builder_normalf(t_rvx_gl_geometry_builder *builder, long count, const float *values);
t_zel_err rvx_gl_geometry_builder_colorf(t_rvx_gl_geometry_builder *builder, long count, const float *values);
void rvx_gl_geometry_builder_prim_restart(t_rvx_gl_geometry_builder *builder);
void rvx_gl_geometry_builder_flag_texcoord(t_rvx_gl_geometry_builder *builder);
void rvx_gl_geometry_builder_flag_normal(t_rvx_gl_geometry_builder *builder);
void rvx_gl_geometry_builder_flag_color(t_rvx_gl_geometry_builder *builder);
t_rvx_gl_geometry *rvx_gl_geometry_builder_getgeometry(t_rvx_gl_geometry_builder *builder, long caller_owns);
void rvx_gl_geometry_builder_tristrip_begin(t_rvx_gl_geometry_builder *builder);
void rvx_gl_geometry_builder_tristrip_vertex(t_rvx_gl_geometry_builder *builder);
// The triangles must name vertices below n; a piece with any other index is
// refused whole ("EROR", nothing added).
long rvx_gl_geometry_builder_tristrip_add_indices(t_rvx_gl_geometry_builder *builder, long n, long t,
                                                  const long *triangles);
void rvx_gl_geometry_builder_tristrip_set_index_data(t_rvx_gl_geometry_builder *builder,
                                                     t_rvx_gl_geometry *geometry);
// Internal steps, named for the tests.
t_zel_err rvx_gl_geometry_builder_append_cachef(t_rvx_gl_cache **cache, long n, const float *values, int64_t *count);
void rvx_gl_geometry_builder_conform_attributes(t_rvx_gl_geometry_builder *builder);
void conform_vertex_cache(t_rvx_gl_geometry_builder *builder);

// The geometry's INDEX view filled from 64-bit entries (their low 32 bits)
// (gl_geometry_fill.cpp).
t_zel_err rvx_gl_geometry_set_indices(t_rvx_gl_geometry *geometry, const uint64_t *values, int64_t count);

// ---- state-bound calls (gl_state_calls.cpp)

t_rvx_gl_state *rvx_gl_get_current_state(void);
void rvx_gl_materialf(long face, long kind, double value);
void rvx_gl_materialfv(long face, long kind, const float *values);
void rvx_gl_lightf(long light, long kind, double value);
void rvx_gl_lightfv(long light, long kind, const float *values);
void rvx_gl_light_modeli(long kind, long value);
void rvx_gl_light_modelfv(long kind, const float *values);
void rvx_gl_enable(long value);
void rvx_gl_disable(long value);
void rvx_gl_polygon_mode(long face, long mode);
void rvx_gl_cull_face(long face);
void rvx_gl_shade_model(long mode);
void rvx_gl_colorfv(const float *rgba);
void rvx_gl_color(const float *rgba);
void rvx_gl_colorf(double r, double g, double b, double a);
void rvx_gl_color_material(long face, long mode);
void rvx_gl_fogi(long kind, long value);
void rvx_gl_fogf(long kind, double value);
void rvx_gl_fogfv(long kind, const float *values);
void rvx_gl_matrix_mode(long mode);
t_rvx_mat4 *rvx_gl_get_matrix(void);
t_rvx_mat4 *rvx_gl_get_modelview_matrix(float *out);
t_rvx_mat4 *rvx_gl_get_projection_matrix(float *out);
void rvx_gl_push_matrix(void);
void rvx_gl_pop_matrix(void);
void rvx_gl_load_identity(void);
void rvx_gl_load_matrix(const float *m);
void rvx_gl_translate(double x, double y, double z);
void rvx_gl_rotate(double degrees, double x, double y, double z);
void rvx_gl_scale(double x, double y, double z);
void rvx_gl_ortho(double left, double right, double bottom, double top, double near_, double far_);
void rvx_gl_perspective(double fov, double aspect, double near_, double far_);
void rvx_gl_look_at(double ex, double ey, double ez, double tx, double ty, double tz, double ux, double uy,
                    double uz);
void rvx_gl_scale_texture_matrix(long unit, double x, double y, double z);
void rvx_gl_line_width(double width);
void rvx_gl_set_shader(t_object *shader);
void rvx_gl_bind_texture(long unit, t_object *texture);
void rvx_gl_unbind_texture(long unit, t_object *texture);

// ---- immediate mode and indexed strips (gl_immediate.cpp)

void rvx_gl_immediate_begin(long primitive);
void rvx_gl_immediate_vertex2f(double x, double y);
void rvx_gl_immediate_vertex3f(double x, double y, double z);
void rvx_gl_immediate_texcoord2f(double s, double t);
void rvx_gl_immediate_texcoord3f(double s, double t, double r);
void rvx_gl_immediate_normal3f(double x, double y, double z);
void rvx_gl_immediate_color3f(double r, double g, double b);
void rvx_gl_immediate_color4f(double r, double g, double b, double a);
void rvx_gl_immediate_end(void);
t_rvx_gl_geometry *rvx_gl_immediate_getgeometry(void);
long rvx_gl_immediate_get_begin(void);
void rvx_gl_indexed_tristrip_begin(void);
void rvx_gl_indexed_tristrip_vertex3_transform(double x, double y, double z);
void rvx_gl_indexed_tristrip_normal3_transform(double x, double y, double z);
void rvx_gl_indexed_tristrip_texcoord2f(double s, double t);
void rvx_gl_indexed_tristrip_color4f(double r, double g, double b, double a);
t_zel_err rvx_gl_indexed_tristrip_add_tess(long n, long t, const float *vertices, const long *indices,
                                           long transform);
void rvx_gl_indexed_tristrip_end(void);
t_rvx_gl_geometry *rvx_gl_indexed_tristrip_getgeometry(void);

// ---- state-shader cache (gl_state_shader_cache.cpp)

void rvx_gl_state_shader_cache_init(void);
void rvx_gl_state_shader_cache_create_params(lua_State *L, t_rvx_gl_state *state, long polygon_mode,
                                             long primitive);
t_object *rvx_gl_state_shader_cache_get(t_rvx_gl_shader_cache *cache, t_rvx_gl_state *state, long polygon_mode,
                                        long primitive);

}  // extern "C"

namespace vek::ffp {
// The process-wide generator object (null before the cache's set-up).
t_object *generator();
// Runs the generator's key function alone on the state's parameters: the
// key, or "" when it fails (for tests and the benchmark).
std::string keyFor(t_rvx_gl_state *state, long polygon_mode, long primitive);
// The generated description for the parameters, or "" on failure.
std::string descriptionFor(t_rvx_gl_state *state, long polygon_mode, long primitive);
// Forgets the memo in front of the generator (tests of the generator path).
void forgetMemo();
}  // namespace vek::ffp
