// See JPopupHolderComponent.h.
#include "patcherview/JPopupHolderComponent.h"

#include <algorithm>
#include <cmath>

#include "patcherview/PatcherComponent.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/patcherview.h"

namespace {

}  // namespace

// ---- WindowFollower

WindowFollower::WindowFollower(juce::Component *f, juce::Component *t, int e)
    : follower_(f), target_(t ? t->getTopLevelComponent() : nullptr), edges_(e) {
  // Without a follower or a target nothing is registered and the offsets are not measured.
  if (!follower_ || !target_) return;
  // The left and top edges win over the right and bottom ones.
  if (edges_ & left)
    dx_ = follower_->getX() - target_->getX();
  else if (edges_ & right)
    dx_ = follower_->getX() - target_->getRight();
  // Each offset is measured from the edge followed: a follower at y 520 with the target's bottom
  // at 500 keeps 20, and lands at 620 when that bottom moves to 600.
  if (edges_ & top)
    dy_ = follower_->getY() - target_->getY();
  else if (edges_ & bottom)
    dy_ = follower_->getY() - target_->getBottom();
  target_->addComponentListener(this);
}

WindowFollower::~WindowFollower() {
  if (target_) target_->removeComponentListener(this);
}

void WindowFollower::componentMovedOrResized(juce::Component &c, bool, bool) {
  if (!follower_ || &c != target_.getComponent()) return;
  // An axis with no followed edge keeps the follower's own position.
  int x = follower_->getX(), y = follower_->getY();
  if (edges_ & left)
    x = c.getX() + dx_;
  else if (edges_ & right)
    x = c.getRight() + dx_;
  if (edges_ & top)
    y = c.getY() + dy_;
  else if (edges_ & bottom)
    y = c.getBottom() + dy_;
  follower_->setTopLeftPosition(x, y);
}

void WindowFollower::componentBroughtToFront(juce::Component &c) {
  // Raises the follower without taking the keyboard focus from the window the user has just
  // brought forward.
  if (follower_ && &c == target_.getComponent()) follower_->toFront(false);
}

void WindowFollower::componentVisibilityChanged(juce::Component &c) {
  // isShowing also takes the parents and a minimised window into account, which the plain visible
  // flag would not.
  if (follower_ && &c == target_.getComponent()) follower_->setVisible(c.isShowing());
}

void WindowFollower::componentBeingDeleted(juce::Component &c) {
  if (&c != target_.getComponent()) return;
  c.removeComponentListener(this);
  target_ = nullptr;
}

// ---- JPopupHolderComponent

JPopupHolderComponent::JPopupHolderComponent(t_object *v) : view(v) {
  setWantsKeyboardFocus(false);
  setOpaque(false);
  PatcherComponent *c = nullptr;
  // The view hands its components back through the pointer argument; c stays null when there is no
  // view, and the holder is then left without a canvas or a size.
  if (view) object_method(view, ps_patchercomponent, &c);
  canvas = c;
  if (c) {
    // The bounds are noted before the canvas becomes a child, since the layout in resized
    // overwrites them.
    canvasStartBounds_ = c->getBounds();
    addAndMakeVisible(c);
    setSize(c->getWidth() + padLeft() + padRight(), c->getHeight() + padTop() + padBottom());
  }
  juce::Component *inner = nullptr;
  if (view) object_method(view, ps_patchercontentcomponent, &inner);
  content = inner;
  // Presses on the canvas content reach the holder's mouseDown and mouseDrag this way. False
  // leaves out events of nested children.
  if (inner) inner->addMouseListener(this, false);
}

JPopupHolderComponent::~JPopupHolderComponent() {
  // The animator belongs to the whole desktop and outlives the holder, so a registration left
  // there would call a dead object. The mouse listeners are taken off for the same reason.
  stopListeningToAnimator();
  if (isCurrentlyModal(false)) exitModalState(0);
  if (content) content->removeMouseListener(this);
  if (clickScreen) clickScreen->removeMouseListener(this);
  follower_.reset();
  releaseCanvas();
}

