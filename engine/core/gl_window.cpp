// The engine window "rvx_gl_window": the GL side of a free-standing window.
// It owns a context view (and takes its interface) and an implementation
// object holding the host patcher the window shows. Its attributes follow
// the patcher's rect; flags that need a new native context rebuild it with
// the view blocked; the view's buffer attributes survive a recreation
// through the attribute cache.
//
// "rvx_window" is the window render objects find by name: it holds one
// "rvx_gl_window" (whose owner it is) and takes its interface.
#include <algorithm>
#include <cstring>

#include "engine/core/gl_symbols.h"
#include "engine/core/gl_window_internal.h"

namespace vw = vek::window;

namespace {

void *g_class = nullptr;
// Set last in rvx_window_init, after the inner class has been registered, because rvxWindowNew
// can't build its inner window without that class.
void *g_rvx_window_class = nullptr;

// Rects are kept as x, y, width, height. This one therefore spans 100 to 420 across and 100 to 340
// down, which is what the "rect" attribute reports as left, top, right, bottom.
constexpr t_atom_long kArgsRect[4] = {100, 100, 320, 240};
// Used for a window made without arguments, and as the answer of the geometry getters while there
// is no patcher.
constexpr t_atom_long kBareRect[4] = {0, 0, 1, 1};

// Declared early because visibleSet needs it before the geometry section.
void readRect(t_rvx_gl_window *x);

// Sent in the view's name, not the window's. The window is attached to its view, so windowNotify
// hears the message and passes "block" and "unblock" on to its own clients. Without a view nothing
// is sent.
void notifyView(t_rvx_gl_window *x, const char *message) {
  if (x->view) object_notify(x->view, gensym(message), nullptr);
}

// The owner's "name" attribute comes first, then the name the owner is registered under, then the
// empty symbol. The result is never null here unless vs_empty is.
t_symbol *windowName(t_rvx_gl_window *x) {
  if (x->owner) {
    if (object_attr_get(x->owner, vs_name)) {
      t_symbol *s = object_attr_getsym(x->owner, vs_name);
      if (s) return s;
    }
    if (t_symbol *s = rvx_object_findregisteredbyptr(x->owner)) return s;
  }
  return vs_empty;
}

// A title set by hand wins; otherwise the window shows its owner's name. Run again after each
// recreation, since that makes a new patcher, and on "update_name".
void applyTitle(t_rvx_gl_window *x) {
  if (!x->impl || !x->impl->patcher) return;
  t_symbol *title = x->title_set ? x->title : windowName(x);
  object_attr_setsym(x->impl->patcher, vs_title, title);
}

// Stores the value; unless full screen, the view's native context is
// destroyed, the patcher takes the flag and the context is rebuilt.
t_zel_err applyFlag(t_rvx_gl_window *x, t_atom_long *field, t_atom_long value, const char *on, const char *off) {
  // Reduced to 0 or 1 before the comparison, so setting 5 on a flag that is already 1 rebuilds
  // nothing.
  value = value ? 1 : 0;
  if (*field == value) return kVekNone;
  *field = value;
  if (x->fullscreen || !x->impl || !x->impl->patcher) return kVekNone;
  // Clients must hear "block" before the context goes away; rvx_gl_window_finish_rebuild sends the
  // matching "unblock" once the new one is attached.
  notifyView(x, "block");
  t_zel_err err = rvx_gl_context_view_destroy(x->view);
  if (err != kVekNone) return err;
  vw::windowMessage(x, "flags", value ? on : off);
  // The flag message only prepares the change; "exec" makes the patcher window apply it, so the
  // order matters.
  vw::windowMessage(x, "exec");
  return rvx_gl_window_finish_rebuild(x);
}

// An empty list counts as 0, so a flag attribute set without a value is switched off.
t_atom_long firstLong(long ac, t_atom *av) { return ac > 0 && av ? atom_getlong(av) : 0; }

t_zel_err borderSet(t_rvx_gl_window *x, void *, long ac, t_atom *av) {
  return applyFlag(x, &x->border, firstLong(ac, av), "title", "notitle");
}
t_zel_err growSet(t_rvx_gl_window *x, void *, long ac, t_atom *av) {
  return applyFlag(x, &x->grow, firstLong(ac, av), "grow", "nogrow");
}
t_zel_err floatingSet(t_rvx_gl_window *x, void *, long ac, t_atom *av) {
  return applyFlag(x, &x->floating, firstLong(ac, av), "float", "nofloat");
}

t_zel_err fullscreenSet(t_rvx_gl_window *x, void *, long ac, t_atom *av) {
  const t_atom_long value = firstLong(ac, av) ? 1 : 0;
  // A hidden window refuses the change and does not store it for later.
  if (value == x->fullscreen || !x->visible) return kVekNone;
  x->fullscreen = value;
  // A plain window, with border and grow and not floating, changes over with its context in place.
  // Any other combination takes the longer way: block, destroy the context, switch, rebuild.
  if (!x->floating && x->grow && x->border) return rvx_gl_window_impl_fullscreen(x);
  notifyView(x, "block");
  t_zel_err err = rvx_gl_context_view_destroy(x->view);
  if (err != kVekNone) return err;
  err = rvx_gl_window_impl_fullscreen(x);
  if (err != kVekNone) return err;
  return rvx_gl_window_finish_rebuild(x);
}

t_zel_err visibleSet(t_rvx_gl_window *x, void *, long ac, t_atom *av) {
  const t_atom_long value = firstLong(ac, av) ? 1 : 0;
  if (value == x->visible) return kVekNone;
  x->visible = value;
  // Hiding saves the place first. The hidden mark makes the next recreation take its rect from
  // winrect instead of asking the patcher. In full screen winrect is left alone, so it still holds
  // the windowed place.
  if (!value) {
    readRect(x);
    if (!x->fullscreen) std::copy(x->rect, x->rect + 4, x->winrect);
    x->hidden = 1;
  }
  // A context made while the window was hidden has no drawable parent and is off-screen, so
  // showing a window that has a context recreates it. Without a context, changing the visibility
  // is enough.
  if (value && x->view && rvx_gl_context_view_get_context(x->view)) return rvx_gl_window_do_recreate(x);
  return rvx_gl_window_impl_setvisible(x, value);
}

t_zel_err noaccelSet(t_rvx_gl_window *x, void *, long ac, t_atom *av) {
  const t_atom_long value = firstLong(ac, av) ? 1 : 0;
  if (value == x->noaccel) return kVekNone;
  // Stored before the rebuild because windowDrawableParent reads it to decide between the native
  // window and an off-screen context.
  x->noaccel = value;
  if (!x->view) return kVekNone;
  notifyView(x, "block");
  t_zel_err err = rvx_gl_context_view_destroy(x->view);
  if (err != kVekNone) return err;
  // The pwindow must be there before the rebuild ends: in the software path windowRvxMatrix
  // delivers matrices to its box. With acceleration on it is not needed and is freed.
  if (value) {
    vw::sizePwindow(x);
  } else {
    vw::freePwindow(x);
  }
  // Without a drawable parent the view builds an off-screen context for the
  // software path.
  return rvx_gl_window_finish_rebuild(x);
}

// Only a non-empty symbol counts as a title. A number, an empty symbol or no argument clears the
// mark, and the window goes back to showing its name.
t_zel_err titleSet(t_rvx_gl_window *x, void *, long ac, t_atom *av) {
  t_symbol *s = ac > 0 && av && atom_gettype(av) == atomtype_sym ? atom_getsym(av) : nullptr;
  x->title_set = s && s->s_name[0] ? 1 : 0;
  x->title = x->title_set ? s : vs_empty;
  applyTitle(x);
  return kVekNone;
}

// ---- geometry

void readRect(t_rvx_gl_window *x) {
  t_atom_long r[4];
  // Without a patcher x->rect keeps its last known value, so a window that is closed and made
  // again can reuse its size.
  if (vw::patcherRect(x, r)) {
    std::copy(r, r + 4, x->rect);
  }
}

// The atoms are the caller's array or a newly allocated one, which then belongs to the caller; the
// alloc flag is not passed on. The values are copied, so local arrays may be given.
t_zel_err answerLongs(long *ac, t_atom **av, const t_atom_long *values, long n) {
  char alloc = 0;
  if (atom_alloc_array(n, ac, av, &alloc) != KERR_NONE) return kVekOmem;
  for (long i = 0; i < n; ++i) atom_setlong(*av + i, values[i]);
  *ac = n;
  return kVekNone;
}

// Unlike readRect this always fills out: without a patcher it gives 0, 0, 1, 1 and leaves x->rect
// as it was.
void currentRect(t_rvx_gl_window *x, t_atom_long out[4]) {
  if (vw::patcherRect(x, out)) {
    std::copy(out, out + 4, x->rect);
  } else {
    std::copy(kBareRect, kBareRect + 4, out);
  }
}

t_zel_err posGet(t_rvx_gl_window *x, void *, long *ac, t_atom **av) {
  t_atom_long r[4];
  currentRect(x, r);
  return answerLongs(ac, av, r, 2);
}
t_zel_err sizeGet(t_rvx_gl_window *x, void *, long *ac, t_atom **av) {
  t_atom_long r[4];
  currentRect(x, r);
  return answerLongs(ac, av, r + 2, 2);
}
t_zel_err rectGet(t_rvx_gl_window *x, void *, long *ac, t_atom **av) {
  t_atom_long r[4];
  currentRect(x, r);
  // Turns width and height into right and bottom edges: 100, 100, 320, 240 is answered as 100,
  // 100, 420, 340. rectSet does the reverse.
  const t_atom_long ltrb[4] = {r[0], r[1], r[0] + r[2], r[1] + r[3]};
  return answerLongs(ac, av, ltrb, 4);
}

t_zel_err placeAt(t_rvx_gl_window *x, const t_atom_long r[4]) {
  // Compared before x->rect is overwritten below; afterwards old and new would be equal.
  const bool moved = r[0] != x->rect[0] || r[1] != x->rect[1];
  vw::setPatcherRect(x, r);
  std::copy(r, r + 4, x->rect);
  // winrect remembers the windowed place, so a rect set during full screen must not replace it.
  if (!x->fullscreen) std::copy(r, r + 4, x->winrect);
  return rvx_gl_window_update_rect(x, moved ? 3 : 2);
}

// Keeps a width or height from becoming zero or negative: -10, 0 and 1 all give 1, while 2 and up
// pass unchanged.
t_atom_long atLeastOne(t_atom_long v) { return v < 2 ? 1 : v; }

t_zel_err posSet(t_rvx_gl_window *x, void *, long ac, t_atom *av) {
  // The user may have dragged the window since the last call, so the current rect is read first.
  // Coordinates left out of the list then keep their real value, not a stale one.
  readRect(x);
  t_atom_long r[4] = {x->rect[0], x->rect[1], x->rect[2], x->rect[3]};
  if (ac > 0) r[0] = atom_getlong(av);
  if (ac > 1) r[1] = atom_getlong(av + 1);
  return placeAt(x, r);
}
t_zel_err sizeSet(t_rvx_gl_window *x, void *, long ac, t_atom *av) {
  readRect(x);
  t_atom_long r[4] = {x->rect[0], x->rect[1], x->rect[2], x->rect[3]};
  if (ac > 0) r[2] = atLeastOne(atom_getlong(av));
  if (ac > 1) r[3] = atLeastOne(atom_getlong(av + 1));
  return placeAt(x, r);
}
t_zel_err rectSet(t_rvx_gl_window *x, void *, long ac, t_atom *av) {
  readRect(x);
  t_atom_long r[4] = {x->rect[0], x->rect[1], x->rect[2], x->rect[3]};
  if (ac > 0) r[0] = atom_getlong(av);
  if (ac > 1) r[1] = atom_getlong(av + 1);
  // The list holds edges, so the size is measured from the left and top just stored: 10 20 330 260
  // gives 320 by 240, and a right edge left of the left edge gives width 1. With only two values
  // the window moves and keeps its size.
  if (ac > 2) r[2] = atLeastOne(atom_getlong(av + 2) - r[0]);
  if (ac > 3) r[3] = atLeastOne(atom_getlong(av + 3) - r[1]);
  return placeAt(x, r);
}

// The view's buffer attributes, read and written on the view; a change
// recreates the window once the view has a context.
const char *const kBufferNames[] = {"doublebuffer", "fsaa", "depthbuffer", "stereo", "shared"};
// Runs in step with kBufferNames: the same index picks the name, the label, the getter and setter
// pair and the slot in the buffers field.
const char *const kBufferLabels[] = {"Double Buffer", "FSAA", "Depth Buffer", "Stereo", "Shared"};

// The index is a template argument because an attribute getter is called without one; each
// attribute gets its own instance. Without a view the answer is 0.
template <int I>
t_zel_err bufferGet(t_rvx_gl_window *x, void *, long *ac, t_atom **av) {
  const t_atom_long v = x->view ? object_attr_getlong(x->view, gensym(kBufferNames[I])) : 0;
  return answerLongs(ac, av, &v, 1);
}
template <int I>
t_zel_err bufferSet(t_rvx_gl_window *x, void *, long ac, t_atom *av) {
  // There is no stand-by copy to write to, so before the view exists the value is refused rather
  // than kept.
  if (!x->view) return kVekInob;
  t_symbol *name = gensym(kBufferNames[I]);
  const t_atom_long value = firstLong(ac, av);
  if (object_attr_getlong(x->view, name) == value) return kVekNone;
  object_attr_setlong(x->view, name, value);
  // The value is already on the old view. Recreation copies that view's attributes to the cache,
  // and the new view takes them from there before its context is built.
  return rvx_gl_context_view_get_context(x->view) ? rvx_gl_window_do_recreate(x) : kVekNone;
}

// ---- methods

void *windowNew(long argc, t_atom *argv) { return rvx_gl_window_new(argc, argv); }

void windowFree(t_rvx_gl_window *x) {
  // Must run before impl is freed, since it reaches the patcher and pwindow through it.
  rvx_gl_window_destroy(x);
  if (x->impl) object_free(x->impl);
  x->impl = nullptr;
}

t_zel_err windowMake(t_rvx_gl_window *x) {
  // A second "make" starts afresh: the old view and patcher go first, and the view's buffer
  // attributes return through the cache.
  if (x->view) rvx_gl_window_destroy(x);
  return rvx_gl_window_create(x);
}

void windowUpdateName(t_rvx_gl_window *x) { applyTitle(x); }

t_zel_err windowNotify(t_rvx_gl_window *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == vs_attr_modified) {
    rvx_gl_window_impl_resize_notify(x, static_cast<t_object *>(sender), static_cast<t_object *>(data));
    // The view also hears of changes in the patcher, but not of its own, which would only come
    // back to it.
    if (x->view && sender != x->view) object_method(x->view, vs_notify, vs_nobox, msg, sender, data);
    return kVekNone;
  }
  // The view's hand-overs reach the window's own clients (render objects).
  if (sender == x->view && (msg == vs_block || msg == vs_unblock || msg == vs_dest_closing)) {
    object_notify(x, msg, nullptr);
    return kVekNone;
  }
  if (msg == vs_fullscreen_entered || msg == vs_fullscreen_exited) {
    const t_atom_long want = msg == vs_fullscreen_entered ? 1 : 0;
    // The attribute is touched only on a real change. When fullscreenSet started the switch, the
    // field already holds the new value and the listeners are not told again here.
    if (x->fullscreen != want) {
      x->fullscreen = want;
      object_attr_touch(&x->ob, vs_fullscreen);
    }
    // Each field is first turned to the opposite value because applyFlag ignores an unchanged one;
    // the setter then puts the old value back and applies it. On entering full screen applyFlag
    // only stores it; on leaving it also rebuilds the context.
    if (rvx_gl_cocoa_DHSS_enabled()) {
      t_atom a;
      if (x->floating) {
        x->floating = 0;
        atom_setlong(&a, 1);
        floatingSet(x, nullptr, 1, &a);
      }
      if (!x->border) {
        x->border = 1;
        atom_setlong(&a, 0);
        borderSet(x, nullptr, 1, &a);
      }
      if (!x->grow) {
        x->grow = 1;
        atom_setlong(&a, 0);
        growSet(x, nullptr, 1, &a);
      }
    }
    return kVekNone;
  }
  // Matches only the patcher still held. rvx_gl_window_destroy clears the pointer before freeing
  // the patcher, so its own free does not end up here.
  if (msg == vs_free && x->impl && sender == x->impl->patcher) {
    // Closed from outside: nothing of ours may touch it again.
    x->impl->patcher = nullptr;
    x->impl->pwindow = nullptr;
  }
  return kVekNone;
}

