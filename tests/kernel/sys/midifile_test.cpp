/*
 * Checks Standard MIDI File reading and writing at three levels: variable-length quantities, whole
 * files in memory, and the jmidifile object that reads, edits and writes files on disk. Small
 * helpers build files byte by byte, and events are turned back into lines of time and hex bytes to
 * be compared. Times change their unit on the way: the parser gives ticks, the conversion gives
 * seconds, the object's event records give milliseconds, and the object writes ticks at 960 a
 * quarter. The object keeps a merged main sequence, which type 0 writes and the edits change,
 * beside the tracks that type 1 writes. The object tests share one fixture holding the object, its
 * work folder and the captured console.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "kernel/sys/midifile_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/files/path_testing.h"
#include "tests/support/test_console.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

using zel::midifile::MidiFile;
using zel::midifile::MidiMessage;
using zel::midifile::MidiMessageSequence;

namespace {

using Bytes = std::vector<uint8_t>;

// The left operand is taken by value, so a chain of + builds a new string and leaves its parts as
// they were.
Bytes operator+(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// No closing zero is added, so a four-letter chunk name takes exactly four bytes.
Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// MIDI files store the high byte first: 1000 becomes 00 00 03 E8.
Bytes be32(uint32_t v) { return {(uint8_t)(v >> 24), (uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v}; }

// The length counts the body alone, without the name and the length field. It always fits the body
// here, so tests that need a wrong length write the name and number by hand.
Bytes chunk(const char *id, const Bytes &body) { return text(id) + be32((uint32_t)body.size()) + body; }

// The body is three 16-bit numbers, six bytes in all. The high byte of the type is fixed at 0; a
// division such as 0xE728 is split into E7 and 28.
Bytes header(int type, int tracks, int division) {
  return chunk("MThd", {0, (uint8_t)type, (uint8_t)(tracks >> 8), (uint8_t)tracks, (uint8_t)(division >> 8),
                        (uint8_t)division});
}

Bytes track(const Bytes &events) { return chunk("MTrk", events); }

// A delta of 0 and the meta event FF 2F with length 0, so the end falls on the tick of the event
// before it.
Bytes endOfTrack() { return {0x00, 0xFF, 0x2F, 0x00}; }

// Only for values up to 0x0FFFFFFF; a larger one fails the test here.
Bytes vlq(uint32_t v) {
  Bytes out;
  EXPECT_TRUE(zel::midifile::writeVariableLength(out, v));
  return out;
}

std::string hex(const uint8_t *p, size_t n) {
  std::string out;
  // Room for a space, two digits and the closing zero.
  char two[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%s%02X", i ? " " : "", p[i]);
    out += two;
  }
  return out;
}

// Events as "time: bytes" lines, so differences read as MIDI.
std::vector<std::string> shown(const MidiMessageSequence &s) {
  std::vector<std::string> out;
  for (const MidiMessage &m : s.events) {
    char t[64];
    // Six significant digits without trailing zeros: 480.0 prints as "480" and 0.5 as "0.5".
    // Smaller differences in time do not show.
    std::snprintf(t, sizeof t, "%.6g: ", m.time);
    out.push_back(t + hex(m.data(), m.size()));
  }
  return out;
}

// A refused read is reported, but the test goes on with whatever the reader left in the result, so
// check the track count before indexing where that matters.
MidiFile parsed(const Bytes &bytes, int *type = nullptr) {
  MidiFile file;
  EXPECT_TRUE(zel::midifile::readMidiFile(bytes.data(), bytes.size(), &file, type));
  return file;
}

// Without the environment variable the path is relative to the working directory. A file that
// cannot be opened gives no bytes and no error here.
Bytes fixture(const char *name) {
  const char *dir = std::getenv("ZEL_TEST_FIXTURES");
  std::ifstream in(std::string(dir ? dir : "tests/fixtures") + "/midi/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test a fresh object and an empty folder "work". The helpers pass their results on
// without judging them, so a test can expect a failure as well as a success.
class MidiFileObject : public zel::test::PathWorld {
 protected:
  void SetUp() override {
    ASSERT_EQ(obex_init(), KERR_NONE);
    // The class has to be registered before jmidifile_new makes an object of it below.
    jmidifile_initclass();
    PathWorld::SetUp();
    // The folder lies inside the path world, so it can only be made after that world's own SetUp.
    mkdirs("work");
    folder_ = id("work");
    ASSERT_NE(folder_, 0);
    x_ = jmidifile_new();
    ASSERT_NE(x_, nullptr);
  }
  void TearDown() override {
    // The object goes first, while the world it was made in is still there.
    object_free(x_);
    PathWorld::TearDown();
  }

  void put(const std::string &name, const Bytes &bytes) const {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and a
    // read that follows sees all the bytes.
    std::ofstream(real("work/" + name), std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
  }
  // A missing file gives the same result as an empty one.
  Bytes contents(const std::string &name) const {
    std::ifstream in(real("work/" + name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Leaves the file in the folder, so a test can read it again with jmidifile_read under other
  // settings.
  long read(const std::string &name, const Bytes &bytes) {
    put(name, bytes);
    return jmidifile_read(x_, name.c_str(), folder_);
  }
  long write(const std::string &name, long type) { return jmidifile_write(x_, name.c_str(), folder_, type); }

  // The main sequence as "ms: bytes" lines.
  std::vector<std::string> events() {
    std::vector<std::string> out;
    t_midifile_event e{};
    for (long i = 0; i < jmidifile_getnumevents(x_); ++i) {
      EXPECT_EQ(jmidifile_geteventatindex(x_, i, &e), 0);
      char t[64];
      std::snprintf(t, sizeof t, "%.6g: ", e.time);
      out.push_back(t + hex(e.data, (size_t)e.size));
    }
    return out;
  }

  // Feeds the bytes one at a time, all with the same time, and returns the answer to the last one.
  // That is 0 while a message is incomplete and otherwise the number of bytes used: 90 3C 64
  // answers 0, 0, 3. Answers to earlier bytes are lost, so end a call where a message should end.
  long add(double ms, std::initializer_list<int> bytes) {
    long last = 0;
    for (int b : bytes) {
      const t_midifile_byte record{ms, (unsigned char)b};
      last = jmidifile_addbyte(x_, &record);
    }
    return last;
  }

  short folder_ = 0;
  t_jmidifile *x_ = nullptr;
  zel::test::TestConsole console_;
};

// ---- Variable-length quantities

TEST(MidiFileQuantity, BoundariesEncodeAndDecode) {
  // Each byte carries seven bits and a set high bit means that more follow, so the rows sit on
  // both sides of each change of length: 0x7F fits one byte, while 0x80 is 1 * 128 + 0 and becomes
  // 81 00. Four bytes carry 28 bits, which makes 0x0FFFFFFF the largest value.
  const struct {
    uint32_t value;
    Bytes bytes;
  } rows[] = {
      {0, {0x00}},
      {0x7F, {0x7F}},
      {0x80, {0x81, 0x00}},
      {0x3FFF, {0xFF, 0x7F}},
      {0x4000, {0x81, 0x80, 0x00}},
      {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
      {0x200000, {0x81, 0x80, 0x80, 0x00}},
      {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.value);
    Bytes out;
    ASSERT_TRUE(zel::midifile::writeVariableLength(out, row.value));
    EXPECT_EQ(out, row.bytes);
    const auto v = zel::midifile::readVariableLength(row.bytes.data(), row.bytes.size());
    EXPECT_EQ(v.value, row.value);
    EXPECT_EQ(v.bytesUsed, (int)row.bytes.size());
  }
}

TEST(MidiFileQuantity, OverlongAndCutQuantitiesAreRefused) {
  Bytes out;
  // This value needs a 29th bit. The refusal comes before anything is appended.
  EXPECT_FALSE(zel::midifile::writeVariableLength(out, 0x10000000));
  EXPECT_TRUE(out.empty());
  const Bytes five = {0x81, 0x80, 0x80, 0x80, 0x00};
  // A count of 0 is the sign of failure. The value cannot be, since a good quantity may be 0 as
  // well, but that one uses one byte.
  EXPECT_EQ(zel::midifile::readVariableLength(five.data(), five.size()).bytesUsed, 0);
  // The last byte still announces another one.
  const Bytes cut = {0x81, 0x80};
  EXPECT_EQ(zel::midifile::readVariableLength(cut.data(), cut.size()).bytesUsed, 0);
}

// ---- Reading and writing file bytes

TEST(MidiFileBytes, QuantityBoundariesInDeltasMetaAndSysexRoundTrip) {
  // One event after each boundary delta; meta and sysex lengths at the
  // boundaries too.
  const uint32_t deltas[] = {0x7F, 0x80, 0x3FFF, 0x4000, 0x0FFFFFFF};
  Bytes events;
  double tick = 0;
  std::vector<double> ticks;
  for (uint32_t d : deltas) {
    // Only the first event has its status byte; the others rely on running status. The writer must
    // leave the status out at the same places for the final comparison to hold.
    events = events + vlq(d) + (events.empty() ? Bytes{0xB0, 0x07, 0x64} : Bytes{0x07, 0x64});
    // Events hold absolute ticks, so the expected times are running sums: 127, then 127 + 128 =
    // 255. The total stays far below the point where a double loses whole numbers.
    ticks.push_back(tick += d);
  }
  const Bytes meta127(0x7F, 'a'), meta128(0x80, 'b');
  Bytes sysex(0x3FFF, 0x11), sysex2(0x4000, 0x22);
  // The closing F7 is the last of the counted data bytes, not an extra one.
  sysex.back() = sysex2.back() = 0xF7;
  events = events + Bytes{0x00, 0xFF, 0x01} + vlq(0x7F) + meta127 + Bytes{0x00, 0xFF, 0x01} + vlq(0x80) + meta128 +
           Bytes{0x00, 0xF0} + vlq(0x3FFF) + sysex + Bytes{0x00, 0xF0} + vlq(0x4000) + sysex2 + endOfTrack();
  const Bytes file = header(1, 1, 960) + track(events);
  const MidiFile read = parsed(file);
  ASSERT_EQ(read.tracks.size(), 1u);
  const auto &e = read.tracks[0].events;
  // Five controller events, two meta events, two sysex events and the end of track.
  ASSERT_EQ(e.size(), 10u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(e[i].time, ticks[i]);
  EXPECT_EQ(e[5].size(), 2u + 1 + 0x7F);  // 0xFF, type, length, data
  // A length of 0x80 takes two bytes, 81 00, and the event keeps them as they stood in the file.
  EXPECT_EQ(e[6].size(), 2u + 2 + 0x80);
  EXPECT_EQ(e[7].size(), 1u + 0x3FFF);  // status and data, no length
  EXPECT_EQ(e[8].size(), 1u + 0x4000);
  EXPECT_EQ(e[8].data()[0], 0xF0);
  EXPECT_TRUE(e[9].isEndOfTrack());
  Bytes again;
  ASSERT_TRUE(zel::midifile::writeMidiFile(read, 1, &again));
  EXPECT_EQ(again, file);
}

TEST(MidiFileBytes, RunningStatusReadsAndIsWrittenBack) {
  // The delta 83 60 is 3 * 128 + 96 = 480 ticks. Note-ons with velocity 0 must stay as they are
  // and not turn into 80 messages, or the status would change and the file would not come back the
  // same.
  const Bytes file = header(0, 1, 960) +
                     track(Bytes{0x00, 0x90, 0x3C, 0x64, 0x00, 0x40, 0x64, 0x83, 0x60, 0x3C, 0x00, 0x00, 0x40, 0x00,
                                 0x00, 0xC1, 0x05, 0x00, 0x07} +
                           endOfTrack());
  const MidiFile read = parsed(file);
  ASSERT_EQ(read.tracks.size(), 1u);
  EXPECT_EQ(shown(read.tracks[0]), (std::vector<std::string>{"0: 90 3C 64", "0: 90 40 64", "480: 90 3C 00",
                                                             "480: 90 40 00", "480: C1 05", "480: C1 07",
                                                             "480: FF 2F 00"}));
  Bytes again;
  ASSERT_TRUE(zel::midifile::writeMidiFile(read, 0, &again));
  EXPECT_EQ(again, file);
}

TEST(MidiFileBytes, MissingNoteOffsAreCreatedBeforeTheNextNoteOn) {
  // The same key starts again at tick 96 without an end. The reader puts an 80 message with
  // velocity 0 at that tick, ahead of the new note-on; the file's own note-off at 96 + 96 = 192
  // then closes the second note.
  const Bytes file = header(0, 1, 960) + track(Bytes{0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x50, 0x60, 0x80, 0x3C,
                                                     0x00} +
                                               endOfTrack());
  EXPECT_EQ(shown(parsed(file).tracks[0]),
            (std::vector<std::string>{"0: 90 3C 64", "96: 80 3C 00", "96: 90 3C 50", "192: 80 3C 00", "192: FF 2F 00"}));
}

TEST(MidiFileBytes, NoteOffsLeadNoteOnsOfTheSameTick) {
  const Bytes file =
      header(0, 1, 960) +
      track(Bytes{0x00, 0x90, 0x3C, 0x64, 0x60, 0x90, 0x3E, 0x64, 0x00, 0x80, 0x3C, 0x00} + endOfTrack());
  // In the file the note-on for 3E comes first and the note-off for 3C follows with delta 0;
  // reading swaps them.
  EXPECT_EQ(shown(parsed(file).tracks[0]),
            (std::vector<std::string>{"0: 90 3C 64", "96: 80 3C 00", "96: 90 3E 64", "96: FF 2F 00"}));
}

TEST(MidiFileBytes, TempoEventsTimeEveryTrackInSeconds) {
  MidiFile file = parsed(fixture("type1_960.mid"));
  ASSERT_EQ(file.tracks.size(), 3u);
  // Changes the times in place. The tempo events are in another track but apply to this one: its
  // last note ends at tick 2880, so 1920 ticks at 120 take 1 s and the other 960 at 240 take 0.25
  // s.
  zel::midifile::convertTimestampTicksToSeconds(file);
  // 1920 ticks at 120 beats per minute, then 240.
  EXPECT_EQ(shown(file.tracks[2]), (std::vector<std::string>{"0.5: 91 30 50", "1.25: 81 30 40", "1.25: FF 2F 00"}));
}

TEST(MidiFileBytes, SmpteDivisionCountsFramesAndTicks) {
  // 25 frames of 40 ticks: 1000 ticks a second; tempo events do not count.
  MidiFile file = parsed(header(1, 1, 0xE728) +
                         track(Bytes{0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x87, 0x68, 0x90, 0x3C, 0x64} +
                               endOfTrack()));
  zel::midifile::convertTimestampTicksToSeconds(file);
  // The high byte of the division, E7, is -25 as a signed byte, and the low byte 28 is 40 ticks.
  // The delta 87 68 is 7 * 128 + 104 = 1000 ticks, hence one second.
  EXPECT_EQ(file.tracks[0].events[1].time, 1.0);
}

TEST(MidiFileBytes, RiffWrappedFilesAreRead) {
  const Bytes smf = header(0, 1, 96) + track(Bytes{0x00, 0x90, 0x3C, 0x64} + endOfTrack());
  // The outer size covers "RMID", "data" and the inner length besides the file itself: three times
  // four bytes, the 12 added here.
  const Bytes riff = text("RIFF") + be32((uint32_t)smf.size() + 12) + text("RMIDdata") + be32((uint32_t)smf.size()) + smf;
  // Starts at a value no file has, so the 0 below must have been set by the reader.
  int type = -1;
  EXPECT_EQ(parsed(riff, &type).tracks.size(), 1u);
  EXPECT_EQ(type, 0);
}

TEST(MidiFileBytes, ForeignChunksAreSkippedAndCountAsNoTrack) {
  // The header counts one track. If the foreign chunk were taken for it, the real track would be
  // lost.
  const Bytes file = header(1, 1, 96) + chunk("XFIH", {1, 2, 3}) + track(Bytes{0x00, 0x90, 0x3C, 0x64} + endOfTrack());
  const MidiFile read = parsed(file);
  ASSERT_EQ(read.tracks.size(), 1u);
  EXPECT_EQ(read.tracks[0].events.size(), 2u);
}

TEST(MidiFileBytes, DamagedFilesAreRefused) {
  const Bytes note = {0x00, 0x90, 0x3C, 0x64};
  const Bytes good = header(1, 1, 960) + track(note + endOfTrack());
  // The rows go from the header over chunk lengths to the bytes of single events. A length of
  // 0xFFFFFFF0 wraps when it is added to a position in 32 bits: 0x20 + 0xFFFFFFF0 gives 0x10,
  // which would pass for a place inside the file. A division of 0xE700 means 25 frames of 0 ticks,
  // so no tick would have a duration.
  const struct {
    const char *what;
    Bytes bytes;
  } rows[] = {
      {"empty", {}},
      {"only the chunk name", text("MThd")},
      {"no header", text("MTrk") + be32(0)},
      {"short header", chunk("MThd", {0, 1, 0, 1, 3})},
      {"header longer than the file", text("MThd") + be32(1000) + Bytes{0, 1, 0, 1, 3, 0xC0}},
      {"type 3", header(3, 1, 960) + track(note + endOfTrack())},
      {"type 0 with two tracks", header(0, 2, 960) + track(note) + track(note)},
      {"division 0", header(1, 1, 0) + track(note)},
      {"frames of no ticks", header(1, 1, 0xE700) + track(note)},
      {"fewer tracks than counted", header(1, 2, 960) + track(note + endOfTrack())},
      {"chunk longer than the file", header(1, 1, 960) + text("MTrk") + be32(100) + note},
      {"chunk length near 4 GiB", header(1, 1, 960) + text("MTrk") + be32(0xFFFFFFF0) + note},
      {"delta cut by the chunk end", header(1, 1, 960) + track({0x81})},
      {"delta of five bytes", header(1, 1, 960) + track({0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 0x3C, 0x64})},
      {"delta without an event", header(1, 1, 960) + track(note + Bytes{0x00})},
      {"meta longer than the chunk", header(1, 1, 960) + track({0x00, 0xFF, 0x01, 0x05, 'a', 'b'})},
      {"meta without its length", header(1, 1, 960) + track({0x00, 0xFF, 0x01})},
      {"sysex length near the limit", header(1, 1, 960) + track({0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0xF7})},
      {"escape longer than the chunk", header(1, 1, 960) + track({0x00, 0xF7, 0x03, 0xF8})},
      {"data before any status", header(1, 1, 960) + track({0x00, 0x3C, 0x64})},
      {"note cut by the chunk end", header(1, 1, 960) + track({0x00, 0x90, 0x3C})},
      {"status where data belongs", header(1, 1, 960) + track({0x00, 0x90, 0x3C, 0x90, 0x3C, 0x64})},
      {"system common byte", header(1, 1, 960) + track({0x00, 0xF2, 0x00, 0x00})},
      {"real-time byte", header(1, 1, 960) + track({0x00, 0xF8})},
  };
  // The undamaged file has to be accepted first, or a reader that refuses everything would pass
  // all the rows.
  ASSERT_EQ(parsed(good).tracks.size(), 1u);
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    MidiFile file;
    // A marker: a failed read must leave the caller's MidiFile as it was, so the 7 has to survive.
    file.timeFormat = 7;
    EXPECT_FALSE(zel::midifile::readMidiFile(row.bytes.data(), row.bytes.size(), &file, nullptr));
    EXPECT_EQ(file.timeFormat, 7);
    EXPECT_TRUE(file.tracks.empty());
  }
}

TEST(MidiFileBytes, EveryCutOfAValidFileIsRefused) {
  const Bytes file = fixture("type1_960.mid");
  // With a missing fixture the loop below would run zero times and the test would pass without
  // checking anything.
  ASSERT_FALSE(file.empty());
  for (size_t n = 0; n < file.size(); ++n) {
    SCOPED_TRACE(n);
    MidiFile out;
    // Only the exact size is whole: a shorter file lacks part of a chunk.
    EXPECT_FALSE(zel::midifile::readMidiFile(file.data(), n, &out, nullptr));
  }
}

TEST(MidiFileBytes, OneEndOfTrackIsWrittenAfterTheLastEvent) {
  MidiFile file;
  file.tracks.resize(1);
  const uint8_t end[] = {0xFF, 0x2F, 0x00}, note[] = {0x90, 0x3C, 0x64}, later[] = {0x90, 0x3E, 0x64};
  // The end at tick 10 has an event after it and must vanish; the one at 40 stays at its own time.
  file.tracks[0].events = {MidiMessage(note, 3, 0), MidiMessage(end, 3, 10), MidiMessage(later, 3, 20),
                           MidiMessage(end, 3, 40)};
  Bytes out;
  ASSERT_TRUE(zel::midifile::writeMidiFile(file, 0, &out));
  // The deltas skip the dropped end: 0x14 is 20 ticks from 0 to 20 and again from 20 to 40. The
  // second note has no status byte, since it repeats 90.
  EXPECT_EQ(out, header(0, 1, 960) + track({0x00, 0x90, 0x3C, 0x64, 0x14, 0x3E, 0x64, 0x14, 0xFF, 0x2F, 0x00}));
}

TEST(MidiFileBytes, MessagesNoFileEventHoldGoOutAsEscapes) {
  MidiFile file;
  file.tracks.resize(1);
  // A real-time byte, a note with a status byte among its data, and an ordinary sysex message to
  // show that this one keeps its normal form.
  const uint8_t clock[] = {0xF8}, cut[] = {0x90, 0x3C, 0xC0}, sysex[] = {0xF0, 0x01, 0xF7};
  file.tracks[0].events = {MidiMessage(clock, 1, 0), MidiMessage(cut, 3, 0), MidiMessage(sysex, 3, 0)};
  Bytes out;
  ASSERT_TRUE(zel::midifile::writeMidiFile(file, 0, &out));
  // An escape is F7, a length and the raw bytes, so F8 becomes F7 01 F8. The sysex length 02
  // leaves out the leading F0. The end of track is added by the writer, which makes four events.
  EXPECT_EQ(out, header(0, 1, 960) + track({0x00, 0xF7, 0x01, 0xF8, 0x00, 0xF7, 0x03, 0x90, 0x3C, 0xC0, 0x00, 0xF0,
                                            0x02, 0x01, 0xF7, 0x00, 0xFF, 0x2F, 0x00}));
  // And the file reads again.
  EXPECT_EQ(parsed(out).tracks[0].events.size(), 4u);
}

TEST(MidiFileBytes, TimesThatCannotBeWrittenFailTheWrite) {
  const uint8_t note[] = {0x90, 0x3C, 0x64};
  // 268435456 is 0x10000000, one more than a delta can hold. NaN and infinity have no tick at all.
  for (double t : {std::nan(""), HUGE_VAL, 268435456.0, 1e300}) {
    SCOPED_TRACE(t);
    MidiFile file;
    file.tracks.resize(1);
    file.tracks[0].events = {MidiMessage(note, 3, t)};
    // A marker: the failed write must not touch the caller's bytes.
    Bytes out = {1};
    EXPECT_FALSE(zel::midifile::writeMidiFile(file, 0, &out));
    EXPECT_EQ(out, Bytes{1});
  }
}

TEST(MidiFileBytes, SecondsToTicksSplitsGapsAtTempoChanges) {
  // 120 beats per minute to 1 s, then 240: a note from 0.5 s to 1.25 s
  // spans 960 + 480 ... 2880 ticks.
  const uint8_t fast[] = {0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}, on[] = {0x91, 0x30, 0x50}, off[] = {0x81, 0x30, 0x40};
  MidiMessageSequence map, notes;
  map.events = {MidiMessage(fast, 6, 1.0)};
  notes.events = {MidiMessage(on, 3, 0.5), MidiMessage(off, 3, 1.25)};
  // The first second holds two quarters, 1920 ticks. The remaining 0.25 s at 240 is one more
  // quarter of 960, so the second note event lands on 2880.
  zel::midifile::convertSecondsToTicks(notes, map);
  EXPECT_DOUBLE_EQ(notes.events[0].time, 960);
  EXPECT_DOUBLE_EQ(notes.events[1].time, 2880);
}

TEST(MidiFileBytes, FirstTempoComesFromTheEarliestTempoEvent) {
  MidiFile file = parsed(fixture("type1_960.mid"));
  double tempo = 0;
  ASSERT_TRUE(zel::midifile::ExtractFirstTempoEvent(file, &tempo));
  EXPECT_EQ(tempo, 120.0);
  // A short tempo event first: no first tempo.
  file = parsed(header(0, 1, 96) + track(Bytes{0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1,
                                               0x20} +
                                         endOfTrack()));
  // The whole tempo event that follows at the same tick is not used in its place.
  EXPECT_FALSE(zel::midifile::ExtractFirstTempoEvent(file, &tempo));
}

// ---- The object

TEST_F(MidiFileObject, TypeOneAt960RoundTripsByteForByte) {
  const Bytes original = fixture("type1_960.mid");
  // With meta events included they enter the main sequence too; the second half of the test shows
  // that a type 1 write does not depend on this.
  jmidifile_includemeta(x_, 1);
  ASSERT_EQ(read("in.mid", original), 0);
  ASSERT_EQ(write("out.mid", 1), 0);
  EXPECT_EQ(contents("out.mid"), original);
  // The same with meta events left out of the main sequence: the kept
  // tracks still hold them.
  jmidifile_includemeta(x_, 0);
  ASSERT_EQ(jmidifile_read(x_, "in.mid", folder_), 0);
  ASSERT_EQ(write("out2.mid", 1), 0);
  EXPECT_EQ(contents("out2.mid"), original);
}

TEST_F(MidiFileObject, ReadingMergesTracksInSecondsAndGivesEventsInMs) {
  jmidifile_includemeta(x_, 1);
  ASSERT_EQ(read("in.mid", fixture("type1_960.mid")), 0);
  // The merged list keeps the end of track of every track, so one can stand in the middle, as at
  // 1000 ms. At equal times the events of an earlier track come first.
  EXPECT_EQ(events(), (std::vector<std::string>{
                          "0: FF 03 05 54 65 6D 70 6F", "0: FF 58 04 04 02 18 08", "0: FF 51 03 07 A1 20",
                          "0: F0 7E 7F 09 01 F7", "0: C0 05", "0: 90 3C 64", "500: 90 3C 00", "500: 90 3E 64",
                          "500: 91 30 50", "1000: FF 51 03 03 D0 90", "1000: FF 2F 00", "1000: 90 3E 00",
                          "1000: FF 2F 00", "1250: 81 30 40", "1250: FF 2F 00"}));
  double tempo = 0;
  EXPECT_EQ(jmidifile_getfirsttempoevent(x_, &tempo), 0);
  EXPECT_EQ(tempo, 120.0);
}

TEST_F(MidiFileObject, ThreeTracksAt480AreWrittenAt960) {
  // At 480 ticks a quarter, the delta 83 60 (480) is one quarter and 87 40 (960) is two. Written
  // at 960 the same places become 960 and 1920.
  const Bytes in = header(1, 3, 480) + track(Bytes{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20} + endOfTrack()) +
                   track(Bytes{0x83, 0x60, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x3C, 0x00} + endOfTrack()) +
                   track(Bytes{0x00, 0x92, 0x30, 0x64, 0x87, 0x40, 0x30, 0x00} + endOfTrack());
  ASSERT_EQ(read("in.mid", in), 0);
  ASSERT_EQ(write("out.mid", 1), 0);
  int type = -1;
  const MidiFile out = parsed(contents("out.mid"), &type);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(out.timeFormat, 960);
  ASSERT_EQ(out.tracks.size(), 3u);
  EXPECT_EQ(shown(out.tracks[0]), (std::vector<std::string>{"0: FF 51 03 07 A1 20", "0: FF 2F 00"}));
  EXPECT_EQ(shown(out.tracks[1]), (std::vector<std::string>{"960: 90 3C 64", "1920: 90 3C 00", "1920: FF 2F 00"}));
  EXPECT_EQ(shown(out.tracks[2]), (std::vector<std::string>{"0: 92 30 64", "1920: 92 30 00", "1920: FF 2F 00"}));
}

TEST_F(MidiFileObject, TypeZeroKeepsNoFileAndWritesItsOneTrack) {
  const Bytes original = fixture("type0_480.mid");
  jmidifile_includemeta(x_, 1);
  ASSERT_EQ(read("three.mid", fixture("type1_960.mid")), 0);
  ASSERT_EQ(read("in.mid", original), 0);
  // A text, a tempo, two note-ons, two note-offs and the end of track. The events of the file read
  // before are gone.
  EXPECT_EQ(jmidifile_getnumevents(x_), 7);
  double tempo = 0;
  EXPECT_EQ(jmidifile_getfirsttempoevent(x_, &tempo), 0);
  // The tempo bytes 09 27 C0 are 600000 microseconds a quarter, so 100 beats per minute.
  EXPECT_EQ(tempo, 100.0);
  ASSERT_EQ(write("zero.mid", 0), 0);
  EXPECT_EQ(contents("zero.mid"),
            header(0, 1, 960) + track(Bytes{0x00, 0xFF, 0x01, 0x04, 's', 'o', 'n', 'g', 0x00, 0xFF, 0x51, 0x03, 0x09,
                                            0x27, 0xC0, 0x00, 0x90, 0x40, 0x40, 0x00, 0x43, 0x40, 0x87, 0x40, 0x40,
                                            0x00, 0x00, 0x43, 0x00} +
                                      endOfTrack()));
  // No file was kept (nor the one read before): type 1 has nothing to
  // write yet.
  ASSERT_EQ(write("one.mid", 1), 0);
  // A header alone, with a track count of 0.
  EXPECT_EQ(contents("one.mid"), header(1, 0, 960));
  // Only the events added since go into it.
  EXPECT_EQ(add(2000, {0x95, 0x3C, 0x64}), 3);
  ASSERT_EQ(write("one.mid", 1), 0);
  const MidiFile one = parsed(contents("one.mid"));
  ASSERT_EQ(one.tracks.size(), 1u);
  // 2000 ms are four quarters at 120 beats per minute, 4 * 960 = 3840. The tempo of 100 from the
  // file read earlier plays no part; it would have given 3200.
  EXPECT_EQ(shown(one.tracks[0]), (std::vector<std::string>{"3840: 95 3C 64", "3840: FF 2F 00"}));
}

TEST_F(MidiFileObject, TypeZeroMergesTracksWithOneEndOfTrack) {
  jmidifile_includemeta(x_, 1);
  ASSERT_EQ(read("in.mid", fixture("type1_960.mid")), 0);
  ASSERT_EQ(write("zero.mid", 0), 0);
  int type = -1;
  const MidiFile out = parsed(contents("zero.mid"), &type);
  EXPECT_EQ(type, 0);
  ASSERT_EQ(out.tracks.size(), 1u);
  const auto &e = out.tracks[0].events;
  // The main sequence has 15 events, three of them ends of track. Two ends are dropped, which
  // leaves 13 with the last one at index 12.
  ASSERT_EQ(e.size(), 13u);
  // Written as i + 1 < size because the size is unsigned: size - 1 would wrap for an empty list.
  for (size_t i = 0; i + 1 < e.size(); ++i) EXPECT_FALSE(e[i].isEndOfTrack()) << i;
  EXPECT_EQ(shown(out.tracks[0]).back(), "2880: FF 2F 00");
  EXPECT_EQ(shown(out.tracks[0])[11], "2880: 81 30 40");
}

TEST_F(MidiFileObject, WithoutMetaEventsReadingDropsThemAndKeepsTheTempo) {
  // The tempo is 1000000 microseconds a quarter and the note lies 0x60 = 96 ticks in, one quarter
  // at this division. It must come out at 1000 ms, so the tempo event sets the time even though it
  // is then dropped.
  const Bytes in = header(0, 1, 96) + track(Bytes{0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x00, 0xFF, 0x58, 0x04,
                                                  0x04, 0x02, 0x18, 0x08, 0x00, 0xFF, 0x01, 0x01, 'x', 0x60, 0x90,
                                                  0x3C, 0x64} +
                                            endOfTrack());
  double tempo = -1;
  ASSERT_EQ(read("in.mid", in), 0);
  EXPECT_EQ(events(), (std::vector<std::string>{"1000: 90 3C 64"}));
  // When no first tempo is known the call fails and still writes 0 over the -1 set above.
  EXPECT_EQ(jmidifile_getfirsttempoevent(x_, &tempo), -1);
  EXPECT_EQ(tempo, 0);
  // A first tempo set by an earlier read stays.
  jmidifile_includemeta(x_, 1);
  ASSERT_EQ(jmidifile_read(x_, "in.mid", folder_), 0);
  EXPECT_EQ(jmidifile_getfirsttempoevent(x_, &tempo), 0);
  EXPECT_EQ(tempo, 60.0);
  jmidifile_includemeta(x_, 0);
  // This file has no tempo event, and meta events are off again. The 60 from the read before must
  // remain.
  ASSERT_EQ(read("plain.mid", header(0, 1, 96) + track(Bytes{0x00, 0x90, 0x3C, 0x64} + endOfTrack())), 0);
  EXPECT_EQ(jmidifile_getfirsttempoevent(x_, &tempo), 0);
  EXPECT_EQ(tempo, 60.0);
}

TEST_F(MidiFileObject, FailedReadsChangeNothing) {
  jmidifile_includemeta(x_, 1);
  ASSERT_EQ(read("good.mid", fixture("type1_960.mid")), 0);
  const std::vector<std::string> before = events();
  // The header promises two tracks and only one follows.
  EXPECT_EQ(read("bad.mid", header(1, 2, 960) + track(endOfTrack())), -1);
  EXPECT_EQ(jmidifile_read(x_, "absent.mid", folder_), -1);
  EXPECT_EQ(jmidifile_read(x_, "", folder_), -1);
  EXPECT_EQ(jmidifile_read(x_, nullptr, folder_), -1);
  EXPECT_EQ(events(), before);
  // The kept file is still the three tracks.
  ASSERT_EQ(write("out.mid", 1), 0);
  EXPECT_EQ(contents("out.mid"), fixture("type1_960.mid"));
}

TEST_F(MidiFileObject, FilesAboveTheSizeLimitAreRefusedUnread) {
  const Bytes small = header(0, 1, 96) + track(Bytes{0x00, 0x90, 0x3C, 0x64} + endOfTrack());
  put("big.mid", small);
  // Lengthens the small file with zero bytes to one byte above the limit, so the front of it would
  // still parse and only the size can be the reason for the refusal.
  ASSERT_EQ(truncate(real("work/big.mid").c_str(), (off_t)zel::midifile::kMaxFileBytes + 1), 0);
  EXPECT_EQ(jmidifile_read(x_, "big.mid", folder_), -1);
  EXPECT_EQ(jmidifile_getnumevents(x_), 0);
  // Trailing bytes after the counted tracks are no damage.
  ASSERT_EQ(truncate(real("work/big.mid").c_str(), (off_t)zel::midifile::kMaxFileBytes), 0);
  // Exactly the limit is allowed.
  EXPECT_EQ(jmidifile_read(x_, "big.mid", folder_), 0);
  EXPECT_EQ(jmidifile_getnumevents(x_), 1);
}

TEST_F(MidiFileObject, AFailedWriteLeavesTheOldFile) {
  put("keep.mid", {1, 2, 3});
  EXPECT_EQ(write("keep.mid", 0), -1);  // no sequence yet
  ASSERT_EQ(add(0, {0x90, 0x3C, 0x64}), 3);
  // Every time in the sequence becomes NaN, which has no tick to be written at.
  jmidifile_scaleevents(x_, std::nan(""));
  EXPECT_EQ(write("keep.mid", 0), -1);
  EXPECT_EQ(contents("keep.mid"), (Bytes{1, 2, 3}));
  // The NaN times would stay in the sequence and hide the reason for the next failure.
  jmidifile_clear(x_);
  ASSERT_EQ(add(0, {0x90, 0x3C, 0x64}), 3);
  // 200000 s at 1920 ticks a second are 384000000 ticks, above the largest delta of 268435455.
  ASSERT_EQ(jmidifile_delayevents(x_, 200000000.0), 0);  // a gap beyond any delta
  EXPECT_EQ(write("keep.mid", 0), -1);
  EXPECT_EQ(contents("keep.mid"), (Bytes{1, 2, 3}));
  // Nothing was left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(real("work")), std::filesystem::directory_iterator()), 1);
}

TEST_F(MidiFileObject, BytesMakeMessagesInBothSequences) {
  // A note-on needs two data bytes, so after one of them there is no event yet. The third byte
  // completes the message across separate calls.
  EXPECT_EQ(add(1000, {0x90, 0x3C}), 0);
  EXPECT_EQ(jmidifile_getnumevents(x_), 0);
  EXPECT_EQ(add(1000, {0x64}), 3);
  EXPECT_EQ(events(), (std::vector<std::string>{"1000: 90 3C 64"}));
  // The build sequence holds it too: type 1 writes it.
  ASSERT_EQ(write("rec.mid", 1), 0);
  const MidiFile out = parsed(contents("rec.mid"));
  ASSERT_EQ(out.tracks.size(), 1u);
  // Without a tempo event the time runs at 120 beats per minute, 1920 ticks a second.
  EXPECT_EQ(shown(out.tracks[0]), (std::vector<std::string>{"1920: 90 3C 64", "1920: FF 2F 00"}));
  EXPECT_TRUE(console_.lines().empty());
}

TEST_F(MidiFileObject, RunningStatusBytesMakeWholeMessages) {
  EXPECT_EQ(add(0, {0x90, 0x3C, 0x64}), 3);
  EXPECT_EQ(add(10, {0x3E}), 0);
  // The answer counts the bytes that came in, 2, although the stored message has three with the
  // status put back in front. The program change below has one data byte, so its repeat answers 1.
  EXPECT_EQ(add(10, {0x64}), 2);
  EXPECT_EQ(add(20, {0xC2, 0x07}), 2);
  EXPECT_EQ(add(30, {0x08}), 1);
  EXPECT_EQ(events(), (std::vector<std::string>{"0: 90 3C 64", "10: 90 3E 64", "20: C2 07", "30: C2 08"}));
  EXPECT_TRUE(console_.lines().empty());
}

TEST_F(MidiFileObject, SysexAndSystemCommonBytesMakeWholeMessages) {
  EXPECT_EQ(add(0, {0xF0, 0x7E, 0x7F, 0x09}), 0);
  // Sysex has no fixed length, so nothing is stored until F7 arrives. The answer counts the whole
  // message, including the bytes of the call before.
  EXPECT_EQ(add(0, {0x01, 0xF7}), 6);
  EXPECT_EQ(add(5, {0xF2, 0x10}), 0);
  EXPECT_EQ(add(5, {0x20}), 3);
  EXPECT_EQ(add(6, {0xF8}), 1);
  EXPECT_EQ(events(), (std::vector<std::string>{"0: F0 7E 7F 09 01 F7", "5: F2 10 20", "6: F8"}));
  EXPECT_TRUE(console_.lines().empty());
  // Type 1 keeps them in the first track, with the channel messages beside.
  EXPECT_EQ(add(7, {0x93, 0x3C, 0x64}), 3);
  ASSERT_EQ(write("sys.mid", 1), 0);
  const MidiFile out = parsed(contents("sys.mid"));
  ASSERT_EQ(out.tracks.size(), 2u);
  // Ticks are rounded to the nearest: 5 ms are 9.6 and become 10, 6 ms are 11.52 and become 12. F2
  // and F8 have no event of their own in a file, so they come back as escapes with F7 in front.
  EXPECT_EQ(shown(out.tracks[0]), (std::vector<std::string>{"0: F0 7E 7F 09 01 F7", "10: F7 F2 10 20", "12: F7 F8",
                                                            "12: FF 2F 00"}));
  // The channel message gets a track of its own; 7 ms are 13.44 ticks, rounded down to 13.
  EXPECT_EQ(shown(out.tracks[1]), (std::vector<std::string>{"13: 93 3C 64", "13: FF 2F 00"}));
}

TEST_F(MidiFileObject, MalformedStreamsAreReported) {
  using Lines = std::vector<std::string>;
  // take() clears the console, so each check sees only the lines posted since the one before.
  auto texts = [&] {
    Lines out;
    for (const auto &line : console_.take()) out.push_back(line.text);
    return out;
  };
  // Data before any status belongs to no message.
  EXPECT_EQ(add(0, {0x3C}), 0);
  // No status has been seen yet, so the byte is dropped and nothing stays behind: the note that
  // follows is whole and without complaint.
  EXPECT_EQ(texts(), (Lines{"unknown status byte 0\n"}));
  EXPECT_EQ(add(0, {0x90, 0x3C, 0x64}), 3);
  EXPECT_EQ(texts(), Lines{});
  // A status inside a message: the message ends there.
  EXPECT_EQ(add(1, {0x90, 0x3D, 0xC0}), 3);
  EXPECT_EQ(texts(), (Lines{"jmidifile_addbytes: status byte should be first"}));
  EXPECT_EQ(add(2, {0x05}), 1);
  // An end without a start.
  EXPECT_EQ(add(3, {0xF7}), 1);
  EXPECT_EQ(texts(), (Lines{"jmidifile_addbytes: end sysex without start"}));
  // System exclusive after a cut message: only the message is used.
  EXPECT_EQ(add(4, {0x91, 0x3C, 0xF0, 0x01, 0xF7}), 3);
  EXPECT_EQ(texts(), (Lines{"jmidifile_addbytes: only used 3 bytes from 5. MIDI stream probably corrupt.\n"}));
  EXPECT_EQ(events(), (std::vector<std::string>{"0: 90 3C 64", "1: 90 3D C0", "2: C0 05", "3: F7", "4: 91 3C F0"}));
}

TEST_F(MidiFileObject, ManyBytesGrowTheBuffer) {
  std::vector<int> sysex = {0xF0};
  for (int i = 0; i < 1000; ++i) sysex.push_back(i & 0x7F);
  for (int b : sysex) {
    const t_midifile_byte record{0, (unsigned char)b};
    ASSERT_EQ(jmidifile_addbyte(x_, &record), 0);
  }
  const t_midifile_byte end{0, 0xF7};
  // The F0, 1000 data bytes and the F7 make 1002. Each byte before the last has answered 0.
  EXPECT_EQ(jmidifile_addbyte(x_, &end), 1002);
  t_midifile_event e{};
  ASSERT_EQ(jmidifile_geteventatindex(x_, 0, &e), 0);
  ASSERT_EQ(e.size, 1002);
  // Index 0 is the F0, so index 500 holds the data byte made for i = 499, which is 115. A buffer
  // that lost bytes while growing would show here.
  EXPECT_EQ(e.data[500], 499 & 0x7F);
}

TEST_F(MidiFileObject, ABufferThatCannotGrowDropsTheByteOnly) {
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(add(0, {0x90}), 0);
  // Takes back the failure setting, so that the bytes below can be stored.
  zel::sysmem::failNextAllocations(0);
  console_.take();  // the allocator's own line
  EXPECT_EQ(jmidifile_getnumevents(x_), 0);
  // Nothing was collected: the next status comes first.
  EXPECT_EQ(add(0, {0x90, 0x3C, 0x64}), 3);
  EXPECT_EQ(events(), (std::vector<std::string>{"0: 90 3C 64"}));
  EXPECT_TRUE(console_.lines().empty());
}

TEST_F(MidiFileObject, TempoEventsOfNoTempoAreIgnored) {
  // A tempo of 0 microseconds per quarter: the time goes on at 120.
  const Bytes in = header(0, 1, 960) +
                   track(Bytes{0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00, 0x87, 0x40, 0x90, 0x3C, 0x64} + endOfTrack());
  jmidifile_includemeta(x_, 1);
  ASSERT_EQ(read("in.mid", in), 0);
  // The delta 87 40 is 960 ticks, one quarter, so 500 ms at 120. The useless tempo event stays in
  // the list and is written back below.
  EXPECT_EQ(events(), (std::vector<std::string>{"0: FF 51 03 00 00 00", "500: 90 3C 64", "500: FF 2F 00"}));
  double tempo = -1;
  // Meta events are included here, so it is the value 0 that keeps the event from being the first
  // tempo.
  EXPECT_EQ(jmidifile_getfirsttempoevent(x_, &tempo), -1);
  EXPECT_EQ(tempo, 0);
  ASSERT_EQ(write("out.mid", 0), 0);
  EXPECT_EQ(contents("out.mid"), in);
}

TEST_F(MidiFileObject, DelayingEvents) {
  EXPECT_EQ(jmidifile_delayevents(x_, 100), -1);  // no sequence
  ASSERT_EQ(add(200, {0x90, 0x3C, 0x64}), 3);
  ASSERT_EQ(add(700, {0x80, 0x3C, 0x00}), 3);
  // The first event is at 200, so this would move it to -300. The call is refused and no event
  // moves; a delay of 0 is refused as well.
  EXPECT_EQ(jmidifile_delayevents(x_, -500), -1);
  EXPECT_EQ(jmidifile_delayevents(x_, 0), -1);
  EXPECT_EQ(events(), (std::vector<std::string>{"200: 90 3C 64", "700: 80 3C 00"}));
  // Landing exactly on 0 is allowed.
  EXPECT_EQ(jmidifile_delayevents(x_, -200), 0);
  EXPECT_EQ(events(), (std::vector<std::string>{"0: 90 3C 64", "500: 80 3C 00"}));
  // Scaling multiplies the times themselves, so an event at 0 stays there and 500 becomes 1500.
  jmidifile_scaleevents(x_, 3);
  EXPECT_EQ(events(), (std::vector<std::string>{"0: 90 3C 64", "1500: 80 3C 00"}));
}

TEST_F(MidiFileObject, InitialDelayMovesTheFirstEventThere) {
  EXPECT_EQ(jmidifile_setinitialdelay(x_, 1000), -1);  // no sequence
  ASSERT_EQ(add(250, {0x90, 0x3C, 0x64}), 3);
  ASSERT_EQ(add(500, {0x80, 0x3C, 0x00}), 3);
  EXPECT_EQ(jmidifile_setinitialdelay(x_, -1), -1);
  // The first event goes from 250 to 1000, and the rest move by the same 750, so the gaps stay:
  // 500 becomes 1250.
  EXPECT_EQ(jmidifile_setinitialdelay(x_, 1000), 0);
  EXPECT_EQ(events(), (std::vector<std::string>{"1000: 90 3C 64", "1250: 80 3C 00"}));
}

TEST_F(MidiFileObject, ClearEmptiesSequencesAndForgetsTheFile) {
  jmidifile_includemeta(x_, 1);
  ASSERT_EQ(read("in.mid", fixture("type1_960.mid")), 0);
  // Puts an event into the object besides the file's own, so that clearing has both to remove.
  ASSERT_EQ(add(0, {0x90, 0x3C, 0x64}), 3);
  jmidifile_clear(x_);
  EXPECT_EQ(jmidifile_getnumevents(x_), 0);
  t_midifile_event e{};
  EXPECT_EQ(jmidifile_geteventatindex(x_, 0, &e), -1);
  EXPECT_EQ(jmidifile_delayevents(x_, 10), 0);  // empty, not missing
  ASSERT_EQ(write("out.mid", 1), 0);
  // Neither the tracks of the file nor the note added after it may appear: type 1 writes no track
  // at all, while type 0 below always has its one track, holding only an end.
  EXPECT_EQ(contents("out.mid"), header(1, 0, 960));
  ASSERT_EQ(write("out0.mid", 0), 0);
  EXPECT_EQ(contents("out0.mid"), header(0, 1, 960) + track(endOfTrack()));
}

TEST_F(MidiFileObject, AddedChannelsJoinTheFirstTrackThatHasThem) {
  // Track 1 plays channel 1, track 2 channel 2.
  ASSERT_EQ(read("in.mid", fixture("type1_960.mid")), 0);
  ASSERT_EQ(add(0, {0x91, 0x40, 0x64}), 3);   // channel 2
  // The low four bits of the status are the channel counted from 0, so 9F is channel 16. No track
  // of the file has it.
  ASSERT_EQ(add(0, {0x9F, 0x41, 0x64}), 3);   // channel 16: new track
  ASSERT_EQ(add(0, {0x90, 0x42, 0x64}), 3);   // channel 1
  ASSERT_EQ(write("out.mid", 1), 0);
  const MidiFile out = parsed(contents("out.mid"));
  ASSERT_EQ(out.tracks.size(), 4u);
  // Three events of this track already lie at time 0, and an added event goes behind those of the
  // same time, so it is found at index 3.
  EXPECT_EQ(shown(out.tracks[1])[3], "0: 90 42 64");
  // This track's first event in the file is at 500 ms, so the added one at 0 comes before it.
  EXPECT_EQ(shown(out.tracks[2])[0], "0: 91 40 64");
  EXPECT_EQ(shown(out.tracks[3]), (std::vector<std::string>{"0: 9F 41 64", "0: FF 2F 00"}));
}

TEST_F(MidiFileObject, EventRecordsAreRefusedOutOfRange) {
  t_midifile_event e{};
  EXPECT_EQ(jmidifile_geteventatindex(x_, 0, &e), -1);
  ASSERT_EQ(add(0, {0x90, 0x3C, 0x64}), 3);
  // The index is good here, so the missing record alone is the reason for the refusal. Valid
  // indexes run from 0 to the event count less one.
  EXPECT_EQ(jmidifile_geteventatindex(x_, 0, nullptr), -1);
  EXPECT_EQ(jmidifile_geteventatindex(x_, 1, &e), -1);
  EXPECT_EQ(jmidifile_geteventatindex(x_, -1, &e), -1);
  EXPECT_EQ(jmidifile_geteventatindex(x_, 0, &e), 0);
}

TEST_F(MidiFileObject, NativePathsOfNames) {
  const std::string work = real("work");
  // The last argument asks whether the file must exist already: false for a file about to be
  // written, true for one to be read. Failure is an empty string.
  EXPECT_EQ(zel::midifile::jmidifile_getmidifile("new.mid", folder_, false), work + "/new.mid");
  EXPECT_EQ(zel::midifile::jmidifile_getmidifile("new.mid", folder_, true), "");  // must exist to be read
  put("old.mid", {0});
  EXPECT_EQ(zel::midifile::jmidifile_getmidifile("old.mid", folder_, true), work + "/old.mid");
  // A full path text under path id 0.
  EXPECT_EQ(zel::midifile::jmidifile_getmidifile(text("work/old.mid").c_str(), 0, true), work + "/old.mid");
  EXPECT_EQ(zel::midifile::jmidifile_getmidifile((work + "/new.mid").c_str(), 0, false), work + "/new.mid");
  // A folder that is not there, and names too long to use whole.
  EXPECT_EQ(zel::midifile::jmidifile_getmidifile((work + "/none/x.mid").c_str(), 0, false), "");
  // A name of 513 characters is refused and not shortened, since a shortened name could mean
  // another file. One of 200 is accepted.
  EXPECT_EQ(zel::midifile::jmidifile_getmidifile(std::string(513, 'a').c_str(), folder_, false), "");
  EXPECT_NE(zel::midifile::jmidifile_getmidifile(std::string(200, 'a').c_str(), folder_, false), "");
  EXPECT_EQ(zel::midifile::jmidifile_getmidifile(nullptr, folder_, false), "");
}

TEST_F(MidiFileObject, TheClassAnswersBySelector) {
  // Made by class name, as other code would do it, and separate from the fixture's own object.
  // This test has to free it itself.
  auto *y = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jmidifile")));
  ASSERT_NE(y, nullptr);
  put("in.mid", fixture("type1_960.mid"));
  object_method(y, gensym("includemeta"), (void *)1);
  // Untyped calls pass each argument as a pointer-sized value, so numbers are cast on the way in
  // and the result is cast back to long.
  EXPECT_EQ((long)(t_ptr_int)object_method(y, gensym("read"), (void *)"in.mid", (void *)(t_ptr_int)folder_), 0);
  EXPECT_EQ((long)(t_ptr_int)object_method(y, gensym("getnumevents")), 15);
  t_atom ms;
  atom_setfloat(&ms, 250.0);
  // The delay is a floating-point number and goes through the typed call as an atom.
  EXPECT_EQ(object_method_typed(y, gensym("setinitialdelay"), 1, &ms, nullptr), KERR_NONE);
  t_midifile_event e{};
  EXPECT_EQ((long)(t_ptr_int)object_method(y, gensym("getevent"), (void *)0, &e), 0);
  EXPECT_EQ(e.time, 250.0);
  EXPECT_EQ((long)(t_ptr_int)object_method(y, gensym("write"), (void *)"out.mid", (void *)(t_ptr_int)folder_,
                                           (void *)1),
            0);
  // The delay moved only the main sequence, whose first event is at 250 ms. Type 1 writes the kept
  // tracks, so the file still comes out as it was read.
  EXPECT_EQ(contents("out.mid"), fixture("type1_960.mid"));
  object_free(y);
}

}  // namespace
