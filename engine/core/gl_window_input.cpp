// The engine window's input: the patcher view's key delegate and mouse
// listener calls become the owner's "handle_key", "handle_mouse" and
// "handle_mousewheel", with the host's modifier bits turned into the
// handlers' own.
#include "engine/core/gl_symbols.h"
#include "engine/core/gl_window_internal.h"
#include "zel/keycodes.h"

namespace {

// The owner's handler, or null when it has none.
method handler(t_rvx_gl_window *x, const char *name) {
  if (!x->owner) return nullptr;
  method m = object_getmethod(x->owner, gensym(name));
  if (!m || m == vek::glMethod(rvx_method_false)) return nullptr;
  return m;
}

// Returns 1 when the owner has a handle_key method and 0 otherwise, whatever the handler itself
// does, since its result is not read. The host passes code, modifiers, character, while the
// handler takes code, character, modifiers, so the last two change places here.
long sendKey(t_rvx_gl_window *x, const char *selector, long down, long code, long mods, long character) {
  if (method f = handler(x, "handle_key")) {
    vek::invoke<void>(f, x->owner, gensym(selector), down, code, character, rvx_gl_window_convert_modifiers(mods));
    return 1;
  }
  return 0;
}

long windowKey(t_rvx_gl_window *x, t_object *, long code, long mods, long character) {
  return sendKey(x, "keydown", 1, code, mods, character);
}
long windowKeyup(t_rvx_gl_window *x, t_object *, long code, long mods, long character) {
  return sendKey(x, "keyup", 0, code, mods, character);
}

// Cuts the pointer position toward zero to whole numbers, so 12.8 arrives as 12. Without a handler
// the event is dropped silently.
void sendMouse(t_rvx_gl_window *x, const char *selector, long flag, t_pt p, long mods) {
  if (method f = handler(x, "handle_mouse"))
    vek::invoke<void>(f, x->owner, gensym(selector), flag, (long)p.x, (long)p.y, rvx_gl_window_convert_modifiers(mods));
}

void windowMousemove(t_rvx_gl_window *x, t_object *, t_pt p, long mods) { sendMouse(x, "mouseidle", 0, p, mods); }
void windowMouseenter(t_rvx_gl_window *x, t_object *, t_pt p, long mods) { sendMouse(x, "mouseidleout", 0, p, mods); }
void windowMouseleave(t_rvx_gl_window *x, t_object *, t_pt p, long mods) { sendMouse(x, "mouseidleout", 0, p, mods); }
void windowMousedown(t_rvx_gl_window *x, t_object *, t_pt p, long mods) { sendMouse(x, "mouse", 1, p, mods); }
// A drag is sent just like a press, as "mouse" with flag 1, so the owner sees a run of 1s while
// the button is held and a 0 on release.
void windowMousedrag(t_rvx_gl_window *x, t_object *, t_pt p, long mods) { sendMouse(x, "mouse", 1, p, mods); }
void windowMouseup(t_rvx_gl_window *x, t_object *, t_pt p, long mods) { sendMouse(x, "mouse", 0, p, mods); }

void windowMousewheel(t_rvx_gl_window *x, t_object *, t_pt p, long mods, double dx, double dy) {
  // The deltas follow the modifiers and stay doubles, so fractional scrolling is kept. The 0L
  // fills the place that the button flag has in handle_mouse.
  if (method f = handler(x, "handle_mousewheel"))
    vek::invoke<void>(f, x->owner, vs_mousewheel, 0L, (long)p.x, (long)p.y, rvx_gl_window_convert_modifiers(mods), dx,
                      dy);
}

}  // namespace

namespace vek::window {

// The window class needs these methods for listentoview to have any effect, as the view calls them
// by name on its key delegate and mouse listener. They are registered as RVX_METHOD_CANT because
// their arguments are raw C values, not atoms.
void addInputMethods(void *c) {
  using vek::glMethod;
  rvx_class_addmethod(c, glMethod(windowKey), "key", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(windowKeyup), "keyup", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(windowMousemove), "mousemove", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(windowMouseenter), "mouseenter", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(windowMousedown), "mousedown", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(windowMouseleave), "mouseleave", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(windowMousedrag), "mousedrag", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(windowMouseup), "mouseup", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(windowMousewheel), "mousewheel", RVX_METHOD_CANT, 0L);
}

}  // namespace vek::window

// Command, shift and option keep their host bits, control becomes 16 and the back button becomes
// 4. Shift with control therefore gives the shift bit plus 16. Other host bits are dropped, so
// handlers don't see them.
extern "C" long rvx_gl_window_convert_modifiers(long host) {
  long out = host & (ZEL_MODIFIER_COMMAND | ZEL_MODIFIER_SHIFT | ZEL_MODIFIER_OPTION);
  if (host & ZEL_MODIFIER_CONTROL) out |= 16;
  if (host & ZEL_MODIFIER_BACKBUTTON) out |= 4;
  return out;
}
