// The overlay over a canvas in mapping mode: it dims what cannot be mapped,
// tints what can, marks what is mapped for the source type being mapped,
// outlines the learning focus and the boxes that could become parameters,
// and takes the mouse (picking the focus, making a box a parameter, or the
// box's mapping menu). It is a child of the canvas's viewport, hidden while
// mapping mode is off. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel_types.h"

class BoxComponent;
class PatcherComponent;

// Turns a component's own click interception off (its children's on) while
// the search for the box under the mouse asks getComponentAt, and puts back
// what it had when the scope ends, however it ends; a component gone
// meanwhile is left alone.
class ScopedNoClicks {
 public:
  explicit ScopedNoClicks(juce::Component *c);
  ~ScopedNoClicks();
  ScopedNoClicks(const ScopedNoClicks &) = delete;
  ScopedNoClicks &operator=(const ScopedNoClicks &) = delete;

 private:
  juce::Component::SafePointer<juce::Component> c_;
  bool self_ = true, children_ = true;
};

class ParameterMappingOverlay : public juce::Component {
 public:
  ParameterMappingOverlay();
  ~ParameterMappingOverlay() override;

  // On: the source type (and its colour, opaque) is remembered and the
  // overlay fades in; off: it goes at once.
  void enableMapping(bool enabled, t_symbol *kind, juce::Colour colour);
  // Shown or hidden with the canvas's content.
  void updateVisibility(bool show);
  bool isMappingEnabled() const { return srctype_ != nullptr; }
  t_symbol *getSourceType() const { return srctype_; }
  juce::Colour getColour() const { return colour_; }
  // False inside a device host object: nothing is painted.
  bool isOverlayEnabled() const;

  void paint(juce::Graphics &g) override;
  void mouseDown(const juce::MouseEvent &e) override;
  // Swallowed: in mapping mode no box moves.
  void mouseDrag(const juce::MouseEvent &) override {}
  void mouseUp(const juce::MouseEvent &) override {}
  void mouseEnter(const juce::MouseEvent &) override {}
  void mouseExit(const juce::MouseEvent &) override {}
  void parentHierarchyChanged() override;

  // The box under a point of the overlay, looking through embedded views;
  // null for none.
  BoxComponent *boxAt(juce::Point<int> p) const;

 private:
  PatcherComponent *canvas() const;
  void fadeIn();
  void showMenu(BoxComponent *box, const juce::MouseEvent &e);

  juce::Colour colour_{0xFFFF0000};
  t_symbol *srctype_ = nullptr;
};
