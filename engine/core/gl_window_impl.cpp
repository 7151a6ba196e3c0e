// The engine window's host side ("rvx_gl_window_impl"): the locked, black
// patcher without toolbars that the window shows, its window flags, full
// screen, visibility, the "rvx.pwindow" box of the software path, and the
// window listening to the patcher's first view.
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/gl_symbols.h"
#include "engine/core/gl_window_internal.h"
#include "zel/jpatcher_script.h"

namespace vw = vek::window;

namespace {

// Builds a patcher from a dictionary, keeps it in x->impl->patcher and reaches it through
// patcherOf, so the helpers do nothing while there is none. Creation picks the rectangle, shows
// the patcher, sends the window flags and then hooks up the view; visibility and full screen calls
// work on that same patcher afterwards. Three rectangles carry the state as x, y, width, height:
// rect is the current one, winrect the windowed one and fsrect the full screen one. Changes made
// on the host side come back through the resize notification, which updates rect and resizes the
// drawing surface.
void *g_impl_class = nullptr;

t_object *patcherOf(t_rvx_gl_window *x) { return x && x->impl ? x->impl->patcher : nullptr; }

// Called by the window's patcher view with (command, handled flag), as
// every owner of a view is. The flag stays clear: the view's own enabler
// answers for every command.
long implUpdatecommand(t_rvx_gl_window_impl *, t_symbol *, t_atom_long *) { return 0; }

const t_atom_long *createRect(t_rvx_gl_window *x) { return x->fullscreen ? x->fsrect : x->winrect; }

// Attaches the window to an object, registering the object under a unique
// name in "nobox" first when it has none.
void attachTo(t_rvx_gl_window *x, t_object *target) { object_attach_byptr_register(x, target, vs_nobox); }

}  // namespace

namespace vek::window {

void *implClass() { return g_impl_class; }

// Registers the class once: a second call returns at the guard. The pointer is stored only after
// registration, so implClass() gives null until the class is usable and stays null if class
// creation fails.
void addImplClass() {
  if (g_impl_class) return;
  void *c = rvx_class_new(vs_rvx_gl_window_impl, nullptr, nullptr, sizeof(t_rvx_gl_window_impl), 0L);
  if (!c) return;
  rvx_class_addmethod(c, vek::glMethod(implUpdatecommand), "updatecommand", RVX_METHOD_CANT, 0L);
  rvx_class_register(c);
  g_impl_class = c;
}

// Reads the patcher's rectangle as doubles and cuts each toward zero, so 100.7 becomes 100. On
// false, out is left untouched, so callers must test the result before using it.
bool patcherRect(t_rvx_gl_window *x, t_atom_long out[4]) {
  t_object *p = patcherOf(x);
  if (!p) return false;
  double r[4] = {0, 0, 1, 1};
  if (object_attr_getdouble_array(p, vs_rect, 4, r) < 4) return false;
  for (int i = 0; i < 4; ++i) out[i] = (t_atom_long)r[i];
  return true;
}

void setPatcherRect(t_rvx_gl_window *x, const t_atom_long r[4]) {
  t_object *p = patcherOf(x);
  if (!p) return;
  t_atom a[4];
  for (int i = 0; i < 4; ++i) atom_setfloat(a + i, (double)r[i]);
  object_attr_setvalueof(p, vs_rect, 4, a);
}

void windowMessage(t_rvx_gl_window *x, const char *a, const char *b) {
  t_object *p = patcherOf(x);
  if (!p) return;
  t_atom words[2];
  atom_setsym(words, gensym(a));
  if (b) atom_setsym(words + 1, gensym(b));
  // Straight to the patcher's window when it has one: the patcher's own
  // "window" holds words back until its view exists.
  t_object *view = jpatcher_get_firstview(p);
  // A view may exist without a native window, in which case getwind gives null and the message
  // goes to the patcher instead. With b null only one word is sent, as for "exec".
  auto *wind = view ? static_cast<t_object *>(object_method(view, vs_getwind)) : nullptr;
  object_method_typed(wind ? wind : p, vs_window, b ? 2 : 1, words, nullptr);
}

t_object *firstView(t_rvx_gl_window *x) {
  t_object *p = patcherOf(x);
  return p ? jpatcher_get_firstview(p) : nullptr;
}

void freePwindow(t_rvx_gl_window *x) {
  if (!x->impl || !x->impl->pwindow) return;
  t_object *box = x->impl->pwindow;
  // The pointer is cleared before the box is deleted, so nothing that runs during deletion can
  // find it through x->impl. The patcher deletes its own box; a direct free is used only when the
  // patcher is gone.
  x->impl->pwindow = nullptr;
  if (t_object *p = patcherOf(x))
    object_method(p, vs_deleteobj, box);
  else
    object_free(box);
}

// Creates the box on the first call and only resizes it on later ones, so there is one box per
// window. Only width and height are used, from fsrect in full screen and from rect otherwise.
void sizePwindow(t_rvx_gl_window *x) {
  t_object *p = patcherOf(x);
  if (!p) return;
  const t_atom_long *r = x->fullscreen ? x->fsrect : x->rect;
  if (x->impl->pwindow) {
    if (t_object *ob = jbox_get_object(x->impl->pwindow)) {
      t_atom a[2];
      atom_setlong(a, r[2]);
      atom_setlong(a + 1, r[3]);
      object_attr_setvalueof(ob, vs_size, 2, a);
    }
    return;
  }
  x->impl->pwindow = newobject_sprintf(p, "@zelclass rvx.pwindow @size %ld %ld", (long)r[2], (long)r[3]);
  // A box may take "@size" as its own extent: the attribute is set as well.
  if (t_object *ob = x->impl->pwindow ? jbox_get_object(x->impl->pwindow) : nullptr) {
    t_atom a[2];
    atom_setlong(a, r[2]);
    atom_setlong(a + 1, r[3]);
    object_attr_setvalueof(ob, vs_size, 2, a);
  }
}

}  // namespace vek::window

