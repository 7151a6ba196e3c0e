// Reading a large type 1 MIDI file (16 tracks of notes and controllers with
// running status, about 4 MB): the byte reader alone, and the MIDI file
// object's whole read from disk (tracks timed in seconds, merged, note pairs
// matched); then writing it back as type 1.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "kernel/sys/midifile_internal.h"
#include "zel/object.h"

namespace {

constexpr int kTracks = 16;
// A note costs 6 bytes here, and 11 when a controller comes with it, so a track's notes take
// 40,000 x 6 + 5,000 x 5 = 265,000 bytes and sixteen tracks about 4.2 MB.
constexpr int kNotesPerTrack = 40000;

using Bytes = std::vector<uint8_t>;

// Appends the high byte first, the order a MIDI chunk length needs: 6 becomes 00 00 00 06.
void put32(Bytes &out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back((uint8_t)(v >> shift));
}

// The channel is OR-ed into the low four bits of the status bytes, so it must stay within 0 to 15;
// sampleFile passes exactly that range.
Bytes trackOf(int channel) {
  Bytes e = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
  const uint8_t on = (uint8_t)(0x90 | channel), control = (uint8_t)(0xB0 | channel);
  uint8_t playing = 0x3C;
  // The first note carries its status byte in full, which sets the running status that the loop
  // below relies on.
  e.insert(e.end(), {0x00, on, playing, 0x64});
  for (int i = 0; i < kNotesPerTrack; ++i) {
    // Pitches stay within 36 to 95, below 0x80, so that none reads as a status byte. On channel 0
    // they run 36, 43, 50; a step of 7 modulo 60 never gives the same pitch twice in a row, so a
    // note's end is never for the pitch that starts next.
    const uint8_t next = (uint8_t)(36 + (i * 7 + channel) % 60);
    // After 120 ticks the note ends (velocity 0) and the next begins, both
    // under running status; every eighth note a controller comes between.
    e.insert(e.end(), {0x78, playing, 0x00});
    // The controller replaces the running status, so the note-on status has to be written again
    // before the next pitch. Without it, the pitch and velocity would be read as another
    // controller and its value.
    if (i % 8 == 0) e.insert(e.end(), {0x00, control, 0x07, (uint8_t)(i & 0x7F), 0x00, on, next, 0x50});
    else e.insert(e.end(), {0x00, next, 0x50});
    playing = next;
  }
  // The loop ends each note at the start of the next pass, which leaves the last one to be ended
  // here.
  e.insert(e.end(), {0x78, playing, 0x00});
  e.insert(e.end(), {0x00, 0xFF, 0x2F, 0x00});
  Bytes chunk = {'M', 'T', 'r', 'k'};
  // The length counts the event bytes alone, without the eight bytes of tag and length, so it can
  // be written only once the events are complete.
  put32(chunk, (uint32_t)e.size());
  chunk.insert(chunk.end(), e.begin(), e.end());
  return chunk;
}

const Bytes &sampleFile() {
  static const Bytes file = [] {
    // The track count goes into the low byte of a two-byte field. A count above 255 would not fit
    // and needs splitting, as manyTempoFile does.
    Bytes out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, kTracks, 0x03, 0xC0};
    for (int t = 0; t < kTracks; ++t) {
      const Bytes track = trackOf(t);
      out.insert(out.end(), track.begin(), track.end());
    }
    return out;
  }();
  return file;
}