// The canvas is detached, not deleted: the holder borrows it. A canvas that has since moved to
// another parent is left where it is.
void JPopupHolderComponent::releaseCanvas() {
  if (canvas && canvas->getParentComponent() == this) removeChildComponent(canvas);
  canvas = nullptr;
}

// Sides count 0 top, 1 left, 2 bottom, 3 right. With a border of 1.4 and an arrow size of 10, the
// arrow's side gets 11 pixels and the others 1.
int JPopupHolderComponent::pad(int side) const {
  const int border = juce::roundToInt(borderThickness);
  return border + (drawArrow && arrowSide == side ? arrowSize : 0);
}

void JPopupHolderComponent::resized() {
  const juce::Rectangle<int> inner(padLeft(), padTop(), std::max(0, getWidth() - padLeft() - padRight()),
                                   std::max(0, getHeight() - padTop() - padBottom()));
  if (canvas) {
    // The scroll position is saved and put back because resizing the viewport's owner can shift
    // it.
    juce::Point<int> scroll;
    auto *viewport = canvas->getViewport();
    if (viewport) scroll = viewport->getViewPosition();
    canvas->setBounds(inner);
    if (viewport) viewport->setViewPosition(scroll);
  }
  if (clickScreen) clickScreen->setBounds(inner);
}

bool JPopupHolderComponent::getCanvasRect(juce::Rectangle<int> &out) const {
  if (!canvas) return false;
  out = canvas->getBounds();
  return true;
}

void JPopupHolderComponent::setRect(double x, double y, double width, double height) {
  // Converting a NaN or an infinity to int is undefined, so such a rectangle is ignored whole.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height)) return;
  // The rectangle is the canvas area, rounded outwards, with the pads added around it: x 10.4 and
  // width 20.2 cover 10 to 31, so the canvas is 21 wide.
  const int l = (int)std::floor(x), t = (int)std::floor(y);
  setBounds(l - padLeft(), t - padTop(), (int)std::ceil(x + width) - l + padLeft() + padRight(),
            (int)std::ceil(y + height) - t + padTop() + padBottom());
}

juce::Component *JPopupHolderComponent::ownerComponent() const {
  if (!ownerView) return nullptr;
  juce::Component *c = nullptr;
  object_method(ownerView, ps_getcomponent, &c);
  return c;
}

bool JPopupHolderComponent::toolbarButton(juce::Rectangle<int> &button, long &code) const {
  if (!toolbarCommand || !ownerView) return false;
  double r[4] = {0, 0, 0, 0};
  code = 0;
  object_method(ownerView, ps_gettoolbaritemscreenboundsandbar, toolbarCommand, r, &code);
  // Written as a negated test so that a NaN size is refused along with zero and negative ones.
  if (!(r[2] > 0) || !(r[3] > 0)) return false;
  button = juce::Rectangle<double>(r[0], r[1], r[2], r[3]).toNearestInt();
  return true;
}

