// Move and size feedback: while boxes are dragged or resized the reference
// box (and with it every box of the gesture) snaps to the edges and centres
// of other boxes, to a cord that can be made vertical and to the grid; the
// guides show where, and the layout bubble or the Clue window shows by how
// much. Also the texts of a drag of the initial window rectangle.
#include <cmath>
#include <cstdio>
#include <vector>

#include "zel/host/jbox.h"
#include "zel/host/jpatcher.h"
#include "patcheredit/jbox_hittest.h"
#include "patcheredit/jpatcher_geometry.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/OpenRectGesture.h"
#include "patcherview/SizingPatcherComponentListener.h"
#include "zel/host/jclue.h"
#include "zel/atom.h"
#include "zel/external.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/object_attr.h"
#include "zel/preferences.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace clue = zel::uikit::links;

namespace {

// Room for every text of this listener; longer ones are cut.
constexpr size_t kTextBytes = 512;
// How far a mouse gesture reaches for an edge, in canvas units.
constexpr double kMouseTolerance = 3.0;
// The neighbourhood of the reference box.
constexpr double kNearDistance = 10.0;

bool layoutBubbles() { return preferences_getlong("layoutbubbles") != 0; }

t_symbol *rectName(bool presentation) { return presentation ? ps_presentation_rect : ps_patching_rect; }

bool rectOf(t_object *box, t_object *view, t_rect &r) {
  return box && jbox_get_rect_for_view(box, view, &r) == KERR_NONE;
}

// Where the gesture's view started (zero for a view outside the gesture).
t_rect startOf(PatcherComponent *canvas, BoxComponent *view) {
  const MovingBox *b = canvas->findMovingBox(view);
  return b ? b->start : t_rect{0, 0, 0, 0};
}

int truncated(double v) { return (int)std::trunc(v); }

// An array of boxes fetched at most once per snap and always freed: the
// near boxes, and every box for the searches among all of them (each would
// otherwise walk the box list again).
struct FetchedBoxes {
  bool fetched = false;
  long count = 0;
  t_atom *atoms = nullptr;
  ~FetchedBoxes() { sysmem_freeptr(atoms); }
  template <class Fetch>
  void fetch(Fetch f) {
    if (fetched) return;
    fetched = true;
    f(&count, &atoms);
  }
};

// What a search lines the reference box up with: an edge or the middle of
// another box, along x or along y (jpatcher_snappointtoobject's kinds).
enum class SnapKind : long { Left = 1, Top = 2, Right = 3, Bottom = 4, MiddleY = 5, MiddleX = 6 };

// One axis's searches and the edge flags of its low and high edges.
struct AxisKinds {
  SnapKind low, high, middle;
  int lowEdge, highEdge;
};
using Sizing = SizingPatcherComponentListener;
constexpr AxisKinds kAxes[2] = {
    {SnapKind::Left, SnapKind::Right, SnapKind::MiddleX, Sizing::EDGE_LEFT, Sizing::EDGE_RIGHT},
    {SnapKind::Top, SnapKind::Bottom, SnapKind::MiddleY, Sizing::EDGE_TOP, Sizing::EDGE_BOTTOM},
};

double lowOf(const t_rect &r, int axis) { return axis == 0 ? r.x : r.y; }
double highOf(const t_rect &r, int axis) { return axis == 0 ? r.x + r.width : r.y + r.height; }
// The point at `along` on the axis and `across` on the other one.
t_pt pointOn(int axis, double along, double across) { return axis == 0 ? t_pt{along, across} : t_pt{across, along}; }

// The searches of one snap, among all boxes or among the reference box's
// near ones, the gesture's boxes left out.
class BoxSearch {
 public:
  BoxSearch(t_object *patcher, t_object *view, t_object *reference, bool presentation, double tolerance,
            long excludeCount, t_atom *exclude)
      : patcher_(patcher), view_(view), reference_(reference), presentation_(presentation), tolerance_(tolerance),
        excludeCount_(excludeCount), exclude_(exclude) {}

