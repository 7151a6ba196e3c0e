// The "jsoundfile" instance and the helpers its source files share.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstddef>
#include <cstdint>

#include "platform/jsoundfile_internal.h"
#include "zel/asyncfile.h"
#include "zel/object.h"

namespace zel::platform::soundfile {

enum Instrument {
  kSustainMode, kSustainStart, kSustainEnd, kReleaseMode, kReleaseStart, kReleaseEnd,
  kBasePitch, kDetune, kLowPitch, kHighPitch, kLowVelocity, kHighVelocity, kGain, kInstrumentCount
};

struct Marker {
  int16_t id;
  uint32_t position;
};

struct Jsoundfile {
  t_object ob;
  juce::File *file;
  char *bytes;  // the whole file, when opened through the path system
  int64_t byteCount;
  juce::AudioFormatReader *reader;
  juce::AudioFormatReaderSource *readerSource;
  juce::AudioTransportSource *transport;
  juce::ResamplingAudioSource *resampler;
  juce::AudioBuffer<float> *playBuffer;
  juce::AudioSourceChannelInfo *info;
  int32_t samplerate;
  uint32_t blocksize;
  t_fourcc format;
  int32_t instrument[kInstrumentCount];
  char started;
  Marker *markers;  // owned; markerCount entries
  long markerCount;
  char forcefloat;
  char opened;
  t_asyncfile *async;
  juce::AudioFormatWriter *writer;
  char writeFloat;
  char canLoop;
  t_atom_long dither;
  t_atom_long quantization;
  t_object *callbackOwner;
  void (*callback)(t_object *);
};

// Floats of each channel to 32-bit integers with the object's dither and
// quantisation, for a writer of the given bit depth.
void floatsToInts(const float *const *in, int *const *out, int channels, int frames, int bits, t_atom_long dither,
                  t_atom_long quantization);

// The instrument values and markers of an AIFF file's INST and MARK chunks.
// False when the stream is not a well-formed AIFF container; chunks that do
// not fit their size are ignored.
struct AiffChunks {
  bool hasInstrument = false;
  int32_t instrument[kInstrumentCount] = {};
  juce::Array<Marker> markers;
};
bool readAiffChunks(const void *data, size_t size, AiffChunks &out);
bool readAiffChunks(juce::InputStream &in, AiffChunks &out);

void buildPlayback(Jsoundfile *x, long channels, long blockSize);
void freePlayback(Jsoundfile *x);
void addPlaybackMethods(t_class *c);

}  // namespace zel::platform::soundfile
