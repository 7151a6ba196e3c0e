// Moving and resizing boxes on the canvas: a gesture remembers each box's
// start rectangle on its view, sets the model's rectangles directly at every
// step inside one open controller transaction and hands the start
// rectangles to the controller at the end, so that the whole gesture is one
// undoable step. Also the drag step of a press on a box or a sizing handle,
// a single box dropped into a cord and the drag-over feedback badges.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "patcher/jbox_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_boxes.h"
#include "patcheredit/jpatcher_geometry.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/PatcherComponent_mouse_internal.h"
#include "patcherview/patcherview_internal.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatchline.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"
#include "patcherview/patcherview_links_internal.h"

namespace pvlinks = zel::patcherview::links;

namespace nb = zel::patcherview::neighbours;
namespace gs = zel::patcherview::gesture;

namespace {

bool readRect(t_object *box, t_symbol *attr, double r[4]) {
  return box && jbox_getrect(box, attr, r) == KERR_NONE;
}

double prop(juce::Component &c, const juce::Identifier &id, double fallback) {
  const juce::var *v = c.getProperties().getVarPointer(id);
  return v ? (double)*v : fallback;
}

// Halves away from zero.
double roundAway(double v) { return std::round(v); }

bool integerCoordinates(t_object *patcher) {
  return patcher && object_attr_getchar(patcher, ps_integercoordinates) != 0;
}

// Through the canvas transform to whole pixels and back.
double toWholePixels(double v, double zoom) { return zoom > 0 ? std::round(v * zoom) / zoom : v; }

void removeStartProperties(juce::Component &c) {
  auto &p = c.getProperties();
  for (auto *id : {&PatcherComponent::PROP_START_X, &PatcherComponent::PROP_START_Y, &PatcherComponent::PROP_START_WIDTH,
                   &PatcherComponent::PROP_START_HEIGHT, &PatcherComponent::PROP_START_FONTSIZE})
    p.remove(*id);
}

// The source box view shows the cord's outlet, the destination its inlet.
void hiliteConnectedInletAndOutlet(PatcherComponent &canvas, PatchlineComponent *cv, bool on) {
  t_object *cord = cv->getObject();
  if (auto *s = canvas.boxComponentFromBox(jpatchline_get_box1(cord)))
    s->setHilitedInletOutlet(on ? (int)jpatchline_get_outletnum(cord) : -1, true);
  if (auto *d = canvas.boxComponentFromBox(jpatchline_get_box2(cord)))
    d->setHilitedInletOutlet(on ? (int)jpatchline_get_inletnum(cord) : -1, false);
}

void showHideWhenDragging(juce::Component *layer, bool show) {
  if (!layer) return;
  for (auto *child : layer->getChildren())
    if (show || !child->isMouseButtonDown()) child->setVisible(show);
}

}  // namespace

t_symbol *PatcherComponent::getRectAttribute() const {
  return gensym(getPresentation() ? "presentation_rect" : "patching_rect");
}

// ---- beginning

void PatcherComponent::beginMoveSelectedBoxes(bool notify) {
  if (view_ && object_attr_getlong(view_, ps_ismappingenabled)) return;
  long n = 0;
  t_atom *av = nullptr;
  if (getSelectedBoxes(&n, &av) != KERR_NONE || n <= 0) {
    sysmem_freeptr(av);
    return;
  }
  beginMoveBoxes(n, av, str_tr("Move"), notify);
  sysmem_freeptr(av);
}

namespace {

// Appends the views of the given boxes, the last given first, with their
// start rectangles; boxes without a view or rectangle are skipped.
void recordGestureBoxes(PatcherComponent &canvas, MoveGestureState &mv, long count, t_atom *boxes) {
  t_symbol *attr = canvas.getRectAttribute();
  for (long i = count; i-- > 0;) {
    t_object *box = boxes[i].a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(&boxes[i])) : nullptr;
    BoxComponent *view = box ? canvas.boxComponentFromBox(box) : nullptr;
    double r[4];
    if (!view || !readRect(box, attr, r)) continue;
    auto &p = view->getProperties();
    p.set(PatcherComponent::PROP_START_X, r[0]);
    p.set(PatcherComponent::PROP_START_Y, r[1]);
    p.set(PatcherComponent::PROP_START_WIDTH, r[2]);
    p.set(PatcherComponent::PROP_START_HEIGHT, r[3]);
    mv.boxes.emplace_back(view);
    view->repaint();
  }
}

}  // namespace

