// What the engine takes of its neighbours and of its own later pieces.
//
// Functions of the table that later pieces of the engine build: each is a
// stub with the framework's calling form that posts "vek: <name> is not
// available in this build" once and answers 0 or null. A piece that builds
// one removes its line here and defines the function.
//
// Class initialisations of later pieces and of the texture, scene and
// geometry subsystems answer 0 and register nothing until they land (the
// list is the table in vek_classes.cpp, each marked there as a stand-in).
//
// The material-generation Lua modules "Language", "Program2", "Template",
// "codetemplate" and "material_generator" belong to the texture and shader
// subsystem; until it lands each is a module that answers an empty table.
// "GLSL_parser", "GLSL_serializer" and "GLSL_transformer" serve only its
// legacy-shader transform: their functions answer their input unchanged and
// log a line. "GP_generator" comes with the state-shader cache; until then
// its generate raises an error.
//
// The GL contexts piece brings "query_renderers" of rvx_gl_info; until then
// the status dictionary is made empty.
#pragma once

#include "zel/zel_types.h"

// X(name) for every table function that is still a stub.
#define VEK_STUB_FUNCTIONS(X) \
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

extern "C" {
#define VEK_DECLARE_STUB(name) void *name(void *, void *, void *, void *, void *, void *);
VEK_STUB_FUNCTIONS(VEK_DECLARE_STUB)
#undef VEK_DECLARE_STUB
}
