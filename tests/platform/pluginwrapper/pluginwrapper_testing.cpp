/*
 * Builds the world that the plug-in wrapper tests run in and records what a hosted plug-in is
 * given. SetUpTestSuite starts the kernel and GUI, then registers the owner class and the
 * in-process format, and SetUp makes a fresh owner whose parameter changes land in the fixture. A
 * wrapper made by make() loads its plug-in through the format, and each Instance writes the MIDI
 * and play position it receives into the one record behind seen(). Tests read that record, which
 * SetUp clears; TearDown frees the wrappers before the owner they were given.
 */
#include "tests/platform/pluginwrapper/pluginwrapper_testing.h"

#include <cstring>

#include "tests/support/scratch_kernel.h"
#include "tests/support/ui_support.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::test::pluginhost {

// One record for the whole process. SetUp resets it by assignment, so a reference held from an
// earlier call stays valid but shows the new contents.
Seen &seen() {
  static Seen s;
  return s;
}

std::string vst3Bundle() { return ZEL_TEST_VST3_BUNDLE; }

// The path id is looked up on the first call and kept, so that call must come after the kernel has
// started.
short vst3Folder() {
  static short folder = [] {
    short p = 0;
    char name[MAX_FILENAME_CHARS] = "";
    const std::string parent = juce::File(ZEL_TEST_VST3_BUNDLE).getParentDirectory().getFullPathName().toStdString();
    path_frompathname((parent + "/").c_str(), &p, name);
    return p;
  }();
  return folder;
}

namespace {

// ---- the owner

t_class *s_ownerClass = nullptr;

void *owner_new() { return object_alloc(s_ownerClass); }
void owner_timeupdate(t_testowner *o, void **record) {
  if (record) *record = o->record;
}
// The pointer is filled in by SetUp after the object exists, so the check covers a change reported
// before then.
void owner_parameterchanged(t_testowner *o, int32_t index, float value) {
  if (o->changes) o->changes->emplace_back(index, value);
}
void owner_processorchanged(t_testowner *o) { ++o->processorchanges; }

// The static is set last and doubles as the "already registered" mark, so repeated calls do
// nothing. owner_new allocates from it, so no owner can be made before this has run.
void ownerClass() {
  if (s_ownerClass) return;
  t_class *c = class_new("zeltestpluginowner", asMethod(owner_new), nullptr, sizeof(t_testowner), nullptr, 0, 0);
  class_addmethod(c, asMethod(owner_timeupdate), "timeupdate", atomtype_cant, 0);
  class_addmethod(c, asMethod(owner_parameterchanged), "parameterchanged", atomtype_cant, 0);
  class_addmethod(c, asMethod(owner_processorchanged), "processorchanged", atomtype_cant, 0);
  // Both attributes map straight onto struct fields, so a test changes what a wrapper reads by
  // assigning the field.
  class_addattr(c, attr_offset_new("sr", ps_long, 0, nullptr, nullptr, offsetof(t_testowner, sr)));
  class_addattr(c, attr_offset_new("legacytransport", ps_long, 0, nullptr, nullptr,
                                   offsetof(t_testowner, legacytransport)));
  class_register(ps_nobox, c);
  s_ownerClass = c;
}

// ---- the in-process format

class Param : public juce::AudioPluginInstance::HostedParameter {
 public:
  // The start value is kept apart from the current one, so getDefaultValue still gives it after
  // setValue.
  Param(juce::String name, float value) : name(std::move(name)), value(value), initial(value) {}
  juce::String getParameterID() const override { return name; }
  float getValue() const override { return value; }
  void setValue(float v) override { value = v; }
  float getDefaultValue() const override { return initial; }
  juce::String getName(int max) const override { return name.substring(0, max); }
  juce::String getLabel() const override { return {}; }
  float getValueForText(const juce::String &t) const override { return t.getFloatValue(); }

