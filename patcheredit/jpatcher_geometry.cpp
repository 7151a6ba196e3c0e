// Box geometry queries. Only the snapping query copies the caller's list
// (one block); every filter compacts the caller's array in place.

#include "patcheredit/jpatcher_geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "zel/host/jbox.h"
#include "patcheredit/patcher_walk.h"
#include "patcheredit/patcheredit_links_internal.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_color.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatchline.h"
#include "zel/jpatcher.h"
#include "zel/jbox.h"

namespace nb = zel::patcheredit::links;

namespace {

t_object *boxAt(const t_atom *a) {
  if (!a || a->a_type != atomtype_obj) return nullptr;
  return static_cast<t_object *>(atom_getobj(const_cast<t_atom *>(a)));
}

bool rectOf(t_object *box, t_object *view, t_rect &r) { return zel::patcheredit::boxRectForView(box, view, &r); }

bool inside(const t_rect &r, double x, double y) {
  return r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height;
}

// Keeps the atoms for which keep() holds, in order; writes the count back.
template <class Keep>
void compact(long *count, t_atom *boxes, Keep keep) {
  long kept = 0;
  for (long i = 0; i < *count; ++i) {
    t_object *b = boxAt(boxes + i);
    if (!b || !keep(b)) continue;
    boxes[kept++] = boxes[i];
  }
  *count = kept;
}

// Every box of the patcher, back to front, as a new block.
t_atom *allBoxes(t_object *patcher, long *count) {
  const std::vector<t_object *> boxes = zel::patcheredit::boxesInOrder(patcher);
  *count = (long)boxes.size();
  if (*count <= 0) return nullptr;
  auto *atoms = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)(*count * (long)sizeof(t_atom))));
  if (!atoms) {
    *count = 0;
    return nullptr;
  }
  for (long i = 0; i < *count; ++i) atom_setobj(atoms + i, boxes[(size_t)i]);
  return atoms;
}

double reference(const t_rect &r, long kind) {
  switch (kind) {
    case 1: return r.x;
    case 2: return r.y;
    case 3: return r.x + r.width;
    case 4: return r.y + r.height;
    case 5: return r.y + r.height * 0.5;
    case 6: return r.x + r.width * 0.5;
    default: return 0;
  }
}

bool kindMovesX(long kind) { return kind == 1 || kind == 3 || kind == 6; }

double cross(double px, double py, const double *l) { return (l[2] - l[0]) * (py - l[1]) - (l[3] - l[1]) * (px - l[0]); }

// Strictly on the same side: the product of the cross products is positive.
bool sameSide(double ax, double ay, double bx, double by, const double *line) {
  return cross(ax, ay, line) * cross(bx, by, line) > 0;
}

t_zel_err betweenLines(t_object *patcher, t_object *view, t_object *other, long iolet, bool inlets, long *count,
                       t_atom *boxes, double refx, double refy, const double *l1, const double *l2) {
  if (!patcher || !other || !count || !boxes || !l1 || !l2) return -1;
  compact(count, boxes, [&](t_object *b) {
    t_rect r;
    if (!rectOf(b, view, r)) return false;
    const long n = inlets ? (long)jbox_numinlets(b) : (long)jbox_numoutlets(b);
    for (long k = 0; k < n; ++k) {
      const bool connects = inlets ? jbox_outletcanconnecttoinlet(b, other, iolet, k) != 0
                                   : jbox_outletcanconnecttoinlet(other, b, k, iolet) != 0;
      if (!connects) continue;
      double io[4] = {0, 0, 0, 0};
      nb::ioPlacement(b, k, !inlets, io);
      const double cx = r.x + io[0] + io[2] / 2, cy = r.y + io[1] + io[3] / 2;
      if (sameSide(cx, cy, refx, refy, l1) && sameSide(cx, cy, refx, refy, l2)) return true;
    }
    return false;
  });
  return 0;
}

}  // namespace