// Besides answering the handle it refreshes the scale factor, on the window and on the view, so
// callers may use it for that alone. The scale stays 1 if the patcher view does not fill it in.
void *windowGetnativeWindow(t_rvx_gl_window *x) {
  t_object *view = vw::firstView(x);
  if (!view) return nullptr;
  void *handle = nullptr;
  object_method(view, vs_nativewindow, &handle);
  double scale = 1;
  object_method(view, vs_getdevicescalefactor, &scale);
  x->scalefactor = scale;
  if (x->view) object_attr_setfloat(x->view, vs_scalefactor, scale);
  return handle;
}

// Where the view makes its drawable: the patcher's native window, or none
// (an off-screen context) for the software path or a hidden window.
void *windowDrawableParent(t_rvx_gl_window *x) {
  if (x->noaccel || !x->visible) return nullptr;
  return windowGetnativeWindow(x);
}

t_zel_err windowGetnativeDrawable(t_rvx_gl_window *x, unsigned long *out) {
  if (!x->impl) return kVekInvp;
  if (!x->impl->patcher) return kVekInob;
  // Called for its effect on the scale factor; the handle is not used.
  windowGetnativeWindow(x);
  t_rvx_gl_context *ctx = x->view ? rvx_gl_context_view_get_context(x->view) : nullptr;
  // Having no context yet is not an error: the drawable is then answered as 0 with kVekNone.
  if (out) *out = ctx ? vek::glplatform::window(ctx->context) : 0;
  return kVekNone;
}

