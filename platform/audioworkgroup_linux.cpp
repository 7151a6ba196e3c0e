// Linux has no operating-system audio workgroup: every device answers an
// empty holder, so the wrapper never makes a join token and its thread
// count falls back to the physical processors.

#include "platform/jaudiowrapper_internal.h"

namespace zel::platform::audio {

AudioWorkgroup::~AudioWorkgroup() { handle_ = nullptr; }

AudioWorkgroup::AudioWorkgroup(AudioWorkgroup &&other) noexcept : handle_(other.handle_) {
  other.handle_ = nullptr;
}

AudioWorkgroup &AudioWorkgroup::operator=(AudioWorkgroup &&other) noexcept {
  if (this != &other) {
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

long AudioWorkgroup::maxParallelThreads() const { return 0; }

AudioWorkgroup getAudioWorkgroup(juce::AudioIODevice &) { return {}; }

bool joinWorkgroup(JoinToken &token) {
  token.joined = false;
  return false;
}

void leaveWorkgroup(JoinToken &token) { token.joined = false; }

}  // namespace zel::platform::audio
