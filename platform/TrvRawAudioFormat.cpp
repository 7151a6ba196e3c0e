// The raw format's reader and writer. Samples are converted here by hand:
// integers land in the top bits of a 32-bit integer, floats pass as their
// bits, the way JUCE's readers and writers hand them over.

#include "platform/TrvRawAudioFormat.h"

#include <algorithm>
#include <cstring>

const char *const trvRawFormatName = "Trv Raw file";
// The closing null is needed: juce::StringArray counts the entries up to it.
const char *const trvRawExtensions[] = {".data", ".raw", nullptr};

namespace {

// Aimed-at size of one read, cut down to whole frames: 960 frames of 24-bit stereo at 6 bytes
// each.
constexpr int kChunkBytes = 5760;

// The reader's fields are set from outside, so the depth is checked at each read. These four
// depths also keep the shift by 32 - 8 * bytes between 0 and 24; a shift by 32 would be undefined.
bool validBits(int bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

uint32_t loadSample(const unsigned char *p, int bytes, bool little) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    // The bytes 12 34 (hex) of a 16-bit sample give 1234 as big-endian and 3412 as little-endian,
    // returned as 12340000 and 34120000. At four bytes the final shift is 0, so float bits come
    // through unchanged.
    const int shift = little ? 8 * i : 8 * (bytes - 1 - i);
    v |= (uint32_t)p[i] << shift;
  }
  return v << (32 - 8 * bytes);  // stored value in the top bits
}

void storeSample(unsigned char *p, uint32_t v, int bytes, bool little) {
  // The reverse of loadSample: the low bits are dropped without rounding, so 12345678 (hex) is
  // stored as 1234 in 16 bits.
  v >>= 32 - 8 * bytes;
  for (int i = 0; i < bytes; ++i) {
    const int shift = little ? 8 * i : 8 * (bytes - 1 - i);
    p[i] = (unsigned char)(v >> shift);
  }
}

}  // namespace

void trvInterleaveSamples(const int *const *src, unsigned channels, int frames, int bytes, bool little,
                          unsigned char *dst) {
  for (unsigned c = 0; c < channels; ++c) {
    const int *s = src[c];
    // Sample c of frame f starts at (f * channels + c) * bytes: in 24-bit stereo, channel 1 of
    // frame 10 is at byte 63.
    for (int f = 0; f < frames; ++f)
      storeSample(dst + ((size_t)f * channels + c) * (size_t)bytes, s ? (uint32_t)s[f] : 0u, bytes, little);
  }
}

TrvRawAudioFormatReader::TrvRawAudioFormatReader(juce::InputStream *in) : juce::AudioFormatReader(in, trvRawFormatName) {
  sampleRate = 44100;
  bitsPerSample = 32;
  numChannels = 1;
  // Until the caller sets a length, every read lies past the end and gives silence.
  lengthInSamples = 0;
  usesFloatingPointData = false;
}

TrvRawAudioFormatReader::~TrvRawAudioFormatReader() = default;

bool TrvRawAudioFormatReader::readSamples(int *const *dest, int numDest, int offset, juce::int64 start, int count) {
  // A read past the end first clears the whole requested range, then shrinks to what exists: with
  // 1000 frames, a read of 256 from frame 900 clears 256 and fills the first 100. A start beyond
  // the end leaves a count of 0.
  if (lengthInSamples - start < count) {
    for (int c = 0; c < numDest; ++c)
      if (dest[c]) std::memset(dest[c] + offset, 0, sizeof(int) * (size_t)std::max(count, 0));
    count = (int)std::max<juce::int64>(0, lengthInSamples - start);
  }
  // Zero channels would make frameSize 0 and the division below invalid.
  if (count <= 0 || !input || numChannels == 0 || !validBits((int)bitsPerSample)) return true;

  const int bytes = (int)bitsPerSample / 8;
  const size_t frameSize = (size_t)bytes * numChannels;
  // The stream is positioned once; each chunk goes on where the last one stopped.
  input->setPosition(dataOffset + start * (juce::int64)frameSize);
  // At least one whole frame per chunk, however wide the frame.
  const size_t chunkFrames = std::max<size_t>(1, kChunkBytes / frameSize);
  const size_t chunkBytes = chunkFrames * frameSize;
  // The buffer only grows and is kept between calls.
  if (scratchSize_ < chunkBytes) {
    scratch_.realloc(chunkBytes);
    scratchSize_ = chunkBytes;
  }
  while (count > 0) {
    const int frames = (int)std::min<size_t>(chunkFrames, (size_t)count);
    const size_t want = (size_t)frames * frameSize;
    // A failed read may return a negative count, taken as 0. Whatever a short read leaves unfilled
    // is zeroed, so it decodes as silence and not as the previous chunk's samples.
    const int got = std::max(0, input->read(scratch_.get(), (int)want));
    if ((size_t)got < want) std::memset(scratch_.get() + got, 0, want - (size_t)got);
    const auto *src = reinterpret_cast<const unsigned char *>(scratch_.get());
    for (int c = 0; c < numDest; ++c) {
      int *d = dest[c];
      if (!d) continue;
      d += offset;
      // Destination channels the file does not have are filled with silence.
      if ((unsigned)c >= numChannels) {
        std::memset(d, 0, sizeof(int) * (size_t)frames);
        continue;
      }
      for (int f = 0; f < frames; ++f) d[f] = (int)loadSample(src + f * frameSize + (size_t)c * bytes, bytes, littleEndian);
    }
    offset += frames;
    count -= frames;
  }
  return true;
}

