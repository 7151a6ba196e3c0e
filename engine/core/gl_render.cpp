// The render object "rvx_gl_render": finds its context by name (a
// registered "rvx_window", or a registered matrix, for which it makes an
// off-screen context of the matrix's size that reads back into it), makes
// it current, erases it to its colour, has its scene graph draw, and swaps.
// Its clients hear "swap" after each frame and "dest_closing" before its
// context goes.
//
// With "drawthread" on, its draws are recorded into a frame that the
// engine's draw thread clears, replays and swaps; the swap returns once
// the thread has presented it, so geometries may change freely between
// frames. Its context is current on this thread only between its erase or
// draw and its swap, never while the thread holds it.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>

#include "engine/core/gl_context_thread_internal.h"
#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"

namespace {

struct t_rvx_gl_render {
  t_object ob;
  t_rvx_ob3d *ob3d;
  t_symbol *name;
  float erase_color[4];
  // The context made for a matrix (owned), and that matrix.
  t_rvx_gl_context *own;
  t_object *matrix;
  // The window whose context it draws into (not owned).
  t_object *window;
  // What only its scene graph asks: no patcher-map entry when set, the
  // video step's switch, and the world node whose scene it reports.
  char hide_implicit;
  char automatic_video;
  t_object *world_node;
  t_atom_long drawthread;
  // Made by the first threaded draw.
  t_rvx_gl_thread_link *link;
  // The last scene description it answered (owned, registered).
  t_dictionary *scene_dict;
};

void *g_class = nullptr;
t_symbol *s_rvx_window, *s_rvx_matrix, *s_getcontext, *s_swap, *s_dest_closing, *s_free;

void closeOwn(t_rvx_gl_render *x) {
  if (!x->own) return;
  object_notify(x, s_dest_closing, nullptr);
  rvx_gl_destroy_context(x->own);
  x->own = nullptr;
  if (x->matrix) object_detach_byptr(x, x->matrix);
  x->matrix = nullptr;
}

void leaveWindow(t_rvx_gl_render *x) {
  if (x->window) object_detach_byptr(x, x->window);
  x->window = nullptr;
}

// Depth bits of the context a matrix destination is drawn in.
constexpr long kMatrixDepthBits = 24;

void matrixSize(t_object *matrix, long *width, long *height) {
  t_rvx_matrix_info info;
  object_method(matrix, _rvx_sym_getinfo, &info);
  *width = info.dim[0];
  *height = info.dimcount > 1 ? info.dim[1] : 1;
}

t_rvx_gl_context *matrixContext(t_rvx_gl_render *x, t_object *matrix) {
  long width = 0, height = 0;
  matrixSize(matrix, &width, &height);
  if (x->own && x->matrix != matrix) closeOwn(x);
  if (!x->own) {
    // The default format leaves depth to the server, which may offer a
    // configuration without one; then the far side of a shape shows
    // through its near side.
    t_rvx_gl_pixelformat *format = rvx_gl_pixelformat_new();
    if (!format) return nullptr;
    format->slot[9] = kMatrixDepthBits;
    x->own = rvx_gl_create_context(matrix, RVX_GL_CONTEXT_OFFSCREEN_MATRIX, format, width, height, 0);
    rvx_gl_pixelformat_free(format);
    x->matrix = x->own ? matrix : nullptr;
    if (x->own) object_attach_byptr_register(x, matrix, vs_nobox);
    return x->own;
  }
  int w = 0, h = 0;
  vek::glplatform::size(x->own->context, &w, &h);
  if (w != width || h != height) rvx_gl_update_context(x->own, 0, 0, width, height);
  return x->own;
}

// The context of the name: the window's, or one of the matrix's size.
t_rvx_gl_context *contextOf(t_rvx_gl_render *x) {
  auto *target = static_cast<t_object *>(rvx_object_findregistered(x->name));
  t_symbol *cls = target ? rvx_object_classname(target) : nullptr;
  if (cls == s_rvx_matrix) {
    leaveWindow(x);
    return matrixContext(x, target);
  }
  if (x->own) closeOwn(x);
  if (cls != s_rvx_window) return nullptr;
  if (x->window != target) {
    leaveWindow(x);
    x->window = target;
    object_attach_byptr_register(x, target, vs_nobox);
  }
  return static_cast<t_rvx_gl_context *>(object_method(target, s_getcontext));
}

t_rvx_gl_scenegraph *sceneOf(t_rvx_gl_render *x) {
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph(x->name);
  if (sg && sg->owner != &x->ob) rvx_gl_scenegraph_prepare(sg, &x->ob, x->name);
  return sg;
}

void *renderNew(t_symbol *name) {
  auto *x = static_cast<t_rvx_gl_render *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  x->name = name ? name : vs_empty;
  x->erase_color[0] = x->erase_color[1] = x->erase_color[2] = 0;
  x->erase_color[3] = 1;
  x->own = nullptr;
  x->matrix = nullptr;
  x->window = nullptr;
  x->hide_implicit = 0;
  x->automatic_video = 1;
  x->world_node = nullptr;
  x->drawthread = 0;
  x->link = nullptr;
  x->scene_dict = nullptr;
  x->ob3d = nullptr;
  rvx_ob3d_new(&x->ob, x->name);
  // Its own scene is the one of its name (it is never a client there).
  if (x->ob3d) x->ob3d->drawto[0] = x->name;
  return x;
}

// The thread leaves the render object and lets go of its context.
void closeThreaded(t_rvx_gl_render *x) {
  if (x->link) vek::drawthread::linkClose(x->link);
}

void renderFree(t_rvx_gl_render *x) {
  if (x->link) {
    vek::drawthread::linkFree(x->link);
    x->link = nullptr;
  }
  // The scene graph closes while the context is still there, after the
  // draw thread has let it go.
  if (t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph_if_exists(x->name))
    if (sg->owner == &x->ob) rvx_gl_scenegraph_close(sg);
  if (x->own) {
    closeOwn(x);
  } else if (x->window) {
    object_notify(x, s_dest_closing, nullptr);
  }
  leaveWindow(x);
  if (x->scene_dict) object_free(x->scene_dict);
  x->scene_dict = nullptr;
  rvx_ob3d_free(&x->ob);
}

t_zel_err renderSetup(t_rvx_gl_render *x) {
  t_rvx_gl_context *ctx = contextOf(x);
  if (!ctx) return kVekInob;
  rvx_gl_set_context(ctx);
  return rvx_gl_get_context() == ctx ? kVekNone : kVekEror;
}

void frameSize(t_atom_long *dim) {
  t_rvx_gl_context *ctx = rvx_gl_get_context();
  int w = 0, h = 0;
  if (ctx) vek::glplatform::size(ctx->context, &w, &h);
  dim[0] = w;
  dim[1] = h;
}

// Set-up without erasing, then the scene graph's draw, with the layer
// filter when one is given.
t_zel_err drawScene(t_rvx_gl_render *x, long layer_flag, long layer) {
  t_atom_long dim[2];
  frameSize(dim);
  t_rvx_gl_scenegraph *sg = sceneOf(x);
  if (!sg) return kVekEror;
  rvx_gl_scenegraph_setup(sg, &x->ob, dim, 0);
  return rvx_gl_scenegraph_draw(sg, &x->ob, x->name, dim, layer_flag, layer);
}

// Begins or goes on with the frame being recorded: waits until the thread
// has let go of the context and takes it here. An erase sets the scene
// graph up for erasing (the thread clears with the frame's colour); a draw
// records the scene's draws. False when the thread cannot be had (the work
// then happens here).
bool threadedFrame(t_rvx_gl_render *x, bool erasing, long layer_flag, long layer, t_zel_err *result) {
  namespace dt = vek::drawthread;
  if (!x->drawthread) {
    if (x->link) dt::linkClose(x->link);
    return false;
  }
  if (!x->link) x->link = dt::linkNew(&x->ob);
  if (!x->link) return false;
  if (!dt::listed(x->link) && rvx_gl_context_thread_addcontext(x->link) != kVekNone) return false;
  dt::waitIdle(x->link);
  if (!x->link->building) {
    x->link->building = rvx_gl_thread_frame_get();
    if (!x->link->building) {
      rvx_gl_object_error(&x->ob, "rvx_gl_render: no free thread frame");
      return false;
    }
    std::copy(x->erase_color, x->erase_color + 4, x->link->building->clear);
  }
  if (erasing) std::copy(x->erase_color, x->erase_color + 4, x->link->building->clear);
  // Without a context the unthreaded path answers why.
  if (renderSetup(x) != kVekNone) return false;
  if (erasing) {
    t_atom_long dim[2];
    frameSize(dim);
    if (t_rvx_gl_scenegraph *sg = sceneOf(x)) rvx_gl_scenegraph_setup(sg, &x->ob, dim, 1);
    *result = kVekNone;
    return true;
  }
  dt::setRecording(x->link->building);
  *result = drawScene(x, layer_flag, layer);
  dt::setRecording(nullptr);
  return true;
}

t_zel_err renderErase(t_rvx_gl_render *x) {
  t_zel_err threaded = kVekNone;
  if (threadedFrame(x, true, 0, 0, &threaded)) return threaded;
  t_zel_err err = renderSetup(x);
  if (err != KERR_NONE) return err;
  t_atom_long dim[2];
  frameSize(dim);
  if (t_rvx_gl_scenegraph *sg = sceneOf(x)) rvx_gl_scenegraph_setup(sg, &x->ob, dim, 1);
  glClearColor(x->erase_color[0], x->erase_color[1], x->erase_color[2], x->erase_color[3]);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  rvx_gl_object_report_error(&x->ob, "rvx_gl_render: erase");
  return KERR_NONE;
}

t_zel_err renderDraw(t_rvx_gl_render *x) {
  t_zel_err threaded = kVekNone;
  if (threadedFrame(x, false, 0, 0, &threaded)) return threaded;
  t_zel_err err = renderSetup(x);
  if (err != KERR_NONE) return err;
  return drawScene(x, 0, 0);
}

// "drawclients" with a layer draws only that layer's clients.
t_zel_err renderDrawclients(t_rvx_gl_render *x, t_symbol *, long count, t_atom *atoms) {
  const bool filtered = count > 0 && atoms && (atom_gettype(atoms) == atomtype_long || atom_gettype(atoms) == atomtype_float);
  const long layer = filtered ? (long)atom_getlong(atoms) : 0;
  t_zel_err threaded = kVekNone;
  if (threadedFrame(x, false, filtered ? 1 : 0, layer, &threaded)) return threaded;
  t_zel_err err = renderSetup(x);
  if (err != KERR_NONE) return err;
  return drawScene(x, filtered ? 1 : 0, layer);
}

t_zel_err renderUpdateclients(t_rvx_gl_render *x) {
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph_if_exists(x->name);
  return sg ? rvx_gl_scenegraph_update(sg, &x->ob) : KERR_NONE;
}

void *renderGetworldnode(t_rvx_gl_render *x) { return x->world_node; }
void *renderSetworldnode(t_rvx_gl_render *x, t_object *node) {
  x->world_node = node;
  return nullptr;
}

// The description of its context's scene, never making one.
void *renderSceneDict(t_rvx_gl_render *x, long count, t_atom *atoms, t_atom *result) {
  return vek::scene::answerSceneDict(&x->scene_dict, rvx_gl_scenegraph_getscenegraph_if_exists(x->name), count, atoms,
                                     result);
}
t_zel_err renderSceneDictTyped(t_rvx_gl_render *x, t_symbol *, long count, t_atom *atoms, t_atom *result) {
  if (!renderSceneDict(x, count, atoms, result) && result) atom_setlong(result, 0);
  return KERR_NONE;
}

t_zel_err renderSwap(t_rvx_gl_render *x) {
  t_rvx_gl_context *ctx = contextOf(x);
  if (!ctx) return kVekInob;
  if (x->link && x->link->building) {
    t_rvx_gl_thread_frame *frame = x->link->building;
    x->link->building = nullptr;
    // The thread makes it current there.
    vek::glplatform::makeCurrent(nullptr);
    vek::drawthread::submit(x->link, frame, ctx);
    vek::drawthread::waitIdle(x->link);
    object_notify(x, s_swap, ctx);
    return kVekNone;
  }
  if (!rvx_gl_context_swap_buffers(ctx)) return kVekInob;
  object_notify(x, s_swap, ctx);
  return kVekNone;
}

t_zel_err renderDrawswap(t_rvx_gl_render *x) {
  t_zel_err err = renderDraw(x);
  return err != KERR_NONE ? err : renderSwap(x);
}

void *renderGetcontext(t_rvx_gl_render *x) { return contextOf(x); }

void *renderGetcontextview(t_rvx_gl_render *x) {
  return x->window ? object_method(x->window, vs_getcontextview) : nullptr;
}

// The context's object going: clients hear "dest_closing" first.
// A mouse event of the window: the context view keeps it as its record,
// and the scene graph dispatches it to its mouse clients.
void renderMouse(t_rvx_gl_render *x, void *data) {
  static t_symbol *s_mouse = vs_mouse, *s_mouseidle = vs_mouseidle, *s_aa = vs_atomarray;
  if (!data || object_classname(data) != s_aa) return;
  long n = 0;
  t_atom *av = nullptr;
  atomarray_getatoms(static_cast<t_atomarray *>(data), &n, &av);
  if (n < 5 || atom_gettype(av) != atomtype_sym) return;
  t_symbol *message = atom_getsym(av);
  if (message != s_mouse && message != s_mouseidle) return;
  auto *view = static_cast<t_object *>(renderGetcontextview(x));
  t_rvx_gl_mouse_record *mouse = rvx_gl_context_view_set_mouse(
      view, message, (long)atom_getlong(av + 1), (long)atom_getlong(av + 2), (long)atom_getlong(av + 3),
      (long)atom_getlong(av + 4));
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph_if_exists(x->name);
  if (mouse && sg && sg->owner == &x->ob) rvx_gl_scenegraph_do_ui(sg, mouse, nullptr);
}

t_zel_err renderNotify(t_rvx_gl_render *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == vs_handle_mouse && sender == x->window && x->window) {
    renderMouse(x, data);
    return KERR_NONE;
  }
  // A rebuild of the window's context: the thread must let go of it first.
  if ((msg == vs_block || msg == s_dest_closing || msg == s_free) && sender == x->window) closeThreaded(x);
  if (msg != s_free && msg != s_dest_closing) return KERR_NONE;
  if (sender == x->matrix && x->own) {
    closeOwn(x);
  } else if (sender == x->window && x->window) {
    object_notify(x, s_dest_closing, nullptr);
    leaveWindow(x);
  }
  return KERR_NONE;
}

}  // namespace