  juce::String name;
  float value, initial;
};

class Instance : public juce::AudioPluginInstance {
 public:
  // The type id picks the bus layout: 22 gets a stereo output and no input, other ids get stereo
  // in and out. This must be settled here because the base class takes its buses at construction.
  explicit Instance(const juce::PluginDescription &d)
      : juce::AudioPluginInstance(d.deprecatedUid == 22
                                      ? BusesProperties().withOutput("Out", juce::AudioChannelSet::stereo(), true)
                                      : BusesProperties()
                                            .withInput("In", juce::AudioChannelSet::stereo(), true)
                                            .withOutput("Out", juce::AudioChannelSet::stereo(), true)),
        desc(d) {
    // The raw pointer is taken before ownership moves to the processor. It stays usable as long as
    // the instance keeps its parameters, and run() reads the gain through it.
    auto p = std::make_unique<Param>("Level", 1.0f);
    level = p.get();
    addHostedParameter(std::move(p));
    // A name whose 1,024th byte falls inside a two-byte character.
    if (d.deprecatedUid == 22)
      addHostedParameter(std::make_unique<Param>(
          juce::String::repeatedString("a", 1023) + juce::String::fromUTF8("\xC3\xA9") + "tail", 0.0f));
  }
  // The count lives outside the instance, so a test can check it once the instance is gone.
  ~Instance() override { ++seen().deleted; }

  void fillInPluginDescription(juce::PluginDescription &d) const override { d = desc; }
  const juce::String getName() const override { return desc.name; }
  void prepareToPlay(double, int) override {}
  void releaseResources() override { ++seen().released; }
  bool supportsDoublePrecisionProcessing() const override { return desc.deprecatedUid == 11; }
  void processBlock(juce::AudioBuffer<float> &b, juce::MidiBuffer &m) override { run(b, m); }
  void processBlock(juce::AudioBuffer<double> &b, juce::MidiBuffer &m) override { run(b, m); }
  // Type 11 starts with one parameter and gains "Extra" on the first call; a second call finds two
  // and adds nothing. Type 22 already has two, so its list does not grow.
  void refreshParameterList() override {
    if (getParameters().size() < 2) addHostedParameter(std::make_unique<Param>("Extra", 0.0f));
  }
  double getTailLengthSeconds() const override { return 0; }
  bool acceptsMidi() const override { return true; }
  bool producesMidi() const override { return true; }
  juce::AudioProcessorEditor *createEditor() override { return nullptr; }
  bool hasEditor() const override { return false; }
  int getNumPrograms() override { return 1; }
  int getCurrentProgram() override { return 0; }
  void setCurrentProgram(int) override {}
  const juce::String getProgramName(int) override { return "Only"; }
  void changeProgramName(int, const juce::String &) override {}
  void getStateInformation(juce::MemoryBlock &out) override { out.replaceAll(state.getData(), state.getSize()); }
  // The bytes are kept as given, without parsing, so a later getStateInformation returns exactly
  // what was set.
  void setStateInformation(const void *d, int n) override { state.replaceAll(d, (size_t)n); }

  // Extra events added to each block's output.
  static inline int extraEvents = 0;

 private:
  template <typename T>
  void run(juce::AudioBuffer<T> &b, juce::MidiBuffer &m) {
    for (int c = 0; c < b.getNumChannels(); ++c) b.applyGain(c, 0, b.getNumSamples(), (T)level->value);
    // The bytes are copied because the event data belongs to the buffer. This happens before the
    // extra events go in, so the record holds just the input.
    for (const auto e : m) seen().midi.push_back({std::vector<unsigned char>(e.data, e.data + e.numBytes),
                                                   e.samplePosition});
    // With n = 3 this adds notes 40, 41 and 42 on channel 2, each with velocity 9 at sample 5. The
    // sample is fixed, whatever the block's length.
    for (int i = 0; i < extraEvents; ++i) m.addEvent(juce::MidiMessage::noteOn(2, 40 + i, (juce::uint8)9), 5);
    if (auto *head = getPlayHead()) {
      // Set even if the play head has no position to give, so a test can tell "asked and got
      // nothing" from "no play head".
      seen().askedPosition = true;
      auto p = head->getPosition();
      seen().position = p ? std::optional<juce::AudioPlayHead::PositionInfo>(*p) : std::nullopt;
    }
  }

