// Standard MIDI Files: a header chunk "MThd" (type, track count, time
// division) and one "MTrk" chunk per track holding delta-timed events with
// running status, meta events (0xFF), system exclusive (0xF0) and escapes
// (0xF7). Reading trusts no size in the file: every chunk, quantity and
// event length is checked against the bytes that are there, and any damage
// refuses the whole file. Writing uses running status and ends every track
// with exactly one end-of-track event.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "kernel/sys/midifile_internal.h"

namespace zel::midifile {

namespace {

// Ticks are kept in doubles; beyond this they are no longer whole numbers.
constexpr double kMaxTick = 9007199254740992.0;  // 2^53
// Room for a track's events is made for one per this many bytes of the
// chunk (notes under running status take three).
constexpr size_t kBytesPerEventGuess = 4;
// A RIFF wrapper ("RMID") is searched this many words for the header.
constexpr int kRiffWords = 8;

uint32_t bigEndian32(const uint8_t *p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

uint16_t bigEndian16(const uint8_t *p) { return (uint16_t)(p[0] << 8 | p[1]); }

bool isChunk(const uint8_t *p, const char *id) { return std::memcmp(p, id, 4) == 0; }

// Data bytes after the status of a channel message.
int dataBytes(uint8_t status) {
  const uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// A cursor over the bytes of one chunk.
struct Reader {
  const uint8_t *p;
  size_t left;

  bool take(size_t n, const uint8_t **at) {
    if (n > left) return false;
    *at = p;
    p += n;
    left -= n;
    return true;
  }
  bool quantity(uint32_t *value) {
    const VariableLength v = readVariableLength(p, left);
    if (!v.bytesUsed) return false;
    p += v.bytesUsed;
    left -= (size_t)v.bytesUsed;
    *value = v.value;
    return true;
  }
};

// ---- Reading

// One event at the reader (after its delta time); false for a damaged one.
bool readEvent(Reader &in, uint8_t &running, double tick, MidiMessageSequence &track) {
  const uint8_t first = *in.p;
  const uint8_t *start = in.p;
  const uint8_t *skip = nullptr;
  uint32_t length = 0;
  if (first == 0xFF) {
    // Kept as in the file: 0xFF, type, length, data.
    if (!in.take(2, &skip) || !in.quantity(&length) || !in.take(length, &skip)) return false;
    track.events.emplace_back(start, (size_t)(in.p - start), tick);
    return true;
  }
  if (first == 0xF0 || first == 0xF7) {
    // Kept as status and data, without the length.
    const uint8_t *data = nullptr;
    if (!in.take(1, &skip) || !in.quantity(&length) || !in.take(length, &data)) return false;
    track.events.emplace_back(first, data, (size_t)length, tick);
    return true;
  }
  if (first > 0xF0) return false;  // system common and real-time bytes have no place in a file
  uint8_t status = running;
  if (first >= 0x80) {
    status = first;
    in.take(1, &skip);
  }
  if (status < 0x80) return false;  // data without any status
  const uint8_t *data = nullptr;
  const int count = dataBytes(status);
  if (!in.take((size_t)count, &data)) return false;
  for (int i = 0; i < count; ++i)
    if (data[i] >= 0x80) return false;  // a status where data belongs: a cut message
  const uint8_t bytes[3] = {status, data[0], count > 1 ? data[1] : (uint8_t)0};
  track.events.emplace_back(bytes, (size_t)count + 1, tick);
  running = status;
  return true;
}

// Note-offs lead each instant, so a note that ends where another starts is
// closed before the new one opens.
void orderNoteOffsFirst(MidiMessageSequence &track) {
  const auto before = [](const MidiMessage &a, const MidiMessage &b) {
    if (a.time != b.time) return a.time < b.time;
    return a.isNoteOff() && !b.isNoteOff();
  };
  if (!std::is_sorted(track.events.begin(), track.events.end(), before))
    std::stable_sort(track.events.begin(), track.events.end(), before);
}

bool readTrack(const uint8_t *bytes, size_t size, MidiMessageSequence &track) {
  Reader in{bytes, size};
  uint8_t running = 0;
  double tick = 0;
  track.events.reserve(size / kBytesPerEventGuess);
  while (in.left > 0) {
    uint32_t delta = 0;
    if (!in.quantity(&delta) || in.left == 0) return false;
    tick += delta;
    if (!readEvent(in, running, tick, track)) return false;
  }
  orderNoteOffsFirst(track);
  track.updateMatchedPairs();
  return true;
}

struct Header {
  int type = 0;
  int tracks = 0;
  int16_t timeFormat = 0;
};

// The header chunk; in points past it afterwards.
bool readHeader(Reader &in, Header &header) {
  const uint8_t *id = nullptr;
  if (!in.take(4, &id)) return false;
  if (isChunk(id, "RIFF")) {
    bool found = false;
    for (int i = 0; i < kRiffWords && !found; ++i) {
      if (!in.take(4, &id)) return false;
      found = isChunk(id, "MThd");
    }
    if (!found) return false;
  } else if (!isChunk(id, "MThd")) {
    return false;
  }
  const uint8_t *at = nullptr;
  if (!in.take(4, &at)) return false;
  const uint32_t length = bigEndian32(at);
  if (length < 6 || !in.take(length, &at)) return false;
  header.type = bigEndian16(at);
  header.tracks = bigEndian16(at + 2);
  header.timeFormat = (int16_t)bigEndian16(at + 4);
  if (header.type > 2 || (header.type == 0 && header.tracks != 1)) return false;
  // A division of no ticks gives no time at all.
  if (header.timeFormat >= 0 ? header.timeFormat == 0 : (header.timeFormat & 0xFF) == 0) return false;
  return true;
}

// Seconds of ticks under the tempo events, merged once for all tracks: each
// tempo event applies to the ticks after it. A tick is converted from the
// last change before it, found by binary search, so many tracks under many
// tempo changes cost events times the logarithm of the changes.
class TickClock {
 public:
  TickClock(const MidiMessageSequence &tempos, int timeFormat)
      : timeFormat_(timeFormat), tickLength_(timeFormat > 0 ? 1.0 / timeFormat : 0) {
    if (timeFormat_ < 0) return;
    double secondsPerTick = 0.5 * tickLength_, seconds = 0, last = 0;
    changes_.reserve(tempos.events.size());
    for (const MidiMessage &m : tempos.events) {
      seconds += (m.time - last) * secondsPerTick;
      last = m.time;
      if (const uint32_t us = m.tempoMicroseconds()) secondsPerTick = tickLength_ * us / 1000000.0;
      changes_.push_back({m.time, seconds, secondsPerTick});
    }
    first_ = 0.5 * tickLength_;
  }

  double seconds(double tick) const {
    if (timeFormat_ < 0) return tick / (-(timeFormat_ >> 8) * (timeFormat_ & 0xFF));
    // The first change at or after the tick; the one before it applies.
    auto after = std::lower_bound(changes_.begin(), changes_.end(), tick,
                                  [](const Change &c, double t) { return c.tick < t; });
    if (after == changes_.begin()) return tick * first_;
    const Change &c = *(after - 1);
    return c.seconds + (tick - c.tick) * c.secondsPerTick;
  }

 private:
  struct Change {
    double tick, seconds, secondsPerTick;
  };
  const int timeFormat_;
  const double tickLength_;
  double first_ = 0;
  std::vector<Change> changes_;
};

// ---- Writing

void put32(std::vector<uint8_t> &out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back((uint8_t)(v >> shift));
}

void put16(std::vector<uint8_t> &out, uint16_t v) {
  out.push_back((uint8_t)(v >> 8));
  out.push_back((uint8_t)v);
}

bool isWholeChannelMessage(const MidiMessage &m) {
  const uint8_t *d = m.data();
  if (m.channel() == 0 || m.size() != (size_t)dataBytes(d[0]) + 1) return false;
  for (size_t i = 1; i < m.size(); ++i)
    if (d[i] >= 0x80) return false;
  return true;
}

// Status byte, length and the rest of the message.
bool putWithLength(std::vector<uint8_t> &out, uint8_t status, const uint8_t *bytes, size_t size) {
  if (size > kMaxVariableLength) return false;
  out.push_back(status);
  writeVariableLength(out, (uint32_t)size);
  out.insert(out.end(), bytes, bytes + size);
  return true;
}

// The event's bytes; running status is used and kept up to date. Whatever
// is no file event of its own (a system message, a damaged message) goes
// out as an escape, so the file stays readable.
bool putEvent(std::vector<uint8_t> &out, const MidiMessage &m, uint8_t &running) {
  const uint8_t *d = m.data();
  if (isWholeChannelMessage(m)) {
    if (d[0] != running) out.push_back(d[0]);
    out.insert(out.end(), d + 1, d + m.size());
    running = d[0];
    return true;
  }
  running = 0;
  if (m.isMeta()) {
    out.insert(out.end(), d, d + m.size());
    return true;
  }
  if (m.size() && (d[0] == 0xF0 || d[0] == 0xF7)) return putWithLength(out, d[0], d + 1, m.size() - 1);
  return putWithLength(out, 0xF7, d, m.size());
}

// The tick of an event, or -1 when it cannot be written.
double tickOf(const MidiMessage &m) {
  if (!std::isfinite(m.time) || m.time >= kMaxTick) return -1;
  return std::max(0.0, std::round(m.time));
}

bool writeTrack(std::vector<uint8_t> &out, const MidiMessageSequence &track) {
  out.insert(out.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
  const size_t start = out.size();
  double written = 0, end = 0;
  uint8_t running = 0;
  for (const MidiMessage &m : track.events) {
    const double tick = tickOf(m);
    if (tick < 0) return false;
    // A track has one end, after its last event.
    if (m.isEndOfTrack()) {
      end = std::max(end, tick);
      continue;
    }
    const double delta = std::max(0.0, tick - written);
    if (delta > kMaxVariableLength) return false;
    writeVariableLength(out, (uint32_t)delta);
    written += delta;
    if (!putEvent(out, m, running)) return false;
  }
  const double delta = std::max(0.0, end - written);
  if (delta > kMaxVariableLength) return false;
  writeVariableLength(out, (uint32_t)delta);
  out.insert(out.end(), {0xFF, 0x2F, 0x00});
  const size_t length = out.size() - start;
  if (length > 0xFFFFFFFFu) return false;
  for (int i = 0; i < 4; ++i) out[start - 4 + (size_t)i] = (uint8_t)(length >> (24 - 8 * i));
  return true;
}

}  // namespace

bool readMidiFile(const uint8_t *bytes, size_t size, MidiFile *out, int *fileType) {
  if (!bytes || !out || size > kMaxFileBytes) return false;
  Reader in{bytes, size};
  Header header;
  if (!readHeader(in, header)) return false;
  MidiFile file;
  file.timeFormat = header.timeFormat;
  // Chunks of other kinds are skipped and count as no track.
  while ((int)file.tracks.size() < header.tracks) {
    const uint8_t *at = nullptr, *body = nullptr;
    if (!in.take(8, &at)) return false;
    const uint32_t length = bigEndian32(at + 4);
    if (!in.take(length, &body)) return false;
    if (!isChunk(at, "MTrk")) continue;
    file.tracks.emplace_back();
    if (!readTrack(body, length, file.tracks.back())) return false;
  }
  *out = std::move(file);
  if (fileType) *fileType = header.type;
  return true;
}

void convertTimestampTicksToSeconds(MidiFile &file) {
  const TickClock clock(file.tempoEvents(), file.timeFormat);
  for (MidiMessageSequence &track : file.tracks)
    for (MidiMessage &m : track.events) m.time = clock.seconds(m.time);
}

bool writeMidiFile(const MidiFile &file, int type, std::vector<uint8_t> *out) {
  if (!out || file.tracks.size() > 0xFFFF) return false;
  std::vector<uint8_t> bytes;
  bytes.insert(bytes.end(), {'M', 'T', 'h', 'd'});
  put32(bytes, 6);
  put16(bytes, (uint16_t)type);
  put16(bytes, (uint16_t)file.tracks.size());
  put16(bytes, (uint16_t)kTicksPerQuarter);
  for (const MidiMessageSequence &track : file.tracks)
    if (!writeTrack(bytes, track)) return false;
  *out = std::move(bytes);
  return true;
}

bool ExtractFirstTempoEvent(const MidiFile &file, double *tempo) {
  const MidiMessageSequence tempos = file.tempoEvents();
  if (tempos.events.empty()) return false;
  const MidiMessage &first = tempos.events.front();
  const uint8_t *data = nullptr;
  size_t length = 0;
  if (!first.metaData(&data, &length) || length != 3) return false;
  const uint32_t us = first.tempoMicroseconds();
  if (!us) return false;
  *tempo = 60000000.0 / us;
  return true;
}

// Gaps that span a tempo change are split at it, so every track lands on
// the ticks the tempo track gives the same moment. A change applies to the
// times after it; one at the same time as an event applies after the event.
SecondsToTicks::SecondsToTicks(const MidiMessageSequence &tempoMap) {
  double ticks = 0, previous = 0, perSecond = 1000.0 * kTicksPerQuarter / 500.0;
  changes_.reserve(tempoMap.events.size());
  for (const MidiMessage &tempo : tempoMap.events) {
    if (tempo.time > previous) {
      ticks += (tempo.time - previous) * perSecond;
      previous = tempo.time;
    }
    if (const uint32_t us = tempo.tempoMicroseconds()) perSecond = 1000.0 * kTicksPerQuarter / (us / 1000.0);
    changes_.push_back({previous, ticks, perSecond});
  }
}

void SecondsToTicks::convert(MidiMessageSequence &sequence) const {
  const double before = 1000.0 * kTicksPerQuarter / 500.0;
  for (MidiMessage &m : sequence.events) {
    const double t = m.time;
    // The first change at or after the time; the one before it applies.
    auto after = std::lower_bound(changes_.begin(), changes_.end(), t,
                                  [](const Change &c, double at) { return c.time < at; });
    m.time = after == changes_.begin() ? t * before : (after - 1)->ticks + (t - (after - 1)->time) * (after - 1)->ticksPerSecond;
  }
  sequence.updateMatchedPairs();
}

void convertSecondsToTicks(MidiMessageSequence &sequence, const MidiMessageSequence &tempoMap) {
  SecondsToTicks(tempoMap).convert(sequence);
}

}  // namespace zel::midifile
