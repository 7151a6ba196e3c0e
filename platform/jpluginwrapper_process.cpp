// Processing for the audio framework: blocks in place with the MIDI queues,
// the calls back into the owner and the play head read from the owner's
// transport record. Nothing here allocates once the wrapper is prepared.
#include <algorithm>
#include <cstring>

#include "platform/jpluginwrapper_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::platform::pluginhost {

int midiLength(unsigned char status) {
  if (status >= 0xF8 && status <= 0xFC) return 1;
  if (status >= 0xC0 && status <= 0xDF) return 2;
  return 3;
}

namespace {

template <typename T>
T field(const unsigned char *record, size_t offset) {
  T v;
  std::memcpy(&v, record + offset, sizeof v);
  return v;
}

template <typename Sample>
void process(t_jpluginwrapper *x, Sample **channels, long numChannels, long frames, t_lockfreequeue *in,
             t_lockfreequeue *out) {
  juce::AudioPluginInstance *p = x->instance;
  if (!p || !x->prepared || !channels || frames <= 0) return;
  // The plug-in reads and writes as many channels as its buses hold; fewer
  // from the caller would have it reach past the caller's pointers.
  const int needed = std::max(p->getTotalNumInputChannels(), p->getTotalNumOutputChannels());
  if (numChannels < needed) return;
  juce::AudioBuffer<Sample> buffer(channels, (int)numChannels, (int)frames);
  juce::MidiBuffer &midi = *x->midi;
  midi.clear();
  if (in) {
    MidiItem item;
    // A plug-in is promised events within the block.
    while (lockfreequeue_pop(in, &item) == 0)
      midi.addEvent(item.bytes, midiLength(item.bytes[0]), (int)std::clamp<long>(item.offset, 0, frames - 1));
  }
  p->processBlock(buffer, midi);
  if (out && !midi.isEmpty()) {
    t_atom_long dropped = 0;
    for (const auto m : midi) {
      MidiItem item{};
      std::memcpy(item.bytes, m.data, (size_t)std::min(m.numBytes, 3));
      item.offset = m.samplePosition;
      if (lockfreequeue_push(out, &item) != 0) ++dropped;
    }
    // The first drop posts the one report; posting may allocate, so later
    // drops only count.
    if (dropped && x->mididrops->fetch_add(dropped, std::memory_order_relaxed) == 0 && x->interface)
      x->interface->triggerAsyncUpdate();
  }
}

}  // namespace

void jpluginwrapper_perform(t_jpluginwrapper *x, float **channels, long numChannels, long frames,
                            t_lockfreequeue *in, t_lockfreequeue *out) {
  if (x->instance && x->instance->isUsingDoublePrecision()) return;
  process(x, channels, numChannels, frames, in, out);
}

void jpluginwrapper_perform64(t_jpluginwrapper *x, double **channels, long numChannels, long frames,
                              t_lockfreequeue *in, t_lockfreequeue *out) {
  if (!x->instance || !x->instance->supportsDoublePrecisionProcessing() || !x->instance->isUsingDoublePrecision())
    return;
  process(x, channels, numChannels, frames, in, out);
}

std::optional<juce::AudioPlayHead::PositionInfo> positionFromRecord(const unsigned char *r, t_atom_long sr,
                                                                    bool legacy) {
  using namespace transport;
  if (!r) return std::nullopt;
  const auto flags = field<int64_t>(r, kFlags);
  juce::AudioPlayHead::PositionInfo info;
  const double tempo = (flags & kTempoValid) ? field<double>(r, kTempo) : 120.0;
  juce::AudioPlayHead::TimeSignature sig;
  if (flags & kTimeSignatureValid) {
    sig.numerator = field<int32_t>(r, kNumerator);
    sig.denominator = field<int32_t>(r, kDenominator);
  }
  info.setTimeSignature(sig);
  info.setBpm(tempo);
  info.setEditOriginTime(0.0);
  if (flags & kPositionValid) {
    const double position = field<double>(r, kPosition);
    const double seconds = position / tempo * 60.0;
    const double barStart = position - ((double)(field<int64_t>(r, kBeat) - 1) + field<double>(r, kBeatOffset));
    info.setPpqPosition(position);
    info.setTimeInSeconds(seconds);
    info.setPpqPositionOfLastBarStart(barStart);
    info.setTimeInSamples((int64_t)((double)sr * seconds));
  }
  if (flags & kPlayingValid) info.setIsPlaying(legacy || field<int64_t>(r, kPlaying) != 0);
  return info;
}

void WrapperInterface::audioProcessorParameterChanged(juce::AudioProcessor *, int index, float value) {
  if (!owner) return;
  static t_symbol *const s = gensym("parameterchanged");
  if (method m = object_method_direct_getmethod(owner, s))
    zel::invoke<void>(m, owner, (int32_t)index, value);
}

void WrapperInterface::audioProcessorChanged(juce::AudioProcessor *, const ChangeDetails &) {
  if (owner) object_method(owner, gensym("processorchanged"));
}

juce::Optional<juce::AudioPlayHead::PositionInfo> WrapperInterface::getPosition() const {
  if (!owner) return {};
  static t_symbol *const timeupdate = gensym("timeupdate");
  void *record = nullptr;
  object_method(owner, timeupdate, &record);
  if (!record) return {};
  // One copy of the record, so a record rewritten meanwhile is never read
  // half old and half new field by field.
  unsigned char copy[transport::kSize];
  std::memcpy(copy, record, sizeof copy);
  static t_symbol *const sr = gensym("sr");
  static t_symbol *const legacy = gensym("legacytransport");
  auto info = positionFromRecord(copy, object_attr_getlong(owner, sr), object_attr_getlong(owner, legacy) != 0);
  if (!info) return {};
  return *info;
}

void WrapperInterface::handleAsyncUpdate() {
  auto *x = reinterpret_cast<t_jpluginwrapper *>(wrapper);
  if (x->dropsreported) return;
  const t_atom_long n = x->mididrops->load(std::memory_order_relaxed);
  if (n <= 0) return;
  x->dropsreported = 1;
  object_warn(wrapper, "%lld MIDI events dropped: the output queue was full", (long long)n);
}

}  // namespace zel::platform::pluginhost