  // Moves the point's coordinate along the kind's axis onto the found box's
  // edge or middle; null when no box lines up.
  t_object *find(double point[2], SnapKind kind, bool amongNear) {
    if (!amongNear)
      all_.fetch([&](long *c, t_atom **a) {
        if (jpatcher_getboxes(patcher_, c, a) != 0) *c = 0;
      });
    const FetchedBoxes &among = amongNear ? near_ : all_;
    if (among.count <= 0) return nullptr;
    return jpatcher_snappointtoobject(patcher_, view_, &point[0], &point[1], among.count, among.atoms, tolerance_,
                                      excludeCount_, exclude_, static_cast<long>(kind));
  }
  bool anyNear() {
    near_.fetch([&](long *c, t_atom **a) {
      SizingPatcherComponentListener::getNearBoxes(patcher_, presentation_, reference_, c, a);
    });
    return near_.count > 0;
  }

 private:
  t_object *patcher_, *view_, *reference_;
  bool presentation_;
  double tolerance_;
  long excludeCount_;
  t_atom *exclude_;
  FetchedBoxes near_, all_;
};

// The box an axis snapped to and the coordinate its guide runs along.
struct AxisHit {
  t_object *box = nullptr;
  double at = 0;
};

// Snaps one axis of the reference box (lo, hi: its low and high edges on
// both axes, mid its middle): its middle, else its low edge, onto another
// box's when the low edge moves; else its high edge onto another's; else,
// among the near boxes, it goes the margin past a neighbour's high edge or
// short of one's low edge. A whole box keeps its size.
AxisHit snapAxis(BoxSearch &search, int a, int edges, bool whole, double margin, const double mid[2], double lo[2],
                 double hi[2]) {
  const AxisKinds &k = kAxes[a];
  AxisHit hit;
  double p[2];
  auto from = [&p](const double *q) {
    p[0] = q[0];
    p[1] = q[1];
    return p;
  };
  if (edges & k.lowEdge) {
    if ((hit.box = search.find(from(mid), k.middle, false))) {
      hit.at = p[a];
      lo[a] += p[a] - mid[a];
      return hit;
    }
    if ((hit.box = search.find(from(lo), k.low, false))) {
      lo[a] = hit.at = p[a];
      return hit;
    }
  }
  if ((hit.box = search.find(from(hi), k.high, false))) {
    hit.at = p[a];
    if (whole)
      lo[a] += p[a] - hi[a];
    else
      hi[a] = p[a];
    return hit;
  }
  const bool anyNear = search.anyNear();
  if (anyNear && (hit.box = search.find(from(lo), k.high, true))) {
    hit.at = p[a];
    lo[a] = hit.at + margin;
    return hit;
  }
  if ((hit.box = search.find(from(hi), k.low, anyNear))) {
    hit.at = p[a];
    if (whole)
      lo[a] += hit.at - hi[a] - margin;
    else
      hi[a] = hit.at - margin;
  }
  return hit;
}

// Both edges of one axis onto the grid.
void snapAxisToGrid(t_object *patcher, int a, double lo[2], double hi[2]) {
  double l[2] = {lo[0], lo[1]}, h[2] = {hi[0], hi[1]};
  jpatcher_snappointtogrid(patcher, &l[0], &l[1]);
  jpatcher_snappointtogrid(patcher, &h[0], &h[1]);
  lo[a] = l[a];
  hi[a] = h[a];
}

}  // namespace

int SizingPatcherComponentListener::edgesForSizingMode(int mode) {
  switch (sizingCodeOf(mode)) {
    case SizingCode::TopLeft: return EDGE_LEFT | EDGE_TOP;
    case SizingCode::Top: return EDGE_TOP;
    case SizingCode::TopRight: return EDGE_TOP | EDGE_RIGHT;
    case SizingCode::Right: return EDGE_RIGHT;
    case SizingCode::BottomRight: return EDGE_RIGHT | EDGE_BOTTOM;
    case SizingCode::Bottom: return EDGE_BOTTOM;
    case SizingCode::BottomLeft: return EDGE_LEFT | EDGE_BOTTOM;
    case SizingCode::Left: return EDGE_LEFT;
    default: return 0;
  }
}

SizingPatcherComponentListener::~SizingPatcherComponentListener() {
  stopTimer();
  deleteLayoutBubble();
  deleteGuides();
}

MyBubbleMessageComponent *SizingPatcherComponentListener::getLayoutBubble() const { return bubble_.getComponent(); }

// ---- bubble and guides

