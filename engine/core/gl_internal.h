// The engine's GL layer shared between its files: the engine context
// record, the support and pixel-format records, error reporting, the
// context view, the render object and the window class. Records shared
// with the matrix framework keep its layouts (82 and 26 64-bit slots).
#pragma once

#include <cstdint>

#include "engine/core/gl_method.h"
#include "engine/core/gl_platform_internal.h"
#include "engine/core/gl_symbols.h"
#include "rvx/rvx.h"
#include "zel/zel.h"

// The engine's result codes: four letters in a 32-bit integer.
constexpr t_zel_err vekCode(const char (&s)[5]) {
  return (t_zel_err)(((uint32_t)s[0] << 24) | ((uint32_t)s[1] << 16) | ((uint32_t)s[2] << 8) | (uint32_t)s[3]);
}
constexpr t_zel_err kVekNone = KERR_NONE;
constexpr t_zel_err kVekEror = vekCode("EROR");
constexpr t_zel_err kVekInvp = vekCode("INVP");
constexpr t_zel_err kVekInob = vekCode("INOB");
constexpr t_zel_err kVekOmem = vekCode("OMEM");

constexpr int kSupportSlots = 82;
constexpr int kPixelFormatSlots = 26;

struct t_rvx_gl_support {
  t_atom_long slot[kSupportSlots];
};

struct t_rvx_gl_pixelformat {
  t_atom_long slot[kPixelFormatSlots];
};

// Context kinds.
enum : long { RVX_GL_CONTEXT_ONSCREEN = 0, RVX_GL_CONTEXT_OFFSCREEN_MATRIX = 1 };

struct t_rvx_gl_context {
  vek::glplatform::Context *context;
  t_rvx_gl_support *support;
  t_object *owner;
  long kind;
  long swap_interval;
  // Gets "tomatrix" with the owner's registered name at each swap (kind 1).
  t_object *readback;
};

// A context view's last mouse event, handed with "do_ui" to the scene
// graph, its cameras and its mouse clients: the atoms (0 x and 1 y in
// pixels, 2 the buttons, 3 to 7 the modifiers command, shift, caps lock,
// option and control, 0 or 1 each), their count, the message and the
// view's scale factor (0: no scaling).
struct t_rvx_gl_mouse_record {
  t_atom atoms[8];
  long count;
  t_symbol *message;
  double scalefactor;
};

// Saved buffer attributes of a context view across a rebuild.
struct t_rvx_gl_context_view_cache {
  long doublebuffer, fsaa, depthbuffer, stereo, shared;
};

// X(name) for every table function this layer builds.
#define VEK_GL_FUNCTIONS(X) \
  X(rvx_gl_available) \
  X(rvx_gl_configure) \
  X(rvx_gl_context_swap_buffers) \
  X(rvx_gl_create_context) \
  X(rvx_gl_destroy_context) \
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
  X(rvx_gl_set_context) \
  X(rvx_gl_set_swap_interval) \
  X(rvx_gl_support_field_value) \
  X(rvx_gl_support_free) \
  X(rvx_gl_support_new) \
  X(rvx_gl_update_context)

