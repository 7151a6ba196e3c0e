// See BoxScalingComponent.h.
#include "patcherview/BoxScalingComponent.h"

#include <algorithm>
#include <cmath>

#include "zel/host/jbox.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatcher_geometry.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_lines.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/preferences.h"
#include "patcherview/patcherview_links_internal.h"
#include "zel/host/jclue.h"

namespace pvlinks = zel::patcherview::links;

namespace {

// Draws a frame with handles around a set of boxes and turns mouse drags on it into moves or
// scalings of those boxes. The constructor fills boxes_, by position or from a list, and picks the
// layer that shows the tool. mouseDown fixes the grabbed zone and startSpan_, the reference for
// the later steps of the drag. mouseDrag opens the canvas's move once, then either forwards the
// pointer offset or calls scaleStep, which maps boxes and cord mid points from startSpan_ to the
// dragged frame. mouseUp ends the move and drops the drag's state.
std::vector<t_atom> atomsOf(const std::vector<t_object *> &objects) {
  std::vector<t_atom> out(objects.size());
  for (size_t i = 0; i < objects.size(); ++i) atom_setobj(&out[i], objects[i]);
  return out;
}

}  // namespace

BoxScalingComponent::BoxScalingComponent(PatcherComponent *canvas, Mode mode, long count, t_atom *boxes, bool show)
    : ZoomableComponent(canvas->getZoomController()), canvas_(canvas), scaleMode_(mode) {
  juce::Component *layer = nullptr;
  if (mode == MOVE_BELOW_RIGHT) {
    layer = canvas->getPatchingToolsLayer();
    const auto p = canvas->getPressPosition();
    const auto c = canvas->getZoomController().contentToCanvas(p.x, p.y);
    // The span must be set before the call below, which compares every box with its top-left
    // corner.
    span_ = t_rect{c.x, c.y, 20, 20};
    selectObjectsBelowAndToTheRight();
  } else {
    layer = canvas->getHideWhenDraggingLayer();
    if (count > 0 && boxes) {
      updateBoxes(count, boxes);
    } else {
      long n = 0;
      t_atom *av = nullptr;
      canvas->getSelectedBoxes(&n, &av);
      updateBoxes(n, av);
      // updateBoxes keeps the object pointers, not the atoms, so the array can go at once.
      sysmem_freeptr(av);
    }
  }
  if (show && layer) {
    layer->addAndMakeVisible(this);
    updateComponentBounds();
  }
}

BoxScalingComponent::~BoxScalingComponent() = default;

// Replaces the boxes and looks up the cords between them again; atoms that hold no object are
// skipped. MOVE_BELOW_RIGHT ignores the call, because its boxes come from the press position. The
// zeroed span is filled from the boxes in getBoundsCanvasRelative, and stays zero when there are
// none.
void BoxScalingComponent::updateBoxes(long count, t_atom *boxes) {
  if (scaleMode_ == MOVE_BELOW_RIGHT) return;
  boxes_.clear();
  cords_.clear();
  for (long i = 0; i < count; ++i)
    if (boxes[i].a_type == atomtype_obj) boxes_.push_back(static_cast<t_object *>(atom_getobj(&boxes[i])));
  auto av = atomsOf(boxes_);
  long n = 0;
  t_atom *cords = nullptr;
  if (!av.empty() && jpatcher_getfullyconnectedlines(canvas_->getPatcher(), (long)av.size(), av.data(), &n, &cords) ==
                         KERR_NONE)
    for (long i = 0; i < n; ++i) cords_.push_back(static_cast<t_object *>(atom_getobj(&cords[i])));
  sysmem_freeptr(cords);
  span_ = t_rect{0, 0, 0, 0};
  if (getParentComponent()) updateComponentBounds();
}

void BoxScalingComponent::selectObjectsBelowAndToTheRight() {
  boxes_.clear();
  t_object *view = canvas_->getView();
  for (t_object *b = jpatcher_get_firstobject(canvas_->getPatcher()); b; b = jbox_get_nextobject(b)) {
    t_rect r{};
    if (jbox_get_rect_for_view(b, view, &r) != KERR_NONE) continue;
    // A box still counts while the frame's corner lies within the first 66% of it on both axes.
    // With x 100 and width 60, it is taken for a corner up to x 139.6.
    if (span_.x <= r.x + 0.66 * r.width && span_.y <= r.y + 0.66 * r.height) boxes_.push_back(b);
  }
  auto av = atomsOf(boxes_);
  canvas_->setSelectedBoxes((long)av.size(), av.data());
}

