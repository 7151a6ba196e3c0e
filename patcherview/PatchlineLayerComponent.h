// The canvas layer holding the cord views. While it paints, a cord view that
// draws what it kept draws, in the same pass over the image, the kept paints
// of the cord views that JUCE paints after it, up to the first child that
// paints otherwise: the image is walked row by row once instead of once per
// cord, and every pixel takes the same blends in the same order.
#pragma once

#include <cstdint>
#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/PatchlineKeptPaint.h"

class PatchlineComponent;

class PatchlineLayerComponent : public juce::Component {
 public:
  PatchlineLayerComponent();

  void paint(juce::Graphics &g) override;
  void paintOverChildren(juce::Graphics &g) override;

  /** The paint pass going on (0 outside a paint, or where the pass draws
      every cord view on its own). */
  std::uint64_t currentPass() const { return target_ ? pass_ : 0; }

  /** Draws first's kept paint and those of the cord views JUCE paints after
      it in this pass that draw theirs, stopping at the first child that
      paints otherwise; each view drawn is marked painted for the pass.
      Returns false, drawing nothing, where g is not this pass's target at
      first's origin or first is not drawn plainly. */
  bool paintKeptCords(PatchlineComponent &first, const PatchlineKeptPaint &kept, juce::Graphics &g);

 private:
  friend struct PatchlineViewsTesting;  // the test seam (patcherview_testing.h)
  // Whether JUCE paints the child with nothing but its own paint, onto the
  // target at its position (no transform, effect, cached image, alpha,
  // children or unclipped paint).
  static bool paintsPlainly(const juce::Component &child);
  // Whether JUCE paints the child in this pass at all.
  bool meetsClip(const juce::Component &child) const;
  int indexOf(const juce::Component &child);

  std::optional<PatchlineKeptPaint::Target> target_;  // this pass's, in the layer's coordinates
  std::uint64_t pass_ = 0;
  int next_ = 0;  // where the next batch's first view is looked for
  int batched_ = 0;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatchlineLayerComponent)
};
