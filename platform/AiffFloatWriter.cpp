/*
 * Writes integer or 32-bit float samples as an AIFC stream behind JUCE's AudioFormatWriter. The
 * constructor writes a header for zero frames, and the destructor seeks back and writes it again
 * with the final count; the header's length does not depend on that count, so the samples stay in
 * place. The stream must therefore be able to seek for its sizes to come out right.
 */
#include "platform/AiffFloatWriter.h"

#include <algorithm>
#include <cmath>

#include "platform/TrvRawAudioFormat.h"

namespace {

void writeChunkName(juce::OutputStream &o, const char *n) { o.write(n, 4); }

// The 80-bit extended float of an AIFF rate.
void writeExtended(juce::OutputStream &o, double rate) {
  unsigned char b[10] = {};
  if (rate > 0) {
    int exp = 0;
    double m = std::frexp(rate, &exp);  // rate = m * 2^exp, 0.5 <= m < 1
    // frexp keeps m below 1 while the format wants a leading 1, hence the exponent less one: 44100
    // gives exp 16 and e 16398. The mantissa stores that leading 1 as its top bit. A rate of 0 or
    // less leaves ten zero bytes.
    const int e = exp - 1 + 16383;
    const uint64_t mant = (uint64_t)std::ldexp(m, 64);
    b[0] = (unsigned char)(e >> 8);
    b[1] = (unsigned char)e;
    for (int i = 0; i < 8; ++i) b[2 + i] = (unsigned char)(mant >> (56 - 8 * i));
  }
  o.write(b, 10);
}

}  // namespace

AiffFloatWriter::AiffFloatWriter(juce::OutputStream *out, double rate, unsigned channels, unsigned bits, bool useFloat)
    : juce::AudioFormatWriter(out, "AIFF file", rate, channels, bits) {
  usesFloatingPointData = useFloat;
  headerStart_ = out->getPosition();
  writeHeader();
  dataStart_ = out->getPosition();
}

AiffFloatWriter::~AiffFloatWriter() {
  if (!output) return;
  // Chunks are padded to even length: 3 mono frames of 24 bits make 9 bytes and need one more. The
  // pad counts in the FORM size but not in the SSND size.
  if ((framesInFile_ * numChannels * (bitsPerSample / 8)) & 1) output->writeByte(0);
  if (output->setPosition(headerStart_)) writeHeader();
  output->flush();
}

void AiffFloatWriter::writeHeader() {
  juce::OutputStream &o = *output;
  const juce::int64 dataBytes = framesInFile_ * numChannels * (bitsPerSample / 8);
  // The first byte is the text's length. The literal is split because the digits of "32" would
  // otherwise be read as part of the hex escape.
  const char *name = usesFloatingPointData ? "\x0c" "32-bit float" : "\x0e" "not compressed";
  const int nameLen = 1 + (unsigned char)name[0];
  const int nameField = nameLen + (nameLen & 1);
  const int comm = 18 + 4 + nameField;
  // For an empty float file, nameField is 14 and comm 36, so form is 4 + 12 + 44 + 16 = 76.
  const juce::int64 form = 4 + (8 + 4) + (8 + comm) + (8 + 8 + dataBytes + (dataBytes & 1));
  writeChunkName(o, "FORM");
  o.writeIntBigEndian((int)form);
  writeChunkName(o, "AIFC");
  writeChunkName(o, "FVER");
  o.writeIntBigEndian(4);
  o.writeIntBigEndian((int)0xA2805140);
  writeChunkName(o, "COMM");
  o.writeIntBigEndian(comm);
  o.writeShortBigEndian((short)numChannels);
  o.writeIntBigEndian((int)framesInFile_);
  o.writeShortBigEndian((short)bitsPerSample);
  writeExtended(o, sampleRate);
  writeChunkName(o, usesFloatingPointData ? "fl32" : "NONE");
  o.write(name, (size_t)nameLen);
  if (nameLen & 1) o.writeByte(0);
  writeChunkName(o, "SSND");
  o.writeIntBigEndian((int)(8 + dataBytes));
  o.writeIntBigEndian(0);
  o.writeIntBigEndian(0);
}

bool AiffFloatWriter::write(const int **samples, int frames) {
  if (frames <= 0) return true;
  const int bytes = (int)bitsPerSample / 8;
  const size_t size = (size_t)frames * numChannels * (size_t)bytes;
  if (scratch_.getSize() < size) scratch_.setSize(size);
  auto *dst = static_cast<unsigned char *>(scratch_.getData());
  trvInterleaveSamples(samples, numChannels, frames, bytes, false, dst);
  if (!output->write(dst, size)) return false;
  framesAtPosition_ += frames;
  // Rewriting does not shorten the file: after 100 frames, a reset and 40 more, the count stays
  // 100.
  framesInFile_ = std::max(framesInFile_, framesAtPosition_);
  return true;
}

bool AiffFloatWriter::resetWritePosition() {
  if (!output->setPosition(dataStart_)) return false;
  framesAtPosition_ = 0;
  return true;
}

// On success the writer owns the stream and deletes it; on null the stream is untouched and
// remains the caller's.
AiffFloatWriter *createAiffWriter(juce::OutputStream *out, double rate, unsigned channels, int bits, bool useFloat) {
  if (!out || channels < 1) return nullptr;
  if (useFloat ? bits != 32 : !(bits == 8 || bits == 16 || bits == 24 || bits == 32)) return nullptr;
  return new AiffFloatWriter(out, rate, channels, (unsigned)bits, useFloat);
}
