// Context views ("rvx_gl_context_view"): a frame, a target (an engine
// window, a software window or a matrix), the buffer attributes its native
// context is built from, and the process-wide list of views. Clients
// attached to a view hear "block" and "unblock" around a rebuild,
// "reshape" after one, and "dest_closing" before its context goes.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"

namespace {

// The frame a new view has.
constexpr t_rect kDefaultFrame = {100, 100, 320, 240};
// Depth bits and samples asked for by "depthbuffer" and "fsaa".
constexpr long kDepthBits = 24;
constexpr long kFsaaSamples = 4;

struct t_rvx_gl_context_view {
  // Must stay the first member: viewOf casts a t_object pointer straight to the view, and the list
  // stores this field's address.
  t_object ob;
  t_rect frame;
  // Null until an attach succeeds in its class check; buildContext then makes an off-screen
  // context.
  t_object *target;
  // Owned by the view: made by buildContext, destroyed by closeContext, null whenever there is
  // none.
  t_rvx_gl_context *ctx;
  t_atom_long doublebuffer, fsaa, depthbuffer, stereo, shared;
  float scalefactor;
  t_rvx_gl_mouse_record mouse;
};

void *g_class = nullptr;
std::mutex g_views_mutex;
// Views in order of creation, entered by viewNew and removed by viewFree, with g_views_mutex held
// for each access.
std::vector<t_object *> g_views;

// The check behind the functions that take a plain t_object: null or an object of another class
// gives null, which callers turn into an error code or an empty result.
t_rvx_gl_context_view *viewOf(t_object *x) {
  return x && rvx_object_classname(x) == vs_rvx_gl_context_view ? reinterpret_cast<t_rvx_gl_context_view *>(x)
                                                                : nullptr;
}

bool isTarget(t_object *target) {
  t_symbol *cls = rvx_object_classname(target);
  for (const char *name : {"rvx_gl_window", "rvx_pwindow", "rvx_window", "rvx_matrix"})
    if (cls == gensym(name)) return true;
  return false;
}

void notify(t_rvx_gl_context_view *x, const char *message) { object_notify(x, gensym(message), nullptr); }

// Clearing the pointer makes a second call do nothing, so rebuild, destroy and viewFree can each
// call this without knowing whether a context exists.
void closeContext(t_rvx_gl_context_view *x) {
  if (!x->ctx) return;
  rvx_gl_destroy_context(x->ctx);
  x->ctx = nullptr;
}

// Reads the attributes and frame as they stand now, so a change to fsaa or depthbuffer reaches a
// context only when this next runs. Returns null on failure and leaves storing the result to the
// caller.
t_rvx_gl_context *buildContext(t_rvx_gl_context_view *x) {
  t_rvx_gl_pixelformat *format = rvx_gl_pixelformat_new();
  if (!format) return nullptr;
  format->slot[9] = x->depthbuffer ? kDepthBits : 0;
  format->slot[17] = x->fsaa ? 1 : 0;
  format->slot[16] = x->fsaa ? kFsaaSamples : 0;
  // The product is cut to whole pixels, then held at 1 or more: 320 x 240 at scale 1.5 gives 480 x
  // 360, while a width of 3 at scale 0.25 gives 0.75, cut to 0 and raised to 1. The reshape
  // function repeats this sum, and the two must agree.
  const long width = std::max(1L, (long)(x->frame.width * x->scalefactor));
  const long height = std::max(1L, (long)(x->frame.height * x->scalefactor));
  // A window target names the native window the drawable is a child of;
  // without one the context is off-screen.
  unsigned long parent = 0;
  // The method is looked up before it is called, so a target that lacks it leaves parent at 0.
  if (x->target && object_getmethod(x->target, vs_getdrawableparent))
    parent = (unsigned long)(t_ptr_uint)object_method(x->target, vs_getdrawableparent);
  t_rvx_gl_context *ctx = rvx_gl_create_context(&x->ob, RVX_GL_CONTEXT_ONSCREEN, format, width, height, parent);
  // The format serves only the create call, so it is freed here whether or not ctx came back null.
  rvx_gl_pixelformat_free(format);
  return ctx;
}

void *viewNew() {
  auto *x = static_cast<t_rvx_gl_context_view *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  x->frame = kDefaultFrame;
  x->target = nullptr;
  x->ctx = nullptr;
  x->doublebuffer = 1;
  x->fsaa = 0;
  x->depthbuffer = 1;
  x->stereo = 0;
  x->shared = 1;
  x->scalefactor = 1;
  x->mouse = {};
  for (t_atom &a : x->mouse.atoms) atom_setlong(&a, 0);
  // Eight atoms: x, y, button and five modifier flags.
  x->mouse.count = 8;
  x->mouse.message = vs_empty;
  x->mouse.scalefactor = 1;
  // The view is listed last, with its fields already set, because other threads can reach it
  // through the list once the lock is released.
  std::lock_guard<std::mutex> hold(g_views_mutex);
  g_views.push_back(&x->ob);
  return x;
}

void viewFree(t_rvx_gl_context_view *x) {
  closeContext(x);
  std::lock_guard<std::mutex> hold(g_views_mutex);
  g_views.erase(std::remove(g_views.begin(), g_views.end(), &x->ob), g_views.end());
}

void copyToCache(t_rvx_gl_context_view *x, t_rvx_gl_context_view_cache *area) {
  if (!area) return;
  *area = {x->doublebuffer, x->fsaa, x->depthbuffer, x->stereo, x->shared};
}

// Changes the attributes alone; an existing context keeps its buffers until the next rebuild. The
// scale factor is not part of the cache.
void copyFromCache(t_rvx_gl_context_view *x, const t_rvx_gl_context_view_cache *area) {
  if (!area) return;
  x->doublebuffer = area->doublebuffer;
  x->fsaa = area->fsaa;
  x->depthbuffer = area->depthbuffer;
  x->stereo = area->stereo;
  x->shared = area->shared;
}

}  // namespace

