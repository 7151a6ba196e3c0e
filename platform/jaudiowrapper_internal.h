// The audio-device wrapper "jaudiowrapper" and the type list "jaw_typelist"
// ("nobox"), over JUCE's audio-device layer (ALSA) and a silent "Null" type
// of our own. The audio framework makes a wrapper with its owner and a type
// name, calls its methods with untyped arguments (atomtype_cant) and gets
// every block on the device's thread through a plain function.
//
// Real time: "audiothreadjoin" gives the calling thread the kernel's
// real-time policy (SCHED_FIFO where permitted) for the device's block
// period. SCHED_FIFO keeps the processor until the thread blocks and has no
// runtime bound of its own; the only bound Linux offers a permitted thread
// is the system's real-time throttling (sched_rt_runtime_us), which the
// program does not set. A joined worker must keep within half the period and
// block between blocks.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <memory>

#include "zel/host/jaudiowrapper.h"
#include "zel/zel.h"

extern "C" {
// Builds the shared type list once (a second call does nothing).
void jaudiowrapper_setup(void);
// Stops and releases every live wrapper's device, then deletes the types
// from the last to the first and forgets the list.
void jaudiowrapper_shutdown(void);
}

typedef void (*t_jaw_iocallback)(void *owner, const float **inputs, t_atom_long numinputs, float **outputs,
                                 t_atom_long numoutputs, t_atom_long frames);
typedef void (*t_jaw_hardwarecallback)(void *owner);

class WrapperCallback;

// The instance of "jaudiowrapper".
struct _jaudiowrapper {
  t_object ob;
  t_object *owner;
  juce::AudioIODeviceType *type;  // shared; null once the list went
  juce::AudioIODevice *device;    // owned
  t_jaw_iocallback iocallback;
  t_jaw_hardwarecallback hardwarecallback;
  WrapperCallback *callback;  // owned
  double samplerate;
  t_atom_long vectorsize;
  t_symbol *inputname;
  t_symbol *outputname;
  // A rate or size asked while the device starts (from inside its start
  // notice) restarts it once the start has returned.
  bool starting;
  bool restartpending;
};
typedef struct _jaudiowrapper t_jaudiowrapper;

namespace zel::platform::audio {

// ---- the operating system's audio workgroup (none on Linux)

class AudioWorkgroup {
 public:
  AudioWorkgroup() = default;
  ~AudioWorkgroup();
  AudioWorkgroup(AudioWorkgroup &&other) noexcept;
  AudioWorkgroup &operator=(AudioWorkgroup &&other) noexcept;
  AudioWorkgroup(const AudioWorkgroup &) = delete;
  AudioWorkgroup &operator=(const AudioWorkgroup &) = delete;

  bool isValid() const { return handle_ != nullptr; }
  void *handle() const { return handle_; }
  // The most threads that may work in parallel; 0 when not known.
  long maxParallelThreads() const;

 private:
  void *handle_ = nullptr;
};

// The device's workgroup: always empty on Linux.
AudioWorkgroup getAudioWorkgroup(juce::AudioIODevice &device);

// What "audiothreadjoin" answers when the device has a workgroup.
struct JoinToken {
  AudioWorkgroup workgroup;
  bool joined = false;
};

// Joins the calling thread to the token's workgroup; false when not joined.
bool joinWorkgroup(JoinToken &token);
void leaveWorkgroup(JoinToken &token);

// ---- the "Null" type: two silent inputs and two outputs, no hardware

std::unique_ptr<juce::AudioIODeviceType> createNullAudioDeviceType();
}  // namespace zel::platform::audio