extern "C" {

t_object *jpatcher_snappointtoobject(t_object *patcher, t_object *view, double *x, double *y, long count,
                                     t_atom *boxes, double tolerance, long excludecount, t_atom *exclude,
                                     long kind) {
  if (!patcher || !x || !y || kind < 1 || kind > 6) return nullptr;
  long n = 0;
  t_atom *work = nullptr;
  if (count > 0 && boxes) {
    work = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)(count * (long)sizeof(t_atom))));
    if (!work) return nullptr;
    std::copy(boxes, boxes + count, work);
    n = count;
  } else {
    work = allBoxes(patcher, &n);
  }
  if (!work || n == 0) {
    sysmem_freeptr(work);
    return nullptr;
  }
  t_rect visible{0, 0, 0, 0};
  const bool hasVisible = nb::view_visiblecanvasrect(view, &visible);
  const bool presentation = nb::view_presentation(view);
  const double v = kindMovesX(kind) ? *x : *y;
  compact(&n, work, [&](t_object *b) {
    t_rect r;
    if (!zel::patcheredit::boxRectShown(b, view, presentation, &r)) return false;
    if (!hasVisible || !jgraphics_rectintersectsrect(&r, &visible)) return false;
    const double ref = reference(r, kind);
    return ref >= v - tolerance && ref <= v + tolerance;
  });
  // The exclusions last: few boxes are left to check against the list.
  compact(&n, work, [&](t_object *b) {
    for (long k = 0; k < excludecount && exclude; ++k)
      if (boxAt(exclude + k) == b) return false;
    return true;
  });
  t_object *chosen = nullptr;
  if (n > 0 && jpatcher_nearestbox(patcher, view, n, work, &chosen, *x, *y) == 0 && chosen) {
    t_rect r;
    rectOf(chosen, view, r);
    (kindMovesX(kind) ? *x : *y) = reference(r, kind);
  }
  sysmem_freeptr(work);
  return chosen;
}

t_zel_err jpatcher_nearestbox(t_object *patcher, t_object *view, long count, t_atom *boxes, t_object **out,
                              double x, double y) {
  if (!patcher || !boxes || !out) return -1;
  *out = nullptr;
  const bool presentation = nb::view_presentation(view);
  auto rectOf = [&](t_object *b, t_rect &r) { return zel::patcheredit::boxRectShown(b, view, presentation, &r); };
  // The boxes that hold the point, in list order: the front-most wins.
  std::vector<t_atom> holding;
  for (long i = 0; i < count; ++i) {
    t_rect r;
    t_object *b = boxAt(boxes + i);
    if (b && rectOf(b, r) && inside(r, x, y)) holding.push_back(boxes[i]);
  }
  if (!holding.empty()) {
    jpatcher_sortboxes_byzorder(patcher, 1, (long)holding.size(), holding.data());
    *out = boxAt(&holding[0]);
    return 0;
  }
  double best = 1e10;
  for (long i = 0; i < count; ++i) {
    t_rect r;
    t_object *b = boxAt(boxes + i);
    if (!b || !rectOf(b, r)) continue;
    const double dx = x < r.x ? r.x - x : (x > r.x + r.width ? x - (r.x + r.width) : 0);
    const double dy = y < r.y ? r.y - y : (y > r.y + r.height ? y - (r.y + r.height) : 0);
    const double d = dx * dx + dy * dy;
    if (d < best) {
      best = d;
      *out = b;
    }
  }
  return 0;
}

t_zel_err jpatcher_rectintersectsboxrect(t_object *patcher, const t_rect *rect, t_symbol *rectsym, long *count,
                                         t_atom *boxes) {
  if (!patcher || !rect || !count || !boxes) return -1;
  compact(count, boxes, [&](t_object *b) {
    double r[4];
    if (!nb::boxRect(b, rectsym ? rectsym : ps_patching_rect, r)) return false;
    const t_rect br{r[0], r[1], r[2], r[3]};
    return jgraphics_rectintersectsrect(&br, rect) != 0;
  });
  return 0;
}

