// The parts around the canvas that belong to the view object: the scrolling
// viewport, the scrolled content component that holds the layers, and the
// gesture listeners. Each is the least form the canvas needs until the view
// object's own issues build them out.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/patcherview_neighbours_internal.h"

class PatcherComponent;
class PatchlineComponent;

// A viewport with a constrain flag and a smooth scroll toward a target:
// every 33 ms the view moves toward it in equal steps and jumps there once
// the end time has passed.
class PatcherViewport : public juce::Viewport, private juce::Timer {
 public:
  explicit PatcherViewport(PatcherComponent &canvas);
  ~PatcherViewport() override;

  void setConstrain(bool on) { constrain_ = on; }
  bool getConstrain() const { return constrain_; }
  // Clamps the view position (or the pending target) per axis to
  // [0, max(0, content size - maximum visible size)].
  void constrainVisibleArea();

  bool isSmoothScrolling() const { return smoothEnd_ != 0; }
  juce::Point<int> getSmoothScrollTarget() const { return target_; }
  void setSmoothScrollTarget(juce::Point<int> p) { target_ = p; }
  void startSmoothScroll(juce::uint32 endTime, juce::Point<int> target);
  void stopSmoothScroll();

  ParameterMappingOverlay &getMappingOverlay() { return overlay_; }
  void visibleAreaChanged(const juce::Rectangle<int> &newVisibleArea) override;

 private:
  void timerCallback() override;
  juce::Point<int> clamp(juce::Point<int> p);

  PatcherComponent &canvas_;
  bool constrain_ = true;
  juce::uint32 smoothEnd_ = 0;
  juce::Point<int> target_;
  ParameterMappingOverlay overlay_;
};

// The component the viewport scrolls; it holds the layers and hands its
// mouse, key and tooltip events to the canvas.
class PatcherContentComponent : public juce::Component, public juce::TooltipClient {
 public:
  explicit PatcherContentComponent(PatcherComponent &canvas);

  // Every layer covers the whole content.
  void resized() override;

  void mouseMove(const juce::MouseEvent &e) override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseDoubleClick(const juce::MouseEvent &e) override;
  bool keyPressed(const juce::KeyPress &key) override;
  bool keyStateChanged(bool isKeyDown) override;
  juce::String getTooltip() override;

 private:
  PatcherComponent &canvas_;
};

// Gesture listeners of a canvas; every operation does nothing by default.
class PatcherComponentListener {
 public:
  virtual ~PatcherComponentListener() = default;
  virtual void mouseEnterOutletArea(PatcherComponent *) {}
  virtual void mouseExitOutletArea(PatcherComponent *) {}
  virtual void mouseEnterInletArea(PatcherComponent *) {}
  virtual void mouseExitInletArea(PatcherComponent *) {}
  virtual void mouseConnectBegin(PatcherComponent *) {}
  virtual void mouseConnectEnd(PatcherComponent *) {}
  virtual void mouseEnterBox(t_object *) {}
  virtual void mouseExitBox(t_object *) {}
  virtual void mouseMoveOverBox(PatcherComponent *) {}
  virtual void mouseDownOverBox(PatcherComponent *) {}
  virtual void mouseDragOnBox(PatcherComponent *) {}
  virtual void mouseUpOverBox(PatcherComponent *) {}
  virtual void mouseEnterLine(PatcherComponent *) {}
  virtual void mouseMoveOverLine(PatcherComponent *) {}
  virtual void mouseDownOverLine(PatcherComponent *) {}
  virtual void mouseUpOverLine(PatcherComponent *) {}
  virtual void mouseExitLine(PatcherComponent *) {}
  virtual void mouseEnterLineLocked(PatcherComponent *) {}
  virtual void mouseExitLineLocked(PatcherComponent *) {}
  virtual void moveBoxBegin(PatcherComponent *, bool) {}
  virtual void movedBox(PatcherComponent *) {}
  virtual void moveBoxEnd(PatcherComponent *) {}
  virtual void sizeBoxBegin(PatcherComponent *, bool) {}
  virtual void sizedBox(PatcherComponent *) {}
  virtual void sizeBoxEnd(PatcherComponent *) {}
  virtual void freeingLine(PatcherComponent *, PatchlineComponent *) {}
  virtual void sizeOpenRectBegin(PatcherComponent *) {}
  virtual void sizedOpenRect(PatcherComponent *) {}
  virtual void sizeOpenRectEnd(PatcherComponent *) {}
  virtual void lineWatchpointGotMessage(PatcherComponent *, PatchlineComponent *) {}
};

// The listeners the canvas makes. They show assistance, snapping, probes and
// cord feedback once their issues land; until then they do nothing.
class AssistancePatcherComponentListener : public PatcherComponentListener {
 public:
  explicit AssistancePatcherComponentListener(PatcherComponent &) {}
};
class SizingPatcherComponentListener : public PatcherComponentListener {
 public:
  explicit SizingPatcherComponentListener(PatcherComponent &) {}
};
class SignalProbePatcherComponentListener : public PatcherComponentListener {
 public:
  explicit SignalProbePatcherComponentListener(PatcherComponent &) {}
};
class PatchlinePatcherComponentListener : public PatcherComponentListener {
 public:
  explicit PatchlinePatcherComponentListener(PatcherComponent &) {}
};
class BoxIOComponentListener : public PatcherComponentListener {
 public:
  explicit BoxIOComponentListener(PatcherComponent &) {}
};
class EventProbePatcherComponentListener : public PatcherComponentListener {
 public:
  EventProbePatcherComponentListener(PatcherComponent &, t_symbol *classnamespace) : namespace_(classnamespace) {}
  t_symbol *getClassNamespace() const { return namespace_; }

 private:
  t_symbol *namespace_;
};
