// Blocks, start and stop notices and device-list changes of a wrapper's
// device. The block runs on the device's thread and only reads what was
// written before the device started.

#include "platform/WrapperCallback.h"
#include "zel/host/symbols.h"

#include <cmath>

namespace {

// Within this many hertz of the asked rate the device counts as running at it.
constexpr double kRateTolerance = 2.0;

void tellDsp(const char *message, const t_atom_long *value) {
  t_object *dsp = ps_dsp->s_thing;
  if (!dsp) return;
  t_atom a;
  if (value) atom_setlong(&a, *value);
  object_method_typed(dsp, gensym(message), value ? 1 : 0, value ? &a : nullptr, nullptr);
}

}  // namespace

void WrapperCallback::audioDeviceIOCallbackWithContext(const float *const *inputs, int numInputs,
                                                       float *const *outputs, int numOutputs, int frames,
                                                       const juce::AudioIODeviceCallbackContext &) {
  if (!running_.load(std::memory_order_acquire)) return;
  t_jaw_iocallback io = wrapper_->iocallback;
  if (!io) return;
  io(wrapper_->owner, const_cast<const float **>(inputs), static_cast<t_atom_long>(numInputs),
     const_cast<float **>(outputs), static_cast<t_atom_long>(numOutputs), static_cast<t_atom_long>(frames));
}

void WrapperCallback::audioDeviceAboutToStart(juce::AudioIODevice *device) {
  const double rate = device->getCurrentSampleRate();
  const t_atom_long size = device->getCurrentBufferSizeSamples();
  const bool rateOff = !(std::fabs(rate - wrapper_->samplerate) < kRateTolerance);
  const bool sizeOff = size != wrapper_->vectorsize;
  running_.store(!rateOff && !sizeOff, std::memory_order_release);
  if (rateOff) {
    const t_atom_long actual = static_cast<t_atom_long>(rate);
    tellDsp("sr", &actual);
  }
  if (sizeOff) tellDsp("iovs", &size);
}

void WrapperCallback::audioDeviceStopped() { tellDsp("notifystopped", nullptr); }

void WrapperCallback::audioDeviceListChanged() {
  if (wrapper_->hardwarecallback) wrapper_->hardwarecallback(wrapper_->owner);
}