void PatcherComponent::beginMoveBoxes(long count, t_atom *boxes, const char *name, bool notify) {
  // A begin while a move runs ends that move first, so its start
  // properties and transaction never leak into the new one.
  if (g_.movingBoxes) endMoveBoxes(false);
  if (view_ && object_attr_getlong(view_, ps_ismappingenabled)) return;
  if (!g_.transactionOpen && controller_) {
    const juce::String text = juce::String(name ? name : "") + " " + str_tr(count < 2 ? "box" : "boxes");
    jpatchercontroller_begintransaction(controller_, text.toRawUTF8());
    g_.transactionOpen = true;
  }
  recordGestureBoxes(*this, mv_, count, boxes);
  g_.movingBoxes = true;
  mv_.firstCordMove = true;
  suspendBounds_ = 1;
  showHideWhenDragging(hideWhenDraggingLayer_.get(), false);
  for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) (*it)->moveBoxBegin(this, notify);
  if (view_) object_notify(view_, ps_startmoveboxes, nullptr);
}

void PatcherComponent::beginSizeSelectedBoxes(bool notify, int mode) {
  if (view_ && object_attr_getlong(view_, ps_ismappingenabled)) return;
  long n = 0;
  t_atom *av = nullptr;
  if (getSelectedBoxes(&n, &av) != KERR_NONE || n <= 0) {
    sysmem_freeptr(av);
    return;
  }
  beginSizeBoxes(n, av, notify, mode);
  sysmem_freeptr(av);
}

void PatcherComponent::endSizeBoxes() {
  if (g_.sizingBoxes) notifyListeners(&PatcherComponentListener::sizeBoxEnd);
  g_.sizingBoxes = false;
  mv_.sizingMode = SIZE_NONE;
  showHideWhenDragging(hideWhenDraggingLayer_.get(), true);
  updateDragoverFeedback(true);
  finishMoveOrSizeObjects(false);
}

void PatcherComponent::beginSizeBoxes(long count, t_atom *boxes, bool notify, int mode) {
  if (g_.sizingBoxes) endSizeBoxes();
  if (view_ && object_attr_getlong(view_, ps_ismappingenabled)) return;
  if (!g_.transactionOpen && controller_) {
    jpatchercontroller_begintransaction_localized(controller_, count < 2 ? ps_sizebox : ps_sizeboxes);
    g_.transactionOpen = true;
  }
  recordGestureBoxes(*this, mv_, count, boxes);
  g_.sizingBoxes = true;
  suspendBounds_ = 1;
  mv_.sizingMode = mode;
  showHideWhenDragging(hideWhenDraggingLayer_.get(), false);
  for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) (*it)->sizeBoxBegin(this, notify);
}

// ---- steps

