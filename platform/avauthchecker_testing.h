// The permission calls' test seam: tests refuse access to reach the paths
// that answer a refusal, and count the requests and warnings. Included by
// tests and by avauthchecker.cpp only; the console hook the application
// installs is in zel/host/avauthchecker.h.
#pragma once

#include <atomic>

#include "zel/host/avauthchecker.h"
#include "zel/zel.h"

namespace zel::platform::avauth {

struct ForTests {
  std::atomic<bool> refused{false};     // access answers refused
  std::atomic<bool> neverAsked{false};  // the user was not asked yet
  std::atomic<long> requests{0};
  std::atomic<long> warnings{0};
};
ForTests &forTests();

}  // namespace zel::platform::avauth