extern "C" t_zel_err rvx_gl_render_init(void) {
  vek::symbolsInit();
  if (g_class) return KERR_NONE;
  s_rvx_window = vs_rvx_window;
  s_rvx_matrix = vs_rvx_matrix;
  s_getcontext = vs_getcontext;
  s_swap = vs_swap;
  s_dest_closing = vs_dest_closing;
  s_free = vs_free;
  using vek::glMethod;
  void *c = rvx_class_new(vs_rvx_gl_render, glMethod(renderNew), glMethod(renderFree), sizeof(t_rvx_gl_render),
                          (long)RVX_METHOD_CANT, 0L);
  if (!c) return kVekEror;
  // Its own methods come after the shared ones and replace "draw".
  rvx_ob3d_setup(c, offsetof(t_rvx_gl_render, ob3d), OB3D_RENDERER | OB3D_ADD_CAMERA | OB3D_ADD_LIGHTS);
  rvx_class_addmethod(c, glMethod(renderSetup), "setup", RVX_METHOD_NONE, 0L);
  rvx_class_addmethod(c, glMethod(renderErase), "erase", RVX_METHOD_NONE, 0L);
  rvx_class_addmethod(c, glMethod(renderDraw), "draw", RVX_METHOD_NONE, 0L);
  rvx_class_addmethod(c, glMethod(renderSwap), "swap", RVX_METHOD_NONE, 0L);
  rvx_class_addmethod(c, glMethod(renderDrawswap), "drawswap", RVX_METHOD_NONE, 0L);
  rvx_class_addmethod(c, glMethod(renderGetcontext), "getcontext", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(renderGetcontextview), "getcontextview", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(renderNotify), "notify", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(renderDrawclients), "drawclients", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(renderUpdateclients), "updateclients", RVX_METHOD_NONE, 0L);
  rvx_class_addmethod(c, glMethod(renderGetworldnode), "getworldnode", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(renderSetworldnode), "setworldnode", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(renderSceneDict), "getscene_dict", RVX_METHOD_CANT, 0L);
  rvx_class_addtypedwrapper(c, glMethod(renderSceneDictTyped), "getscene_dict", RVX_METHOD_GIMMEBACK, 0L);
  rvx_class_addattr(c, vek::arrayAttr("erase_color", "float32", 4, offsetof(t_rvx_gl_render, erase_color)));
  // Hidden (0x100 goes to the framework: not shown, not saved).
  rvx_class_addattr(c, vek::offsetAttr("hide_implicit", "char", RVX_ATTR_FLAGS | 0x100, nullptr,
                                       offsetof(t_rvx_gl_render, hide_implicit)));
  rvx_class_addattr(c, vek::offsetAttr("automatic_video", "char", RVX_ATTR_FLAGS | 0x100, nullptr,
                                       offsetof(t_rvx_gl_render, automatic_video)));
  rvx_class_addattr(c, vek::offsetAttr("drawthread", "long", RVX_ATTR_FLAGS, nullptr,
                                       offsetof(t_rvx_gl_render, drawthread)));
  rvx_class_register(c);
  g_class = c;
  return KERR_NONE;
}
