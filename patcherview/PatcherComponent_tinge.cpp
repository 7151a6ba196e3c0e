// Tinges on the canvas: the canvas owns every tinge; a kept one is also in
// the list "fadetinge" looks in, and one that has faded asks to be deleted.
#include <algorithm>

#include "patcherview/PatcherComponent.h"
#include "patcherview/TingeComponent.h"

namespace nb = zel::patcherview::neighbours;

namespace {

// How long a tinge shows before fading.
constexpr int kHighlightMs = 2500, kObjectMs = 1000;

}  // namespace

TingeComponent *PatcherComponent::tinge(const t_rect &rect, bool highlight, bool keep) {
  const juce::Colour fallback = highlight ? juce::Colour(0x80ffd700) : juce::Colour(0x8000a0ff);
  const juce::Colour colour = nb::theme_colour(highlight ? "patcher_tinge_hilite" : "patcher_tinge_object", fallback);
  auto t = std::make_unique<TingeComponent>(rect, *this, colour);
  TingeComponent *made = t.get();
  getToolsLayer()->addAndMakeVisible(made);
  made->updateComponentBounds();
  tinges_.push_back(std::move(t));
  if (keep) {
    keptTinges_.push_back(made);
    return made;
  }
  made->startTimerPeriod(highlight ? kHighlightMs : kObjectMs);
  return nullptr;
}

bool PatcherComponent::isKeptTinge(TingeComponent *t) const {
  return t && std::find(keptTinges_.begin(), keptTinges_.end(), t) != keptTinges_.end();
}

void PatcherComponent::fadeTinge(TingeComponent *t, long mode) {
  if (!isKeptTinge(t)) return;
  keptTinges_.erase(std::find(keptTinges_.begin(), keptTinges_.end(), t));
  if (mode < 0)
    forgetTinge(t);
  else
    t->fadeNow();
}

void PatcherComponent::forgetTinge(TingeComponent *t) {
  keptTinges_.erase(std::remove(keptTinges_.begin(), keptTinges_.end(), t), keptTinges_.end());
  auto it = std::find_if(tinges_.begin(), tinges_.end(), [t](const auto &p) { return p.get() == t; });
  if (it == tinges_.end()) return;
  t->repaint();
  tinges_.erase(it);
}
