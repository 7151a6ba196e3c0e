// Engine contexts: the record around a native context, the process-wide
// current context, the GL strings and extensions, and error reporting.
//
// The current engine context is one process-wide reference, as drawing is
// confined to one thread at a time; rvx_gl_get_context answers it only on
// the thread where its native context is current, so another thread sees
// null. Every engine context shares objects with one hidden root context.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <atomic>
#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/engine_neighbours_internal.h"
#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "rvx/rvx.h"

namespace {

namespace gp = vek::glplatform;

// rvx_gl_object_error formats into this many bytes.
constexpr size_t kErrorBytes = 2048;

// A borrowed pointer, not a hold on the context. It may be non-null on a thread where nothing is
// current, so code about to call GL asks rvx_gl_get_context instead.
std::atomic<t_rvx_gl_context *> g_current{nullptr};
std::atomic<long> g_dirty{0};
t_object *g_active_errorob = nullptr;
bool g_report_enabled = true;

struct ErrorText {
  GLenum code;
  const char *text;
};
const ErrorText kErrorTexts[] = {
    {GL_INVALID_ENUM, "Invalid enumeration"},
    {GL_INVALID_VALUE, "Invalid value"},
    {GL_INVALID_OPERATION, "Invalid operation"},
    {GL_OUT_OF_MEMORY, "Out of memory"},
    {GL_INVALID_FRAMEBUFFER_OPERATION, "Invalid Framebuffer Operation"},
};

// The text goes through %s because it can carry a percent sign, which would otherwise be read as a
// format. Without a target it goes to the plain error call.
void postOn(t_object *target, const char *text) {
  if (target)
    object_error(target, "%s", text);
  else
    error("%s", text);
}

// The hidden context every engine context shares with.
gp::Context *shareRoot() {
  // Built on first use and kept for the rest of the process, so the share group outlasts any one
  // engine context. The static is set once: if the build fails, root stays null and is not tried
  // again.
  static gp::Context *root = [] {
    t_rvx_gl_pixelformat *format = rvx_gl_pixelformat_new();
    gp::PixelFormat *native = format ? rvx_gl_pixelformat_create_native(format, nullptr) : nullptr;
    gp::Context *c = native ? gp::createOffscreen(native, nullptr, 1, 1) : nullptr;
    if (native) rvx_gl_pixelformat_destroy_native(native);
    rvx_gl_pixelformat_free(format);
    return c;
  }();
  return root;
}

void restoreCurrent(t_rvx_gl_context *previous) {
  g_current.store(previous);
  gp::makeCurrent(previous ? previous->context : nullptr);
}

// Fills the support record with the new context current, then puts the
// previous engine context back.
void fillSupport(t_rvx_gl_context *ctx) {
  t_rvx_gl_context *previous = g_current.load();
  if (!gp::makeCurrent(ctx->context)) return;
  // rvx_gl_get_extensions goes through rvx_gl_get_context, which answers only when g_current and
  // the native context agree; without this store the record would stay unfilled.
  g_current.store(ctx);
  if (char *extensions = rvx_gl_get_extensions()) {
    rvx_gl_support_init(ctx->support, extensions);
    sysmem_freeptr(extensions);
  }
  restoreCurrent(previous);
}

gp::Context *makeNative(t_rvx_gl_pixelformat *format, long width, long height, unsigned long parent) {
  // A default format is made only when the caller gave none, and only that one is freed here; a
  // format passed in stays with the caller.
  t_rvx_gl_pixelformat *own = format ? nullptr : rvx_gl_pixelformat_new();
  gp::PixelFormat *native = rvx_gl_pixelformat_create_native(format ? format : own, nullptr);
  rvx_gl_pixelformat_free(own);
  if (!native) return nullptr;
  gp::Context *share = shareRoot();
  gp::Context *c = parent ? gp::createChild(native, share, parent, 0, 0, (int)width, (int)height)
                          : gp::createOffscreen(native, share, (int)width, (int)height);
  rvx_gl_pixelformat_destroy_native(native);
  return c;
}

// The string belongs to GL and must not be freed. Null when no engine context is current on the
// calling thread.
const char *glString(GLenum name) {
  if (!rvx_gl_get_context()) return nullptr;
  return reinterpret_cast<const char *>(glGetString(name));
}

}  // namespace

