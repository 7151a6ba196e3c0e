// The MIDI file object inside the kernel: messages, time-ordered message
// sequences and Standard MIDI Files (read from and written to bytes), and
// the bodies of the "jmidifile" methods. A sequence is kept sorted by time
// wherever this layer adds to it; every size read from file bytes is checked
// against the bytes that are there before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zel/midifile.h"

namespace zel::midifile {

// Files above this size are refused before they are read: at worst (two
// bytes an event) a read holds about 48 times the file's size in events
// (its tracks, the merged sequence and the kept file).
constexpr size_t kMaxFileBytes = size_t{16} << 20;
// The largest value a variable-length quantity of a file may hold (4 bytes).
constexpr uint32_t kMaxVariableLength = 0x0FFFFFFF;
// Ticks per quarter note of every file written.
constexpr int kTicksPerQuarter = 960;

// One message with its timestamp (seconds, or ticks inside a file). Short
// messages live inside the record; longer ones in a block of their own.
class MidiMessage {
 public:
  MidiMessage() noexcept { small_[0] = 0; }
  MidiMessage(const uint8_t *bytes, size_t size, double time);
  // A status byte followed by size bytes.
  MidiMessage(uint8_t status, const uint8_t *rest, size_t size, double time);
  MidiMessage(const MidiMessage &other);
  MidiMessage(MidiMessage &&other) noexcept;
  MidiMessage &operator=(const MidiMessage &other);
  MidiMessage &operator=(MidiMessage &&other) noexcept;
  ~MidiMessage();

  // A note-off (0x80, velocity 0) for channel 1 ... 16.
  static MidiMessage noteOff(int channel, int note, double time);

  const uint8_t *data() const noexcept { return size_ > kInline ? big_ : small_; }
  size_t size() const noexcept { return size_; }

  // 1 ... 16 for a channel message, else 0.
  int channel() const noexcept;
  bool isNoteOn() const noexcept;   // velocity above 0
  bool isNoteOff() const noexcept;  // 0x80, or 0x90 with velocity 0
  int noteNumber() const noexcept { return size_ >= 2 ? data()[1] : -1; }
  // A complete meta event: 0xFF, type, length, exactly that many bytes.
  bool isMeta() const noexcept;
  int metaType() const noexcept { return isMeta() ? data()[1] : -1; }
  // The bytes after a meta event's length; false when it is none.
  bool metaData(const uint8_t **bytes, size_t *length) const noexcept;
  bool isEndOfTrack() const noexcept { return metaType() == 0x2F; }
  // Microseconds per quarter note of a tempo event with at least three data
  // bytes; 0 for anything else (a tempo of 0 sets no tempo).
  uint32_t tempoMicroseconds() const noexcept;

  double time = 0;

 private:
  static constexpr size_t kInline = 16;
  union {
    uint8_t small_[kInline];
    uint8_t *big_;
  };
  uint32_t size_ = 0;
};

// Messages in time order; events at equal times keep the order they were
// added in.
class MidiMessageSequence {
 public:
  std::vector<MidiMessage> events;

  // Inserts after every event at the same or an earlier time.
  void addEvent(MidiMessage message);
  // Adds the events of other whose times lie in [first, end), then sorts.
  void addSequence(const MidiMessageSequence &other, double first, double end);
  // Stable sort by time.
  void sort();
  // Pairs each note-on with the next note-off of its note and channel; where
  // another note-on of the note comes first, a note-off is put before it.
  void updateMatchedPairs();
  void deleteMetaEvents();
  // Appends the tempo events to dest (which the caller sorts).
  void findTempoEvents(MidiMessageSequence &dest) const;
  bool hasChannel(int channel) const;
};

// A file's tracks; timestamps are ticks until converted.
struct MidiFile {
  int16_t timeFormat = kTicksPerQuarter;
  std::vector<MidiMessageSequence> tracks;

  // Every tempo event of every track, in time order.
  MidiMessageSequence tempoEvents() const;
};

struct VariableLength {
  uint32_t value = 0;
  int bytesUsed = 0;  // 0 when the quantity is incomplete or longer than 4 bytes
};
VariableLength readVariableLength(const uint8_t *bytes, size_t size);
// Values above kMaxVariableLength cannot be written.
bool writeVariableLength(std::vector<uint8_t> &out, uint32_t value);

// Reads Standard MIDI File bytes (also inside a RIFF "RMID" wrapper) into
// tracks timed in ticks, with note pairs matched and missing note-offs
// created. False, with out untouched, for a damaged or truncated file.
bool readMidiFile(const uint8_t *bytes, size_t size, MidiFile *out, int *fileType);
// Turns tick timestamps into seconds under the file's tempo events.
void convertTimestampTicksToSeconds(MidiFile &file);
// Writes tracks timed in ticks as a file of the type at 960 ticks per
// quarter note. False when an event cannot be written: a time that is not
// finite or too large, a gap above kMaxVariableLength, over 65535 tracks.
bool writeMidiFile(const MidiFile &file, int type, std::vector<uint8_t> *out);

// The tempo of the file's first tempo event in beats per minute; false when
// that event is no three-byte tempo (or there is none).
bool ExtractFirstTempoEvent(const MidiFile &file, double *tempo);
// Seconds to ticks at 960 per quarter note under a tempo map (tempo events
// timed in seconds, 120 beats per minute before the first). Made once for
// all tracks of a file; each time is found by binary search, so many tracks
// under many tempo changes cost events times the logarithm of the changes.
class SecondsToTicks {
 public:
  explicit SecondsToTicks(const MidiMessageSequence &tempoMap);
  // Retimes the events (in order of time) and matches their note pairs.
  void convert(MidiMessageSequence &sequence) const;

 private:
  struct Change {
    double time, ticks, ticksPerSecond;
  };
  std::vector<Change> changes_;
};
// One sequence under its own tempo map.
void convertSecondsToTicks(MidiMessageSequence &sequence, const MidiMessageSequence &tempoMap);

// The native path of a MIDI file name (with a path id, or a full path text
// under path id 0); for reading the file must exist. Empty on failure.
std::string jmidifile_getmidifile(const char *name, short path, bool forReading);

}  // namespace zel::midifile

struct t_jmidifile;

// The methods' bodies (selectors as in the class).
t_jmidifile *jmidifile_new();
void jmidifile_free(t_jmidifile *x);
long jmidifile_read(t_jmidifile *x, const char *name, short path);
long jmidifile_write(t_jmidifile *x, const char *name, short path, long type);
long jmidifile_getfirsttempoevent(t_jmidifile *x, double *tempo);
long jmidifile_getnumevents(t_jmidifile *x);
long jmidifile_geteventatindex(t_jmidifile *x, long index, t_midifile_event *event);
long jmidifile_delayevents(t_jmidifile *x, double ms);
void jmidifile_scaleevents(t_jmidifile *x, double factor);
void jmidifile_clear(t_jmidifile *x);
long jmidifile_setinitialdelay(t_jmidifile *x, double ms);
long jmidifile_addbyte(t_jmidifile *x, const t_midifile_byte *byte);
void jmidifile_includemeta(t_jmidifile *x, long flag);
