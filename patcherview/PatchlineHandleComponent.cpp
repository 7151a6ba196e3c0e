// The reshaping handles of a selected cord: placed a short way inside the
// cord's ends along its path, drawn as small circles, and forwarding every
// mouse event to the canvas.
#include "patcherview/PatchlineHandleComponent.h"

#include <algorithm>

#include "patcherview/PatcherComponent.h"
#include "patcherview/PatchlineComponent.h"
#include "zel/atom.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_path.h"
#include "zel/jpatchline_draw.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace nb = zel::patcherview::neighbours;

namespace {

// Half of kSegment, so a point this far along a straight segment is its middle. Changing one
// without the other moves the circle off that middle.
constexpr float kRadius = 3.0f;
// Half the side of the view's square, which is 12 units across and leaves 3 units around the
// circle for its stroke.
constexpr float kHalfBox = 6.0f;
// Handles sit on a piece of the cord this long.
constexpr double kSegment = 6.0;

// The number of points in the cord's "allpoints", or 0.
long pointCount(t_object *cord, double *first = nullptr, double *last = nullptr) {
  long n = 0;
  t_atom *av = nullptr;
  if (!cord || object_attr_getvalueof(cord, ps_allpoints, &n, &av) != KERR_NONE) return 0;
  // Each point is an x atom and a y atom: 3 points give n = 6, and the last point sits in atoms 4
  // and 5.
  const long points = n / 2;
  if (points > 0 && first) first[0] = atom_getfloat(av), first[1] = atom_getfloat(av + 1);
  if (points > 0 && last)
    last[0] = atom_getfloat(av + 2 * (points - 1)), last[1] = atom_getfloat(av + 2 * (points - 1) + 1);
  // The attribute call hands its array over, so it is freed here, after the coordinates are read
  // and also when it holds no whole point.
  if (av) sysmem_freeptr(av);
  return points;
}

juce::Point<float> along(t_jpath *path, double distance) {
  double x = 0, y = 0;
  jgraphics_path_getpointalongpath(path, distance, &x, &y);
  return {(float)x, (float)y};
}

}  // namespace

// ---- the canvas's reference to the handle under the pointer

PatchlineHandleComponent *PatcherComponent::getPatchlineHandleUnderMouse() const {
  return dynamic_cast<PatchlineHandleComponent *>(handleUnderMouse_.getComponent());
}

void PatcherComponent::setPatchlineHandleUnderMouse(PatchlineHandleComponent *h) { handleUnderMouse_ = h; }

// ---- the handle

PatchlineHandleComponent::PatchlineHandleComponent(PatcherComponent *canvas, PatchlineComponent *cord, int index)
    : ZoomableComponent(canvas->getZoomController()), canvas_(canvas), cord_(cord), index_(index) {
  setWantsKeyboardFocus(false);
  setMouseClickGrabsKeyboardFocus(false);
  if (auto *layer = canvas_->getHideWhenDraggingLayer()) layer->addChildComponent(this);
  // A handle made while the canvas reconnects cords waits until the drag
  // ends.
  if (!canvas_->hasPendingLines()) setVisible(true);
  updateComponentBounds();
}

PatchlineHandleComponent::~PatchlineHandleComponent() {
  // The canvas never stays in a gesture a vanished handle started; a canvas
  // that is going away itself is not called into.
  if ((pressed_ || mouseOver_) && canvas_ && !canvas_->isBeingDestroyed()) {
    auto &desktop = juce::Desktop::getInstance();
    const auto now = juce::Time::getCurrentTime();
    const auto when = pressed_ ? pressTime_ : now;
    const auto at = getLocalBounds().getCentre().toFloat();
    // A deleted handle can forward no more events, so the release and the exit are made up here at
    // its centre. A pressed handle stamps them with the time of its press.
    const juce::MouseEvent e(desktop.getMainMouseSource(), at, juce::ModifierKeys::currentModifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, this, this, when, at, when, 1, false);
    const auto onCanvas = e.getEventRelativeTo(canvas_);
    // Taken before the release is forwarded, so the exit depends on the state before the canvas
    // reacts to that release.
    const bool wasOver = mouseOver_;
    if (pressed_) canvas_->mouseUp(onCanvas);
    if (wasOver) canvas_->mouseExit(onCanvas);
  }
  // Cleared only while it still names this handle, because the pointer may have entered another
  // one since.
  if (canvas_ && canvas_->getPatchlineHandleUnderMouse() == this) canvas_->setPatchlineHandleUnderMouse(nullptr);
  outline_.reset();
}

void PatchlineHandleComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  // Each early return below leaves an empty rectangle, with the centre, colours and outline of the
  // last full run untouched.
  x = y = width = height = 0;
  t_object *cord = cord_ ? cord_->getObject() : nullptr;
  double first[2] = {0, 0}, last[2] = {0, 0};
  const long n = pointCount(cord, first, last);
  if (n < 2 || index_ >= n) return;
  t_jpath *path = jpatchline_getpath(cord);
  if (!path) return;
  const double length = jgraphics_path_getlength(path);
  // Distance from the cord's end to the near edge of the handle's segment. A path of 100 gives
  // 3.6, so the start segment runs from 3.6 to 9.6 and the end one from 90.4 to 96.4. A path of 14
  // gives 1, and the segments, 1 to 7 and 7 to 13, meet in the middle. Below 12 it turns negative,
  // down to -3 at a length of 6 or less.
  const double d = length < 17.4 ? std::max((length - 12.0) * 0.5, -3.0) : 3.6;

  if (index_ == 0) {
    fill_ = juce::Colour(0xff90ee90);
    stroke_ = juce::Colour(0xff006400);
  } else {
    fill_ = juce::Colour(0xffff0000);
    stroke_ = juce::Colour(0xff8b0000);
  }

  if (index_ == 0) {
    // The path has no points before its start, so the segment is laid vertically through the end
    // point instead. With d = -3 it reaches 3 above and 3 below, which centres the handle on the
    // cord's end.
    if (d < 0) {
      const juce::Point<float> p = along(path, 0);
      segment_ = {p.x, (float)(p.y + d), p.x, (float)(p.y + d + kSegment)};
    } else {
      segment_ = {along(path, d), along(path, d + kSegment)};
    }
  } else {
    if (d < 0) {
      const juce::Point<float> p = along(path, length);
      segment_ = {p.x, (float)(p.y - d - kSegment), p.x, (float)(p.y - d)};
    } else {
      segment_ = {along(path, length - d - kSegment), along(path, length - d)};
    }
  }
  // A segment of zero length has no direction to measure along, so its start serves as the centre.
  centre_ = segment_.getLength() > 0 ? segment_.getPointAlongLine(kRadius) : segment_.getStart();
  x = centre_.x - kHalfBox;
  y = centre_.y - kHalfBox;
  width = height = 2 * kHalfBox;
  // The outline is built around the old centre; dropping it makes the next paint or hit test
  // rebuild it.
  outline_.reset();
}

void PatchlineHandleComponent::updatePath() {
  if (!outline_) outline_ = std::make_unique<juce::Path>();
  outline_->clear();
  outline_->addEllipse(centre_.x - kRadius, centre_.y - kRadius, 2 * kRadius, 2 * kRadius);
}

bool PatchlineHandleComponent::hitTest(int x, int y) {
  if (!outline_) updatePath();
  if (!outline_) return false;
  const auto &zoom = getZoomController();
  // The outline is kept in canvas coordinates, so the point goes from view pixels to content
  // pixels to canvas units before the test.
  const auto inContent = zoom.getContentComponent().getLocalPoint(this, juce::Point<int>(x, y));
  const auto p = zoom.contentToCanvas(inContent.x, inContent.y);
  // The centre is inside: a line from the point that crosses no outline
  // starts inside too.
  return !outline_->intersectsLine({(float)p.x, (float)p.y, centre_.x, centre_.y});
}

void PatchlineHandleComponent::paint(juce::Graphics &g, const juce::AffineTransform &t) {
  // A pressed handle draws nothing but stays in place, so it keeps receiving the drag and the
  // release.
  if (pressed_) return;
  const auto &zoom = getZoomController();
  const auto origin = getLocalPoint(&zoom.getContentComponent(), zoom.canvasToContent(0, 0));
  if (!outline_) updatePath();
  // The shift comes after t and is in view pixels: it moves the canvas origin to where it falls
  // relative to this view.
  const auto at = t.translated((float)origin.x, (float)origin.y);
  g.setColour(fill_.withAlpha(mouseOver_ ? 1.0f : 0.3f));
  g.fillPath(*outline_, at);
  g.setColour(stroke_);
  g.strokePath(*outline_, juce::PathStrokeType(1.0f), at);
}

void PatchlineHandleComponent::updateMouseCursor() {
  // Run on enter and on each move, so a change of the Alt key shows at the next movement of the
  // pointer.
  setMouseCursor(juce::ModifierKeys::currentModifiers.isAltDown() ? juce::MouseCursor::CopyingCursor
                                                                  : juce::MouseCursor::NormalCursor);
}

void PatchlineHandleComponent::mouseEnter(const juce::MouseEvent &) {
  mouseOver_ = true;
  updateMouseCursor();
  canvas_->setPatchlineHandleUnderMouse(this);
  repaint();
}

void PatchlineHandleComponent::mouseExit(const juce::MouseEvent &) {
  canvas_->setPatchlineHandleUnderMouse(nullptr);
  mouseOver_ = false;
  repaint();
}

void PatchlineHandleComponent::mouseMove(const juce::MouseEvent &e) {
  updateMouseCursor();
  canvas_->mouseMove(e.getEventRelativeTo(canvas_));
}

void PatchlineHandleComponent::mouseDown(const juce::MouseEvent &e) {
  pressed_ = true;
  pressTime_ = e.eventTime;
  // The canvas reconnects the cord from this end while the press lasts.
  canvas_->setDraggedHandle(this);
  // Sent after the dragged handle is set, so the canvas can already tell that this press began on
  // a handle.
  canvas_->mouseDown(e.getEventRelativeTo(canvas_));
}

void PatchlineHandleComponent::mouseDrag(const juce::MouseEvent &e) { canvas_->mouseDrag(e.getEventRelativeTo(canvas_)); }

void PatchlineHandleComponent::mouseUp(const juce::MouseEvent &e) {
  // The release may hand this handle to another cord or free it.
  juce::Component::SafePointer<PatchlineHandleComponent> self(this);
  // A local copy, since the members may be gone once the canvas has handled the release.
  PatcherComponent *canvas = canvas_;
  canvas->mouseUp(e.getEventRelativeTo(canvas));
  canvas->setDraggedHandle(nullptr);
  if (self) pressed_ = false;
}

void PatchlineHandleComponent::visibilityChanged() {
  // Brings the bounds up to date when a hidden handle appears, as the cord may have changed shape
  // meanwhile.
  if (isShowing()) updateComponentBounds();
}
