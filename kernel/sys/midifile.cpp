// The MIDI file object "jmidifile": one sequence of MIDI events timed in
// seconds, read from a Standard MIDI File (all tracks merged), shifted and
// scaled by its owner, given back by index, extended one MIDI byte at a time
// and written as a file of type 0 or 1 at 960 ticks per quarter note. A
// multi-track file read is kept, so a type 1 file writes its tracks back,
// with the events added since then sorted into them by channel.
//
// Invariant: the main sequence exists once a file was read or a byte made a
// message; the build sequence holds exactly the messages added by byte.

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <exception>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/files/path_file_internal.h"
#include "kernel/sys/midifile_internal.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/path.h"
#include "zel/path_file.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysfile.h"
#include "zel/sysmem.h"

using zel::midifile::MidiFile;
using zel::midifile::MidiMessage;
using zel::midifile::MidiMessageSequence;

struct t_jmidifile {
  t_object ob;
  MidiMessageSequence *sequence;  // main sequence; null until read or added to
  MidiFile *file;                 // kept file: only one of two or more tracks
  MidiMessageSequence *build;     // every message added by byte since "clear"
  unsigned char *bytes;           // collected bytes (a kernel block)
  uint32_t capacity;
  uint32_t count;
  unsigned char runningstatus;
  double lastbytetime;  // ms
  char insysex;
  double firsttempo;  // beats per minute; 0 when none
  char includemeta;
};

