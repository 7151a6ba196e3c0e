// Box and patcher hit testing. A box is "operated" (its object takes the
// click) in a locked view or with unlocked interaction, else "edited";
// inlets and outlets are only tried in the thin zones at the box's top and
// bottom. The patcher test tries candidates in the order the canvas sees
// them: boxes holding the point front-most first, then the others by
// distance; a box farther than any hit can reach is never tried.
#include "patcheredit/jbox_hittest.h"

#include <algorithm>
#include <cmath>

#include "zel/host/jbox.h"
#include "zel/host/patcher_access.h"
#include "patcheredit/jboxview.h"
#include "patcheredit/patcher_walk.h"
#include "patcheredit/patcheredit_links_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/linklist.h"
#include "zel/object_attr.h"
#include "zel/preferences.h"

namespace nb = zel::patcheredit::links;

namespace zel::patcheredit {
namespace {

using Box = t_jbox;

// Option in the kernel's modifier bits.
constexpr long kOptionBit = 8;
// The inlet and outlet grab margin at zoom 1 and the zoom above which it
// shrinks with the zoom.
constexpr double kGrabWidth = 4, kGrabHeight = 3, kGrabZoom = 1.25;
// How far outside its edges an edited box still answers 7.
constexpr double kFrameMargin = 3, kAutoLockFrameMargin = 6;
// Farther from a box than this no hit reaches (frame margin, inlet and
// outlet rectangles past the edges).
constexpr double kReach = 16;
// Candidates the patcher test keeps without allocating.
constexpr int kMaxCandidates = 64;

struct ViewState {
  t_object *view = nullptr;
  bool operated = false, presentation = false, autolock = false;
  // Cord priority: the preference, reversed by Option.
  bool priority = false;
  double zoom = 1;
};

ViewState readView(t_object *view, long modifiers) {
  ViewState v;
  v.view = view;
  v.priority = (preferences_getlong("prioritizepatchlines") != 0) != ((modifiers & kOptionBit) != 0);
  if (!view) return v;
  v.operated = object_attr_getlong(view, ps_locked) || object_attr_getlong(view, ps_unlockedinteraction);
  v.presentation = object_attr_getlong(view, ps_presentation) != 0;
  v.autolock = object_attr_getlong(view, ps_autolockunselected) != 0;
  // Only inlets and outlets need the zoom, and they are never tried in an
  // operated or presentation view.
  if (!v.operated && !v.presentation) {
    const double z = object_attr_getfloat(view, ps_zoomfactor);
    v.zoom = z > 0 ? z : 1;
  }
  return v;
}

bool isPassive(t_object *box, const Box *b, bool autolock) {
  if (b->ignoreclick) return true;
  if (!autolock) return false;
  if (zgetfn(box, ps_noautolockunselected)) return object_method(box, ps_noautolockunselected) != nullptr;
  return !zgetfn(box, ps_mousedown) && !zgetfn(box, ps_mt_mousedown);
}

// A point in a rectangle whose corners are quarter ellipses of radii rx, ry.
bool inRoundedRect(double px, double py, double w, double h, double rx, double ry) {
  if (px < 0 || py < 0 || px >= w || py >= h) return false;
  rx = std::min(rx, w / 2);
  ry = std::min(ry, h / 2);
  if (rx <= 0 || ry <= 0) return true;
  const double cx = px < rx ? rx : (px > w - rx ? w - rx : px);
  const double cy = py < ry ? ry : (py > h - ry ? h - ry : py);
  const double dx = (px - cx) / rx, dy = (py - cy) / ry;
  return dx * dx + dy * dy <= 1;
}

// The first inlet (outlet) whose grown rectangle holds the point, or -1.
long ioAt(t_object *box, t_object *view, bool outlet, double px, double py, double mw, double mh, bool priority,
          double height) {
  const long n = outlet ? jbox_numoutlets(box) : jbox_numinlets(box);
  for (long i = 0; i < n; ++i) {
    double r[4];
    if (jbox_ioplacement(box, view, i, r, nullptr, outlet ? 1 : 0) != KERR_NONE) continue;
    double x = r[0] - mw / 2, y = r[1] - mh / 2, w = r[2] + mw, h = r[3] + mh;
    if (priority && !outlet && y < 0) {
      h += y;
      y = 0;
    }
    if (priority && outlet && y + h > height + 1) h = height + 1 - y;
    if (px >= x && px < x + w && py >= y && py < y + h) return i;
  }
  return -1;
}

// Whether the box's view is selected, asked once and only when needed.
class Selected {
 public:
  Selected(t_object *view, t_object *box) : view_(view), box_(box) {}
  bool operator()() {
    if (state_ < 0) state_ = view_ && nb::view_isboxselected(view_, box_) ? 1 : 0;
    return state_ == 1;
  }

