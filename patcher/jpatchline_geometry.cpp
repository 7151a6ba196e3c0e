// Patch-cord geometry: the mid points between the two end points, the
// snapping that makes segments exactly horizontal or vertical, straight
// ends, the right-angled layout and the end points themselves, which come
// from the boxes' inlet and outlet placement. Every change of the points
// drops the cached drawing paths and tells the views "linechanged".

#include <algorithm>
#include <cmath>
#include <cstring>

#include "patcher/jbox_internal.h"
#include "patcher/jpatchline_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/patcher_attr_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/object_attr.h"
#include "zel/sysmem.h"

namespace zel::patcher {
namespace {

using zel::asMethod;

// The room a new block has, and how much a full block grows by.
constexpr t_atom_long kMinRoom = 10;
constexpr t_atom_long kGrowth = 20;
// Mid points within this distance of an end's x make that end straight.
constexpr double kStraightBand = 6;
// The array attributes hold at most this many values.
constexpr long kMaxValues = 1024;

struct Point {
  double x, y;
};

// A cord without a trail block counts as having no points. Test this before using pts, at or put,
// which follow the trail pointer unchecked.
t_atom_long count(Patchline *x) { return x->trail ? x->trail->count : 0; }
double *pts(Patchline *x) { return x->trail->points(); }
Point at(Patchline *x, t_atom_long i) { return Point{pts(x)[2 * i], pts(x)[2 * i + 1]}; }
void put(Patchline *x, t_atom_long i, double px, double py) {
  pts(x)[2 * i] = px;
  pts(x)[2 * i + 1] = py;
}
// A loose end has no box to give its position, so the trail's outermost point stands for it. The
// first real mid point is then index 1 instead of 0; lastReal mirrors this at the other end. With
// at least two points both indexes stay in range.
t_atom_long firstReal(Patchline *x) { return x->box1 ? 0 : 1; }
t_atom_long lastReal(Patchline *x) { return x->box2 ? count(x) - 1 : count(x) - 2; }

Trail *newTrail(t_atom_long capacity) {
  // One block holds the header and the points behind it, two doubles for each point. The points
  // are left unset; count starts at 0 so that none of them is read.
  auto *t = static_cast<Trail *>(sysmem_newptr((long)(sizeof(Trail) + sizeof(double) * 2 * capacity)));
  if (t) {
    t->count = 0;
    t->capacity = capacity;
  }
  return t;
}

// The middle of inlet or outlet index of the box; y offset added.
t_zel_err ioMiddle(t_object *box, t_atom_long index, bool outlet, double yoffset, Point &p) {
  p = Point{0, 0};
  double io[4];
  const t_zel_err err = jbox_ioplacement(box, nullptr, (long)index, io, nullptr, outlet ? 1 : 0);
  if (err != KERR_NONE) return err;
  const double *r = asBox(box)->patching_rect;
  // The placement is relative to the box, so the box's corner is added. With a box at (100, 50)
  // and an inlet placed at (10, 20) sized 8 by 4, the middle is (114, 72), and a yoffset of -1
  // makes it (114, 71).
  p = Point{r[0] + io[0] + io[2] / 2, r[1] + io[1] + io[3] / 2 + yoffset};
  return KERR_NONE;
}

t_zel_err startPoint(Patchline *x, Point &p);

// Tries three sources in turn: the attached destination box, the last trail point when the end is
// loose, then the start box's outlet, which gives a cord of no length. With none of them the point
// is (0, 0) and the result -1.
t_zel_err endPoint(Patchline *x, Point &p) {
  if (x->box2) return ioMiddle(x->box2, x->inletnum, false, -1, p);
  if (count(x) > 0) {
    p = at(x, count(x) - 1);
    return KERR_NONE;
  }
  if (x->box1) return ioMiddle(x->box1, x->outletnum, true, 0, p);
  p = Point{0, 0};
  return -1;
}

// Mirror of endPoint: the source box first, then trail point 0, then the destination's inlet. p is
// filled on each path, so callers that ignore the error still read defined numbers.
t_zel_err startPoint(Patchline *x, Point &p) {
  if (x->box1) return ioMiddle(x->box1, x->outletnum, true, 0, p);
  if (count(x) > 0) {
    p = at(x, 0);
    return KERR_NONE;
  }
  if (x->box2) return ioMiddle(x->box2, x->inletnum, false, -1, p);
  p = Point{0, 0};
  return -1;
}

// Finds the neighbour that point k is snapped against. For point 0 that is the outlet when a box
// is attached. On a loose start, point 0 is itself the end of the cord, so the neighbour is point
// 1, or the cord's end when there is no second point.
Point previousOf(Patchline *x, t_atom_long k) {
  Point p{0, 0};
  if (k > 0)
    p = at(x, k - 1);
  else if (x->box1)
    startPoint(x, p);
  else if (count(x) >= 2)
    p = at(x, 1);
  else
    endPoint(x, p);
  return p;
}

// Stores a point after pulling it into line with its neighbour. An index out of range means the
// last point. At most one axis is changed; a threshold of 0 or less turns snapping off. It tells
// nobody, so callers must call changed themselves.
t_zel_err snapPoint(Patchline *x, long index, double px, double py) {
  if (count(x) == 0) return -1;
  const t_atom_long k = index >= 0 && index < count(x) ? index : count(x) - 1;
  if (x->straightthresh > 0) {
    const Point prev = previousOf(x, k);
    const double dx = std::fabs(px - prev.x), dy = std::fabs(py - prev.y);
    if (dx > dy) {
      // The segment leaving an outlet is never made horizontal.
      if (dy <= x->straightthresh && !(k == 0 && x->box1)) py = prev.y;
    } else if (dx <= x->straightthresh) {
      // The smaller distance decides the axis. With a threshold of 5, a neighbour at (100, 50) and
      // a wanted point (103, 90), dx is 3 and dy 40, so x becomes 100 and the segment is vertical.
      px = prev.x;
    }
  }
  put(x, k, px, py);
  return KERR_NONE;
}

void changed(Patchline *x) { jpatchline_notifychanged(&x->ob); }

// Straightens the real first and last mid points; true when a flag was set.
bool straightenFlags(Patchline *x) {
  // Below two points there may be no real mid point at one end, and firstReal or lastReal could
  // fall outside the trail.
  if (count(x) < 2) return false;
  Point s, e;
  startPoint(x, s);
  endPoint(x, e);
  if (x->straightstart) pts(x)[2 * firstReal(x)] = s.x;
  if (x->straightend) pts(x)[2 * lastReal(x)] = e.x;
  return x->straightstart || x->straightend;
}

// ---- attributes ----
t_zel_err outPoint(Patchline *x, bool start, long *ac, t_atom **av) {
  Point p;
  if (start)
    startPoint(x, p);
  else
    endPoint(x, p);
  const double v[2] = {p.x, p.y};
  return attrs::outDoubles(ac, av, v, 2);
}
t_zel_err getStartpoint(Patchline *x, t_object *, long *ac, t_atom **av) { return outPoint(x, true, ac, av); }
t_zel_err getEndpoint(Patchline *x, t_object *, long *ac, t_atom **av) { return outPoint(x, false, ac, av); }
t_zel_err getNummidpoints(Patchline *x, t_object *, long *ac, t_atom **av) { return attrs::outLong(ac, av, count(x)); }

// An empty list is reported by a count of 0 alone; av is left as the caller passed it, and v may
// then be null.
t_zel_err outValues(const double *v, long n, long *ac, t_atom **av) {
  if (n == 0) {
    *ac = 0;
    return KERR_NONE;
  }
  return attrs::outDoubles(ac, av, v, n);
}

t_zel_err getMidpoints(Patchline *x, t_object *, long *ac, t_atom **av) {
  // Two values a point, so at most 512 points are reported; the trail itself may hold more.
  const long n = (long)std::min<t_atom_long>(2 * count(x), kMaxValues);
  return outValues(n ? pts(x) : nullptr, n, ac, av);
}

t_zel_err setMidpoints(Patchline *x, t_object *, long ac, t_atom *av) {
  jpatchline_settrail(&x->ob, ac, av);
  changed(x);
  return KERR_NONE;
}

// Builds the full course of the cord: outlet, mid points, inlet. A loose end is not added here,
// because the trail already holds it as its first or last point and it would appear twice.
t_zel_err getAllpoints(Patchline *x, t_object *, long *ac, t_atom **av) {
  double v[kMaxValues];
  long n = 0;
  Point p;
  if (x->box1 && startPoint(x, p) == KERR_NONE) {
    v[n++] = p.x;
    v[n++] = p.y;
  }
  // The bound keeps two places free for the inlet: the loop stops at 1022 values at the latest,
  // and the end point fills the array to 1024.
  for (t_atom_long i = 0; i < count(x) && n + 2 <= kMaxValues - 2; ++i) {
    v[n++] = at(x, i).x;
    v[n++] = at(x, i).y;
  }
  if (x->box2 && endPoint(x, p) == KERR_NONE) {
    v[n++] = p.x;
    v[n++] = p.y;
  }
  return outValues(v, n, ac, av);
}

// ---- messages ----
t_zel_err msgInsert(Patchline *x, long index, double px, double py) { return jpatchline_insertsegment(&x->ob, index, px, py); }
t_zel_err msgRemove(Patchline *x, long index) { return jpatchline_removesegment(&x->ob, index); }
t_zel_err msgSet(Patchline *x, long index, double px, double py) { return jpatchline_setmidpoint(&x->ob, index, px, py); }
t_zel_err msgOffset(Patchline *x, double dx, double dy) { return jpatchline_offsetmidpoints(&x->ob, dx, dy); }
t_zel_err msgStraighten(Patchline *x, t_symbol *, long argc, t_atom *argv) {
  // Without an argument the views are told; an argument of 0 straightens silently.
  return jpatchline_dostraighten(&x->ob, argc > 0 && argv ? atom_getlong(argv) != 0 : 1);
}
t_zel_err msgLineup(Patchline *x) { return jpatchline_lineup(&x->ob); }

}  // namespace

bool allocTrail(Patchline *x, t_atom_long n) {
  const t_atom_long need = std::max(n, kMinRoom);
  // A block that is large enough is kept with its count and points. Otherwise the cord gets an
  // empty one: old points are not carried over, so a caller that still needs them must copy them
  // first, as jpatchline_insertsegment does.
  if (x->trail && x->trail->capacity >= need) return true;
  // The new block is made before the old one is freed, so when memory runs out the cord keeps its
  // old points.
  Trail *t = newTrail(need);
  if (!t) return false;
  freeTrail(x);
  x->trail = t;
  return true;
}

void freeTrail(Patchline *x) {
  sysmem_freeptr(x->trail);
  // Clearing the pointer makes count answer 0 and keeps the freed block from being used again.
  x->trail = nullptr;
}

void addGeometryMessages(t_class *c) {
  // The computed attributes are closed to both code and user and have no setter. "midpoints" alone
  // can be set, and jpatchline_lineup relies on that.
  constexpr long kReadOnly = attrflag_set_closed | attrflag_user_set_closed;
  attrs::addArray(c, "startpoint", 2, kReadOnly, asMethod(getStartpoint), nullptr, 0);
  attrs::addArray(c, "endpoint", 2, kReadOnly, asMethod(getEndpoint), nullptr, 0);
  attrs::addAttr(c, "nummidpoints", "long", kReadOnly, asMethod(getNummidpoints), nullptr, 0);
  attrs::addArray(c, "midpoints", kMaxValues, 0, asMethod(getMidpoints), asMethod(setMidpoints), 0);
  attrs::addArray(c, "allpoints", kMaxValues, kReadOnly, asMethod(getAllpoints), nullptr, 0);
  class_addmethod(c, asMethod(msgInsert), "insertsegment", atomtype_long, atomtype_float, atomtype_float, 0);
  class_addmethod(c, asMethod(msgRemove), "removesegment", atomtype_long, 0);
  class_addmethod(c, asMethod(msgSet), "setmidpoint", atomtype_long, atomtype_float, atomtype_float, 0);
  class_addmethod(c, asMethod(msgOffset), "offsetmidpoints", atomtype_float, atomtype_float, 0);
  class_addmethod(c, asMethod(msgStraighten), "straighten", atomtype_gimme, 0);
  class_addmethod(c, asMethod(msgLineup), "lineup", 0);
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

t_zel_err jpatchline_getstartpoint(t_object *cord, double *px, double *py) {
  Patchline *x = asPatchline(cord);
  Point p{0, 0};
  // p starts at (0, 0), so a wrong or null object gives zeros along with -1.
  const t_zel_err err = x ? startPoint(x, p) : -1;
  if (px) *px = p.x;
  if (py) *py = p.y;
  return err;
}

t_zel_err jpatchline_getendpoint(t_object *cord, double *px, double *py) {
  Patchline *x = asPatchline(cord);
  Point p{0, 0};
  const t_zel_err err = x ? endPoint(x, p) : -1;
  if (px) *px = p.x;
  if (py) *py = p.y;
  return err;
}

// Replaces all mid points with the x, y pairs in argv. An odd last atom is ignored: 5 atoms give 2
// points. With argc 0 the trail becomes empty. Bad arguments or a lack of memory leave the old
// points in place.
void jpatchline_settrail(t_object *cord, long argc, t_atom *argv) {
  Patchline *x = asPatchline(cord);
  if (!x || argc < 0 || (argc > 0 && !argv)) return;
  const t_atom_long n = argc / 2;
  if (!allocTrail(x, n)) return;
  Patcher *p = asPatcher(x->patcher);
  // The patcher's offset is added to each pair, so callers pass coordinates without it.
  const double ox = p ? p->offset[0] : 0, oy = p ? p->offset[1] : 0;
  // All the values first, so a point snapping against a later one reads
  // the value given for it.
  x->trail->count = n;
  for (t_atom_long i = 0; i < n; ++i) put(x, i, atom_getfloat(argv + 2 * i) + ox, atom_getfloat(argv + 2 * i + 1) + oy);
  for (t_atom_long i = 0; i < n; ++i) snapPoint(x, (long)i, at(x, i).x, at(x, i).y);
  // Runs after snapping, since it judges the final positions when it sets the straight flags.
  jpatchline_straightenends(cord);
  changed(x);
}

t_zel_err jpatchline_insertsegment(t_object *cord, long index, double px, double py) {
  Patchline *x = asPatchline(cord);
  if (!x) return KERR_GENERIC;
  if (!x->trail && !allocTrail(x, kMinRoom)) return -4;
  const t_atom_long n = count(x);
  // The new point takes index pos and the later ones move up by one; an index out of range
  // appends.
  const t_atom_long pos = index >= 0 && index <= n ? index : n;
  if (n >= x->trail->capacity) {
    Trail *t = newTrail(n + kGrowth);
    if (!t) return -4;
    // The points are copied before freeTrail, which releases the block they are read from. A full
    // block of 10 is followed by one with room for 30.
    std::memcpy(t->points(), pts(x), sizeof(double) * 2 * n);
    t->count = n;
    freeTrail(x);
    x->trail = t;
  }
  // The ranges overlap, hence memmove. With n = 3 and pos = 1, two points, that is four doubles,
  // move from offset 2 to offset 4.
  std::memmove(pts(x) + 2 * (pos + 1), pts(x) + 2 * pos, sizeof(double) * 2 * (n - pos));
  put(x, pos, px, py);
  x->trail->count = n + 1;
  changed(x);
  return KERR_NONE;
}

t_zel_err jpatchline_removesegment(t_object *cord, long index) {
  Patchline *x = asPatchline(cord);
  if (!x) return KERR_NONE;
  const t_atom_long n = count(x);
  if (n > 0) {
    // Only a point before the last needs the later ones moved down. For the last index, and for
    // one out of range, dropping the count by one is enough, so a bad index removes the last
    // point.
    if (index >= 0 && index < n - 1)
      std::memmove(pts(x) + 2 * index, pts(x) + 2 * (index + 1), sizeof(double) * 2 * (n - 1 - index));
    x->trail->count = n - 1;
  }
  changed(x);
  return KERR_NONE;
}

// The silent form: it snaps and stores, but leaves telling the views to the caller, which suits a
// run of several changes. jpatchline_setmidpoint adds the notice.
t_zel_err jpatchline_dosetmidpoint(t_object *cord, long index, double px, double py) {
  Patchline *x = asPatchline(cord);
  return x ? snapPoint(x, index, px, py) : -1;
}

t_zel_err jpatchline_setmidpoint(t_object *cord, long index, double px, double py) {
  const t_zel_err err = jpatchline_dosetmidpoint(cord, index, px, py);
  if (err == KERR_NONE) changed(asPatchline(cord));
  return err;
}

t_zel_err jpatchline_offsetmidpoints(t_object *cord, double dx, double dy) {
  Patchline *x = asPatchline(cord);
  if (!x || count(x) == 0) return KERR_NONE;
  for (t_atom_long i = 0; i < count(x); ++i) put(x, i, at(x, i).x + dx, at(x, i).y + dy);
  // The boxes have not moved, so a straight end must go back over its inlet or outlet. With
  // straightstart set and dx = 5, the first real point moves to s.x + 5 and is returned to s.x
  // here.
  straightenFlags(x);
  changed(x);
  return KERR_NONE;
}

t_zel_err jpatchline_dostraighten(t_object *cord, long notify) {
  Patchline *x = asPatchline(cord);
  // The views are told only when a flag was set, since otherwise no point was touched.
  if (x && straightenFlags(x) && notify) changed(x);
  return KERR_NONE;
}

// Decides afresh whether each end is straight, and sets both flags to 1 or 0 from the positions.
// straightenFlags, in contrast, obeys the flags as they are. It sends no notice. With fewer than
// two points the flags keep their old values.
void jpatchline_straightenends(t_object *cord) {
  Patchline *x = asPatchline(cord);
  if (!x || count(x) < 2) return;
  const t_atom_long n = count(x);
  Point s, e;
  startPoint(x, s);
  // When the first two points lie at exactly the same height, the segment between them is
  // horizontal, so point 0 can slide along it to the start's x without bending the cord.
  if (at(x, 0).y == at(x, 1).y) pts(x)[0] = s.x;
  const double first = pts(x)[2 * firstReal(x)];
  // The band is open at both sides. With the start at x = 100, a point at 104 is pulled to 100 and
  // sets the flag; one at 106 stays and clears it.
  x->straightstart = first > s.x - kStraightBand && first < s.x + kStraightBand ? 1 : 0;
  if (x->straightstart) pts(x)[2 * firstReal(x)] = s.x;
  endPoint(x, e);
  if (at(x, n - 2).y == at(x, n - 1).y) pts(x)[2 * (n - 1)] = e.x;
  const double last = pts(x)[2 * lastReal(x)];
  x->straightend = last > e.x - kStraightBand && last < e.x + kStraightBand ? 1 : 0;
  if (x->straightend) pts(x)[2 * lastReal(x)] = e.x;
}

t_zel_err jpatchline_lineup(t_object *cord) {
  Patchline *x = asPatchline(cord);
  if (!x) return KERR_NONE;
  Point s, e;
  startPoint(x, s);
  endPoint(x, e);
  t_atom v[8];
  long n = 0;
  const auto add = [&](double px, double py) {
    atom_setfloat(v + n++, px);
    atom_setfloat(v + n++, py);
  };
  // With the end below the start, two points at half height are enough: (0, 0) to (100, 80) gives
  // (0, 40) and (100, 40).
  if (e.y > s.y) {
    const double m = (s.y + e.y) / 2;
    add(s.x, m);
    add(e.x, m);
  } else {
    // Otherwise the cord must leave downwards and arrive from above, which takes four points. From
    // (100, 200) to (300, 50) they are (100, 210), (200, 210), (200, 40) and (300, 40). These
    // eight values are the most v has to hold.
    const double c = (s.x + e.x) / 2;
    add(s.x, s.y + 10);
    add(c, s.y + 10);
    add(c, e.y - 10);
    add(e.x, e.y - 10);
  }
  // Set through the attribute, not by writing the trail, so setMidpoints runs and the points pass
  // through jpatchline_settrail with its snapping and notice.
  object_attr_setvalueof(cord, ps_midpoints, n, v);
  return KERR_NONE;
}

void jpatchline_alloctrail(t_object *cord, long n) {
  if (Patchline *x = asPatchline(cord)) allocTrail(x, n);
}

}  // extern "C"
