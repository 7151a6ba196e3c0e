// The tree of patchers: containment, showing a patcher and picking one of
// its views, its window rectangle, locking a tree against editing, the
// patcher that holds a device's parameter hub, and the prototype of the
// next patcher made. Every climb follows the parent rule (parentOf).

#include "patcher/jpatcher_load_internal.h"
#include "zel/parameter.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/host/symbols.h"
#include "zel/interface.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/zel_core.h"

namespace zel::patcher {
namespace {

// Deeper than this is a chain that loops.
constexpr int kMaxClimb = 4096;

t_object *viewAt(Patcher *x, long i) { return x->views ? static_cast<t_object *>(linklist_getindex(x->views, i)) : nullptr; }

// Null stands for every miss: no patcher, a failed lookup, or an entry that holds nothing. Callers
// can therefore compare two results directly.
t_object *plugdeviceOf(t_object *patcher) {
  t_object *device = nullptr;
  if (!patcher || object_obex_lookup(patcher, ps_hashplugdevice, &device) != KERR_NONE) return nullptr;
  return device;
}

bool ownsWindow(t_object *view) { return view_ownswindow(view); }

// The view answers through the out argument, so a view that leaves it untouched counts as having
// no frame.
bool hasFrame(t_object *view) {
  if (!zgetfn(view, ps_getframecomponent_nosearch)) return false;
  t_object *frame = nullptr;
  object_method(view, ps_getframecomponent_nosearch, &frame);
  return frame != nullptr;
}

// A patcher without a parent is its own root. The cap on steps makes a looping chain end at some
// patcher on the loop instead of hanging.
t_object *rootOf(t_object *patcher) {
  t_object *p = patcher;
  for (int i = 0; i < kMaxClimb; ++i) {
    t_object *up = parentOf(asPatcher(p));
    if (!up) break;
    p = up;
  }
  return p;
}

// Gives the traversal the signature it expects. The answer is 0 for each patcher, so no visit ends
// the walk early.
long setNoedit(t_object *patcher, void *) { return jpatcher_noedit_fun(patcher, nullptr); }

}  // namespace

// Brings the patcher on screen and returns its first view, which is null if none could be made.
// Views that don't own a window, such as one shown inside a box, don't count, so a patcher having
// only those still gets a new view.
t_object *visPatcher(Patcher *x, long check) {
  bool owned = false;
  for (long i = 0; t_object *v = viewAt(x, i); ++i) owned = owned || ownsWindow(v);
  // The boxes take the size they are shown at before a view is filled with
  // them, so its cords are laid out once and not again as each box settles.
  jpatcher_update_boxes_before_vis(&x->ob);
  // The view links itself to the patcher as it is made.
  if (!owned && class_findbyname(ps_nobox, ps_patcherview)) {
    t_atom a;
    atom_setobj(&a, &x->ob);
    object_new_typed(ps_nobox, ps_patcherview, 1, &a);
  }
  if (t_linklist *waiting = x->pendinginvocations) {
    // The list is detached before it is run. An invocation that leads back here finds the field
    // empty, so nothing runs twice and the list is freed once.
    x->pendinginvocations = nullptr;
    for (long i = 0; auto *inv = static_cast<t_object *>(linklist_getindex(waiting, i)); ++i)
      if (zgetfn(inv, ps_invoke)) object_method(inv, ps_invoke);
    freeobject(reinterpret_cast<t_object *>(waiting));
  }
  if (check) {
    // The views are walked afresh, so one linked by the creation above is checked along with the
    // older ones.
    for (long i = 0; t_object *v = viewAt(x, i); ++i)
      if (object_attr_getlong(v, ps_inhibitosboundsconstraints) == 0 && zgetfn(v, ps_moveifoffdisplay))
        object_method(v, ps_moveifoffdisplay);
  }
  x->visible = 1;
  jpatcher_patchernotify(&x->ob, ps_vis);
  interface_jpatcher_workspace_add(&x->ob);
  return viewAt(x, 0);
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

// The direct form tests just the patcher's own box. Otherwise the climb tests each enclosing box
// in turn and ends with 0 at the first patcher that has no box, even if that patcher has a parent
// by the parent rule.
long jpatcher_containedwithin(t_object *patcher, t_symbol *classname, long onlydirect) {
  Patcher *x = asPatcher(patcher);
  if (!x || !classname) return 0;
  if (onlydirect) return x->box && object_classname(x->box) == classname ? 1 : 0;
  for (int i = 0; x && x->box && i < kMaxClimb; ++i) {
    if (object_classname(x->box) == classname) return 1;
    x = asPatcher(parentOf(x));
  }
  return 0;
}

// Flag 1 accepts only visible views, 2 only views with a frame, and 4 goes on to the parent when
// no view here qualifies. With flags 5, a patcher whose views are all hidden yields the first
// visible view of its nearest ancestor that has one.
t_object *jpatcher_getview(t_object *patcher, long flags) {
  Patcher *x = asPatcher(patcher);
  for (int depth = 0; x && depth < kMaxClimb; ++depth) {
    for (long i = 0; t_object *v = viewAt(x, i); ++i) {
      if ((flags & 1) && !object_attr_getlong(v, ps_visible)) continue;
      if ((flags & 2) && !hasFrame(v)) continue;
      return v;
    }
    if (!(flags & 4)) return nullptr;
    x = asPatcher(parentOf(x));
  }
  return nullptr;
}

t_object *jpatcher_vis_imp(t_object *patcher, long check) {
  Patcher *x = asPatcher(patcher);
  return x ? visPatcher(x, check) : nullptr;
}

t_object *jpatcher_dofront(t_object *patcher) { return jpatcher_vis_imp(patcher, 1); }
t_object *jpatcher_dofrontnocheck(t_object *patcher) { return jpatcher_vis_imp(patcher, 0); }

t_linklist *jpatcher_get_tablist(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  return x ? x->tabs : nullptr;
}

// Without a view the answer is whether there is a parent. With a view it is 1, unless that first
// view is itself the root view it reports and showrootpatcherontab is off. A view that can't
// report a root leaves root null and so also gives 1.
long jpatcher_canbevisible(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x) return 0;
  t_object *first = viewAt(x, 0);
  if (!first || x->showrootpatcherontab) return first || parentOf(x) ? 1 : 0;
  t_object *root = nullptr;
  if (zgetfn(first, ps_rootpatcherview)) root = static_cast<t_object *>(object_method(first, ps_rootpatcherview));
  return first != root ? 1 : 0;
}

// The first view that has a holder decides the rectangle. If there is none, the stored default is
// copied and the result is still 0; -1 means only that an argument was null, with rect left
// unwritten.
long jpatcher_getrect_imp(t_object *patcher, double *rect, long forsaving) {
  Patcher *x = asPatcher(patcher);
  if (!x || !rect) return -1;
  for (long i = 0; t_object *v = viewAt(x, i); ++i) {
    t_object *holder = nullptr;
    if (!zgetfn(v, ps_getholder)) continue;
    object_method(v, ps_getholder, &holder);
    if (!holder) continue;
    if (forsaving && zgetfn(v, ps_getsaverect))
      object_method(v, ps_getsaverect, rect);
    else
      view_get_rect(v, rect);
    return 0;
  }
  for (int i = 0; i < 4; ++i) rect[i] = x->defrect[i];
  return 0;
}

void jpatcher_lockdown(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x) return;
  if (!runtimeMode()) {
    if (viewAt(x, 0)) {
      for (long i = 0; t_object *v = viewAt(x, i); ++i) view_set_locked(v, 1);
    } else {
      // With no view to carry the lock, the patcher's own field records it, with all eight bits
      // set.
      x->locked = (char)255;
    }
  }
  x->noedit = 1;
  // Flags 0 visit the patcher first and then everything below it, including subpatchers loaded
  // from their own files.
  jpatcher_traverse_flags(patcher, setNoedit, nullptr, nullptr, 0);
}