namespace {

// The byte buffer's first block; it doubles when full.
constexpr uint32_t kFirstBlock = 64;
// Name texts longer than this give no path (never a shortened name).
constexpr size_t kMaxName = 512;
constexpr double kEndOfTime = std::numeric_limits<double>::infinity();

t_class *g_class = nullptr;

// ---- Files

bool loadFile(const std::string &native, std::vector<uint8_t> &bytes) {
  short folder = 0;
  char name[MAX_PATH_CHARS];
  t_filehandle f = nullptr;
  if (path_frompathname(native.c_str(), &folder, name) != 0 || !name[0]) return false;
  if (path_opensysfile(name, folder, &f, 1) != 0 || !f) return false;
  uint64_t size = 0;
  bool ok = sysfile_geteof_64(f, &size) == 0 && size <= zel::midifile::kMaxFileBytes;
  if (ok) {
    bytes.resize((size_t)size);
    auto count = (t_ptr_size)size;
    ok = (size == 0 || sysfile_read(f, &count, bytes.data()) == 0) && count == (t_ptr_size)size;
  }
  sysfile_close(f);
  return ok;
}

// Written beside the target and renamed over it, so a failed write leaves
// the old file as it was.
bool saveFile(const std::string &native, const std::vector<uint8_t> &bytes) {
  zel::files::Replacement file;
  if (file.open(native.c_str(), 0) != 0) return false;
  auto count = (t_ptr_size)bytes.size();
  if (sysfile_write(file.file(), &count, bytes.data()) != 0 || count != (t_ptr_size)bytes.size()) return false;
  return file.commit() == 0;
}

bool allFinite(const MidiMessageSequence *s) {
  if (!s) return true;
  for (const MidiMessage &m : s->events)
    if (!std::isfinite(m.time)) return false;
  return true;
}

// ---- Writing

void convertCopy(const MidiMessageSequence &source, const zel::midifile::SecondsToTicks &ticks,
                 MidiMessageSequence &out) {
  out = source;
  ticks.convert(out);
}

// Type 1: the kept file's tracks, then the added events: meta and system
// events into the first track, channel messages into the first kept track
// that already has their channel, else a track of their own.
MidiFile typeOneTracks(const MidiFile *kept, const MidiMessageSequence *build) {
  MidiFile out;
  MidiMessageSequence tempoMap;
  if (kept) tempoMap = kept->tempoEvents();
  const size_t sources = kept ? kept->tracks.size() : 0;
  out.tracks.resize(sources);
  if (sources) {
    const zel::midifile::SecondsToTicks ticks(tempoMap);
    for (size_t i = 0; i < sources; ++i) convertCopy(kept->tracks[i], ticks, out.tracks[i]);
  }
  if (!build) return out;
  build->findTempoEvents(tempoMap);
  tempoMap.sort();
  MidiMessageSequence added;
  convertCopy(*build, zel::midifile::SecondsToTicks(tempoMap), added);
  std::vector<MidiMessageSequence> byChannel(17);
  for (MidiMessage &m : added.events) byChannel[(size_t)m.channel()].events.push_back(std::move(m));
  for (int channel = 0; channel <= 16; ++channel) {
    const MidiMessageSequence &part = byChannel[(size_t)channel];
    if (part.events.empty()) continue;
    size_t into = out.tracks.size();
    if (channel == 0) {
      into = out.tracks.empty() ? into : 0;
    } else {
      for (size_t i = 0; i < sources; ++i)
        if (out.tracks[i].hasChannel(channel)) {
          into = i;
          break;
        }
    }
    if (into == out.tracks.size()) out.tracks.emplace_back();
    out.tracks[into].addSequence(part, -kEndOfTime, kEndOfTime);
  }
  return out;
}

MidiFile typeZeroTrack(const MidiMessageSequence &main) {
  MidiMessageSequence tempoMap;
  main.findTempoEvents(tempoMap);
  tempoMap.sort();
  MidiFile out;
  out.tracks.resize(1);
  convertCopy(main, zel::midifile::SecondsToTicks(tempoMap), out.tracks[0]);
  return out;
}

// ---- Collecting bytes

// Bytes of a whole message of the status, the status counted; 0 for the
// statuses that take whatever was collected.
uint32_t messageLength(unsigned char status) {
  switch (status >> 4) {
    case 0x8: case 0x9: case 0xA: case 0xB: case 0xE: return 3;
    case 0xC: case 0xD: return 2;
    default: break;
  }
  if (status == 0xF1 || status == 0xF3) return 2;
  if (status == 0xF2) return 3;
  return 0;
}

// A message from collected bytes as a MIDI stream gives it: the first byte,
// or else the running status, is its status. used gets the bytes taken from
// the buffer (the running status is not among them).
MidiMessage messageFromBytes(const unsigned char *bytes, uint32_t count, unsigned char running, double time,
                             uint32_t *used) {
  unsigned char status = running;
  uint32_t at = 0;
  if (bytes[0] >= 0x80) {
    status = bytes[0];
    at = 1;
  }
  std::vector<uint8_t> out{status};
  if (status == 0xF0) {
    // Up to the end byte, or to any other status byte, which ends it too.
    for (; at < count; ++at) {
      if (bytes[at] >= 0x80 && bytes[at] != 0xF7) break;
      out.push_back(bytes[at]);
      if (bytes[at] == 0xF7) {
        ++at;
        break;
      }
    }
  } else if (const uint32_t length = messageLength(status)) {
    for (uint32_t i = 1; i < length; ++i) out.push_back(at < count ? bytes[at++] : 0);
  } else if (status == 0xFF && at < count) {
    // A meta event's type, length and data, as far as they were collected.
    const zel::midifile::VariableLength len = zel::midifile::readVariableLength(bytes + at + 1, count - at - 1);
    const uint64_t whole = 1 + (uint64_t)len.bytesUsed + len.value;
    for (uint64_t i = 0; i < whole && at < count; ++i) out.push_back(bytes[at++]);
  }
  *used = at;
  return MidiMessage(out.data(), out.size(), time);
}

// Room for one more byte: false when the buffer cannot grow.
bool roomForByte(t_jmidifile *x) {
  if (x->bytes && x->count + 1 < x->capacity) return true;
  const uint64_t wanted = x->bytes ? (uint64_t)x->capacity * 2 : kFirstBlock;
  if (wanted > std::numeric_limits<uint32_t>::max()) return false;
  auto *grown = static_cast<unsigned char *>(x->bytes ? sysmem_resizeptr(x->bytes, (t_ptr_uint)wanted)
                                                      : sysmem_newptr((t_ptr_size)wanted));
  if (!grown) return false;
  x->bytes = grown;
  x->capacity = (uint32_t)wanted;
  return true;
}

// The status rules of a byte before it is collected.
void takeStatus(t_jmidifile *x, unsigned char byte) {
  if (byte == 0xF0) {
    x->runningstatus = 0xF0;
    x->insysex = 1;
  } else if (!x->insysex && byte >= 0x80) {
    x->runningstatus = byte;
    if (x->count) post("jmidifile_addbytes: status byte should be first");
  }
  if (byte == 0xF7) {
    if (!x->insysex) post("jmidifile_addbytes: end sysex without start");
    x->insysex = 0;
  }
}

void addMessage(t_jmidifile *x, const MidiMessage &m) {
  std::unique_ptr<MidiMessageSequence> sequence, build;
  if (!x->sequence) sequence = std::make_unique<MidiMessageSequence>();
  if (!x->build) build = std::make_unique<MidiMessageSequence>();
  MidiMessageSequence &toSequence = x->sequence ? *x->sequence : *sequence;
  MidiMessageSequence &toBuild = x->build ? *x->build : *build;
  toSequence.addEvent(m);
  toBuild.addEvent(m);
  if (sequence) x->sequence = sequence.release();
  if (build) x->build = build.release();
}

void freeContents(t_jmidifile *x) {
  delete x->sequence;
  delete x->build;
  delete x->file;
  x->sequence = x->build = nullptr;
  x->file = nullptr;
}

// All tracks in one sequence: what sorting them together gives (earlier
// tracks first at equal times), taken head by head since each is in order.
MidiMessageSequence mergedTracks(MidiFile &file) {
  const bool keeping = file.tracks.size() >= 2;
  size_t total = 0;
  for (const MidiMessageSequence &track : file.tracks) total += track.events.size();
  MidiMessageSequence out;
  out.events.reserve(total);
  // Heads as (time, track); the heap's top is the earliest, lowest track.
  using Head = std::pair<double, size_t>;
  std::priority_queue<Head, std::vector<Head>, std::greater<Head>> heads;
  std::vector<size_t> next(file.tracks.size(), 0);
  for (size_t t = 0; t < file.tracks.size(); ++t)
    if (!file.tracks[t].events.empty()) heads.push({file.tracks[t].events[0].time, t});
  while (!heads.empty()) {
    const size_t t = heads.top().second;
    heads.pop();
    std::vector<MidiMessage> &events = file.tracks[t].events;
    MidiMessage &m = events[next[t]++];
    if (keeping)
      out.events.push_back(m);
    else
      out.events.push_back(std::move(m));
    if (next[t] < events.size()) heads.push({events[next[t]].time, t});
  }
  return out;
}

void *newObject() { return jmidifile_new(); }

}  // namespace