void JPopupHolderComponent::positionNearToolbarButton() {
  juce::Rectangle<int> b;
  long code = 0;
  if (!toolbarButton(b, code)) return;
  t_rect v{0, 0, 0, 0};
  if (ownerView) patcherview_get_rect(ownerView, &v);
  // Both dimensions get arrow room at first; the one across the arrow's direction gives it back
  // before setBounds.
  const int extra = drawArrow ? 2 * arrowSize : 0;
  int w = std::max(0, getWidth() + extra), h = std::max(0, getHeight() + extra);
  int x = getX(), y = getY();
  // Centred on the button when narrow enough, else kept near the view's middle.
  auto along = [](int size, int bStart, int bSize, int vStart, int vSize) {
    // A popup of 60 by a button 40 wide at 100 starts at 90, so both have their middle at 120.
    if (size < 2 * bSize) return bStart + bSize / 2 - size / 2;
    // Wider popups reach at least 15 pixels past the button at both ends. In a view 800 wide from
    // 0, a popup of 300 starts at 85 for a button of 40 at 100, and at 455 for one at 700.
    int t = (int)((vSize - size) * 0.5 + vStart);
    t = std::min(t, bStart - 15);
    return size + t < bStart + bSize + 15 ? bStart + bSize - size + 15 : t;
  };
  // Codes 0 and 1 put the popup below or above the button, the rest beside it.
  // positionInsideToolbar swaps the two directions.
  if (code == 0 || code == 1) {
    const bool below = (code == 0 && !positionInsideToolbar) || (code == 1 && positionInsideToolbar);
    if (below) {
      // The tip is kept in screen coordinates; getBorderPath turns it into local ones when it
      // draws.
      arrowTipY = b.getBottom();
      y = b.getBottom() + toolbarOffset;
      arrowSide = 0;
    } else {
      arrowTipY = b.getY();
      y = b.getY() - h - toolbarOffset;
      arrowSide = 2;
    }
    arrowTipX = b.getX() + b.getWidth() / 2;
    x = along(w, b.getX(), b.getWidth(), (int)v.x, (int)v.width);
  } else {
    // Code 2 goes to the left and code 3 to the right unless swapped; any other code falls to the
    // right.
    const bool leftOf = (code == 3 && positionInsideToolbar) || (code == 2 && !positionInsideToolbar);
    if (leftOf) {
      arrowTipX = b.getX();
      x = b.getX() - w - toolbarOffset;
      arrowSide = 3;
    } else {
      arrowTipX = b.getRight();
      x = b.getRight() + toolbarOffset;
      arrowSide = 1;
    }
    arrowTipY = b.getY() + b.getHeight() / 2;
    y = along(h, b.getY(), b.getHeight(), (int)v.y, (int)v.height);
  }
  // The extra room across the arrow is removed evenly from both ends, so the placing found above
  // keeps its centre: with an arrow size of 10, a width of 220 at x 90 becomes 200 at 100.
  if (drawArrow) {
    if (arrowSide == 1 || arrowSide == 3) {
      h -= 2 * arrowSize;
      y += arrowSize;
    } else {
      w -= 2 * arrowSize;
      x += arrowSize;
    }
  }
  setBounds(x, y, std::max(0, w), std::max(0, h));
}

void JPopupHolderComponent::adjustBoundsToKeepOnScreen() {
  const auto *display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getBounds().getCentre());
  const juce::Rectangle<int> d = display ? display->userArea : juce::Rectangle<int>();
  int x = getX(), y = getY();
  const int w = getWidth(), h = getHeight();
  // A popup of at least 41 pixels each way may hang off the screen while more than 20 pixels of it
  // show. On a display ending at 1000, x 979 stays and x 980 is pulled back.
  if (w >= 41 && h >= 41 && !d.isEmpty() && x + 20 < d.getRight() && y + 20 < d.getBottom() &&
      x + w - 20 > d.getX() && y + h - 20 > d.getY())
    return;
  if (x + w > d.getRight()) x = d.getRight() - w;
  // The left and top limits come last, so a popup larger than the display keeps its top left
  // corner in view.
  x = std::max(x, d.getX());
  if (y + h > d.getBottom()) y = d.getBottom() - h;
  y = std::max(y, d.getY());
  juce::Rectangle<int> b;
  long code = 0;
  const juce::Rectangle<int> now(x, y, w, h);
  // A popup that would cover its button moves 5 pixels to the right of it, or to the left when the
  // right has no room.
  if (!now.isEmpty() && toolbarButton(b, code) && !b.isEmpty() && now.intersects(b))
    x = b.getRight() + w + 5 < d.getRight() ? b.getRight() + 5 : b.getX() - w - 5;
  setTopLeftPosition(x, y);
}

void JPopupHolderComponent::makeFollower() {
  if (!followOwnerView) return;
  juce::Component *owner = ownerComponent();
  if (!owner) return;
  juce::Component *top = owner->getTopLevelComponent();
  // A follower already on the right window is kept with its offsets. A new one measures them from
  // where both windows stand now.
  if (follower_ && follower_->getTarget() == top) return;
  follower_ = std::make_unique<WindowFollower>(this, top, followEdges_);
}

