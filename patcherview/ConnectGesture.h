// Drawing patch cords: the pending cords that follow the pointer from an
// outlet (or backwards from an inlet), fanned out when several are dragged
// by a cord's end handle, the inlet or outlet they would end at, a
// segmented cord's corners added at each click, and finishing or abandoning
// the cords. Pressing an outlet or inlet makes one, and so does a drag of a
// selected cord's end handle (reconnecting the selected cords from that end,
// or copying them with Option, as one undoable step). A click that leaves a
// segmented or restarted cord pending keeps the gesture past its release;
// the next press goes to it. Message thread only.
#pragma once

#include <optional>
#include <vector>

#include "patcherview/CanvasGesture.h"
#include "patcherview/ControllerTransaction.h"
#include "patcherview/GestureHost.h"

class BoxComponent;
class PatcherComponent;

class ConnectGesture final : public CanvasGesture {
 public:
  struct Pending {
    t_object *cord;
    // The cord's own inlet or outlet number at its free end (fan out).
    long index;
  };

  explicit ConnectGesture(GestureHost &host) : canvas_(host.canvas()), host_(host) {}
  ~ConnectGesture() override;

  /** Whether the next cords started get a corner at each click. */
  void setSegmented(bool on) { segmented_ = on; }
  bool isSegmented() const { return segmented_; }
  /** A new pending cord from the box's outlet (or inlet) number. */
  t_object *start(t_object *box, long index, bool fromOutlet);
  /** A corner at the point (content pixels) at the cord's free end. */
  void insertEndpoint(t_object *cord, const juce::Point<int> &p);
  /** The free ends follow the point (content pixels). */
  void follow(const juce::Point<int> &p);
  /** The inlet (or outlet) the cords would end at, at a patcher point. */
  void highlightTarget(double x, double y);
  /** Connects the cords to the inlet or outlet under the pointer. */
  void finish(const juce::MouseEvent &e);
  /** Drops the cords (animated unless immediate) and closes the step. */
  void abandon(bool immediate);
  /** A press while cords are pending, on the canvas or on a box. */
  void pressOnCanvas(const juce::MouseEvent &e, juce::Point<int> p);
  void pressOnBox(const juce::MouseEvent &e, BoxComponent *box);
  /** The release of a press on the canvas, on a box: true when it ended
      the cords (the gesture is over). */
  bool releaseOnCanvas(const juce::MouseEvent &e);
  void releaseOnBox(const juce::MouseEvent &e);

  bool hasPending() const { return !pending_.empty(); }
  const std::vector<Pending> &getPending() const { return pending_; }
  bool isPending(t_object *cord) const;
  void forget(t_object *cord);
  bool isRestarted() const { return restarted_; }

  void drag(const juce::MouseEvent &e) override;
  void end(const juce::MouseEvent &e) override;
  void cancel() override;
  bool holdsTransaction() const override { return transaction_ && transaction_->isOpen(); }

 private:
  void reconnectFromHandle(const juce::MouseEvent &e);
  void closeTransaction(bool rollback);

  PatcherComponent &canvas_;
  GestureHost &host_;
  std::vector<Pending> pending_;
  bool segmented_ = false;
  bool restarted_ = false;
  bool fromOutlet_ = false;
  // Dragging cords by a handle: all follow at their own numbers' distance
  // from the handle's end, and (without Option) they replace the old ones.
  bool fanOut_ = false;
  bool movingConnections_ = false;
  t_object *handleEndBox_ = nullptr;
  long handleEndIndex_ = -1;
  double fanOutSpacing_ = 0;
  std::optional<ControllerTransaction> transaction_;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ConnectGesture)
};
