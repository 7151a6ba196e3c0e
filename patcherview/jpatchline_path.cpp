// A cord's outline path: straight, segmented or curved, with the curve
// progress and end interpolation of running animations, built in the
// cord's private context and cached with its curve amount, mode and
// bounds until the cord's points change. Every point is an integer plus
// the half-pixel offset, so outlines land on pixel centres.

#include <algorithm>
#include <cmath>

#include "zel/host/jgraphics.h"
#include "patcherview/jpatchline_gui_internal.h"
#include "zel/class.h"
#include "zel/jgraphics_path.h"
#include "zel/jpatchline.h"
#include "zel/systhread.h"

namespace zel::patcherview::cords {
namespace {

using zel::asMethod;

// Corner radius of straight cords; curved cords round by amount x 50.
constexpr double kStraightCorner = 3;
constexpr double kCurvedCornerScale = 50;
// Bounds margins: cords with both boxes, and cords with a free end.
constexpr double kMarginConnected = 2;
constexpr double kMarginLoose = 3;
// Nearly horizontal cords (dx above, |dy| below this) curve less.
constexpr double kFlatBand = 20;
// Radius of the dot at the last mid point of a cord whose end is unknown.
constexpr double kLooseDotRadius = 2;

struct Pt {
  double x, y;
};

double place(double v, double o) { return std::trunc(v) + o; }

t_atom_long midCount(t_object *x) { return model::cordMidCount(x); }
Pt mid(t_object *x, t_atom_long i) {
  const double *p = model::cordMidPoints(x);
  return Pt{p[2 * i], p[2 * i + 1]};
}
bool lacksABox(t_object *x) { return !model::cordSourceOf(x) || !model::cordDestinationOf(x); }

// The curve progress p and the end interpolation h (see the animation
// record) and whether the path is curved.
struct Progress {
  double p = 1, h = 1;
  bool curved = false;
};

Progress progressOf(t_object *x) {
  Progress r;
  const auto *a = static_cast<const Animation *>(cordDrawingOf(x).animation);
  if (a) {
    r.curved = true;
    if (a->freewhendone) {
      r.h = a->progress;
    } else if (a->progress < a->split) {
      r.h = a->split > 0 ? a->progress / a->split : 1;
    } else {
      r.p = 1 - a->split <= 0 ? 1 : (a->progress - a->split) / (1 - a->split);
    }
  }
  const AnimatorState anim = curvedAnimator();
  if (anim.running && anim.progress >= 0 && anim.progress < 1) {
    r.p = anim.progress;
    r.curved = true;
  } else if (!a) {
    r.curved = curvedSetting();
  }
  return r;
}

bool startOf(t_object *x, const Animation *a, double h, Pt &s) {
  bool found = jpatchline_getstartpoint(x, &s.x, &s.y) == KERR_NONE;
  if (!found && a && a->startside) found = jpatchline_getendpoint(x, &s.x, &s.y) == KERR_NONE;
  if (found && a && a->startside) s = Pt{s.x * h + a->savedx * (1 - h), s.y * h + a->savedy * (1 - h)};
  return found;
}

bool endOf(t_object *x, const Animation *a, double h, Pt &e) {
  bool found = jpatchline_getendpoint(x, &e.x, &e.y) == KERR_NONE;
  if (!found && a && a->endside) found = jpatchline_getstartpoint(x, &e.x, &e.y) == KERR_NONE;
  if (found && a && a->endside) e = Pt{e.x * h + a->savedx * (1 - h), e.y * h + a->savedy * (1 - h)};
  return found;
}

// Steps 5 to 7 of building: the sub-path from start through the mid points
// to the end; false when the start cannot be placed (nothing drawn).
bool assemble(t_object *x, t_jgraphics *g, const Progress &pr, double a, double o) {
  const auto *anim = static_cast<const Animation *>(cordDrawingOf(x).animation);
  Pt s{0, 0};
  if (!startOf(x, anim, pr.h, s)) return false;
  jgraphics_move_to(g, place(s.x, o), place(s.y, o));
  const t_atom_long n = midCount(x);
  const bool bendFirst = pr.curved && lacksABox(x) && jpatchline_get_straightthresh(x) == 0;
  Pt last = s;
  for (t_atom_long i = 0; i < n; ++i) {
    const Pt m = mid(x, i);
    if (i == 0 && bendFirst)
      jpatchline_curveto(g, a, pr.p, o, s.x, s.y, m.x, m.y);
    else
      jgraphics_line_to(g, place(m.x, o), place(m.y, o));
    last = m;
  }
  Pt e{0, 0};
  if (!endOf(x, anim, pr.h, e)) {
    if (n > 0)
      jgraphics_ellipse(g, last.x - kLooseDotRadius, last.y - kLooseDotRadius, 2 * kLooseDotRadius,
                        2 * kLooseDotRadius);
    return true;
  }
  if (pr.curved && (n == 0 || (n == 1 && bendFirst)))
    jpatchline_curveto(g, a, pr.p, o, last.x, last.y, e.x, e.y);
  else
    jgraphics_line_to(g, place(e.x, o), place(e.y, o));
  return true;
}

t_zel_err getBounds(t_object *x, t_rect *r) {
  if (!x || !r) return KERR_NONE;
  if (!cordDrawingOf(x).paths[0]) jpatchline_updatepath(x);
  const CordDrawing &d = cordDrawingOf(x);
  if (!d.paths[0]) {
    *r = t_rect{0, 0, 0, 0};
    return KERR_NONE;
  }
  *r = t_rect{d.bounds[0], d.bounds[1], d.bounds[2], d.bounds[3]};
  return KERR_NONE;
}

}  // namespace

double curveAmountFor(t_object *x) {
  double a = paramsOf(x).curve;
  if (midCount(x) > 0) return a;
  double sx = 0, sy = 0, ex = 0, ey = 0;
  jpatchline_getstartpoint(x, &sx, &sy);
  jpatchline_getendpoint(x, &ex, &ey);
  const double dx = std::fabs(ex - sx), dy = std::fabs(ey - sy);
  if (dx > kFlatBand && dy < kFlatBand) a -= (kFlatBand - dy) / (2 * kFlatBand) * a;
  return a;
}

void addPathMethods(t_class *c) { class_addmethod(c, asMethod(getBounds), "getbounds", atomtype_cant, 0); }

}  // namespace zel::patcherview::cords