void SizingPatcherComponentListener::makeAssistanceComponent() {
  deleteLayoutBubble();
  auto *b = new MyBubbleMessageComponent();
  bubble_ = b;
  b->setFadeTimes(0, 0);
  b->setInterceptsMouseClicks(false, false);
  b->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks |
                  juce::ComponentPeer::windowIgnoresKeyPresses);
}

void SizingPatcherComponentListener::deleteLayoutBubble() {
  auto *b = bubble_.getComponent();
  bubble_ = nullptr;
  if (!b) return;
  if (b->fadeOutTime > 0)
    b->fadeOutAndDelete();
  else
    delete b;
}

void SizingPatcherComponentListener::showAt(PatcherComponent *canvas, t_rect *rect, const char *text) {
  auto *b = bubble_.getComponent();
  if (!b || !canvas || !rect) return;
  int x0, y0, x1, y1;
  canvas->canvasToScreen(rect->x, rect->y, x0, y0);
  canvas->canvasToScreen(rect->x + rect->width, rect->y + rect->height, x1, y1);
  const juce::Rectangle<int> target(x0, y0, std::max(x1 - x0, -20), std::max(y1 - y0, -20));
  b->showAt(target.expanded(10), juce::String::fromUTF8(text ? text : ""));
}

void SizingPatcherComponentListener::deleteGuides() {
  vGuide_.reset();
  hGuide_.reset();
}

void SizingPatcherComponentListener::fadeGuides() {
  auto &animator = juce::Desktop::getInstance().getAnimator();
  for (auto *guide : {&hGuide_, &vGuide_}) {
    if (!*guide) continue;
    if ((*guide)->isShowing()) animator.fadeOut(guide->get(), PatcherComponent::s_boxfadetime);
    guide->reset();
  }
}

void SizingPatcherComponentListener::report(PatcherComponent *canvas, t_rect *span, const char *headline,
                                            const char *text) {
  if (layoutBubbles() && bubble_.getComponent())
    showAt(canvas, span, text);
  else
    clue::jclue_writetext(0, str_tr(headline), text);
}

// ---- gestures

void SizingPatcherComponentListener::beginGesture(bool mouse) {
  stopTimer();
  deleteGuides();
  mouse_ = mouse;
  if (layoutBubbles()) makeAssistanceComponent();
}

void SizingPatcherComponentListener::endGesture() {
  if (bubble_.getComponent()) deleteLayoutBubble();
  if (!layoutBubbles()) clue::jclue_clear();
  if (mouse_)
    fadeGuides();
  else
    startTimer(lingerMs_);
}

void SizingPatcherComponentListener::moveBoxBegin(PatcherComponent *, bool mouse) { beginGesture(mouse); }
void SizingPatcherComponentListener::sizeBoxBegin(PatcherComponent *, bool mouse) { beginGesture(mouse); }
void SizingPatcherComponentListener::moveBoxEnd(PatcherComponent *) { endGesture(); }
void SizingPatcherComponentListener::sizeBoxEnd(PatcherComponent *) { endGesture(); }
void SizingPatcherComponentListener::timerCallback() { fadeGuides(); }

void SizingPatcherComponentListener::sizeOpenRectBegin(PatcherComponent *) {
  if (layoutBubbles()) makeAssistanceComponent();
}

void SizingPatcherComponentListener::sizeOpenRectEnd(PatcherComponent *) {
  if (bubble_.getComponent()) deleteLayoutBubble();
  if (!layoutBubbles()) clue::jclue_clear();
}

namespace {

// The boxes of the views of a gesture, a missing view giving a null atom.
std::vector<t_atom> gestureAtoms(PatcherComponent *canvas) {
  const auto &views = canvas->getMovingBoxes();
  std::vector<t_atom> atoms(views.size());
  for (size_t i = 0; i < views.size(); ++i) {
    BoxComponent *v = views[i].view.getComponent();
    atom_setobj(&atoms[i], v ? v->getObject() : nullptr);
  }
  return atoms;
}

t_object *boxOf(const t_atom &a) { return a.a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(&a)) : nullptr; }

}  // namespace