long jpatcher_setabstraction_fun(t_object *patcher, long flag) {
  if (Patcher *x = asPatcher(patcher)) x->abstraction = flag ? 1 : 0;
  return 0;
}

long jpatcher_noedit_fun(t_object *patcher, void *) {
  if (Patcher *x = asPatcher(patcher)) x->noedit = 1;
  return 0;
}

long jpatcher_allowedit_fun(t_object *patcher, void *) {
  if (Patcher *x = asPatcher(patcher)) x->noedit = 0;
  return 0;
}

// Works in two climbs. The first finds the nearest patcher with a device, or returns the topmost
// one if there is none. The second goes on up while the parent has the same device. In a chain A >
// B > C > D where only B and C hold device P, starting at D reaches C and then ends at B, since A
// has no P.
t_object *jpatcher_get_hubholder(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x) return nullptr;
  t_object *at = &x->ob;
  t_object *device = plugdeviceOf(at);
  for (int i = 0; !device && i < kMaxClimb; ++i) {
    t_object *up = parentOf(asPatcher(at));
    if (!up) return at;
    at = up;
    device = plugdeviceOf(at);
  }
  for (int i = 0; i < kMaxClimb; ++i) {
    t_object *up = parentOf(asPatcher(at));
    if (!up || plugdeviceOf(up) != device) break;
    at = up;
  }
  return at;
}