using namespace zel::patcherview::cords;

namespace {

// A path is only assembled in its context, never drawn there, so the cords
// built on the main thread share one context: one of its own for every cord
// held a renderer and its image each. Another thread, or a build inside a
// build, makes one for the call.
class PathContext {
 public:
  PathContext() {
    static t_jgraphics *shared = nullptr;
    static bool busy = false;
    if (systhread_ismainthread() && !busy) {
      if (!shared) shared = jgraphics_create(nullptr);
      g_ = shared;
      busy_ = &busy;
      busy = true;
    } else {
      g_ = jgraphics_create(nullptr);
      owned_ = true;
    }
  }
  ~PathContext() {
    if (owned_ && g_) jgraphics_destroy(g_);
    if (busy_) *busy_ = false;
  }
  PathContext(const PathContext &) = delete;
  PathContext &operator=(const PathContext &) = delete;
  t_jgraphics *get() const { return g_; }

 private:
  t_jgraphics *g_ = nullptr;
  bool owned_ = false;
  bool *busy_ = nullptr;
};

}  // namespace

extern "C" {

void jpatchline_updatepath(t_object *cord) {
  t_object *x = cordOf(cord);
  CordDrawing *drawing = x ? cordDrawingFor(x) : nullptr;
  if (!drawing) return;
  const PathContext context;
  t_jgraphics *g = context.get();
  if (!g) return;
  const Progress pr = progressOf(x);
  const DrawParams d = paramsOf(x);
  const double a = curveAmountFor(x);
  drawing->curveused = a;
  drawing->curvedused = pr.curved ? 1 : 0;
  const double o = !d.outlined || ((long)d.width % 2) != 0 ? 0.5 : 0;
  jgraphics_new_path(g);
  const bool drawn = assemble(x, g, pr, a, o);
  jpatchline_freepath(cord);
  jgraphics_path_roundcorners(g, pr.curved ? a * kCurvedCornerScale : kStraightCorner);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (drawn) jgraphics_fill_extents(g, &x1, &y1, &x2, &y2);
  const double m = model::cordSourceOf(x) && model::cordDestinationOf(x) ? kMarginConnected : kMarginLoose;
  drawing->bounds[0] = x1 - m;
  drawing->bounds[1] = y1 - m;
  drawing->bounds[2] = x2 - x1 + 2 * m;
  drawing->bounds[3] = y2 - y1 + 2 * m;
  drawing->paths[0] = jgraphics_copy_path(g);
  jgraphics_new_path(g);
}

t_jpath *jpatchline_getpath(t_object *cord) {
  t_object *x = cordOf(cord);
  if (!x) return nullptr;
  if (!cordDrawingOf(x).paths[0]) jpatchline_updatepath(cord);
  return static_cast<t_jpath *>(cordDrawingOf(x).paths[0]);
}

t_jpath *jpatchline_getstrokedpath(t_object *cord) {
  t_object *x = cordOf(cord);
  if (!x) return nullptr;
  if (!cordDrawingOf(x).paths[1]) {
    t_jpath *p = jpatchline_getpath(cord);
    // A path was built, so the drawing block is there.
    if (p)
      model::cordDrawingFor(x)->paths[1] = jgraphics_path_createstroked(p, paramsOf(x).strokeWidth(), JGRAPHICS_LINE_JOIN_MITER,
                                                          JGRAPHICS_LINE_CAP_ROUND);
  }
  return static_cast<t_jpath *>(cordDrawingOf(x).paths[1]);
}

void jpatchline_curveto(t_jgraphics *g, double a, double p, double o, double x0, double y0, double x1, double y1) {
  if (!g) return;
  if (p == 1 && x1 == x0) {
    jgraphics_line_to(g, x1, y1);
    return;
  }
  const double dx = x1 - x0, dy = y1 - y0, r = std::hypot(dx, dy);
  double u = 0;
  const double pp = std::max(p, 0.0);
  if (pp < 1) {
    u = std::exp(-1.5 * pp) * 25 * std::sin(4 * M_PI * pp);
    if (r < 100) u *= r / 100;
  }
  if (r < 100) a *= r / 100;
  if (std::fabs(dy) > 50) a *= 1 + 0.8 * std::min(140.0, std::fabs(dy) - 50) / 140;
  double c1x = x0, c1y = y0 + 100 * a, c2x = x0, c2y = y0 - 100 * a;
  if (r > 0) {
    c1x = x0 - u * dy / r;
    c1y = y0 + 100 * a + u * dx / r;
    c2x = x1 + u * dy / r;
    c2y = y1 - 100 * a - u * dx / r;
  }
  c1x = std::trunc(c1x), c1y = std::trunc(c1y), c2x = std::trunc(c2x), c2y = std::trunc(c2y);
  if (y1 < y0) {
    const double k = std::trunc(std::min({30.0, 2 * std::fabs(dx) * a, y0 - y1}));
    if (x1 > x0) {
      c1x += k;
      c2x -= k;
    } else {
      c1x -= k;
      c2x += k;
    }
  }
  jgraphics_curve_to(g, c1x + o, c1y + o, c2x + o, c2y + o, std::trunc(x1) + o, std::trunc(y1) + o);
}

}  // extern "C"
