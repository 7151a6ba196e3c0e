// Routing a cord around the patcher's boxes: an A* search over 3-px cells
// from just below the outlet to just above the inlet, whose steps cost more
// for turns, near boxes and inside them; the corners of the found path
// become the cord's mid points. The obstacle lists live in the cord's route
// data for the one call and are freed on every way out.

#include <cmath>
#include <cstdint>
#include <new>
#include <unordered_map>
#include <vector>

#include "patcherview/jpatchline_gui_internal.h"
#include "patcherview/patcherview_testing.h"
#include "zel/host/jpatcher.h"
#include "zel/host/patcher_access.h"
#include "zel/astar.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/jpatchline.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"
#include "zel/sysmem.h"

namespace zel::patcherview::cords {
namespace {

using zel::asMethod;

constexpr double kDefaultLimitMs = 1500;
double g_limitMs = kDefaultLimitMs;
constexpr t_atom_long kCell = 3;
constexpr int kMargin = 10;
// Step-cost factors: negative cells, inside a box, inside a margin.
constexpr t_atom_long kNegative = 10;
// Crossing a box is dear but allowed, so the search can still get through where a box cannot be
// avoided.
constexpr t_atom_long kInBox = 50;
constexpr t_atom_long kInMargin = 2;

struct IRect {
  int32_t x, y, w, h;
};

// The rectangles of one list, with a bucket index so that a cell is
// compared only with the rectangles near it.
class RectList {
 public:
  void add(const IRect &r) {
    const auto index = (uint32_t)rects_.size();
    rects_.push_back(r);
    // An empty rectangle keeps its place in the list but enters no bucket, so overlaps cannot find
    // it. Others go into each bucket they touch: x = 60 with w = 10 covers 60 to 69 and lands in
    // columns 0 and 1.
    if (r.w <= 0 || r.h <= 0) return;
    for (int32_t by = bucketOf(r.y); by <= bucketOf(r.y + r.h - 1); ++by)
      for (int32_t bx = bucketOf(r.x); bx <= bucketOf(r.x + r.w - 1); ++bx) buckets_[key(bx, by)].push_back(index);
  }
  // Whether the 3-px cell at (px, py) overlaps a rectangle.
  bool overlaps(t_atom_long px, t_atom_long py) const {
    for (int32_t by = bucketOf(py); by <= bucketOf(py + kCell - 1); ++by)
      for (int32_t bx = bucketOf(px); bx <= bucketOf(px + kCell - 1); ++bx) {
        auto found = buckets_.find(key(bx, by));
        if (found == buckets_.end()) continue;
        for (uint32_t i : found->second)
          if (hit(rects_[i], px, py)) return true;
      }
    return false;
  }

