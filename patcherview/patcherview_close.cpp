// The view's side of its window closing and activating: how it may close,
// hiding instead of closing, closing itself or its whole patcher, and the
// command target and "active" objects on activation.
#include <set>

#include "patcherframe/PatcherFrameComponent.h"
#include "patcherframe/PatcherToolbarComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/patcherview.h"
#include "zel/symbol.h"
#include "zel/sysprocess.h"
#include "zel/typedmess.h"
#include "zel/zelworkspace.h"
#include "patcherview/patcherview_links_internal.h"

namespace pvlinks = zel::patcherview::links;

namespace zel::patcherview {
namespace {

namespace nb = neighbours;

std::set<t_object *> &uncountedViews() {
  static std::set<t_object *> views;
  return views;
}

t_atom_long numViews(t_patcherview *x, const char *which) {
  if (!x->patcher) return 0;
  t_atom_long n = object_attr_getlong(x->patcher, gensym(which));
  for (t_object *v : uncountedViews())
    if (v != &x->ob && asView(v) && asView(v)->patcher == x->patcher) --n;
  return n;
}

// okclose: 0 ask, 2 close and mark clean, 3 close without asking, 4 keep.
void okclose(t_patcherview *x, char *text, short *answer) {
  if (!answer) return;
  if (x->owner && zgetfn(x->owner, ps_okclose)) {
    short owners = 0;
    object_method(x->owner, ps_okclose, text, &owners);
    if (owners != 0) {
      *answer = owners;
      return;
    }
  }
  // Another window still shows the document: nothing is lost.
  *answer = numViews(x, "numwindowviews") >= 2 ? 3 : 0;
}

long forbidclose(t_patcherview *x) {
  if (x->canvas) x->canvas->endEditBox();
  // The patcher's own verdict (objects held by the message debugger) has
  // nothing to hold yet.
  return 0;
}

long refcountoverride(t_patcherview *x) {
  if (!x->patcher) return 0;
  return object_attr_getlong(x->patcher, ps_editedabstraction) && object_attr_getlong(x->patcher, ps_vol) < 0 ? 1 : 0;
}

void hidewindow(t_patcherview *x) {
  if (!x->visible) return;
  if (numViews(x, "numviews") > 1)
    object_free(&x->ob);
  else
    patcherview_doinvis(x);
}

void close(t_patcherview *x) {
  const t_atom_long views = numViews(x, "numviews");
  x->closing = 1;
  t_object *patcher = x->patcher;
  const bool standalone = patcher && !jpatcher_get_box(patcher) && !object_attr_getobj(patcher, ps_assoc);
  const bool edited = patcher && object_attr_getlong(patcher, ps_editedabstraction);
  if (patcher && views == 1 && (standalone || !edited)) {
    zelworkspace_removeclient_sync(zelworkspace_getglobal(), patcher);
    patcherview_doinvis(x);
    object_free(patcher);  // frees its views, this one too
    return;
  }
  patcherview_doinvis(x);
  object_free(&x->ob);
}

void makefrontmost(t_patcherview *x) { patcherview_dovisible(x, 1); }

void moveifoffdisplay(t_patcherview *x) {
  if (x->window && zgetfn(x->window, ps_moveifoffdisplay)) object_method(x->window, ps_moveifoffdisplay);
}

// Every "active" object of the patcher hears the window's state.
void tellActiveObjects(t_patcherview *x, long state) {
  if (!x->patcher) return;
  for (t_object *b : pvlinks::patcher_boxes(x->patcher)) {
    t_object *o = jbox_get_object(b);
    if (o && object_classname(o) == ps_active && zgetfn(o, ps_int)) object_method(o, ps_int, (void *)state);
  }
}

void activate(t_patcherview *x, void *stateArg) {
  const short state = (short)(intptr_t)stateArg;
  const bool on = state != 0;
  if (on == (x->active != 0)) return;
  if (on && x->window) {
    auto *target = static_cast<t_object *>(object_attr_getobj(x->window, ps_commandtarget));
    if (target && target != &x->ob && zgetfn(target, ps_activate)) object_method(target, ps_activate, (void *)0);
    object_attr_setobj(x->window, ps_commandtarget, &x->ob);
  }
  x->active = on ? 1 : 0;
  // A view going inactive while the program is in front closes its file
  // browser panel; the browser binds the function that finds it.
  if (!on && sysprocess_isfront())
    if (t_object *f = ps_hashpatcherbrowser_hideslideouts->s_thing)
      zel::invoke<void>(f, &x->ob, 0L);
  if (on) patcherview_find_activated(x);
  if (x->canvas) {
    if (!on && x->canvas->hasPendingLines()) x->canvas->abandonPendingLine(true);
    x->canvas->repaint();
  }
  if (x->skipnextactivation) {
    x->skipnextactivation = 0;
  } else if (!x->closing) {
    tellActiveObjects(x, state);
  }
}

}  // namespace

void setUncountedView(t_object *view, bool on) {
  if (on)
    uncountedViews().insert(view);
  else
    uncountedViews().erase(view);
}

long unpinnedToolbarBits(PatcherFrameComponent *frame) {
  if (!frame) return 0;
  long bits = 0;
  const std::pair<PatcherToolbarComponent *, long> bars[] = {{frame->getLeftToolbar(), 1},
                                                             {frame->getTopToolbar(), 2},
                                                             {frame->getRightToolbar(), 4},
                                                             {frame->getBottomToolbar(), 8}};
  for (const auto &[bar, bit] : bars)
    if (bar && !bar->isPinned()) bits |= bit;
  return bits;
}

void addCloseMethods(t_class *c) {
  addPrivateMethod(c, okclose, "okclose");
  addPrivateMethod(c, forbidclose, "forbidclose");
  addPrivateMethod(c, refcountoverride, "refcountoverride");
  addPrivateMethod(c, hidewindow, "hidewindow");
  addPrivateMethod(c, close, "close");
  addPrivateMethod(c, makefrontmost, "makefrontmost");
  addPrivateMethod(c, moveifoffdisplay, "moveifoffdisplay");
  addPrivateMethod(c, activate, "activate");
}

}  // namespace zel::patcherview
