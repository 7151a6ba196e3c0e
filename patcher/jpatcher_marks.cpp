// The box mark bit stack, the cord refresh after a box moved, redraw
// requests and the dirty state passed up to the patcher that owns a file.
// A patcher's mask has one bit per open mark level (the innermost is the
// current mask, 0 outside every level); a box's mark word has bit k set
// while it is marked at level k, so nested users never disturb each other.

#include <cstdint>

#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/jpatchline_internal.h"
#include "zel/atom.h"
#include "zel/defer.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatcher_names.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/outlet.h"
#include "zel/post.h"

namespace zel::patcher {
namespace {

using zel::asMethod;

// The mask is handled as unsigned so that shifting a level in or out of the top bit brings in
// zeros; a right shift of a negative signed value would copy the sign bit.
uint64_t maskOf(Patcher *x) { return static_cast<uint64_t>(x->markmask); }
void setMask(Patcher *x, uint64_t m) { x->markmask = static_cast<t_atom_long>(m); }

t_object *markedBox(Patcher *x, t_atom *a) { return boxOfAtom(&x->ob, a); }

void doRedraw(Patcher *x, t_symbol *, long, t_atom *) { jpatcher_patchernotify(&x->ob, ps_redraw); }

}  // namespace

// An object atom goes through jpatcher_objectformoniker, a symbol atom is looked up as a box id,
// and an atom of another type gives null. The box must also belong to this very patcher, so one
// living in a subpatcher is refused.
t_object *boxOfAtom(t_object *patcher, const t_atom *a) {
  t_object *o = nullptr;
  if (a->a_type == atomtype_obj)
    o = jpatcher_objectformoniker(patcher, static_cast<t_object *>(atom_getobj(a)));
  else if (a->a_type == atomtype_sym)
    o = jpatcher_getboxfromid(patcher, atom_getsym(a));
  Box *b = o && !object_isnogood(o) ? asBox(o) : nullptr;
  return b && b->patcher == patcher ? o : nullptr;
}

// Works in two modes. With markedOnly false, the cord is refreshed only if `box` is at one of its
// ends. With it true, the argument is ignored and the marks at the current level decide, so
// outside every level nothing happens.
void refreshCord(Patchline *l, t_object *box, bool markedOnly) {
  if (!markedOnly && l->box1 != box && l->box2 != box) return;
  if (markedOnly) {
    Patcher *p = asPatcher(l->patcher);
    const t_atom_long m = p ? p->markmask : 0;
    const bool src = l->box1 && (asBox(l->box1)->marks & m), dst = l->box2 && (asBox(l->box2)->marks & m);
    if (!m || (!src && !dst)) return;
    // From here `box` means the receiving box that moved. If only the sending end is marked it
    // becomes null, which skips the outlet sort below.
    box = dst ? l->box2 : nullptr;
  }
  jpatchline_updateinletnum(&l->ob, 0);
  jpatchline_updateoutletnum(&l->ob, 0);
  // The outlet's cords are sorted again only when the receiving end moved; a move of the sending
  // box alone leaves their order as it is.
  if (box && box == l->box2 && l->outlet) {
    jbox_sort_outlet(l->box1, l->outlet);
    jpatchline_patchlineupdate(&l->ob, 2);
  }
  jpatchline_dostraighten(&l->ob, 1);
  jpatchline_notifychanged(&l->ob);
}

void redrawQueued(Patcher *x) { jpatcher_redrawpendingnow(&x->ob); }

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

void jpatcher_box_pushtemp(t_object *patcher) {
  // The mask goes 0, 1, 2, 4 as levels open, and popping walks the same values back to 0.
  if (Patcher *x = asPatcher(patcher)) setMask(x, maskOf(x) ? maskOf(x) << 1 : 1);
}

void jpatcher_box_poptemp(t_object *patcher) {
  // Popping leaves the boxes' bits set. Call jpatcher_box_cleartemp before it, or the next push to
  // this depth finds the old marks still there.
  if (Patcher *x = asPatcher(patcher)) setMask(x, maskOf(x) >> 1);
}

void jpatcher_box_cleartemp(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x) return;
  eachBox(
      x,
      [](Box *b, void *mask) -> long {
        // Only the current level's bit is cleared, so marks of the outer levels survive; a mask of
        // 0 changes nothing.
        b->marks &= ~*static_cast<t_atom_long *>(mask);
        return 0;
      },
      &x->markmask);
}

void jpatcher_box_marktemp(t_object *patcher, long count, t_atom *boxes) {
  Patcher *x = asPatcher(patcher);
  if (!x) return;
  if (!x->markmask) {
    bug("jpatcher_box_marktemp: not inside jpatcher_box_pushtemp!");
    return;
  }
  // A null array marks nothing, and atoms that do not resolve to a box of this patcher are skipped
  // without ending the loop.
  for (long i = 0; boxes && i < count; ++i)
    if (t_object *b = markedBox(x, boxes + i)) asBox(b)->marks |= x->markmask;
}

void jpatcher_box_settemp(t_object *patcher, t_object *box, long on) {
  Patcher *x = asPatcher(patcher);
  Box *b = box ? asBox(box) : nullptr;
  if (!x || !b) return;
  if (on)
    b->marks |= x->markmask;
  else
    b->marks &= ~x->markmask;
}

long jpatcher_box_checktemp(t_object *patcher, t_object *box) {
  Patcher *x = asPatcher(patcher);
  Box *b = box ? asBox(box) : nullptr;
  return x && b && x->markmask && (b->marks & x->markmask) ? 1 : 0;
}

void jpatcher_redraw(t_object *patcher) {
  if (Patcher *x = asPatcher(patcher)) defer(x, asMethod(doRedraw), nullptr, 0, nullptr);
}

void jbox_boxnotifyredrawifspooled(t_object *box) {
  Box *b = box ? asBox(box) : nullptr;
  if (!b || !b->redrawlevel) return;
  const char level = b->redrawlevel;
  // The level is reset before the notice goes out, so a redraw asked for while the notice is heard
  // is kept for the next pass and not wiped.
  b->redrawlevel = 0;
  // Bit 0 picks the message: levels 1 and 3 send "redrawcontents", level 2 sends "redraw".
  if (b->patcher) jpatcher_boxnotify(b->patcher, box, sym(level & 1 ? "redrawcontents" : "redraw"));
}

void jpatcher_redrawpendingnow(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x) return;
  eachBox(
      x,
      [](Box *b, void *) -> long {
        jbox_boxnotifyredrawifspooled(&b->ob);
        return 0;
      },
      nullptr);
}

void jpatcher_updatedirty(t_object *patcher) {
  // A cycle of parents cannot keep this going: the walk stops at the top.
  for (Patcher *x = asPatcher(patcher); x; x = asPatcher(parentOf(x))) {
    jpatcher_patchernotify(&x->ob, ps_dirty);
    // Tested after the notice, so the patcher with a path is itself told before the walk ends; its
    // own parents are not.
    if (x->path != 0) return;
  }
}

void jpatcher_updatelines(t_object *patcher) {
  jpatcher_applytolines(
      patcher,
      asMethod(+[](t_object *cord, t_object *p, void *, void *) { jpatcher_linenotify(p, cord, ps_linechanged); }),
      patcher, nullptr, nullptr);
}

}  // extern "C"