extern "C" {

t_zel_err rvx_gl_window_impl_create(t_rvx_gl_window *x) {
  if (!x || !x->impl) return kVekInvp;
  if (x->fullscreen) {
    t_rect d = {0, 0, 0, 0};
    // The display is chosen by the window's top left corner. The size is held to at least 1, so a
    // zero width from the zeroed d still gives a usable rectangle.
    jmonitor_getdisplayrect_forpoint(0, &d, (double)x->rect[0], (double)x->rect[1]);
    x->fsrect[0] = (t_atom_long)d.x;
    x->fsrect[1] = (t_atom_long)d.y;
    x->fsrect[2] = std::max<t_atom_long>(1, (t_atom_long)d.width);
    x->fsrect[3] = std::max<t_atom_long>(1, (t_atom_long)d.height);
  }
  t_zel_err err = rvx_gl_window_impl_create_window(x);
  if (err != kVekNone) return err;
  // The box lives inside the patcher, so this has to follow the window's creation, and it relies
  // on fsrect having been filled above.
  if (x->noaccel) vw::sizePwindow(x);
  t_object *p = patcherOf(x);
  if (x->fullscreen && p) object_method(p, vs_fullscreen, (void *)1);
  // An invisible window is still created shown, because the flags need a native window, and is
  // hidden only as the last step.
  if (!x->visible)
    if (t_object *view = vw::firstView(x)) object_method(view, vs_invis);
  return kVekNone;
}

t_zel_err rvx_gl_window_impl_create_window(t_rvx_gl_window *x) {
  if (!x || !x->impl) return kVekInvp;
  const t_atom_long *r = createRect(x);
  // With a patcher already in place the call only moves it; flags, colors and listeners are not
  // set again.
  if (patcherOf(x)) {
    vw::setPatcherRect(x, r);
    return kVekNone;
  }
  t_symbol *name = nullptr;
  if (x->owner) name = rvx_object_findregisteredbyptr(x->owner);
  const char *title = name && name->s_name[0] ? name->s_name : "rvx_window";
  // The name goes in as one quoted word, whatever it holds.
  std::string quoted = "\"";
  for (const char *c = title; *c; ++c) {
    // Quotes and backslashes get a backslash in front, so a name like a"b goes in as "a\"b" and
    // cannot end the word early.
    if (*c == '"' || *c == '\\') quoted += '\\';
    quoted += *c;
  }
  quoted += '"';
  char text[256];
  std::snprintf(text, sizeof text,
                "@toolbarvisible 0 @statusbarvisible 0 @defrect %ld %ld %ld %ld @title %s @bgcolor %.6f %.6f %.6f "
                "%.6f @presentation 0 @toolbarid %s",
                (long)r[0], (long)r[1], (long)r[2], (long)r[3], quoted.c_str(), 0.0, 0.0, 0.0, 1.0, quoted.c_str());
  // The text is passed as an argument to "%s", so a percent sign in the owner's name is not read
  // as a format.
  t_dictionary *d = dictionary_sprintf("%s", text);
  if (!d) return -4;
  t_atom a;
  atom_setobj(&a, d);
  auto *p = static_cast<t_object *>(object_new_typed(vs_nobox, vs_jpatcher, 1, &a));
  // The dictionary is freed here whether or not the patcher was made, which covers the error
  // return below as well.
  object_free(d);
  if (!p) return -4;
  x->impl->patcher = p;
  t_atom black[4];
  for (int i = 0; i < 3; ++i) atom_setfloat(black + i, 0);
  atom_setfloat(black + 3, 1);
  object_attr_setvalueof(p, vs_bgcolor, 4, black);
  object_attr_setvalueof(p, vs_editing_bgcolor, 4, black);
  object_attr_setlong(p, vs_cansave, 0);
  object_attr_setlong(p, vs_locked, 1);
  object_attr_setlong(p, vs_noedit, 1);
  object_attr_setlong(p, vs_enablehscroll, 0);
  object_attr_setlong(p, vs_enablevscroll, 0);
  attachTo(x, p);
  // The host makes the native window when the patcher is first shown, and
  // window flags reach only an existing one: show first, then flag.
  object_method(p, vs_vis);
  x->shown = 1;
  vw::windowMessage(x, "flags", "noclose");
  vw::windowMessage(x, "flags", "nomenu");
  // In full screen the float, title and grow flags are left alone; the "exec" below closes the
  // batch in both cases.
  if (!x->fullscreen) {
    vw::windowMessage(x, "flags", x->floating ? "float" : "nofloat");
    vw::windowMessage(x, "flags", x->border ? "title" : "notitle");
    vw::windowMessage(x, "flags", x->grow ? "grow" : "nogrow");
  }
  vw::windowMessage(x, "exec");
  vw::setPatcherRect(x, r);
  rvx_window_listentoview(x);
  return kVekNone;
}

t_zel_err rvx_gl_window_impl_setvisible(t_rvx_gl_window *x, long flag) {
  if (!x || !x->impl) return kVekInvp;
  t_object *p = patcherOf(x);
  if (!p) return kVekInob;
  if (!flag) {
    if (t_object *view = vw::firstView(x)) object_method(view, vs_invis);
    return kVekNone;
  }
  object_method(p, vs_vis);
  // Must run before hidden is cleared, since hidden selects the rectangle: winrect when it is set,
  // rect when the window was merely invisible. A window never shown before keeps the patcher's own
  // rectangle.
  if (x->shown) vw::setPatcherRect(x, x->hidden ? x->winrect : x->rect);
  x->hidden = 0;
  rvx_window_listentoview(x);
  x->shown = 1;
  return kVekNone;
}

// Expects x->fullscreen to hold the new state already. Going in, the windowed rectangle is saved
// first, because afterwards the patcher reports the full screen one, which goes to fsrect. Coming
// out, full screen ends before winrect is put back.
t_zel_err rvx_gl_window_impl_fullscreen(t_rvx_gl_window *x) {
  t_object *p = patcherOf(x);
  if (!p) return kVekInob;
  if (x->fullscreen) {
    t_atom_long r[4];
    if (vw::patcherRect(x, r)) {
      std::copy(r, r + 4, x->winrect);
      std::copy(r, r + 4, x->rect);
    }
    rvx_gl_window_impl_fullscreen_handleflags(x);
    object_method(p, vs_fullscreen, (void *)1);
    if (vw::patcherRect(x, r)) std::copy(r, r + 4, x->fsrect);
  } else {
    object_method(p, vs_fullscreen, (void *)0);
    vw::setPatcherRect(x, x->winrect);
    if (!rvx_gl_cocoa_DHSS_enabled()) rvx_gl_window_impl_fullscreen_handleflags(x);
  }
  return rvx_gl_window_update_rect(x, 2);
}

// Sends only the flags in which the window differs from a floatless, titled, growable one. With
// floating 0, border 0 and grow 1, entering sends "title" and "exec", and leaving sends "notitle"
// and "exec". A window with no differences sends nothing, not even "exec".
t_zel_err rvx_gl_window_impl_fullscreen_handleflags(t_rvx_gl_window *x) {
  if (!patcherOf(x)) return kVekInob;
  const bool fs = x->fullscreen != 0;
  bool sent = false;
  if (x->floating) {
    vw::windowMessage(x, "flags", fs ? "nofloat" : "float");
    sent = true;
  }
  if (!x->border) {
    vw::windowMessage(x, "flags", fs ? "title" : "notitle");
    sent = true;
  }
  if (!x->grow) {
    vw::windowMessage(x, "flags", fs ? "grow" : "nogrow");
    sent = true;
  }
  if (sent) vw::windowMessage(x, "exec");
  return kVekNone;
}

t_zel_err rvx_gl_window_impl_resize_notify(t_rvx_gl_window *x, t_object *sender, t_object *attr) {
  // The null test on sender comes first because firstView also gives null without a patcher, and
  // two nulls would compare equal.
  if (!x || !sender || sender != vw::firstView(x) || !attr) return kVekNone;
  if (static_cast<t_symbol *>(object_method(attr, vs_getname)) != vs_rect) return kVekNone;
  t_atom_long r[4];
  if (!vw::patcherRect(x, r)) return kVekNone;
  std::copy(r, r + 4, x->rect);
  if (x->noaccel) {
    if (x->impl->pwindow)
      if (t_object *ob = jbox_get_object(x->impl->pwindow)) {
        t_atom a[2];
        atom_setlong(a, r[2]);
        atom_setlong(a + 1, r[3]);
        object_attr_setvalueof(ob, vs_size, 2, a);
      }
    return kVekNone;
  }
  if (!x->view) return kVekNone;
  // The context view fills the window, so only the size carries over: a patcher at 100, 50 sized
  // 640 by 480 gives the frame 0, 0, 640, 480.
  const t_rect frame = {0, 0, (double)r[2], (double)r[3]};
  return rvx_gl_context_view_set_frame(x->view, &frame);
}

// Frees the view's native window, not the patcher. A null x is fine, as firstView then returns
// null and the result is kVekInob.
t_zel_err rvx_gl_window_impl_remove(t_rvx_gl_window *x) {
  t_object *view = vw::firstView(x);
  if (!view) return kVekInob;
  auto *wind = static_cast<t_object *>(object_method(view, vs_getwind));
  if (wind) object_free(wind);
  return kVekNone;
}

t_zel_err rvx_window_listentoview(t_rvx_gl_window *x) {
  t_object *view = vw::firstView(x);
  if (!view) return kVekInob;
  attachTo(x, view);
  // Adding twice would hand each event over twice.
  object_method(view, vs_removemouselistener, x);
  object_method(view, vs_addmouselistener, x);
  object_attr_setobj(view, vs_keydelegate, x);
  // The view's owner is the impl object rather than the window, which is why updatecommand is a
  // method of the impl class.
  object_attr_setobj(view, vs_owner, x->impl);
  return kVekNone;
}

}  // extern "C"
