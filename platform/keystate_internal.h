// The key and mouse state behind the cocoa_utils_ queries: a snapshot of
// which keys (by the virtual key codes the queries take), the Caps Lock
// indicator and the left button, read from a source at most once a
// millisecond and answered from memory in between, from any thread. The
// source is our own X11 connection (keystate_x11.cpp); tests swap in their
// own through the same interface.
#pragma once

#include <bitset>
#include <cstdint>

namespace zel::platform {

// Virtual key codes the queries name.
enum VirtualKey : int {
  kVkPeriod = 47,
  kVkRightCommand = 54,
  kVkCommand = 55,
  kVkShift = 56,
  kVkCapsLock = 57,
  kVkOption = 58,
  kVkControl = 59,
  kVkRightShift = 60,
  kVkRightOption = 61,
  kVkRightControl = 62,
};
constexpr int kVirtualKeyCount = 128;

struct KeySnapshot {
  std::bitset<kVirtualKeyCount> down;
  bool capsLock = false;
  bool leftButton = false;
};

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

// Replaces the source (null: the X11 one again) and forgets the snapshot,
// so the next query reads the new source. For tests.
void setKeySource(KeySource *source);

// The snapshot, refreshed first when it is older than a millisecond.
KeySnapshot currentKeys();
bool foregroundProcess();

// One X round trip on the X11 source's connection (XSync), for the
// benchmark's anchor; false without a display. Not under the key-state
// lock: only while no query runs.
bool x11RoundTrip();

}  // namespace zel::platform