extern "C" {

t_object *rvx_gl_context_view_new(void) {
  // The class is registered on first use, so callers need not run the init function beforehand.
  if (!g_class && rvx_gl_context_view_init() != KERR_NONE) return nullptr;
  return static_cast<t_object *>(rvx_object_new(vs_rvx_gl_context_view));
}

// Overwrites the view's single record and returns a pointer into the view, so the result changes
// with the next call and must not outlive the view. Note that button comes first in the arguments
// but third in the atoms.
t_rvx_gl_mouse_record *rvx_gl_context_view_set_mouse(t_object *view, t_symbol *message, long button, long x,
                                                    long y, long modifiers) {
  t_rvx_gl_context_view *v = viewOf(view);
  if (!v) return nullptr;
  t_rvx_gl_mouse_record &m = v->mouse;
  atom_setlong(m.atoms, x);
  atom_setlong(m.atoms + 1, y);
  atom_setlong(m.atoms + 2, button);
  // Spreads the low five bits over atoms 3 to 7 and drops higher ones: modifiers 5 (binary 00101)
  // sets atoms 3 and 5 to 1 and the others to 0.
  for (int bit = 0; bit < 5; ++bit) atom_setlong(m.atoms + 3 + bit, (modifiers >> bit) & 1);
  m.count = 8;
  m.message = message ? message : vs_empty;
  m.scalefactor = v->scalefactor;
  return &m;
}

t_rvx_gl_mouse_record *rvx_gl_context_view_get_mouse(t_object *view) {
  t_rvx_gl_context_view *v = viewOf(view);
  return v ? &v->mouse : nullptr;
}

// A target of the wrong class is refused before anything changes, so the earlier target and
// context stay. Once accepted, the target is kept even if the rebuild fails, and a later rebuild
// tries it again.
t_zel_err rvx_gl_context_view_attach(t_object *view, t_object *target) {
  t_rvx_gl_context_view *x = viewOf(view);
  if (!x || !target) return kVekInvp;
  if (!isTarget(target)) return kVekInob;
  x->target = target;
  return rvx_gl_context_view_rebuild(view);
}

t_zel_err rvx_gl_context_view_rebuild(t_object *view) {
  t_rvx_gl_context_view *x = viewOf(view);
  if (!x) return kVekInvp;
  notify(x, "block");
  // The old context goes before the new one is built, so a failed build leaves the view with no
  // context.
  closeContext(x);
  x->ctx = buildContext(x);
  // Sent before the result is tested, so clients are unblocked after a failed build too.
  notify(x, "unblock");
  if (!x->ctx) return kVekEror;
  return rvx_gl_context_view_reshape(view);
}

// Ends the context, not the view: the object stays listed with its target and attributes, and a
// rebuild gives it a new context.
t_zel_err rvx_gl_context_view_destroy(t_object *view) {
  t_rvx_gl_context_view *x = viewOf(view);
  if (!x) return kVekInvp;
  notify(x, "dest_closing");
  closeContext(x);
  return KERR_NONE;
}

t_zel_err rvx_gl_context_view_reshape(t_object *view) {
  t_rvx_gl_context_view *x = viewOf(view);
  if (!x) return kVekInvp;
  if (!x->ctx) return kVekInob;
  const long width = std::max(1L, (long)(x->frame.width * x->scalefactor));
  const long height = std::max(1L, (long)(x->frame.height * x->scalefactor));
  t_zel_err err = rvx_gl_update_context(x->ctx, (long)x->frame.x, (long)x->frame.y, width, height);
  // On failure the viewport stays as it was and clients hear no "reshape".
  if (err != KERR_NONE) return err;
  // glViewport acts on the current context, so this one has to be made current first.
  rvx_gl_set_context(x->ctx);
  glViewport(0, 0, (GLsizei)width, (GLsizei)height);
  notify(x, "reshape");
  return KERR_NONE;
}

// Without a context the frame is just stored, which counts as success; the next buildContext takes
// its size from it.
t_zel_err rvx_gl_context_view_set_frame(t_object *view, const t_rect *frame) {
  t_rvx_gl_context_view *x = viewOf(view);
  if (!x || !frame) return kVekInvp;
  x->frame = *frame;
  return x->ctx ? rvx_gl_context_view_reshape(view) : kVekNone;
}

t_zel_err rvx_gl_context_view_clear(t_object *view) {
  t_rvx_gl_context_view *x = viewOf(view);
  if (!x) return kVekInvp;
  if (!x->ctx) return kVekInob;
  rvx_gl_set_context(x->ctx);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFlush();
  rvx_gl_context_swap_buffers(x->ctx);
  rvx_gl_report_error("clearing context view");
  return KERR_NONE;
}

// The pointer is borrowed: a rebuild, a destroy or freeing the view ends it.
t_rvx_gl_context *rvx_gl_context_view_get_context(t_object *view) {
  t_rvx_gl_context_view *x = viewOf(view);
  return x ? x->ctx : nullptr;
}

long rvx_gl_context_view_count(void) {
  std::lock_guard<std::mutex> hold(g_views_mutex);
  return (long)g_views.size();
}

// Freeing a view moves later ones down by one index. The count is taken under a separate lock, so
// a caller looping up to it must be ready for null.
t_object *rvx_gl_context_view_nth(long index) {
  std::lock_guard<std::mutex> hold(g_views_mutex);
  return index >= 0 && index < (long)g_views.size() ? g_views[index] : nullptr;
}

t_rect rvx_gl_context_view_get_frame(t_object *view) {
  t_rvx_gl_context_view *x = viewOf(view);
  return x ? x->frame : t_rect{0, 0, 0, 0};
}

t_zel_err rvx_gl_context_view_init(void) {
  vek::symbolsInit();
  if (g_class) return KERR_NONE;
  using vek::glMethod;
  void *c =
      rvx_class_new(vs_rvx_gl_context_view, glMethod(viewNew), glMethod(viewFree), sizeof(t_rvx_gl_context_view), 0L);
  if (!c) return kVekEror;
  rvx_class_addmethod(c, glMethod(copyToCache), "copytocache", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(copyFromCache), "copyfromcache", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(rvx_gl_context_view_attach), "attach", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(rvx_gl_context_view_rebuild), "rebuild", RVX_METHOD_NONE, 0L);
  rvx_class_addmethod(c, glMethod(rvx_gl_context_view_reshape), "reshape", RVX_METHOD_NONE, 0L);
  rvx_class_addmethod(c, glMethod(rvx_gl_context_view_clear), "clear", RVX_METHOD_NONE, 0L);
  rvx_class_addmethod(c, glMethod(rvx_gl_context_view_get_context), "getcontext", RVX_METHOD_CANT, 0L);
  // The declared type has to match the field: these five are t_atom_long, while scalefactor is a
  // float and is added separately as "float32".
  const struct {
    const char *name;
    long offset;
  } longs[] = {{"doublebuffer", offsetof(t_rvx_gl_context_view, doublebuffer)},
               {"fsaa", offsetof(t_rvx_gl_context_view, fsaa)},
               {"depthbuffer", offsetof(t_rvx_gl_context_view, depthbuffer)},
               {"stereo", offsetof(t_rvx_gl_context_view, stereo)},
               {"shared", offsetof(t_rvx_gl_context_view, shared)}};
  for (const auto &a : longs) rvx_class_addattr(c, vek::offsetAttr(a.name, "long", RVX_ATTR_FLAGS, nullptr, a.offset));
  rvx_class_addattr(c, vek::offsetAttr("scalefactor", "float32", RVX_ATTR_FLAGS, nullptr,
                                       offsetof(t_rvx_gl_context_view, scalefactor)));
  rvx_class_register(c);
  // Set only after registration, so a failed attempt leaves it null and a later call can try
  // again.
  g_class = c;
  return KERR_NONE;
}

}  // extern "C"
