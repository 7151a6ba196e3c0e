// The engine window "rvx_window", registered under its name. Until the
// engine windows bring its on-screen window and the interface of
// "rvx_gl_window", "make" builds an off-screen context of its frame's size,
// which render objects and the info object reach by that name.
#include "engine/core/gl_internal.h"

namespace {

// The frame a window opens at.
constexpr t_atom_long kDefaultFrame[4] = {0, 0, 320, 240};

struct t_rvx_window {
  t_object ob;
  t_symbol *name;
  long flag;
  t_rvx_gl_context *ctx;
  t_atom_long rect[4];
};

void *g_class = nullptr;

void closeContext(t_rvx_window *x) {
  if (!x->ctx) return;
  object_notify(x, gensym("dest_closing"), nullptr);
  rvx_gl_destroy_context(x->ctx);
  x->ctx = nullptr;
}

void *windowNew(t_symbol *name, long flag) {
  auto *x = static_cast<t_rvx_window *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  x->name = name && name->s_name[0] ? name : rvx_symbol_unique();
  x->flag = flag;
  x->ctx = nullptr;
  for (int i = 0; i < 4; ++i) x->rect[i] = kDefaultFrame[i];
  // Another window holding the name answers in its place.
  return rvx_object_register(x, x->name);
}

void windowFree(t_rvx_window *x) { closeContext(x); }

t_zel_err windowMake(t_rvx_window *x) {
  closeContext(x);
  const long width = x->rect[2] > 0 ? x->rect[2] : kDefaultFrame[2];
  const long height = x->rect[3] > 0 ? x->rect[3] : kDefaultFrame[3];
  x->ctx = rvx_gl_create_context(&x->ob, RVX_GL_CONTEXT_ONSCREEN, nullptr, width, height, 0);
  return x->ctx ? kVekNone : kVekEror;
}

void *windowGetcontext(t_rvx_window *x) { return x->ctx; }

t_zel_err windowMakeCurrent(t_rvx_window *x) {
  if (!x->ctx) return kVekInob;
  rvx_gl_set_context(x->ctx);
  return KERR_NONE;
}

}  // namespace

extern "C" t_zel_err rvx_window_init(void) {
  if (g_class) return KERR_NONE;
  using vek::glMethod;
  void *c = rvx_class_new(gensym("rvx_window"), glMethod(windowNew), glMethod(windowFree), sizeof(t_rvx_window),
                          (long)RVX_METHOD_CANT, 0L);
  if (!c) return kVekEror;
  rvx_class_addmethod(c, glMethod(windowMake), "make", RVX_METHOD_NONE, 0L);
  rvx_class_addmethod(c, glMethod(windowGetcontext), "getcontext", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(windowMakeCurrent), "make_current", RVX_METHOD_NONE, 0L);
  rvx_class_addattr(c, vek::arrayAttr("rect", "long", 4, offsetof(t_rvx_window, rect)));
  rvx_class_register(c);
  g_class = c;
  return KERR_NONE;
}
