// The outlets the current thread's patcher replies go through.
#pragma once

namespace zel::message {

struct ThispatcherOutlets {
  void *left;   // window information
  void *right;  // path
};

// Makes next the thread's current outlets (null: none) and returns the
// ones it replaces, so nested use can put them back.
const ThispatcherOutlets *thispatcherSwapCurrent(const ThispatcherOutlets *next);

}  // namespace zel::message
