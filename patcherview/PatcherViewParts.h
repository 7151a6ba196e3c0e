// The parts around the canvas that belong to the view object: the scrolling
// viewport, the scrolled content component that holds the layers, and the
// gesture listeners (empty until their own work lands).
#pragma once

#include <cmath>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/patcherview_neighbours_internal.h"
#include "uikit/ObjectComponent.h"

class PatcherComponent;
class PatchlineComponent;

// The scrolling viewport of a canvas: it animates the scrolls the canvas
// asks for (33 ms ticks toward a target), paints the gutters beside the
// content in the patcher's background, lets arrow keys scroll only when the
// preference "arrowkeysscrollpatcher" asks for it, holds the mapping
// overlay over its whole area and tells the view when the visible area
// changes.
class PatcherViewport : public juce::Viewport, private juce::Timer {
 public:
  static constexpr int kTickMs = 33;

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
  // Starts an animation ending at endTime (millisecond counter).
  void startSmoothScroll(juce::uint32 endTime, juce::Point<int> target);
  void stopSmoothScroll();
  // One animation step as if the millisecond counter read now.
  void stepSmoothScroll(juce::uint32 now);

  ParameterMappingOverlay &getMappingOverlay() { return overlay_; }

  void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;
  void paint(juce::Graphics &g) override;
  bool keyPressed(const juce::KeyPress &key) override;
  void visibleAreaChanged(const juce::Rectangle<int> &newVisibleArea) override;
  void resized() override;

 private:
  void timerCallback() override;
  juce::Point<int> clamp(juce::Point<int> p);

  PatcherComponent &canvas_;
  juce::uint32 smoothEnd_ = 0;
  juce::Point<int> target_;
  bool constrain_ = true;
  int spare_ = 0;
  ParameterMappingOverlay overlay_;
};

// The component the viewport scrolls: it holds the canvas's layers, paints
// the background, device area and grid under them and the rubber band and
// drop highlight over them, and hands its mouse, key and tooltip events to
// the canvas.
class PatcherContentComponent : public juce::Component, public juce::TooltipClient, public zel::uikit::ObjectComponent {
 public:
  explicit PatcherContentComponent(PatcherComponent &canvas);
  /** The canvas's patcher. */
  t_object *getShownObject() const override;

  // Every layer covers the whole content.
  void resized() override;
  void paint(juce::Graphics &g) override;
  void paintOverChildren(juce::Graphics &g) override;
  void paintGridWithTiledImage(juce::Graphics &g);
  // Remakes the grid tile when its cell, lines flag or background changed.
  void makeGridBrushImageCurrent();
  std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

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

  // The tile as last made (invalid when there is none), for inspection.
  const juce::Image &getGridTile() const { return tile_; }
  double getCellWidth() const { return cellW_; }
  double getCellHeight() const { return cellH_; }
  double getResidueX() const { return residueX_; }
  double getResidueY() const { return residueY_; }

  // Half-way values round upward (16.5 -> 17, -16.5 -> -16).
  static int roundHalfUp(double v) { return (int)std::floor(v + 0.5); }

 private:
  juce::Colour editingBackground() const;
  // The rectangle the grid fills: the visible area (or the scroll target).
  juce::Rectangle<int> gridArea() const;

  PatcherComponent &canvas_;
  juce::Image tile_;
  double cellW_ = 0, cellH_ = 0;
  double residueX_ = 0, residueY_ = 0;
  juce::Colour tileBackground_ = juce::Colours::white;
  bool tileLines_ = false;
  bool tileOpaque_ = false;
  bool wantOpaqueTile_ = false;
};

// Moves the keyboard focus of a locked patcher from box to box along the
// boxes' "nextfocus" and "prevfocus".
class PatcherKeyboardFocusTraverser : public juce::KeyboardFocusTraverser {
 public:
  explicit PatcherKeyboardFocusTraverser(PatcherComponent &canvas) : canvas_(canvas) {}
  juce::Component *getNextComponent(juce::Component *current) override;
  juce::Component *getPreviousComponent(juce::Component *current) override;

 private:
  juce::Component *named(juce::Component *current, const char *attr);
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
// cord feedback once those parts are built; until then they do nothing.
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