// Gives the stored rect as x, y, width, height without asking the patcher, whereas the "rect"
// attribute reads the patcher and answers edges.
void windowGetrect(t_rvx_gl_window *x, t_atom_long *out) {
  if (out) std::copy(x->rect, x->rect + 4, out);
}

void windowGetfsrect(t_rvx_gl_window *x, t_atom_long *out) {
  t_rect r = {0, 0, 0, 0};
  // The display is picked by the window's top left corner, so a window lying across two displays
  // gets the one holding that corner.
  jmonitor_getdisplayrect_forpoint(0, &r, (double)x->rect[0], (double)x->rect[1]);
  if (out) {
    out[0] = (t_atom_long)r.x;
    out[1] = (t_atom_long)r.y;
    out[2] = (t_atom_long)r.width;
    out[3] = (t_atom_long)r.height;
  }
}

t_zel_err windowGetscalefactor(t_rvx_gl_window *x, double *out) {
  t_object *view = vw::firstView(x);
  if (!view || !out) return kVekEror;
  object_method(view, vs_getdevicescalefactor, out);
  return kVekNone;
}

void windowRvxMatrix(t_rvx_gl_window *x, t_symbol *, long ac, t_atom *av) {
  // Matrices matter only in the software path; with acceleration on, without a pwindow or with no
  // argument, the message is dropped. Only the first atom is passed on.
  if (!x->noaccel || !x->impl || !x->impl->pwindow || ac < 1) return;
  t_object *box = jbox_get_object(x->impl->pwindow);
  if (box) object_method_typed(box, vs_rvx_matrix, 1, av, nullptr);
}

