// The least sound-file wrapper and sndfile_info over it: a stereo 16-bit
// WAV file written into a temporary folder and read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/jsoundfile_internal.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace zel::test {
namespace {

// WAV numbers go low byte first: 0x1234 is written as 34 12.
void put16(std::string &s, uint16_t v) {
  s += (char)(v & 0xFF);
  s += (char)(v >> 8);
}
void put32(std::string &s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += (char)((v >> (8 * i)) & 0xFF);
}

// A PCM WAV file of the given shape, every sample 0.
std::string wavBytes(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t frames) {
  // For one second of 16-bit stereo at 44100 Hz this is 44100 * 2 * 2 = 176400 bytes.
  const uint32_t data = frames * channels * (bits / 8);
  std::string s = "RIFF";
  // The 36 counts what lies between this size field and the samples: 4 for the WAVE mark, 8 + 16
  // for the format chunk and 8 for the data chunk's header.
  put32(s, 36 + data);
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, 1);
  put16(s, channels);
  put32(s, rate);
  put32(s, rate * channels * (bits / 8));
  // The cast cuts the frame size to the field's 16 bits. With 65535 channels of 2 bytes, 131070
  // becomes 65534; the test of impossible headers needs such a file to be written all the same.
  put16(s, (uint16_t)(channels * (bits / 8)));
  put16(s, bits);
  s += "data";
  put32(s, data);
  s.append(data, '\0');
  return s;
}

// AIFF numbers go high byte first, the reverse of WAV.
void putBe16(std::string &s, uint16_t v) {
  s += (char)(v >> 8);
  s += (char)(v & 0xFF);
}
void putBe32(std::string &s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s += (char)((v >> (8 * i)) & 0xFF);
}

// An AIFF file at 44100 Hz whose header gives the channels and sample size
// as written (a negative size as its 16-bit pattern), with no frames.
std::string aiffBytes(uint16_t channels, uint16_t bits) {
  std::string comm = "COMM";
  // The chunk's body is 2 bytes of channels, 4 of frames, 2 of sample size and 10 of sample rate,
  // 18 in all.
  putBe32(comm, 18);
  putBe16(comm, channels);
  putBe32(comm, 0);
  putBe16(comm, bits);
  // The length is given because the bytes include zeros, and a plain C string would end at the
  // first.
  comm += std::string("\x40\x0E\xAC\x44\0\0\0\0\0\0", 10);
  std::string ssnd = "SSND";
  putBe32(ssnd, 8);
  putBe32(ssnd, 0);
  putBe32(ssnd, 0);
  std::string s = "FORM";
  // The size covers the 4-byte AIFF mark and both chunks with their headers: 4 + 26 + 16 = 46.
  putBe32(s, (uint32_t)(4 + comm.size() + ssnd.size()));
  return s + "AIFF" + comm + ssnd;
}

class SoundFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    startKernelInScratchHome(6, jsoundfile_initclass);
    // The program's audio formats are registered by the media services.
    fileformat_add(gensym(".wav"), gensym("WAVE"), 0, gensym("WAVE audio"), nullptr);
    fileformat_add(gensym(".aif"), gensym("AIFF"), 0, gensym("AIFF audio"), nullptr);
  }
  void SetUp() override {
    char name[MAX_FILENAME_CHARS];
    // sndfile_info takes a path number, not a folder name, so the temporary folder is turned into
    // one here. If that fails, the test body does not run.
    ASSERT_EQ(path_frompathname(folder_.path().c_str(), &folder, name), 0);
  }
  TempFolder folder_;
  short folder = 0;
};

TEST_F(SoundFile, StereoSixteenBitFileGivesItsFacts) {
  ASSERT_TRUE(folder_.write("tone.wav", wavBytes(44100, 2, 16, 44100)));
  t_sndfileinfo info;
  // Filling the record with a pattern shows which fields the call writes: the zeros checked below
  // must have been put there, while reserved2 must still hold the pattern.
  std::memset(&info, 0x5A, sizeof info);
  const int32_t kept = info.reserved2;
  ASSERT_EQ(sndfile_info("tone.wav", folder, 0, &info), 0);
  EXPECT_EQ(info.sr, 44100);
  EXPECT_EQ(info.bytespersample, 2);
  EXPECT_EQ(info.framesize, 4);
  EXPECT_EQ(info.datasize, 176400);
  EXPECT_EQ(info.framecount, 44100);
  EXPECT_EQ(info.channelcount, 2);
  EXPECT_STREQ(info.name, "tone.wav");
  EXPECT_EQ(info.reserved1, 0);
  EXPECT_EQ(info.reserved2, kept);
  EXPECT_EQ(info.reserved3, 0);
  EXPECT_EQ(info.reserved4[0], 0);
  EXPECT_EQ(info.reserved4[1], 0);
  EXPECT_EQ(info.reserved5, 0);
}