  juce::PluginDescription desc;
  Param *level;
  // Seven characters, without the terminating null.
  juce::MemoryBlock state{"initial", 7};
};

class Format : public juce::AudioPluginFormat {
 public:
  juce::String getName() const override { return "ZelTest"; }
  bool canScanForPlugins() const override { return false; }
  bool isTrivialToScan() const override { return true; }
  void findAllTypesForFile(juce::OwnedArray<juce::PluginDescription> &out, const juce::String &file) override {
    // A wrong suffix or a missing file leaves the list empty. The suffix comparison is
    // case-sensitive.
    if (!fileMightContainThisPluginType(file) || !juce::File(file).existsAsFile()) return;
    // One file yields two descriptions with the same path, so the id or name is what tells them
    // apart. Just 22 is marked as an instrument.
    for (auto [name, id] : {std::pair<const char *, int>{"First", 11}, {"Second", 22}}) {
      auto *d = out.add(new juce::PluginDescription());
      d->name = d->descriptiveName = name;
      d->pluginFormatName = getName();
      d->fileOrIdentifier = file;
      d->deprecatedUid = d->uniqueId = id;
      d->isInstrument = id == 22;
      d->lastFileModTime = juce::File(file).getLastModificationTime();
    }
  }
  bool fileMightContainThisPluginType(const juce::String &file) override { return file.endsWith(".zeltest"); }
  juce::String getNameOfPluginFromIdentifier(const juce::String &id) override { return id; }
  bool pluginNeedsRescanning(const juce::PluginDescription &) override { return false; }
  bool doesPluginStillExist(const juce::PluginDescription &d) override {
    return juce::File(d.fileOrIdentifier).exists();
  }
  juce::StringArray searchPathsForPlugins(const juce::FileSearchPath &, bool, bool) override { return {}; }
  juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }

 private:
  void createPluginInstance(const juce::PluginDescription &d, double, int, PluginCreationCallback done) override {
    // The callback runs before this returns, so creation finishes within the call; sample rate and
    // block size are ignored.
    done(std::make_unique<Instance>(d), {});
  }
  bool requiresUnblockedMessageThreadDuringCreation(const juce::PluginDescription &) const override { return false; }
};

}  // namespace

// The count is static and so applies to existing instances as well as later ones.
void setExtraEvents(int n) { Instance::extraEvents = n; }

void PluginHostTest::SetUpTestSuite() {
  startKernelInScratchHome(6, jpluginwrapper_initclass);
  ui::startGui();
  ownerClass();
  // The static guards against adding the format again when more than one suite uses this fixture.
  // The format manager takes ownership of the object.
  static bool added = [] {
    platform::pluginhost::formatManager().addFormat(new Format());
    return true;
  }();
  (void)added;
}

void PluginHostTest::SetUp() {
  owner_ = static_cast<t_testowner *>(object_new(ps_nobox, gensym("zeltestpluginowner")));
  ASSERT_TRUE(owner_);
  // The vector is a member of the fixture, so it outlives the owner that TearDown frees.
  owner_->changes = &changes_;
  owner_->sr = 44100;
  seen() = Seen();
  Instance::extraEvents = 0;
}

void PluginHostTest::TearDown() {
  // Wrappers go first because each was created with a pointer to the owner.
  for (t_object *x : made_) object_free(x);
  made_.clear();
  object_free(owner_);
}

t_object *PluginHostTest::make(const char *format, const char *file, short path, const char *full, t_atom_long id) {
  // The constructor takes untyped arguments, so the integers are widened to pointer size by arg()
  // to match the strings and objects beside them.
  auto *x = static_cast<t_object *>(object_new(ps_nobox, gensym("jpluginwrapper"), gensym(format), file, arg(path),
                                               owner(), full, arg(id)));
  if (x) made_.push_back(x);
  return x;
}

t_object *PluginHostTest::testPlugin(t_atom_long id) {
  // The file is written once, beside the VST3 bundle. Its text does not matter, since the format
  // looks at the suffix and at whether the file exists.
  static const std::string file = [] {
    juce::File f = juce::File(vst3Bundle()).getParentDirectory().getChildFile("two.zeltest");
    f.replaceWithText("two types");
    return f.getFullPathName().toStdString();
  }();
  return make("ZelTest", "two.zeltest", 0, file.c_str(), id);
}

void PluginHostTest::release(t_object *x) {
  for (auto it = made_.begin(); it != made_.end(); ++it)
    if (*it == x) {
      // Taking the wrapper off the list keeps TearDown from freeing it a second time. The loop
      // must stop here because erasing invalidates the iterator.
      made_.erase(it);
      break;
    }
  object_free(x);
}

}  // namespace zel::test::pluginhost