void PatcherComponent::moveBoxes(double dx, double dy) {
  if (!g_.movingBoxes || mv_.boxes.empty()) return;
  const auto mods = juce::ModifierKeys::currentModifiers;
  if (gs::shift(mods) && !gs::command(mods)) {
    if (std::abs(dy) <= std::abs(dx) && std::abs(dy) < 10)
      dy = 0;
    else if (std::abs(dy) > std::abs(dx) && std::abs(dx) < 10)
      dx = 0;
  }
  const bool presentation = getPresentation();
  const bool movePatching = !presentation || g_.duplicatedByDrag;
  const bool movePresentation = presentation || g_.duplicatedByDrag;
  t_symbol *patching = ps_patching_rect, *pres = ps_presentation_rect;
  t_object *reference = nullptr;
  double before[4] = {0, 0, 0, 0};
  for (auto &v : mv_.boxes)
    if (v) {
      reference = v->getObject();
      break;
    }
  if (movePatching && reference) readRect(reference, patching, before);

  const double zoom = getZoomFactor();
  const bool whole = integerCoordinates(patcher_);
  pvlinks::jpatcher_beginbulkupdate(patcher_);
  for (auto &v : mv_.boxes) {
    if (!v) continue;
    t_object *box = v->getObject();
    double cur[4];
    if (!readRect(box, getRectAttribute(), cur)) continue;
    double x = prop(*v, PROP_START_X, cur[0]) + dx, y = prop(*v, PROP_START_Y, cur[1]) + dy;
    x = toWholePixels(x, zoom);
    y = toWholePixels(y, zoom);
    if (whole) {
      x = roundAway(x);
      y = roundAway(y);
    }
    for (t_symbol *attr : {patching, pres}) {
      if ((attr == patching && !movePatching) || (attr == pres && !movePresentation)) continue;
      double r[4];
      if (!readRect(box, attr, r)) continue;
      const t_rect nr{x, y, r[2], r[3]};
      jbox_set_rect_for_sym(box, attr, &nr);
    }
  }
  pvlinks::jpatcher_finishbulkupdate(patcher_);
  notifyListeners(&PatcherComponentListener::movedBox);

  if (movePatching && reference && controller_) {
    double after[4];
    readRect(reference, patching, after);
    const double ddx = after[0] - before[0], ddy = after[1] - before[1];
    std::vector<t_atom> boxes;
    for (auto &v : mv_.boxes)
      if (v) {
        t_atom a;
        atom_setobj(&a, v->getObject());
        boxes.push_back(a);
      }
    long n = 0;
    t_atom *cords = nullptr;
    if ((ddx != 0 || ddy != 0) &&
        jpatcher_getfullyconnectedlines(patcher_, (long)boxes.size(), boxes.data(), &n, &cords) == KERR_NONE) {
      bool moved = false;
      for (long i = 0; i < n; ++i) {
        t_object *cord = static_cast<t_object *>(atom_getobj(&cords[i]));
        if (!cord || jpatchline_get_nummidpoints(cord) <= 0) continue;
        jpatchercontroller_movelines(controller_, mv_.firstCordMove ? 1 : 0, 1, &cords[i], ddx, ddy);
        moved = true;
      }
      if (moved) mv_.firstCordMove = false;
    }
    sysmem_freeptr(cords);
  }
  updateDragoverFeedback(false);
}

void PatcherComponent::constrainAspectRatio(int mode, double &left, double &top, double &right, double &bottom,
                                            const t_rect &s) {
  const double x = s.x, y = s.y, w = s.width, h = s.height;
  if (w == 0 || h == 0) return;
  switch (mode) {
    case SIZE_RIGHT:
    case SIZE_LEFT: {
      const double half = ((right - left) * h / w - h) / 2;
      top = y - half;
      bottom = y + h + half;
      return;
    }
    case SIZE_TOP:
    case SIZE_BOTTOM: {
      const double half = ((bottom - top) * w / h - w) / 2;
      left = x - half;
      right = x + w + half;
      return;
    }
    case SIZE_TOP_LEFT:
    case SIZE_TOP_RIGHT:
    case SIZE_BOTTOM_RIGHT:
    case SIZE_BOTTOM_LEFT: {
      bool heightLeads = false;
      if (mode == SIZE_TOP_LEFT) heightLeads = (x - left) * h + (top - y) * w < 0;
      if (mode == SIZE_TOP_RIGHT) heightLeads = (x - right) * (-h) + (top - (y + h)) * w < 0;
      if (mode == SIZE_BOTTOM_RIGHT) heightLeads = (x - right) * h + (bottom - y) * w > 0;
      if (mode == SIZE_BOTTOM_LEFT) heightLeads = (x - left) * (-h) + (bottom - (y + h)) * w > 0;
      const bool leftCorner = mode == SIZE_TOP_LEFT || mode == SIZE_BOTTOM_LEFT, topCorner = mode == SIZE_TOP_LEFT || mode == SIZE_TOP_RIGHT;
      if (heightLeads) {
        if (leftCorner)
          left = right - w * (bottom - top) / h;
        else
          right = left + w * (bottom - top) / h;
      } else {
        if (topCorner)
          top = bottom - h * (right - left) / w;
        else
          bottom = top + h * (right - left) / w;
      }
      return;
    }
    default:
      return;
  }
}

