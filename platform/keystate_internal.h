// The sources of the key and mouse state behind the cocoa_utils_ queries
// (the snapshot itself is in zel/host/keystate.h). The source is our own
// X11 connection (keystate_x11.cpp); tests swap in their own through the
// same interface (keystate_testing.h).
#pragma once

#include "zel/host/keystate.h"

namespace zel::platform {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Fills the snapshot; false when the state cannot be read (all up then).
  virtual bool read(KeySnapshot &out) = 0;
  // Whether this process owns the window in front (asked only when Command
  // and period are both down, so it may cost a round trip).
  virtual bool foreground() = 0;
};

// The X11 source: opens its own connection to $DISPLAY on first use; a
// failed open answers every key up.
KeySource &x11KeySource();

bool foregroundProcess();

// One X round trip on the X11 source's connection (XSync), for the
// benchmark's anchor; false without a display. Not under the key-state
// lock: only while no query runs.
bool x11RoundTrip();

}  // namespace zel::platform
