/*
 * Keeps a target lined up with one edge of a reference component. The constructor registers as a
 * listener and places the target once; later moves and resizes of the reference run updateBounds
 * again. The reference is held weakly and may go first, but the target must outlive this object.
 */
#include "patcherframe/ComponentPositioner.h"

#include <algorithm>

ComponentPositioner::ComponentPositioner(juce::Component &ref, juce::Component &t, int k, bool fixed)
    : reference(&ref), target(t), kind(k), fixedSize(fixed) {
  ref.addComponentListener(this);
  // The offset is still 0 here; one set later shows at the next updateBounds.
  updateBounds();
}

ComponentPositioner::~ComponentPositioner() {
  if (auto *r = reference.getComponent()) r->removeComponentListener(this);
}

void ComponentPositioner::updateBounds() {
  auto *ref = reference.getComponent();
  if (!ref) return;
  const juce::Rectangle<int> r = ref->getBounds();
  int x = target.getX(), y = target.getY(), w = target.getWidth(), h = target.getHeight();
  switch (kind) {
    case 0: {
      const int e = r.getX() + offset;
      if (fixedSize) {
        x = e - w;
      } else {
        // The left edge stays unless the new right edge lies left of it: x 50 and e 30 give x 30,
        // width 0.
        x = std::min(e, x);
        w = e - x;
      }
      break;
    }
    case 1: {
      const int e = r.getRight() + offset;
      // The right edge stays: x 10, width 100 and e 40 leave a width of 70.
      if (!fixedSize) w = std::max(0, x + w - e);
      x = e;
      break;
    }
    case 2: {
      const int e = r.getY() + offset;
      if (fixedSize) {
        y = e - h;
      } else {
        y = std::min(e, y);
        h = e - y;
      }
      break;
    }
    case 3: {
      const int e = r.getBottom() + offset;
      if (!fixedSize) h = std::max(0, y + h - e);
      y = e;
      break;
    }
    default:
      break;
  }
  target.setBounds(x, y, w, h);
}