void PatcherComponent::sizeBoxes(double dx, double dy) {
  if (!g_.sizingBoxes) return;
  const int m = mv_.sizingMode;
  const double dl0 = sizingMovesLeft(m) ? dx : 0, dr0 = sizingMovesRight(m) ? dx : 0;
  const double dt0 = sizingMovesTop(m) ? dy : 0, db0 = sizingMovesBottom(m) ? dy : 0;
  const bool keep = gs::shift(juce::ModifierKeys::currentModifiers);
  t_symbol *attr = getRectAttribute();
  const double zoom = getZoomFactor();
  const bool whole = integerCoordinates(patcher_);

  pvlinks::jpatcher_beginbulkupdate(patcher_);
  for (auto &v : mv_.boxes) {
    if (!v) continue;
    t_object *box = v->getObject();
    if (jbox_get_nogrow(box)) continue;
    const bool growy = jbox_get_growy(box) != 0, growboth = jbox_get_growboth(box) != 0;
    const bool canWidth = growboth || !growy, canHeight = growy || growboth;
    const bool aspect = keep || !canWidth;
    const bool hasFont = object_attr_get(box, ps_fontsize) != nullptr;
    double cur[4];
    if (!readRect(box, attr, cur)) continue;
    const t_rect s{prop(*v, PROP_START_X, cur[0]), prop(*v, PROP_START_Y, cur[1]), prop(*v, PROP_START_WIDTH, cur[2]),
                   prop(*v, PROP_START_HEIGHT, cur[3])};
    double dl = dl0, dr = dr0, dt = dt0, db = db0;
    double out[4] = {cur[0], cur[1], cur[2], cur[3]};
    bool scaleFont = false;
    for (int pass = 0; pass < 2; ++pass) {
      double left = s.x + dl, top = s.y + dt, right = s.x + s.width + dr, bottom = s.y + s.height + db;
      if (aspect) constrainAspectRatio(m, left, top, right, bottom, s);
      double w = toWholePixels(right - left, zoom), h = toWholePixels(bottom - top, zoom);
      if (whole) {
        w = roundAway(w);
        h = roundAway(h);
      }
      if (!canHeight) {
        if (aspect && hasFont) {
          scaleFont = true;
          out[0] = left, out[1] = top, out[2] = w, out[3] = h;
          break;
        }
        top = s.y;
        h = s.height;
      }
      double checked[4] = {left, top, w, h};
      jbox_checksize(box, attr, checked);
      out[0] = checked[0], out[1] = checked[1], out[2] = checked[2], out[3] = checked[3];
      bool corrected = false;
      if (checked[2] != w) {
        const double diff = checked[2] - w;
        if (sizingMovesLeft(m))
          dl -= diff;
        else
          dr += diff;
        corrected = true;
      }
      if (checked[3] != h) {
        const double diff = checked[3] - h;
        if (sizingMovesTop(m))
          dt -= diff;
        else
          db += diff;
        corrected = true;
      }
      if (!corrected) break;
    }
    const t_rect nr{out[0], out[1], out[2], out[3]};
    if (scaleFont) {
      const double startFont = prop(*v, PROP_START_FONTSIZE, 0);
      if (startFont <= 0) {
        v->getProperties().set(PROP_START_FONTSIZE, jbox_get_fontsize(box));
      } else {
        // Each step scales from the press: scaling from the last step's
        // text-fitted height would let the font drift with the number of
        // steps.
        jbox_set_fontsize(box, startFont);
        jbox_set_rect_for_sym(box, attr, &s);
      }
      jbox_setrect_scalefontsize(box, attr, out);
    } else {
      const double startFont = prop(*v, PROP_START_FONTSIZE, 0);
      if (startFont > 0 && jbox_get_fontsize(box) != startFont) jbox_set_fontsize(box, startFont);
      jbox_set_rect_for_sym(box, attr, &nr);
    }
  }
  pvlinks::jpatcher_finishbulkupdate(patcher_);
  notifyListeners(&PatcherComponentListener::sizedBox);
  updateDragoverFeedback(false);
}

