// The parts around the canvas that belong to the view object: the scrolling
// viewport, the scrolled content component that holds the layers, and the
// gesture listeners.
#pragma once

#include <cmath>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/patcherview_neighbours_internal.h"
#include "uikit/MyBubbleMessageComponent.h"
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

class BoxComponent;

// The hint of one inlet or outlet: never visible itself, it owns the
// lifetime of the bubble it shows on the desktop.
class AssistanceComponent : public juce::Component {
 public:
  explicit AssistanceComponent(PatcherComponent *canvas);
  ~AssistanceComponent() override;
  // Shows the hint of the inlet or outlet under the pointer, if any.
  void show();
  MyBubbleMessageComponent *getBubble() const;

 private:
  PatcherComponent *canvas_;
  juce::Component::SafePointer<MyBubbleMessageComponent> bubble_;
};

// Inlet and outlet hints: after a rest on an inlet or outlet a bubble says
// what it does, and the Clue window tells how to connect.
class AssistancePatcherComponentListener : public PatcherComponentListener, public juce::Timer {
 public:
  // The rest before a hint, and the shorter one along the same box.
  static constexpr int kDelayMs = 750, kQuickDelayMs = 200;
  static constexpr juce::uint32 kOutletWindowMs = 1000, kInletWindowMs = 2000;

  explicit AssistancePatcherComponentListener(PatcherComponent &) {}
  ~AssistancePatcherComponentListener() override;
  void mouseEnterOutletArea(PatcherComponent *canvas) override;
  void mouseExitOutletArea(PatcherComponent *canvas) override;
  void mouseEnterInletArea(PatcherComponent *canvas) override;
  void mouseExitInletArea(PatcherComponent *canvas) override;
  void mouseConnectBegin(PatcherComponent *canvas) override;
  void mouseConnectEnd(PatcherComponent *canvas) override;
  void timerCallback() override;
  void makeAssistanceComponent(PatcherComponent *canvas);
  AssistanceComponent *getAssistanceComponent() const { return assistance_.get(); }

 private:
  void enterArea(PatcherComponent *canvas, bool outlet);
  void leaveArea();

  std::unique_ptr<AssistanceComponent> assistance_;
  bool connecting_ = false;
  PatcherComponent *pending_ = nullptr;
  juce::Component::SafePointer<BoxComponent> lastBox_;
  juce::uint32 lastTime_ = 0;
};

// Move and size feedback: snaps the boxes of a gesture to other boxes, to a
// cord that can be made straight and to the grid, draws guides where they
// snapped and reports the change in a layout bubble or the Clue window.
class SizingPatcherComponentListener : public PatcherComponentListener, public juce::Timer {
 public:
  // Edge flags of snapBoxes.
  enum { EDGE_LEFT = 1, EDGE_TOP = 2, EDGE_RIGHT = 4, EDGE_BOTTOM = 8, EDGE_WHOLE = 16 };
  static constexpr int kGuideLingerMs = 950;
  // The flags of a sizing handle (0 top-left clockwise to 7 left).
  static int edgesForSizingMode(int mode);

  explicit SizingPatcherComponentListener(PatcherComponent &canvas) : canvas_(&canvas) {}
  ~SizingPatcherComponentListener() override;
  void moveBoxBegin(PatcherComponent *canvas, bool mouse) override;
  void movedBox(PatcherComponent *canvas) override;
  void moveBoxEnd(PatcherComponent *canvas) override;
  void sizeBoxBegin(PatcherComponent *canvas, bool mouse) override;
  void sizedBox(PatcherComponent *canvas) override;
  void sizeBoxEnd(PatcherComponent *canvas) override;
  void sizeOpenRectBegin(PatcherComponent *canvas) override;
  void sizedOpenRect(PatcherComponent *canvas) override;
  void sizeOpenRectEnd(PatcherComponent *canvas) override;
  void timerCallback() override;

  void makeAssistanceComponent();
  void snapBoxes(PatcherComponent *canvas, long count, t_atom *boxes, t_object *reference, int edges);
  void showAt(PatcherComponent *canvas, t_rect *rect, const char *text);
  // All boxes of the patcher (the caller frees the array), kept in place
  // when their rectangle meets the box's grown by 10 on every side.
  static void getNearBoxes(t_object *patcher, bool presentation, t_object *box, long *count, t_atom **boxes);

  MyBubbleMessageComponent *getLayoutBubble() const;
  AlignmentGuideComponent *getVerticalGuide() const { return vGuide_.get(); }
  AlignmentGuideComponent *getHorizontalGuide() const { return hGuide_.get(); }
  bool isMouseGesture() const { return mouse_; }

 private:
  void beginGesture(bool mouse);
  void endGesture();
  void deleteLayoutBubble();
  void deleteGuides();
  void fadeGuides();
  // Shows a step's text in the bubble beside the rectangle, else in the
  // Clue window under the headline.
  void report(PatcherComponent *canvas, t_rect *span, const char *headline, const char *text);

  juce::Component::SafePointer<MyBubbleMessageComponent> bubble_;
  PatcherComponent *canvas_;
  bool mouse_ = false;
  std::unique_ptr<AlignmentGuideComponent> vGuide_, hGuide_;
  int lingerMs_ = kGuideLingerMs;
};

#include "patcherview/SignalBubbleComponent.h"