void windowFront(t_rvx_gl_window *x, t_symbol *, long, t_atom *) {
  // A hidden window ignores "front", so the message can't make it appear behind the back of the
  // "visible" attribute.
  if (x->visible && x->impl && x->impl->patcher) object_method(x->impl->patcher, vs_front);
}

t_zel_err windowRecreate(t_rvx_gl_window *x) { return rvx_gl_window_do_recreate(x); }
t_zel_err windowRemove(t_rvx_gl_window *x) { return rvx_gl_window_impl_remove(x); }
void *windowGetcontext(t_rvx_gl_window *x) { return x->view ? rvx_gl_context_view_get_context(x->view) : nullptr; }
void *windowGetcontextview(t_rvx_gl_window *x) { return x->view; }
void *windowGetpatcher(t_rvx_gl_window *x) { return x->impl ? x->impl->patcher : nullptr; }
void *windowGetpwindow(t_rvx_gl_window *x) { return x->impl ? x->impl->pwindow : nullptr; }

// ---- "rvx_window": a named window holding one "rvx_gl_window"

struct t_rvx_window {
  // The object header has to come first, since the runtime treats a pointer to the struct as a
  // pointer to the object.
  t_object ob;
  t_symbol *name;
  long flag;
  // Made in rvxWindowNew and freed in rvxWindowFree. Its offset is registered as the class
  // interface, so this must stay a plain pointer to the inner window.
  t_rvx_gl_window *window;
  // The last key event: code, character, modifier bits ("get_key_info").
  t_atom_long key[3];
};