// ---- ending

void PatcherComponent::endMoveBoxes(bool cancel) {
  if (g_.movingBoxes) {
    notifyListeners(&PatcherComponentListener::moveBoxEnd);
    g_.movingBoxes = false;
  }
  if (view_) object_notify(view_, ps_endmoveboxes, nullptr);
  updateDragoverFeedback(true);
  finishMoveOrSizeObjects(cancel);
  showHideWhenDragging(hideWhenDraggingLayer_.get(), true);
  for (auto *c : selectedLines_.getItemArray()) c->repaint();
}

void PatcherComponent::finishMoveOrSizeObjects(bool cancel) {
  std::vector<t_atom> boxes;
  for (auto &v : mv_.boxes)
    if (v) {
      t_atom a;
      atom_setobj(&a, v->getObject());
      boxes.push_back(a);
    }
  t_rect span{0, 0, 0, 0};
  if (!boxes.empty()) jpatcher_boxspan(patcher_, view_, (long)boxes.size(), boxes.data(), &span);
  t_symbol *attr = getRectAttribute();
  for (size_t i = mv_.boxes.size(); i-- > 0;) {
    BoxComponent *v = mv_.boxes[i].getComponent();
    if (!v) continue;
    double cur[4] = {0, 0, 0, 0};
    readRect(v->getObject(), attr, cur);
    const double start[4] = {prop(*v, PROP_START_X, cur[0]), prop(*v, PROP_START_Y, cur[1]),
                             prop(*v, PROP_START_WIDTH, cur[2]), prop(*v, PROP_START_HEIGHT, cur[3])};
    if (controller_ && g_.transactionOpen)
      jpatchercontroller_finishmoveorsizebox(controller_, v->getObject(), attr, start, prop(*v, PROP_START_FONTSIZE, 0));
    removeStartProperties(*v);
    v->repaint();
  }
  // Views that went away mid-gesture took their properties with them; none
  // of the remaining ones keeps a start property.
  for (auto &v : boxViews_) removeStartProperties(*v);
  mv_.boxes.clear();
  if (g_.transactionOpen) {
    g_.transactionOpen = false;
    if (controller_) {
      if (cancel)
        jpatchercontroller_canceltransaction(controller_, 1);
      else
        jpatchercontroller_endtransaction(controller_);
    }
  }
  suspendBounds_ = 0;
  if (boxes.empty() || !view_) return;
  t_rect visible{0, 0, 0, 0};
  zel::patcherview::patcherview_visiblecanvasrect(zel::patcherview::asView(view_), &visible);
  const bool meets = span.x < visible.x + visible.width && visible.x < span.x + span.width &&
                     span.y < visible.y + visible.height && visible.y < span.y + span.height;
  if (meets)
    doUpdateBounds(false);
  else
    scrollViewportToShow(&span, true);
}

// ---- the drag of a press on a box or a handle