TrvRawAudioFormatWriter::TrvRawAudioFormatWriter(juce::OutputStream *out, double rate, unsigned channels, unsigned bits,
                                                 bool useFloat)
    : juce::AudioFormatWriter(out, trvRawFormatName, rate, channels, bits) {
  usesFloatingPointData = useFloat;
  // The data may begin after bytes already in the stream, so the position at creation is kept for
  // resetWritePosition.
  start_ = out ? out->getPosition() : 0;
}

TrvRawAudioFormatWriter::~TrvRawAudioFormatWriter() {
  // Flushed here because the base class deletes the stream afterwards.
  if (output) output->flush();
}

bool TrvRawAudioFormatWriter::write(const int **samples, int frames) {
  if (frames <= 0) return true;
  const int bytes = (int)bitsPerSample / 8;
  const size_t size = (size_t)frames * numChannels * (size_t)bytes;
  // The buffer can be larger than this block, so size and not the buffer's own length decides how
  // much is written. littleEndian is read at each call and has to be set before the first one.
  if (scratch_.getSize() < size) scratch_.setSize(size);
  auto *dst = static_cast<unsigned char *>(scratch_.getData());
  trvInterleaveSamples(samples, numChannels, frames, bytes, littleEndian, dst);
  return output->write(dst, size);
}

// Only the position moves; if the new pass is shorter, the earlier bytes after it remain.
bool TrvRawAudioFormatWriter::resetWritePosition() { return output && output->setPosition(start_); }

TrvRawAudioFormat::TrvRawAudioFormat() : juce::AudioFormat(trvRawFormatName, juce::StringArray(trvRawExtensions)) {}
TrvRawAudioFormat::~TrvRawAudioFormat() = default;

juce::Array<int> TrvRawAudioFormat::getPossibleSampleRates() {
  return {22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};
}

juce::Array<int> TrvRawAudioFormat::getPossibleBitDepths() { return {8, 16, 24, 32}; }

juce::AudioFormatReader *TrvRawAudioFormat::createReaderFor(juce::InputStream *in, bool) {
  // There is no header to check, so a reader is made for whatever the stream holds, and the flag
  // for a failed opening is not used.
  return new TrvRawAudioFormatReader(in);
}

juce::AudioFormatWriter *TrvRawAudioFormat::createWriterFor(juce::OutputStream *out, double rate, unsigned int channels,
                                                            int bits, const juce::StringPairArray &metadata,
                                                            int quality) {
  // JUCE's general entry point makes integer writers only; floats need createWriterForFloat.
  return createWriterForFloat(out, rate, channels, bits, metadata, quality, false);
}

TrvRawAudioFormatWriter *TrvRawAudioFormat::createWriterForFloat(juce::OutputStream *out, double rate,
                                                                 unsigned int channels, int bits,
                                                                 const juce::StringPairArray &, int, bool useFloat) {
  // On null no writer has taken the stream, so it still belongs to the caller.
  if (!out || !getPossibleBitDepths().contains(bits)) return nullptr;
  return new TrvRawAudioFormatWriter(out, rate, channels, (unsigned)bits, useFloat);
}
