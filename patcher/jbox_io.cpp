// Box inlets, outlets and connection rules. The box presents its held
// object's inlets and outlets as its own: its header's inlet list is the
// held object's list from inlet 1 on, its outlet list the held object's
// (a box that is its own held object keeps its own lists). Box inlet 0 is
// the held object itself when drawfirstin is set. Each outlet's
// connections are kept ordered so that receivers further right hear first.

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "patcher/jbox_internal.h"
#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"
#include "zel/interface.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/obex.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/critical.h"
#include "zel/inlet.h"
#include "zel/outlet.h"

namespace zel::patcher {
namespace {

using zel::asMethod;

bool mirrors(Box *b) { return b->object && b->object != &b->ob; }

t_inlet *firstFurtherInlet(Box *b) { return static_cast<t_inlet *>(b->ob.o_inlet); }

long furtherInletCount(Box *b) {
  long n = 0;
  for (t_inlet *i = firstFurtherInlet(b); i; i = i->next) ++n;
  return n;
}

// A box whose held object is itself reads its own lists.
void *furtherInletNth(Box *b, long k) {
  t_inlet *i = firstFurtherInlet(b);
  for (; i && k > 0; --k) i = i->next;
  return i;
}

struct Placement {
  double x, y, w, h;
};

Placement place(Box *b, Patcher *p, long index, long n, bool outlet) {
  const double W = b->patching_rect[2], H = b->patching_rect[3];
  const double T = p->inlettargetwidth, I = p->inletinset, R = p->inletscaleratio, K = p->viewvalues[5];
  Placement r{0, 0, 0, 0};
  if (outlet) {
    r.h = p->viewvalues[3];
    r.y = H - r.h / 2 - p->viewvalues[4];
  } else {
    const float h = (float)p->viewvalues[1];
    r.h = h;
    r.y = -h / 2.f + (float)p->viewvalues[2];
  }
  double L = T / 2 + I, w = 0, centre = L;
  if (n >= 2) {
    w = (W - 2 * L) * R / (n - R);
    if (w > T) w = T;
    if (w < 4) {
      w = 4;
      if (4 * n > W - 2 * L + 4) L = std::max(0.3 * K, (W - 4 * (n - 1)) / 2);
    }
    centre = index > 0 ? L + (W - 2 * L) * index / (n - 1) : L;
  } else if (T / 2 + L <= W - 3) {
    w = T;
  } else if ((W - 3) - L >= 3) {
    w = 2 * ((W - 3) - L);
  } else {
    if (W - 9 > 1) {
      r.x = W - 9;
      r.w = 6;
    } else {
      r.x = 0.1 * W;
      r.w = std::min(0.8 * W, 6.0);
    }
    return r;
  }
  r.w = w;
  r.x = centre - w / 2;
  if (r.x < 0) {
    r.x = 0;
  } else if (index == 0 && r.x > I) {
    r.x = I;
    r.w = T;
  }
  return r;
}

// A connection's receiver and its position: a proxy inlet's stored offset
// plus its owner's box x, else its box's x; y is the box's y. A receiver
// whose box is not found stays at its offset and y 0.
struct Receiver {
  t_object *object;
  t_object *owner;
  double x, y;
  bool placed;
};

void place(Receiver &r, Box *b) {
  r.x += b->patching_rect[0];
  r.y = b->patching_rect[1];
  r.placed = true;
}

// The box of the patcher whose object the receiver's owner is, found
// without walking: the owner itself, or the box it was made in.
Box *holderOf(Patcher *p, t_object *owner) {
  if (!owner || object_isnogood(owner)) return nullptr;
  Box *b = asBox(owner);
  if (b && b->patcher == &p->ob) return b;
  t_object *box = nullptr;
  if (object_obex_lookup(owner, ps_pound_B, &box) != 0 || !box) return nullptr;
  b = asBox(box);
  return b && b->patcher == &p->ob && b->object == owner ? b : nullptr;
}

void placeReceivers(Patcher *p, std::vector<Receiver> &receivers) {
  if (!p) return;
  bool missing = false;
  for (Receiver &r : receivers) {
    if (Box *b = holderOf(p, r.owner))
      place(r, b);
    else
      missing = true;
  }
  if (!missing) return;
  eachBox(
      p,
      [](Box *b, void *arg) -> long {
        for (Receiver &r : *static_cast<std::vector<Receiver> *>(arg))
          if (!r.placed && (r.owner == &b->ob || r.owner == b->object)) place(r, b);
        return 0;
      },
      &receivers);
}

bool beats(const Receiver &a, const Receiver &b) {
  const double ax = std::trunc(a.x), bx = std::trunc(b.x);
  if (ax != bx) return std::trunc(a.x - b.x) >= 1;
  return std::trunc(a.y - b.y) >= 1;
}

// True when no receiver of the list beats one before it. Checked against
// the earlier receiver most easily beaten: of those with another whole x
// the one of least x, of those with the same whole x the one of least y.
bool inOrder(std::vector<Receiver>::const_iterator from, std::vector<Receiver>::const_iterator to) {
  const Receiver *least = nullptr, *leastOther = nullptr;  // least x; least x of another whole x
  std::unordered_map<double, const Receiver *> leastY;
  for (auto it = from; it != to; ++it) {
    const Receiver &r = *it;
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) return false;
    const double whole = std::trunc(r.x) + 0.0;
    const Receiver *other = least && std::trunc(least->x) != whole ? least : leastOther;
    if (other && beats(r, *other)) return false;
    const Receiver *&same = leastY[whole];
    if (same && beats(r, *same)) return false;
    if (!same || r.y < same->y) same = &r;
    if (!least || r.x < least->x) {
      if (least && std::trunc(least->x) != whole) leastOther = least;
      least = &r;
    } else if (std::trunc(least->x) != whole && (!leastOther || r.x < leastOther->x)) {
      leastOther = &r;
    }
  }
  return true;
}

// The order the insertion rebuild gives: each receiver, in the current
// order, goes before the first placed one it beats, else at the end. When
// all but the first are already in order (a cord just plugged in goes in
// at the front), each of them beats none placed before it but perhaps the
// first, so the result is found in one pass.
std::vector<Receiver> byInsertion(const std::vector<Receiver> &current) {
  std::vector<Receiver> sorted;
  sorted.reserve(current.size());
  if (current.size() > 2 && inOrder(current.begin() + 1, current.end())) {
    const Receiver &first = current.front();
    for (auto it = current.begin() + 1; it != current.end(); ++it)
      if (beats(*it, first)) sorted.push_back(*it);
    sorted.push_back(first);
    for (auto it = current.begin() + 1; it != current.end(); ++it)
      if (!beats(*it, first)) sorted.push_back(*it);
    return sorted;
  }
  for (const Receiver &r : current) {
    auto at = std::find_if(sorted.begin(), sorted.end(), [&](const Receiver &s) { return beats(r, s); });
    sorted.insert(at, r);
  }
  return sorted;
}

void updateCords(Box *b, bool inlets, bool outlets) {
  Patcher *p = asPatcher(b->patcher);
  if (!p) return;
  for (Patchline *l : linelist::at(p, &b->ob)) {
    if (inlets && l->box2 == &b->ob) jpatchline_updateinletnum(&l->ob, 1);
    if (outlets && l->box1 == &b->ob) jpatchline_updateoutletnum(&l->ob, 1);
  }
}

bool acceptedBy(Box *s, Box *d, long o, long i, void *outlet, void *inlet) {
  if (!outlet_canadd(outlet, inlet)) return false;
  if (s->object && d->object && zgetfn(s->object, ps_connectionaccept))
    return object_method(s->object, ps_connectionaccept, d->object, (void *)(t_ptr_int)o, (void *)(t_ptr_int)i,
                         outlet, inlet) != nullptr;
  return true;
}

void msgIosetup(Box *b, t_object *object) { jbox_iosetup(&b->ob, object); }

// The x of the inlet (outlet) box inside sub whose "inlet" ("outlet")
// attribute is io; false when no box stands for it.
bool ioBoxX(Patcher *sub, void *io, const char *kind, double &x) {
  struct Find {
    void *io;
    t_symbol *kind;
    double x;
  } find{io, sym(kind), 0};
  if (!sub) return false;
  const long found = eachBox(
      sub,
      [](Box *b, void *arg) -> long {
        auto *f = static_cast<Find *>(arg);
        if (object_classname(&b->ob) != f->kind || !object_attr_get(&b->ob, f->kind)) return 0;
        if (object_attr_getobj(&b->ob, f->kind) != f->io) return 0;
        f->x = b->patching_rect[0];
        return 1;
      },
      &find);
  x = find.x;
  return found != 0;
}

// Puts io back into its chain before the first one whose box lies at or
// right of its own; the chain's links are "next" fields of T.
template <typename T>
T *resorted(T *head, T *io, Patcher *sub, const char *kind) {
  double x = 0;
  if (!ioBoxX(sub, io, kind, x)) return head;
  std::vector<T *> chain;
  for (T *i = head; i; i = i->next)
    if (i != io) chain.push_back(i);
  auto at = std::find_if(chain.begin(), chain.end(), [&](T *i) {
    double other = 0;
    return ioBoxX(sub, i, kind, other) && other >= x;
  });
  chain.insert(at, io);
  for (size_t k = 0; k < chain.size(); ++k) chain[k]->next = k + 1 < chain.size() ? chain[k + 1] : nullptr;
  return chain.front();
}

void afterMove(Box *b, bool inlets) {
  jbox_io(&b->ob);
  updateCords(b, inlets, !inlets);
  notifyPatcher(b, ps_inletoutlet);
  jbox_redraw(&b->ob);
}

bool cordAttachedTo(t_object *cord, t_atom *a, bool destination) {
  Patchline *l = asPatchline(cord);
  t_object *box = a && a->a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(a)) : nullptr;
  return l && box && (destination ? l->box2 : l->box1) == box;
}

}  // namespace