 private:
  static constexpr int32_t kBucket = 64;
  // Rounds down for negative values too: -1 and -64 give -1, -65 gives -2. Plain division would
  // put -1 into bucket 0 together with 1.
  static int32_t bucketOf(t_atom_long v) { return (int32_t)(v >= 0 ? v / kBucket : (v - kBucket + 1) / kBucket); }
  // The cast to unsigned keeps a negative bx from spreading its sign bits into the half that holds
  // by.
  static int64_t key(int32_t bx, int32_t by) { return ((int64_t)by << 32) ^ (uint32_t)bx; }
  static bool hit(const IRect &r, t_atom_long px, t_atom_long py) {
    return px < r.x + r.w && px + kCell > r.x && py < r.y + r.h && py + kCell > r.y;
  }
  std::vector<IRect> rects_;
  std::unordered_map<int64_t, std::vector<uint32_t>> buckets_;
};

struct RouteData {
  RectList boxes;
  RectList margins;
};

struct Pt {
  double x, y;
};

bool contains(const t_rect &outer, const t_rect &inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

bool rectOf(t_object *box, t_rect &r) { return box && jbox_get_patching_rect(box, &r) == KERR_NONE; }

void collect(t_object *x, RouteData &d) {
  long n = 0;
  t_atom *boxes = nullptr;
  if (jpatcher_getboxes(model::cordPatcherOf(x), &n, &boxes) != KERR_NONE) return;
  t_rect src{}, dst{};
  const bool hasSrc = rectOf(model::cordSourceOf(x), src), hasDst = rectOf(model::cordDestinationOf(x), dst);
  for (long i = 0; i < n; ++i) {
    auto *b = static_cast<t_object *>(atom_getobj(boxes + i));
    t_rect r{};
    if (!rectOf(b, r)) continue;
    // A box around the source box, such as a background panel, cannot be an obstacle, since the
    // cord starts inside it; the next line does the same for the destination. The source box
    // contains itself, hence its exception from this test.
    if (b != model::cordSourceOf(x) && hasSrc && contains(r, src)) continue;
    if (b != model::cordDestinationOf(x) && hasDst && contains(r, dst)) continue;
    const IRect ir{(int32_t)r.x, (int32_t)r.y, (int32_t)r.width, (int32_t)r.height};
    if (ir.w > 0 && ir.h > 0) d.boxes.add(ir);
    // At -19 the widening by 20 leaves 1, the smallest margin rectangle that still has an area.
    if (ir.w >= -19 && ir.h >= -19)
      d.margins.add(IRect{ir.x - kMargin, ir.y - kMargin, ir.w + 2 * kMargin, ir.h + 2 * kMargin});
  }
  sysmem_freeptr(boxes);
}

t_atom_long movementCost(t_object *x, t_astar *search, t_astarnode *node, t_atom_long cx, t_atom_long cy,
                         t_atom_long dir) {
  t_atom_long cost = astar_movementcost(search, node, cx, cy);
  if (!node || !node->parent || node->direction != dir) cost *= 2;
  if (cx < 0 || cy < 0) return cost * kNegative;
  const auto *d = static_cast<const RouteData *>(cordDrawingOf(x).routedata);
  if (!d) return cost;
  // Boxes are tested before margins because a box's margin covers the box as well and would give
  // the smaller factor. From a base cost of 1, a turn into a box costs 1 x 2 x 50 = 100, a
  // straight step into a margin 2.
  if (d->boxes.overlaps(cx * kCell, cy * kCell)) return cost * kInBox;
  if (d->margins.overlaps(cx * kCell, cy * kCell)) return cost * kInMargin;
  return cost;
}

// The found cells' corners in pixels: the first cell, each cell where the
// step direction changes, and the last.
std::vector<Pt> corners(const t_atom_long *cells, long n) {
  std::vector<Pt> out;
  const auto px = [&](long i) { return Pt{(double)(cells[2 * i] * kCell), (double)(cells[2 * i + 1] * kCell)}; };
  out.push_back(px(0));
  // Cells (0, 0), (1, 0), (2, 0), (2, 1) give the points (0, 0), (6, 0), (6, 3): cell (1, 0) keeps
  // the direction and drops out.
  for (long i = 1; i + 1 < n; ++i) {
    const t_atom_long dx0 = cells[2 * i] - cells[2 * i - 2], dy0 = cells[2 * i + 1] - cells[2 * i - 1];
    const t_atom_long dx1 = cells[2 * i + 2] - cells[2 * i], dy1 = cells[2 * i + 3] - cells[2 * i + 1];
    if (dx0 != dx1 || dy0 != dy1) out.push_back(px(i));
  }
  out.push_back(px(n - 1));
  return out;
}

void fixEnds(std::vector<Pt> &pts, const Pt &s, const Pt &e) {
  if (pts.size() == 2) {
    pts[1].y = pts[0].y;
  } else {
    // A vertical run at either end is dropped, since the cord's line between its end point and the
    // next point draws it. With s.x = 1 and e.x = 61, the points (0, 0), (0, 30), (60, 30) become
    // (1, 30), (61, 30).
    if (pts.size() >= 2 && pts[pts.size() - 1].x == pts[pts.size() - 2].x) pts.pop_back();
    if (pts.size() >= 2 && pts[0].x == pts[1].x) pts.erase(pts.begin());
  }
  pts.front().x = s.x;
  pts.back().x = e.x;
}

bool search(t_object *x, const Pt &s, const Pt &e, std::vector<Pt> &out) {
  t_astar *a = astar_new(x, g_limitMs);
  if (!a) return false;
  astar_setorthogonal(a, 1);
  // Dividing by the cell size cuts off the remainder, and the row moves one cell away from the
  // box: a start at (100, 50) gives cell (33, 17), an end at (200, 300) cell (66, 99).
  const t_atom_long sx = (t_atom_long)s.x / kCell, sy = (t_atom_long)s.y / kCell + 1;
  const t_atom_long ex = (t_atom_long)e.x / kCell, ey = (t_atom_long)e.y / kCell - 1;
  long n = 0;
  t_atom_long *cells = nullptr;
  if (astar_process(a, sx, sy, ex, ey) == 0) astar_getpath(a, &n, &cells);
  astar_free(a);
  if (n == 0) return false;
  const t_atom_long one[4] = {cells[0], cells[1], cells[0], cells[1]};
  out = corners(n == 1 ? one : cells, n == 1 ? 2 : n);
  sysmem_freeptr(cells);
  return true;
}

t_atom_long route(t_object *x) {
  Pt s{0, 0}, e{0, 0};
  jpatchline_getstartpoint(x, &s.x, &s.y);
  jpatchline_getendpoint(x, &e.x, &e.y);
  CordDrawing *drawing = cordDrawingFor(x);
  auto *data = drawing ? new (std::nothrow) RouteData : nullptr;
  if (!data) return -1;
  // movementCost reads the lists through this pointer while the search runs, so it is set
  // beforehand and cleared before the delete below.
  drawing->routedata = data;
  std::vector<Pt> pts;
  bool found = false;
  // Running out of memory in the lists must not skip the clean-up below or leave the method as an
  // exception; it is treated as no path found.
  try {
    collect(x, *data);
    found = search(x, s, e, pts);
  } catch (const std::bad_alloc &) {
    found = false;
  }
  drawing->routedata = nullptr;
  delete data;
  // A failed search still acts on the cord, through jpatchline_lineup, before -1 is returned; the
  // earlier -1 leaves the cord as it was.
  if (!found) {
    jpatchline_lineup(x);
    return -1;
  }
  fixEnds(pts, s, e);
  // Two points become four atoms, x before y.
  std::vector<t_atom> av(2 * pts.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    atom_setfloat(&av[2 * i], pts[i].x);
    atom_setfloat(&av[2 * i + 1], pts[i].y);
  }
  object_attr_setvalueof(x, ps_midpoints, (long)av.size(), av.data());
  return 0;
}

}  // namespace

void setRouteTimeLimitForTesting(double ms) { g_limitMs = ms; }

void addRouteMethods(t_class *c) {
  class_addmethod(c, asMethod(route), "route", 0);
  class_addmethod(c, asMethod(movementCost), "movementcost", atomtype_cant, 0);
}

}  // namespace zel::patcherview::cords