extern "C" {

long rvx_gl_available(void) { return gp::available() ? 1 : 0; }

// The new context is not left current: fillSupport puts the earlier one back, so the caller must
// set it before drawing. The owner is stored without being retained.
t_rvx_gl_context *rvx_gl_create_context(t_object *owner, long kind, t_rvx_gl_pixelformat *format, long width,
                                        long height, unsigned long parent) {
  if (width < 1 || height < 1 || !gp::available()) return nullptr;
  auto *ctx = static_cast<t_rvx_gl_context *>(sysmem_newptrclear(sizeof(t_rvx_gl_context)));
  if (!ctx) return nullptr;
  ctx->support = rvx_gl_support_new();
  ctx->context = ctx->support ? makeNative(format, width, height, parent) : nullptr;
  if (kind == RVX_GL_CONTEXT_OFFSCREEN_MATRIX && ctx->context) ctx->readback = vek::readbackNew();
  // A missing readback is a failure only for the matrix kind. The native context is destroyed
  // before the record that points to it is freed.
  if (!ctx->context || (kind == RVX_GL_CONTEXT_OFFSCREEN_MATRIX && !ctx->readback)) {
    if (ctx->context) gp::destroy(ctx->context);
    rvx_gl_support_free(ctx->support);
    sysmem_freeptr(ctx);
    return nullptr;
  }
  ctx->owner = owner;
  ctx->kind = kind;
  ctx->swap_interval = 0;
  fillSupport(ctx);
  rvx_gl_context_dirty();
  return ctx;
}

t_zel_err rvx_gl_destroy_context(t_rvx_gl_context *ctx) {
  if (!ctx) return kVekInvp;
  // GLX leaves this undefined; the draw thread's closing hand-shake must
  // have released it first.
  assert(!gp::currentElsewhere(ctx->context));
  if (gp::currentElsewhere(ctx->context)) {
    rvx_gl_object_error(ctx->owner, "rvx_gl_destroy_context: context is current on another thread");
    return kVekEror;
  }
  // Cleared before the memory goes, or rvx_gl_get_context would read through a freed record.
  if (g_current.load() == ctx) g_current.store(nullptr);
  if (ctx->readback) object_free(ctx->readback);
  gp::destroy(ctx->context);
  rvx_gl_support_free(ctx->support);
  sysmem_freeptr(ctx);
  rvx_gl_context_dirty();
  return KERR_NONE;
}

t_zel_err rvx_gl_update_context(t_rvx_gl_context *ctx, long x, long y, long width, long height) {
  if (!ctx || !ctx->context) return kVekInvp;
  return gp::resize(ctx->context, (int)x, (int)y, (int)width, (int)height) ? kVekNone : kVekEror;
}

long rvx_gl_context_swap_buffers(t_rvx_gl_context *ctx) {
  if (!ctx || !ctx->context) return 0;
  if (!gp::isCurrent(ctx->context)) rvx_gl_set_context(ctx);
  if (ctx->kind == RVX_GL_CONTEXT_OFFSCREEN_MATRIX && ctx->readback && ctx->owner) {
    // Asked before the swap, as GL leaves the back buffer undefined after one. An owner with no
    // registered name gets no matrix output, but the swap still happens.
    if (t_symbol *name = rvx_object_findregisteredbyptr(ctx->owner)) object_method(ctx->readback, vs_tomatrix, name);
  }
  gp::swap(ctx->context);
  return 1;
}

// Answers 1 only when the stored interval changed; a repeat of the same value stops before the
// native call.
long rvx_gl_set_swap_interval(t_rvx_gl_context *ctx, long interval) {
  if (!ctx || !ctx->context || ctx->swap_interval == interval) return 0;
  ctx->swap_interval = interval;
  // Without swap control on the server the interval is only stored.
  gp::setSwapInterval(ctx->context, (int)interval);
  return 1;
}

long rvx_gl_configure(void) { return 1; }

t_rvx_gl_context *rvx_gl_get_context(void) {
  t_rvx_gl_context *ctx = g_current.load();
  return ctx && gp::isCurrent(ctx->context) ? ctx : nullptr;
}

long rvx_gl_set_context(t_rvx_gl_context *ctx) {
  g_current.store(ctx);
  // Null leaves nothing current on this thread.
  gp::makeCurrent(ctx ? ctx->context : nullptr);
  return 1;
}

t_rvx_gl_support *rvx_gl_get_support(void) {
  t_rvx_gl_context *ctx = rvx_gl_get_context();
  return ctx ? ctx->support : nullptr;
}

char *rvx_gl_get_extensions(void) {
  if (!rvx_gl_get_context()) return nullptr;
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  if (count <= 0) return nullptr;
  std::string all;
  for (GLint i = 0; i < count; ++i) {
    // Read one by one, since a core profile refuses the single GL_EXTENSIONS string. The names are
    // joined by one space, with none at the end.
    const char *name = reinterpret_cast<const char *>(glGetStringi(GL_EXTENSIONS, (GLuint)i));
    if (!name || !*name) continue;
    if (!all.empty()) all += ' ';
    all += name;
  }
  // The caller owns the block and frees it with sysmem_freeptr, as rvx_gl_is_extension_supported
  // does. The extra byte holds the terminator.
  auto *out = static_cast<char *>(sysmem_newptr((long)all.size() + 1));
  if (out) std::memcpy(out, all.c_str(), all.size() + 1);
  return out;
}

const char *rvx_gl_get_vendor(void) { return glString(GL_VENDOR); }
const char *rvx_gl_get_renderer(void) { return glString(GL_RENDERER); }
const char *rvx_gl_get_version(void) { return glString(GL_VERSION); }
const char *rvx_gl_get_glsl_version(void) { return glString(GL_SHADING_LANGUAGE_VERSION); }
const char *rvx_gl_get_glu_version(void) { return nullptr; }

long rvx_gl_is_extension_supported(const char *name) {
  char *extensions = rvx_gl_get_extensions();
  const long found = rvx_gl_support_check_extension(extensions, name);
  if (extensions) sysmem_freeptr(extensions);
  return found;
}

long rvx_gl_is_min_version(long major, long minor, long release) {
  const char *version = rvx_gl_get_version();
  int have[3] = {0, 0, 0};
  // Two numbers are enough, with a missing release read as 0. A string that does not start with a
  // number, such as that of OpenGL ES, fails here and answers 0.
  if (!version || std::sscanf(version, "%d.%d.%d", &have[0], &have[1], &have[2]) < 2) return 0;
  const long want[3] = {major, minor, release};
  // The first unequal part decides: 4.6.0 against a wanted 4.5.2 stops at 6 > 5 and answers 1,
  // while 4.6.0 against 4.6.1 answers 0.
  for (int i = 0; i < 3; ++i)
    if (have[i] != want[i]) return have[i] > want[i] ? 1 : 0;
  return 1;
}

// An unknown type gives 0, unlike rvx_gl_cache_datasize_from_datatype, which falls back to 4; a
// caller that divides by the result must test it.
long rvx_gl_get_datasize_from_datatype(long gltype) {
  switch (gltype) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE:
      return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
    case GL_HALF_FLOAT:
      return 2;
    case GL_INT:
    case GL_UNSIGNED_INT:
    case GL_FLOAT:
      return 4;
    case GL_DOUBLE:
      return 8;
    default:
      return 0;
  }
}