void JPopupHolderComponent::deleteFollower() { follower_.reset(); }

// Gives the strip, one pixel thick, from which the popup grows and into which it shrinks: top for
// 1, right for 2, bottom for 3, otherwise left. For a rectangle 200 wide at x 100, value 2 gives a
// strip at x 299.
juce::Rectangle<int> JPopupHolderComponent::collapsedBounds(juce::Rectangle<int> full) const {
  switch (animationGrowPosition) {
    case 1:
      return full.withHeight(1);
    case 2:
      return full.withLeft(full.getRight() - 1);
    case 3:
      return full.withTop(full.getBottom() - 1);
    default:
      return full.withWidth(1);
  }
}

void JPopupHolderComponent::vis(bool m) {
  makeFollower();
  adjustBoundsToKeepOnScreen();
  // The native window exists from here on, so this has to come before getPeer below.
  addToDesktop(ignoreKeyPresses ? juce::ComponentPeer::windowIgnoresKeyPresses : 0);
  if (auto *peer = getPeer()) {
    juce::Component *target = follower_ ? follower_->getTarget() : nullptr;
    juce::ComponentPeer *below = target ? target->getPeer() : nullptr;
    peer->setNativeWindowToStayAbove(below ? below->getNativeHandle() : nullptr);
  }
  if (animationTime > 0) {
    // The full bounds are read before the holder shrinks to its strip, as they are the animation's
    // goal.
    const juce::Rectangle<int> full = getBounds();
    setBounds(collapsedBounds(full));
    setVisible(true);
    auto &animator = juce::Desktop::getInstance().getAnimator();
    // The flag mirrors the registration, so that stopListeningToAnimator can be called at any
    // time.
    if (!listeningToAnimator) {
      animator.addChangeListener(this);
      listeningToAnimator = true;
    }
    animator.animateComponent(this, full, 1.0f, animationTime, false, 3.0, 0.0);
  } else {
    setVisible(true);
  }
  modal = m;
  // The last argument keeps the holder alive when the modal state ends, so that it can be shown
  // again.
  if (modal) enterModalState(true, nullptr, false);
}

void JPopupHolderComponent::stopListeningToAnimator() {
  if (!listeningToAnimator) return;
  juce::Desktop::getInstance().getAnimator().removeChangeListener(this);
  listeningToAnimator = false;
}

void JPopupHolderComponent::invis() {
  // Done first, so that the closing animation below sends no started or ended message to
  // animationListener.
  stopListeningToAnimator();
  if (view) patcherview_set_visible(view, 0);
  if (follower_ && follower_->getTarget()) follower_.reset();
  if (isCurrentlyModal(false)) exitModalState(0);
  modal = false;
  if (animationTime > 0 && isVisible()) {
    const juce::Rectangle<int> full = getBounds();
    // Here the animator moves a proxy image. The holder can therefore be hidden at once and given
    // its full bounds back, ready for the next vis.
    juce::Desktop::getInstance().getAnimator().animateComponent(this, collapsedBounds(full), 1.0f, animationTime,
                                                                 true, 3.0, 0.0);
    setVisible(false);
    setBounds(full);
  } else {
    setVisible(false);
  }
  // Must come before removeFromDesktop, which destroys the native window.
  if (auto *peer = getPeer()) peer->setNativeWindowToStayAbove(nullptr);
  if (isOnDesktop()) removeFromDesktop();
}

void JPopupHolderComponent::inputAttemptWhenModal() {
  // A click outside a modal popup closes it; when vis was called without modal the attempt is
  // ignored.
  if (!modal) return;
  exitModalState(0);
  invis();
}

