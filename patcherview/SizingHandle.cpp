// See SizingHandle.h.
#include "patcherview/SizingHandle.h"

#include "zel/host/jbox.h"
#include "patcheredit/jbox_hittest.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/PatcherComponent_gesture.h"
#include "zel/host/jclue.h"
#include "zel/host/symbols.h"
#include "zel/preferences.h"
#include "zel/symbol.h"

namespace clue = zel::uikit::links;

namespace {

// This is in canvas units, so it is taken off only after the view's corners have been converted to
// canvas coordinates.
constexpr double kMargin = 7;

juce::MouseCursor::StandardCursorType cursorFor(int code) {
  switch (sizingCodeOf(code)) {
    case SizingCode::Top:
    case SizingCode::Bottom:
      return juce::MouseCursor::UpDownResizeCursor;
    case SizingCode::TopRight:
    case SizingCode::BottomLeft:
      return juce::MouseCursor::BottomLeftCornerResizeCursor;
    case SizingCode::Right:
    case SizingCode::Left:
      return juce::MouseCursor::LeftRightResizeCursor;
    // The top-left corner shares the bottom-right cursor because both lie on the same diagonal;
    // Inside and None end here too.
    default:
      return juce::MouseCursor::BottomRightCornerResizeCursor;
  }
}

// Small zoom factors keep the handle 2 pixels wide.
double sideFor(double zoom) { return 8 * zoom < 2 && zoom > 0 ? 2 / zoom : 8; }

}  // namespace

BoxSizingComponent::BoxSizingComponent(BoxComponent &box, int sizingMode, int position)
    : ZoomableComponent(box.getZoomController()), box_(box), sizingMode_(sizingMode), position_(position) {
  setWantsKeyboardFocus(false);
  // The handle is placed in a layer of the canvas and not inside the box view, so it has to listen
  // for the box's moves to follow it. The box view must outlive the handle, whose destructor uses
  // the reference to stop listening.
  box_.addComponentListener(this);
  // The cursor follows what a drag does, not where the handle sits.
  setMouseCursor(cursorFor(sizingMode_));
}

BoxSizingComponent::~BoxSizingComponent() { box_.removeComponentListener(this); }

void BoxSizingComponent::getBoundsCanvasRelativeForBox(BoxComponent &box, int position, double &x, double &y,
                                                       double &w, double &h) {
  auto &zoom = box.getZoomController();
  // At zoom 0.125 a side of 8 units would be 1 pixel, so the side becomes 2 / 0.125 = 16 units,
  // which is 2 pixels. A zoom of zero or less keeps 8 and avoids the division.
  const double a = sideFor(zoom.getZoomFactor());
  // The box view covers the box plus a margin on every side.
  const auto b = box.getBoundsInParent();
  const auto tl = zoom.contentToCanvas(b.getX(), b.getY());
  const auto br = zoom.contentToCanvas(b.getRight(), b.getBottom());
  const double bx = tl.x + kMargin, by = tl.y + kMargin;
  const double bw = br.x - tl.x - 2 * kMargin, bh = br.y - tl.y - 2 * kMargin;
  t_jboxdrawparams params{};
  jbox_getdrawparams(box.getObject(), box.getCanvas().getView(), &params);
  // Half the border's thickness moves the handle's centre inwards to the middle of the border
  // line. For a box at x 100, width 60, border 2 and side 8, the left handles start at 100 + 1 - 4
  // = 97, the middle ones at 126 and the right ones at 155.
  const double t = params.d_borderthickness / 2, half = a / 2;
  switch (sizingCodeOf(position)) {
    case SizingCode::TopLeft:
    case SizingCode::BottomLeft:
    case SizingCode::Left:
      x = bx + t - half;
      break;
    case SizingCode::Top:
    case SizingCode::Bottom:
      x = bx + bw / 2 - half;
      break;
    default:
      x = bx + bw - t - half;
  }
  switch (sizingCodeOf(position)) {
    case SizingCode::TopLeft:
    case SizingCode::Top:
    case SizingCode::TopRight:
      y = by + t - half;
      break;
    case SizingCode::Right:
    case SizingCode::Left:
      y = by + bh / 2 - half;
      break;
    default:
      y = by + bh - t - half;
  }
  w = h = a;
}

void BoxSizingComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  // The place comes from position_, never from the sizing mode, as the two can differ.
  getBoundsCanvasRelativeForBox(box_, position_, x, y, width, height);
}

void BoxSizingComponent::componentMovedOrResized(juce::Component &, bool, bool) { updateComponentBounds(); }

void BoxSizingComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform) {
  const double zoom = getZoomController().getZoomFactor();
  // The square is one unit smaller than the handle's side because the frame, centred on its
  // outline, adds half a unit all round: 0.5 to 7.5 becomes 0 to 8.
  const float s = (float)(8 * zoom < 2 && zoom > 0 ? 2 / zoom - 1 : 7);
  const bool presentation = box_.getCanvas().getPresentation();
  const juce::Colour fill = juce::Colours::white.withAlpha(0.7f);
  const juce::Colour edge = juce::Colours::black.withAlpha(presentation ? 1.0f : 0.5f);
  if (transform.isOnlyTranslation()) {
    // Every selected box shows its handles: an upright square is filled and
    // framed as rectangles (the stroked path's pixels, but for a level of
    // rounding at the corners) without building a stroke outline each time.
    const float dx = transform.getTranslationX(), dy = transform.getTranslationY();
    g.setColour(fill);
    g.fillRect(juce::Rectangle<float>(0.5f + dx, 0.5f + dy, s, s));
    g.setColour(edge);
    g.drawRect(juce::Rectangle<float>(dx, dy, s + 1, s + 1), 1.0f);
    return;
  }
  juce::Path square;
  square.addRectangle(0.5f, 0.5f, s, s);
  // The path is transformed before it is stroked, so the frame stays 1 thick however the transform
  // scales the square.
  square.applyTransform(transform);
  g.setColour(fill);
  g.fillPath(square);
  g.setColour(edge);
  g.strokePath(square, juce::PathStrokeType(1.0f));
}

bool BoxSizingComponent::hitTest(int x, int y) {
  // The point goes through the box view's own coordinates and then the view's position, because
  // the handle and the box view need not share a parent.
  const auto p = box_.getLocalPoint(this, juce::Point<int>(x, y));
  double cx = 0, cy = 0;
  box_.getCanvas().worldToCanvas(box_.getX() + p.x, box_.getY() + p.y, cx, cy);
  const long mods = juce::ModifierKeys::getCurrentModifiers().isAltDown() ? 8 : 0;
  long area = 0, index = 0;
  // The box itself decides where its outlet is, so the handle gives way on exactly the area the
  // box claims.
  jbox_hittest(box_.getObject(), box_.getCanvas().getView(), mods, &area, &index, cx, cy);
  return area != HIT_OUTLET;
}

void BoxSizingComponent::mouseEnter(const juce::MouseEvent &) {
  if (preferences_getlong("layoutbubbles")) clue::jclue_writemessage(ps_jpatcher, ps_growbox);
}

// Clearing does not depend on the preference, so a hint is removed even if the preference was
// turned off after it appeared.
void BoxSizingComponent::mouseExit(const juce::MouseEvent &) { clue::jclue_clear(); }

void BoxSizingComponent::mouseDown(const juce::MouseEvent &e) {
  // The press reaches the canvas as a hit on a sizing area with the sizing mode as its detail. The
  // handle keeps no drag state, so drags and the release must be passed on with the same box.
  box_.getCanvas().mouseDown(e, &box_, HIT_SIZE, sizingMode_, false, false);
}

void BoxSizingComponent::mouseDrag(const juce::MouseEvent &e) { box_.getCanvas().mouseDrag(e, &box_); }

void BoxSizingComponent::mouseUp(const juce::MouseEvent &e) { box_.getCanvas().mouseUp(e, &box_); }

BoxSizingComponent *PatcherComponent::createBoxSizingComponent(BoxComponent *box, int behaviour, int position) {
  if (!box) return nullptr;
  auto made = std::make_unique<BoxSizingComponent>(*box, behaviour, position);
  // The plain pointer is taken before the move, which leaves made empty. sizingComponents_ owns
  // the handle, while the layer and the caller only borrow it.
  BoxSizingComponent *c = made.get();
  sizingComponents_.push_back(std::move(made));
  hideWhenDraggingLayer_->addAndMakeVisible(c);
  // The box listener reports only later moves, so the first placement has to be asked for here,
  // once the handle has its parent.
  c->updateComponentBounds();
  return c;
}