void SizingPatcherComponentListener::movedBox(PatcherComponent *canvas) {
  if (!canvas) return;
  std::vector<t_atom> atoms = gestureAtoms(canvas);
  const long n = (long)atoms.size();
  if (n == 0) return;
  t_object *patcher = canvas->getPatcher(), *view = canvas->getView();
  t_rect span{0, 0, 0, 0};
  jpatcher_boxspan(patcher, view, n, atoms.data(), &span);
  t_object *reference = nullptr;
  if (mouse_) {
    auto *hover = dynamic_cast<BoxComponent *>(canvas->getHover().hoverComponent.getComponent());
    if (!hover) return;
    if ((bool)hover->getProperties()[PatcherComponent::PROP_SELECTED])
      reference = hover->getObject();
    else
      jpatcher_nearestbox(patcher, view, n, atoms.data(), &reference, span.x, span.y);
  } else {
    reference = boxOf(atoms[0]);
  }
  if (!reference) return;
  snapBoxes(canvas, n, atoms.data(), reference, EDGE_LEFT | EDGE_TOP | EDGE_WHOLE);
  if (!mouse_) return;

  t_rect r{0, 0, 0, 0};
  rectOf(reference, view, r);
  BoxComponent *refView = canvas->boxComponentFromBox(reference);
  const t_rect start = startOf(canvas, refView);
  const int dx = truncated(r.x - start.x);
  const int dy = truncated(r.y - start.y);
  char text[kTextBytes];
  if (n >= 2) {
    std::snprintf(text, sizeof text, "\xce\x94x: %d \xce\x94y: %d", dx, dy);
  } else {
    t_symbol *d = object_attr_getsym(reference, ps_description);
    std::snprintf(text, sizeof text, "%s\n\xce\x94x: %d \xce\x94y: %d, x: %d y: %d", d ? d->s_name : "", dx, dy,
                  truncated(r.x), truncated(r.y));
  }
  report(canvas, &span, n >= 2 ? "Move Objects" : "Move Object", text);
}

void SizingPatcherComponentListener::sizedBox(PatcherComponent *canvas) {
  if (!canvas) return;
  std::vector<t_atom> atoms = gestureAtoms(canvas);
  const long n = (long)atoms.size();
  if (n == 0) return;
  t_object *patcher = canvas->getPatcher(), *view = canvas->getView();
  t_rect span{0, 0, 0, 0};
  jpatcher_boxspan(patcher, view, n, atoms.data(), &span);
  auto *hover = dynamic_cast<BoxComponent *>(canvas->getHover().hoverComponent.getComponent());
  if (!hover || !hover->getObject()) return;
  snapBoxes(canvas, n, atoms.data(), hover->getObject(), edgesForSizingMode(canvas->getSizingMode()));

  t_object *first = nullptr;
  for (const auto &a : atoms)
    if ((first = boxOf(a))) break;
  if (!first) return;
  t_rect r{0, 0, 0, 0};
  rectOf(first, view, r);
  BoxComponent *firstView = canvas->boxComponentFromBox(first);
  const t_rect start = startOf(canvas, firstView);
  const int dw = truncated(r.width - start.width);
  const int dh = truncated(r.height - start.height);
  char text[kTextBytes];
  if (n >= 2) {
    std::snprintf(text, sizeof text, "\xce\x94w: %d \xce\x94h: %d", dw, dh);
  } else {
    t_symbol *d = object_attr_getsym(first, ps_description);
    const char *desc = d ? d->s_name : "";
    if (jbox_get_growboth(first))
      std::snprintf(text, sizeof text, "%s\n\xce\x94w: %d \xce\x94h: %d, w: %d h: %d", desc, dw, dh,
                    truncated(r.width), truncated(r.height));
    else
      std::snprintf(text, sizeof text, "%s\n\xce\x94w: %d, w: %d h: %d", desc, dw, truncated(r.width),
                    truncated(r.height));
  }
  report(canvas, &span, n >= 2 ? "Size Objects" : "Size Object", text);
}

