// The engine's table of functions, answered by name to the matrix
// framework. Names are interned once and compared by identity, so a
// symbol that was not made by gensym never matches, whatever its text.
#include <cstring>
#include <cassert>
#include <thread>

#include "engine/core/engine_neighbours_internal.h"
#include "engine/core/vek_internal.h"
#include "rvx/rvx_global.h"

namespace {

// X(name) for every name, in the order they are tested.
#define VEK_FUNCTION_NAMES(X) \
  X(_rvx_gl_get_proctable) \
  X(rvx_gl_available) \
  X(rvx_gl_begincapture) \
  X(rvx_gl_bindtexture) \
  X(rvx_gl_cache_append) \
  X(rvx_gl_cache_buffer_destroy) \
  X(rvx_gl_cache_clear) \
  X(rvx_gl_cache_compare) \
  X(rvx_gl_cache_datasize_from_datatype) \
  X(rvx_gl_cache_datatype_from_symbol) \
  X(rvx_gl_cache_destroy) \
  X(rvx_gl_cache_free) \
  X(rvx_gl_cache_grow) \
  X(rvx_gl_cache_new) \
  X(rvx_gl_cache_replace) \
  X(rvx_gl_cache_reset) \
  X(rvx_gl_cache_resize) \
  X(rvx_gl_cache_weld) \
  X(rvx_gl_configure) \
  X(rvx_gl_context_swap_buffers) \
  X(rvx_gl_create_context) \
  X(rvx_gl_destroy_context) \
  X(rvx_gl_drawinfo_active_textures) \
  X(rvx_gl_drawinfo_setup) \
  X(rvx_gl_endcapture) \
  X(rvx_gl_get_blend_mode) \
  X(rvx_gl_get_context) \
  X(rvx_gl_get_datasize_from_datatype) \
  X(rvx_gl_get_extensions) \
  X(rvx_gl_get_glsl_version) \
  X(rvx_gl_get_glu_version) \
  X(rvx_gl_get_renderer) \
  X(rvx_gl_get_support) \
  X(rvx_gl_get_vendor) \
  X(rvx_gl_get_version) \
  X(rvx_gl_getscenegraph) \
  X(rvx_gl_is_extension_supported) \
  X(rvx_gl_is_min_version) \
  X(rvx_gl_object_report_error) \
  X(rvx_gl_pixelformat_create_attributes) \
  X(rvx_gl_pixelformat_create_native) \
  X(rvx_gl_pixelformat_create_native_from_attributes) \
  X(rvx_gl_pixelformat_destroy_native) \
  X(rvx_gl_pixelformat_free) \
  X(rvx_gl_pixelformat_new) \
  X(rvx_gl_pixelformat_reset) \
  X(rvx_gl_plane_from_format) \
  X(rvx_gl_report_error) \
  X(rvx_gl_screentoworld) \
  X(rvx_gl_set_context) \
  X(rvx_gl_set_swap_interval) \
  X(rvx_gl_support_field_value) \
  X(rvx_gl_support_free) \
  X(rvx_gl_support_new) \
  X(rvx_gl_texcoord1f) \
  X(rvx_gl_texcoord1fv) \
  X(rvx_gl_texcoord2f) \
  X(rvx_gl_texcoord2fv) \
  X(rvx_gl_texcoord3f) \
  X(rvx_gl_texcoord3fv) \
  X(rvx_gl_unbindtexture) \
  X(rvx_gl_update_context) \
  X(rvx_gl_worldtoscreen) \
  X(rvx_glchunk_copy) \
  X(rvx_glchunk_delete) \
  X(rvx_glchunk_grid_new) \
  X(rvx_glchunk_new) \
  X(rvx_ob3d_draw_chunk) \
  X(rvx_ob3d_free) \
  X(rvx_ob3d_get) \
  X(rvx_ob3d_init_jpatcher_render) \
  X(rvx_ob3d_new) \
  X(rvx_ob3d_set) \
  X(rvx_ob3d_set_context) \
  X(rvx_ob3d_setup) \
  X(ob3d_auto_get) \
  X(ob3d_dest_dim_get) \
  X(ob3d_dest_dim_set) \
  X(ob3d_dirty_get) \
  X(ob3d_dirty_set) \
  X(ob3d_draw_begin) \
  X(ob3d_draw_end) \
  X(ob3d_draw_preamble) \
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
  X(ob3d_ui_get) \
  X(rvx_gl_vbo_create) \
  X(rvx_gl_vbo_submit) \
  X(rvx_gl_materialf) \
  X(rvx_gl_materialfv) \
  X(rvx_gl_lightf) \
  X(rvx_gl_lightfv) \
  X(rvx_gl_light_modeli) \
  X(rvx_gl_light_modelfv) \
  X(rvx_gl_enable) \
  X(rvx_gl_disable) \
  X(rvx_gl_polygon_mode) \
  X(rvx_gl_cull_face) \
  X(rvx_gl_shade_model) \
  X(rvx_gl_colorfv) \
  X(rvx_gl_colorf) \
  X(rvx_gl_color) \
  X(rvx_gl_color_material) \
  X(rvx_gl_fogi) \
  X(rvx_gl_fogf) \
  X(rvx_gl_fogfv) \
  X(rvx_gl_matrix_mode) \
  X(rvx_gl_get_matrix) \
  X(rvx_gl_get_modelview_matrix) \
  X(rvx_gl_get_projection_matrix) \
  X(rvx_gl_push_matrix) \
  X(rvx_gl_pop_matrix) \
  X(rvx_gl_load_identity) \
  X(rvx_gl_load_matrix) \
  X(rvx_gl_translate) \
  X(rvx_gl_rotate) \
  X(rvx_gl_scale) \
  X(rvx_gl_ortho) \
  X(rvx_gl_perspective) \
  X(rvx_gl_look_at) \
  X(rvx_gl_line_width) \
  X(rvx_gl_set_shader) \
  X(rvx_gl_bind_texture) \
  X(rvx_gl_unbind_texture) \
  X(rvx_gl_immediate_begin) \
  X(rvx_gl_immediate_end) \
  X(rvx_gl_immediate_vertex2f) \
  X(rvx_gl_immediate_vertex3f) \
  X(rvx_gl_immediate_texcoord2f) \
  X(rvx_gl_immediate_texcoord3f) \
  X(rvx_gl_immediate_normal3f) \
  X(rvx_gl_immediate_color3f) \
  X(rvx_gl_immediate_color4f) \
  X(rvx_gl_immediate_getgeometry) \
  X(rvx_gl_immediate_get_begin) \
  X(rvx_ob3d_state_begin) \
  X(rvx_ob3d_state_end) \
  X(rvx_ob3d_state_get) \
  X(rvx_ob3d_project) \
  X(rvx_ob3d_unproject) \
  X(rvx_gl_state_bind_texture) \
  X(rvx_gl_state_unbind_texture) \
  X(rvx_gl_fs_quad_getgeometry) \
  X(rvx_gl_fs_quad_draw)

struct Entry {
  const char *name;
  void *function;
  t_symbol *symbol;
};

template <typename F>
void *asPointer(F f) {
  return reinterpret_cast<void *>(f);
}

#define VEK_ENTRY(name) {#name, nullptr, nullptr},
Entry g_table[] = {VEK_FUNCTION_NAMES(VEK_ENTRY)};
#undef VEK_ENTRY
constexpr long kTableSize = sizeof g_table / sizeof g_table[0];
static_assert(kTableSize == RVX_GL_PROC_COUNT, "the framework's table and the engine's differ");

t_symbol *g_unsupported_name = nullptr;
t_symbol *g_sym_proctable = nullptr;
t_symbol *g_sym_unsupported = nullptr;
#ifndef NDEBUG
std::thread::id g_lookup_thread;
#endif

void *functionFor(const char *name) {
  if (!std::strcmp(name, "_rvx_gl_get_proctable")) return asPointer(&_rvx_gl_get_proctable);
  if (!std::strcmp(name, "rvx_gl_drawinfo_active_textures")) return asPointer(&vek_unsupported_function);
#define VEK_MATCH(stub) \
  if (!std::strcmp(name, #stub)) return asPointer(&stub);
  VEK_STUB_FUNCTIONS(VEK_MATCH)
#undef VEK_MATCH
  return nullptr;
}

}  // namespace

namespace vek {

void functionTableInit() {
  if (g_sym_proctable) return;
  for (Entry &e : g_table) {
    e.symbol = gensym(e.name);
    e.function = functionFor(e.name);
  }
  g_sym_proctable = gensym("_rvx_gl_get_proctable");
  g_sym_unsupported = gensym("rvx_gl_drawinfo_active_textures");
#ifndef NDEBUG
  g_lookup_thread = std::this_thread::get_id();
#endif
}

void stubReached(const char *name, bool &posted) {
  // Stubs are reached on the main thread (the framework's look-ups and the
  // engine's own calls); the flag only keeps the console quiet.
  if (posted) return;
  posted = true;
  error("vek: %s is not available in this build", name);
}

}  // namespace vek

extern "C" {

#define VEK_DEFINE_STUB(name)                                   \
  void *name(void *, void *, void *, void *, void *, void *) { \
    static bool posted = false;                                 \
    vek::stubReached(#name, posted);                            \
    return nullptr;                                             \
  }
VEK_STUB_FUNCTIONS(VEK_DEFINE_STUB)
#undef VEK_DEFINE_STUB

void *vekstatus_gl_function(t_symbol *name) {
  if (!name || !g_sym_proctable) return nullptr;
  for (const Entry &e : g_table) {
    if (e.symbol != name) continue;
    if (name == g_sym_unsupported) {
      // One recorded name for the whole process: look-ups come from the
      // framework on the main thread only.
      assert(std::this_thread::get_id() == g_lookup_thread);
      g_unsupported_name = name;
    }
    return e.function;
  }
  return nullptr;
}

void vek_unsupported_function(...) {
  t_symbol *name = g_unsupported_name;
  g_unsupported_name = nullptr;
  if (name)
    error("%s unsupported in glcore engine", name->s_name);
  else
    error("function unsupported in glcore engine");
}

}  // extern "C"
