// Moving boxes by a drag, by the arrow keys or by the scaling tool.
#include "patcherview/MoveBoxesGesture.h"

#include <algorithm>
#include <cmath>

#include "zel/host/jbox.h"
#include "zel/jbox.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_boxes.h"
#include "patcheredit/jpatcher_geometry.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/PatcherComponent_mouse_internal.h"
#include "patcherview/patcherview_internal.h"
#include "patcherview/patcherview_links_internal.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatchline.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

namespace pvlinks = zel::patcherview::links;
namespace gs = zel::patcherview::gesture;

namespace {

// Gives false for a null box, without asking it anything, and for a lookup that fails, so one test
// is enough to skip a box.
bool readRect(t_object *box, t_symbol *attr, double r[4]) {
  return box && jbox_getrect(box, attr, r) == KERR_NONE;
}

// The source box view shows the cord's outlet, the destination its inlet.
void hiliteConnectedInletAndOutlet(PatcherComponent &canvas, PatchlineComponent *cv, bool on) {
  // Either end may have no view on this canvas, so each is looked up and lit on its own. The flag
  // picks outlets (true) or inlets (false), and -1 in place of a number turns the highlight off.
  t_object *cord = cv->getObject();
  if (auto *s = canvas.boxComponentFromBox(jpatchline_get_box1(cord)))
    s->setHilitedInletOutlet(on ? (int)jpatchline_get_outletnum(cord) : -1, true);
  if (auto *d = canvas.boxComponentFromBox(jpatchline_get_box2(cord)))
    d->setHilitedInletOutlet(on ? (int)jpatchline_get_inletnum(cord) : -1, false);
}

}  // namespace

// ---- beginning

void MoveBoxesGesture::beginSelected(bool notify) {
  // Without selected boxes no move begins: running_ stays false and the step that drag makes next
  // returns at once. The atom array belongs to this method, which frees it once begin is done.
  long n = 0;
  t_atom *av = nullptr;
  if (!selectedBoxes(n, av)) return;
  begin(n, av, str_tr("Move"), notify);
  sysmem_freeptr(av);
}

// A view in mapping mode refuses the move and leaves running_ false, which turns later steps into
// no-ops. A count of 1 with the name "Move" names the transaction "Move box", a count of 3 "Move
// boxes".
void MoveBoxesGesture::begin(long count, t_atom *boxes, const char *name, bool notify) {
  // A begin while a move runs ends that move first, so its start
  // rectangles and transaction never leak into the new one.
  if (running_) finish(false);
  t_object *view = canvas_.getView(), *controller = canvas_.getController();
  if (view && object_attr_getlong(view, ps_ismappingenabled)) return;
  // An Option drag arrives here with the transaction that duplicateSelection opened. It is kept,
  // so that the copies and their move stay one change.
  if (!holdsTransaction() && controller) {
    const juce::String text = juce::String(name ? name : "") + " " + str_tr(count < 2 ? "box" : "boxes");
    transaction_.emplace(controller, text.toRawUTF8());
  }
  // The start positions have to be recorded first, since the cord views are looked up from the
  // boxes held by the gesture.
  record(count, boxes);
  recordCordViews();
  running_ = true;
  firstCordMove_ = true;
  canvas_.setSuspendBounds(true);
  showHideWhenDragging(canvas_.getHideWhenDraggingLayer(), false);
  auto &listeners = canvas_.getListeners();
  for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) (*it)->moveBoxBegin(&canvas_, notify);
  if (view) object_notify(view, ps_startmoveboxes, nullptr);
}

// ---- steps