 private:
  t_object *view_, *box_;
  int state_ = -1;
};

// Boxes that show a patcher view keep a record in their extension store.
bool hasViewRecord(t_object *box) {
  t_object *record = nullptr;
  return object_obex_lookup(box, ps_jboxview, &record) == KERR_NONE && record;
}

// An edited box showing a patcher view answers what lies under the point
// inside it; nothing there, or a box that ignores clicks, is the box itself.
long containedArea(t_object *box, t_object *view, double px, double py, long *index) {
  t_object *hit = nullptr;
  const long a = jboxview_hittest(box, view, nullptr, &hit, index, px, py);
  const Box *inside = hit ? zel::patcher::asBox(hit) : nullptr;
  if (a == 0 || (inside && inside->ignoreclick)) return 7;
  return a;
}

long boxArea(t_object *box, const Box *b, const ViewState &v, double x, double y, long *index) {
  t_object *view = v.view;
  const bool passive = isPassive(box, b, v.autolock);
  const double *r = zel::patcher::rectShown(b, v.presentation);
  const double px = x - r[0], py = y - r[1], w = r[2], h = r[3];
  t_jboxdrawparams params{8, 0, 8, 0, 0, 0, 0, {}, {}};
  jbox_getdrawparams(box, view, &params);
  Selected selected(view, box);
  if (!v.operated && !v.presentation) {
    double inZone = params.d_inletheight + params.d_inletvoffset;
    double outZone = params.d_outletheight + params.d_outletvoffset;
    if (view && v.autolock && !passive && !selected()) inZone = outZone = 0;
    const double shrink = v.zoom > kGrabZoom ? v.zoom - 1 : 0;
    const double mw = kGrabWidth - shrink, mh = kGrabHeight - shrink;
    long i = -1;
    if (py <= inZone) {
      if ((i = ioAt(box, view, false, px, py, mw, mh, v.priority, h)) >= 0) {
        *index = i;
        return 2;
      }
    } else if (py >= h - outZone && (i = ioAt(box, view, true, px, py, mw, mh, v.priority, h)) >= 0) {
      *index = i;
      return 3;
    }
  }
  if (px < 0 || py < 0 || px >= w || py >= h) {
    if (v.operated || !(v.autolock || selected())) return 0;
    const double m = v.autolock ? kAutoLockFrameMargin : kFrameMargin;
    return px >= -m && py >= -m && px < w + m && py < h + m ? 7 : 0;
  }
  if (!v.operated && v.autolock && hasViewRecord(box)) return containedArea(box, view, px, py, index);
  if (v.operated && zgetfn(box, ps_hittest)) {
    t_pt p{px, py};
    return object_method(box, ps_hittest, view, &p) ? 1 : 0;
  }
  if (!inRoundedRect(px, py, w, h, params.d_cornersize, params.d_cornersize)) return 0;
  if (v.operated) return 1;
  return v.autolock && !passive ? 1 : 7;
}

// A box the patcher test may try: not hidden, not ignoring clicks, not a
// locked background box, in presentation when the view is.
bool eligible(const Box *b, bool bglocked, bool presentation) {
  if (b->hidden || b->ignoreclick) return false;
  if (bglocked && b->background) return false;
  return !presentation || b->presentation;
}

struct Candidate {
  t_object *box;
  double distance;  // squared; 0 when the box holds the point
  long order;       // higher is further front
};

// The order in which candidates are tried: holding the point first, the
// front-most of those first; then the nearest, front-most on ties.
bool triedBefore(const Candidate &a, const Candidate &b) {
  if (a.distance != b.distance) return a.distance < b.distance;
  return a.order > b.order;
}

struct Search {
  bool bglocked;  // the patcher's, read once for the walk
  bool presentation;
  double x, y;
  long order;
  int count;
  Candidate found[kMaxCandidates];
};

void keep(Search *s, const Candidate &c) {
  if (s->count < kMaxCandidates) {
    s->found[s->count++] = c;
    return;
  }
  // Full: the candidates tried first stay, so that a crowd of boxes under
  // the point still yields its front-most ones.
  Candidate *last = std::max_element(s->found, s->found + s->count, triedBefore);
  if (triedBefore(c, *last)) *last = c;
}

// Runs under the box list's lock, once per box, and touches nothing but
// the box: every entry of a patcher's box list is a box.
long collect(void *value, void *arg) {
  auto *b = static_cast<const Box *>(value);
  auto *s = static_cast<Search *>(arg);
  const long order = s->order++;
  const double *r = zel::patcher::rectShown(b, s->presentation);
  const double dx = s->x < r[0] ? r[0] - s->x : (s->x >= r[0] + r[2] ? s->x - (r[0] + r[2]) : 0);
  const double dy = s->y < r[1] ? r[1] - s->y : (s->y >= r[1] + r[3] ? s->y - (r[1] + r[3]) : 0);
  const double d = dx * dx + dy * dy;
  if (d > kReach * kReach || !eligible(b, s->bglocked, s->presentation)) return 0;
  keep(s, Candidate{const_cast<t_object *>(&b->ob), d, order});
  return 0;
}

}  // namespace
}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

