// Reads arbitrary bytes as a Standard MIDI File. Nothing may read outside
// the bytes; whatever reads must convert to seconds and back with finite
// times, and a file written from it must read back with the same events at
// the same ticks (note-offs aside: reading may add missing ones and puts
// them first at their tick; end-of-track events are written once).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/sys/midifile_internal.h"

using zel::midifile::MidiFile;
using zel::midifile::MidiMessage;
using zel::midifile::MidiMessageSequence;

namespace {

bool sameEvents(const MidiFile &a, const MidiFile &b) {
  if (a.tracks.size() != b.tracks.size()) return false;
  auto kept = [](const MidiMessage &m) { return !m.isNoteOff() && !m.isEndOfTrack(); };
  for (size_t t = 0; t < a.tracks.size(); ++t) {
    std::vector<const MidiMessage *> x, y;
    for (const MidiMessage &m : a.tracks[t].events)
      if (kept(m)) x.push_back(&m);
    for (const MidiMessage &m : b.tracks[t].events)
      if (kept(m)) y.push_back(&m);
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
      if (x[i]->time != y[i]->time || x[i]->size() != y[i]->size() ||
          std::memcmp(x[i]->data(), y[i]->data(), x[i]->size()) != 0)
        return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  MidiFile file;
  int type = -1;
  if (!zel::midifile::readMidiFile(data, size, &file, &type)) {
    if (!file.tracks.empty()) std::abort();  // a refused file gives nothing
    return 0;
  }
  if (type < 0 || type > 2) std::abort();

  std::vector<uint8_t> first;
  if (zel::midifile::writeMidiFile(file, type, &first)) {
    MidiFile again;
    std::vector<uint8_t> second;
    if (!zel::midifile::readMidiFile(first.data(), first.size(), &again, nullptr)) std::abort();
    if (!sameEvents(file, again) || !zel::midifile::writeMidiFile(again, type, &second)) std::abort();
  }

  MidiFile timed = file;
  zel::midifile::convertTimestampTicksToSeconds(timed);
  MidiMessageSequence merged;
  for (const MidiMessageSequence &track : timed.tracks) merged.addSequence(track, 0, HUGE_VAL);
  merged.updateMatchedPairs();
  double tempo = 0;
  if (zel::midifile::ExtractFirstTempoEvent(timed, &tempo) && !(tempo > 0)) std::abort();
  zel::midifile::convertSecondsToTicks(merged, timed.tempoEvents());
  for (const MidiMessage &m : merged.events)
    if (!std::isfinite(m.time)) std::abort();
  return 0;
}
