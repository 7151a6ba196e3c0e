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
  double X = r.x, Y = r.y, R = r.x + r.width, B = r.y + r.height;
  const double cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  FetchedBoxes near, all;
  auto fetchNear = [&] {
    near.fetch([&](long *c, t_atom **a) { getNearBoxes(patcher, presentation, reference, c, a); });
  };

  // A search among all boxes, or among the near ones; it moves the searched
  // coordinate onto the found box's.
  auto search = [&](double &x, double &y, long kind, bool amongNear) {
    if (!amongNear)
      all.fetch([&](long *c, t_atom **a) {
        if (jpatcher_getboxes(patcher, c, a) != 0) *c = 0;
      });
    const long count = amongNear ? near.count : all.count;
    t_atom *among = amongNear ? near.atoms : all.atoms;
    if (count <= 0) return (t_object *)nullptr;
    return jpatcher_snappointtoobject(patcher, view, &x, &y, count, among, t, n, boxes, kind);
  };

  bool cordFound = false;
  long cordIndex = -1, inletSide = 0;
  double nx = 0, ny = 0, fx = 0, fy = 0;
  t_object *xHit = nullptr, *yHit = nullptr;
  double gx = 0, gy = 0;

  if (objects) {
    // The horizontal axis.
    if (!presentation) {
      const long mode = (edges & EDGE_RIGHT) ? 3 : 1;
      if (jpatcher_snapobjecttoconnection(patcher, reference, n, boxes, mode, whole ? 1 : 0, t, &cordIndex, &nx, &ny,
                                          &inletSide, &fx, &fy) == 0 &&
          cordIndex >= 0) {
        const double d = fx - nx;
        const long k = inletSide ? jbox_numinlets(reference) : jbox_numoutlets(reference);
        const long i = cordIndex;
        if (whole) {
          X += d;
          cordFound = true;
        } else if (edges & EDGE_RIGHT) {
          // Inlet or outlet i sits i / (k - 1) of the width across.
          if (i != 0 && k > 1) {
            R += d * (double)(k - 1) / (double)i;
            cordFound = true;
          }
        } else if (k - 1 - i != 0 && k > 1) {
          X += d * (double)(k - 1) / (double)(k - 1 - i);
          cordFound = true;
        }
      }
    }
    if (!cordFound) {
      double sx, sy;
      bool done = false;
      if (edges & EDGE_LEFT) {
        sx = cx, sy = cy;
        if ((xHit = search(sx, sy, 6, false))) {
          gx = sx;
          X += sx - cx;
          done = true;
        } else {
          sx = X, sy = Y;
          if ((xHit = search(sx, sy, 1, false))) {
            X = gx = sx;
            done = true;
          }
        }
      }
      if (!done) {
        sx = R, sy = B;
        if ((xHit = search(sx, sy, 3, false))) {
          gx = sx;
          if (whole)
            X += sx - R;
          else
            R = sx;
          done = true;
        }
      }
      if (!done) {
        fetchNear();
        if (near.count > 0) {
          sx = X, sy = Y;
          if ((xHit = search(sx, sy, 3, true))) {
            gx = sx;
            X = gx + m;
            done = true;
          }
        }
      }
      if (!done) {
        sx = R, sy = B;
        if ((xHit = search(sx, sy, 1, near.count > 0))) {
          gx = sx;
          if (whole)
            X += gx - R - m;
          else
            R = gx - m;
        }
      }
    }

    // The vertical axis.
    double sx, sy;
    bool done = false;
    if (edges & EDGE_TOP) {
      sx = cx, sy = cy;
      if ((yHit = search(sx, sy, 5, false))) {
        gy = sy;
        Y += sy - cy;
        done = true;
      } else {
        sx = X, sy = Y;
        if ((yHit = search(sx, sy, 2, false))) {
          Y = gy = sy;
          done = true;
        }
      }
    }
    if (!done) {
      sx = R, sy = B;
      if ((yHit = search(sx, sy, 4, false))) {
        gy = sy;
        if (whole)
          Y += sy - B;
        else
          B = sy;
        done = true;
      }
    }
    if (!done) {
      fetchNear();
      if (near.count > 0) {
        sx = X, sy = Y;
        if ((yHit = search(sx, sy, 4, true))) {
          gy = sy;
          Y = gy + m;
          done = true;
        }
      }
    }
    if (!done) {
      sx = R, sy = B;
      if ((yHit = search(sx, sy, 2, near.count > 0))) {
        gy = sy;
        if (whole)
          Y += gy - B - m;
        else
          B = gy - m;
      }
    }
  }

  if (grid) {
    if (!cordFound && !xHit) {
      double ax = X, ay = Y, bx = R, by = B;
      jpatcher_snappointtogrid(patcher, &ax, &ay);
      jpatcher_snappointtogrid(patcher, &bx, &by);
      X = ax;
      R = bx;
    }
    if (!yHit) {
      double ax = X, ay = Y, bx = R, by = B;
      jpatcher_snappointtogrid(patcher, &ax, &ay);
      jpatcher_snappointtogrid(patcher, &bx, &by);
      Y = ay;
      B = by;
    }
  }

  // Edges that do not move keep their places.
  if (!(edges & EDGE_LEFT)) X = r.x;
  if (!(edges & EDGE_TOP)) Y = r.y;
  if (!(edges & EDGE_RIGHT)) R = r.x + r.width;
  if (!(edges & EDGE_BOTTOM)) B = r.y + r.height;
  const double dX = X - r.x, dY = Y - r.y;
  const double dR = whole ? dX : R - (r.x + r.width);
  const double dB = whole ? dY : B - (r.y + r.height);

  if (cordFound) {
    const double gap = std::fabs(ny - fy);
    const double inset = gap < 14 ? std::max(0.0, (gap - 6) / 2) : 4;
    const double nearY = ny + dY;
    const double x = fx + 4;
    const double top = inletSide ? fy + inset : nearY + inset;
    const double bottom = inletSide ? nearY - inset : fy - inset;
    if (bottom > top) vGuide_ = std::make_unique<AlignmentGuideComponent>(canvas, t_pt{x, top}, t_pt{x, bottom});
  }
  t_rect hit;
  if (xHit && rectOf(xHit, view, hit)) {
    const double top = std::min(hit.y, r.y + dY), bottom = std::max(hit.y + hit.height, r.y + r.height + dB);
    vGuide_ = std::make_unique<AlignmentGuideComponent>(canvas, t_pt{gx, top}, t_pt{gx, bottom});
  }
  if (yHit && rectOf(yHit, view, hit)) {
    const double left = std::min(hit.x, r.x + dX), right = std::max(hit.x + hit.width, r.x + r.width + dR);
    hGuide_ = std::make_unique<AlignmentGuideComponent>(canvas, t_pt{left, gy}, t_pt{right, gy});
  }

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
