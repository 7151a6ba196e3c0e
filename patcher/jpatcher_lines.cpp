// Cord queries and connecting: which cords touch a set of boxes, a cord
// between two boxes without a duplicate, the boxes downstream of a set,
// the boxes nearest below a box, the nearest inlet or outlet, and the
// cords of a box set aside and put back. No query posts anything. Sets of
// boxes are described with the box mark bit stack.

#include <cmath>
#include <vector>

#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/jpatchline_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/host/method.h"
#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatcher_names.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/sysmem.h"

namespace zel::patcher {
namespace {

// The distance every candidate beats.
constexpr double kFar = 1e10;

using CordTest = bool (*)(Patchline *l, t_atom_long mask);

// A null box, or an object that asBox does not accept, counts as unmarked, so the tests built on
// this can be handed a cord that lacks an end. One shared bit with the mask is enough.
bool marked(t_object *box, t_atom_long mask) {
  Box *b = box ? asBox(box) : nullptr;
  return b && (b->marks & mask);
}

// The four tests that cordSet chooses between. box1 is the source end and box2 the destination, so
// inletSide asks about the box a cord runs into and outletSide about the box it leaves.
bool semi(Patchline *l, t_atom_long m) { return marked(l->box1, m) || marked(l->box2, m); }
bool fully(Patchline *l, t_atom_long m) { return marked(l->box1, m) && marked(l->box2, m); }
bool inletSide(Patchline *l, t_atom_long m) { return marked(l->box2, m); }
bool outletSide(Patchline *l, t_atom_long m) { return marked(l->box1, m); }

// Calls fn for every cord; a cord freed by fn does not disturb the walk.
template <typename Fn>
void eachCord(Patcher *x, Fn fn) {
  // A null patcher is accepted here, which lets callers pass the result of asPatcher straight in.
  if (!x || !x->lines) return;
  // All cords are gathered before the first call, so fn may free the cord it is handed. The
  // pointers are used later just as they were gathered, so a cord still waiting for its turn must
  // stay alive until then.
  std::vector<Patchline *> all;
  all.reserve((size_t)linklist_getsize(x->lines));
  linklist_funall(
      x->lines, zel::asMethod(+[](void *cord, std::vector<Patchline *> *out) {
        if (Patchline *l = asPatchline(cord)) out->push_back(l);
      }),
      &all);
  for (Patchline *l : all) fn(l);
}

struct Ends {
  t_object *source;
  long outlet;
  t_object *destination;
  long inlet;
};

// Has the shape linklist_findfirst wants, a list item and a key, and is also called directly by
// jpatcher_getpatchline. All four parts must agree, since two boxes may be joined by several cords
// on different outlets and inlets.
long sameEnds(void *cord, void *key) {
  Patchline *l = asPatchline(cord);
  auto *e = static_cast<Ends *>(key);
  return l && l->box1 == e->source && l->outletnum == e->outlet && l->box2 == e->destination && l->inletnum == e->inlet;
}

// The array comes from sysmem_newptr and passes to whoever receives it, to be released with
// sysmem_freeptr. Null means the allocation failed, and callers then report no objects.
t_atom *objectAtoms(const std::vector<t_object *> &objects) {
  auto *out = static_cast<t_atom *>(sysmem_newptr((long)(sizeof(t_atom) * objects.size())));
  if (out)
    for (size_t i = 0; i < objects.size(); ++i) atom_setobj(out + i, objects[i]);
  return out;
}

// Shared body of the four cord queries. The given boxes are marked on a fresh level of the mark
// stack, each candidate cord is put to the test with that level's mask, and the level is popped
// again. The caller owns the array left in cords.
t_zel_err cordSet(t_object *patcher, long count, t_atom *boxes, long *outcount, t_atom **cords, CordTest test) {
  Patcher *x = asPatcher(patcher);
  if (!x || !outcount || !cords) return -1;
  // From here to the poptemp at the end there must be no early return, or the mark level would
  // stay pushed. The argument checks therefore come first.
  jpatcher_box_pushtemp(patcher);
  jpatcher_box_cleartemp(patcher);
  if (count > 0 && boxes) jpatcher_box_marktemp(patcher, count, boxes);
  *outcount = 0;
  *cords = nullptr;
  std::vector<t_object *> found;
  // Read after the push, because the mask belongs to the level now on top. A zero mask lets no
  // cord through.
  const t_atom_long mask = x->markmask;
  auto take = [&](Patchline *l) {
    if (mask && test(l, mask)) found.push_back(&l->ob);
  };
  // With one box only its own cords can pass: the index by box has them in
  // list order, without a walk of every cord.
  t_object *one = count == 1 && boxes && boxes->a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(boxes))
                                                                       : nullptr;
  if (one && asBox(one))
    for (Patchline *l : linelist::at(x, one)) take(l);
  else
    eachCord(x, take);
  // The count is set only once the array exists, so a caller never sees a count above zero beside
  // a null array. An empty result leaves 0 and null and still returns KERR_NONE.
  if (!found.empty() && (*cords = objectAtoms(found))) *outcount = (long)found.size();
  jpatcher_box_poptemp(patcher);
  return KERR_NONE;
}

// ---- downstream boxes ----
t_object *boxOfAtom(Patcher *x, t_atom *a) {
  if (a->a_type == atomtype_obj) {
    auto *o = static_cast<t_object *>(atom_getobj(a));
    if (o && asBox(o)) return o;
  }
  return jpatcher_boxfromatom(&x->ob, a);
}

// Follows cords from outlet to inlet with a list of boxes still to visit instead of recursion. A
// box is marked when it is queued, so a loop such as A to B to A ends: A already carries its mark
// when the cord from B is reached.
void markDownstream(Patcher *x, t_object *box) {
  std::vector<t_object *> todo{box};
  while (!todo.empty()) {
    t_object *from = todo.back();
    todo.pop_back();
    eachCord(x, [&](Patchline *l) {
      Box *d = l->box1 == from && l->box2 ? asBox(l->box2) : nullptr;
      // Any mark at all means the box was reached before or was one of the given boxes, which get
      // a walk of their own from jpatcher_findconnected. This relies on all marks having been
      // cleared first.
      if (!d || d->marks) return;
      d->marks = 1;
      ++x->markmask;
      todo.push_back(l->box2);
    });
  }
}

// ---- neighbours ----
struct Neighbours {
  std::vector<t_object *> boxes;
  std::vector<double> distances;
  long capacity;
};

// Keeps the capacity nearest boxes without sorting them. With capacity 2 and distances 5 and 9
// held, a box at 7 replaces the 9, while another at 9 is dropped because only a strictly greater
// distance gives way. The boxes come out in slot order, not nearest first.
void consider(Neighbours &n, t_object *box, double distance) {
  if ((long)n.boxes.size() < n.capacity) {
    n.boxes.push_back(box);
    n.distances.push_back(distance);
    return;
  }
  long worst = -1;
  for (long i = 0; i < (long)n.distances.size(); ++i)
    if (n.distances[i] > distance && (worst < 0 || n.distances[i] > n.distances[worst])) worst = i;
  if (worst < 0) return;
  n.boxes[worst] = box;
  n.distances[worst] = distance;
}

bool excludedClass(t_symbol **excluded, t_object *box) {
  t_symbol *name = jbox_getclassname(box);
  // The list has no length: it ends at a null pointer or at the empty symbol. Names are compared
  // as symbol pointers, which works because gensym gives equal text the same symbol.
  for (long i = 0; excluded && excluded[i] && excluded[i] != empty(); ++i)
    if (excluded[i] == name) return true;
  return false;
}

// ---- nearest inlet or outlet ----
void boxRect(t_object *box, t_object *view, double r[4]) {
  Box *b = asBox(box);
  const double *src = rectShown(b, view && view_get_presentation(view));
  for (int i = 0; i < 4; ++i) r[i] = src[i];
}

// Squared distance from the point to the centre of one inlet or outlet, whose placement is
// relative to the box's corner. For a box at 100, 50 and a placement of 10, 0, 8, 4 the centre is
// 114, 52, and from the point 111, 48 the result is 9 + 16 = 25. No root is taken, as only the
// order matters.
double ioDistance(t_object *box, t_object *view, long j, bool outlet, double x, double y) {
  double io[4], r[4];
  // A failed placement yields kFar, which cannot beat the starting best, so that inlet or outlet
  // is never chosen.
  if (jbox_ioplacement(box, view, j, io, nullptr, outlet ? 1 : 0) != KERR_NONE) return kFar;
  boxRect(box, view, r);
  const double cx = r[0] + io[0] + io[2] / 2, cy = r[1] + io[1] + io[3] / 2;
  return (cx - x) * (cx - x) + (cy - y) * (cy - y);
}

// Wraps the cord's own dictionary in an outer one under the patchline key, the form
// jpatcher_restorelines passes on to jpatcher_newpatchline. If the outer one cannot be made the
// inner one is freed, so a null result leaves nothing behind.
t_dictionary *bagged(Patchline *l) {
  t_dictionary *entry = dictionary_new();
  t_dictionary *outer = entry ? dictionary_new() : nullptr;
  if (!outer) {
    if (entry) freeobject(reinterpret_cast<t_object *>(entry));
    return nullptr;
  }
  jpatchline_appendtodictionary(&l->ob, entry);
  dictionary_appenddictionary(outer, ps_patchline, reinterpret_cast<t_object *>(entry));
  return outer;
}

}  // namespace