// Command swaps the two scaling modes: SCALE_OBJECTS resizes without it and SCALE_SPACING with it.
// The key is read afresh on each call, so pressing it in mid-drag takes effect at the next step.
bool BoxScalingComponent::resizing() const {
  const bool command = juce::ModifierKeys::currentModifiers.isCommandDown();
  return command != (scaleMode_ == SCALE_OBJECTS);
}

// Besides reporting the bounds, this refreshes span_ from the boxes' present rectangles and,
// during a drag, the size display. MOVE_BELOW_RIGHT keeps the span that mouseDrag maintains. The
// margin leaves room for the handles, which reach half their size beyond the frame.
void BoxScalingComponent::getBoundsCanvasRelative(double &x, double &y, double &w, double &h) {
  if (scaleMode_ != MOVE_BELOW_RIGHT && !boxes_.empty()) {
    auto av = atomsOf(boxes_);
    jpatcher_boxspan(canvas_->getPatcher(), canvas_->getView(), (long)av.size(), av.data(), &span_);
  }
  x = span_.x - margin_;
  y = span_.y - margin_;
  w = span_.width + 2 * margin_;
  h = span_.height + 2 * margin_;
  if (started_) updateDisplay();
}

void BoxScalingComponent::updateDisplay() {
  char values[256];
  if (dragMode_ == SizingCode::Inside) {
    std::snprintf(values, sizeof values, "Δx=%.0f Δy=%.0f", span_.x - startSpan_.x, span_.y - startSpan_.y);
  } else {
    // Sizes are shown relative to the start of the drag: a frame going from 200 to 250 wide reads
    // 125.0%. A start size of zero reads 100% instead of dividing by zero.
    const double pw = startSpan_.width != 0 ? span_.width / startSpan_.width * 100 : 100;
    const double ph = startSpan_.height != 0 ? span_.height / startSpan_.height * 100 : 100;
    std::snprintf(values, sizeof values, "%s=%.1f%% %s=%.1f%%", str_tr("width"), pw, str_tr("height"), ph);
  }
  if (preferences_getlong("layoutbubbles")) {
    const char *label = dragMode_ == SizingCode::Inside ? str_tr("move") : resizing() ? str_tr("scale") : str_tr("scale spacing");
    // The bubble has no title of its own, so the label goes into the text; the clue below gets its
    // title separately.
    display_ = std::string(label) + ": " + values;
    showScaleAssistanceComponentAt(&span_, display_.c_str());
  } else {
    const char *title = dragMode_ == SizingCode::Inside ? str_tr("Move Objects")
                        : resizing()   ? str_tr("Scale Objects")
                                       : str_tr("Scale Object Spacing");
    display_ = values;
    zel::uikit::links::jclue_writetext(0, title, values);
  }
}

void BoxScalingComponent::makeScaleAssistanceComponent() {
  // On the desktop beside the frame, passing clicks and keys to the canvas.
  bubble_ = std::make_unique<MyBubbleMessageComponent>();
  bubble_->setInterceptsMouseClicks(false, false);
  bubble_->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks |
                        juce::ComponentPeer::windowIgnoresKeyPresses);
}

void BoxScalingComponent::showScaleAssistanceComponentAt(const t_rect *rect, const char *text) {
  int x0, y0, x1, y1;
  canvas_->canvasToScreen(rect->x, rect->y, x0, y0);
  canvas_->canvasToScreen(rect->x + rect->width, rect->y + rect->height, x1, y1);
  // A frame dragged past its opposite edge gives a negative size. Clamping at -20 before adding 10
  // on each side makes the smallest target 0 wide or high.
  const auto target = juce::Rectangle<int>(x0, y0, std::max(x1 - x0, -20), std::max(y1 - y0, -20)).expanded(10);
  if (!bubble_) makeScaleAssistanceComponent();
  bubble_->showAt(target, juce::String::fromUTF8(text));
}

juce::Point<float> BoxScalingComponent::zoneOf(SizingCode mode) const {
  // Handles are centred on the frame's corners and edge middles, hence the half size taken off.
  // For a height of 25 the right handle is centred on 12, as 12.5 rounds to the even number, while
  // the left one stays at 12.5.
  const float l = handleSize_ / 2, W = (float)span_.width, H = (float)span_.height;
  // Halves to even, as the modes 3 and 5 need.
  auto even = [](float v) { return (float)std::nearbyint(v); };
  switch (mode) {
    case SizingCode::TopLeft: return {-l, -l};
    case SizingCode::Top: return {W / 2 - l, -l};
    case SizingCode::TopRight: return {W - l, -l};
    case SizingCode::Right: return {W - l, even(H / 2) - l};
    case SizingCode::BottomRight: return {W - l, H - l};
    case SizingCode::Bottom: return {even(W / 2) - l, H - l};
    case SizingCode::BottomLeft: return {-l, H - l};
    default: return {-l, H / 2 - l};
  }
}

