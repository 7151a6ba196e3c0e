// The wrapper's device callback: hands every block straight to the
// framework's function, decides on each start whether the device runs at
// the asked rate and size, and passes device-list changes on.
#pragma once

#include <atomic>

#include "platform/jaudiowrapper_internal.h"

class WrapperCallback : public juce::AudioIODeviceCallback, public juce::AudioIODeviceType::Listener {
 public:
  explicit WrapperCallback(t_jaudiowrapper *wrapper) : wrapper_(wrapper) {}

  void audioDeviceIOCallbackWithContext(const float *const *inputs, int numInputs, float *const *outputs,
                                        int numOutputs, int frames,
                                        const juce::AudioIODeviceCallbackContext &context) override;
  void audioDeviceAboutToStart(juce::AudioIODevice *device) override;
  void audioDeviceStopped() override;
  void audioDeviceListChanged() override;

  bool running() const { return running_.load(std::memory_order_acquire); }

 private:
  t_jaudiowrapper *wrapper_;
  std::atomic<bool> running_{false};
};
