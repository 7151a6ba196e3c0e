// MIDI messages and time-ordered sequences of them, and the variable-length
// quantities of MIDI files. A message reads only the bytes it holds: a
// short or damaged message answers "no" to every question about bytes it
// lacks.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <utility>

#include "kernel/sys/midifile_internal.h"

namespace zel::midifile {

// ---- Messages

MidiMessage::MidiMessage(const uint8_t *bytes, size_t size, double t) : time(t) {
  size_ = (uint32_t)size;
  // A size of 0 never touches bytes here and leaves an empty message.
  if (size <= 3) {  // channel messages, without a call
    for (size_t i = 0; i < size; ++i) small_[i] = bytes[i];
    return;
  }
  uint8_t *to = small_;
  if (size > kInline) {
    big_ = new uint8_t[size];
    to = big_;
  }
  std::memcpy(to, bytes, size);
}

MidiMessage::MidiMessage(uint8_t status, const uint8_t *rest, size_t size, double t) : time(t) {
  uint8_t *to = small_;
  // The status counts towards the limit: 15 further bytes still fit inside the record, 16 need a
  // block of 17.
  if (size + 1 > kInline) {
    big_ = new uint8_t[size + 1];
    to = big_;
  }
  // size_ alone tells which union member is live, small_ up to 16 bytes and big_ above, so it must
  // agree with the branch taken before it.
  size_ = (uint32_t)(size + 1);
  to[0] = status;
  if (size) std::memcpy(to + 1, rest, size);
}

MidiMessage::MidiMessage(const MidiMessage &other) : time(other.time), size_(other.size_) {
  if (size_ <= kInline) {
    std::memcpy(small_, other.small_, kInline);  // one fixed-size copy
    return;
  }
  big_ = new uint8_t[size_];
  std::memcpy(big_, other.big_, size_);
}

MidiMessage::MidiMessage(MidiMessage &&other) noexcept : time(other.time), size_(other.size_) {
  std::memcpy(small_, other.small_, kInline);  // also carries a block pointer
  // An empty source no longer counts as owning a block, so its destructor leaves alone the one
  // taken over here.
  other.size_ = 0;
}

MidiMessage &MidiMessage::operator=(const MidiMessage &other) {
  // The copy is complete before this message changes, so a failed allocation leaves the old
  // contents in place.
  if (this != &other) *this = MidiMessage(other);
  return *this;
}

MidiMessage &MidiMessage::operator=(MidiMessage &&other) noexcept {
  if (this == &other) return *this;
  // This must come before size_ is overwritten, because the old size says whether there is a block
  // to free.
  if (size_ > kInline) delete[] big_;
  time = other.time;
  size_ = other.size_;
  std::memcpy(small_, other.small_, kInline);
  other.size_ = 0;
  return *this;
}

MidiMessage::~MidiMessage() {
  if (size_ > kInline) delete[] big_;
}

MidiMessage MidiMessage::noteOff(int channel, int note, double time) {
  // Channel 10, note 60 gives 0x89, 60, 0.
  const uint8_t bytes[3] = {(uint8_t)(0x80 | ((channel - 1) & 0x0F)), (uint8_t)(note & 0x7F), 0};
  return MidiMessage(bytes, 3, time);
}

int MidiMessage::channel() const noexcept {
  if (size_ == 0) return 0;
  const uint8_t status = data()[0];
  return status >= 0x80 && status < 0xF0 ? (status & 0x0F) + 1 : 0;
}

bool MidiMessage::isNoteOn() const noexcept {
  return size_ >= 3 && (data()[0] & 0xF0) == 0x90 && data()[2] != 0;
}

bool MidiMessage::isNoteOff() const noexcept {
  if (size_ < 3) return false;
  const uint8_t kind = data()[0] & 0xF0;
  return kind == 0x80 || (kind == 0x90 && data()[2] == 0);
}

bool MidiMessage::metaData(const uint8_t **bytes, size_t *length) const noexcept {
  const uint8_t *d = data();
  if (size_ < 3 || d[0] != 0xFF) return false;
  const VariableLength len = readVariableLength(d + 2, size_ - 2);
  // For FF 51 03 07 A1 20, four bytes follow the type; less one length byte that leaves 3, equal
  // to the stated length. One byte more or less and the message is no meta event.
  if (!len.bytesUsed || (size_t)len.value != size_ - 2 - (size_t)len.bytesUsed) return false;
  if (bytes) *bytes = d + 2 + len.bytesUsed;
  if (length) *length = len.value;
  return true;
}

bool MidiMessage::isMeta() const noexcept { return metaData(nullptr, nullptr); }

uint32_t MidiMessage::tempoMicroseconds() const noexcept {
  const uint8_t *bytes = nullptr;
  size_t length = 0;
  if (!metaData(&bytes, &length) || data()[1] != 0x51 || length < 3) return 0;
  // The bytes 07 A1 20 give 500000, which is 120 beats per minute.
  return (uint32_t)bytes[0] << 16 | (uint32_t)bytes[1] << 8 | bytes[2];
}

// ---- Sequences

namespace {

bool earlier(const MidiMessage &a, const MidiMessage &b) { return a.time < b.time; }

}  // namespace

void MidiMessageSequence::addEvent(MidiMessage message) {
  // The search runs from the end, so events that arrive in time order are appended without moving
  // others. It stops at an equal time, which keeps the order of adding.
  auto at = events.end();
  while (at != events.begin() && std::prev(at)->time > message.time) --at;
  events.insert(at, std::move(message));
}

void MidiMessageSequence::addSequence(const MidiMessageSequence &other, double first, double end) {
  // The end is exclusive, so neighbouring ranges never take the same event twice.
  for (const MidiMessage &m : other.events)
    if (m.time >= first && m.time < end) events.push_back(m);
  sort();
}

void MidiMessageSequence::sort() { std::stable_sort(events.begin(), events.end(), earlier); }

// One pass with the pending note-on of every channel and note: the same
// pairs as searching forward from each note-on, without the quadratic walk.
// The list is rebuilt only when a note-off has to be put in.
void MidiMessageSequence::updateMatchedPairs() {
  std::array<bool, 16 * 128> pending{};
  std::vector<MidiMessage> out;
  bool rebuilding = false;
  for (size_t i = 0; i < events.size(); ++i) {
    MidiMessage &m = events[i];
    const int channel = m.channel();
    const bool on = m.isNoteOn();
    if (channel && (on || m.isNoteOff())) {
      // The mask keeps the index inside the table even when a damaged message holds a note byte
      // above 127.
      const int note = m.noteNumber() & 0x7F;
      // Channel 2, note 60 is entry 188. The channel test above keeps channel 0 from giving a
      // negative index.
      bool &open = pending[(size_t)(channel - 1) * 128 + (size_t)note];
      if (on && open) {
        if (!rebuilding) {
          out.reserve(events.size() + events.size() / 8);
          // Only the events before this one move; m itself must stay intact until it is pushed
          // below.
          std::move(events.begin(), events.begin() + (std::ptrdiff_t)i, std::back_inserter(out));
          rebuilding = true;
        }
        // Note-ons at 0 and 1 with one note-off at 2 become on 0, off 1, on 1, off 2.
        out.push_back(MidiMessage::noteOff(channel, note, m.time));
      }
      // A stray note-off just leaves the entry closed, and a note still open at the end gets no
      // note-off.
      open = on;
    }
    if (rebuilding) out.push_back(std::move(m));
  }
  if (rebuilding) events = std::move(out);
}

void MidiMessageSequence::deleteMetaEvents() {
  events.erase(std::remove_if(events.begin(), events.end(), [](const MidiMessage &m) { return m.isMeta(); }),
               events.end());
}

void MidiMessageSequence::findTempoEvents(MidiMessageSequence &dest) const {
  // The type alone decides, so a tempo event with too few data bytes is collected too;
  // tempoMicroseconds() answers 0 for it.
  for (const MidiMessage &m : events)
    if (m.metaType() == 0x51) dest.events.push_back(m);
}

bool MidiMessageSequence::hasChannel(int channel) const {
  return std::any_of(events.begin(), events.end(), [channel](const MidiMessage &m) { return m.channel() == channel; });
}

MidiMessageSequence MidiFile::tempoEvents() const {
  MidiMessageSequence out;
  // Tracks are appended in order and the sort is stable, so at equal times the earlier track's
  // tempo comes first.
  for (const MidiMessageSequence &track : tracks) track.findTempoEvents(out);
  out.sort();  // as adding each in turn, without the quadratic inserts
  return out;
}

// ---- Variable-length quantities

VariableLength readVariableLength(const uint8_t *bytes, size_t size) {
  uint32_t value = 0;
  for (int i = 0; i < 4 && (size_t)i < size; ++i) {
    // 0x81 0x48 gives 1 * 128 + 72 = 200, with two bytes used.
    value = value << 7 | (bytes[i] & 0x7F);
    if (bytes[i] < 0x80) return {value, i + 1};
  }
  // Reached when the bytes run out or the fourth still has its top bit set.
  return {};
}

bool writeVariableLength(std::vector<uint8_t> &out, uint32_t value) {
  if (value > kMaxVariableLength) return false;
  uint8_t groups[4];
  int count = 0;
  // Groups are collected lowest first, at least one, so that 0 still writes a byte. The limit of
  // 28 bits keeps them to four.
  do {
    groups[count++] = (uint8_t)(value & 0x7F);
    value >>= 7;
  } while (value);
  while (count > 1) out.push_back((uint8_t)(groups[--count] | 0x80));
  // The lowest group goes last, without the top bit, which ends the quantity: 200 is written as
  // 0x81 0x48.
  out.push_back(groups[0]);
  return true;
}

}  // namespace zel::midifile
