// The sound-file wrapper driven through its methods: raw files, reading
// floats, writing with quantisation and dither, AIFF data, playback and
// rewriting from a loop start. Files live in a temporary folder per test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/jsoundfile_internal.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/temp_folder.h"
#include "zel/asyncfile.h"
#include "zel/filekind.h"
#include "zel/host/method.h"
#include "zel/zel.h"

namespace zel::test {
namespace {

// Packs four characters with the first in the top byte, so "WAVE" becomes 0x57415645. The casts
// through unsigned char keep a character above 127 from sign-extending over the bytes before it.
// The string must hold at least four characters.
constexpr t_fourcc fcc(const char *s) {
  return ((t_fourcc)(unsigned char)s[0] << 24) | ((t_fourcc)(unsigned char)s[1] << 16) |
         ((t_fourcc)(unsigned char)s[2] << 8) | (t_fourcc)(unsigned char)s[3];
}

// Sends a message by name with five pointer-sized arguments, null where the caller gives none. A
// double cannot travel this way: setRate calls its method through a typed pointer, and "speed" and
// "getposition" take the address of a double instead.
void *call(t_object *x, const char *m, void *a = nullptr, void *b = nullptr, void *c = nullptr, void *d = nullptr,
           void *e = nullptr) {
  return object_method(x, gensym(m), a, b, c, d, e);
}
t_atom_long result(void *r) { return (t_atom_long)(t_ptr_int)r; }
void *L(t_atom_long v) { return (void *)(t_ptr_int)v; }

// Keeps the low 16 bits, high byte first. A negative value is cast to uint16_t by the caller, so
// -6 is stored as FF FA.
std::string be16(int v) { return {(char)(v >> 8), (char)v}; }
std::string be32(uint32_t v) { return {(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v}; }

// An AIFF file: mono 16-bit, 4 frames, with an INST and a MARK chunk of
// three markers whose names have odd and even lengths.
std::string aiffWithChunks() {
  // The explicit length of 10 keeps the zero bytes; built from the bare literal, the string would
  // end at the first one.
  std::string comm = be16(1) + be32(4) + be16(16) + std::string("\x40\x0E\xAC\x44\0\0\0\0\0\0", 10);
  std::string ssnd = be32(0) + be32(0) + std::string(8, '\0');
  std::string inst = {60, (char)200, 10, 100, 1, 127};
  // Seven 16-bit values follow the six single bytes: the gain, then mode, start and end for the
  // sustain loop (1, 1, 2) and for the release loop (2, 3, 1). Starts and ends are marker ids, not
  // frame positions.
  inst += be16((uint16_t)-6) + be16(1) + be16(1) + be16(2) + be16(2) + be16(3) + be16(1);
  std::string mark = be16(3);
  // Each marker is an id, a position and a name led by its length byte, padded to an even size: 1
  // + 2 characters need a pad, 1 + 3 do not, and an empty name takes two bytes. The literal is
  // split after \x02 because "ab" would otherwise be read as more hex digits of the escape.
  mark += be16(1) + be32(100) + std::string("\x02" "ab\0", 4);  // even: pad
  mark += be16(2) + be32(2500) + std::string("\x03" "abc", 4);
  mark += be16(3) + be32(70000) + std::string("\x00\x00", 2);
  std::string body = "AIFF";
  // The size field leaves out the pad byte, which an odd chunk needs so that the next one starts
  // at an even offset. The four chunks here hold 18, 20, 30 and 16 bytes, so FORM's size is 4 + 4
  // * 8 + 84 = 120.
  auto chunk = [&](const char *id, const std::string &d) {
    body += id + be32((uint32_t)d.size()) + d;
    if (d.size() & 1) body += '\0';
  };
  chunk("COMM", comm);
  chunk("INST", inst);
  chunk("MARK", mark);
  chunk("SSND", ssnd);
  return "FORM" + be32((uint32_t)body.size()) + body;
}

// Gives each test a new jsoundfile object and its own folder, known to the wrapper by the short
// path id in folder. Many tests follow one order: an open that fails but names the file, then rate
// and format, the write, and a second open to read the result.
class Wrapper : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so the class and the extension-to-type pairs are in place
  // before SetUp makes the first object.
  static void SetUpTestSuite() {
    startKernelInScratchHome(6, jsoundfile_initclass);
    const char *pairs[][2] = {{".wav", "WAVE"}, {".aif", "AIFF"}, {".flac", "FLAC"}, {".raw", "DATA"}};
    for (auto &p : pairs) {
      fileformat_add(gensym(p[0]), gensym(p[1]), 0, gensym(p[1]), nullptr);
      filekind_add(gensym("audio"), gensym(p[0]), gensym(p[1]));
    }
  }
  void SetUp() override {
    char name[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(folder_.path().c_str(), &folder, name), 0);
    x = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jsoundfile")));
    ASSERT_TRUE(x);
  }
  void TearDown() override { object_free(x); }

  // Gives 0 when the file opens and -1 when it does not. Channels and block stay 0 except in the
  // playback test, which passes 1 and 64.
  t_atom_long open(const char *name, long channels = 0, long block = 0) {
    return result(call(x, "open", L(folder), (void *)name, L(channels), L(block)));
  }
  // Floats as a little-endian float32 file.
  void writeFloats(const char *name, const std::vector<float> &v) {
    // Copies the floats in the machine's own byte order, so the file is little-endian only on a
    // little-endian host.
    ASSERT_TRUE(folder_.write(name, std::string((const char *)v.data(), v.size() * 4)));
  }
  t_atom_long writeRaw(const char *name, const char *type, long channels, std::vector<float> samples, bool little = true) {
    t_jsoundfile_rwraw_data d{};
    d.samplerate = 48000;
    d.channels = channels;
    d.sampletype = gensym(type);
    d.littleendian = little;
    // Counts samples, which equals frames because the callers here write one channel. A caller
    // with more channels would have to decide which of the two it means.
    d.length = (t_atom_long)samples.size();
    d.samples = samples.data();
    return result(call(x, "writeraw", L(folder), (void *)name, &d));
  }
  // Copies whole 4-byte groups with memcpy, since the string's bytes need not be aligned for
  // int32_t. Up to three bytes left at the end are dropped.
  std::vector<int32_t> int32s(const char *name) {
    const std::string b = folder_.read(name);
    std::vector<int32_t> v(b.size() / 4);
    std::memcpy(v.data(), b.data(), v.size() * 4);
    return v;
  }
  // The offset is in bytes and the length in frames; a length of 0 takes everything from the
  // offset to the end of the file.
  t_atom_long openRaw(const char *name, const char *type, long channels, t_atom_long offset, t_atom_long length) {
    t_jsoundfile_rwraw_data d{};
    d.samplerate = 44100;
    d.channels = channels;
    d.sampletype = gensym(type);
    d.littleendian = 1;
    d.offset = offset;
    d.length = length;
    return result(call(x, "openraw", L(folder), (void *)name, &d));
  }
  // Looks the method up and calls it with a real double argument, which call() cannot pass.
  void setRate(double rate) {
    method fn = object_getmethod(x, gensym("sr"));
    ASSERT_TRUE(fn);
    zel::invoke<void>(fn, x, rate);
  }
  uint64_t length() {
    // Starts at 0 because the method answers through the pointer; the refused files below are
    // expected to leave 0 here.
    uint64_t n = 0;
    call(x, "getlength64", &n);
    return n;
  }

  TempFolder folder_;
  short folder = 0;
  t_object *x = nullptr;
};

TEST_F(Wrapper, OpenRawDescribesTheFileAndRefusesBadDescriptions) {
  ASSERT_TRUE(folder_.write("f.raw", std::string(1044, '\0')));
  ASSERT_EQ(openRaw("f.raw", "float32", 2, 44, 0), 0);
  // 1044 bytes less the offset of 44 leave 1000, and a stereo float32 frame takes 8, hence 125.
  EXPECT_EQ(length(), 125u);
  EXPECT_EQ(result(call(x, "getchannelcount")), 2);
  EXPECT_EQ(result(call(x, "getisfloatdata")), 1);
  EXPECT_EQ(result(call(x, "getformat")), (t_atom_long)fcc("DATA"));
  ASSERT_EQ(openRaw("f.raw", "float32", 2, 44, 100), 0);
  EXPECT_EQ(length(), 100u);
  // Zero and negative channels, an offset one byte past the 1044-byte file, a negative offset and
  // a negative length. Closing before each try means that the length of 0 cannot come from the
  // file opened earlier.
  struct Bad {
    long channels;
    t_atom_long offset, length;
  } bad[] = {{0, 0, 0}, {-3, 0, 0}, {2, 1045, 0}, {2, -1, 0}, {2, 0, -1}};
  for (const Bad &b : bad) {
    SCOPED_TRACE(b.channels * 1000 + b.offset);
    call(x, "close");
    EXPECT_EQ(openRaw("f.raw", "float32", b.channels, b.offset, b.length), -1);
    EXPECT_EQ(length(), 0u);
  }
}

TEST_F(Wrapper, ReadingMixesToMonoOrRepeatsTheLastChannel) {
  writeFloats("s.raw", {1, 0, 1, 0, 1, 0});
  ASSERT_EQ(openRaw("s.raw", "float32", 2, 0, 0), 0);
  // The 9s show that the read fills the buffer: each frame holds 1 and 0, whose mean is 0.5.
  float mono[3] = {9, 9, 9};
  call(x, "readfloats", mono, L(0), L(3), L(1));
  for (float v : mono) EXPECT_FLOAT_EQ(v, 0.5f);
  float three[9];
  call(x, "readfloats", three, L(1), L(2), L(3));
  const float want[] = {1, 0, 0, 1, 0, 0, 0, 0, 0};  // frame 2 and past the end
  // Two frames of three channels give six values, so the comparison stops at 6 and the rest of
  // both arrays is left alone. The third channel repeats the second, giving 1, 0, 0 for each
  // frame.
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(three[i], want[i]) << i;
}

TEST_F(Wrapper, AFileNoFormatReadsDoesNotOpen) {
  ASSERT_TRUE(folder_.write("junk.wav", "this is not audio"));
  EXPECT_EQ(open("junk.wav"), -1);
  EXPECT_EQ(open("missing.wav"), -1);
  EXPECT_EQ(result(call(x, "getchannelcount")), 0);
}

TEST_F(Wrapper, QuantisationRoundsOrTruncates) {
  // Full scale is 2147483647, so 0.5 gives 1073741823.5: quantization 0 rounds it up to 1073741824
  // and 1 cuts it to 1073741823. Input beyond 1 either way is clipped first, so -3 becomes
  // -2147483647 and not the lowest int32_t.
  struct Case {
    long quantization;
    float in;
    int32_t out;
  } cases[] = {{0, 0.5f, 1073741824}, {1, 0.5f, 1073741823}, {0, 1.5f, 2147483647},
               {0, -3.0f, -2147483647}, {1, -1.0f, -2147483647}, {0, 0.0f, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.in);
    object_attr_setlong(x, gensym("quantization"), c.quantization);
    ASSERT_EQ(writeRaw("q.raw", "int32", 1, {c.in}), 0);
    const auto v = int32s("q.raw");
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0], c.out);
  }
}

