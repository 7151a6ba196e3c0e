// Our AIFF-C writer: big-endian integers ("NONE") or 32-bit floats
// ("fl32"), which JUCE's AIFF writer cannot store, and a write position
// that can go back to the start of the sound data.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

class AiffFloatWriter : public juce::AudioFormatWriter {
 public:
  AiffFloatWriter(juce::OutputStream *out, double rate, unsigned channels, unsigned bits, bool useFloat);
  ~AiffFloatWriter() override;

  bool write(const int **samplesToWrite, int numSamples) override;
  // Later frames overwrite the file from its first frame on.
  bool resetWritePosition();

 private:
  void writeHeader();

  juce::MemoryBlock scratch_;
  juce::int64 headerStart_ = 0;
  juce::int64 dataStart_ = 0;
  juce::int64 framesAtPosition_ = 0;  // frames from the data start to the position
  juce::int64 framesInFile_ = 0;
  bool ok_ = true;
};

// Null when the stream is null or the depth is not 8, 16, 24 or 32 (32 only
// for floats). The writer owns the stream from then on.
AiffFloatWriter *createAiffWriter(juce::OutputStream *out, double rate, unsigned channels, int bits, bool useFloat);
