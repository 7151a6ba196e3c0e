// The audio wrapper's test seam: the type list limited to the "Null" type,
// and the null devices' knobs and counts. Included by tests and by the
// files that define these (jaudiowrapper.cpp, audiodevice_null.cpp) only.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

namespace zel::platform::audio {

// Until cleared, the next type list holds the "Null" type alone.
void limitTypesToNullForTests(bool onlyNull);

namespace null {

// Read when a device is made or opened.
struct Knobs {
  juce::StringArray devices{"Null Device"};
  juce::StringArray inputChannels{"1", "2"};
  juce::StringArray outputChannels{"1", "2"};
  double rateOffset = 0;  // the device opens at the rate it would take plus this
  int openSize = 0;       // not 0: the device opens at this size whatever was asked
};
Knobs &knobs();
void resetKnobs();

// What the null devices did.
struct Counters {
  std::atomic<long> opens{0}, starts{0}, stops{0}, closes{0}, blocks{0};
  std::atomic<float> lastOutputSample{0};        // output 0, frame 0, read after the block
  std::atomic<const float *> outputBuffer{nullptr};  // output 0's buffer of the last block
  std::atomic<const float *> inputBuffer{nullptr};
};
Counters &counters();
void resetCounters();

// Tells the listeners of every live null type that the device list changed.
void announceDeviceListChange();
long liveTypes();

}  // namespace null
}  // namespace zel::platform::audio
