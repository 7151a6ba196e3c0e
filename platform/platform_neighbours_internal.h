// Least forms of the platform services that the audio-device wrapper
// needs and that are not built yet.
//
// Microphone permission: Linux asks no permission for audio capture, so
// access is always granted and was always asked for; opening a device never
// asks and never warns. Tests can refuse access and catch the warning.
#pragma once

#include <atomic>

#include "zel/zel.h"

namespace zel::platform::neighbours {

struct AudioAuthorizationForTests {
  std::atomic<bool> refused{false};    // access answers refused
  std::atomic<bool> neverAsked{false}; // the user was not asked yet
  std::atomic<long> requests{0};
  std::atomic<long> warnings{0};
};

inline AudioAuthorizationForTests &audioAuthorizationForTests() {
  static AudioAuthorizationForTests state;
  return state;
}

}  // namespace zel::platform::neighbours

inline long avauthchecker_hasaudioauthorization(void) {
  return zel::platform::neighbours::audioAuthorizationForTests().refused ? 0 : 1;
}

inline long avauthchecker_hasrequestedaudioauthorization(void) {
  return zel::platform::neighbours::audioAuthorizationForTests().neverAsked ? 0 : 1;
}

// The system's answer would arrive later as "audiocaptureauth" on the main
// thread; here it is counted and nothing answers.
inline void avauthchecker_requestaudioauthorization(t_object *) {
  ++zel::platform::neighbours::audioAuthorizationForTests().requests;
}

// Shown only when a test refuses access: an obtrusive console error.
inline void avauthchecker_warnaudiocapturedenied(void) {
  ++zel::platform::neighbours::audioAuthorizationForTests().warnings;
  object_error_obtrusive(nullptr, "audio capture not authorized");
}