// Signal probes: resting on a signal cord starts its probe and shows the
// audio framework's visualiser of its channels in a bubble that the arrow
// keys and Space page through; other cords only start and end their source
// object's probe. A multichannel cord in a locked view shows its channel
// count.
class SignalProbePatcherComponentListener : public PatcherComponentListener, public juce::Timer {
 public:
  static constexpr int kRepaintMs = 100;

  explicit SignalProbePatcherComponentListener(PatcherComponent &canvas) : canvas_(&canvas) {}
  ~SignalProbePatcherComponentListener() override;
  void mouseEnterLine(PatcherComponent *canvas) override;
  void mouseExitLine(PatcherComponent *canvas) override;
  void mouseEnterLineLocked(PatcherComponent *canvas) override { mouseEnterLine(canvas); }
  void mouseExitLineLocked(PatcherComponent *canvas) override { mouseExitLine(canvas); }
  void freeingLine(PatcherComponent *canvas, PatchlineComponent *cord) override;
  void timerCallback() override;

  SignalBubbleComponent *getBubble() const { return bubble_.get(); }
  PatchlineComponent *getProbedLine() const { return probed_; }
  juce::Component *getKeyHost() const { return keyHost_.getComponent(); }

 private:
  void channelBadge(PatchlineComponent *cord, bool entering);
  void dropBubble();

  std::unique_ptr<SignalBubbleComponent> bubble_;
  PatchlineComponent *probed_ = nullptr;
  bool otherProbe_ = false;
  PatcherComponent *canvas_;
  juce::Component::SafePointer<juce::Component> keyHost_;
};
// Cord hover: the cord under the pointer is marked, a multichannel cord
// shows its channel count, and the inner segments of a cord with mid points
// show a resize cursor.
class PatchlinePatcherComponentListener : public PatcherComponentListener, public juce::Timer {
 public:
  explicit PatchlinePatcherComponentListener(PatcherComponent &canvas) : canvas_(&canvas) {}
  ~PatchlinePatcherComponentListener() override;
  void mouseEnterLine(PatcherComponent *canvas) override;
  void mouseExitLine(PatcherComponent *canvas) override;
  void freeingLine(PatcherComponent *canvas, PatchlineComponent *cord) override;
  void mouseEnterOutletArea(PatcherComponent *) override { handleMouseExitLine(); }
  void mouseEnterInletArea(PatcherComponent *) override { handleMouseExitLine(); }
  void mouseEnterBox(t_object *) override { handleMouseExitLine(); }
  void mouseDownOverLine(PatcherComponent *) override {}
  void mouseUpOverLine(PatcherComponent *) override {}
  void timerCallback() override { handleMouseExitLine(); }
  void handleMouseExitLine();
  PatchlineComponent *getHoveredLine() const;

 private:
  PatcherComponent *canvas_;
  juce::Component::SafePointer<PatchlineComponent> hovered_;
};

// Lights up the inlet or outlet under the pointer on its box view.
class BoxIOComponentListener : public PatcherComponentListener {
 public:
  explicit BoxIOComponentListener(PatcherComponent &) {}
  void mouseEnterOutletArea(PatcherComponent *canvas) override;
  void mouseExitOutletArea(PatcherComponent *canvas) override;
  void mouseEnterInletArea(PatcherComponent *canvas) override;
  void mouseExitInletArea(PatcherComponent *canvas) override;
};
// Event probes: 100 ms after the pointer comes to rest on a message cord, a
// bubble shows the last message that passed it, kept current while
// messages arrive; with Option held each text is also posted to the
// console under the source object's name.
class EventProbePatcherComponentListener : public PatcherComponentListener, public juce::Timer {
 public:
  static constexpr int kDelayMs = 100;
  // Room for this many atoms of the message.
  static constexpr long kAtoms = 10;

  EventProbePatcherComponentListener(PatcherComponent &canvas, t_symbol *classnamespace)
      : canvas_(&canvas), namespace_(classnamespace) {}
  ~EventProbePatcherComponentListener() override;
  t_symbol *getClassNamespace() const { return namespace_; }
  void mouseEnterLine(PatcherComponent *canvas) override;
  void mouseExitLine(PatcherComponent *canvas) override;
  void mouseEnterLineLocked(PatcherComponent *canvas) override { mouseEnterLine(canvas); }
  void mouseExitLineLocked(PatcherComponent *canvas) override { mouseExitLine(canvas); }
  void freeingLine(PatcherComponent *canvas, PatchlineComponent *cord) override;
  void lineWatchpointGotMessage(PatcherComponent *canvas, PatchlineComponent *cord) override;
  void timerCallback() override;
  /** Appends the text of the cord's last message: "no data" (translated)
      when it carried none, " ..." after a message cut to its first atoms. */
  static void getProbeValues(t_object *cord, juce::String &text);

  MyBubbleMessageComponent *getBubble() const { return bubble_.getComponent(); }
  PatchlineComponent *getProbedLine() const { return probed_; }

 private:
  void postIfOption(t_object *cord, const juce::String &text);
  void dropBubble();

  juce::Component::SafePointer<MyBubbleMessageComponent> bubble_;
  PatchlineComponent *probed_ = nullptr;
  PatcherComponent *canvas_;
  juce::Rectangle<int> target_;
  t_symbol *namespace_;
};