void JPopupHolderComponent::mouseDown(const juce::MouseEvent &e) {
  if (follower_)
    if (juce::Component *target = follower_->getTarget()) target->toFront(true);
  // The event may come from the canvas content or the click screen, so it is converted to the
  // holder's coordinates before the dragger uses it.
  dragOrigin = getPosition();
  dragger_.startDraggingComponent(this, e.getEventRelativeTo(this));
}

// The toolkit's dragger: the events come from components that move with the
// holder, so each one moves it by its own step.
void JPopupHolderComponent::mouseDrag(const juce::MouseEvent &e) {
  if (canDragBackground) dragger_.dragComponent(this, e.getEventRelativeTo(this), nullptr);
}

void JPopupHolderComponent::changeListenerCallback(juce::ChangeBroadcaster *) {
  auto &animator = juce::Desktop::getInstance().getAnimator();
  // The change message does not say which component it concerns, so the holder asks whether it is
  // moving itself. Once it is not, it reports the end and unregisters.
  if (animator.isAnimating(this)) {
    if (animationListener) object_method(animationListener, ps_animationstarted, view);
  } else {
    if (animationListener) object_method(animationListener, ps_animationended, view);
    stopListeningToAnimator();
  }
}

// Outlines the canvas rectangle clockwise from the top left, breaking out to the arrow tip on the
// side that has it. The sides are thus visited in the order 0, 3, 2, 1. A canvas of one pixel or
// less either way gives an empty path.
juce::Path JPopupHolderComponent::getBorderPath() const {
  juce::Path p;
  if (!canvas) return p;
  const auto r = canvas->getBounds().toFloat();
  const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
  if (w <= 1 || h <= 1) return p;
  const float c = borderCornerSize, s = (float)arrowSize;
  const auto tip = getLocalPoint(nullptr, juce::Point<int>(arrowTipX, arrowTipY)).toFloat();
  const float tx = tip.x, ty = tip.y;
  const float pi = juce::MathConstants<float>::pi;
  const bool arrow = drawArrow;
  p.startNewSubPath(x + c, y);
  if (arrow && arrowSide == 0) {
    // The arrow's base is arrowSize wide and centred on the tip: size 10 with the tip at 100 runs
    // from 95 to 105.
    p.lineTo(tx - s / 2, y);
    p.lineTo(tx, ty);
    p.lineTo(tx + s / 2, y);
  }
  p.lineTo(x + w - c, y);
  // JUCE measures arc angles clockwise from twelve o'clock, so the top right corner is the first
  // quarter. A corner size of zero leaves the corners square.
  if (c > 0) p.addArc(x + w - 2 * c, y, 2 * c, 2 * c, 0, pi / 2);
  if (arrow && arrowSide == 3) {
    p.lineTo(x + w, ty - s / 2);
    p.lineTo(tx, ty);
    p.lineTo(x + w, ty + s / 2);
  }
  p.lineTo(x + w, y + h - c);
  if (c > 0) p.addArc(x + w - 2 * c, y + h - 2 * c, 2 * c, 2 * c, pi / 2, pi);
  if (arrow && arrowSide == 2) {
    p.lineTo(tx + s / 2, y + h);
    p.lineTo(tx, ty);
    p.lineTo(tx - s / 2, y + h);
  }
  p.lineTo(x + c, y + h);
  if (c > 0) p.addArc(x, y + h - 2 * c, 2 * c, 2 * c, pi, 3 * pi / 2);
  if (arrow && arrowSide == 1) {
    p.lineTo(x, ty + s / 2);
    p.lineTo(tx, ty);
    p.lineTo(x, ty - s / 2);
  }
  p.lineTo(x, y + c);
  // The last arc closes the full turn.
  if (c > 0) p.addArc(x, y, 2 * c, 2 * c, 3 * pi / 2, 2 * pi);
  p.closeSubPath();
  return p;
}