void PatcherComponent::dragBoxesStep(const juce::MouseEvent &e) {
  if (getLocked()) return;
  const auto p = contentPosition(e);
  if (!mv_.dragStarted) {
    mv_.dragStarted = true;
    mv_.dragDistance = 0;
    mv_.lastDragPoint = pressPosition_;
  }
  mv_.dragDistance += mv_.lastDragPoint.getDistanceFrom(p);
  mv_.lastDragPoint = p;
  const auto now = contentToPatcher(p), then = contentToPatcher(pressPosition_);
  const double dx = now.x - then.x, dy = now.y - then.y;
  if (g_.pressHit == HIT_BOX || g_.pressHit == HIT_FRAME) {
    if (gs::option(pressMods_) && !g_.duplicatedByDrag) {
      g_.duplicatedByDrag = true;
      // The Option of the duplicating drag does not toggle snapping.
      setOptionDrag(true);
      if (!g_.transactionOpen && controller_) {
        jpatchercontroller_begintransaction_command(controller_, ps_dup);
        g_.transactionOpen = true;
      }
      const long previous = controller_ ? jpatchercontroller_disableoffset(controller_, 1) : 0;
      forgetDuplicateOffset();
      // Edit > Duplicate's own road, in place: the copies keep their cords'
      // formatting, and the drag places them, not the duplicate offset.
      menu_dup();
      forgetDuplicateOffset();
      if (controller_) jpatchercontroller_disableoffset(controller_, previous);
    }
    if (!g_.movingBoxes) beginMoveSelectedBoxes(true);
    moveBoxes(dx, dy);
    handleDragBoxOverLineHitTest();
  } else if (g_.pressHit == HIT_SIZE) {
    if (!g_.sizingBoxes) {
      BoxComponent *edited = getCurrentEditBox();
      if (edited) {
        t_atom a;
        atom_setobj(&a, edited->getObject());
        beginSizeBoxes(1, &a, true, (int)g_.pressHitDetail);
      } else {
        beginSizeSelectedBoxes(true, (int)g_.pressHitDetail);
      }
    }
    sizeBoxes(dx, dy);
  }
}

void PatcherComponent::releaseBoxesGesture() {
  const bool wasClick = g_.duplicatedByDrag && mv_.dragDistance < 5;
  if (g_.sizingBoxes) endSizeBoxes();
  if (g_.movingBoxes) endMoveBoxes(wasClick);
  mv_.dragDistance = 0;
  mv_.dragStarted = false;
}

// ---- a single box dropped into a cord

void PatcherComponent::clearDragBoxOverLineState() {
  if (selectedBoxes_.getNumSelected() == 1)
    if (auto *b = dynamic_cast<BoxComponent *>(selectedBoxes_.getSelectedItem(0))) {
      b->setHilitedInletOutlet(-1, false);
      b->setHilitedInletOutlet(-1, true);
    }
  if (auto *c = mv_.dragoverCord.getComponent()) {
    hiliteConnectedInletAndOutlet(*this, c, false);
    c->setMouseIsOver(false);
    c->repaint();
  }
  mv_.dragoverCord = nullptr;
  mv_.dragoverSegment = -1;
}

void PatcherComponent::handleDragBoxOverLineHitTest() {
  clearDragBoxOverLineState();
  if (selectedBoxes_.getNumSelected() != 1 || !gs::shift(juce::ModifierKeys::currentModifiers) || getPresentation())
    return;
  auto *view = dynamic_cast<BoxComponent *>(selectedBoxes_.getSelectedItem(0));
  if (!view) return;
  t_object *box = view->getObject();
  if (jbox_numinlets(box) < 1 || jbox_numoutlets(box) < 1) return;
  long in = 0, out = 0;
  jpatcher_getboxconnectioncounts(patcher_, box, &in, &out);
  if (in != 0 || out != 0) return;
  double place[4] = {0, 0, 0, 0};
  jbox_ioplacement(box, view_, 0, place, nullptr, 0);
  t_rect br{};
  jbox_get_rect_for_view(box, view_, &br);
  const double x = br.x + place[0] + place[2] / 2, y = br.y + place[1] + place[3] / 2;
  t_object *cord = nullptr;
  long part = -1;
  if (jpatcher_hittest_line(patcher_, view_, &cord, &part, x, y) != KERR_NONE || !cord) return;
  t_object *src = jpatchline_get_box1(cord), *dst = jpatchline_get_box2(cord);
  if (!src || !dst || src == box || dst == box) return;
  if (!jbox_outletcanconnecttoinlet(box, src, jpatchline_get_outletnum(cord), 0) ||
      !jbox_outletcanconnecttoinlet(dst, box, 0, jpatchline_get_inletnum(cord)))
    return;
  PatchlineComponent *cv = lineComponentFromLine(cord);
  if (!cv) return;
  mv_.dragoverCord = cv;
  mv_.dragoverSegment = (int)part;
  hiliteConnectedInletAndOutlet(*this, cv, true);
  cv->setMouseIsOver(true);
  view->setHilitedInletOutlet(0, false);
  view->setHilitedInletOutlet(0, true);
}