extern "C" {

// ---- contexts (gl_context.cpp)

// 1 when GL contexts can be made here.
long rvx_gl_available(void);
// A context of the kind for the owner: off-screen of the size, or a child
// window of the native window parent when one is given. A null format uses
// the defaults. Its support record is filled once. Null on failure.
t_rvx_gl_context *rvx_gl_create_context(t_object *owner, long kind, t_rvx_gl_pixelformat *format, long width,
                                        long height, unsigned long parent);
// 0, "INVP" for null, "EROR" (nothing freed) while it is current on another
// thread.
t_zel_err rvx_gl_destroy_context(t_rvx_gl_context *ctx);
// Resizes the drawable; 0, "INVP" or "EROR".
t_zel_err rvx_gl_update_context(t_rvx_gl_context *ctx, long x, long y, long width, long height);
// Reads an off-screen matrix context back into its owner's matrix, then
// swaps; 0, "INVP" or "INOB".
// Swaps (an off-screen matrix context reads back first): 1, or 0 without a
// context.
long rvx_gl_context_swap_buffers(t_rvx_gl_context *ctx);
// Stores the interval and sets it natively when it changed: 1, else 0.
long rvx_gl_set_swap_interval(t_rvx_gl_context *ctx, long interval);
long rvx_gl_configure(void);
t_rvx_gl_context *rvx_gl_get_context(void);
long rvx_gl_set_context(t_rvx_gl_context *ctx);
t_rvx_gl_support *rvx_gl_get_support(void);
// Newly allocated (sysmem_freeptr); null without a current context.
char *rvx_gl_get_extensions(void);
const char *rvx_gl_get_vendor(void);
const char *rvx_gl_get_renderer(void);
const char *rvx_gl_get_version(void);
const char *rvx_gl_get_glsl_version(void);
const char *rvx_gl_get_glu_version(void);
long rvx_gl_is_extension_supported(const char *name);
long rvx_gl_is_min_version(long major, long minor, long release);
long rvx_gl_get_datasize_from_datatype(long gltype);
long rvx_gl_plane_from_format(long glformat);
t_zel_err rvx_gl_err_from_zel_err(t_zel_err code);
void rvx_gl_context_dirty(void);
long rvx_gl_context_dirty_count(void);
double rvx_gl_get_current_scalefactor(void);
long rvx_gl_cocoa_DHSS_enabled(void);

// ---- errors (gl_context.cpp)

long rvx_gl_report_error(const char *name);
long rvx_gl_object_report_error(t_object *x, const char *tag);
void rvx_gl_object_error(t_object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// ---- support record (gl_support.cpp)

t_rvx_gl_support *rvx_gl_support_new(void);
void rvx_gl_support_free(t_rvx_gl_support *support);
t_zel_err rvx_gl_support_init(t_rvx_gl_support *support, const char *extensions);
t_atom_long rvx_gl_support_field_value(t_rvx_gl_support *support, t_symbol *name);
long rvx_gl_support_check_extension(const char *extensions, const char *name);

// ---- pixel formats (gl_pixelformat.cpp)

t_rvx_gl_pixelformat *rvx_gl_pixelformat_new(void);
t_zel_err rvx_gl_pixelformat_reset(t_rvx_gl_pixelformat *format);
void rvx_gl_pixelformat_free(t_rvx_gl_pixelformat *format);
t_zel_err rvx_gl_pixelformat_create_attributes(t_rvx_gl_pixelformat *format, int32_t **attributes, long *count);
vek::glplatform::PixelFormat *rvx_gl_pixelformat_create_native(t_rvx_gl_pixelformat *format, void *share);
vek::glplatform::PixelFormat *rvx_gl_pixelformat_create_native_from_attributes(const int32_t *attributes,
                                                                              void *share);
t_zel_err rvx_gl_pixelformat_destroy_native(vek::glplatform::PixelFormat *native);

// ---- classes

t_zel_err rvx_gl_info_init(void);
t_zel_err rvx_gl_context_view_init(void);
t_zel_err rvx_window_init(void);
t_zel_err rvx_gl_render_init(void);

// The renderer report into the dictionary; 0 or "EROR".
t_zel_err rvx_gl_info_query_renderers_osx(t_object *info, t_dictionary *d);
t_zel_err rvx_gl_info_append_opengl_limits(t_object *info, t_dictionary *d);

// ---- context views (gl_context_view.cpp)

t_object *rvx_gl_context_view_new(void);
t_zel_err rvx_gl_context_view_attach(t_object *view, t_object *target);
t_zel_err rvx_gl_context_view_rebuild(t_object *view);
t_zel_err rvx_gl_context_view_destroy(t_object *view);
t_zel_err rvx_gl_context_view_reshape(t_object *view);
t_zel_err rvx_gl_context_view_set_frame(t_object *view, const t_rect *frame);
t_zel_err rvx_gl_context_view_clear(t_object *view);
// The view's engine context, or null.
t_rvx_gl_context *rvx_gl_context_view_get_context(t_object *view);
t_rect rvx_gl_context_view_get_frame(t_object *view);
// The views made so far and not freed.
long rvx_gl_context_view_count(void);
t_object *rvx_gl_context_view_nth(long index);
// Fills the view's mouse record from an engine window's event (the
// modifier bits as rvx_gl_window_convert_modifiers gives them) and answers
// it; null for no view.
t_rvx_gl_mouse_record *rvx_gl_context_view_set_mouse(t_object *view, t_symbol *message, long button, long x, long y,
                                                    long modifiers);
t_rvx_gl_mouse_record *rvx_gl_context_view_get_mouse(t_object *view);

}  // extern "C"

namespace vek {

// A framework offset attribute (getter and setter may be null).
inline t_object *offsetAttr(const char *name, const char *type, long flags, method getter, long offset) {
  return static_cast<t_object *>(rvx_object_new(vs_rvx_attr_offset, gensym(name), gensym(type), (void *)flags,
                                                (void *)getter, nullptr, (void *)offset));
}
inline t_object *arrayAttr(const char *name, const char *type, long size, long offset) {
  return static_cast<t_object *>(rvx_object_new(vs_rvx_attr_offset_array, gensym(name), gensym(type), (void *)size,
                                                (void *)(long)RVX_ATTR_FLAGS, nullptr, nullptr, (void *)0L,
                                                (void *)offset));
}

// The value of a GL query that answers one or two integers or a float, as
// atoms; 0 atoms for an enum outside the lists.
long glgetValues(long glenum, t_atom *out);
// The support record's named fields in table order.
long supportFieldCount();
const char *supportFieldName(long index);
}  // namespace vek