void SizingPatcherComponentListener::sizedOpenRect(PatcherComponent *canvas) {
  if (!canvas) return;
  t_object *patcher = canvas->getPatcher();
  const OpenRectGesture *sizing = canvas->getOpenRectGesture();
  if (!sizing) return;
  double o[4] = {0, 0, 0, 0};
  object_attr_getdouble_array(patcher, ps_openrect, 4, o);
  double w = o[2];
  const double h = o[3];
  if (sizing->sizesDevice()) w = object_attr_getfloat(patcher, ps_devicewidth);
  const int dw = truncated(w - sizing->rectAtPress().width), dh = truncated(h - sizing->rectAtPress().height);
  const int iw = truncated(w), ih = truncated(h);
  char text[kTextBytes];
  if (sizing->sizesWidth() && sizing->sizesHeight())
    std::snprintf(text, sizeof text, "\xce\x94w: %d \xce\x94h: %d, w: %d h: %d", dw, dh, iw, ih);
  else if (sizing->sizesWidth() && sizing->sizesDevice())
    std::snprintf(text, sizeof text, "\xce\x94w: %d, w: %d", dw, iw);
  else if (sizing->sizesWidth())
    std::snprintf(text, sizeof text, "\xce\x94w: %d, w: %d h: %d", dw, iw, ih);
  else
    std::snprintf(text, sizeof text, "\xce\x94h: %d, w: %d h: %d", dh, iw, ih);
  t_rect corner{w > 100 ? w - 100 : 0, h > 100 ? h - 100 : 0, std::min(w, 100.0), std::min(h, 100.0)};
  report(canvas, &corner, "Initial Window Size", text);
}

// ---- snapping

void SizingPatcherComponentListener::getNearBoxes(t_object *patcher, bool presentation, t_object *box, long *count,
                                                  t_atom **boxes) {
  if (count) *count = 0;
  if (boxes) *boxes = nullptr;
  if (!patcher || !box || !count || !boxes) return;
  if (jpatcher_getboxes(patcher, count, boxes) != 0 || !*boxes) {
    *count = 0;
    return;
  }
  double r[4] = {0, 0, 0, 0};
  t_symbol *name = rectName(presentation);
  jbox_getrect(box, name, r);
  const t_rect grown{r[0] - kNearDistance, r[1] - kNearDistance, r[2] + 2 * kNearDistance, r[3] + 2 * kNearDistance};
  jpatcher_rectintersectsboxrect(patcher, &grown, name, count, *boxes);
}

