// The view of one patch cord, owning its badges and message animation. Its
// bounds come from the cord's "getbounds" when the cord answers it, else
// from the cord's end and mid points; it paints through the cord's "paint"
// with the view's graphics context set to one over its own Graphics.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "patcherview/PatchlineDecorations.h"
#include "patcherview/PatchlineHandleComponent.h"
#include "patcherview/PatchlineKeptPaint.h"
#include "patcherview/ZoomableComponent.h"

class PatchlineComponent : public SelectableComponent, public juce::ChangeBroadcaster {
 public:
  PatchlineComponent(PatcherComponent &canvas, t_object *cord);
  ~PatchlineComponent() override;

  t_object *getObject() override { return cord_; }
  t_symbol *getType() override;
  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &t) override;

  // Whether the cord passes through the rectangle (content pixels relative
  // to this view), and which segment.
  bool intersects(const juce::Rectangle<int> &r, int *segment);
  // Whether the cord passes through a small square around the point; the
  // canvas asks this, the view itself takes no clicks.
  bool hitTest(int x, int y) override;
  // The side of that square in pixels at a zoom factor.
  static int hitSquareSide(double zoom);
  void resized() override;

  // A selected cord shows its start and end handles.
  void selectionStatusChanged(bool selected) override;
  const std::vector<std::unique_ptr<PatchlineHandleComponent>> &getHandles() const { return handles_; }
  // Takes a handle over from the cord view holding it (the canvas moves a
  // dragged handle to the pending cord that replaces its cord).
  void movePatchlineHandleComponentToThisLine(PatchlineHandleComponent *handle);
  // End points of the longest straight segment (the first of equals);
  // zeros for fewer than two points.
  void getLongestSegmentCanvasRelative(double &x1, double &y1, double &x2, double &y2);
  void setMouseIsOver(bool over);
  bool getMouseIsOver() const { return mouseOver_; }

  void updateBadge();
  void updatePulsation();
  void watchpointGotMessage();
  PatchlineBadgeComponent *getBadge() const { return badge_.get(); }
  // The channel-count badge: shown (replacing any earlier one) in the
  // patching tools layer, and deleted.
  void showTemporaryBadge();
  void deleteInfoBadge();
  PatchlineInfoBadgeComponent *getInfoBadge() const { return infoBadge_.get(); }
  PatchlineMessageAnimation *getMessageAnimation() const { return animation_.get(); }
  // Called by the animation when its continue run has ended.
  void deleteMessageAnimation();
  WatchpointDisplayComponent *getWatchpointDisplay() const { return display_.getComponent(); }

  // For the cord layer's batch in paint pass `pass`: what this view's paint
  // would draw from what it kept, brought up to date, the view then marked
  // painted for the pass; null, changing nothing, where it paints afresh.
  const PatchlineKeptPaint *keptPaintForLayer(std::uint64_t pass);

 private:
  friend struct PatchlineViewsTesting;  // the test seam (patcherview_testing.h)
  // Canvas coordinates to this view's pixels.
  juce::AffineTransform canvasToLocal() const;
  // The cord's points in canvas coordinates: start, mid points, end.
  juce::Array<juce::Point<double>> points();
  // The cord's paint, as the cord itself draws it.
  void paintCord(juce::Graphics &g, const juce::AffineTransform &t, const juce::AffineTransform &toLocal, long selected);
  // Paints into an image of this view's size and keeps the pixels it drew.
  void keepPaint(const juce::AffineTransform &t, const juce::AffineTransform &toLocal, long selected);

  // How the next paint is drawn, from the cord's state now.
  struct PaintPlan {
    enum Kind { fresh, keep, kept } kind = fresh;
    bool keyed = false;  // key and path describe the paint
    bool same = false;   // as what is kept
    bool moved = false;  // the same in the view's pixels, at another place
    std::vector<double> key;
    const juce::Path *path = nullptr;  // canvas coordinates
    juce::AffineTransform toLocal;
    long selected = 0;
  };
  PaintPlan planPaint(const juce::AffineTransform &t, bool keepable);
  // Brings what is kept up to the plan.
  void commit(PaintPlan &plan, const juce::AffineTransform &t);

  struct PaintCache {
    bool valid = false;  // kept holds the paint of key and path
    std::vector<double> key;  // in the view's pixels: it holds across a move of the view
    juce::Path path;
    juce::AffineTransform toLocal;  // path's canvas coordinates to the view's pixels
    PatchlineKeptPaint kept;
  };
  PaintCache cache_;
  bool paintedFromCache_ = false;  // read by the test seam
  std::uint64_t paintedByLayer_ = 0;  // the layer's pass that drew this view

  t_object *cord_;
  bool mouseOver_ = false;
  std::vector<std::unique_ptr<PatchlineHandleComponent>> handles_;
  std::unique_ptr<PatchlineBadgeComponent> badge_;
  std::unique_ptr<PatchlineInfoBadgeComponent> infoBadge_;
  std::unique_ptr<PatchlineMessageAnimation> animation_;
  juce::Component::SafePointer<WatchpointDisplayComponent> display_;
};
