// "rvx_pwindow": the software window of the "noaccel" path, registered
// under its name. It owns a context view (and takes its interface) whose
// context is off-screen, of the window's "size", since its frames are shown
// by a box rather than by a native drawable.
#include <algorithm>

#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"

namespace {

void *g_class = nullptr;

struct t_rvx_pwindow {
  t_object ob;
  t_object *view;
  t_symbol *name;
  t_atom_long size[2];
};

void *pwindowNew(t_symbol *name) {
  auto *x = static_cast<t_rvx_pwindow *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  x->name = name && name->s_name[0] ? name : rvx_symbol_unique();
  x->size[0] = 320;
  x->size[1] = 240;
  x->view = rvx_gl_context_view_new();
  if (!x->view) {
    rvx_object_free(x);
    return nullptr;
  }
  return rvx_object_register(x, x->name);
}

void pwindowFree(t_rvx_pwindow *x) {
  if (!x->view) return;
  rvx_gl_context_view_destroy(x->view);
  object_free(x->view);
  x->view = nullptr;
}

t_zel_err pwindowMake(t_rvx_pwindow *x) {
  if (!x->view) return kVekOmem;
  const t_rect frame = {0, 0, (double)std::max<t_atom_long>(1, x->size[0]),
                        (double)std::max<t_atom_long>(1, x->size[1])};
  rvx_gl_context_view_set_frame(x->view, &frame);
  return rvx_gl_context_view_attach(x->view, &x->ob);
}

void *pwindowGetcontext(t_rvx_pwindow *x) { return x->view ? rvx_gl_context_view_get_context(x->view) : nullptr; }
void *pwindowGetcontextview(t_rvx_pwindow *x) { return x->view; }

}  // namespace

extern "C" t_zel_err rvx_pwindow_init(void) {
  vek::symbolsInit();
  if (g_class) return KERR_NONE;
  if (rvx_gl_context_view_init() != KERR_NONE) return kVekEror;
  using vek::glMethod;
  void *c = rvx_class_new(vs_rvx_pwindow, glMethod(pwindowNew), glMethod(pwindowFree), sizeof(t_rvx_pwindow),
                          (long)RVX_METHOD_CANT, 0L);
  if (!c) return kVekEror;
  rvx_class_addmethod(c, glMethod(pwindowMake), "make", RVX_METHOD_NONE, 0L);
  rvx_class_addmethod(c, glMethod(pwindowGetcontext), "getcontext", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(pwindowGetcontextview), "getcontextview", RVX_METHOD_CANT, 0L);
  rvx_class_addattr(c, vek::arrayAttr("size", "long", 2, offsetof(t_rvx_pwindow, size)));
  rvx_class_addinterface(c, vs_rvx_gl_context_view, offsetof(t_rvx_pwindow, view), 0);
  rvx_class_register(c);
  g_class = c;
  return KERR_NONE;
}