namespace zel::midifile {

std::string jmidifile_getmidifile(const char *name, short path, bool forReading) {
  if (!name || std::strlen(name) > kMaxName) return {};
  char file[MAX_PATH_CHARS];
  short folder = path;
  if (path != 0 || path_frompotentialpathname(name, &folder, file) != 0) {
    folder = path;
    std::strcpy(file, name);
  }
  short full = 0;
  if (folder == 0 && path_namehasseparators(file, &full)) return {};
  char text[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
  if (path_topotentialname(folder, file, text, forReading ? 1 : 0) != 0) return {};
  if (path_nameconform(text, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) != 0) return {};
  return native;
}

}  // namespace zel::midifile

t_jmidifile *jmidifile_new() {
  jmidifile_initclass();
  // object_alloc zeroes the record: no sequence, no file, nothing read.
  return static_cast<t_jmidifile *>(object_alloc(g_class));
}

void jmidifile_free(t_jmidifile *x) {
  if (!x) return;
  freeContents(x);
  if (x->bytes) sysmem_freeptr(x->bytes);
  x->bytes = nullptr;
}

long jmidifile_read(t_jmidifile *x, const char *name, short path) {
  if (!x || !name || !*name) return -1;
  try {
    const std::string native = zel::midifile::jmidifile_getmidifile(name, path, true);
    std::vector<uint8_t> bytes;
    if (native.empty() || !loadFile(native, bytes)) return -1;
    auto file = std::make_unique<MidiFile>();
    if (!zel::midifile::readMidiFile(bytes.data(), bytes.size(), file.get(), nullptr)) return -1;
    bytes = {};
    zel::midifile::convertTimestampTicksToSeconds(*file);
    double tempo = 0;
    const bool hasTempo = zel::midifile::ExtractFirstTempoEvent(*file, &tempo);
    auto merged = std::make_unique<MidiMessageSequence>(mergedTracks(*file));
    if (!x->includemeta) merged->deleteMetaEvents();
    merged->updateMatchedPairs();
    if (file->tracks.size() < 2) file.reset();
    delete x->sequence;
    x->sequence = merged.release();
    if (x->includemeta) x->firsttempo = hasTempo ? tempo : 0;
    delete x->file;
    x->file = file.release();
    return 0;
  } catch (const std::exception &) {
    return -1;
  }
}

long jmidifile_write(t_jmidifile *x, const char *name, short path, long type) {
  if (!x || !name || !*name || !x->sequence) return -1;
  // Times that are no numbers have no place in a file.
  if (!allFinite(x->sequence) || !allFinite(x->build)) return -1;
  if (x->file)
    for (const MidiMessageSequence &track : x->file->tracks)
      if (!allFinite(&track)) return -1;
  try {
    const std::string native = zel::midifile::jmidifile_getmidifile(name, path, false);
    if (native.empty()) return -1;
    const int fileType = type ? 1 : 0;
    const MidiFile out = fileType ? typeOneTracks(x->file, x->build) : typeZeroTrack(*x->sequence);
    std::vector<uint8_t> bytes;
    if (!zel::midifile::writeMidiFile(out, fileType, &bytes)) return -1;
    return saveFile(native, bytes) ? 0 : -1;
  } catch (const std::exception &) {
    return -1;
  }
}

long jmidifile_getfirsttempoevent(t_jmidifile *x, double *tempo) {
  if (!x) return -1;
  if (tempo) *tempo = x->firsttempo;
  return x->firsttempo == 0 ? -1 : 0;
}

long jmidifile_getnumevents(t_jmidifile *x) {
  return x && x->sequence ? (long)x->sequence->events.size() : 0;
}

long jmidifile_geteventatindex(t_jmidifile *x, long index, t_midifile_event *event) {
  if (!x || !event || !x->sequence || index < 0 || (size_t)index >= x->sequence->events.size()) return -1;
  const MidiMessage &m = x->sequence->events[(size_t)index];
  event->time = m.time * 1000.0;
  event->size = (int64_t)m.size();
  event->data = m.data();
  return 0;
}

long jmidifile_delayevents(t_jmidifile *x, double ms) {
  if (!x || ms == 0 || !x->sequence) return -1;
  std::vector<MidiMessage> &events = x->sequence->events;
  const double shift = ms / 1000.0;
  if (events.empty()) return 0;
  if (events.front().time + shift < 0) return -1;
  for (MidiMessage &m : events) m.time += shift;
  return 0;
}

void jmidifile_scaleevents(t_jmidifile *x, double factor) {
  if (!x || !x->sequence) return;
  for (MidiMessage &m : x->sequence->events) m.time *= factor;
}

void jmidifile_clear(t_jmidifile *x) {
  if (!x) return;
  if (x->sequence) x->sequence->events.clear();
  if (x->build) x->build->events.clear();
  delete x->file;
  x->file = nullptr;
}

long jmidifile_setinitialdelay(t_jmidifile *x, double ms) {
  if (!x || ms < 0 || !x->sequence) return -1;
  std::vector<MidiMessage> &events = x->sequence->events;
  if (events.empty()) return 0;
  const double shift = ms / 1000.0 - events.front().time;
  if (shift != 0)
    for (MidiMessage &m : events) m.time += shift;
  return 0;
}

long jmidifile_addbyte(t_jmidifile *x, const t_midifile_byte *b) {
  if (!x || !b || !roomForByte(x)) return 0;
  const unsigned char byte = b->byte;
  takeStatus(x, byte);
  x->bytes[x->count++] = byte;
  x->lastbytetime = b->time;
  if (x->insysex) return 0;
  const unsigned char status = x->runningstatus;
  if (status < 0x80) {
    post("unknown status byte %d\n", status >> 4);
    x->count = 0;  // bytes before any status belong to no message
    return 0;
  }
  uint32_t needed = messageLength(status);
  if (needed && x->bytes[0] < 0x80) --needed;  // running status: the status is implied
  if (x->count < needed) return 0;
  try {
    uint32_t used = 0;
    const MidiMessage m = messageFromBytes(x->bytes, x->count, status, b->time / 1000.0, &used);
    if (used > x->count) return 0;
    if (used < x->count)
      post("jmidifile_addbytes: only used %d bytes from %d. MIDI stream probably corrupt.\n", (int)used, (int)x->count);
    addMessage(x, m);
    x->count = 0;
    return (long)used;
  } catch (const std::exception &) {
    return 0;
  }
}

void jmidifile_includemeta(t_jmidifile *x, long flag) {
  if (x) x->includemeta = flag != 0;
}

extern "C" void jmidifile_initclass(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    using zel::asMethod;
    t_class *c = class_new("jmidifile", asMethod(newObject), asMethod(jmidifile_free), sizeof(t_jmidifile),
                           nullptr, 0);
    if (!c) return;
    const std::pair<const char *, method> direct[] = {
        {"read", asMethod(jmidifile_read)},
        {"write", asMethod(jmidifile_write)},
        {"getfirsttempoevent", asMethod(jmidifile_getfirsttempoevent)},
        {"getnumevents", asMethod(jmidifile_getnumevents)},
        {"getevent", asMethod(jmidifile_geteventatindex)},
        {"clear", asMethod(jmidifile_clear)},
        {"addbyte", asMethod(jmidifile_addbyte)},
        {"includemeta", asMethod(jmidifile_includemeta)},
    };
    for (const auto &[name, m] : direct) class_addmethod(c, m, name, atomtype_cant, 0);
    class_addmethod(c, asMethod(jmidifile_delayevents), "delayevents", atomtype_float, 0);
    class_addmethod(c, asMethod(jmidifile_scaleevents), "scaleevents", atomtype_float, 0);
    class_addmethod(c, asMethod(jmidifile_setinitialdelay), "setinitialdelay", atomtype_float, 0);
    class_register(ps_nobox, c);
    g_class = c;
  });
}
