// JUCE hands the proposed native frame rectangle; the canvas inside it is
// found by taking off the peer's frame, the window's title bar, menu bar and
// border and the patcher frame's own bars, limited, and put back the same
// way. A plain move is never limited.
#include "uikit/PatcherBoundsConstrainer.h"

#include <algorithm>

#include "uikit/FrameConversions.h"
#include "uikit/ZelTopLevelWindow.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace {

juce::BorderSize<int> frameOf(juce::ComponentPeer *peer) {
  auto f = peer->getFrameSizeIfPresent();
  return f ? *f : juce::BorderSize<int>();
}

// Limits one length within [lo, hi] and never below 0.
int limited(int length, int lo, int hi) { return std::max(0, std::min(std::max(length, lo), hi)); }

}  // namespace

PatcherBoundsConstrainer::PatcherBoundsConstrainer(t_object *owner) { updateFrame(owner); }

void PatcherBoundsConstrainer::updateFrame(t_object *owner) {
  juce::Component *c = nullptr;
  if (owner && object_getmethod(owner, ps_getframecomponent))
    object_method(owner, ps_getframecomponent, &c);
  frame_ = c;
}

void PatcherBoundsConstrainer::checkBounds(juce::Rectangle<int> &bounds, const juce::Rectangle<int> &previous,
                                           const juce::Rectangle<int> &limits, bool top, bool left, bool bottom,
                                           bool right) {
  juce::Component *c = frame_.getComponent();
  auto *conv = dynamic_cast<zel::uikit::FrameConversions *>(c);
  if (!conv) return ComponentBoundsConstrainer::checkBounds(bounds, previous, limits, top, left, bottom, right);
  juce::ComponentPeer *peer = c->getPeer();
  if (!peer) return;
  auto *window = c->findParentComponentOfClass<ZelTopLevelWindow>();
  if (!window) return;
  const juce::BorderSize<int> f = frameOf(peer);
  const juce::BorderSize<int> b = window->getBorderThickness();
  const int bars = window->titleHeight() + window->menuHeight();
  juce::Rectangle<int> r = f.subtractedFrom(bounds);
  r = {r.getX() + b.getLeft(), r.getY() + bars + b.getTop(), r.getWidth() - b.getLeftAndRight(),
       std::max(0, r.getHeight() - bars - b.getTopAndBottom())};
  juce::Rectangle<int> canvas = conv->getPatcherComponentBoundsForPatcherFrameComponentBounds(r);

  int x1 = canvas.getX(), y1 = canvas.getY(), x2 = canvas.getRight(), y2 = canvas.getBottom();
  if (top) y1 = y2 - limited(y2 - y1, getMinimumHeight(), getMaximumHeight());
  if (left) x1 = x2 - limited(x2 - x1, getMinimumWidth(), getMaximumWidth());
  if (right) {
    x2 = x1 + std::min(std::max(x2 - x1, getMinimumWidth()), getMaximumWidth());
    x1 = std::min(x1, x2);
  }
  if (bottom) {
    y2 = y1 + std::min(std::max(y2 - y1, getMinimumHeight()), getMaximumHeight());
    y1 = std::min(y1, y2);
  }
  canvas = {x1, y1, x2 - x1, y2 - y1};

  r = conv->getBoundsForPatcherComponentBounds(canvas);
  r = {r.getX() - b.getLeft(), r.getY() - bars - b.getTop(), r.getWidth() + b.getLeftAndRight(),
       r.getHeight() + bars + b.getTopAndBottom()};
  bounds = f.addedTo(r);
}