t_object *jpatcher_gethub(t_object *patcher, long create) {
  return ::parameter_get_hub_for_patcher(patcher, create);
}

// The device is read again at the holder, and the out argument is written even when it is null.
t_object *jpatcher_get_plugdevice(t_object *patcher, t_object **device) {
  t_object *found = plugdeviceOf(jpatcher_get_hubholder(patcher));
  if (device) *device = found;
  return found;
}

long jpatcher_is_in_trelo(t_object *patcher) {
  t_object *device = jpatcher_get_plugdevice(patcher, nullptr);
  t_symbol *name = device ? object_classname(device) : nullptr;
  return name == ps_treloowner || name == ps_zft_device ? 1 : 0;
}

long jpatcher_is_in_zeltilde(t_object *patcher) {
  t_object *device = jpatcher_get_plugdevice(patcher, nullptr);
  return device && object_classname(device) == ps_zeltilde_plugdevice ? 1 : 0;
}

long jpatcher_holdstzdv(t_object *object) {
  t_object *tzdv = nullptr;
  // The attribute must exist before its value is read, and a null project ends the test before the
  // lookup.
  if (!object || !object_attr_get(object, ps_project) || !object_attr_getobj(object, ps_project)) return 0;
  return object_obex_lookup(object, ps_hashtzdv, &tzdv) == KERR_NONE && tzdv ? 1 : 0;
}

t_object *jpatcher_preparetofree(t_object *patcher) {
  // The hub is asked for at the root with create 0, but the message below carries the patcher that
  // is going away, not the root.
  t_object *hub = asPatcher(patcher) ? ::parameter_get_hub_for_patcher(rootOf(patcher), 0) : nullptr;
  return hub ? static_cast<t_object *>(object_method(hub, ps_bogusify, patcher)) : nullptr;
}

t_object *jpatcher_getnextobexprototype(void) { return ps_hashnextobexprototype->s_thing; }

// Returns the table it replaces, so a caller can put it back afterwards. Nothing is freed here.
t_object *jpatcher_setnextobexprototype(t_object *table) {
  t_symbol *next = ps_hashnextobexprototype;
  t_object *previous = next->s_thing;
  next->s_thing = table;
  return previous;
}

t_object *jpatcher_getparentpatcher(t_object *patcher) { return parentOf(asPatcher(patcher)); }
t_object *jpatcher_get_parentpatcher(t_object *patcher) { return parentOf(asPatcher(patcher)); }

t_object *jpatcher_get_toppatcher(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  return x ? topOf(x) : nullptr;
}

t_object *jpatcher_gettoppatcher(t_object *patcher) { return jpatcher_get_toppatcher(patcher); }

}  // extern "C"
