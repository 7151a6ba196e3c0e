// The colour selector whose swatch grid shows the program-wide swatch store.
#pragma once

#include "tools/colour/JColourSelector.h"

class ColourSelectorWithSwatches : public JColourSelector {
 public:
  /** Opaque, focusable, 300 by 420, named "Colour". */
  ColourSelectorWithSwatches(int options, int edgeGap, int gap);

  /** Always 56; the first call reads the store from the settings folder. */
  int getNumSwatches() const override;
  juce::Colour getSwatchColour(int index) const override;
  void setSwatchColour(int index, const juce::Colour &colour) override;

 protected:
  void loadSwatches() override;
  void saveSwatches() override;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ColourSelectorWithSwatches)
};
