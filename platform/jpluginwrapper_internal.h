// The audio plug-in host "jpluginwrapper" ("nobox"), over JUCE's plug-in
// hosting (VST3 and LV2 on Linux). The audio framework makes one wrapper per
// plug-in instance with its owner, calls its methods with untyped arguments
// (atomtype_cant) and processes blocks in place on its audio thread.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "zel/host/jpluginwrapper.h"
#include "zel/zel.h"

extern "C" {
// Makes the shared format manager and the preset-format table once.
void jpluginwrapper_setup(void);
}

namespace zel::platform::pluginhost {

// The preset files of a format.
struct PresetFormatInfo {
  char hasbank;
  t_symbol *bankextension;
  t_symbol *presetextension;
  uint32_t banktype;
  uint32_t presettype;
};

// The owner's transport record: the byte offsets it is read at.
namespace transport {
constexpr size_t kPosition = 24, kNumerator = 32, kDenominator = 40, kBeat = 56, kBeatOffset = 72, kPlaying = 88,
                 kFlags = 96, kTempo = 120, kSize = 128;
constexpr int64_t kPositionValid = 2, kTimeSignatureValid = 4, kTempoValid = 8, kPlayingValid = 16;
}  // namespace transport

// One MIDI item of the framework's queues.
struct MidiItem {
  unsigned char bytes[3];
  unsigned char unused;
  int32_t offset;
};
static_assert(sizeof(MidiItem) == 8, "MIDI queue items are 8 bytes");

// The length of a MIDI message from its status byte.
int midiLength(unsigned char status);

// The play head's answer from a copy of the owner's record: none without one.
// sr is the owner's rate, legacy its "legacytransport".
std::optional<juce::AudioPlayHead::PositionInfo> positionFromRecord(const unsigned char *record, t_atom_long sr,
                                                                    bool legacy);

class PluginWindow;

// Listens to the instance and is its play head.
class WrapperInterface : public juce::AudioProcessorListener, public juce::AudioPlayHead, public juce::AsyncUpdater {
 public:
  WrapperInterface(t_object *owner, t_object *wrapper) : owner(owner), wrapper(wrapper) {}
  ~WrapperInterface() override { cancelPendingUpdate(); }
  void audioProcessorParameterChanged(juce::AudioProcessor *, int index, float value) override;
  void audioProcessorChanged(juce::AudioProcessor *, const ChangeDetails &) override;
  juce::Optional<PositionInfo> getPosition() const override;
  // Reports dropped MIDI events on the main thread.
  void handleAsyncUpdate() override;

  t_object *owner;
  t_object *wrapper;
};

}  // namespace zel::platform::pluginhost

// The instance of "jpluginwrapper".
struct t_jpluginwrapper {
  t_object ob;
  t_symbol *formatname;
  t_object *owner;
  juce::AudioPluginFormat *format;
  juce::AudioPluginInstance *instance;
  zel::platform::pluginhost::WrapperInterface *interface;
  t_symbol *title;
  zel::platform::pluginhost::PluginWindow *window;
  juce::Component *editor;
  char dirty, acceptsmidi, producesmidi, listwindow, haseditor, issynth;
  int32_t parametercount, programcount;
  t_atom_long uniqueid;
  int32_t initialdelay;
  t_hashtab *idtab;
  zel::platform::pluginhost::PresetFormatInfo *presetinfo;
  char savesuserpresets;
  char prepared;
  // Ours: the MIDI buffer reused by every block, the events dropped for a
  // full output queue and whether that was reported.
  juce::MidiBuffer *midi;
  std::atomic<t_atom_long> *mididrops;
  char dropsreported;
};

namespace zel::platform::pluginhost {

// The shared format manager (made by jpluginwrapper_setup).
juce::AudioPluginFormatManager &formatManager();
// The format named so, ignoring case; null when the manager has none.
juce::AudioPluginFormat *findFormat(const juce::String &name);
// The preset information of a format name as given (case counts).
PresetFormatInfo *presetFormatInfo(t_symbol *formatname);

// Scan cache of a format: the file in the settings folder, nothing when the
// folder cannot be found.
std::optional<juce::File> scanCacheFile(juce::AudioPluginFormat &format);
// A description from the cache for the path or identifier, file name and id.
std::unique_ptr<juce::PluginDescription> descriptionFromCache(juce::AudioPluginFormat &format, const juce::String &path,
                                                              const juce::String &filename, int64_t id);
void addDescriptionToCache(juce::AudioPluginFormat &format, const juce::PluginDescription &d);
juce::String identifierString(const juce::String &path, int64_t id);
// Collects the types of a file through the format (counted, for the test
// seam).
void findTypes(juce::AudioPluginFormat &format, juce::OwnedArray<juce::PluginDescription> &out,
               const juce::String &fileOrIdentifier);
// The type chosen among those collected: the first with the id, else the first.
int chooseType(const juce::OwnedArray<juce::PluginDescription> &types, int64_t id);

// A text of at most max bytes, cut before a UTF-8 character that would not fit.
juce::String cutUtf8(const juce::String &text, size_t max);
// The file name a preset is saved under, or empty when it does not fit.
juce::String presetFileName(const char *name, t_symbol *extension);

// Methods of the other files, registered by the class set-up.
void jpluginwrapper_perform(t_jpluginwrapper *x, float **channels, long numChannels, long frames,
                            t_lockfreequeue *in, t_lockfreequeue *out);
void jpluginwrapper_perform64(t_jpluginwrapper *x, double **channels, long numChannels, long frames,
                              t_lockfreequeue *in, t_lockfreequeue *out);
t_atom_long jpluginwrapper_openeditor(t_jpluginwrapper *x, long unused, long left, long top);
t_object *jpluginwrapper_geteditor(t_jpluginwrapper *x);
void jpluginwrapper_closeeditor(t_jpluginwrapper *x);
void jpluginwrapper_notifyclose(t_jpluginwrapper *x);
t_zel_err jpluginwrapper_windowrect_get(t_jpluginwrapper *x, t_object *attr, long *ac, t_atom **av);
void jpluginwrapper_editorview_initclass();
void jpluginwrapper_savepresetfile(t_jpluginwrapper *x, const char *name, short path, long bank);
void jpluginwrapper_loadpresetfile(t_jpluginwrapper *x, const char *name, short path, long bank);
void jpluginwrapper_presetfiletypes(t_jpluginwrapper *x, uint32_t *types, t_symbol **extensions, short *count);
void jpluginwrapper_getpresetblob_base64(t_jpluginwrapper *x, long bank, unsigned long *size, char **text);
void jpluginwrapper_setpresetblob_base64(t_jpluginwrapper *x, long bank, const char *text);

}  // namespace zel::platform::pluginhost
