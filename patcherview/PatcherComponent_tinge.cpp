// Highlights on the canvas: a tinge made for a rectangle fades away by
// itself, or, when kept, stays until the caller fades it; the palette
// target pulses until it is hidden. The canvas owns every tinge and the
// target, so none outlives it.

#include <algorithm>

#include "patcherview/PatcherComponent.h"
#include "patcherview/TingeComponent.h"
#include "patcherview/patcherview_links_internal.h"
#include "uikit/theme.h"

namespace nb = zel::patcherview::neighbours;

namespace {

// How long a tinge shows before it fades.
constexpr int kHiliteMs = 2500;
constexpr int kObjectMs = 1000;

}  // namespace

TingeComponent *PatcherComponent::tinge(const t_rect &rect, bool hilite, bool scrollTo, bool animate, bool keep) {
  if (scrollTo && viewport_ && viewport_->isHorizontalScrollBarShown() && viewport_->isVerticalScrollBarShown())
    scrollViewportToShow(&rect, animate);
  auto made = std::make_unique<TingeComponent>(rect, this);
  TingeComponent *t = made.get();
  t->setColour(zel::uikit::themeColour(hilite ? "patcher_tinge_hilite" : "patcher_tinge_object",
                                       hilite ? juce::Colour(0xffffd700) : juce::Colour(0xff7fb2ff)));
  toolsLayer_->addAndMakeVisible(t);
  t->updateComponentBounds();
  tinges_.push_back(std::move(made));
  if (keep) {
    keptTinges_.push_back(t);
    return t;
  }
  t->startFading(hilite ? kHiliteMs : kObjectMs);
  return nullptr;
}

void PatcherComponent::fadeTingeAndDelete(TingeComponent *t, int ms) {
  auto it = std::find(keptTinges_.begin(), keptTinges_.end(), t);
  if (it == keptTinges_.end()) return;
  keptTinges_.erase(it);
  if (ms < 0) {
    t->setVisible(false);
    toolsLayer_->repaint();
    deleteTinge(t);
    return;
  }
  t->beginFade();
}

void PatcherComponent::deleteTinge(TingeComponent *t) {
  keptTinges_.erase(std::remove(keptTinges_.begin(), keptTinges_.end(), t), keptTinges_.end());
  auto it = std::find_if(tinges_.begin(), tinges_.end(), [t](const auto &p) { return p.get() == t; });
  if (it == tinges_.end()) return;
  // Deleted after the call that asked, which may be the tinge's own timer.
  std::unique_ptr<TingeComponent> gone = std::move(*it);
  tinges_.erase(it);
  gone->setVisible(false);
  if (auto *parent = gone->getParentComponent()) parent->removeChildComponent(gone.get());
  juce::MessageManager::callAsync([p = gone.release()] { delete p; });
}

void PatcherComponent::showTarget(int x, int y) {
  hideTarget();
  paletteTarget_ = std::make_unique<PaletteTargetComponent>(this, x, y);
  toolsLayer_->addAndMakeVisible(paletteTarget_.get());
  paletteTarget_->updateComponentBounds();
}

void PatcherComponent::hideTarget() {
  if (!paletteTarget_) return;
  toolsLayer_->removeChildComponent(paletteTarget_.get());
  paletteTarget_.reset();
}
