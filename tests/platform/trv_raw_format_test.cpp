// The headerless raw format: its reader and writer on files written into a
// temporary folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/TrvRawAudioFormat.h"
#include "tests/support/temp_folder.h"

namespace zel::test {
namespace {

// Checks the headerless raw audio format in both directions: bytes are read into 32-bit samples
// whose value sits in the top bits, and such samples are written out at several depths. Raw bytes
// don't describe themselves, so rawReader opens a memory stream with the defaults and then
// overwrites channels, depth, byte order, offset and length on the reader. writeRaw runs the
// writer into a memory block and returns its bytes. The round-trip test feeds writeRaw's output
// into rawReader; the other reading tests use hand-made bytes, so a mistake shared by both sides
// can't hide.
std::unique_ptr<TrvRawAudioFormatReader> rawReader(const std::string &bytes, unsigned channels, unsigned bits,
                                                   bool little = false, int64_t offset = 0, bool isFloat = false) {
  TrvRawAudioFormat format;
  // The last argument makes the stream keep its own copy of the bytes, so the reader may outlive
  // the string.
  auto *in = new juce::MemoryInputStream(bytes.data(), bytes.size(), true);
  std::unique_ptr<TrvRawAudioFormatReader> r(static_cast<TrvRawAudioFormatReader *>(format.createReaderFor(in, true)));
  r->numChannels = channels;
  r->bitsPerSample = bits;
  r->littleEndian = little;
  r->dataOffset = offset;
  r->usesFloatingPointData = isFloat;
  // Rounds up so that a cut last frame still counts: 5 bytes of 16-bit stereo have 4-byte frames,
  // and (5 + 4 - 1) / 4 is 2.
  r->lengthInSamples = ((int64_t)bytes.size() - offset + (int64_t)(channels * bits / 8) - 1) / (channels * bits / 8);
  return r;
}

std::string writeRaw(const std::vector<std::vector<int>> &channels, int bits, bool little, bool isFloat = false) {
  juce::MemoryBlock block;
  {
    // The scope ends before the block is read: the writer deletes its stream, and the stream then
    // trims the block to the bytes written.
    TrvRawAudioFormat format;
    auto *out = new juce::MemoryOutputStream(block, false);
    std::unique_ptr<TrvRawAudioFormatWriter> w(
        format.createWriterForFloat(out, 44100, (unsigned)channels.size(), bits, {}, 0, isFloat));
    EXPECT_TRUE(w);
    if (!w) {
      // A failed creation leaves the stream with the caller.
      delete out;
      return {};
    }
    w->littleEndian = little;
    std::vector<const int *> ptrs;
    for (const auto &c : channels) ptrs.push_back(c.data());
    // The frame count comes from the first channel, so there must be one, and the others must be
    // as long.
    EXPECT_TRUE(w->write(ptrs.data(), (int)channels[0].size()));
  }
  return std::string((const char *)block.getData(), block.getSize());
}

TEST(TrvRawFormat, ARawFileOpensWithTheDefaults) {
  TempFolder folder;
  ASSERT_TRUE(folder.write("x.raw", std::string(400, '\1')));
  juce::AudioFormatManager manager;
  manager.registerBasicFormats();
  manager.registerFormat(new TrvRawAudioFormat(), false);
  std::unique_ptr<juce::AudioFormatReader> r(manager.createReaderFor(juce::File(folder.file("x.raw"))));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->getFormatName(), juce::String(trvRawFormatName));
  EXPECT_EQ(r->numChannels, 1u);
  EXPECT_EQ(r->bitsPerSample, 32u);
  EXPECT_EQ(r->sampleRate, 44100.0);
  EXPECT_FALSE(r->usesFloatingPointData);
  EXPECT_FALSE(static_cast<TrvRawAudioFormatReader *>(r.get())->littleEndian);
}

TEST(TrvRawFormat, ReadingPastTheEndGivesZeros) {
  std::string bytes;
  for (int f = 0; f < 15; ++f) bytes += {(char)(f + 1), (char)(-f - 1)};  // two 8-bit channels
  auto r = rawReader(bytes, 2, 8);
  ASSERT_EQ(r->lengthInSamples, 15);
  // 77 marks untouched slots, so the zeros past the end must come from the reader.
  std::vector<int> a(10, 77), b(10, 77);
  int *dest[] = {a.data(), b.data()};
  // Ten frames from frame 10 of 15: five exist and five lie past the end.
  ASSERT_TRUE(r->readSamples(dest, 2, 0, 10, 10));
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a[(size_t)i], i < 5 ? (int)((uint32_t)(i + 11) << 24) : 0);
    // Frame 10 holds -11, which is 0xF5 as a byte and 0xF5000000 once moved to the top.
    EXPECT_EQ(b[(size_t)i], i < 5 ? (int)((uint32_t)(uint8_t)(-i - 11) << 24) : 0);
  }
}

TEST(TrvRawFormat, ACutShortFrameReadsItsMissingBytesAsZero) {
  const std::string bytes = {'\x12', '\x34', '\x56', '\x78', '\x7F'};  // 16-bit stereo, last frame cut
  auto r = rawReader(bytes, 2, 16);
  ASSERT_EQ(r->lengthInSamples, 2);
  std::vector<int> a(2), b(2, 99);
  int *dest[] = {a.data(), b.data()};
  ASSERT_TRUE(r->readSamples(dest, 2, 0, 0, 2));
  EXPECT_EQ((uint32_t)a[0], 0x12340000u);
  EXPECT_EQ((uint32_t)b[0], 0x56780000u);
  // The lone 0x7F is the high byte of the left sample; its low byte and the whole right sample are
  // absent.
  EXPECT_EQ((uint32_t)a[1], 0x7F000000u);
  EXPECT_EQ(b[1], 0);
}