TEST_F(SoundFile, AGivenTypeSkipsTheLookUp) {
  // No suffix the format table knows: only a given type reads it.
  ASSERT_TRUE(folder_.write("tone.unknownsuffix", wavBytes(22050, 1, 8, 100)));
  t_sndfileinfo info{};
  // With type 0 the suffix is looked up and not found, and the record keeps its zeros. The same
  // file then reads once the type is given.
  EXPECT_NE(sndfile_info("tone.unknownsuffix", folder, 0, &info), 0);
  EXPECT_EQ(info.sr, 0);
  const t_fourcc wave = ('W' << 24) | ('A' << 16) | ('V' << 8) | 'E';
  ASSERT_EQ(sndfile_info("tone.unknownsuffix", folder, wave, &info), 0);
  EXPECT_EQ(info.filetype, wave);
  EXPECT_EQ(info.sr, 22050);
  EXPECT_EQ(info.framecount, 100);
  EXPECT_EQ(info.framesize, 1);
}

TEST_F(SoundFile, MissingOrUnreadableFilesLeaveTheRecord) {
  ASSERT_TRUE(folder_.write("noise.wav", "not a sound file at all"));
  const t_fourcc wave = ('W' << 24) | ('A' << 16) | ('V' << 8) | 'E';
  struct Case {
    // The cases fail at different points: while looking for the file with and without a given
    // type, and while reading a file that exists but is no WAV.
    const char *name;
    t_fourcc type;
  } cases[] = {{"missing.wav", 0}, {"missing.wav", wave}, {"noise.wav", wave}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    t_sndfileinfo info;
    std::memset(&info, 0x33, sizeof info);
    t_sndfileinfo before = info;
    EXPECT_NE(sndfile_info(c.name, folder, c.type, &info), 0);
    EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
  }
}

// Headers no file can have are refused with one line naming the file,
// not turned into negative channel counts or huge sample sizes.
TEST_F(SoundFile, AHeaderOfImpossibleChannelsOrSampleSizeIsRefused) {
  // Both values are negative when read as signed 16-bit numbers: 65535 channels is -1, and the
  // sample size is written as 65528 for -8.
  struct Case {
    const char *name;
    std::string bytes;
    const char *reason;
  } cases[] = {
      {"many.wav", wavBytes(44100, 65535, 16, 0), "its channel count is out of range (0 to 32767)"},
      {"negative.aif", aiffBytes(2, (uint16_t)-8), "its sample size is out of range (0 to 64 bits)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(folder_.write(c.name, c.bytes));
    t_sndfileinfo info;
    std::memset(&info, 0x33, sizeof info);
    const t_sndfileinfo before = info;
    // The console is made anew for each case, after the file is written, so the one line expected
    // comes from this call.
    TestConsole console;
    EXPECT_EQ(sndfile_info(c.name, folder, 0, &info), -1);
    EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0) << "the record is left as it was";
    const std::vector<ConsoleLine> lines = console.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, std::string("sndfile_info: ") + c.name + ": refused: " + c.reason);
  }
  // The same helper with a possible sample size must read, which shows that the refusal above was
  // due to the size and not to how the file is built.
  ASSERT_TRUE(folder_.write("fine.aif", aiffBytes(2, 16)));
  t_sndfileinfo info{};
  ASSERT_EQ(sndfile_info("fine.aif", folder, 0, &info), 0) << "a sound AIFF header of the same shape reads";
  EXPECT_EQ(info.channelcount, 2);
  EXPECT_EQ(info.bytespersample, 2);
}

TEST_F(SoundFile, ALongNameIsCutTo127Characters) {
  // The name is 200 characters long, so the cut takes the suffix off as well. The file must still
  // be found and its type recognised by the full name.
  const std::string name = std::string(196, 'n') + ".wav";
  ASSERT_TRUE(folder_.write(name, wavBytes(44100, 1, 16, 10)));
  t_sndfileinfo info{};
  ASSERT_EQ(sndfile_info(name.c_str(), folder, 0, &info), 0);
  EXPECT_EQ(std::string(info.name), name.substr(0, 127));
  EXPECT_EQ(info.framecount, 10);
}

TEST_F(SoundFile, WritingAHeaderIsNotSupported) {
  t_sndfileinfo info{};
  EXPECT_EQ(sndfile_writeheader("x.wav", folder, 0, &info), -1);
}

}  // namespace
}  // namespace zel::test