void addIoMethods(t_class *c) {
  class_addmethod(c, asMethod(msgIosetup), "iosetup", atomtype_cant, 0);
  class_addmethod(c, asMethod(jbox_dynlet_begin), "dynlet_begin", atomtype_cant, 0);
  class_addmethod(c, asMethod(jbox_dynlet_end), "dynlet_end", atomtype_cant, 0);
  class_addmethod(c, asMethod(jbox_dynlet_update), "dynlet_update", atomtype_cant, 0);
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

void jbox_io(t_object *box) {
  Box *b = asBox(box);
  if (!b) return;
  if (!b->object) {
    b->ob.o_inlet = b->ob.o_outlet = nullptr;
    return;
  }
  if (mirrors(b)) {
    b->ob.o_inlet = b->object->o_inlet ? inlet_nth(b->object, 1) : nullptr;
    b->ob.o_outlet = b->object->o_outlet;
  }
  long k = b->drawfirstin ? 1 : 0;
  for (t_inlet *i = firstFurtherInlet(b); i; i = i->next, ++k) {
    double r[4];
    // The offset is kept in 16 bits: a box wider than that (a document may
    // say so) keeps its further inlets at the end of the range.
    if (jbox_ioplacement(box, nullptr, k, r, nullptr, 0) == 0)
      i->offset = (int16_t)std::clamp(std::isfinite(r[0]) ? r[0] : 0.0, -32768.0, 32767.0);
  }
}

void jbox_setinlet(t_object *box, t_object *object) {
  Box *b = asBox(box);
  if (!b) return;
  jbox_redraw(box);
  b->drawfirstin = 0;
  if (mirrors(b)) b->ob.o_inlet = b->ob.o_outlet = nullptr;
  b->object = object;
  if (!object) return;
  if (zgetfn(object, ps_imbed)) {
    object_method(object, ps_imbed, box);
    return;
  }
  b->drawfirstin = object_class(object)->no_inlet ? 0 : 1;
  jbox_io(box);
}

void jbox_iosetup(t_object *box, t_object *object) {
  Box *b = asBox(box);
  if (!b || !object) return;
  b->drawfirstin = object_class(object)->no_inlet ? 0 : 1;
  jbox_io(box);
}

long jbox_numinlets(t_object *box) {
  Box *b = asBox(box);
  return b ? (b->drawfirstin ? 1 : 0) + furtherInletCount(b) : 0;
}

long jbox_numoutlets(t_object *box) {
  Box *b = asBox(box);
  long n = 0;
  for (auto *o = b ? static_cast<t_outlet *>(b->ob.o_outlet) : nullptr; o; o = o->next) ++n;
  return n;
}

void *jbox_getinlet(t_object *box, long n) {
  Box *b = asBox(box);
  if (!b || n < 0) return nullptr;
  if (b->drawfirstin) {
    if (n == 0) return jbox_getobject(box);
    --n;
  }
  return furtherInletNth(b, n);
}

void *jbox_getoutlet(t_object *box, long n) {
  Box *b = asBox(box);
  if (!b || n < 0) return nullptr;
  auto *o = static_cast<t_outlet *>(b->ob.o_outlet);
  for (; o && n > 0; --n) o = o->next;
  return o;
}

long jbox_getinletindex(t_object *box, void *inlet) {
  Box *b = asBox(box);
  if (!b || !b->object) return 0;
  long k = 1;
  for (t_inlet *i = firstFurtherInlet(b); i; i = i->next, ++k)
    if (i == inlet) return k;
  return 0;
}

long jbox_getoutletindex(t_object *box, void *outlet) {
  Box *b = asBox(box);
  if (!b || !b->object) return 0;
  long k = 1;
  for (auto *o = static_cast<t_outlet *>(b->ob.o_outlet); o; o = o->next, ++k)
    if (o == outlet) return k;
  return 0;
}

t_zel_err jbox_ioplacement(t_object *box, t_object *, long index, double rect[4], double *value, long outlet) {
  Box *b = asBox(box);
  Patcher *p = b ? asPatcher(b->patcher) : nullptr;
  if (!p || !rect) return -1;
  const long n = outlet ? jbox_numoutlets(box) : jbox_numinlets(box);
  if (index < 0 || index >= n) return -1;
  const Placement r = place(b, p, index, n, outlet != 0);
  rect[0] = r.x;
  rect[1] = r.y;
  rect[2] = r.w;
  rect[3] = r.h;
  if (value) *value = p->viewvalues[0];
  return KERR_NONE;
}

long jbox_io_isconnected(t_object *box, long index, long outlet) {
  Box *b = asBox(box);
  Patcher *p = b ? asPatcher(b->patcher) : nullptr;
  if (!p) return 0;
  for (Patchline *l : linelist::at(p, box)) {
    if (outlet && l->box1 == box && l->outletnum == index) return 1;
    if (!outlet && l->box2 == box && l->inletnum == index) return 1;
  }
  return 0;
}

void jbox_dynlet_begin(t_object *) { critical_enter(nullptr); }

void jbox_dynlet_end(t_object *box) {
  jbox_dynlet_update(box);
  critical_exit(nullptr);
}

void jbox_dynlet_update(t_object *box) {
  Box *b = asBox(box);
  if (!b) return;
  jbox_io(box);
  updateCords(b, true, true);
  notifyPatcher(b, ps_inletoutlet);
  jbox_redraw(box);
}

void jbox_sort_outlet(t_object *box, void *outlet) {
  Box *b = asBox(box);
  auto *o = static_cast<t_outlet *>(outlet);
  if (!b || !o) return;
  {
    // One connection or none is in order already: most outlets of a
    // document being loaded have one when their cord comes.
    zel::outlet::WalkGuard walk;
    t_dll *first = zel::outlet::firstLink(o);
    if (!first || !zel::outlet::nextLink(first)) return;
  }
  std::vector<Receiver> current;
  {
    zel::outlet::WalkGuard walk;
    for (t_dll *l = zel::outlet::firstLink(o); l; l = zel::outlet::nextLink(l)) {
      Receiver r{l->receiver, l->receiver, 0, 0, false};
      if (zel::outlet::isInlet(l->receiver)) {
        auto *in = reinterpret_cast<t_inlet *>(l->receiver);
        r.x = in->offset;
        r.owner = in->owner;
      }
      current.push_back(r);
    }
  }
  placeReceivers(asPatcher(b->patcher), current);
  std::vector<Receiver> sorted = byInsertion(current);
  bool same = true;
  {
    zel::outlet::WalkGuard walk;
    t_dll *l = zel::outlet::firstLink(o);
    for (const Receiver &r : sorted) {
      same = same && l && l->receiver == r.object;
      l = l ? zel::outlet::nextLink(l) : nullptr;
    }
  }
  if (same) return;
  // A connection goes in at the front: the tail both orders share stays;
  // the rest comes out (each from the front) and goes back from its last
  // receiver to its first.
  size_t keep = 0;
  while (keep < sorted.size() && current[current.size() - 1 - keep].object == sorted[sorted.size() - 1 - keep].object)
    ++keep;
  const size_t moved = sorted.size() - keep;
  for (size_t i = 0; i < moved; ++i) outlet_rm(o, current[i].object);
  for (size_t i = moved; i-- > 0;) outlet_doadd(o, sorted[i].object);
}

void jbox_moveinlet(t_object *box, void *inlet) {
  Box *b = asBox(box);
  if (!b || !b->object || !inlet) return;
  t_object *held = b->object;
  critical_enter(nullptr);
  t_inlet *head = static_cast<t_inlet *>(held->o_inlet);
  held->o_inlet = resorted(head, static_cast<t_inlet *>(inlet), asPatcher(held), "inlet");
  critical_exit(nullptr);
  afterMove(b, true);
}

void jbox_moveoutlet(t_object *box, void *outlet) {
  Box *b = asBox(box);
  if (!b || !b->object || !outlet) return;
  t_object *held = b->object;
  critical_enter(nullptr);
  t_outlet *head = static_cast<t_outlet *>(held->o_outlet);
  held->o_outlet = resorted(head, static_cast<t_outlet *>(outlet), asPatcher(held), "outlet");
  critical_exit(nullptr);
  afterMove(b, false);
}

void jbox_inlet(t_object *box, void *inlet) {
  jbox_io(box);
  jbox_moveinlet(box, inlet);
}

void jbox_outlet(t_object *box, void *outlet) {
  jbox_io(box);
  jbox_moveoutlet(box, outlet);
}

void jbox_updatelineifattachedtoinlet(t_object *cord, void *, void *, t_atom *box) {
  if (cordAttachedTo(cord, box, true)) jpatchline_updateinletnum(cord, 1);
}

void jbox_updatelineifattachedtooutlet(t_object *cord, void *, void *, t_atom *box) {
  if (cordAttachedTo(cord, box, false)) jpatchline_updateoutletnum(cord, 1);
}

long jbox_outletcanconnecttoinlet(t_object *inletbox, t_object *outletbox, long o, long i) {
  Box *d = asBox(inletbox), *s = asBox(outletbox);
  if (!d || !s || d == s) return 0;
  const long nin = jbox_numinlets(inletbox), nout = jbox_numoutlets(outletbox);
  if (nin == 0 || nout == 0 || (o < 0 && i < 0)) return 0;
  void *outlet = o >= 0 ? jbox_getoutlet(outletbox, o) : nullptr;
  if (o >= 0 && !outlet) return 0;
  if (o >= 0 && i >= 0) {
    void *inlet = jbox_getinlet(inletbox, i);
    return inlet && acceptedBy(s, d, o, i, outlet, inlet) ? 1 : 0;
  }
  if (i < 0) {
    for (long k = 0; k < nin; ++k)
      if (outlet_canadd(outlet, jbox_getinlet(inletbox, k))) return 1;
    return 0;
  }
  void *inlet = jbox_getinlet(inletbox, i);
  if (!inlet) return 0;
  for (long k = 0; k < nout; ++k)
    if (outlet_canadd(jbox_getoutlet(outletbox, k), inlet)) return 1;
  return 0;
}

long jbox_outletcanconnect(t_object *inletbox, t_object *outletbox, long outletindex) {
  return jbox_outletcanconnecttoinlet(inletbox, outletbox, outletindex, -1);
}

long jbox_inletcanconnect(t_object *outletbox, t_object *inletbox, long inletindex) {
  return jbox_outletcanconnecttoinlet(inletbox, outletbox, -1, inletindex);
}

}  // extern "C"
