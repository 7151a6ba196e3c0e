// Finishing a connection (with the wiggle that springs the new cord into
// shape), hit testing a cord against a rectangle and moving one of its
// interior segments.

#include <cmath>

#include "zel/host/jgraphics.h"
#include "patcheredit/jpatcheranimator.h"
#include "patcherview/jpatchline_gui_internal.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/eventcontext.h"
#include "zel/external.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatchline.h"
#include "zel/object.h"
#include "zel/post.h"
#include "zel/preferences.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"
#include "zel/sysmem.h"

namespace zel::patcherview::cords {
namespace {

using zel::asMethod;

// The wiggle time when the application object is not there to ask.
constexpr t_atom_long kDefaultWiggleMs = 350;
// A loose end dropped this close (squared px) to its inlet only springs.
constexpr double kNoSlideSquared = 100;
constexpr double kSlideSplit = 0.25;
// JUCE takes this as the error allowed when it flattens the path's curves into line segments; it
// is not a margin around the rectangle.
constexpr float kHitTolerance = 1.0f;

// Zero means no wiggle, and completeConnection then also drops an animation already running. That
// is the answer in an event context other than the UI one, or with none.
t_atom_long wiggleTime() {
  const t_eventcontext *ec = eventcontext_get();
  if (!ec || ec->ec_class != EVENTCONTEXT_CLASS_UI) return 0;
  return ps_zel->s_thing ? preferences_getlong("wiggletime") : kDefaultWiggleMs;
}

struct Pt {
  double x, y;
};

t_atom_long midCount(t_object *x) { return model::cordMidCount(x); }
Pt mid(t_object *x, t_atom_long i) {
  const double *p = model::cordMidPoints(x);
  return Pt{p[2 * i], p[2 * i + 1]};
}

bool inletMissing(t_object *x) {
  t_object *box = model::cordDestinationOf(x);
  const t_atom_long inlet = model::cordInletNumOf(x);
  if (jbox_get_bogus(box)) return inlet >= model::kMaxPlaceholderIndex;
  return inlet < 0 || inlet >= jbox_numinlets(box) || !jbox_getinlet(box, (long)inlet);
}

// The animator's task was given the record's pointer, so the tasks are cancelled before the memory
// is freed; the field is cleared so a second call finds nothing to free.
void dropAnimation(t_object *x) {
  if (!cordDrawingOf(x).animation) return;
  jpatcheranimator_canceltasks(jpatcheranimator_get(model::cordPatcherOf(x)), x);
  sysmem_freeptr(model::cordDrawingFor(x)->animation);
  model::cordDrawingFor(x)->animation = nullptr;
}

// Runs after the cord is connected. loose is where the free end was dropped, side the end just
// attached: -1 the start, 1 the end, 0 neither. With 0 the zeroed record keeps split and both side
// flags at 0.
void startWiggle(t_object *x, t_atom_long duration, const Pt &loose, int side) {
  t_object *anim = jpatcheranimator_get(model::cordPatcherOf(x));
  if (!anim) return;
  dropAnimation(x);
  CordDrawing *drawing = cordDrawingFor(x);
  auto *a = drawing ? static_cast<Animation *>(sysmem_newptrclear(sizeof(Animation))) : nullptr;
  if (!a) return;
  drawing->animation = a;
  jpatcheranimator_addtask(anim, x, a, (double)duration);
  a->savedx = loose.x;
  a->savedy = loose.y;
  if (side == 0) return;
  Pt now{0, 0};
  if (side > 0) {
    a->endside = 1;
    jpatchline_getendpoint(x, &now.x, &now.y);
  } else {
    a->startside = 1;
    jpatchline_getstartpoint(x, &now.x, &now.y);
  }
  const double dx = now.x - loose.x, dy = now.y - loose.y;
  // An end dropped 6 and 8 px off gives 36 + 64 = 100 and still split 0; 6 and 9 px give 117 and
  // split 0.25.
  a->split = dx * dx + dy * dy <= kNoSlideSquared ? 0 : kSlideSplit;
}

// Attaches box, with index k, to the start if the cord has no source, otherwise to the end. A null
// box attaches nothing, so both ends must be set already. A refused connection returns -1,
// otherwise the result is jpatchline_plugin's.
t_atom_long completeConnection(t_object *x, t_object *box, long k) {
  const t_atom_long wiggle = wiggleTime();
  if (model::cordConnected(x)) {
    object_error(x, "jpatchline_completeconnection: connection already completed.");
    return -1;
  }
  Pt loose{0, 0};
  int side = 0;
  if (box && !model::cordSourceOf(x)) {
    // Read before the source is set: afterwards the same call gives the attached position, which
    // startWiggle compares with this one.
    jpatchline_getstartpoint(x, &loose.x, &loose.y);
    if (midCount(x) > 0) jpatchline_removesegment(x, 0);
    model::setCordSource(x, box, k);
    side = -1;
  } else if (box) {
    jpatchline_getendpoint(x, &loose.x, &loose.y);
    if (midCount(x) > 0) jpatchline_removesegment(x, -1);
    model::setCordDestination(x, box, k);
    side = 1;
  }
  if (!model::cordSourceOf(x) || !model::cordDestinationOf(x)) {
    object_error(x, "jpatchline_completeeconnection: not enough information.");
    return -1;
  }
  if (inletMissing(x)) {
    object_error(model::cordDestinationOf(x), "%s", str_tr("patchcord inlet out of range: deleting patchcord"));
    return -1;
  }
  const t_zel_err result = jpatchline_plugin(x);
  // A failed plug-in with a non-zero time leaves an earlier animation alone; a zero time drops it
  // whatever the result.
  if (result == KERR_NONE && wiggle != 0)
    startWiggle(x, wiggle, loose, side);
  else if (wiggle == 0)
    dropAnimation(x);
  return result;
}

// ---- hit testing
bool pathCrossesRect(t_jpath *p, const t_rect &r) {
  const juce::Path &path = jgraphics_juce_path_from_path(p);
  const float l = (float)r.x, t = (float)r.y, rt = (float)(r.x + r.width), b = (float)(r.y + r.height);
  const juce::Line<float> edges[4] = {{l, t, rt, t}, {rt, t, rt, b}, {rt, b, l, b}, {l, b, l, t}};
  for (const auto &e : edges)
    if (path.intersectsLine(e, kHitTolerance)) return true;
  return false;
}

t_zel_err hitTest(t_object *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  auto *path = static_cast<t_jpath *>(cordDrawingOf(x).paths[0]);
  if (ac < 4 || !av || !path) return -1;
  const t_rect r{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
  t_atom_long hit = -1;
  const t_atom_long n = midCount(x);
  if (n == 0) {
    if (pathCrossesRect(path, r)) hit = 0;
  } else {
    Pt s{0, 0}, e{0, 0};
    jpatchline_getstartpoint(x, &s.x, &s.y);
    const bool hasEnd = model::cordDestinationOf(x) && jpatchline_getendpoint(x, &e.x, &e.y) == KERR_NONE;
    Pt from = s;
    // n mid points make n + 1 segments. With two, segment 0 runs from the start to point 0,
    // segment 1 to point 1 and segment 2 to the end, which is skipped when there is no end. The
    // lowest segment hit wins.
    for (t_atom_long k = 0; k <= n && hit < 0; ++k) {
      if (k == n && !hasEnd) break;
      const Pt to = k < n ? mid(x, k) : e;
      if (jpatchline_lineintersectsrect(t_pt{from.x, from.y}, t_pt{to.x, to.y}, r)) hit = k;
      from = to;
    }
  }
  if (rv) atom_setlong(rv, hit);
  return KERR_NONE;
}

// ---- moving a segment
t_zel_err moveSegment(t_object *x, t_symbol *, long ac, t_atom *av, t_atom *) {
  if (ac < 3 || !av) return -1;
  const t_atom_long k = atom_getlong(av), n = midCount(x);
  // Segment k joins mid points k - 1 and k, numbered as in hitTest. The first and last segments
  // hang on the cord's ends and are refused: with three mid points only 1 and 2 move.
  if (k < 1 || k > n - 1) return -1;
  double dx = atom_getfloat(av + 1), dy = atom_getfloat(av + 2);
  const bool free = ac > 3 && atom_getlong(av + 3) != 0;
  double *p = model::cordMidPoints(x);
  double *a = p + 2 * (k - 1), *b = p + 2 * k;
  // Unless free, a vertical segment moves only sideways and a horizontal one only up or down: (50,
  // 20)-(50, 80) moved by 5, 7 becomes (55, 20)-(55, 80). An oblique segment takes both offsets,
  // two coincident points neither.
  if (!free && a[0] == b[0]) dy = 0;
  if (!free && a[1] == b[1]) dx = 0;
  a[0] += dx, a[1] += dy, b[0] += dx, b[1] += dy;
  jpatchline_notifychanged(x);
  return KERR_NONE;
}

}  // namespace

void addEditMethods(t_class *c) {
  class_addmethod(c, asMethod(completeConnection), "completeconnection", atomtype_obj, atomtype_long, 0);
  class_addmethod(c, asMethod(hitTest), "hittest", atomtype_gimmeback, 0);
  class_addmethod(c, asMethod(moveSegment), "movesegment", atomtype_gimmeback, 0);
}

}  // namespace zel::patcherview::cords

extern "C" {

long jpatchline_lineintersectsrect(t_pt p, t_pt q, t_rect r) {
  const double l = r.x, t = r.y, rt = r.x + r.width, b = r.y + r.height;
  // Cheap rejection when both ends lie beyond the same side. Passing it proves no hit: for the
  // rectangle 10, 10 to 30, 30 the segment (0, 12)-(12, 0) gets through but cuts past the corner,
  // so the sides are tested below.
  if ((p.x < l && q.x < l) || (p.y < t && q.y < t) || (p.x > rt && q.x > rt) || (p.y > b && q.y > b)) return 0;
  const juce::Line<float> seg((float)p.x, (float)p.y, (float)q.x, (float)q.y);
  const float fl = (float)l, ft = (float)t, fr = (float)rt, fb = (float)b;
  const juce::Line<float> edges[4] = {{fl, ft, fl, fb}, {fl, ft, fr, ft}, {fl, fb, fr, fb}, {fr, ft, fr, fb}};
  for (const auto &e : edges)
    if (seg.intersects(e)) return 1;
  return 0;
}

}  // extern "C"