SizingCode BoxScalingComponent::sizingCodeForPosition(int x, int y) {
  const double zoom = getZoomController().getZoomFactor();
  // Pixels become frame units, with 0 at the frame's top-left corner. At zoom 2 and margin 6,
  // pixel 12 is unit 0, so the 6 unit handle there covers pixels 6 to 17.
  const float px = (float)(x / zoom - margin_), py = (float)(y / zoom - margin_);
  // Handles are tried before the inside, and the lowest number wins where they overlap on a small
  // frame.
  for (int n = sizingNumber(SizingCode::TopLeft); n <= sizingNumber(SizingCode::Left); ++n) {
    const SizingCode mode = sizingCodeOf(n);
    const auto z = zoneOf(mode);
    if (px >= z.x && px < z.x + handleSize_ && py >= z.y && py < z.y + handleSize_) return mode;
  }
  if (bodyMoves_ && x >= 0 && y >= 0 && x < getWidth() && y < getHeight()) return SizingCode::Inside;
  return SizingCode::None;
}

// Points that grab nothing fall through to what lies beneath, so with bodyMoves_ off the inside of
// the frame lets clicks pass.
bool BoxScalingComponent::hitTest(int x, int y) { return sizingCodeForPosition(x, y) != SizingCode::None; }

void BoxScalingComponent::mouseMove(const juce::MouseEvent &e) {
  switch (sizingCodeForPosition(e.x, e.y)) {
    case SizingCode::TopLeft:
    case SizingCode::BottomRight: setMouseCursor(juce::MouseCursor::TopLeftCornerResizeCursor); break;
    case SizingCode::Top:
    case SizingCode::Bottom: setMouseCursor(juce::MouseCursor::UpDownResizeCursor); break;
    case SizingCode::TopRight:
    case SizingCode::BottomLeft: setMouseCursor(juce::MouseCursor::TopRightCornerResizeCursor); break;
    case SizingCode::Right:
    case SizingCode::Left: setMouseCursor(juce::MouseCursor::LeftRightResizeCursor); break;
    case SizingCode::Inside: setMouseCursor(juce::MouseCursor::DraggingHandCursor); break;
    default: break;
  }
}

void BoxScalingComponent::mouseExit(const juce::MouseEvent &) { setMouseCursor(juce::MouseCursor::NormalCursor); }

void BoxScalingComponent::mouseDown(const juce::MouseEvent &e) {
  dragMode_ = sizingCodeForPosition(e.x, e.y);
  startSpan_ = span_;
  pressPosition_ = e.getPosition();
}

void BoxScalingComponent::initMidpoints() {
  midpointsRead_ = true;
  savedMidpoints_.clear();
  for (t_object *cord : cords_) {
    long n = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(cord, ps_midpoints, &n, &av);
    // A cord without mid points still gets an empty entry, which keeps savedMidpoints_ in step
    // with cords_ by index.
    savedMidpoints_.emplace_back(av, av + n);
    sysmem_freeptr(av);
  }
}

void BoxScalingComponent::mouseDrag(const juce::MouseEvent &e) {
  // A press without movement starts no move and leaves no undo step. Once started, a return to the
  // press point must still be handled, or the boxes would stop short of their start.
  if (e.getOffsetFromDragStart().isOrigin() && !started_) return;
  if (dragMode_ == SizingCode::None) return;
  juce::Component::SafePointer<BoxScalingComponent> self(this);
  if (dragMode_ == SizingCode::Inside || scaleMode_ == MOVE_BELOW_RIGHT) {
    if (!started_) {
      auto av = atomsOf(boxes_);
      canvas_->beginMoveBoxes((long)av.size(), av.data(), str_tr(scaleMode_ == MOVE_BELOW_RIGHT ? "Move" : "Scale"),
                              true);
      started_ = true;
      repaint();
    }
    const double zoom = getZoomController().getZoomFactor();
    // The tool may move under the mouse: the offset is taken on screen.
    const auto d = e.getOffsetFromDragStart();
    canvas_->moveBoxes(d.x / zoom, d.y / zoom);
    // Moving the boxes can delete this tool, so no member may be touched until the pointer has
    // been checked.
    if (!self) return;
    // The span is set by hand in this mode, from the start of the drag and not from the last step.
    // The inside carries the frame along; any handle stretches it to the right and down, while the
    // boxes move either way.
    if (scaleMode_ == MOVE_BELOW_RIGHT) {
      if (dragMode_ == SizingCode::Inside) {
        span_.x = startSpan_.x + d.x;
        span_.y = startSpan_.y + d.y;
      } else {
        span_.width = startSpan_.width + d.x;
        span_.height = startSpan_.height + d.y;
      }
    }
    updateComponentBounds();
    return;
  }
  scaleStep(e);
}