void JPopupHolderComponent::paint(juce::Graphics &g) {
  t_object *patcher = view ? static_cast<t_object *>(object_attr_getobj(view, ps_patcher)) : nullptr;
  // Half transparent black is the fallback when there is no patcher or its colour can't be read.
  juce::Colour bg = juce::Colours::black.withAlpha(0.5f);
  if (patcher) {
    t_jrgba c{0, 0, 0, 0};
    if (jpatcher_get_bgcolor(patcher, &c) == KERR_NONE)
      bg = juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha);
  }
  const float t = borderThickness;
  const bool border = t > 0 && borderColour.getAlpha() != 0;
  if (!drawArrow) {
    if (bg.getAlpha() != 0) {
      g.setColour(bg);
      g.fillRoundedRectangle(getLocalBounds().toFloat(), borderCornerSize);
    }
    if (border) {
      g.setColour(borderColour);
      // A stroke straddles its line, so the rectangle is drawn in by half the thickness: a border
      // of 4 is inset by 2 and stays within the bounds.
      g.drawRoundedRectangle(t / 2, t / 2, getWidth() - t, getHeight() - t, borderCornerSize, t);
    }
    return;
  }
  const juce::Path path = getBorderPath();
  if (bg.getAlpha() != 0) {
    g.setColour(bg);
    g.fillPath(path);
  }
  if (border) {
    g.setColour(borderColour);
    g.strokePath(path, juce::PathStrokeType(t));
  }
}

// ---- attributes

void JPopupHolderComponent::setBorderThickness(float v) {
  // A dictionary of a patch may hold anything: no negative or odd values.
  if (!std::isfinite(v) || v < 0) return;
  // The border may take at most half the shorter side, 30 for a holder of 100 by 60. Before the
  // holder has a size there is nothing to measure against and the value is kept.
  const float half = std::min(getWidth(), getHeight()) / 2.0f;
  if (getWidth() > 0 && getHeight() > 0 && v > half) v = half;
  if (v != borderThickness) {
    // The frame grows outwards and the canvas stays put on the screen: from 2 to 5, d is -3, so
    // the corner moves 3 up and left and each dimension gains 6.
    const int d = (int)(borderThickness - v);
    borderThickness = v;
    setBounds(getX() + d, getY() + d, getWidth() - 2 * d, getHeight() - 2 * d);
  }
  // Called directly because setBounds triggers no layout when the size is unchanged.
  resized();
  repaint();
}

void JPopupHolderComponent::setBorderCornerSize(float v) {
  if (!std::isfinite(v) || v < 0) return;
  borderCornerSize = v;
  repaint();
}

void JPopupHolderComponent::setBorderColour(juce::Colour c) {
  borderColour = c;
  repaint();
}

void JPopupHolderComponent::setDrawArrow(bool on) {
  drawArrow = on;
  // The pads change with it.
  resized();
  repaint();
}

void JPopupHolderComponent::setToolbarOffset(float v) {
  // The upper limit keeps the conversion to int in range; a refused value leaves the old offset.
  if (!std::isfinite(v) || v < 0 || v > 1e6f) return;
  toolbarOffset = (int)v;
  repaint();
}

void JPopupHolderComponent::setAnimationTime(float ms) {
  if (!std::isfinite(ms) || ms < 0 || ms > 1e7f) return;
  animationTime = (int)ms;
}

void JPopupHolderComponent::setFollowEdges(int e) {
  followEdges_ = e;
  if (follower_) follower_->setEdges(e);
}

void JPopupHolderComponent::setClickScreenShouldBlockMouse(bool on) {
  clickScreenBlocksMouse = on;
  // The click screen is made the first time it is wanted and then kept. Turning it off just lets
  // the mouse through to the canvas.
  if (on && !clickScreen) {
    clickScreen = std::make_unique<juce::Component>();
    addAndMakeVisible(*clickScreen);
    // With the screen on top the canvas content gets no presses, so the holder listens here to
    // stay draggable.
    clickScreen->addMouseListener(this, false);
  }
  if (clickScreen) {
    clickScreen->toFront(false);
    clickScreen->setInterceptsMouseClicks(on, false);
  }
  // Gives a newly made screen its bounds over the canvas area.
  resized();
}