// The constructor reads its arguments by position: patcher, source, outlet, destination, inlet. No
// check for an existing cord is made here; jpatcher_doconnectobj does that first.
t_object *newCord(t_object *patcher, t_object *source, long outlet, t_object *destination, long inlet) {
  t_atom a[5];
  atom_setobj(a, patcher);
  atom_setobj(a + 1, source);
  atom_setlong(a + 2, outlet);
  atom_setobj(a + 3, destination);
  atom_setlong(a + 4, inlet);
  return static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatchline, 5, a));
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

void jpatcher_linkline(t_object *patcher, t_object *cord) {
  if (Patcher *x = asPatcher(patcher); x && cord) linkline(x, cord);
}

void jpatcher_unlinkline(t_object *patcher, t_object *cord) {
  if (Patcher *x = asPatcher(patcher); x && cord) unlinkline(x, cord);
}

t_object *jpatcher_getpatchline(t_object *patcher, t_object *source, long outlet, t_object *destination, long inlet) {
  Patcher *x = asPatcher(patcher);
  if (!x || !x->lines) return nullptr;
  Ends key{source, outlet, destination, inlet};
  // Without a source there is no box to look up, so the whole list is searched, and a match is
  // then a cord whose own source is null as well.
  if (source) {
    // Only the source's own cords can match; the first in list order.
    for (Patchline *l : linelist::at(x, source))
      if (sameEnds(l, &key)) return &l->ob;
    return nullptr;
  }
  void *found = nullptr;
  linklist_findfirst(x->lines, &found, sameEnds, &key);
  return static_cast<t_object *>(found);
}