bool PatcherComponent::handleDragBoxOverLineMouseUp() {
  PatchlineComponent *cv = mv_.dragoverCord.getComponent();
  if (!cv || selectedBoxes_.getNumSelected() != 1 || !controller_) {
    clearDragBoxOverLineState();
    return false;
  }
  auto *view = dynamic_cast<BoxComponent *>(selectedBoxes_.getSelectedItem(0));
  t_object *cord = cv->getObject();
  const int segment = mv_.dragoverSegment;
  t_object *src = jpatchline_get_box1(cord), *dst = jpatchline_get_box2(cord);
  const long outlet = jpatchline_get_outletnum(cord), inlet = jpatchline_get_inletnum(cord);
  long mcount = 0;
  t_atom *mids = nullptr;
  object_attr_getvalueof(cord, ps_midpoints, &mcount, &mids);
  t_jrgba colour{0, 0, 0, 1};
  object_attr_getcolor(cord, ps_patchlinecolor, &colour);
  const long inherited = object_attr_getlong(cord, ps_patchlinecolor_inherited);
  clearDragBoxOverLineState();
  if (!view || !src || !dst) {
    sysmem_freeptr(mids);
    return false;
  }
  t_object *box = view->getObject();
  t_atom c;
  atom_setobj(&c, cord);
  jpatchercontroller_removelines(controller_, 1, &c);
  jpatchercontroller_connectobjects(controller_, src, outlet, box, 0, nullptr);
  jpatchercontroller_connectobjects(controller_, box, 0, dst, inlet, nullptr);
  // The two new cords, found by their ends.
  t_object *first = nullptr, *second = nullptr;
  for (t_object *l = jpatcher_get_firstline(patcher_); l; l = jpatchline_get_nextline(l)) {
    if (jpatchline_get_box1(l) == src && jpatchline_get_box2(l) == box && jpatchline_get_outletnum(l) == outlet)
      first = l;
    if (jpatchline_get_box1(l) == box && jpatchline_get_box2(l) == dst && jpatchline_get_inletnum(l) == inlet)
      second = l;
  }
  // Mid points are kept as pairs; an odd last atom is dropped.
  const long pairs = mcount / 2 * 2;
  const long split = segment > 0 ? std::min<long>(2L * segment, pairs) : 0;
  for (t_object *l : {first, second}) {
    if (!l) continue;
    t_atom a;
    atom_setobj(&a, l);
    jpatchercontroller_setcolorattr(controller_, 1, &a, ps_patchlinecolor, inherited, &colour);
    if (l == first && split > 0) jpatchercontroller_setattr(controller_, 1, &a, ps_midpoints, 0, split, mids);
    if (l == second && pairs - split > 0)
      jpatchercontroller_setattr(controller_, 1, &a, ps_midpoints, 0, pairs - split, mids + split);
  }
  sysmem_freeptr(mids);
  return true;
}

// ---- drag-over feedback

namespace {

struct Badge {
  t_object *box;
  std::unique_ptr<DragoverFeedbackBadgeComponent> badge;
};

// The boxes showing a badge, for the whole program.
std::vector<Badge> &badges() {
  static std::vector<Badge> list;
  return list;
}

}  // namespace