t_zel_err jpatcher_snapobjecttoconnection(t_object *patcher, t_object *box, long excludecount, t_atom *exclude,
                                          long mode, long keepall, double tolerance, long *index, double *nearx,
                                          double *neary, long *inletside, double *farx, double *fary) {
  if (!patcher || !box || !index || !nearx || !neary || !inletside || !farx || !fary) return -1;
  *index = -1;
  bool haveMatch = false;
  const long lastIn = (long)jbox_numinlets(box) - 1;
  const long lastOut = (long)jbox_numoutlets(box) - 1;
  // The box's own cords, in list order.
  t_atom one;
  atom_setobj(&one, box);
  long count = 0;
  t_atom *cords = nullptr;
  jpatcher_getsemiconnectedlines(patcher, 1, &one, &count, &cords);
  for (long c = 0; c < count; ++c) {
    auto *l = static_cast<t_object *>(atom_getobj(cords + c));
    const bool inSide = jpatchline_get_box2(l) == box;
    if (!inSide && jpatchline_get_box1(l) != box) continue;
    if (jpatchline_get_nummidpoints(l) > 0) continue;
    const long idx = inSide ? jpatchline_get_inletnum(l) : jpatchline_get_outletnum(l);
    t_object *far = inSide ? jpatchline_get_box1(l) : jpatchline_get_box2(l);
    if (!keepall) {
      if (mode == 3 && idx == 0) continue;
      if (mode == 1 && ((inSide && idx == lastIn) || (!inSide && idx == lastOut))) continue;
    }
    if (haveMatch) {
      if (!inSide && *inletside) continue;
      if (*index > idx) continue;
    }
    bool excluded = false;
    for (long k = 0; k < excludecount && exclude; ++k) excluded = excluded || boxAt(exclude + k) == far;
    if (excluded) continue;
    double sx = 0, sy = 0, ex = 0, ey = 0;
    jpatchline_get_startpoint(l, &sx, &sy);
    jpatchline_get_endpoint(l, &ex, &ey);
    if (!(sy < ey) || std::fabs(sx - ex) > tolerance) continue;
    haveMatch = true;
    *index = idx;
    *inletside = inSide ? 1 : 0;
    *nearx = inSide ? ex : sx;
    *neary = inSide ? ey : sy;
    *farx = inSide ? sx : ex;
    *fary = inSide ? sy : ey;
  }
  sysmem_freeptr(cords);
  return 0;
}

t_zel_err jpatcher_outletcanconnect(t_object *patcher, t_object *box, long outlet, long *count, t_atom *boxes) {
  if (!patcher || !box || !count || !boxes) return -1;
  compact(count, boxes, [&](t_object *b) { return jbox_outletcanconnecttoinlet(b, box, outlet, -1) != 0; });
  return 0;
}

t_zel_err jpatcher_inletcanconnect(t_object *patcher, t_object *box, long inlet, long *count, t_atom *boxes) {
  if (!patcher || !box || !count || !boxes) return -1;
  compact(count, boxes, [&](t_object *b) { return jbox_outletcanconnecttoinlet(box, b, -1, inlet) != 0; });
  return 0;
}

t_zel_err jpatcher_boxverticalposition(t_object *patcher, long above, long usetop, long *count, t_atom *boxes,
                                       double y) {
  if (!patcher || !count || !boxes) return -1;
  compact(count, boxes, [&](t_object *b) {
    double r[4];
    if (!nb::boxRect(b, ps_patching_rect, r)) return false;
    const double v = usetop ? r[1] : r[1] + r[3];
    return above ? y > v : v >= y;
  });
  return 0;
}

t_zel_err jpatcher_hasconnectableinletbetweenlines(t_object *patcher, t_object *view, t_object *other, long outlet,
                                                   long *count, t_atom *boxes, double refx, double refy,
                                                   const double line1[4], const double line2[4]) {
  return betweenLines(patcher, view, other, outlet, true, count, boxes, refx, refy, line1, line2);
}