// Expects four atoms in the order source, outlet, destination, inlet and reads them without a
// count, so a shorter array must not be passed.
long jpatcher_findline(t_object *cord, t_atom *atoms) {
  Patchline *l = asPatchline(cord);
  if (!l || !atoms) return 0;
  return l->box1 == atom_getobj(atoms) && l->outletnum == atom_getlong(atoms + 1) && l->box2 == atom_getobj(atoms + 2) &&
                 l->inletnum == atom_getlong(atoms + 3)
             ? 1
             : 0;
}

void jpatcher_applytolines(t_object *patcher, method fn, void *a, void *b, void *c) {
  if (!fn) return;
  eachCord(asPatcher(patcher), [&](Patchline *l) { zel::invoke(fn, &l->ob, a, b, c); });
}

// Gives null both for a cord that already exists and for one that could not be made. A duplicate
// leaves lastline as it was, whereas an attempt at creation stores its result there even when that
// is null.
t_object *jpatcher_doconnectobj(t_object *patcher, t_object *source, long outlet, t_object *destination, long inlet) {
  Patcher *x = asPatcher(patcher);
  if (!x || !source || !destination) return nullptr;
  if (jpatcher_getpatchline(patcher, source, outlet, destination, inlet)) return nullptr;
  t_object *cord = newCord(patcher, source, outlet, destination, inlet);
  x->lastline = cord;
  return cord;
}

t_zel_err jpatcher_connectobj(t_object *patcher, t_object *source, long outlet, t_object *destination, long inlet,
                              long, short colorindex, short hidden) {
  t_object *cord = jpatcher_doconnectobj(patcher, source, outlet, destination, inlet);
  if (!cord) return -1;
  // The colour index counts from 1 so that 0 can mean no colour: an index of 3 picks legacy colour
  // 2.
  if (colorindex) {
    const t_jrgba c = legacyBoxColor(colorindex - 1);
    jpatchline_set_color(cord, &c);
  }
  if (hidden) jpatchline_set_hidden(cord, 1);
  return KERR_NONE;
}

