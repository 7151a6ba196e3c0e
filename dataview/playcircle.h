// "playcircle": a 22 x 22 box showing a PlayCircleComponent in each patcher
// view; "int" non-zero starts a 15-second progress animation and 0 stops
// it. The clock may fire on the scheduler's thread and only moves the
// progress and sets the queue element; the component is updated on the
// main thread.
#pragma once

#include "dataview/PlayCircleComponent.h"
#include "zel/clock.h"
#include "zel/jbox.h"
#include "zel/qelem.h"

struct t_playcircle {
  t_jbox box;
  // The latest view's component; the view owns it, so the pointer clears
  // itself when the view deletes it (constructed in place: the record is
  // kernel memory).
  juce::Component::SafePointer<PlayCircleComponent> component;
  t_object *attachedview;
  t_clock *clock;
  t_qelem *qelem;
  double progress;
};

// 150 ticks of 100 ms.
constexpr double kPlayCircleStep = 1.0 / 150.0;
constexpr double kPlayCircleTickMs = 100.0;