void BoxScalingComponent::scaleStep(const juce::MouseEvent &e) {
  t_object *patcher = canvas_->getPatcher();
  t_object *controller = canvas_->getController();
  t_symbol *attr = canvas_->getRectAttribute();
  double px, py, cx, cy;
  canvas_->componentPositionToCanvas(this, e.getMouseDownX(), e.getMouseDownY(), px, py);
  canvas_->componentPositionToCanvas(this, e.x, e.y, cx, cy);
  const double dx = cx - px, dy = cy - py;
  const double x0 = startSpan_.x, y0 = startSpan_.y, w0 = startSpan_.width, h0 = startSpan_.height;
  const SizingCode m = dragMode_;
  // Only the edges that belong to the grabbed handle move. Dragging the right handle by 50 on a
  // frame from 100 to 300 gives right 350 and NW 250, a factor of 1.25, with the height unchanged.
  double left = x0, top = y0, right = x0 + w0, bottom = y0 + h0;
  if (sizingMovesLeft(m)) left = x0 + dx;
  if (sizingMovesRight(m)) right = x0 + w0 + dx;
  if (sizingMovesTop(m)) top = y0 + dy;
  if (sizingMovesBottom(m)) bottom = y0 + h0 + dy;
  if (juce::ModifierKeys::currentModifiers.isShiftDown())
    PatcherComponent::constrainAspectRatio(m, left, top, right, bottom, startSpan_);
  const double NW = right - left, NH = bottom - top;
  if (!started_) {
    auto av = atomsOf(boxes_);
    // The move has to begin before the loop below, since it records the start rectangles that
    // findMovingBox returns.
    canvas_->beginMoveBoxes((long)av.size(), av.data(), str_tr("Scale"), true);
    started_ = true;
    repaint();
  }
  // A frame without width or height cannot scale: the boxes stay.
  if (w0 == 0 || h0 == 0) return;
  const bool resize = resizing();
  // The zero-size return comes before this call, so each begin here meets its finish at the end.
  pvlinks::jpatcher_beginbulkupdate(patcher);
  for (t_object *box : boxes_) {
    BoxComponent *v = canvas_->boxComponentFromBox(box);
    if (!v) continue;
    double cur[4] = {0, 0, 0, 0};
    jbox_getrect(box, attr, cur);
    // Where the move the tool began put the box at its start.
    MovingBox *moving = canvas_->findMovingBox(v);
    // Scaling from the start rectangle at every step keeps rounding from adding up and lets a drag
    // back restore the boxes. A box the move doesn't hold falls back to its current rectangle.
    const double sx = moving ? moving->start.x : cur[0];
    const double sy = moving ? moving->start.y : cur[1];
    const double sw = moving ? moving->start.width : cur[2];
    const double sh = moving ? moving->start.height : cur[3];
    const double startFont = moving ? moving->startFontSize : 0;
    const bool growy = jbox_get_growy(box) != 0, growboth = jbox_get_growboth(box) != 0;
    const bool resizeThis = resize && !jbox_get_nogrow(box);
    t_atom a;
    atom_setobj(&a, box);
    // A box that isn't resized at this step gets its start font size back, in case an earlier step
    // scaled it before Command changed the mode.
    if (!resizeThis || growy || growboth) {
      if (startFont > 0) jbox_set_fontsize(box, startFont);
    } else if (startFont == 0 && controller) {
      // A start size of 0 means not yet recorded. The font size is saved and recorded at the box's
      // first resizing step, before setboxrect below can alter it.
      jpatchercontroller_saveattr(controller, 0, 1, &a, ps_fontsize);
      if (moving) moving->recordStartFontSize(jbox_get_fontsize(box));
    }
    // The box keeps its relative place in the frame. With the frame at 100 and a factor of 1.25, a
    // box starting at 140 goes to 100 + 40 * 1.25 = 150.
    const double nx = left + (sx - x0) * NW / w0, ny = top + (sy - y0) * NH / h0;
    if (!resizeThis) {
      const double r[4] = {nx, ny, sw, sh};
      if (controller) jpatchercontroller_setboxrect(controller, 1, &a, attr, r);
      continue;
    }
    const double width = left + (sx + sw - x0) * NW / w0 - nx;
    double height;
    // Boxes with growy alone become square, and growboth follows the frame's vertical factor. The
    // others keep their start proportions: 80 by 20 widened to 100 becomes 25 high, so dragging
    // just the bottom edge moves them without resizing them.
    if (growy && !growboth)
      height = width;
    else if (growboth)
      height = top + (sy + sh - y0) * NH / h0 - ny;
    else
      height = sw != 0 ? sh * width / sw : sh;
    const double r[4] = {nx, ny, width, height};
    if (controller) jpatchercontroller_setboxrect(controller, 3, &a, attr, r);
  }
  if (!cords_.empty() && controller) {
    // The mid points are read once per drag, before the first step changes them, so that later
    // steps scale the original values.
    if (!midpointsRead_) initMidpoints();
    for (size_t i = 0; i < cords_.size() && i < savedMidpoints_.size(); ++i) {
      const auto &saved = savedMidpoints_[i];
      // Mid points are pairs; an odd last atom is dropped.
      const size_t n = saved.size() / 2 * 2;
      if (n == 0) continue;
      std::vector<t_atom> scaled(n);
      for (size_t k = 0; k + 1 < n; k += 2) {
        atom_setfloat(&scaled[k], left + (atom_getfloat(&saved[k]) - x0) * NW / w0);
        atom_setfloat(&scaled[k + 1], top + (atom_getfloat(&saved[k + 1]) - y0) * NH / h0);
      }
      t_atom c;
      atom_setobj(&c, cords_[i]);
      jpatchercontroller_setattr(controller, 1, &c, ps_midpoints, 0, (long)n, scaled.data());
    }
  }
  pvlinks::jpatcher_finishbulkupdate(patcher);
  updateComponentBounds();
}