t_zel_err jpatcher_connectobj_withlineformat(t_object *patcher, t_object *source, long outlet, t_object *destination,
                                             long inlet, t_dictionary *format) {
  t_object *cord = jpatcher_doconnectobj(patcher, source, outlet, destination, inlet);
  if (!cord) return -1;
  jpatchline_applyformatting(cord, format);
  return KERR_NONE;
}

t_zel_err jpatcher_getsemiconnectedlines(t_object *p, long count, t_atom *boxes, long *outcount, t_atom **cords) {
  return cordSet(p, count, boxes, outcount, cords, semi);
}
t_zel_err jpatcher_getfullyconnectedlines(t_object *p, long count, t_atom *boxes, long *outcount, t_atom **cords) {
  return cordSet(p, count, boxes, outcount, cords, fully);
}
t_zel_err jpatcher_getinletlines(t_object *p, long count, t_atom *boxes, long *outcount, t_atom **cords) {
  return cordSet(p, count, boxes, outcount, cords, inletSide);
}
t_zel_err jpatcher_getoutletlines(t_object *p, long count, t_atom *boxes, long *outcount, t_atom **cords) {
  return cordSet(p, count, boxes, outcount, cords, outletSide);
}

// A cord from the box back to itself adds one to both counts. A null patcher has no cords to walk
// and gives zeros.
t_zel_err jpatcher_getboxconnectioncounts(t_object *patcher, t_object *box, long *incoming, long *outgoing) {
  long in = 0, out = 0;
  eachCord(asPatcher(patcher), [&](Patchline *l) {
    in += l->box2 == box ? 1 : 0;
    out += l->box1 == box ? 1 : 0;
  });
  if (incoming) *incoming = in;
  if (outgoing) *outgoing = out;
  return KERR_NONE;
}

t_zel_err jpatcher_baglines(t_object *patcher, t_object *box, long *count, t_object ***dictionaries) {
  if (!count || !dictionaries) return -1;
  *count = 0;
  *dictionaries = nullptr;
  t_atom one;
  atom_setobj(&one, box);
  long n = 0;
  t_atom *cords = nullptr;
  // The semi-connected query with a single box finds cords at either end of it. The atom array it
  // hands over is freed below, once the dictionaries are made.
  t_zel_err err = jpatcher_getsemiconnectedlines(patcher, 1, &one, &n, &cords);
  if (err != KERR_NONE || n == 0 || !cords) return err;
  auto *out = static_cast<t_object **>(sysmem_newptr((long)(sizeof(t_object *) * n)));
  long made = 0;
  // made can end below n, since a cord whose dictionaries cannot be allocated is left out. The
  // filled slots stay contiguous, and the count reported is made, not n. The cords themselves are
  // not freed here.
  for (long i = 0; out && i < n; ++i)
    if (t_dictionary *d = bagged(asPatchline(atom_getobj(cords + i)))) out[made++] = reinterpret_cast<t_object *>(d);
  sysmem_freeptr(cords);
  if (!out) return KERR_OUTOFMEM;
  *count = made;
  *dictionaries = out;
  return KERR_NONE;
}

// Counterpart of jpatcher_baglines. Null entries are skipped, the outcome of each single cord is
// not reported, and the dictionaries and their array stay with the caller.
t_zel_err jpatcher_restorelines(t_object *patcher, long count, t_object **dictionaries) {
  if (!asPatcher(patcher) || !dictionaries || count <= 0) return -1;
  for (long i = 0; i < count; ++i) {
    if (!dictionaries[i]) continue;
    t_atom a, made;
    atom_setobj(&a, dictionaries[i]);
    jpatcher_newpatchline(patcher, 1, &a, &made);
  }
  return KERR_NONE;
}