void MoveBoxesGesture::step(double dx, double dy) {
  // The travel is counted from the start of the move, not from the previous step, so rounding
  // never adds up. A box that began at x 100 stands at 110 after step(10, 0) and at 112, not 122,
  // after step(12, 0).
  if (!running_ || boxes_.empty()) return;
  const auto mods = juce::ModifierKeys::currentModifiers;
  // Shift without Command holds the move to its main axis while the other travel stays under 10:
  // (30, 6) becomes (30, 0), but (30, 12) moves both ways. The modifiers are read at each step, so
  // Shift can be pressed or let go during the drag.
  if (gs::shift(mods) && !gs::command(mods)) {
    if (std::abs(dy) <= std::abs(dx) && std::abs(dy) < 10)
      dy = 0;
    else if (std::abs(dy) > std::abs(dx) && std::abs(dx) < 10)
      dx = 0;
  }
  t_object *patcher = canvas_.getPatcher();
  const bool presentation = canvas_.getPresentation();
  // A plain move changes the rectangle of the current mode only. After a duplication both
  // rectangles of the copies are placed.
  const bool movePatching = !presentation || duplicated_;
  const bool movePresentation = presentation || duplicated_;
  t_symbol *patching = ps_patching_rect, *pres = ps_presentation_rect;
  const MovingBox *first = nullptr;
  t_object *reference = nullptr;
  double before[4] = {0, 0, 0, 0};
  // A box may lose its view while the move runs, so the first one still alive becomes the
  // reference for the repaint and for the distance the cords travel.
  for (auto &b : boxes_)
    if (auto *v = b.view.getComponent()) {
      first = &b;
      reference = v->getObject();
      break;
    }
  // This must be read before the loop below changes the box, because moveCords takes the
  // difference between this position and the new one.
  if (movePatching && reference) readRect(reference, patching, before);

  const double zoom = canvas_.getZoomFactor();
  const bool whole = patcher && object_attr_getchar(patcher, ps_integercoordinates) != 0;
  t_symbol *attr = canvas_.getRectAttribute();
  if (first) repaintAhead(*first, attr, dx, dy, zoom, whole);
  // The bulk update has to be closed again, so the loop skips a box with continue and must not
  // return from inside the pair.
  pvlinks::jpatcher_beginbulkupdate(patcher);
  for (auto &b : boxes_) {
    BoxComponent *v = b.view.getComponent();
    if (!v) continue;
    t_object *box = v->getObject();
    double cur[4];
    if (!readRect(box, attr, cur)) continue;
    const double x = toWholePixels(b.start.x + dx, zoom, whole), y = toWholePixels(b.start.y + dy, zoom, whole);
    // Each rectangle written takes the same new x and y but keeps its own width and height.
    for (t_symbol *a : {patching, pres}) {
      if ((a == patching && !movePatching) || (a == pres && !movePresentation)) continue;
      double r[4];
      if (!readRect(box, a, r)) continue;
      const t_rect nr{x, y, r[2], r[3]};
      jbox_set_rect_for_sym(box, a, &nr);
    }
  }
  pvlinks::jpatcher_finishbulkupdate(patcher);
  host_.notifyListeners(&PatcherComponentListener::movedBox);

  // This runs after the boxes have been placed, as it measures how far the reference really went.
  // In a presentation move without duplication the patching rectangles stay put, so the cords' mid
  // points do too.
  if (movePatching && reference && canvas_.getController()) moveCords(reference, before);
  host_.updateDragoverFeedback(boxes_, false);
}

// Looked up once at the begin so that the steps need no search. The safe pointers turn null when a
// cord's view goes away during the move, and repaintAhead skips those.
void MoveBoxesGesture::recordCordViews() {
  cordViews_.clear();
  std::vector<t_atom> boxes = liveBoxAtoms();
  long n = 0;
  t_atom *cords = nullptr;
  if (jpatcher_getsemiconnectedlines(canvas_.getPatcher(), (long)boxes.size(), boxes.data(), &n, &cords) == KERR_NONE)
    for (long i = 0; i < n; ++i)
      if (auto *v = canvas_.lineComponentFromLine(static_cast<t_object *>(atom_getobj(&cords[i]))))
        cordViews_.emplace_back(v);
  sysmem_freeptr(cords);
}

