// The permission calls' seams: the application installs the way to the
// stand-alone console (platform/ sees no tools/), and tests can refuse
// access to reach the paths that answer a refusal.
#pragma once

#include <atomic>

#include "zel/zel.h"

namespace zel::platform::avauth {

struct ForTests {
  std::atomic<bool> refused{false};     // access answers refused
  std::atomic<bool> neverAsked{false};  // the user was not asked yet
  std::atomic<long> requests{0};
  std::atomic<long> warnings{0};
};
ForTests &forTests();

// Shows the stand-alone console window and answers its patcher (or null).
using ConsoleHook = t_object *(*)();
void setConsoleHook(ConsoleHook hook);

}  // namespace zel::platform::avauth
