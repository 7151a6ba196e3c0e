// What the engine window's files share: the "rvx_gl_window" record, its
// implementation object with the host patcher, and the steps each file
// builds (gl_window.cpp: class, attributes, geometry, flags;
// gl_window_impl.cpp: the patcher window, full screen, listening to the
// view; gl_window_input.cpp: key and mouse events).
#pragma once

#include "engine/core/gl_internal.h"

struct t_rvx_gl_window_impl {
  t_object ob;
  struct t_rvx_gl_window *window;
  t_object *patcher;
  // The "rvx.pwindow" box of the software path, or null.
  t_object *pwindow;
};

struct t_rvx_gl_window {
  t_object ob;
  t_object *owner;
  t_rvx_gl_window_impl *impl;
  // Messages the window lacks reach the view (the class's interface).
  t_object *view;
  t_atom_long rect[4];
  t_atom_long fsrect[4];
  t_atom_long winrect[4];
  t_symbol *title;
  long title_set;
  t_atom_long border, grow, fsmenubar, fullscreen, visible, floating, noaccel;
  long shown;
  // Hidden by "visible" 0: the patcher's rect is not its own until shown.
  long hidden;
  long restore_cache;
  t_rvx_gl_context_view_cache cache;
  t_atom_long pickray;
  // Unused storage behind the buffer attributes, which live on the view.
  t_atom_long buffers[5];
  // The native window the drawable lives in and its scale.
  double scalefactor;
};

namespace vek::window {

// The patcher's "rect" as x, y, width, height; false without a patcher.
bool patcherRect(t_rvx_gl_window *x, t_atom_long out[4]);
void setPatcherRect(t_rvx_gl_window *x, const t_atom_long r[4]);
// Sends the patcher "window" with the words.
void windowMessage(t_rvx_gl_window *x, const char *a, const char *b = nullptr);
t_object *firstView(t_rvx_gl_window *x);
void freePwindow(t_rvx_gl_window *x);
// Sizes the "rvx.pwindow" box, making it when absent.
void sizePwindow(t_rvx_gl_window *x);
void addInputMethods(void *c);
void addImplClass();
void *implClass();

}  // namespace vek::window

extern "C" {
t_zel_err rvx_gl_window_init(void);
t_rvx_gl_window *rvx_gl_window_new(long argc, t_atom *argv);
void rvx_gl_window_free(t_rvx_gl_window *x);
t_zel_err rvx_gl_window_create(t_rvx_gl_window *x);
t_zel_err rvx_gl_window_destroy(t_rvx_gl_window *x);
t_zel_err rvx_gl_window_do_recreate(t_rvx_gl_window *x);
t_zel_err rvx_gl_window_finish_rebuild(t_rvx_gl_window *x);
t_zel_err rvx_gl_window_update_rect(t_rvx_gl_window *x, long flags);

t_zel_err rvx_gl_window_impl_create(t_rvx_gl_window *x);
t_zel_err rvx_gl_window_impl_create_window(t_rvx_gl_window *x);
t_zel_err rvx_gl_window_impl_setvisible(t_rvx_gl_window *x, long flag);
t_zel_err rvx_gl_window_impl_fullscreen(t_rvx_gl_window *x);
t_zel_err rvx_gl_window_impl_fullscreen_handleflags(t_rvx_gl_window *x);
t_zel_err rvx_gl_window_impl_resize_notify(t_rvx_gl_window *x, t_object *sender, t_object *attr);
t_zel_err rvx_gl_window_impl_remove(t_rvx_gl_window *x);
t_zel_err rvx_window_listentoview(t_rvx_gl_window *x);
// Modifier bits of the host turned into the engine handlers' bits.
long rvx_gl_window_convert_modifiers(long host);
}