void *rvxWindowNew(t_symbol *name, long flag) {
  auto *x = static_cast<t_rvx_window *>(rvx_object_alloc(g_rvx_window_class));
  if (!x) return nullptr;
  // A missing or empty name is replaced by a unique one, so unnamed windows don't collide in the
  // registry.
  x->name = name && name->s_name[0] ? name : rvx_symbol_unique();
  x->flag = flag;
  x->key[0] = x->key[1] = x->key[2] = 0;
  t_atom args[2];
  // Passing itself as owner gives the inner window its default title, since windowName reads this
  // object's "name". Having arguments at all also selects the 320 by 240 rect and the border; the
  // 1 makes it visible.
  atom_setobj(args, x);
  atom_setlong(args + 1, 1);
  x->window = rvx_gl_window_new(2, args);
  if (!x->window) {
    // The window field is null at this point, so rvxWindowFree returns at once and sends no
    // closing message.
    rvx_object_free(x);
    return nullptr;
  }
  object_attach_byptr_register(x, x->window, vs_nobox);
  // Another window holding the name answers in its place.
  return rvx_object_register(x, x->name);
}

void rvxWindowFree(t_rvx_window *x) {
  if (!x->window) return;
  // Render objects let go of the context (and the draw thread of it) first.
  object_notify(x, vs_dest_closing, nullptr);
  // Detached before the inner window is freed, so that its last notifications no longer reach an
  // object that is going away itself.
  object_detach_byptr(x, x->window);
  rvx_gl_window_free(x->window);
  x->window = nullptr;
}

t_zel_err rvxWindowMake(t_rvx_window *x) { return x->window ? windowMake(x->window) : kVekInob; }

// The inner window's hand-overs reach the render objects attached here.
t_zel_err rvxWindowNotify(t_rvx_window *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  // Second link of the chain: the view tells the "rvx_gl_window", which sends the message in its
  // own name, and this sends it on to the render objects.
  if (sender == x->window && (msg == vs_block || msg == vs_unblock || msg == vs_dest_closing))
    object_notify(x, msg, nullptr);
  return kVekNone;
}

// What render objects and the info object ask of the named window.
void *rvxWindowGetcontext(t_rvx_window *x) { return x->window ? windowGetcontext(x->window) : nullptr; }
void *rvxWindowGetcontextview(t_rvx_window *x) { return x->window ? x->window->view : nullptr; }
void *rvxWindowGetglwindow(t_rvx_window *x) { return x->window; }

t_zel_err rvxWindowMakeCurrent(t_rvx_window *x) {
  t_rvx_gl_context *ctx = x->window ? static_cast<t_rvx_gl_context *>(windowGetcontext(x->window)) : nullptr;
  // There is no context before "make", nor between a context's destruction and its rebuild; the
  // current GL context is then left alone.
  if (!ctx) return kVekInob;
  rvx_gl_set_context(ctx);
  return kVekNone;
}

// The engine's input handlers: clients hear the event as atoms.
void rvxWindowHandle(t_rvx_window *x, const char *message, long n, t_atom *atoms) {
  // The array lives only for the notification: a client that wants the atoms later must copy them.
  t_atomarray *aa = atomarray_new(n, atoms);
  object_notify(x, gensym(message), aa);
  if (aa) object_free(aa);
}
void rvxWindowHandleKey(t_rvx_window *x, t_symbol *s, long down, long code, long character, long mods) {
  t_atom a[5];
  atom_setsym(a, s);
  atom_setlong(a + 1, down);
  atom_setlong(a + 2, code);
  atom_setlong(a + 3, character);
  atom_setlong(a + 4, mods);
  rvxWindowHandle(x, "handle_key", 5, a);
  // Clients that only need the key ask "get_key_info" when told.
  x->key[0] = code;
  x->key[1] = character;
  x->key[2] = mods;
  object_notify(x, (down ? vs_keydown : vs_keyup), nullptr);
}

// The last key event as atoms: code, character, modifier bits.
t_zel_err rvxWindowGetKeyInfo(t_rvx_window *x, t_symbol *, long, t_atom *, t_atom *rv) {
  if (!rv) return kVekInvp;
  t_atom out[3];
  for (int i = 0; i < 3; ++i) atom_setlong(out + i, x->key[i]);
  t_atomarray *array = atomarray_new(3, out);
  if (!array) return kVekOmem;
  atom_setobj(rv, array);
  return KERR_NONE;
}
void rvxWindowHandleMouse(t_rvx_window *x, t_symbol *s, long flag, long px, long py, long mods) {
  t_atom a[5];
  atom_setsym(a, s);
  atom_setlong(a + 1, flag);
  atom_setlong(a + 2, px);
  atom_setlong(a + 3, py);
  atom_setlong(a + 4, mods);
  rvxWindowHandle(x, "handle_mouse", 5, a);
}
// The first five atoms match those of "handle_mouse", so a client can read them the same way; the
// two wheel distances follow as floats.
void rvxWindowHandleMousewheel(t_rvx_window *x, t_symbol *s, long flag, long px, long py, long mods, double dx,
                               double dy) {
  t_atom a[7];
  atom_setsym(a, s);
  atom_setlong(a + 1, flag);
  atom_setlong(a + 2, px);
  atom_setlong(a + 3, py);
  atom_setlong(a + 4, mods);
  atom_setfloat(a + 5, dx);
  atom_setfloat(a + 6, dy);
  rvxWindowHandle(x, "handle_mousewheel", 7, a);
}