void PatcherComponent::updateDragoverFeedback(bool final) {
  if (!final && !g_.movingBoxes && !g_.sizingBoxes) return;
  long n = 0;
  t_atom *all = nullptr;
  {
    // The boxes whose objects understand the question.
    std::vector<t_atom> boxes;
    for (t_object *b = jpatcher_get_firstobject(patcher_); b; b = jbox_get_nextobject(b)) {
      t_atom a;
      atom_setobj(&a, b);
      boxes.push_back(a);
    }
    n = (long)boxes.size();
    if (n == 0) return;
    all = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)(n * (long)sizeof(t_atom))));
    std::copy(boxes.begin(), boxes.end(), all);
    jpatcher_understands(patcher_, ps_testdragoverfeedback, &n, all);
  }
  if (n <= 0) {
    sysmem_freeptr(all);
    return;
  }
  auto understands = [&](t_object *b) {
    for (long i = 0; i < n; ++i)
      if (atom_getobj(&all[i]) == b) return true;
    return false;
  };
  auto find = [&](t_object *b) {
    auto &l = badges();
    return std::find_if(l.begin(), l.end(), [&](const Badge &x) { return x.box == b; });
  };
  auto drop = [&](t_object *b) {
    auto it = find(b);
    if (it == badges().end()) return;
    badges().erase(it);
  };
  auto show = [&](BoxComponent *on, t_object *other) {
    auto it = find(on->getObject());
    if (it != badges().end() && it->badge) {
      it->badge->updateComponentBounds();
      return;
    }
    if (it != badges().end()) badges().erase(it);
    addDragoverFeedbackBadge(on, other);
  };
  t_symbol *attr = getRectAttribute();
  std::vector<t_object *> collected;
  for (auto &v : mv_.boxes) {
    if (!v) continue;
    t_object *moving = v->getObject();
    t_rect r{};
    jbox_get_rect_for_view(moving, view_, &r);
    long m = n;
    std::vector<t_atom> hits(all, all + n);
    jpatcher_rectintersectsboxrect(patcher_, &r, attr, &m, hits.data());
    bool answered = false;
    for (long i = 0; i < m && !final; ++i) {
      t_object *other = static_cast<t_object *>(atom_getobj(&hits[(size_t)i]));
      if (other == moving) continue;
      t_object *o = jbox_get_object(other);
      if (o && object_method(o, ps_testdragoverfeedback, moving)) {
        show(v.getComponent(), other);
        answered = true;
      }
    }
    if (final || !answered) drop(moving);
    if (final || !understands(moving)) continue;
    std::vector<t_atom> near;
    for (t_object *b = jpatcher_get_firstobject(patcher_); b; b = jbox_get_nextobject(b)) {
      t_atom a;
      atom_setobj(&a, b);
      near.push_back(a);
    }
    long k = (long)near.size();
    jpatcher_rectintersectsboxrect(patcher_, &r, attr, &k, near.data());
    for (long i = 0; i < k; ++i) {
      t_object *other = static_cast<t_object *>(atom_getobj(&near[(size_t)i]));
      if (other == moving) continue;
      t_object *o = jbox_get_object(moving);
      BoxComponent *ov = boxComponentFromBox(other);
      if (o && ov && object_method(o, ps_testdragoverfeedback, other)) {
        show(ov, moving);
        collected.push_back(other);
      }
    }
  }
  static std::vector<t_object *> previous;
  for (t_object *b : previous)
    if (std::find(collected.begin(), collected.end(), b) == collected.end()) drop(b);
  previous = collected;
  sysmem_freeptr(all);
}

void PatcherComponent::addDragoverFeedbackBadge(BoxComponent *view, t_object *object) {
  if (!view) return;
  auto badge = std::make_unique<DragoverFeedbackBadgeComponent>(view, object, 16);
  badge->setComponentID(juce::String::formatted("%p_dofbadge", view->getObject()));
  patchingToolsLayer_->addAndMakeVisible(badge.get());
  badge->updateComponentBounds();
  badge->repaint();
  badges().push_back({view->getObject(), std::move(badge)});
}
