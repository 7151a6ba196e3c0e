/*
 * Turns a horizontal drag on a narrow strip into width requests for the drawer to its right. The
 * press stores the drawer's bounds, drag steps compute from those, and the release hands them back
 * to the listener, which does the resizing.
 */
#include "patcherframe/DividerComponent.h"

#include <algorithm>

#include "patcherframe/DrawerComponent.h"
#include "zel/host/jgraphics.h"
#include "patcherframe/patcherframe_links_internal.h"
#include "zel/symbol.h"

DividerComponent::DividerComponent(juce::Component *d, DividerComponentListener *l) : drawer(d), listener(l) {
  setSize(width, 0);
  setWantsKeyboardFocus(false);
  setMouseClickGrabsKeyboardFocus(false);
}

void DividerComponent::mouseEnter(const juce::MouseEvent &) {
  auto *d = dynamic_cast<DrawerComponent *>(drawer.getComponent());
  // Only a DrawerComponent can refuse; a drawer of another class still gets the resize cursor.
  if (d && !d->isResizable()) return;
  setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
}

void DividerComponent::mouseExit(const juce::MouseEvent &) { setMouseCursor(juce::MouseCursor::NormalCursor); }

void DividerComponent::mouseDown(const juce::MouseEvent &) {
  // The listener goes first, so the stored bounds include whatever it changes at the start of a
  // drag.
  if (listener) listener->dividerBarDragStart();
  if (auto *d = drawer.getComponent()) dragStartBounds = d->getBounds();
}

void DividerComponent::mouseDrag(const juce::MouseEvent &e) {
  auto *d = drawer.getComponent();
  if (!d || !listener) return;
  // Leftward movement is negative and widens the drawer: 300 wide and dragged by -40 asks for 340.
  // Measuring from the start bounds keeps steps from adding up.
  const int w = std::max(0, dragStartBounds.getWidth() - e.getDistanceFromDragStartX());
  const int limit = (getParentComponent() ? getParentComponent()->getWidth() : 0) - getWidth();
  listener->dividerBarDragged(std::min(w, limit), d->getHeight());
}

void DividerComponent::mouseUp(const juce::MouseEvent &) {
  if (listener) listener->dividerBarDragStop(dragStartBounds);
}

void DividerComponent::paint(juce::Graphics &g) {
  const bool active = zel::patcherframe::windowLooksActive(*this);
  juce::Colour c = juce::Colours::grey;
  jcolor_getjucecolor(gensym(active ? "toolbar_divider_active" : "toolbar_divider_inactive"), c);
  g.fillAll(c);
}