// Without a getter the attribute reads the field at offset directly, and with a null setter it
// writes it directly too. A setter given here has to store the value itself.
t_object *flagAttr(const char *name, method setter, long offset) {
  return static_cast<t_object *>(rvx_object_new(vs_rvx_attr_offset, gensym(name), vs_long, (void *)(long)RVX_ATTR_FLAGS,
                                                nullptr, (void *)setter, (void *)offset));
}

// "pos", "size" and "rect" all name the rect field, but their getters and setters do the work:
// "size" answers the last two values and "rect" answers edges, not the raw field.
t_object *accessorArray(const char *name, long size, method getter, method setter) {
  return static_cast<t_object *>(rvx_object_new(vs_rvx_attr_offset_array, gensym(name), vs_long, (void *)size,
                                                (void *)(long)RVX_ATTR_FLAGS, (void *)getter, (void *)setter,
                                                (void *)0L, (void *)(long)offsetof(t_rvx_gl_window, rect)));
}

void addAttr(void *c, const char *name, t_object *attr, const char *label, bool basic) {
  if (!attr) return;
  rvx_class_addattr(c, attr);
  auto *cls = static_cast<t_class *>(c);
  if (label) class_attr_addattr_format(cls, name, "label", vs_symbol, 0, "s", gensym(label));
  if (basic) class_attr_addattr_parse(cls, name, "basic", vs_long, 0, "1");
}

}  // namespace