// Before the boxes move: their views and their cords' views repaint where
// they are and where the step takes them, as a few merged rectangles. The
// step is the first box's (given with a live view); a box the snapping
// puts elsewhere repaints its own bounds as it moves.
void MoveBoxesGesture::repaintAhead(const MovingBox &first, t_symbol *attr, double dx, double dy, double zoom,
                                    bool whole) {
  auto *content = canvas_.getContentComponent();
  double cur[4];
  if (!content || !readRect(first.view.getComponent()->getObject(), attr, cur)) return;
  // The distance from where the box is now to where this step puts it, in pixels. With a start of
  // 100, a dx of 12, the box at 110 from the last step and a zoom of 2, it is (112 - 110) * 2 = 4.
  const juce::Point<int> step((int)std::lround((toWholePixels(first.start.x + dx, zoom, whole) - cur[0]) * zoom),
                              (int)std::lround((toWholePixels(first.start.y + dy, zoom, whole) - cur[1]) * zoom));
  // When rounding leaves the box on the same pixel there is nothing to repaint ahead.
  if (step.isOrigin()) return;
  for (auto &b : boxes_)
    if (auto *v = b.view.getComponent()) repaintArea_.add(*v, *content, step);
  for (auto &c : cordViews_)
    if (auto *v = c.getComponent()) repaintArea_.add(*v, *content, step);
  repaintArea_.repaint(*content);
}

// The mid points of the cords between the moved boxes go the way the
// reference box went.
void MoveBoxesGesture::moveCords(t_object *reference, const double before[4]) {
  t_object *patcher = canvas_.getPatcher(), *controller = canvas_.getController();
  double after[4];
  readRect(reference, ps_patching_rect, after);
  // Mid points are shifted by increments, unlike the boxes, so this is the distance of this step
  // alone, taken after rounding. If the reference goes from 100 to 110 and then to 112, the mid
  // points move by 10 and then by 2.
  const double ddx = after[0] - before[0], ddy = after[1] - before[1];
  if (ddx == 0 && ddy == 0) return;
  std::vector<t_atom> boxes = liveBoxAtoms();
  long n = 0;
  t_atom *cords = nullptr;
  if (jpatcher_getfullyconnectedlines(patcher, (long)boxes.size(), boxes.data(), &n, &cords) == KERR_NONE) {
    bool moved = false;
    for (long i = 0; i < n; ++i) {
      // A cord without mid points needs no change here, since only its ends move and those belong
      // to the boxes.
      t_object *cord = static_cast<t_object *>(atom_getobj(&cords[i]));
      if (!cord || jpatchline_get_nummidpoints(cord) <= 0) continue;
      jpatchercontroller_movelines(controller, firstCordMove_ ? 1 : 0, 1, &cords[i], ddx, ddy);
      moved = true;
    }
    // Cleared after the loop, not inside it, so that every cord moved in the first step is passed
    // the same first-move flag.
    if (moved) firstCordMove_ = false;
  }
  sysmem_freeptr(cords);
}

// ---- ending

void MoveBoxesGesture::finish(bool cancel) {
  // Listeners hear of the end only if a move was running, while the view's notification and the
  // clean-up below happen on each call. The callers in this file therefore test running_ first.
  if (running_) {
    host_.notifyListeners(&PatcherComponentListener::moveBoxEnd);
    running_ = false;
  }
  if (t_object *view = canvas_.getView()) object_notify(view, ps_endmoveboxes, nullptr);
  host_.updateDragoverFeedback(boxes_, true);
  finishBoxes(cancel);
  showHideWhenDragging(canvas_.getHideWhenDraggingLayer(), true);
  for (auto *c : canvas_.getSelectedLineSet().getItemArray()) c->repaint();
}

// ---- the press on a box or its frame

void MoveBoxesGesture::drag(const juce::MouseEvent &e) {
  // The order matters: the duplication comes before the begin, so that the copies are the boxes
  // recorded, and the cord test comes last because it reads the box's new place. Option counts as
  // it was at the press, so pressing it later in the drag duplicates nothing.
  if (canvas_.getLocked()) return;
  const auto d = trackPointer(e);
  if (gs::option(host_.press().mods) && !duplicated_) duplicateSelection();
  if (!running_) beginSelected(true);
  step(d.x, d.y);
  dragOverCordHitTest();
}