t_zel_err jpatcher_hasconnectableoutletbetweenlines(t_object *patcher, t_object *view, t_object *other, long inlet,
                                                    long *count, t_atom *boxes, double refx, double refy,
                                                    const double line1[4], const double line2[4]) {
  return betweenLines(patcher, view, other, inlet, false, count, boxes, refx, refy, line1, line2);
}

t_zel_err jpatcher_queryattr(t_object *patcher, t_symbol *attr, long op, long negate, long valuecount,
                             t_atom *values, long *count, t_atom *boxes) {
  if (!patcher || !attr || !count || !boxes || valuecount <= 0 || !values) return -1;
  compact(count, boxes, [&](t_object *b) {
    long n = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(b, attr, &n, &av) != KERR_NONE || !av) {
      sysmem_freeptr(av);
      return false;
    }
    long flip = negate;
    bool test = false;
    if (n == valuecount) {
      if (op == 0) {
        test = true;
        for (long i = 0; i < n && test; ++i)
          test = av[i].a_type == values[i].a_type &&
                 (av[i].a_type == atomtype_float   ? av[i].a_w.w_float == values[i].a_w.w_float
                  : av[i].a_type == atomtype_long  ? av[i].a_w.w_long == values[i].a_w.w_long
                  : av[i].a_type == atomtype_sym   ? av[i].a_w.w_sym == values[i].a_w.w_sym
                                                   : av[i].a_w.w_obj == values[i].a_w.w_obj);
      } else if (op == 1 || op == -1) {
        if (op == 1) flip = !flip;
        if (n != 1) {
          object_error(patcher, "jpatcher_queryattr: can't test array attr in this way");
        } else if (av[0].a_type == atomtype_float) {
          test = atom_getfloat(av) < atom_getfloat(values);
        } else if (av[0].a_type == atomtype_long) {
          test = atom_getlong(av) < atom_getlong(values);
        } else {
          object_error(patcher, "jpatcher_queryattr: not meaningful on this data type");
        }
      } else {
        object_error(patcher, "jpatcher_queryattr: unknown attr_op");
      }
    }
    sysmem_freeptr(av);
    return test != (flip != 0);
  });
  return 0;
}

t_zel_err jpatcher_understands(t_object *patcher, t_symbol *selector, long *count, t_atom *boxes) {
  if (!patcher || !selector || !count || !boxes) return -1;
  compact(count, boxes, [&](t_object *b) { return zgetfn(b, selector) != nullptr; });
  return 0;
}

t_zel_err jpatcher_sortboxes_byzorder(t_object *patcher, long frontfirst, long count, t_atom *boxes) {
  if (!patcher || !boxes) return -1;
  if (count < 2) return 0;
  jpatcher_box_pushtemp(patcher);
  jpatcher_box_cleartemp(patcher);
  jpatcher_box_marktemp(patcher, count, boxes);
  std::vector<t_object *> order;
  for (t_object *b : zel::patcheredit::boxesInOrder(patcher))
    if (jpatcher_box_checktemp(patcher, b)) order.push_back(b);
  if (frontfirst) std::reverse(order.begin(), order.end());
  for (size_t i = 0; i < order.size() && (long)i < count; ++i) atom_setobj(boxes + i, order[i]);
  jpatcher_box_poptemp(patcher);
  return 0;
}

