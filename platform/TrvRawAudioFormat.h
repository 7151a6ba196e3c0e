// Headerless sound files: interleaved frames of one sample encoding (8, 16,
// 24 or 32-bit signed integers, or 32-bit floats) in either byte order after
// an optional run of skipped bytes. Whoever opens or writes such a file
// supplies the description; the reader starts with defaults (44100 Hz, one
// channel, 32-bit big-endian integers) and the caller sets its fields.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>

extern const char *const trvRawFormatName;
extern const char *const trvRawExtensions[];

// Interleaves channel buffers of 32-bit integers (stored value in the top
// bits, or float bits) into frames of samples bytes wide; a null channel
// writes zeros. dst holds frames * channels * bytes.
void trvInterleaveSamples(const int *const *src, unsigned channels, int frames, int bytes, bool littleEndian,
                          unsigned char *dst);

class TrvRawAudioFormatReader : public juce::AudioFormatReader {
 public:
  explicit TrvRawAudioFormatReader(juce::InputStream *in);
  ~TrvRawAudioFormatReader() override;

  bool readSamples(int *const *destChannels, int numDestChannels, int startOffsetInDestBuffer,
                   juce::int64 startSampleInFile, int numSamples) override;

  int64_t dataOffset = 0;
  int64_t frameLimit = 0;  // 0: none
  bool littleEndian = false;

 private:
  juce::HeapBlock<char> scratch_;
  size_t scratchSize_ = 0;
};

class TrvRawAudioFormatWriter : public juce::AudioFormatWriter {
 public:
  TrvRawAudioFormatWriter(juce::OutputStream *out, double rate, unsigned channels, unsigned bits, bool useFloat);
  ~TrvRawAudioFormatWriter() override;

  bool write(const int **samplesToWrite, int numSamples) override;
  // Back to the first byte of the data; false when the stream cannot seek.
  bool resetWritePosition();

  bool littleEndian = false;

 private:
  juce::MemoryBlock scratch_;
  juce::int64 start_ = 0;
};

class TrvRawAudioFormat : public juce::AudioFormat {
 public:
  TrvRawAudioFormat();
  ~TrvRawAudioFormat() override;

  juce::Array<int> getPossibleSampleRates() override;
  juce::Array<int> getPossibleBitDepths() override;
  bool canDoStereo() override { return true; }
  bool canDoMono() override { return true; }
  juce::AudioFormatReader *createReaderFor(juce::InputStream *sourceStream, bool deleteStreamIfOpeningFails) override;
  juce::AudioFormatWriter *createWriterFor(juce::OutputStream *streamToWriteTo, double sampleRateToUse,
                                           unsigned int numberOfChannels, int bitsPerSample,
                                           const juce::StringPairArray &metadataValues,
                                           int qualityOptionIndex) override;
  using juce::AudioFormat::createWriterFor;
  TrvRawAudioFormatWriter *createWriterForFloat(juce::OutputStream *streamToWriteTo, double sampleRateToUse,
                                                unsigned int numberOfChannels, int bitsPerSample,
                                                const juce::StringPairArray &metadataValues, int qualityOptionIndex,
                                                bool useFloat);
};