void BoxScalingComponent::mouseUp(const juce::MouseEvent &) {
  if (started_) {
    // Cleared first, so that a bounds update during endMoveBoxes no longer refreshes the display.
    started_ = false;
    canvas_->endMoveBoxes(false);
  }
  bubble_.reset();
  savedMidpoints_.clear();
  midpointsRead_ = false;
  dragMode_ = SizingCode::None;
  repaint();
}

juce::Colour BoxScalingComponent::frameColour() const {
  if (useCustomColour_) return customColour_;
  t_jrgba bg{1, 1, 1, 1};
  jpatcher_get_editing_bgcolor(canvas_->getPatcher(), &bg);
  const auto back = juce::Colour::fromFloatRGBA((float)bg.red, (float)bg.green, (float)bg.blue, 1.0f);
  return back.contrasting(0.75f).withAlpha(0.75f);
}

void BoxScalingComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform) {
  const double zoom = getZoomController().getZoomFactor();
  const auto t = juce::AffineTransform::translation((float)(margin_ - 0.5), (float)(margin_ - 0.5)).followedBy(transform);
  g.setColour(frameColour());
  // While dragging in this layer, just the grabbed handle is drawn, and nothing at all when the
  // inside was grabbed. MOVE_BELOW_RIGHT sits in another layer and keeps its full frame.
  const bool dragging = started_ && getParentComponent() == canvas_->getHideWhenDraggingLayer();
  // Paths are transformed before they are stroked, so the line width has to carry the zoom itself.
  const juce::PathStrokeType stroke((float)zoom);
  if (drawHandles_)
    for (int n = sizingNumber(SizingCode::TopLeft); n <= sizingNumber(SizingCode::Left); ++n) {
      const SizingCode mode = sizingCodeOf(n);
      if (dragging && mode != dragMode_) continue;
      const auto z = zoneOf(mode);
      juce::Path p;
      p.addRectangle(z.x, z.y, handleSize_, handleSize_);
      p.applyTransform(t);
      g.strokePath(p, stroke);
    }
  if (!dragging) {
    juce::Path frame;
    frame.addRectangle(0, 0, (float)span_.width, (float)span_.height);
    frame.applyTransform(t);
    g.strokePath(frame, stroke);
  }
}
