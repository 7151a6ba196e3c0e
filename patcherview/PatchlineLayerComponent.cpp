// The cord layer's batches. JUCE paints a child when it is visible and its
// bounds meet the clip, clipped to its bounds less the opaque siblings above
// it; with no opaque child, each cord view's clip is the layer's clip within
// its bounds, which its kept runs never leave. So the layer's clip, taken
// when the layer paints, serves every view of a batch.
#include "patcherview/PatchlineLayerComponent.h"

#include "patcherview/PatchlineComponent.h"
#include "patcherview/patcherview_testing.h"

namespace {
bool batchesEnabled = true;
}  // namespace

void PatchlineViewsTesting::setBatchesEnabled(bool on) { batchesEnabled = on; }

int PatchlineViewsTesting::batchedInLastPass(const PatchlineLayerComponent &layer) { return layer.batched_; }

PatchlineLayerComponent::PatchlineLayerComponent() { setInterceptsMouseClicks(false, false); }

void PatchlineLayerComponent::paint(juce::Graphics &g) {
  target_.reset();
  next_ = 0;
  batched_ = 0;
  if (!batchesEnabled || g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f) return;
  for (auto *c : getChildren())
    if (c->isOpaque() && c->isVisible()) return;
  target_ = PatchlineKeptPaint::targetOf(g);
  ++pass_;
}

void PatchlineLayerComponent::paintOverChildren(juce::Graphics &) { target_.reset(); }

bool PatchlineLayerComponent::paintsPlainly(const juce::Component &c) {
  return !c.isTransformed() && c.getComponentEffect() == nullptr && c.getCachedComponentImage() == nullptr &&
         c.getAlpha() >= 1.0f && c.getNumChildComponents() == 0 && !c.isPaintingUnclipped();
}

bool PatchlineLayerComponent::meetsClip(const juce::Component &c) const {
  // A transformed child is painted wherever its transformed bounds meet.
  return c.isVisible() && (c.isTransformed() || target_->clip.intersectsRectangle(c.getBounds() + target_->origin));
}

int PatchlineLayerComponent::indexOf(const juce::Component &child) {
  // JUCE paints the children in order: the next batch starts after the last.
  const int n = getNumChildComponents();
  for (int i = next_; i < n; ++i)
    if (getChildComponent(i) == &child) return i;
  return getIndexOfChildComponent(&child);
}

bool PatchlineLayerComponent::paintKeptCords(PatchlineComponent &first, const PatchlineKeptPaint &kept,
                                             juce::Graphics &g) {
  if (!target_ || !paintsPlainly(first)) return false;
  const auto here = PatchlineKeptPaint::targetOf(g);
  if (!here || here->image != target_->image || here->origin != target_->origin + first.getPosition()) return false;
  const int at = indexOf(first);
  if (at < 0) return false;
  std::vector<PatchlineKeptPaint::Placed> paints{{&kept, first.getPosition()}};
  int i = at + 1;
  for (const int n = getNumChildComponents(); i < n; ++i) {
    juce::Component *c = getChildComponent(i);
    if (!meetsClip(*c)) continue;
    auto *cord = dynamic_cast<PatchlineComponent *>(c);
    if (!cord || !paintsPlainly(*cord)) break;
    const PatchlineKeptPaint *k = cord->keptPaintForLayer(pass_);
    if (!k) break;
    paints.push_back({k, cord->getPosition()});
  }
  next_ = i;
  batched_ += (int)paints.size();
  PatchlineKeptPaint::drawRowByRow(*target_, paints);
  return true;
}
