// The strip between the frame's content and the drawer: dragging it resizes
// the drawer, and its listener (the frame) decides what a drag means.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DividerComponentListener {
 public:
  virtual void dividerBarDragStart() = 0;
  virtual void dividerBarDragged(int width, int height) = 0;
  /** The drawer's bounds when the drag began. */
  virtual void dividerBarDragStop(juce::Rectangle<int> dragStartBounds) = 0;

 protected:
  ~DividerComponentListener() = default;
};

class DividerComponent : public juce::Component {
 public:
  static constexpr int width = 3;

  DividerComponent(juce::Component *drawer, DividerComponentListener *listener);

  void mouseEnter(const juce::MouseEvent &) override;
  void mouseExit(const juce::MouseEvent &) override;
  void mouseDown(const juce::MouseEvent &) override;
  void mouseDrag(const juce::MouseEvent &) override;
  void mouseUp(const juce::MouseEvent &) override;
  void paint(juce::Graphics &g) override;

 private:
  juce::Rectangle<int> dragStartBounds;
  juce::Component::SafePointer<juce::Component> drawer;
  DividerComponentListener *listener;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DividerComponent)
};