// Set before anything else, so that one press duplicates only once however many drag events
// follow.
void MoveBoxesGesture::duplicateSelection() {
  duplicated_ = true;
  // The Option of the duplicating drag does not toggle snapping.
  canvas_.setOptionDrag(true);
  t_object *controller = canvas_.getController();
  if (!holdsTransaction() && controller) transaction_.emplace(controller, ps_dup, ControllerTransaction::Name::Command);
  const long previous = controller ? jpatchercontroller_disableoffset(controller, 1) : 0;
  canvas_.forgetDuplicateOffset();
  // Edit > Duplicate's own road, in place: the copies keep their cords'
  // formatting, and the drag places them, not the duplicate offset.
  canvas_.menu_dup();
  canvas_.forgetDuplicateOffset();
  if (controller) jpatchercontroller_disableoffset(controller, previous);
}

// With a distance of 3 a duplicating press finishes as cancelled, with 5 the copies stay. A move
// without duplication is kept however short it was.
void MoveBoxesGesture::end(const juce::MouseEvent &) {
  // A duplicating press that hardly moved is a click: the copies go.
  const bool wasClick = duplicated_ && dragDistance_ < 5;
  if (running_) finish(wasClick);
  dragDistance_ = 0;
  dragStarted_ = false;
}

// Losing the focus keeps the steps made so far.
void MoveBoxesGesture::cancel() {
  // The reset also closes a transaction opened by duplicateSelection when the move itself never
  // began.
  clearDragoverCord();
  if (running_) finish(false);
  transaction_.reset();
}

// ---- a single box dropped into a cord

void MoveBoxesGesture::clearDragoverCord() {
  // Undoes the whole highlight, on the dragged box, on the cord and on the boxes at its ends.
  // Every hit test starts with it, so no mark from an earlier step remains when the pointer leaves
  // a cord.
  auto &selected = canvas_.getSelectedBoxSet();
  if (selected.getNumSelected() == 1)
    if (auto *b = dynamic_cast<BoxComponent *>(selected.getSelectedItem(0))) {
      b->setHilitedInletOutlet(-1, false);
      b->setHilitedInletOutlet(-1, true);
    }
  if (auto *c = dragoverCord_.getComponent()) {
    hiliteConnectedInletAndOutlet(canvas_, c, false);
    c->setMouseIsOver(false);
    c->repaint();
  }
  dragoverCord_ = nullptr;
  dragoverSegment_ = -1;
}

// Offers a cord only to a single box without connections, with Shift held, outside presentation.
// The target is stored after every check has passed, and dropIntoCord relies on that without
// testing the connections again.
void MoveBoxesGesture::dragOverCordHitTest() {
  clearDragoverCord();
  auto &selected = canvas_.getSelectedBoxSet();
  if (selected.getNumSelected() != 1 || !gs::shift(juce::ModifierKeys::currentModifiers) ||
      canvas_.getPresentation())
    return;
  auto *view = dynamic_cast<BoxComponent *>(selected.getSelectedItem(0));
  if (!view) return;
  t_object *patcher = canvas_.getPatcher(), *pview = canvas_.getView();
  t_object *box = view->getObject();
  if (jbox_numinlets(box) < 1 || jbox_numoutlets(box) < 1) return;
  long in = 0, out = 0;
  jpatcher_getboxconnectioncounts(patcher, box, &in, &out);
  if (in != 0 || out != 0) return;
  double place[4] = {0, 0, 0, 0};
  jbox_ioplacement(box, pview, 0, place, nullptr, 0);
  t_rect br{};
  jbox_get_rect_for_view(box, pview, &br);
  // The point tested is the centre of the placement rectangle, which is relative to the box. A box
  // at (100, 50) with a placement of {4, 0, 10, 2} gives (109, 51).
  const double x = br.x + place[0] + place[2] / 2, y = br.y + place[1] + place[3] / 2;
  t_object *cord = nullptr;
  long part = -1;
  if (jpatcher_hittest_line(patcher, pview, &cord, &part, x, y) != KERR_NONE || !cord) return;
  t_object *src = jpatchline_get_box1(cord), *dst = jpatchline_get_box2(cord);
  if (!src || !dst || src == box || dst == box) return;
  // Both halves must be possible, source to the box's inlet 0 and the box's outlet 0 to the
  // destination, or the drop would break a connection it could not restore.
  if (!jbox_outletcanconnecttoinlet(box, src, jpatchline_get_outletnum(cord), 0) ||
      !jbox_outletcanconnecttoinlet(dst, box, 0, jpatchline_get_inletnum(cord)))
    return;
  PatchlineComponent *cv = canvas_.lineComponentFromLine(cord);
  if (!cv) return;
  dragoverCord_ = cv;
  dragoverSegment_ = (int)part;
  hiliteConnectedInletAndOutlet(canvas_, cv, true);
  cv->setMouseIsOver(true);
  view->setHilitedInletOutlet(0, false);
  view->setHilitedInletOutlet(0, true);
}