TEST_F(Wrapper, DitherSpreadsAConstantByAtMostItsRange) {
  object_attr_setlong(x, gensym("dither"), 1);
  std::vector<float> in(20000, 0.25f);
  ASSERT_EQ(writeRaw("d.raw", "int16", 1, in), 0);
  const std::string b = folder_.read("d.raw");
  ASSERT_EQ(b.size(), 40000u);
  // Both start outside the 16-bit range, so the first sample replaces each of them.
  int lo = 1 << 20, hi = -(1 << 20);
  for (size_t i = 0; i < b.size(); i += 2) {
    // Joins the low and high byte as unsigned values, then casts to int16_t to bring the sign
    // back. Without the uint8_t casts a low byte above 127 would overwrite the high one with ones.
    const int v = (int16_t)((uint8_t)b[i] | ((uint8_t)b[i + 1] << 8));
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // 0.25 is 8192; triangular dither of one step each way plus the half step.
  EXPECT_GE(lo, 8191);
  EXPECT_LE(hi, 8194);
  EXPECT_GT(hi, lo);  // it does dither
}

TEST_F(Wrapper, NoiseShapingLowersTheLowBandError) {
  // Eight bits make the quantisation error large, with a step of 1/128. The sine peaks at 0.3,
  // about 38 steps, and so stays clear of clipping.
  const int n = 1 << 15;
  std::vector<float> in((size_t)n);
  for (int i = 0; i < n; ++i) in[(size_t)i] = (float)(0.3 * std::sin(i * 0.01));
  // Returns a value, so its checks are EXPECT: the ASSERT macros can be used only in functions
  // returning void.
  auto lowBandError = [&](long dither) {
    object_attr_setlong(x, gensym("dither"), dither);
    EXPECT_EQ(writeRaw("n.raw", "int8", 1, in), 0);
    const std::string b = folder_.read("n.raw");
    EXPECT_EQ(b.size(), (size_t)n);
    // The error through a 64-tap moving average: the band below ~1/64 of the rate.
    std::vector<double> err((size_t)n);
    for (int i = 0; i < n; ++i) err[(size_t)i] = (int8_t)b[(size_t)i] / 128.0 - in[(size_t)i];
    double energy = 0, sum = 0;
    // Keeps a running sum of the last 64 errors. At i = 64 the first error drops out, leaving
    // errors 1 to 64, and the energy is added up from there, so no partly filled window counts.
    for (int i = 0; i < n; ++i) {
      sum += err[(size_t)i];
      if (i >= 64) sum -= err[(size_t)i - 64];
      if (i >= 64) energy += (sum / 64) * (sum / 64);
    }
    return energy;
  };
  const double plain = lowBandError(1), shaped = lowBandError(2);
  // Shaping moves the error up in frequency without removing it, so the low band is compared and
  // not the total. It has to fall by at least 30 percent.
  EXPECT_LT(shaped, plain * 0.7) << plain << " " << shaped;
}

TEST_F(Wrapper, WritingWithoutAFormatWritesFlacAndReadsBack) {
  EXPECT_EQ(result(call(x, "getformat")), (t_atom_long)fcc("FLAC"));
  EXPECT_EQ(open("out.flac"), -1);  // names the file to write
  setRate(44100);
  std::vector<float> in;
  // Values run from -100/128 to 99/128. Each is a whole number of 16-bit steps, so the round trip
  // is allowed a difference of one step, 1/32768.
  for (int i = 0; i < 200; ++i) in.push_back((float)(i - 100) / 128.0f);
  EXPECT_EQ(result(call(x, "writefloats", in.data(), L(100), L(2), L(16), L(0))), 0);
  EXPECT_EQ(result(call(x, "writestatus")), 0);
  ASSERT_EQ(open("out.flac"), 0);
  EXPECT_EQ(result(call(x, "getformat")), (t_atom_long)fcc("FLAC"));
  EXPECT_EQ(length(), 100u);
  std::vector<float> back(200);
  call(x, "readfloats", back.data(), L(0), L(100), L(2));
  for (size_t i = 0; i < back.size(); ++i) EXPECT_NEAR(back[i], in[i], 1.0 / 32768) << i;
}

TEST_F(Wrapper, ZeroChannelsOrAnUnknownTypeWriteNothing) {
  EXPECT_EQ(open("z.wav"), -1);
  float one = 0.5f;
  // A return of 0 does not mean that sound was written: both calls here give 0, one with no
  // channels and one with an unknown type. The tests of the file itself tell the difference.
  EXPECT_EQ(result(call(x, "writefloats", &one, L(1), L(0), L(16), L(0))), 0);
  EXPECT_FALSE(folder_.exists("z.wav"));
  call(x, "format", L(fcc("NOPE")));
  EXPECT_EQ(result(call(x, "writefloats", &one, L(1), L(1), L(16), L(0))), 0);
  EXPECT_EQ(result(call(x, "writestatus")), 0);
  EXPECT_EQ(folder_.read("z.wav").size(), 0u);
}

TEST_F(Wrapper, AFolderWithoutWritePermissionIsRefused) {
  const std::string locked = folder_.path() + "/locked";
  ASSERT_EQ(::mkdir(locked.c_str(), 0500), 0);
  // A user such as root can write in spite of mode 0500, and then there would be no refusal to
  // test.
  if (::access(locked.c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights over every folder";
  short lockedPath = 0;
  char name[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_frompathname(locked.c_str(), &lockedPath, name), 0);
  // This -1 is what any missing file gives. The refusal for lack of permission shows in
  // preparetowrite, once a format is set.
  EXPECT_EQ(result(call(x, "open", L(lockedPath), (void *)"w.wav", L(0), L(0))), -1);
  call(x, "format", L(fcc("WAVE")));
  EXPECT_EQ(result(call(x, "preparetowrite", L(1), L(16), L(0))), -1);
}

TEST_F(Wrapper, WriteableTypesLeaveOutMp3AndCore) {
  t_fourcc *types = nullptr;
  t_symbol **exts = nullptr;
  long count = 0;
  char flag = 0;
  // The method allocates both arrays and hands them over, so they are freed below; the symbols in
  // the second array are not the caller's to free.
  call(x, "getwriteabletypes", &types, &exts, &count, &flag);
  ASSERT_TRUE(types && exts);
  EXPECT_EQ(flag, 1);
  EXPECT_GE(count, 5);
  bool sawWave = false, sawRaw = false;
  for (long i = 0; i < count; ++i) {
    EXPECT_STRNE(exts[i]->s_name, ".mp3");
    sawWave |= types[i] == fcc("WAVE") && std::string(exts[i]->s_name) == ".wav";
    sawRaw |= types[i] == fcc("DATA");
  }
  EXPECT_TRUE(sawWave);
  EXPECT_TRUE(sawRaw);
  sysmem_freeptr(types);
  sysmem_freeptr(exts);
}

TEST_F(Wrapper, AiffInstrumentAndMarkersAreRead) {
  ASSERT_TRUE(folder_.write("i.aif", aiffWithChunks()));
  ASSERT_EQ(open("i.aif"), 0);
  EXPECT_EQ(result(call(x, "getformat")), (t_atom_long)fcc("AIFF"));
  // Listed in the order of the INST bytes. Detune comes back as 200, so its byte is read as
  // unsigned, while the gain keeps its sign. The loop points are marker ids, which searchmarkers
  // turns into positions: id 1 gives 100.
  struct Want {
    const char *method;
    t_atom_long value;
  } want[] = {{"getbasepitch", 60},        {"getdetune", 200},          {"getlowpitch", 10},
              {"gethighpitch", 100},       {"getlowvelocity", 1},       {"gethighvelocity", 127},
              {"getgain", -6},             {"getsustainloopmode", 1},   {"getsustainloopstart", 1},
              {"getsustainloopend", 2},    {"getreleaseloopmode", 2},   {"getreleaseloopstart", 3},
              {"getreleaseloopend", 1}};
  for (const Want &w : want) EXPECT_EQ(result(call(x, w.method)), w.value) << w.method;
  EXPECT_EQ(result(call(x, "searchmarkers", L(1))), 100);
  EXPECT_EQ(result(call(x, "searchmarkers", L(2))), 2500);
  EXPECT_EQ(result(call(x, "searchmarkers", L(3))), 70000);
  EXPECT_EQ(result(call(x, "searchmarkers", L(9))), 0);
  EXPECT_EQ(result(call(x, "writeformatcanloop")), 1);  // opening took the file's type
  // Starts as a non-null value so that the null check proves that the method cleared it.
  char *text = (char *)1;
  EXPECT_EQ(result(call(x, "getclmstring", &text)), -1);
  EXPECT_EQ(text, nullptr);
}

TEST_F(Wrapper, DamagedMarkerChunksNeverOverrun) {
  std::string f = aiffWithChunks();
  const size_t mark = f.find("MARK");
  ASSERT_NE(mark, std::string::npos);
  std::string lying = f;
  // Eight bytes of chunk id and size come before the count, which becomes 0x7FFF, or 32767, where
  // three markers exist.
  lying[mark + 8] = '\x7F';  // marker count far past the chunk
  lying[mark + 9] = '\xFF';
  std::string longName = f;
  // Past the 8-byte header and the 2-byte count, the first marker has 6 bytes of id and position
  // before its name's length byte. A length of 255 cannot fit in a 30-byte chunk.
  longName[mark + 8 + 2 + 6] = '\xFF';  // first name runs past the chunk
  // A count past the chunk keeps the markers that fit; a name past it ends
  // the list; a chunk past the file's end is ignored.
  struct Case {
    std::string bytes;
    t_atom_long third;
  } cases[] = {{lying, 70000}, {longName, 0}, {f.substr(0, mark + 12), 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bytes.size());
    ASSERT_TRUE(folder_.write("bad.aif", c.bytes));
    // The result is not checked, as a damaged file may or may not open; the markers are what
    // counts. The first case loads real markers into the same object, so the zeros that follow
    // also show that old ones do not linger.
    open("bad.aif");
    EXPECT_EQ(result(call(x, "searchmarkers", L(3))), c.third);
    EXPECT_EQ(result(call(x, "searchmarkers", L(1))), c.third ? 100 : 0);
  }
}

TEST_F(Wrapper, SearchingMarkersOfAWavGivesZero) {
  EXPECT_EQ(open("m.wav"), -1);
  setRate(44100);
  call(x, "format", L(fcc("WAVE")));
  float s[4] = {0, 0, 0, 0};
  call(x, "writefloats", s, L(4), L(1), L(16), L(0));
  ASSERT_EQ(open("m.wav"), 0);
  EXPECT_EQ(result(call(x, "getformat")), (t_atom_long)fcc("WAVE"));
  EXPECT_EQ(result(call(x, "searchmarkers", L(1))), 0);
}

TEST_F(Wrapper, RewritingFromTheLoopStart) {
  EXPECT_EQ(open("loop.wav"), -1);
  setRate(44100);
  call(x, "format", L(fcc("WAVE")));
  std::vector<float> ramp(10000);
  // Steps by one 16-bit unit from -5000 to 4999, so each frame has a value of its own and survives
  // the 16-bit file. The remainder changes nothing for i below 10000.
  for (int i = 0; i < 10000; ++i) ramp[(size_t)i] = (float)((i % 30000) - 5000) / 32768.0f;
  call(x, "writefloats", ramp.data(), L(10000), L(1), L(16), L(0));
  // Takes the name before the folder, the reverse of "open". With 10000 frames the last valid
  // start is 9999, so -1 and 10000 are both refused.
  EXPECT_EQ(result(call(x, "rewriteloop", (void *)"loop.wav", L(folder), L(-1))), -1);
  EXPECT_EQ(result(call(x, "rewriteloop", (void *)"loop.wav", L(folder), L(10000))), -1);
  // Rotates the file without changing its length: frames 3000 to 9999 come first, filling 0 to
  // 6999, and the old frames 0 to 2999 follow from 7000.
  ASSERT_EQ(result(call(x, "rewriteloop", (void *)"loop.wav", L(folder), L(3000))), 0);
  ASSERT_EQ(open("loop.wav"), 0);
  ASSERT_EQ(length(), 10000u);
  std::vector<float> back(10000);
  call(x, "readfloats", back.data(), L(0), L(10000), L(1));
  EXPECT_FLOAT_EQ(back[0], ramp[3000]);
  EXPECT_FLOAT_EQ(back[6999], ramp[9999]);
  EXPECT_FLOAT_EQ(back[7000], ramp[0]);
  EXPECT_FLOAT_EQ(back[9999], ramp[2999]);
}

TEST_F(Wrapper, PlaybackBeforeOpenIsSilence) {
  // Filled with 5 so that buffers left untouched would fail; silence has to be written over them.
  std::vector<double> a(64, 5), b(64, 5);
  double *out[] = {a.data(), b.data()};
  call(x, "playsamples", L(2), L(64), out);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(a[(size_t)i] + b[(size_t)i], 0.0);
}

struct Ended {
  int count = 0;
};
// Gets back the first pointer given to setcallback. It is an Ended and not a real object, so it is
// cast and nothing else is done with it.
void onEnd(t_object *owner) { reinterpret_cast<Ended *>(owner)->count++; }

TEST_F(Wrapper, PlaybackRendersTheFileAndEndsOnce) {
  std::vector<float> frames;
  // Rises by 0.0005 a frame from 0.0005 to 0.5, so a sound sample differs from silence and tells
  // its place in the file.
  for (int i = 0; i < 1000; ++i) frames.push_back((float)(i + 1) / 2000.0f);
  call(x, "format", L(fcc("WAVE")));
  setRate(48000);
  EXPECT_EQ(open("p.wav"), -1);
  call(x, "writefloats", frames.data(), L(1000), L(1), L(32), L(1));
  Ended ended;
  double rate2 = 48000;
  call(x, "preparetoplay", L(64), &rate2);
  ASSERT_EQ(open("p.wav", 1, 64), 0);
  call(x, "setcallback", &ended, (void *)onEnd);
  call(x, "start");
  std::vector<double> a(100, 9);
  double *out[] = {a.data()};
  double pos = -1;
  call(x, "getposition", &pos);
  EXPECT_DOUBLE_EQ(pos, 0);
  call(x, "playsamples", L(1), L(100), out);  // over a block of 64: wraps
  // Skips the first ten frames and allows 0.02, which is 40 frames' worth of this ramp, so it
  // checks the course of the sound and not an exact start.
  for (int i = 10; i < 100; ++i) EXPECT_NEAR(a[(size_t)i], frames[(size_t)i], 0.02) << i;
  call(x, "getposition", &pos);
  EXPECT_GT(pos, 0);
  // Counts the call already made above. 1000 frames at 100 a call need at least 10.
  int blocks = 1;
  // The limit of 100 turns an end that is not reported into a failed check instead of an endless
  // loop.
  while (ended.count == 0 && blocks < 100) {
    call(x, "playsamples", L(1), L(100), out);
    ++blocks;
  }
  EXPECT_EQ(ended.count, 1);
  EXPECT_GE(blocks, 10);
  for (int i = 0; i < 5; ++i) call(x, "playsamples", L(1), L(100), out);
  EXPECT_EQ(ended.count, 1);

  // Twice the speed: about half the blocks; a negative speed changes nothing.
  double two = 2, minus = -1;
  // The negative speed comes second: were it accepted, it would replace the 2 and the block count
  // below would not halve.
  call(x, "speed", &two);
  call(x, "speed", &minus);
  call(x, "start");
  int fast = 0;
  while (ended.count == 1 && fast < 100) {
    call(x, "playsamples", L(1), L(100), out);
    ++fast;
  }
  EXPECT_EQ(ended.count, 2);
  EXPECT_LE(fast, blocks / 2 + 2);

  // Looping keeps playing past the end.
  double one = 1;
  call(x, "speed", &one);
  call(x, "loop", L(1));
  call(x, "start");
  // 4000 frames are four times the file's length, yet the end must not be reported while looping.
  for (int i = 0; i < 40; ++i) call(x, "playsamples", L(1), L(100), out);
  EXPECT_EQ(ended.count, 2);
}

TEST_F(Wrapper, TheWorkerServesReadsAndWrites) {
  writeFloats("w.raw", {0.25f, 0.5f, 0.75f});
  ASSERT_EQ(openRaw("w.raw", "float32", 1, 0, 0), 0);
  float buf[2] = {0, 0};
  t_asyncfile_params p{};
  p.buffer = buf;
  p.position = 1;
  p.requested = 2;
  p.user1 = 1;
  // Set to a value that success does not give, so the 0 below must have been written by the
  // callback.
  p.result = -5;
  EXPECT_EQ(result(call(x, "readcallback", &p)), 0);
  EXPECT_FLOAT_EQ(buf[0], 0.5f);
  EXPECT_FLOAT_EQ(buf[1], 0.75f);
  EXPECT_EQ(p.actual, 2u);
  EXPECT_EQ(p.result, 0);

  // An AIFF writer goes back to its first frame when asked to start over.
  EXPECT_EQ(open("a.aif"), -1);
  setRate(44100);
  call(x, "format", L(fcc("AIFF")));
  ASSERT_EQ(result(call(x, "preparetowrite", L(1), L(32), L(1))), 0);
  EXPECT_EQ(result(call(x, "writeformatcanloop")), 1);
  float first[4] = {0.1f, 0.2f, 0.3f, 0.4f}, again[2] = {0.9f, 0.8f};
  t_asyncfile_params w{};
  w.buffer = first;
  w.requested = 4;
  w.user1 = 1;
  call(x, "writecallback", &w);
  w.buffer = again;
  w.requested = 2;
  // Asks for the restart: the two new frames replace the first two of the four already written,
  // and the other two remain. The length therefore stays 4.
  w.user2 = 1;
  call(x, "writecallback", &w);
  EXPECT_EQ(w.actual, 2u);
  call(x, "finishwriting");
  ASSERT_EQ(open("a.aif"), 0);
  EXPECT_EQ(length(), 4u);
  EXPECT_EQ(result(call(x, "getisfloatdata")), 1);
  float back[4];
  call(x, "readfloats", back, L(0), L(4), L(1));
  const float want[] = {0.9f, 0.8f, 0.3f, 0.4f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(back[i], want[i]) << i;
}

}  // namespace
}  // namespace zel::test