extern "C" {

t_rvx_gl_window *rvx_gl_window_new(long argc, t_atom *argv) {
  if (!g_class) return nullptr;
  auto *x = static_cast<t_rvx_gl_window *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  // The first atom is the owner object and the second the visible flag. Without arguments the
  // window is 1 by 1 and has no border. Neither view nor patcher exists until
  // rvx_gl_window_create.
  const bool args = argc > 0 && argv;
  x->owner = args ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
  const t_atom_long *r = args ? kArgsRect : kBareRect;
  std::copy(r, r + 4, x->rect);
  std::copy(r, r + 4, x->fsrect);
  std::copy(r, r + 4, x->winrect);
  x->title = vs_empty;
  x->title_set = 0;
  x->border = args ? 1 : 0;
  x->grow = 1;
  x->fsmenubar = 1;
  x->fullscreen = 0;
  x->visible = argc > 1 ? (atom_getlong(argv + 1) ? 1 : 0) : 1;
  x->floating = 0;
  x->noaccel = 0;
  x->shown = 0;
  x->hidden = 0;
  x->restore_cache = 0;
  x->pickray = 0;
  x->scalefactor = 1;
  x->view = nullptr;
  x->impl = static_cast<t_rvx_gl_window_impl *>(rvx_object_alloc(vw::implClass()));
  if (x->impl) {
    x->impl->window = x;
    x->impl->patcher = nullptr;
    x->impl->pwindow = nullptr;
  }
  return x;
}

void rvx_gl_window_free(t_rvx_gl_window *x) {
  if (!x) return;
  rvx_object_free(x);
}

t_zel_err rvx_gl_window_create(t_rvx_gl_window *x) {
  if (!x) return kVekInvp;
  x->view = rvx_gl_context_view_new();
  if (!x->view) return kVekOmem;
  object_attach_byptr_register(x, x->view, vs_nobox);
  // Restored before the attach at the end, since the native context is built there and must see
  // the buffer settings. The mark is cleared so that one cache is used once.
  if (x->restore_cache) {
    object_method(x->view, vs_copyfromcache, &x->cache);
    x->restore_cache = 0;
  }
  if (x->impl) {
    // The patcher has to exist before the view is attached, because the native window to draw in
    // comes from it.
    t_zel_err err = rvx_gl_window_impl_create(x);
    if (err != kVekNone) return err;
  }
  const t_rect frame = {0, 0, (double)x->rect[2], (double)x->rect[3]};
  rvx_gl_context_view_set_frame(x->view, &frame);
  return rvx_gl_context_view_attach(x->view, &x->ob);
}

t_zel_err rvx_gl_window_destroy(t_rvx_gl_window *x) {
  if (!x) return kVekInvp;
  if (x->view) {
    x->restore_cache = 1;
    // Read from the view while it still exists. Then the order is context, attachment, view, as
    // each step needs what the next one takes away.
    object_method(x->view, vs_copytocache, &x->cache);
    rvx_gl_context_view_destroy(x->view);
    object_detach_byptr(x, x->view);
    object_free(x->view);
    x->view = nullptr;
  }
  if (!x->impl) return kVekEror;
  vw::freePwindow(x);
  if (x->impl->patcher) {
    t_object *p = x->impl->patcher;
    // Cleared before the patcher is freed, so anything that calls back into this window meanwhile
    // finds no patcher.
    x->impl->patcher = nullptr;
    if (t_object *view = jpatcher_get_firstview(p)) {
      // The window object lives on or is freed later by others, so the patcher's view must give up
      // its pointers to it as mouse listener and key delegate.
      object_method(view, vs_removemouselistener, x);
      object_attr_setobj(view, vs_keydelegate, nullptr);
      object_detach_byptr(x, view);
    }
    object_detach_byptr(x, p);
    object_free(p);
  }
  return kVekNone;
}

t_zel_err rvx_gl_window_do_recreate(t_rvx_gl_window *x) {
  if (!x) return kVekInvp;
  t_atom_long r[4];
  // A window that was hidden returns to the rect saved by visibleSet. Otherwise the patcher's
  // present rect is kept, also as fsrect or winrect depending on the mode, and must be read before
  // the destroy below.
  if (x->hidden) {
    std::copy(x->winrect, x->winrect + 4, x->rect);
  } else if (vw::patcherRect(x, r)) {
    std::copy(r, r + 4, x->rect);
    std::copy(r, r + 4, x->fullscreen ? x->fsrect : x->winrect);
  }
  x->hidden = 0;
  rvx_gl_window_destroy(x);
  t_zel_err err = rvx_gl_window_create(x);
  if (err != kVekNone) return err;
  applyTitle(x);
  // rvx_gl_window_create has already attached the view. That context is dropped and built again
  // under "block", so clients get the usual block and unblock pair around the new one.
  notifyView(x, "block");
  err = rvx_gl_context_view_destroy(x->view);
  if (err != kVekNone) return err;
  err = rvx_gl_window_finish_rebuild(x);
  if (err != kVekNone) return err;
  if (!x->fullscreen) {
    vw::setPatcherRect(x, x->rect);
    return rvx_gl_window_update_rect(x, 3);
  }
  return kVekNone;
}

t_zel_err rvx_gl_window_finish_rebuild(t_rvx_gl_window *x) {
  if (!x || !x->view) return kVekInvp;
  // Attaching builds the native context: a child of the patcher's window,
  // or off-screen for the software path.
  t_zel_err err = rvx_gl_context_view_attach(x->view, &x->ob);
  if (err == kVekNone) err = rvx_gl_window_update_rect(x, 3);
  if (err == kVekNone && !x->noaccel) err = rvx_gl_context_view_clear(x->view);
  // Sent even when a step above failed, so clients are not left blocked; the error still goes back
  // to the caller.
  notifyView(x, "unblock");
  return err;
}

t_zel_err rvx_gl_window_update_rect(t_rvx_gl_window *x, long flags) {
  if (!x) return kVekInvp;
  readRect(x);
  // Bit 2 of flags asks for the view's frame to follow: both 2 and 3 contain it. The software path
  // skips it, as its view has no place in the patcher window.
  if ((flags & 2) && !x->noaccel && x->view) {
    const t_rect frame = {0, 0, (double)x->rect[2], (double)x->rect[3]};
    t_zel_err err = rvx_gl_context_view_set_frame(x->view, &frame);
    // kVekInob from the view is let through and the call still succeeds; any other error is
    // returned.
    if (err != kVekNone && err != kVekInob) return err;
  }
  return kVekNone;
}

t_zel_err rvx_gl_window_init(void) {
  vek::symbolsInit();
  if (g_class) return KERR_NONE;
  using vek::glMethod;
  static const char *const interned[] = {"attr_modified", "name",      "handle_mouse",      "mouseidle",
                                         "mouseidleout",  "mouse",     "mousewheel",        "handle_mousewheel",
                                         "fullscreen_entered", "fullscreen_exited"};
  for (const char *s : interned) gensym(s);
  vw::addImplClass();
  void *c = rvx_class_new(vs_rvx_gl_window, glMethod(windowNew), glMethod(windowFree), sizeof(t_rvx_gl_window),
                          (long)RVX_METHOD_CANT, 0L);
  if (!c) return kVekEror;
  rvx_class_addmethod(c, glMethod(windowMake), "make", RVX_METHOD_NONE, 0L);
  rvx_class_addmethod(c, glMethod(windowUpdateName), "update_name", RVX_METHOD_NONE, 0L);
  rvx_class_addmethod(c, glMethod(windowNotify), "notify", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(windowGetnativeDrawable), "getnative_drawable", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(windowGetnativeWindow), "getnative_window", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(windowGetrect), "getrect", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(windowGetfsrect), "getfsrect", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(windowRvxMatrix), "rvx_matrix", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(windowFront), "front", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(windowRecreate), "recreate", RVX_METHOD_NONE, 0L);
  rvx_class_addmethod(c, glMethod(windowRemove), "remove", RVX_METHOD_NONE, 0L);
  rvx_class_addmethod(c, glMethod(windowGetscalefactor), "getscalefactor", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(windowDrawableParent), "getdrawableparent", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(windowGetcontext), "getcontext", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(windowGetcontextview), "getcontextview", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(windowGetpatcher), "getpatcher", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(windowGetpwindow), "getpwindow", RVX_METHOD_CANT, 0L);
  vw::addInputMethods(c);

  // Flags go through setters that rebuild the context where needed; "fsmenubar" and "pickray" have
  // none and are simply stored.
  addAttr(c, "border", flagAttr("border", glMethod(borderSet), offsetof(t_rvx_gl_window, border)), "Border", true);
  addAttr(c, "grow", flagAttr("grow", glMethod(growSet), offsetof(t_rvx_gl_window, grow)), "Grow", false);
  addAttr(c, "fsmenubar", flagAttr("fsmenubar", nullptr, offsetof(t_rvx_gl_window, fsmenubar)), nullptr, true);
  class_attr_addattr_parse(static_cast<t_class *>(c), "fsmenubar", "obsolete", vs_long, 0, "1");
  class_attr_addattr_parse(static_cast<t_class *>(c), "fsmenubar", "invisible", vs_long, 0, "1");
  addAttr(c, "fullscreen", flagAttr("fullscreen", glMethod(fullscreenSet), offsetof(t_rvx_gl_window, fullscreen)), "Fullscreen",
          true);
  addAttr(c, "visible", flagAttr("visible", glMethod(visibleSet), offsetof(t_rvx_gl_window, visible)), "Visible", false);
  addAttr(c, "floating", flagAttr("floating", glMethod(floatingSet), offsetof(t_rvx_gl_window, floating)), "Floating", true);
  addAttr(c, "noaccel", flagAttr("noaccel", glMethod(noaccelSet), offsetof(t_rvx_gl_window, noaccel)), "Noaccel", false);
  addAttr(c, "pickray", flagAttr("pickray", nullptr, offsetof(t_rvx_gl_window, pickray)), "Pickray", false);
  addAttr(c, "title",
          static_cast<t_object *>(rvx_object_new(vs_rvx_attr_offset, vs_title, vs_symbol, (void *)(long)RVX_ATTR_FLAGS,
                                                 nullptr, (void *)glMethod(titleSet),
                                                 (void *)(long)offsetof(t_rvx_gl_window, title))),
          "Title", true);
  addAttr(c, "pos", accessorArray("pos", 2, glMethod(posGet), glMethod(posSet)), "Pos", true);
  addAttr(c, "size", accessorArray("size", 2, glMethod(sizeGet), glMethod(sizeSet)), "Size", true);
  addAttr(c, "rect", accessorArray("rect", 4, glMethod(rectGet), glMethod(rectSet)), "Rect", false);
  auto bufferAttr = [&](int i, method getter, method setter) {
    addAttr(c, kBufferNames[i],
            static_cast<t_object *>(rvx_object_new(
                vs_rvx_attr_offset, gensym(kBufferNames[i]), vs_long, (void *)(long)RVX_ATTR_FLAGS, (void *)getter,
                (void *)setter, (void *)(offsetof(t_rvx_gl_window, buffers) + i * sizeof(t_atom_long)))),
            kBufferLabels[i], false);
  };
  // The number is given twice, once for the tables and once for the template, and both must agree
  // or an attribute would work on another one's value.
  bufferAttr(0, glMethod(bufferGet<0>), glMethod(bufferSet<0>));
  bufferAttr(1, glMethod(bufferGet<1>), glMethod(bufferSet<1>));
  bufferAttr(2, glMethod(bufferGet<2>), glMethod(bufferSet<2>));
  bufferAttr(3, glMethod(bufferGet<3>), glMethod(bufferSet<3>));
  bufferAttr(4, glMethod(bufferGet<4>), glMethod(bufferSet<4>));
  // Registers the view pointer by its offset, so the view found there answers as the window's
  // interface. The pointer changes with each recreation, but its place in the struct does not.
  rvx_class_addinterface(c, vs_rvx_gl_context_view, offsetof(t_rvx_gl_window, view), 0);
  rvx_class_register(c);
  g_class = c;
  return KERR_NONE;
}

t_zel_err rvx_window_init(void) {
  vek::symbolsInit();
  if (g_rvx_window_class) return KERR_NONE;
  // The inner class comes first: rvx_gl_window_new returns null without it, and then no named
  // window could be made.
  if (rvx_gl_window_init() != KERR_NONE) return kVekEror;
  using vek::glMethod;
  void *c = rvx_class_new(vs_rvx_window, glMethod(rvxWindowNew), glMethod(rvxWindowFree), sizeof(t_rvx_window),
                          (long)RVX_METHOD_CANT, 0L);
  if (!c) return kVekEror;
  rvx_class_addmethod(c, glMethod(rvxWindowMake), "make", RVX_METHOD_NONE, 0L);
  rvx_class_addmethod(c, glMethod(rvxWindowMakeCurrent), "make_current", RVX_METHOD_NONE, 0L);
  rvx_class_addmethod(c, glMethod(rvxWindowGetcontext), "getcontext", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(rvxWindowGetcontextview), "getcontextview", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(rvxWindowGetglwindow), "getglwindow", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(rvxWindowNotify), "notify", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(rvxWindowHandleKey), "handle_key", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(rvxWindowHandleMouse), "handle_mouse", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(rvxWindowGetKeyInfo), "get_key_info", RVX_METHOD_GIMMEBACK, 0L);
  rvx_class_addmethod(c, glMethod(rvxWindowHandleMousewheel), "handle_mousewheel", RVX_METHOD_CANT, 0L);
  // Read-only because the object is registered under this name once, at creation; a later change
  // would not move the registration.
  rvx_class_addattr(
      c, static_cast<t_object *>(rvx_object_new(vs_rvx_attr_offset, vs_name, vs_symbol, (void *)(long)RVX_ATTR_READONLY,
                                                nullptr, nullptr, (void *)(long)offsetof(t_rvx_window, name))));
  rvx_class_addinterface(c, vs_rvx_gl_window, offsetof(t_rvx_window, window), 0);
  rvx_class_register(c);
  g_rvx_window_class = c;
  return KERR_NONE;
}

}  // extern "C"
