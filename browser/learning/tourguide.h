// Guided tours: "tourguide" (box) reads a ".zeltour" dictionary and walks
// its stops in a window of its own. Each stop's patcher is shown through a
// "tourholder" view holder whose overlay dims the window except over the
// stop's "tourmask" boxes; "tourbutton" boxes move between the stops.
// Main thread only; navigation is deferred out of mouse handling.
#pragma once

#include "zel/zel_types.h"

extern "C" {

// Registers "tourguide", "tourholder", "tourmask", "tourbutton",
// "tourpatcher" and "tourlistener".
void tourguide_initclass(void);
// Makes a guide for the tour file and starts it; the guide when the tour
// started (it frees itself with its window), else null.
t_object *zel_showtour(const char *name);

}  // extern "C"

namespace zel::learning {

// What a guide read and where it is, for its owner and tests.
struct TourState {
  long stops = 0, current = -1, width = 0, height = 0, locked = 0;
  t_symbol *title = nullptr;
  t_object *window = nullptr, *view = nullptr, *stoppatcher = nullptr, *holder = nullptr;
  long masks = 0;
};
bool tourguide_state(t_object *guide, TourState &out);
// The overlay component of a guide's current stop (a juce::Component), or null.
void *tourguide_overlay(t_object *guide);
// Goes to the stop of that id now (buttons defer this).
void tourguide_gotostop(t_object *guide, t_symbol *id);
// Runs a button's identifier as a click on it would, now.
void tourguide_doselector(t_object *guide, t_symbol *identifier);
// Longest tour or stop file name accepted.
constexpr size_t kTourNameMax = 255;

}  // namespace zel::learning
