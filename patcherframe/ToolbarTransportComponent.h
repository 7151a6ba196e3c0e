// The transport control: the global transport as a ring of beats, the
// current beat lit while it runs, with a play or pause mark; a click
// starts or stops it. Its clock, on the scheduler's thread, only sets a
// queue element that repaints on the message thread at each beat.
#pragma once

#include <atomic>

#include "patcherframe/ToolbarControlComponent.h"
#include "zel/itm.h"

struct _clock;
struct _qelem;

/** The "toolbartransport" object. */
struct t_toolbartransport {
  t_toolbarcontrol base;
  t_itm *transport;  // referenced and attached
  struct _clock *clock;
  struct _qelem *qelem;
  std::atomic<long> beatsShown;  // queue element runs, for those who watch
};

/** Ticks from the position to the next beat boundary (floor(t / b) + 1) * b
    - t; NaN when the beat length is not a positive finite number. */
double toolbartransport_tickstonextbeat(double ticks, double beatTicks);

class ToolbarTransportComponent : public ToolbarControlComponent {
 public:
  static constexpr float ringRadius = 9.5f, ringStroke = 3.5f, spokeLength = 24.0f, spokeWidth = 1.5f;

  using ToolbarControlComponent::ToolbarControlComponent;

  bool isRunning() const;
  /** Beats per bar, never below 1. */
  long getNumerator() const;
  /** The beat of the bar at the current position, from 1. */
  long getBeat() const;

  void mouseDown(const juce::MouseEvent &e) override;
  void paint(juce::Graphics &g) override;

 private:
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarTransportComponent)
};