// The cords on io go first, so none is left pointing at it when io itself is freed. Without
// freeflag the work ends there and io survives.
t_zel_err jpatcher_freelinesconnectedto(t_object *patcher, t_object *box, long freeflag, void *io) {
  Patcher *x = asPatcher(patcher);
  if (!x) return KERR_NONE;
  eachCord(x, [&](Patchline *l) {
    if (io && (l->outlet == io || l->inlet == io)) freeobject(&l->ob);
  });
  if (!freeflag || !io) return KERR_NONE;
  freeobject(static_cast<t_object *>(io));
  jbox_io(box);
  // The cords are gathered afresh, because those freed by the first walk must not be touched
  // again. The ones left on the box are refreshed since its inlets or outlets have changed.
  eachCord(x, [&](Patchline *l) {
    if (l->box1 == box || l->box2 == box) refreshCord(l, box, false);
  });
  jpatcher_boxnotify(patcher, box, ps_inletoutlet);
  jbox_redraw(box);
  return KERR_NONE;
}

// The result holds the given boxes as well as everything downstream of them, each once, in the
// order eachBox visits them and not in the order of connection.
void jpatcher_findconnected(t_object *patcher, long count, t_atom *boxes, long *outcount, t_atom **outboxes) {
  Patcher *x = asPatcher(patcher);
  if (outcount) *outcount = 0;
  if (outboxes) *outboxes = nullptr;
  if (!x || !x->lines) return;
  // This works on the raw marks instead of a pushed level and wipes them on every box, here and
  // again at the end. It must not be called between a pushtemp and its poptemp, as the marks of
  // that level would be lost.
  eachBox(x, [](Box *b, void *) -> long { b->marks = 0; return 0; }, nullptr);
  x->markmask = 0;
  std::vector<t_object *> given;
  for (long i = 0; boxes && i < count; ++i) {
    t_object *b = boxOfAtom(x, boxes + i);
    if (!b || asBox(b)->marks) continue;
    asBox(b)->marks = 1;
    ++x->markmask;
    given.push_back(b);
  }
  // Runs only after all the given boxes are marked, so no walk enters another given box; each one
  // is expanded by its own call.
  for (t_object *b : given) markDownstream(x, b);
  std::vector<t_object *> found;
  eachBox(
      x,
      [](Box *b, void *arg) -> long {
        if (b->marks) static_cast<std::vector<t_object *> *>(arg)->push_back(&b->ob);
        b->marks = 0;
        return 0;
      },
      &found);
  x->markmask = 0;
  if (found.empty()) return;
  t_atom *out = objectAtoms(found);
  if (!out) return;
  if (outcount) *outcount = (long)found.size();
  // A caller may ask for the count alone, and then the array has no owner and is released here.
  if (outboxes)
    *outboxes = out;
  else
    sysmem_freeptr(out);
}

void jpatcher_getneighbors(t_object *patcher, t_object *box, long flags, long capacity, t_symbol **excluded,
                           long *outcount, t_atom **outboxes) {
  Patcher *x = asPatcher(patcher);
  if (outcount) *outcount = 0;
  if (outboxes) *outboxes = nullptr;
  Box *ref = box ? asBox(box) : nullptr;
  if (!x || !ref || capacity <= 0) return;
  Neighbours n{{}, {}, capacity};
  // Measured from the middle of the box's bottom edge to the middle of each candidate's top edge,
  // adding the vertical and horizontal gaps. A box at 100, 100 sized 60 by 20 gives 130, 120; a
  // candidate at 120, 150 that is 40 wide is then 30 + 10 = 40 away. The gaps are absolute, so a
  // box above is not ruled out.
  const double rx = ref->patching_rect[0] + ref->patching_rect[2] / 2;
  const double ry = ref->patching_rect[1] + ref->patching_rect[3];
  struct Walk {
    Neighbours *n;
    Box *ref;
    long flags;
    t_symbol **excluded;
    double rx, ry;
  } walk{&n, ref, flags, excluded, rx, ry};
  eachBox(
      x,
      [](Box *b, void *arg) -> long {
        auto *w = static_cast<Walk *>(arg);
        // Skips the reference box itself, boxes of an excluded class and, unless bit 1 of flags is
        // set, boxes without inlets.
        if (b == w->ref || (!(w->flags & 1) && jbox_numinlets(&b->ob) == 0) || excludedClass(w->excluded, &b->ob))
          return 0;
        const double *r = b->patching_rect;
        consider(*w->n, &b->ob, std::fabs(r[1] - w->ry) + std::fabs(r[0] + r[2] / 2 - w->rx));
        return 0;
      },
      &walk);
  if (n.boxes.empty()) return;
  t_atom *out = objectAtoms(n.boxes);
  if (!out) return;
  if (outcount) *outcount = (long)n.boxes.size();
  if (outboxes)
    *outboxes = out;
  else
    sysmem_freeptr(out);
}