void SizingPatcherComponentListener::snapBoxes(PatcherComponent *canvas, long n, t_atom *boxes, t_object *reference,
                                               int edges) {
  if (n <= 0 || !canvas || !boxes || !reference) return;
  const double t = mouse_ ? kMouseTolerance : 0.0;
  const double m = (double)PatcherComponent::s_boxsnapmargin;
  bool grid = false, objects = false;
  canvas->getEffectiveSnapSettings(grid, objects);
  deleteGuides();
  if (!grid && !objects) return;

  t_object *patcher = canvas->getPatcher(), *view = canvas->getView();
  const bool presentation = canvas->getPresentation();
  t_rect r;
  if (!rectOf(reference, view, r)) return;
  const bool whole = (edges & EDGE_WHOLE) != 0;
  // Both axes: the low edges (left, top), the high ones (right, bottom) and
  // the middle, as they were and as they snap.
  const double start[2] = {r.x, r.y}, startEnd[2] = {r.x + r.width, r.y + r.height};
  const double mid[2] = {r.x + r.width / 2, r.y + r.height / 2};
  double lo[2] = {start[0], start[1]}, hi[2] = {startEnd[0], startEnd[1]};
  BoxSearch search(patcher, view, reference, presentation, t, n, boxes);

  bool cordFound = false;
  long cordIndex = -1, inletSide = 0;
  double nx = 0, ny = 0, fx = 0, fy = 0;
  AxisHit hits[2];

  if (objects) {
    // A cord that the move makes vertical wins over the boxes along x.
    if (!presentation) {
      // The connection search takes the moving edge's kind.
      const long mode = static_cast<long>((edges & EDGE_RIGHT) ? SnapKind::Right : SnapKind::Left);
      if (jpatcher_snapobjecttoconnection(patcher, reference, n, boxes, mode, whole ? 1 : 0, t, &cordIndex, &nx, &ny,
                                          &inletSide, &fx, &fy) == 0 &&
          cordIndex >= 0) {
        const double d = fx - nx;
        const long k = inletSide ? jbox_numinlets(reference) : jbox_numoutlets(reference);
        const long i = cordIndex;
        if (whole) {
          lo[0] += d;
          cordFound = true;
        } else if (edges & EDGE_RIGHT) {
          // Inlet or outlet i sits i / (k - 1) of the width across.
          if (i != 0 && k > 1) {
            hi[0] += d * (double)(k - 1) / (double)i;
            cordFound = true;
          }
        } else if (k - 1 - i != 0 && k > 1) {
          lo[0] += d * (double)(k - 1) / (double)(k - 1 - i);
          cordFound = true;
        }
      }
    }
    for (int a = 0; a < 2; ++a)
      if (a != 0 || !cordFound) hits[a] = snapAxis(search, a, edges, whole, m, mid, lo, hi);
  }

  if (grid)
    for (int a = 0; a < 2; ++a)
      if (!hits[a].box && (a != 0 || !cordFound)) snapAxisToGrid(patcher, a, lo, hi);

  // Edges that do not move keep their places.
  double dLo[2], dHi[2];
  for (int a = 0; a < 2; ++a) {
    if (!(edges & kAxes[a].lowEdge)) lo[a] = start[a];
    if (!(edges & kAxes[a].highEdge)) hi[a] = startEnd[a];
    dLo[a] = lo[a] - start[a];
    dHi[a] = whole ? dLo[a] : hi[a] - startEnd[a];
  }

  if (cordFound) {
    const double gap = std::fabs(ny - fy);
    const double inset = gap < 14 ? std::max(0.0, (gap - 6) / 2) : 4;
    const double nearY = ny + dLo[1];
    const double x = fx + 4;
    const double top = inletSide ? fy + inset : nearY + inset;
    const double bottom = inletSide ? nearY - inset : fy - inset;
    if (bottom > top) vGuide_ = std::make_unique<AlignmentGuideComponent>(canvas, t_pt{x, top}, t_pt{x, bottom});
  }
  // A guide across each snapped axis, over both the found box and the
  // reference box as it lands.
  for (int a = 0; a < 2; ++a) {
    t_rect hit;
    if (!hits[a].box || !rectOf(hits[a].box, view, hit)) continue;
    const int b = 1 - a;
    const double from = std::min(lowOf(hit, b), start[b] + dLo[b]);
    const double to = std::max(highOf(hit, b), startEnd[b] + dHi[b]);
    (a == 0 ? vGuide_ : hGuide_) = std::make_unique<AlignmentGuideComponent>(
        canvas, pointOn(a, hits[a].at, from), pointOn(a, hits[a].at, to));
  }

  const double dX = dLo[0], dY = dLo[1], dR = dHi[0], dB = dHi[1];
  if (!mouse_ || std::fabs(dX) + std::fabs(dY) + std::fabs(dR) + std::fabs(dB) <= 0.5) return;
  const double dW = dR - dX, dH = dB - dY;
  const bool integers = object_attr_getlong(patcher, ps_integercoordinates) != 0;
  t_symbol *name = canvas->getRectAttribute();
  for (long k = 0; k < n; ++k) {
    t_object *box = boxOf(boxes[k]);
    t_rect b;
    if (!rectOf(box, view, b)) continue;
    b.x += dX;
    b.y += dY;
    if (jbox_get_nogrow(box)) {
      // The size stays.
    } else if (jbox_get_growboth(box)) {
      b.width += dW;
      b.height += dH;
    } else if (jbox_get_growy(box) && b.height != 0 && b.width != 0) {
      const double q = b.width / b.height;
      if (std::fabs(dW) > std::fabs(dH)) {
        b.width += dW;
        b.height = b.width / q;
      } else {
        b.height += dH;
        b.width = b.height * q;
      }
    } else {
      // A box without a height (or width) has no ratio to keep.
      b.width += dW;
    }
    if (integers) {
      b.x = std::round(b.x);
      b.y = std::round(b.y);
      b.width = std::round(b.width);
      b.height = std::round(b.height);
    }
    const MovingBox *moving = canvas->findMovingBox(canvas->boxComponentFromBox(box));
    if (moving && moving->fontSizeRecorded) {
      const double a[4] = {b.x, b.y, b.width, b.height};
      jbox_setrect_scalefontsize(box, name, a);
    } else {
      jbox_set_rect_for_sym(box, name, &b);
    }
  }
}