// Counts the components of one pixel, whatever their order or type; 0 marks a format not listed
// here.
long rvx_gl_plane_from_format(long glformat) {
  switch (glformat) {
    case GL_RED:
    case GL_GREEN:
    case GL_BLUE:
    case GL_ALPHA:
    case GL_LUMINANCE:
    case GL_DEPTH_COMPONENT:
    case GL_RED_INTEGER:
      return 1;
    case GL_LUMINANCE_ALPHA:
    case GL_RG:
      return 2;
    case GL_RGB:
    case GL_BGR:
      return 3;
    case GL_RGBA:
    case GL_BGRA:
      return 4;
    default:
      return 0;
  }
}

// Codes other than the three named all become kVekEror, so the exact cause is lost past this
// point.
t_zel_err rvx_gl_err_from_zel_err(t_zel_err code) {
  switch (code) {
    case KERR_NONE:
      return 0;
    case KERR_BADPTR:
      return kVekInvp;
    case KERR_OUTOFMEM:
      return kVekOmem;
    default:
      return kVekEror;
  }
}

// A counter and not a flag, so several readers can each compare it with the value they saw last.
void rvx_gl_context_dirty(void) { g_dirty.fetch_add(1); }
long rvx_gl_context_dirty_count(void) { return g_dirty.load(); }

double rvx_gl_get_current_scalefactor(void) {
  t_rvx_gl_context *ctx = rvx_gl_get_context();
  // Scale 1 covers no current context, no owner, and an owner that is not a context view.
  if (!ctx || !ctx->owner || object_classname(ctx->owner) != vs_rvx_gl_context_view) return 1;
  return object_attr_getfloat(ctx->owner, vs_scalefactor);
}

long rvx_gl_cocoa_DHSS_enabled(void) { return 0; }

long rvx_gl_report_error(const char *name) {
  if (!g_report_enabled || !rvx_gl_get_context()) return 0;
  // glGetError hands back one flag and clears it, so a later call may find another.
  const GLenum code = glGetError();
  if (code == GL_NO_ERROR) return 0;
  for (const ErrorText &e : kErrorTexts) {
    // A code outside the table posts nothing but is still returned to the caller.
    if (e.code != code) continue;
    char text[kErrorBytes];
    std::snprintf(text, sizeof text, "%s: GL Error: %s", name ? name : "", e.text);
    postOn(g_active_errorob ? g_active_errorob : zel_rvx_ob3d_geterrorob(), text);
  }
  return (long)code;
}

long rvx_gl_object_report_error(t_object *x, const char *tag) {
  // A 3D object's errors go to its box when it has one.
  t_object *previous = g_active_errorob;
  // With a null x an earlier target stays in force. The old value is put back at the end, so one
  // call inside another does not lose the outer target.
  if (x) {
    t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
    g_active_errorob = r && r->box ? r->box : x;
  }
  const long code = rvx_gl_report_error(tag);
  g_active_errorob = previous;
  return code;
}

void rvx_gl_object_error(t_object *x, const char *fmt, ...) {
  if (!fmt) return;
  char text[kErrorBytes];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  // Here x is the fallback: the active error object comes first, then the one from
  // zel_rvx_ob3d_geterrorob.
  t_object *target = g_active_errorob ? g_active_errorob : zel_rvx_ob3d_geterrorob();
  postOn(target ? target : x, text);
}

}  // extern "C"