long jbox_hittest(t_object *box, t_object *view, long modifiers, long *area, long *index, double x, double y) {
  long i = 0;
  const Box *b = box ? zel::patcher::asBox(box) : nullptr;
  const long a = b ? boxArea(box, b, readView(view, modifiers), x, y, &i) : 0;
  if (area) *area = a;
  if (index && (a == 2 || a == 3)) *index = i;
  return a;
}

long jpatcher_hittest(t_object *patcher, t_object *view, long *area, t_object **box, long *index, double x,
                      double y) {
  if (area) *area = 0;
  if (box) *box = nullptr;
  if (index) *index = 0;
  if (!zel::patcher::isPatcher(patcher) || !view) return -1;
  const ViewState v = readView(view, 0);
  Search s{zel::patcher::bgLockedFlag(patcher), v.presentation, x, y, 0, 0, {}};
  // One pass under one lock: the visitor never matches, so the search
  // walks every box (a funall would release the lock per box).
  if (t_linklist *boxes = zel::patcher::boxesOf(patcher)) linklist_findfirst(boxes, nullptr, collect, &s);
  std::sort(s.found, s.found + s.count, triedBefore);
  for (int i = 0; i < s.count; ++i) {
    long ix = 0;
    const long a = boxArea(s.found[i].box, static_cast<const Box *>(static_cast<void *>(s.found[i].box)), v, x, y, &ix);
    if (box) *box = s.found[i].box;
    if (a == 0) continue;
    if (area) *area = a;
    if (index) *index = ix;
    break;
  }
  return s.order;
}

long jboxview_hittest(t_object *box, t_object *view, long *area, t_object **hitbox, long *index, double x,
                      double y) {
  if (area) *area = 0;
  if (hitbox) *hitbox = nullptr;
  if (index) *index = 0;
  long a = 0, i = 0;
  t_object *hit = nullptr;
  // Each level is a box showing a contained view; the loop goes down while
  // the box hit shows one of its own.
  for (t_object *inner = jboxview_find_containedview(box, view); inner;) {
    double offset[2] = {0, 0};
    if (object_attr_getdouble_array(box, ps_offset, 2, offset) == 2) {
      x -= offset[0];
      y -= offset[1];
    }
    t_object *p = static_cast<t_object *>(object_attr_getobj(inner, ps_patcher));
    hit = nullptr;
    if (!p || jpatcher_hittest(p, inner, &a, &hit, &i, x, y) < 0) break;
    t_object *deeper = hit ? jboxview_find_containedview(hit, inner) : nullptr;
    t_rect r{0, 0, 0, 0};
    if (!deeper || !zel::patcheredit::boxRectForView(hit, inner, &r)) break;
    x -= r.x;
    y -= r.y;
    box = hit;
    view = inner;
    inner = deeper;
  }
  if (area) *area = a;
  if (hitbox) *hitbox = hit;
  if (index) *index = i;
  return a;
}

void jpatcher_snappointtogrid(t_object *patcher, double *x, double *y) {
  double g[2] = {0, 0};
  if (!patcher || jpatcher_get_gridsize(patcher, &g[0], &g[1]) != KERR_NONE) return;
  auto snap = [](double v, double grid) {
    const double w = v > 0 ? v + 0.5 * grid : v - 0.5 * grid;
    return w - std::fmod(w, grid);
  };
  if (x && g[0] > 0) *x = snap(*x, g[0]);
  if (y && g[1] > 0) *y = snap(*y, g[1]);
}

}  // extern "C"
