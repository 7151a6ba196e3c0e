// The key and mouse state behind the cocoa_utils_ queries, as the platform
// layer offers it to the rest of the program but not plug-ins (never
// included by plug-ins or by zel/zel.h): a snapshot of which keys (by the
// virtual key codes the queries take), the Caps Lock indicator and the left
// button, read from a source at most once a millisecond and answered from
// memory in between, from any thread.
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

// The snapshot, refreshed first when it is older than a millisecond.
KeySnapshot currentKeys();

}  // namespace zel::platform
