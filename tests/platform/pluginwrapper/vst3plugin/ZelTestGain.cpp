// A small VST3 plug-in for the host's tests: a gain and a choice parameter,
// two programs, a state it saves and restores, stereo or mono buses, its own
// editor, and MIDI through: each note comes back one semitone up beside the
// note itself, and every block with input events adds a marker (note 0 on
// channel 16) at sample 0.
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>

namespace {

class Editor : public juce::AudioProcessorEditor {
 public:
  // JUCE expects an editor to have its size by the end of its constructor.
  explicit Editor(juce::AudioProcessor &p) : juce::AudioProcessorEditor(p) { setSize(320, 200); }
  void paint(juce::Graphics &g) override {
    g.fillAll(juce::Colour(0xFF203040));
    g.setColour(juce::Colours::orange);
    g.fillRect(20, 20, 120, 60);
    g.setColour(juce::Colours::white);
    // In the 320 by 200 editor the text takes the strip from y = 160 down, clear of the orange
    // block, which ends at y = 80.
    g.drawText("ZelTestGain", getLocalBounds().removeFromBottom(40), juce::Justification::centred);
  }
};

class Gain : public juce::AudioProcessor {
 public:
  Gain()
      : juce::AudioProcessor(BusesProperties()
                                 .withInput("Input", juce::AudioChannelSet::stereo(), true)
                                 .withOutput("Output", juce::AudioChannelSet::stereo(), true)) {
    // The processor takes ownership of both parameters; the raw pointers are kept for direct
    // access. The default of 1.0 in a range of 0 to 2 is 0.5 to the host, which works with
    // normalised values.
    addParameter(gain = new juce::AudioParameterFloat(juce::ParameterID("gain", 1), "Gain",
                                                      juce::NormalisableRange<float>(0.0f, 2.0f), 1.0f,
                                                      juce::AudioParameterFloatAttributes().withLabel("x")));
    addParameter(mode = new juce::AudioParameterChoice(juce::ParameterID("mode", 1), "Mode",
                                                       juce::StringArray{"Clean", "Warm", "Hot"}, 0));
  }

  const juce::String getName() const override { return "ZelTestGain"; }
  bool acceptsMidi() const override { return true; }
  bool producesMidi() const override { return true; }
  double getTailLengthSeconds() const override { return 0; }
  void prepareToPlay(double, int) override {}
  void releaseResources() override {}

  // Input and output are checked separately, so mono in with stereo out is accepted. A disabled
  // main bus is neither mono nor stereo and is refused.
  bool isBusesLayoutSupported(const BusesLayout &l) const override {
    auto ok = [](const juce::AudioChannelSet &s) {
      return s == juce::AudioChannelSet::mono() || s == juce::AudioChannelSet::stereo();
    };
    return ok(l.getMainInputChannelSet()) && ok(l.getMainOutputChannelSet());
  }

  void processBlock(juce::AudioBuffer<float> &buffer, juce::MidiBuffer &midi) override {
    // Read once per block, so every channel gets the same gain even if the parameter moves
    // meanwhile.
    const float g = gain->get();
    for (int c = 0; c < buffer.getNumChannels(); ++c) buffer.applyGain(c, 0, buffer.getNumSamples(), g);
    // Leaving here is what keeps a block without events free of the marker.
    if (midi.isEmpty()) return;
    // Output is collected in a second buffer, because adding to the one being iterated would
    // disturb the loop.
    juce::MidiBuffer out;
    for (const auto m : midi) {
      const auto msg = m.getMessage();
      out.addEvent(msg, m.samplePosition);
      // 127 is the highest MIDI note, so it passes through without a companion. Note 60 at sample
      // 10 comes out as 60 and 61, both at sample 10; note-offs are raised too, so the added note
      // also ends.
      if (msg.isNoteOnOrOff() && msg.getNoteNumber() < 127) {
        auto up = msg;
        up.setNoteNumber(msg.getNoteNumber() + 1);
        out.addEvent(up, m.samplePosition);
      }
    }
    // Added last, but the buffer keeps events in time order, so the marker lands ahead of events
    // at later samples.
    out.addEvent(juce::MidiMessage::noteOn(16, 0, (juce::uint8)1), 0);
    midi.swapWith(out);
  }

  juce::AudioProcessorEditor *createEditor() override { return new Editor(*this); }
  bool hasEditor() const override { return true; }

  int getNumPrograms() override { return 2; }
  int getCurrentProgram() override { return program; }
  void setCurrentProgram(int index) override {
    if (index < 0 || index > 1) return;
    program = index;
    // The host is told a normalised value: program 0 sets gain 1.0, sent as 0.5, and program 1
    // sets 2.0, sent as 1.0. An index outside 0 to 1 has already returned, leaving program and
    // gain alone.
    gain->setValueNotifyingHost(gain->convertTo0to1(index == 0 ? 1.0f : 2.0f));
  }
  const juce::String getProgramName(int index) override { return index >= 0 && index < 2 ? names[index] : ""; }
  void changeProgramName(int index, const juce::String &name) override {
    if (index >= 0 && index < 2) names[index] = name;
  }

  // The block is overwritten, not appended to. It holds the tag with its null (18 bytes), a 4-byte
  // float and a 4-byte integer, 26 bytes in all; setStateInformation must read them in the same
  // order.
  void getStateInformation(juce::MemoryBlock &out) override {
    juce::MemoryOutputStream s(out, false);
    s.writeString("ZelTestGain state");
    s.writeFloat(gain->get());
    s.writeInt(mode->getIndex());
  }
  void setStateInformation(const void *data, int size) override {
    juce::MemoryInputStream s(data, (size_t)size, false);
    // Data that does not begin with the tag is ignored, and both parameters keep their values.
    if (s.readString() != "ZelTestGain state") return;
    *gain = s.readFloat();
    *mode = s.readInt();
  }

 private:
  juce::AudioParameterFloat *gain;
  juce::AudioParameterChoice *mode;
  int program = 0;
  juce::String names[2] = {"Init", "Loud"};
};

}  // namespace

// The entry point that JUCE's plug-in wrapper calls for each new instance; the caller owns the
// result.
juce::AudioProcessor *JUCE_CALLTYPE createPluginFilter() { return new Gain(); }