TEST(TrvRawFormat, AnOddDataOffsetReadsUnaligned) {
  const std::string bytes = {'x', 'y', 'z', '\x01', '\x02', '\x03', '\x04'};
  // Skipping three bytes puts the first 16-bit sample at an odd position. The length counts from
  // there: (7 - 3 + 2 - 1) / 2 is 2.
  auto r = rawReader(bytes, 1, 16, false, 3);
  ASSERT_EQ(r->lengthInSamples, 2);
  std::vector<int> a(2);
  int *dest[] = {a.data()};
  ASSERT_TRUE(r->readSamples(dest, 1, 0, 0, 2));
  EXPECT_EQ((uint32_t)a[0], 0x01020000u);
  EXPECT_EQ((uint32_t)a[1], 0x03040000u);
}

TEST(TrvRawFormat, WritingKeepsTheTopBitsInTheChosenOrder) {
  // At 24 bits the sample 0x7FFF0000 keeps 0x7FFF00, which is 00 FF 7F in little-endian. Strings
  // with zero bytes need an explicit length, or they would end at the first zero.
  struct Case {
    int bits;
    bool little;
    std::string bytes;
  } cases[] = {{16, true, "\xFF\x7F"}, {16, false, "\x7F\xFF"}, {8, false, "\x7F"}, {8, true, "\x7F"},
               {24, true, std::string("\x00\xFF\x7F", 3)}, {32, false, std::string("\x7F\xFF\x00\x00", 4)}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bits * 10 + c.little);
    EXPECT_EQ(writeRaw({{0x7FFF0000}}, c.bits, c.little), c.bytes);
  }
}

TEST(TrvRawFormat, OnlyTheListedDepthsMakeAWriter) {
  TrvRawAudioFormat format;
  juce::MemoryBlock block;
  auto *out = new juce::MemoryOutputStream(block, false);
  // No writer takes the stream at 20 bits, so it still belongs to the test.
  EXPECT_EQ(format.createWriterForFloat(out, 44100, 1, 20, {}, 0, false), nullptr);
  delete out;
  EXPECT_EQ(format.createWriterForFloat(nullptr, 44100, 1, 16, {}, 0, false), nullptr);
  EXPECT_EQ(format.getPossibleSampleRates(),
            juce::Array<int>({22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000}));
  EXPECT_EQ(format.getPossibleBitDepths(), juce::Array<int>({8, 16, 24, 32}));
  EXPECT_TRUE(format.canDoMono());
  EXPECT_TRUE(format.canDoStereo());
}

TEST(TrvRawFormat, EveryEncodingRoundTripsARamp) {
  struct Case {
    int bits;
    bool isFloat;
  } cases[] = {{8, false}, {16, false}, {24, false}, {32, false}, {32, true}};
  for (const Case &c : cases)
    for (bool little : {false, true}) {
      SCOPED_TRACE(c.bits * 10 + c.isFloat * 2 + little);
      std::vector<int> left, right;
      for (int i = 0; i < 50; ++i) {
        if (c.isFloat) {
          const float a = (float)i / 50.0f - 0.5f, b = -a;
          int ia, ib;
          // Float samples travel in the int buffers as bit patterns. Comparing them as ints also
          // catches a lost sign of zero: at i = 25, a is 0 but b is -0, or 0x80000000.
          std::memcpy(&ia, &a, 4);
          std::memcpy(&ib, &b, 4);
          left.push_back(ia);
          right.push_back(ib);
        } else {
          // Integer samples have zeros below their top bits, so writing loses nothing. At 8 bits
          // the right ramp leaves the range and the unsigned shift drops the excess: -175 at i =
          // 49 becomes 81 << 24.
          const int shift = 32 - c.bits;
          left.push_back((int)((uint32_t)(i * 3 - 70) << shift));
          right.push_back((int)((uint32_t)(70 - i * 5) << shift));
        }
      }
      const std::string bytes = writeRaw({left, right}, c.bits, little, c.isFloat);
      ASSERT_EQ(bytes.size(), 50u * 2 * (size_t)(c.bits / 8));
      auto r = rawReader(bytes, 2, (unsigned)c.bits, little, 0, c.isFloat);
      std::vector<int> a(50), b(50);
      int *dest[] = {a.data(), b.data()};
      ASSERT_TRUE(r->readSamples(dest, 2, 0, 0, 50));
      EXPECT_EQ(a, left);
      EXPECT_EQ(b, right);
    }
}

TEST(TrvRawFormat, FramesWiderThanAChunkStillAdvance) {
  // A frame is 2000 * 4 = 8000 bytes. The samples spell out their frame and channel, so a repeated
  // frame or shifted channel shows: frame 2 of channel 1999 is 0x0207CF00.
  const unsigned channels = 2000;
  std::string bytes;
  for (int f = 0; f < 3; ++f)
    for (unsigned c = 0; c < channels; ++c) bytes += {(char)f, (char)(c >> 8), (char)c, 0};
  auto r = rawReader(bytes, channels, 32);
  ASSERT_EQ(r->lengthInSamples, 3);
  std::vector<std::vector<int>> data(channels, std::vector<int>(3, -1));
  std::vector<int *> dest;
  for (auto &d : data) dest.push_back(d.data());
  ASSERT_TRUE(r->readSamples(dest.data(), (int)channels, 0, 0, 3));
  for (unsigned c : {0u, 1u, 1439u, 1440u, 1999u})
    for (int f = 0; f < 3; ++f) EXPECT_EQ((uint32_t)data[c][(size_t)f], ((uint32_t)f << 24) | (c << 8)) << c << " " << f;
}

}  // namespace
}  // namespace zel::test
