// A press on the empty canvas: a drag draws the marquee and selects what it
// touches (cords too with Option; Shift toggles against the selection at the
// first step), Command at the release offers the scale menu, and a double
// click without a drag asks for a new object box.
#pragma once

#include "patcherview/CanvasGesture.h"

class GestureHost;
class PatcherComponent;

class MarqueeGesture : public CanvasGesture {
 public:
  /** The press point, in content pixels. */
  MarqueeGesture(GestureHost &host, juce::Point<int> press);

  void drag(const juce::MouseEvent &e) override;
  void end(const juce::MouseEvent &e) override;
  void cancel() override;

  /** The band while one is drawn; false before the first step. */
  bool getBand(juce::Rectangle<int> &rect) const;

 private:
  void markSelectedAtStart();
  void repaintBand();
  // Repaints what differs between the band drawn and the one it becomes.
  void repaintChange(const juce::Rectangle<int> &now);

  PatcherComponent &canvas_;
  GestureHost &host_;
  bool active_ = false;
  juce::Rectangle<int> band_;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MarqueeGesture)
};
