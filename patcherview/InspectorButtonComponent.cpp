// See InspectorButtonComponent.h.
#include "patcherview/InspectorButtonComponent.h"

#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/PostCircularMenu.h"
#include "zel/host/jclue.h"
#include "zel/host/symbols.h"
#include "zel/symbol.h"

namespace {
// Places a round button over the left edge of a box and asks the canvas for the box's menu on
// mouse down. Construction registers it with the box view and marks the view as showing the
// button; destruction undoes both. If the view goes first, box_ becomes null, after which the
// bounds are empty and a press opens nothing.
constexpr double kSidePixels = 18;
}  // namespace

InspectorButtonComponent::InspectorButtonComponent(BoxComponent *box)
    : ZoomableComponent(box->getZoomController()), box_(box) {
  shadow_.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.6f), 2, {0, 0}));
  setComponentEffect(&shadow_);
  box_->addComponentListener(this);
  box_->setInspectorButtonShown(true);
  box_->repaint();
}

InspectorButtonComponent::~InspectorButtonComponent() {
  // The component holds a plain pointer to shadow_, a member destroyed before the base class, so
  // the link is cut first.
  setComponentEffect(nullptr);
  if (!box_) return;
  box_->removeComponentListener(this);
  box_->setInspectorButtonShown(false);
  box_->repaint();
}

void InspectorButtonComponent::componentBeingDeleted(juce::Component &c) {
  if (&c != box_) return;
  box_->removeComponentListener(this);
  box_ = nullptr;
}

void InspectorButtonComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  x = y = width = height = 0;
  if (!box_) return;
  double bx = 0, by = 0, bw = 0, bh = 0;
  box_->getBoundsCanvasRelative(bx, by, bw, bh);
  const double zoom = getZoomController().getZoomFactor();
  // Canvas units shrink as zoom grows: at zoom 2 the side is 9 units, drawn as 18 pixels. A zoom
  // of zero or less counts as 1.
  const double side = kSidePixels / (zoom > 0 ? zoom : 1);
  const double m = box_->getMargin();
  // Four fifths of the button lie left of the edge inside the box's margin: at zoom 1, 14.4 of the
  // 18 pixels.
  x = bx + m - 0.8 * side;
  y = by + bh / 2 - side / 2;
  width = height = side;
}

void InspectorButtonComponent::paint(juce::Graphics &g, const juce::AffineTransform &) {
  PostCircularMenu::paintLogoCircle(g, 2, 14, isMouseOver(), pressed_);
}

void InspectorButtonComponent::mouseEnter(const juce::MouseEvent &) {
  repaint();
  namespace nb = zel::uikit::links;
  t_symbol *title = nullptr, *text = nullptr;
  if (nb::jclue_getmessage(ps_jpatcher, ps_inspectorbutton, &title, &text))
    nb::jclue_writetext(0, title ? title->s_name : "", text ? text->s_name : "");
}

void InspectorButtonComponent::mouseExit(const juce::MouseEvent &) {
  repaint();
  zel::uikit::links::jclue_clear();
}

void InspectorButtonComponent::mouseDown(const juce::MouseEvent &) {
  pressed_ = true;
  repaint();
  // The canvas deletes this button while it opens the menu: nothing of it
  // is touched afterwards.
  if (box_) box_->getCanvas().showCircleMenuFor(box_);
}

void InspectorButtonComponent::mouseDrag(const juce::MouseEvent &e) {
  const bool over = getLocalBounds().contains(e.getPosition());
  // Repaints just when the pointer crosses the button's edge while held, not at each drag event.
  if (over == pressed_) return;
  pressed_ = over;
  repaint();
}

void InspectorButtonComponent::mouseUp(const juce::MouseEvent &) {
  pressed_ = false;
  repaint();
}