t_zel_err jpatcher_findnextbox(t_object *patcher, t_object *view, t_object *from, long direction, long count,
                               t_atom *boxes, t_object **out) {
  if (!patcher || !from || !out) return -1;
  *out = nullptr;
  t_atom *fetched = nullptr;
  if (count <= 0 || !boxes) boxes = fetched = allBoxes(patcher, &count);
  t_rect f;
  if (!rectOf(from, view, f)) {
    sysmem_freeptr(fetched);
    return 0;
  }
  const double L = f.x, T = f.y, R = f.x + f.width, B = f.y + f.height;
  bool bestOverlaps = false;
  double bestD = 0;
  for (long i = 0; i < count; ++i) {
    t_object *b = boxAt(boxes + i);
    t_rect r;
    if (!b || b == from || !rectOf(b, view, r)) continue;
    const double l = r.x, t = r.y, rr = r.x + r.width, bb = r.y + r.height;
    double d = 0;
    bool overlaps = false;
    switch (direction) {
      case 1: d = bb <= T ? T - bb : T - t; break;
      case 2: d = t >= B ? t - B : bb - B; break;
      case 3: d = rr <= L ? L - rr : L - l; break;
      case 4: d = l >= R ? l - R : rr - R; break;
      default: continue;
    }
    if (d <= 0) continue;
    if (direction <= 2)
      overlaps = (L <= l && l <= R) || (L <= rr && rr <= R) || (l <= L && rr >= R);
    else
      overlaps = (T <= t && t <= B) || (T <= bb && bb <= B) || (t <= T && bb >= B);
    if (*out) {
      if (!overlaps && bestOverlaps) continue;
      if (!(overlaps && !bestOverlaps) && d > bestD) continue;
    }
    *out = b;
    bestD = d;
    bestOverlaps = overlaps;
  }
  sysmem_freeptr(fetched);
  return 0;
}

t_zel_err jpatcher_boxspan(t_object *patcher, t_object *view, long count, t_atom *boxes, t_rect *out) {
  if (!patcher || !out) return -1;
  t_atom *fetched = nullptr;
  if (count <= 0 || !boxes) boxes = fetched = allBoxes(patcher, &count);
  *out = t_rect{0, 0, 0, 0};
  if (count <= 0) {
    sysmem_freeptr(fetched);
    return 0;
  }
  double lx = 1e10, ly = 1e10, hx = -1e10, hy = -1e10;
  bool any = false;
  auto take = [&](const t_rect &r) {
    lx = std::min(lx, r.x);
    ly = std::min(ly, r.y);
    hx = std::max(hx, r.x + r.width);
    hy = std::max(hy, r.y + r.height);
    any = true;
  };
  for (long i = 0; i < count; ++i) {
    t_object *b = boxAt(boxes + i);
    t_rect r;
    if (!b || (view && nb::box_hiddenforview(b, view)) || !rectOf(b, view, r)) continue;
    take(r);
  }
  if (!nb::view_presentation(view)) {
    // Cords with both ends among the boxes: one pass over marked boxes.
    const bool locked = nb::view_locked(view);
    jpatcher_box_pushtemp(patcher);
    jpatcher_box_cleartemp(patcher);
    jpatcher_box_marktemp(patcher, count, boxes);
    for (t_object *l : zel::patcheredit::cordsOf(patcher)) {
      t_rect r;
      if (!jpatcher_box_checktemp(patcher, jpatchline_get_box1(l)) ||
          !jpatcher_box_checktemp(patcher, jpatchline_get_box2(l)))
        continue;
      if ((locked && jpatchline_get_hidden(l)) || !zel::patcheredit::cordBounds(l, &r)) continue;
      take(r);
    }
    jpatcher_box_poptemp(patcher);
  }
  if (any) *out = t_rect{lx, ly, hx - lx, hy - ly};
  sysmem_freeptr(fetched);
  return 0;
}

t_zel_err jpatcher_hittest_line(t_object *patcher, t_object *, t_object **cord, long *part, double x, double y) {
  if (!patcher) return -1;
  if (cord) *cord = nullptr;
  for (t_object *l : zel::patcheredit::cordsOf(patcher)) {
    t_atom args[4];
    atom_setfloat(args, x - 2);
    atom_setfloat(args + 1, y - 2);
    atom_setfloat(args + 2, 5);
    atom_setfloat(args + 3, 5);
    t_atom rv;
    atom_setlong(&rv, -1);
    if (!zgetfn(l, ps_hittest)) continue;
    if (object_method_typed(l, ps_hittest, 4, args, &rv) != KERR_NONE) continue;
    const long result = (long)atom_getlong(&rv);
    if (result < 0) continue;
    if (cord) *cord = l;
    if (part) *part = result;
    break;
  }
  return 0;
}

}  // extern "C"
