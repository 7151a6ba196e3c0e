// The window object's attributes. Document attributes ("title", "dirty",
// ...) are the owner's, read and written through it (-1 without an owner);
// the others belong to the window and fail with -1 without one. The flag
// setters refuse a missing value and change nothing.
#include <cmath>

#include "uikit/ZelTopLevelWindow.h"
#include "uikit/jwind_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::uikit {
namespace {

using Get = t_zel_err (*)(t_jwind *, t_object *, long *, t_atom **);
using Set = t_zel_err (*)(t_jwind *, t_object *, long, t_atom *);

constexpr t_zel_err kFail = -1;
constexpr long kReadOnly = attrflag_set_closed | attrflag_user_set_closed;

t_symbol *nameOf(t_object *attr) { return static_cast<t_symbol *>(object_method(attr, ps_getname)); }

t_atom *out(long *ac, t_atom **av, long n) {
  char made = 0;
  return atom_alloc_array(n, ac, av, &made) == 0 ? *av : nullptr;
}

t_zel_err outLong(long *ac, t_atom **av, t_atom_long v) {
  t_atom *a = out(ac, av, 1);
  if (!a) return KERR_OUTOFMEM;
  atom_setlong(a, v);
  return KERR_NONE;
}

t_zel_err outObj(long *ac, t_atom **av, void *o) {
  t_atom *a = out(ac, av, 1);
  if (!a) return KERR_OUTOFMEM;
  atom_setobj(a, o);
  return KERR_NONE;
}

t_zel_err outRect(long *ac, t_atom **av, juce::Rectangle<int> r, bool withPosition) {
  t_atom *a = out(ac, av, withPosition ? 4 : 2);
  if (!a) return KERR_OUTOFMEM;
  if (withPosition) {
    atom_setfloat(a++, r.getX());
    atom_setfloat(a++, r.getY());
  }
  atom_setfloat(a++, r.getWidth());
  atom_setfloat(a, r.getHeight());
  return KERR_NONE;
}

int styleOf(t_jwind *w) { return w->window->getDesktopWindowStyleFlags(); }

// ---- the owner's attributes

t_zel_err ownerGet(t_jwind *w, t_object *attr, long *ac, t_atom **av) {
  if (!w->owner) return kFail;
  return object_attr_getvalueof(w->owner, nameOf(attr), ac, av);
}

t_zel_err ownerSet(t_jwind *w, t_object *attr, long ac, t_atom *av) {
  if (!w->owner) return kFail;
  return object_attr_setvalueof(w->owner, nameOf(attr), ac, av);
}

// ---- the window's attributes

t_zel_err componentGet(t_jwind *w, t_object *, long *ac, t_atom **av) {
  if (!w->window) return kFail;
  return outObj(ac, av, w->window);
}
t_zel_err refusedSet(t_jwind *, t_object *, long, t_atom *) { return kFail; }

t_zel_err refcountGet(t_jwind *w, t_object *, long *ac, t_atom **av) {
  if (!w->window) return kFail;
  return outLong(ac, av, w->refcount);
}
t_zel_err refcountSet(t_jwind *w, t_object *, long ac, t_atom *av) {
  if (!w->window || ac < 1 || !av) return kFail;
  w->refcount = atom_getlong(av);
  return KERR_NONE;
}
t_zel_err activeGet(t_jwind *w, t_object *, long *ac, t_atom **av) {
  if (!w->window) return kFail;
  return outLong(ac, av, w->active);
}
t_zel_err activeSet(t_jwind *w, t_object *, long ac, t_atom *av) {
  if (!w->window || ac < 1 || !av) return kFail;
  w->active = atom_getlong(av) != 0;
  return KERR_NONE;
}

t_zel_err hasgrowGet(t_jwind *w, t_object *, long *ac, t_atom **av) {
  if (!w->window) return kFail;
  return outLong(ac, av, (styleOf(w) & juce::ComponentPeer::windowIsResizable) ? 1 : 0);
}
t_zel_err hasgrowSet(t_jwind *w, t_object *, long ac, t_atom *av) {
  if (!w->window || ac < 1 || !av) return kFail;
  w->window->setResizable(atom_getlong(av) != 0, false);
  return KERR_NONE;
}

t_zel_err hastitlebarGet(t_jwind *w, t_object *, long *ac, t_atom **av) {
  if (!w->window) return kFail;
  return outLong(ac, av, styleOf(w) & juce::ComponentPeer::windowHasTitleBar);
}
t_zel_err hastitlebarSet(t_jwind *w, t_object *, long ac, t_atom *av) {
  if (!w->window || ac < 1 || !av) return kFail;
  t_object *app = application();
  auto *before = app ? static_cast<t_object *>(object_attr_getobj(app, ps_activewindow)) : nullptr;
  w->window->setPlainBorder(atom_getlong(av) == 0);
  if (before && before != &w->ob) object_method(before, ps_bringtofront);
  return KERR_NONE;
}

t_zel_err haszoomGet(t_jwind *w, t_object *, long *ac, t_atom **av) {
  if (!w->window) return kFail;
  return outLong(ac, av, w->window->wantsZoom());
}
t_zel_err haszoomSet(t_jwind *w, t_object *, long ac, t_atom *av) {
  if (!w->window || ac < 1 || !av) return kFail;
  w->window->setTitleBarButtons(atom_getlong(av) != 0, w->window->wantsClose(), w->window->wantsMinimise());
  return KERR_NONE;
}
t_zel_err hasminimizeGet(t_jwind *w, t_object *, long *ac, t_atom **av) {
  if (!w->window) return kFail;
  return outLong(ac, av, w->window->wantsMinimise());
}
t_zel_err hasminimizeSet(t_jwind *w, t_object *, long ac, t_atom *av) {
  if (!w->window || ac < 1 || !av) return kFail;
  w->window->setTitleBarButtons(w->window->wantsZoom(), w->window->wantsClose(), atom_getlong(av) != 0);
  return KERR_NONE;
}
t_zel_err hascloseGet(t_jwind *w, t_object *, long *ac, t_atom **av) {
  if (!w->window) return kFail;
  return outLong(ac, av, w->window->wantsClose());
}
t_zel_err hascloseSet(t_jwind *w, t_object *, long ac, t_atom *av) {
  if (!w->window || ac < 1 || !av) return kFail;
  w->window->setTitleBarButtons(w->window->wantsZoom(), atom_getlong(av) != 0, w->window->wantsMinimise());
  return KERR_NONE;
}

t_zel_err floatingGet(t_jwind *w, t_object *, long *ac, t_atom **av) {
  if (!w->window) return kFail;
  return outLong(ac, av, (styleOf(w) & juce::ComponentPeer::windowIsFloating) ? 1 : 0);
}
t_zel_err floatingSet(t_jwind *w, t_object *, long ac, t_atom *av) {
  if (!w->window || ac < 1 || !av) return kFail;
  w->window->setFloating(atom_getlong(av) != 0);
  return KERR_NONE;
}

t_zel_err fullscreenGet(t_jwind *w, t_object *, long *ac, t_atom **av) {
  if (!w->window) return kFail;
  return outLong(ac, av, w->window->isFullScreen());
}
t_zel_err fullscreenSet(t_jwind *w, t_object *, long ac, t_atom *av) {
  if (!w->window || ac < 1 || !av) return kFail;
  // Asking twice would record the lifted look as the one to put back.
  const bool on = atom_getlong(av) != 0;
  if (on == w->window->wantsReallyFullScreen()) return KERR_NONE;
  if (on) {
    jwind_prepareforfullscreen(w);
    w->window->setReallyFullScreen(true);
  } else {
    w->window->setReallyFullScreen(false);
    jwind_restorepostfullscreen(w);
  }
  return KERR_NONE;
}

// "zoomed" reads the full-screen state while its setter maximises; the
// full-screen test of jwind_canfullscreen relies on that reading.
t_zel_err zoomedSet(t_jwind *w, t_object *, long ac, t_atom *av) {
  if (!w->window || ac < 1 || !av) return kFail;
  if (auto *peer = w->window->getPeer()) peer->setMaximised(atom_getlong(av) != 0);
  return KERR_NONE;
}

t_zel_err minimizedGet(t_jwind *w, t_object *, long *ac, t_atom **av) {
  if (!w->window) return kFail;
  return outLong(ac, av, w->window->isMinimised());
}
t_zel_err minimizedSet(t_jwind *w, t_object *, long ac, t_atom *av) {
  if (!w->window || ac < 1 || !av) return kFail;
  w->window->setMinimised(atom_getlong(av) != 0);
  return KERR_NONE;
}

juce::Rectangle<int> contentBounds(ZelTopLevelWindow &window) {
  juce::Component *c = window.getContentComponent();
  if (!c) return window.getScreenBounds();
  auto b = c->getBounds();
  if (c->getParentComponent() == &window) b += window.getScreenPosition();
  return b;
}

int rounded(const t_atom *a) { return (int)std::lround(atom_getfloat(a)); }

t_zel_err sizeGet(t_jwind *w, t_object *, long *ac, t_atom **av) {
  if (!w->window) return kFail;
  return outRect(ac, av, contentBounds(*w->window), false);
}
t_zel_err sizeSet(t_jwind *w, t_object *, long ac, t_atom *av) {
  if (!w->window || ac < 2 || !av) return kFail;
  auto r = contentBounds(*w->window);
  r.setSize(rounded(av), rounded(av + 1));
  w->window->setBounds(w->window->getBoundsForContentComponentBounds(r));
  return KERR_NONE;
}
t_zel_err rectGet(t_jwind *w, t_object *, long *ac, t_atom **av) {
  if (!w->window) return kFail;
  return outRect(ac, av, contentBounds(*w->window), true);
}
t_zel_err rectSet(t_jwind *w, t_object *, long ac, t_atom *av) {
  if (!w->window || ac < 4 || !av) return kFail;
  const juce::Rectangle<int> r(rounded(av), rounded(av + 1), rounded(av + 2), rounded(av + 3));
  w->window->setBoundsForContent(r);
  return KERR_NONE;
}

t_zel_err assocGet(t_jwind *w, t_object *, long *ac, t_atom **av) {
  if (!w->window) return kFail;
  return outObj(ac, av, w->owner);
}

t_zel_err commandtargetGet(t_jwind *w, t_object *, long *ac, t_atom **av) {
  if (!w->window) return kFail;
  return outObj(ac, av, w->commandtarget);
}
t_zel_err commandtargetSet(t_jwind *w, t_object *, long ac, t_atom *av) {
  if (!w->window) return kFail;
  if (w->commandtarget && w->commandtarget != w->owner) object_detach_byptr(w, w->commandtarget);
  w->commandtarget = ac > 0 && av ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
  if (w->commandtarget && w->commandtarget != w->owner)
    object_attach_byptr_register(w, w->commandtarget, ps_nobox);
  return KERR_NONE;
}

t_zel_err nextGet(t_jwind *w, t_object *, long *ac, t_atom **av) {
  if (!w->window) return kFail;
  t_object *n = jwind_getnext(&w->ob);
  return n ? outObj(ac, av, n) : kFail;
}
t_zel_err prevGet(t_jwind *w, t_object *, long *ac, t_atom **av) {
  if (!w->window) return kFail;
  t_object *p = jwind_getprev(&w->ob);
  return p ? outObj(ac, av, p) : kFail;
}

t_zel_err hasmenuGet(t_jwind *w, t_object *, long *ac, t_atom **av) {
  if (!w->window) return kFail;
  return outLong(ac, av, w->userwantsmenu);
}
t_zel_err hasmenuSet(t_jwind *w, t_object *, long ac, t_atom *av) {
  if (!w->window || ac < 1 || !av) return kFail;
  w->userwantsmenu = atom_getlong(av) != 0;
  w->window->updateUserWantsMenu();
  return KERR_NONE;
}
t_zel_err userwantsmenuSet(t_jwind *w, t_object *, long ac, t_atom *av) {
  if (!w->window || ac < 1 || !av) return kFail;
  w->userwantsmenu = (char)atom_getlong(av);
  return KERR_NONE;
}

t_zel_err ishudGet(t_jwind *w, t_object *, long *ac, t_atom **av) {
  if (!w->window) return kFail;
  return outLong(ac, av, (styleOf(w) & juce::ComponentPeer::windowIsHUD) ? 1 : 0);
}
t_zel_err ishudSet(t_jwind *w, t_object *, long ac, t_atom *av) {
  if (!w->window || ac < 1 || !av) return kFail;
  w->window->setHud(atom_getlong(av) != 0);
  return KERR_NONE;
}

struct Row {
  const char *name, *type;
  Get get;
  Set set;
  long flags;
};

const Row kAttributes[] = {
    {"component", "object", componentGet, refusedSet, kReadOnly},
    {"refcount", "long", refcountGet, refcountSet, 0},
    {"active", "char", activeGet, activeSet, 0},
    {"hashorizscroll", "char", ownerGet, ownerSet, 0},
    {"hasvertscroll", "char", ownerGet, ownerSet, 0},
    {"hasgrow", "char", hasgrowGet, hasgrowSet, 0},
    {"hastitlebar", "char", hastitlebarGet, hastitlebarSet, 0},
    {"haszoom", "char", haszoomGet, haszoomSet, 0},
    {"hasminimize", "char", hasminimizeGet, hasminimizeSet, 0},
    {"hasclose", "char", hascloseGet, hascloseSet, 0},
    {"floating", "char", floatingGet, floatingSet, 0},
    {"fullscreen", "char", fullscreenGet, fullscreenSet, 0},
    {"zoomed", "char", fullscreenGet, zoomedSet, 0},
    {"minimized", "char", minimizedGet, minimizedSet, 0},
    {"size", "float64", sizeGet, sizeSet, 0},
    {"rect", "float64", rectGet, rectSet, 0},
    {"visible", "char", ownerGet, ownerSet, 0},
    {"title", "symbol", ownerGet, ownerSet, 0},
    {"assoc", "object", assocGet, refusedSet, kReadOnly},
    {"commandtarget", "object", commandtargetGet, commandtargetSet, 0},
    {"dirty", "char", ownerGet, ownerSet, 0},
    {"next", "object", nextGet, refusedSet, kReadOnly},
    {"prev", "object", prevGet, refusedSet, kReadOnly},
    {"listwindow", "char", ownerGet, ownerSet, 0},
    {"filepath", "symbol", ownerGet, ownerSet, attrflag_user_set_closed},
    {"hasmenu", "char", hasmenuGet, hasmenuSet, 0},
    {"userwantsmenu", "char", hasmenuGet, userwantsmenuSet, 0},
    {"ishud", "char", ishudGet, ishudSet, 0},
};

}  // namespace

void jwind_addattributes(t_class *c) {
  for (const Row &r : kAttributes)
    class_addattr(c, attribute_new(r.name, gensym(r.type), r.flags, asMethod(r.get), asMethod(r.set)));
}

void jwind_prepareforfullscreen(t_jwind *w) {
  ZelTopLevelWindow &win = *w->window;
  win.setRecreateDisabled(true);
  w->savedfloating = win.isFloating();
  if (w->savedfloating) win.setFloating(false);
  w->savedplainborder = win.hasPlainBorder();
  if (w->savedplainborder) win.setPlainBorder(false);
  w->savedfixedsize = !win.isResizable();
  if (w->savedfixedsize) win.setResizable(true, false);
  win.setRecreateDisabled(false);
}

void jwind_restorepostfullscreen(t_jwind *w) {
  ZelTopLevelWindow &win = *w->window;
  win.setRecreateDisabled(true);
  if (w->savedfloating) win.setFloating(true);
  if (w->savedplainborder) win.setPlainBorder(true);
  if (w->savedfixedsize) win.setResizable(false, false);
  w->savedfloating = w->savedplainborder = w->savedfixedsize = 0;
  win.setRecreateDisabled(false);
}

}  // namespace zel::uikit