bool MoveBoxesGesture::dropIntoCord() {
  auto &selected = canvas_.getSelectedBoxSet();
  t_object *patcher = canvas_.getPatcher(), *controller = canvas_.getController();
  PatchlineComponent *cv = dragoverCord_.getComponent();
  if (!cv || selected.getNumSelected() != 1 || !controller) {
    clearDragoverCord();
    return false;
  }
  auto *view = dynamic_cast<BoxComponent *>(selected.getSelectedItem(0));
  t_object *cord = cv->getObject();
  // Copied because clearDragoverCord resets the member. For the same reason all that the new cords
  // inherit is read before the old cord is removed.
  const int segment = dragoverSegment_;
  t_object *src = jpatchline_get_box1(cord), *dst = jpatchline_get_box2(cord);
  const long outlet = jpatchline_get_outletnum(cord), inlet = jpatchline_get_inletnum(cord);
  long mcount = 0;
  t_atom *mids = nullptr;
  object_attr_getvalueof(cord, ps_midpoints, &mcount, &mids);
  t_jrgba colour{0, 0, 0, 1};
  object_attr_getcolor(cord, ps_patchlinecolor, &colour);
  const long inherited = object_attr_getlong(cord, ps_patchlinecolor_inherited);
  clearDragoverCord();
  if (!view || !src || !dst) {
    sysmem_freeptr(mids);
    return false;
  }
  t_object *box = view->getObject();
  t_atom c;
  atom_setobj(&c, cord);
  jpatchercontroller_removelines(controller, 1, &c);
  jpatchercontroller_connectobjects(controller, src, outlet, box, 0, nullptr);
  jpatchercontroller_connectobjects(controller, box, 0, dst, inlet, nullptr);
  // The two new cords, found by their ends.
  t_object *first = nullptr, *second = nullptr;
  for (t_object *l = jpatcher_get_firstline(patcher); l; l = jpatchline_get_nextline(l)) {
    if (jpatchline_get_box1(l) == src && jpatchline_get_box2(l) == box && jpatchline_get_outletnum(l) == outlet)
      first = l;
    if (jpatchline_get_box1(l) == box && jpatchline_get_box2(l) == dst && jpatchline_get_inletnum(l) == inlet)
      second = l;
  }
  // Mid points are kept as pairs; an odd last atom is dropped.
  const long pairs = mcount / 2 * 2;
  // The segment hit decides which mid points go to which new cord. With 7 atoms pairs is 6:
  // segment 1 gives the first cord 2 atoms and the second 4, segment 0 gives all 6 to the second,
  // and segment 5 is capped at 6, all for the first.
  const long split = segment > 0 ? std::min<long>(2L * segment, pairs) : 0;
  for (t_object *l : {first, second}) {
    if (!l) continue;
    t_atom a;
    atom_setobj(&a, l);
    jpatchercontroller_setcolorattr(controller, 1, &a, ps_patchlinecolor, inherited, &colour);
    if (l == first && split > 0) jpatchercontroller_setattr(controller, 1, &a, ps_midpoints, 0, split, mids);
    if (l == second && pairs - split > 0)
      jpatchercontroller_setattr(controller, 1, &a, ps_midpoints, 0, pairs - split, mids + split);
  }
  sysmem_freeptr(mids);
  return true;
}