void BM_ReadBytes(benchmark::State &state) {
  const Bytes &bytes = sampleFile();
  for (auto _ : state) {
    // A fresh file for each pass, so nothing read earlier is reused; its destruction falls inside
    // the timed loop too.
    zel::midifile::MidiFile file;
    if (!zel::midifile::readMidiFile(bytes.data(), bytes.size(), &file, nullptr)) {
      state.SkipWithError("the file did not read");
      break;
    }
    benchmark::DoNotOptimize(file.tracks.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMillisecond);

// About 1 MB: 300 tracks of notes, the first also holding 30,000 tempo
// changes, read and timed in seconds (every track under the whole map).
constexpr int kTempoTracks = 300;
// Track 0 holds these and no notes: 7 bytes each, 210,000 in all. The other 299 tracks hold 400
// notes of 5 bytes, about 598,000 together.
constexpr int kTempoChanges = 30000;

const Bytes &manyTempoFile() {
  static const Bytes file = [] {
    Bytes out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, (uint8_t)(kTempoTracks >> 8), (uint8_t)kTempoTracks, 0x01, 0xE0};
    for (int t = 0; t < kTempoTracks; ++t) {
      Bytes e;
      if (t == 0) {
        for (int i = 0; i < kTempoChanges; ++i) {
          // The values climb from 400,000 to 599,000 and start over every 200 changes, so
          // neighbours always differ. All fit in the three bytes written: 400,000 goes out as 06
          // 1A 80.
          const uint32_t us = 400000 + (uint32_t)(i % 200) * 1000;
          e.insert(e.end(), {0x10, 0xFF, 0x51, 0x03, (uint8_t)(us >> 16), (uint8_t)(us >> 8), (uint8_t)us});
        }
      } else {
        const uint8_t on = (uint8_t)(0x90 | (t % 16));
        // 0x81 0x40 is a two-byte variable-length delta: 1 x 128 + 64 = 192 ticks. The 400 notes
        // thus reach tick 76,800, while the tempo changes, 16 ticks apart, run on to tick 480,000.
        for (int i = 0; i < 400; ++i) e.insert(e.end(), {0x81, 0x40, on, (uint8_t)(36 + i % 60), 0x40});
      }
      e.insert(e.end(), {0x00, 0xFF, 0x2F, 0x00});
      Bytes chunk = {'M', 'T', 'r', 'k'};
      put32(chunk, (uint32_t)e.size());
      chunk.insert(chunk.end(), e.begin(), e.end());
      out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
  }();
  return file;
}

void BM_ReadManyTempoChanges(benchmark::State &state) {
  const Bytes &bytes = manyTempoFile();
  for (auto _ : state) {
    zel::midifile::MidiFile file;
    if (!zel::midifile::readMidiFile(bytes.data(), bytes.size(), &file, nullptr)) {
      state.SkipWithError("the file did not read");
      break;
    }
    // Works on the file just read, so every pass starts again from ticks.
    zel::midifile::convertTimestampTicksToSeconds(file);
    benchmark::DoNotOptimize(file.tracks.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(BM_ReadManyTempoChanges)->Unit(benchmark::kMillisecond);

// A temporary folder holding the sample file, removed afterwards.
class OnDisk {
 public:
  OnDisk() {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
    char pattern[] = "/tmp/zel-midibench-XXXXXX";
    folder_ = std::filesystem::canonical(mkdtemp(pattern)).string();
    const Bytes &bytes = sampleFile();
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before a benchmark opens it.
    std::ofstream(path("in.mid"), std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
    obex_init();
    jmidifile_initclass();
  }
  ~OnDisk() {
    // The overload taking an error code does not throw on a file system error, as a destructor
    // must not.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string path(const char *name) const { return folder_ + "/" + name; }

 private:
  std::string folder_;
};

void BM_ReadObject(benchmark::State &state) {
  OnDisk disk;
  const std::string in = disk.path("in.mid");
  t_jmidifile *x = jmidifile_new();
  jmidifile_includemeta(x, 1);
  for (auto _ : state) {
    if (jmidifile_read(x, in.c_str(), 0) != 0) {
      state.SkipWithError("the object did not read the file");
      break;
    }
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)sampleFile().size());
  // One object is read into again and again, so this is the count after the last read, not a sum.
  state.counters["events"] = (double)jmidifile_getnumevents(x);
  object_free(x);
}
BENCHMARK(BM_ReadObject)->Unit(benchmark::kMillisecond);

void BM_WriteTypeOne(benchmark::State &state) {
  OnDisk disk;
  const std::string in = disk.path("in.mid"), out = disk.path("out.mid");
  t_jmidifile *x = jmidifile_new();
  // The read stays outside the timed loop. If it fails, SkipWithError keeps the loop from running
  // at all.
  if (jmidifile_read(x, in.c_str(), 0) != 0) state.SkipWithError("the object did not read the file");
  for (auto _ : state) {
    if (jmidifile_write(x, out.c_str(), 0, 1) != 0) {
      state.SkipWithError("the object did not write the file");
      break;
    }
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)sampleFile().size());
  object_free(x);
}
BENCHMARK(BM_WriteTypeOne)->Unit(benchmark::kMillisecond);

// The many-tempo file written back: every track retimed under the whole map.
void BM_WriteManyTempoChanges(benchmark::State &state) {
  OnDisk disk;
  const std::string in = disk.path("tempo.mid"), out = disk.path("out.mid");
  const Bytes &bytes = manyTempoFile();
  std::ofstream(in, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
  t_jmidifile *x = jmidifile_new();
  jmidifile_includemeta(x, 1);
  if (jmidifile_read(x, in.c_str(), 0) != 0) state.SkipWithError("the object did not read the file");
  for (auto _ : state) {
    if (jmidifile_write(x, out.c_str(), 0, 1) != 0) {
      state.SkipWithError("the object did not write the file");
      break;
    }
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
  object_free(x);
}
BENCHMARK(BM_WriteManyTempoChanges)->Unit(benchmark::kMillisecond);

// The anchor of the sequencer's benchmark (seq_bench.cpp): 10,000 notes
// one millisecond apart added byte by byte, then read back one by one as
// playback reads them.
constexpr int kSeqEvents = 10000;

void BM_AddAndReadEvents(benchmark::State &state) {
  obex_init();
  jmidifile_initclass();
  t_jmidifile *x = jmidifile_new();
  for (auto _ : state) {
    // Empties the object so that indices 0 to 9,999 below refer to the events of this pass.
    jmidifile_clear(x);
    for (int i = 0; i < kSeqEvents; ++i) {
      // The velocity runs from 1 to 100 and is never 0, which would turn the note-on into a note
      // end.
      const unsigned char bytes[3] = {0x90, (unsigned char)(36 + i % 60), (unsigned char)(1 + i % 100)};
      for (unsigned char b : bytes) {
        // The three bytes of a note go in one at a time, all with the same time stamp.
        const t_midifile_byte one{(double)i, b};
        jmidifile_addbyte(x, &one);
      }
    }
    t_midifile_event e{};
    long sum = 0;
    for (long i = 0; i < kSeqEvents; ++i)
      if (jmidifile_geteventatindex(x, i, &e) == 0) sum += e.data[1];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed((int64_t)state.iterations() * kSeqEvents);
  object_free(x);
}
BENCHMARK(BM_AddAndReadEvents)->Unit(benchmark::kMillisecond);

}  // namespace
