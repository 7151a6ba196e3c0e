// The audio-device wrapper's test world: the kernel and the wrapper classes
// started once, a "dsp" stand-in that records what devices tell it, and a
// fixture that makes wrappers by type name and frees them afterwards.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/jaudiowrapper_internal.h"
#include "platform/jaudiowrapper_testing.h"
#include "zel/zel.h"

namespace zel::test::audiowrapper {

namespace null = zel::platform::audio::null;

// What the "dsp" stand-in received, in order: "sr 48002", "iovs 128",
// "notifystopped".
std::vector<std::string> dspMessages();
void clearDspMessages();

// Untyped arguments as the framework passes them.
inline void *arg(long v) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(v)); }

// Waits until pred holds (false after ms).
bool waitFor(const std::function<bool()> &pred, int ms = 3000);
// Waits until n more null-device blocks ran.
bool waitForBlocks(long n, int ms = 3000);

class AudioWrapperTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A wrapper on the named type ("" the first), freed at the end of the test.
  t_object *make(const char *type);
  // The type list again, with the "Null" type alone or after the system's.
  void rebuildTypes(bool onlyNull);
  static t_jaudiowrapper *of(t_object *w) { return reinterpret_cast<t_jaudiowrapper *>(w); }
  static juce::AudioIODevice *device(t_object *w) { return of(w)->device; }
  // A started wrapper on the null type asking rate and size.
  t_object *started(long rate, long size);

  int owner_ = 0;  // its address is the owner handed to wrappers
  std::vector<t_object *> made_;
  bool limited_ = false;
};

}  // namespace zel::test::audiowrapper