// Looks through the inlets, outlets or both of the given boxes for the one nearest the point. With
// a box given, only those that could be joined to its inlet or outlet number index are considered.
// Finding none is not an error: outbox is null, outindex is -1 and isinlet keeps its earlier
// value.
t_zel_err jpatcher_nearestconnectableio(t_object *patcher, t_object *view, t_object *box, long index, long outlets,
                                        long inlets, double px, double py, long count, t_atom *boxes,
                                        t_object **outbox, long *outindex, long *isinlet) {
  if (!asPatcher(patcher) || !boxes) return -1;
  if (outbox) *outbox = nullptr;
  if (outindex) *outindex = -1;
  double best = kFar;
  for (long k = 0; k < count; ++k) {
    auto *cand = boxes[k].a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(boxes + k)) : nullptr;
    if (!cand || !asBox(cand) || cand == box) continue;
    for (int side = 0; side < 2; ++side) {
      const bool outlet = side == 0;
      if (outlet ? !outlets : !inlets) continue;
      const long n = outlet ? jbox_numoutlets(cand) : jbox_numinlets(cand);
      for (long j = 0; j < n; ++j) {
        // The arguments run destination box, source box, outlet, inlet. When a candidate's outlet
        // is tried, box is the destination and index its inlet; when a candidate's inlet is tried,
        // the roles swap and index is box's outlet.
        if (box && !(outlet ? jbox_outletcanconnecttoinlet(box, cand, j, index)
                            : jbox_outletcanconnecttoinlet(cand, box, index, j)))
          continue;
        const double d = ioDistance(cand, view, j, outlet, px, py);
        // A tie keeps the earlier find, so the order of the boxes decides, and within one box an
        // outlet wins over an inlet.
        if (d >= best) continue;
        best = d;
        if (outbox) *outbox = cand;
        if (outindex) *outindex = j;
        if (isinlet) *isinlet = outlet ? 0 : 1;
      }
    }
  }
  return KERR_NONE;
}

t_zel_err jpatcher_nearestinlet(t_object *patcher, t_object *view, long count, t_atom *boxes, t_object **outbox,
                                long *outindex, double x, double y) {
  // With no box to connect to, the connection test is skipped and every inlet qualifies. The side
  // is known in advance, so isinlet is not asked for.
  return jpatcher_nearestconnectableio(patcher, view, nullptr, 0, 0, 1, x, y, count, boxes, outbox, outindex, nullptr);
}

t_zel_err jpatcher_nearestoutlet(t_object *patcher, t_object *view, long count, t_atom *boxes, t_object **outbox,
                                 long *outindex, double x, double y) {
  return jpatcher_nearestconnectableio(patcher, view, nullptr, 0, 1, 0, x, y, count, boxes, outbox, outindex, nullptr);
}

// Works on the mark level that is current when it is called, so the caller must have marked the
// boxes to drop.
t_zel_err jpatcher_excludemarkedboxes(t_object *patcher, long *length, t_atom *boxes) {
  if (!asPatcher(patcher) || !length || !boxes) return KERR_NONE;
  long kept = 0;
  for (long i = 0; i < *length; ++i) {
    auto *b = boxes[i].a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(boxes + i)) : nullptr;
    // Compacts the array in place; kept never passes i, so no atom is overwritten before it is
    // read. With B marked, A B C becomes A C and the length 2. Atoms that hold no object are
    // dropped too.
    if (b && !jpatcher_box_checktemp(patcher, b)) boxes[kept++] = boxes[i];
  }
  *length = kept;
  return KERR_NONE;
}

t_zel_err jpatcher_excludeboxes(t_object *patcher, long count, t_atom *excluded, long *length, t_atom *boxes) {
  if (!asPatcher(patcher) || !excluded || !length || !boxes) return -1;
  // Nothing to exclude or nothing to filter returns before the push, so the stack stays balanced.
  if (count == 0 || *length == 0) return KERR_NONE;
  jpatcher_box_pushtemp(patcher);
  jpatcher_box_cleartemp(patcher);
  jpatcher_box_marktemp(patcher, count, excluded);
  jpatcher_excludemarkedboxes(patcher, length, boxes);
  jpatcher_box_poptemp(patcher);
  return KERR_NONE;
}

}  // extern "C"
