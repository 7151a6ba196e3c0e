// The box's scripting name and its place in the patcher's box list. The
// list runs back to front, the patcher's background boxes first (its
// "bgcount" of them). A reorder asked for while the list is being walked
// waits for the main queue rather than change the list under the walker.

#include <cstring>
#include <string>

#include "patcher/jbox_internal.h"
#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/interface.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/patcher_attr_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/defer.h"

namespace zel::patcher {
namespace {

using zel::asMethod;

// The working copy of a requested scripting name.
constexpr size_t kNameBytes = 511;

// A non-null result also proves the box itself is not null, so the callers below test just the
// patcher before they use either one.
Patcher *patcherOf(Box *b) { return b ? asPatcher(b->patcher) : nullptr; }

// The callers take a negative index to mean that the box is not in the list.
long indexOf(Patcher *p, Box *b) { return linklist_objptr2index(p->boxes, b); }

// Counted by a walk at each call rather than stored, so the result follows a background flag
// changed, or a box taken out, just before the call.
long bgcount(Patcher *p) {
  long n = 0;
  eachBox(
      p,
      [](Box *b, void *count) -> long {
        *static_cast<long *>(count) += b->background ? 1 : 0;
        return 0;
      },
      &n);
  return n;
}

void zorder(Box *b) { notifyPatcher(b, "zorder"); }

// Moves the box to index at (counted after its removal).
void moveTo(Patcher *p, Box *b, long at) {
  // The box has to leave the list before the insert, because the index refers to the shortened
  // list. With A, B, C, moving A to 1 first leaves B, C and then gives B, A, C.
  boxlist::chuck(p, &b->ob);
  boxlist::insertAt(p, &b->ob, at);
}

bool walking(Patcher *p) { return linklist_isiterating(p->boxes) != 0; }

using Step = t_zel_err (*)(t_object *);

// Runs later from the queue, so the box is checked again here. The step repeats its own tests too,
// and queues itself once more if the list is still being walked.
void deferredStep(t_object *box, t_symbol *, short argc, t_atom *argv) {
  auto step = reinterpret_cast<Step>(argc > 0 ? atom_getobj(argv) : nullptr);
  if (step && asBox(box)) step(box);
}

// True when the step was queued for later.
bool deferIfWalking(Patcher *p, t_object *box, Step step) {
  if (!walking(p)) return false;
  t_atom a;
  // The function pointer travels in an object atom; deferredStep casts it back to the same Step
  // type.
  atom_setobj(&a, reinterpret_cast<void *>(step));
  defer_low(box, asMethod(deferredStep), nullptr, 1, &a);
  return true;
}

// The first "name[N]" no box has; false when this box already has one.
bool uniqueName(Patcher *p, Box *b, t_symbol *requested, t_symbol *&out) {
  // Leaves 16 bytes of the limit for the bracketed number, so the base is at most 495 bytes.
  std::string base = attrs::cutUtf8(requested->s_name, kNameBytes - 16);
  const size_t open = base.rfind('[');
  // An existing suffix is replaced, not extended: a taken "foo[3]" gives base "foo" and the search
  // starts at "foo[1]", not at "foo[3][1]".
  if (open != std::string::npos && !base.empty() && base.back() == ']') base.resize(open);
  for (long n = 1;; ++n) {
    t_symbol *candidate = gensym((base + "[" + std::to_string(n) + "]").c_str());
    t_object *holder = jpatcher_getnamedbox(&p->ob, candidate);
    // The box already holds the first name that others leave free, so renaming it would gain
    // nothing. If "foo" belongs to another box and this one is "foo[1]", asking for "foo" again
    // keeps "foo[1]".
    if (holder == &b->ob) return false;
    if (!holder) {
      out = candidate;
      return true;
    }
  }
}

// Moves box just after (offset 1) or just before (0) a box of its patcher.
t_zel_err placeBeside(t_object *box, t_object *other, long offset) {
  // Both boxes must be in the same patcher and differ; otherwise nothing is moved and no
  // notification goes out.
  Box *b = asBox(box), *o = asBox(other);
  Patcher *p = patcherOf(b);
  if (!p || !o || o->patcher != b->patcher || o == b) return -1;
  // A box made in front of the one it is ordered before (a paste's, a
  // document's) is in its place already.
  const bool placed = offset != 0 ? boxlist::prev(p, &b->ob) == &o->ob : boxlist::next(p, &b->ob) == &o->ob;
  if (!placed) {
    boxlist::chuck(p, &b->ob);
    if (!boxlist::insertBeside(p, &b->ob, &o->ob, offset != 0)) boxlist::insertFirst(p, &b->ob);
  }
  // Sent even when the box was in place already.
  zorder(b);
  return KERR_NONE;
}

// ---- messages ----
t_zel_err msgOrderafter(Box *b, t_object *other) { return jbox_orderafter(&b->ob, other); }
t_zel_err msgOrderbefore(Box *b, t_object *other) { return jbox_orderbefore(&b->ob, other); }

}  // namespace

void addOrderMethods(t_class *c) {
  class_addmethod(c, asMethod(msgOrderafter), "orderafter", atomtype_cant, 0);
  class_addmethod(c, asMethod(msgOrderbefore), "orderbefore", atomtype_cant, 0);
  const struct {
    const char *name;
    method m;
  } steps[] = {{"orderincrement", asMethod(jbox_orderincrement)}, {"orderdecrement", asMethod(jbox_orderdecrement)},
               {"bringtofront", asMethod(jbox_bringtofront)},     {"bringforward", asMethod(jbox_bringforward)},
               {"sendtoback", asMethod(jbox_sendtoback)},         {"sendbackward", asMethod(jbox_sendbackward)},
               {"canmoveforward", asMethod(jbox_canmoveforward)}, {"canmovebackward", asMethod(jbox_canmovebackward)}};
  for (const auto &s : steps) class_addmethod(c, s.m, s.name, atomtype_cant, 0);
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

// Sets the scripting name, keeping it unique within the patcher by way of uniqueName. A box
// without a patcher takes the name as given, since there is nothing to compare with. Null counts
// as the empty name, which clears the name and is never tested for duplicates.
t_zel_err jbox_setname(t_object *box, t_symbol *name) {
  Box *b = asBox(box);
  Patcher *p = patcherOf(b);
  if (!b) return KERR_GENERIC;
  if (!name) name = empty();
  if (name == b->varname) return KERR_NONE;
  if (p && name != empty()) {
    t_object *holder = jpatcher_getnamedbox(&p->ob, name);
    if (holder && holder != box) {
      t_symbol *unique = nullptr;
      if (!uniqueName(p, b, name, unique)) return KERR_NONE;
      // Records which name was really given, so that references to the requested one can be
      // followed through jpatcher_getnamechange.
      jpatcher_appendnamechange(&p->ob, name, unique);
      name = unique;
    }
  }
  // Sent before the field changes, so a listener that reads the box still finds the old name.
  if (b->varname != empty()) notifyPatcher(b, ps_varname_unset);
  b->varname = name;
  notifyPatcher(b, "varname_set");
  return KERR_NONE;
}

t_zel_err jbox_setbackground(t_object *box, long on) {
  Box *b = asBox(box);
  if (!b) return KERR_GENERIC;
  const char value = on ? 1 : 0;
  if (value == b->background) return KERR_NONE;
  b->background = value;
  // The flag is already updated here, and both the target index and bgcount depend on it. A new
  // background box goes to index 0; one that stops being background lands just in front of the
  // remaining background boxes.
  if (patcherOf(b)) jbox_sendtoback(box);
  notifyPatcher(b, "background");
  return KERR_NONE;
}

t_zel_err jbox_bringtofront(t_object *box) {
  Box *b = asBox(box);
  Patcher *p = patcherOf(b);
  if (!p || !boxlist::element(p, &b->ob)) return KERR_GENERIC;
  // Success here means the move is queued; the list has not changed yet.
  if (deferIfWalking(p, box, jbox_bringtofront)) return KERR_NONE;
  // Taken out first so that bgcount leaves this box out. With background A, B and foreground C,
  // bringing A to the front leaves B, C, counts 1 and inserts at 1, giving B, A, C.
  boxlist::chuck(p, &b->ob);
  if (b->background)
    moveTo(p, b, bgcount(p));
  else
    boxlist::append(p, &b->ob);
  zorder(b);
  return KERR_NONE;
}

t_zel_err jbox_sendtoback(t_object *box) {
  Box *b = asBox(box);
  Patcher *p = patcherOf(b);
  if (!p || !boxlist::element(p, &b->ob)) return KERR_GENERIC;
  if (deferIfWalking(p, box, jbox_sendtoback)) return KERR_NONE;
  // A foreground box stops at the background boxes: with two of them it goes to index 2.
  moveTo(p, b, b->background ? 0 : bgcount(p));
  zorder(b);
  return KERR_NONE;
}

long jbox_canmoveforward(t_object *box) {
  Box *b = asBox(box);
  Patcher *p = patcherOf(b);
  const long i = p ? indexOf(p, b) : -1;
  if (i < 0) return 0;
  // A background box may not pass the last background box. With two of them, index 0 can move
  // forward and index 1 cannot, whatever lies in front.
  const long limit = b->background ? bgcount(p) : linklist_getsize(p->boxes);
  return i < limit - 1 ? 1 : 0;
}

long jbox_canmovebackward(t_object *box) {
  Box *b = asBox(box);
  Patcher *p = patcherOf(b);
  const long i = p ? indexOf(p, b) : -1;
  if (i <= 0) return 0;
  // A foreground box right after the background ones is as far back as it may go: with two
  // background boxes, index 2 gives 0 and index 3 gives 1.
  return b->background || i > bgcount(p) ? 1 : 0;
}

t_zel_err jbox_bringforward(t_object *box) {
  Box *b = asBox(box);
  Patcher *p = patcherOf(b);
  if (!p || !boxlist::element(p, &b->ob)) return KERR_GENERIC;
  if (deferIfWalking(p, box, jbox_bringforward)) return KERR_NONE;
  // The index is read before moveTo removes the box, so adding one puts it just past its former
  // neighbour.
  if (jbox_canmoveforward(box)) moveTo(p, b, indexOf(p, b) + 1);
  zorder(b);
  return KERR_NONE;
}

t_zel_err jbox_sendbackward(t_object *box) {
  Box *b = asBox(box);
  Patcher *p = patcherOf(b);
  const long i = p ? indexOf(p, b) : -1;
  if (i < 0) return KERR_GENERIC;
  if (i == 0) return -1;
  if (deferIfWalking(p, box, jbox_sendbackward)) return KERR_NONE;
  if (jbox_canmovebackward(box)) moveTo(p, b, i - 1);
  zorder(b);
  return KERR_NONE;
}

// With no box to follow, the box goes to the back of its own layer; jbox_orderbefore with none
// goes to the front.
t_zel_err jbox_orderafter(t_object *box, t_object *other) {
  return other ? placeBeside(box, other, 1) : jbox_sendtoback(box);
}

t_zel_err jbox_orderbefore(t_object *box, t_object *other) {
  return other ? placeBeside(box, other, 0) : jbox_bringtofront(box);
}

t_zel_err jbox_orderincrement(t_object *box) {
  Box *b = asBox(box);
  Patcher *p = patcherOf(b);
  Box *next = p ? asBox(boxlist::next(p, &b->ob)) : nullptr;
  if (!next || next->patcher != b->patcher) return -1;
  return jbox_orderafter(box, &next->ob);
}

t_zel_err jbox_orderdecrement(t_object *box) {
  Box *b = asBox(box);
  Patcher *p = patcherOf(b);
  Box *prev = p ? asBox(boxlist::prev(p, &b->ob)) : nullptr;
  if (!prev || prev->patcher != b->patcher) return -1;
  return jbox_orderbefore(box, &prev->ob);
}

}  // extern "C"
