// The audio plug-in host "jpluginwrapper": creation through the scan cache or
// a scan of the plug-in's file, the instance's attributes, parameters,
// programs and channel counts, freeing, and the class set-up.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/TrvAudioPluginFormatManager.h"
#include "platform/jpluginwrapper_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/path.h"

namespace zel::platform::pluginhost {

using zel::asMethod;

namespace {

// Wraps one JUCE plug-in instance in an object whose methods the owner calls by name. Creation
// finds a description, makes the instance and only then the object, so a failure on the way leaves
// nothing behind but the message. From then on the methods work through x->instance, and those
// that need it check it for null first, because freeing clears that pointer before anything else.
// The format manager, the class and the preset table are shared by all wrappers; setup must run
// before a format is looked up, and the class must be registered before an object is allocated.
// Texts go out as interned symbols, so the caller has nothing to release.
t_class *s_class = nullptr;
t_hashtab *s_presetformats = nullptr;
// Closes an attribute to setting both from code and by the user; the attribute can still be read.
constexpr long kReadOnly = attrflag_set_closed | attrflag_user_set_closed;
// A limit in bytes of UTF-8, applied by cutUtf8, and not in characters.
constexpr size_t kMaxParameterText = 1024;

// Packs four characters with the first in the highest byte, whatever the machine's byte order:
// "AFxB" gives 0x41467842. The casts to unsigned char keep a character above 0x7F from spreading
// its sign into the higher bytes. The string must have at least four characters.
constexpr uint32_t fourcc(const char *s) {
  return ((uint32_t)(unsigned char)s[0] << 24) | ((uint32_t)(unsigned char)s[1] << 16) |
         ((uint32_t)(unsigned char)s[2] << 8) | (uint32_t)(unsigned char)s[3];
}

// Fills the table once, with a record for each known row whose format the manager really offers,
// so a lookup for a format that was not built in finds nothing. The records stay for the life of
// the program, and wrappers keep plain pointers to them in presetinfo.
void jpluginwrapper_initpresetformatinfo() {
  if (s_presetformats) return;
  s_presetformats = hashtab_new(0);
  hashtab_flags(s_presetformats, 2);
  struct Row {
    const char *name;
    char hasbank;
    const char *bankext, *presetext;
    uint32_t banktype, presettype;
  } const rows[] = {
      {"VST", 1, "fxb", "fxp", fourcc("AFxB"), fourcc("AFxP")},
      {"AudioUnit", 0, "", "aupreset", 0, fourcc("AUps")},
      {"VST3", 0, "", "vst3preset", 0, fourcc("V3ps")},
  };
  for (auto *f : formatManager().getFormats())
    for (const Row &r : rows)
      if (f->getName().equalsIgnoreCase(r.name)) {
        auto *info = static_cast<PresetFormatInfo *>(sysmem_newptr(sizeof(PresetFormatInfo)));
        // Without memory the row is left out, and presetFormatInfo then answers null for that
        // format.
        if (!info) continue;
        *info = {r.hasbank, gensym(r.bankext), gensym(r.presetext), r.banktype, r.presettype};
        // The table holds the record's address as an integer, which presetFormatInfo casts back.
        // The key is the row's spelling, although the match with the format's own name ignores
        // case.
        hashtab_storelong(s_presetformats, gensym(r.name), (t_atom_long)(t_ptr_int)info);
      }
}

t_symbol *interned(const juce::String &text) { return gensym(text.toRawUTF8()); }
// The text of an interned symbol, which callers never free.
char *textOf(const juce::String &text) { return const_cast<char *>(interned(text)->s_name); }

// The one place where a parameter index is checked. Null stands for no instance, a negative index
// or one past the end, and each caller turns that into its own answer. The comparison is made on
// the long, before the cast to int can cut it.
juce::AudioProcessorParameter *parameter(t_jpluginwrapper *x, long index) {
  if (!x->instance || index < 0) return nullptr;
  const auto &ps = x->instance->getParameters();
  return index < ps.size() ? ps[(int)index] : nullptr;
}

// The two counts are attributes read straight from the struct, so they are only as fresh as the
// last call here. Needs a live instance, since it does not test for one.
void refreshCounts(t_jpluginwrapper *x) {
  x->parametercount = (int32_t)x->instance->getParameters().size();
  x->programcount = (int32_t)x->instance->getNumPrograms();
}

t_zel_err outAtoms(long *ac, t_atom **av, long n) {
  char made = 0;
  return atom_alloc_array(n, ac, av, &made);
}

// Answers a getter with a single number; when the atoms cannot be had, av is not touched.
t_zel_err outLong(long *ac, t_atom **av, t_atom_long v) {
  if (outAtoms(ac, av, 1) != 0) return KERR_OUTOFMEM;
  atom_setlong(*av, v);
  return KERR_NONE;
}

// ---- creation and freeing

void *jpluginwrapper_new(t_symbol *formatname, const char *filename, long path, t_object *owner,
                         const char *fullpath, t_atom_long id) {
  // Comes before findFormat, which searches the formats that the manager holds. Repeating it costs
  // little, since the table is built once.
  jpluginwrapper_setup();
  const char *fname = filename ? filename : "";
  const juce::String given{juce::CharPointer_UTF8(fullpath ? fullpath : "")};
  const juce::String file{juce::CharPointer_UTF8(fname)};
  juce::AudioPluginFormat *format = formatname ? findFormat(formatname->s_name) : nullptr;
  if (!format) {
    object_error(owner, "%s: not a valid plug-in format", formatname ? formatname->s_name : "");
    return nullptr;
  }
  std::unique_ptr<juce::PluginDescription> cached;
  // Only a full path can be looked up in the cache; without one the file is always scanned.
  if (given.isNotEmpty()) cached = descriptionFromCache(*format, given, file, id);

  // Stays empty when the cache gave the description, and the tests on its size further down rely
  // on that.
  juce::OwnedArray<juce::PluginDescription> types;
  juce::String scanned = given;  // what the types were collected from
  if (!cached) {
    juce::File existing;
    // Such a text is an identifier and not a file path, so it goes to the format as it stands.
    if (given.startsWith("AudioUnit:")) {
      findTypes(*format, types, given);
    } else if (given.isNotEmpty() && juce::File::isAbsolutePath(given) && juce::File(given).exists()) {
      existing = juce::File(given);
    }
    // Reached when the full path was missing, did not name an existing file or gave no types as an
    // identifier. The file is then sought from the path number and the file name.
    if (types.isEmpty() && existing == juce::File()) {
      char text[MAX_PATH_CHARS] = "";
      char native[MAX_PATH_CHARS] = "";
      // The leading slash is required because juce::File expects an absolute path. If a step
      // fails, existing stays empty and the file is reported as not found.
      if (path_topathname((short)path, fname, text) == 0 &&
          path_nameconform(text, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT) == 0 && native[0] == '/')
        existing = juce::File(juce::String(juce::CharPointer_UTF8(native)));
      if (existing == juce::File() || !existing.exists()) {
        error(str_tr("%s: plugin file not found"), fname);
        return nullptr;
      }
    }
    if (types.isEmpty()) {
      // Remembers what was really scanned, so that a shell's contents are later read from the same
      // file and not from the text first given.
      scanned = existing.getFullPathName();
      findTypes(*format, types, scanned);
    }
    if (types.isEmpty()) {
      error(str_tr("%s: no format %s exists"), fname, formatname->s_name);
      return nullptr;
    }
  }
  // A copy, good for both sources. Indexing is allowed because an empty list without a cached
  // description has already returned.
  juce::PluginDescription chosen = cached ? *cached : *types[chooseType(types, id)];
  if (!cached) addDescriptionToCache(*format, chosen);

  juce::String message;
  // The rate of 44100 and the block size of 256 are only starting values; the real ones arrive
  // with "prepare" or "setsamplerateandvectorsize".
  std::unique_ptr<juce::AudioPluginInstance> instance =
      formatManager().createPluginInstance(chosen, 44100.0, 256, message);
  if (!instance) {
    error(str_tr("%s (format %s): failed to instantiate, error: %s"), fname, formatname->s_name,
          message.toRawUTF8());
    return nullptr;
  }

  // The instance still belongs to the unique_ptr here, so it is deleted if the object cannot be
  // allocated.
  auto *x = static_cast<t_jpluginwrapper *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->formatname = formatname;
  x->owner = owner;
  x->format = format;
  x->presetinfo = presetFormatInfo(formatname);
  x->title = given.isNotEmpty() ? interned(given) : gensym(fname);
  x->listwindow = 1;
  x->midi = new juce::MidiBuffer();
  x->mididrops = new std::atomic<t_atom_long>(0);

  // The id table: the names of a file's several types, or of a shell's.
  const bool shell = chosen.hasSharedContainer || instance->getPluginDescription().hasSharedContainer;
  // A file with several types already has their names and ids in the list, so no second scan is
  // needed. A file with one type that is no shell gets no table.
  if (types.size() > 1) {
    x->idtab = hashtab_new(0);
    hashtab_flags(x->idtab, 2);
    for (auto *d : types) hashtab_storelong(x->idtab, interned(d->name), d->deprecatedUid);
  } else if (shell) {
    x->idtab = hashtab_new(0);
    hashtab_flags(x->idtab, 2);
    if (!cached) {
      juce::OwnedArray<juce::PluginDescription> inside;
      // Here the list had only one entry, the shell itself or one plug-in from it, so the file is
      // scanned once more for the rest. Each one found also goes into the cache.
      findTypes(*format, inside, scanned);
      for (auto *d : inside) {
        addDescriptionToCache(*format, *d);
        hashtab_storelong(x->idtab, interned(d->name), d->deprecatedUid);
      }
    }
  }

  // One object serves the instance both as listener and as play head. The instance holds only
  // plain pointers to it, so it must outlive the instance; jpluginwrapper_free keeps that order.
  x->interface = new WrapperInterface(owner, &x->ob);
  instance->addListener(x->interface);
  instance->setPlayHead(x->interface);
  x->producesmidi = instance->producesMidi() ? 1 : 0;
  x->acceptsmidi = instance->acceptsMidi() ? 1 : 0;
  x->haseditor = instance->hasEditor() ? 1 : 0;
  x->issynth = (cached ? cached->isInstrument : types[0]->isInstrument) ? 1 : 0;
  x->initialdelay = (int32_t)instance->getLatencySamples();
  x->uniqueid = (t_atom_long)instance->getPluginDescription().deprecatedUid;
  instance->enableAllBuses();
  x->savesuserpresets = 0;  // only AudioUnit instances keep user presets
  // Ownership passes to the wrapper, and jpluginwrapper_free deletes the instance from now on.
  // refreshCounts reads x->instance and so has to follow.
  x->instance = instance.release();
  refreshCounts(x);
  // Registered last, under a name of its own, so that nobody can find the object by name before it
  // is complete.
  object_register(ps_nobox, symbol_unique(), x);
  return x;
}

// The order matters. The pointer is cleared first, so a method called while the editor closes
// finds no instance; the editor goes while the processor it refers to still exists; then the
// instance lets go of the interface and is deleted, and only after that is the interface itself.
void jpluginwrapper_free(t_jpluginwrapper *x) {
  juce::AudioPluginInstance *p = x->instance;
  x->instance = nullptr;
  jpluginwrapper_closeeditor(x);
  if (p) {
    // Balances prepareToPlay, so it is skipped for an instance that was never prepared.
    if (x->prepared) p->releaseResources();
    x->prepared = 0;
    p->removeListener(x->interface);
    p->setPlayHead(nullptr);
    delete p;
  }
  object_unregister(x);
  delete x->interface;
  delete x->midi;
  delete x->mididrops;
  if (x->idtab) object_free(x->idtab);
}

// ---- preparing

void prepared(t_jpluginwrapper *x, long rate, long size) {
  // The instance must exist and its precision must be set by now, because a plug-in lays out its
  // buffers for that precision in this call.
  x->instance->prepareToPlay((double)rate, (int)size);
  // Room for a block's events, so processing does not allocate.
  x->midi->ensureSize(8192);
  // A plug-in may change its parameters or programs while it prepares.
  refreshCounts(x);
  x->prepared = 1;
}

// Keeps the precision now in force; only "prepare" chooses a new one.
void jpluginwrapper_setsamplerateandvectorsize(t_jpluginwrapper *x, long rate, long size) {
  if (!x->instance) return;
  x->instance->setProcessingPrecision(x->instance->getProcessingPrecision());
  prepared(x, rate, size);
}

// Double precision is a wish: with useDouble 1 and a plug-in that works in single only, the
// instance is prepared in single, and "usingperform64" then answers 0. Ask that method before
// choosing between "perform" and "perform64".
void jpluginwrapper_prepare(t_jpluginwrapper *x, long rate, long size, long useDouble) {
  if (!x->instance) return;
  const bool dbl = useDouble && x->instance->supportsDoublePrecisionProcessing();
  x->instance->setProcessingPrecision(dbl ? juce::AudioProcessor::doublePrecision
                                          : juce::AudioProcessor::singlePrecision);
  prepared(x, rate, size);
}

// Tells what the plug-in is able to do, whereas "usingperform64" tells what was chosen at the last
// preparation.
t_atom_long jpluginwrapper_canperform64(t_jpluginwrapper *x) {
  return x->instance && x->instance->supportsDoublePrecisionProcessing() ? 1 : 0;
}

t_atom_long jpluginwrapper_usingperform64(t_jpluginwrapper *x) {
  return x->instance && x->instance->isUsingDoublePrecision() ? 1 : 0;
}

// ---- small methods

void jpluginwrapper_getcomponent(t_jpluginwrapper *x, juce::Component **out) {
  // An editor counts only while it has a window; otherwise the caller gets null. The component is
  // lent and not handed over.
  if (out) *out = x->window ? x->editor : nullptr;
}
t_atom_long jpluginwrapper_updatecommand(t_jpluginwrapper *, t_symbol **) { return 0; }
void jpluginwrapper_setpower(t_jpluginwrapper *, long) {}
// Lends the wrapper's own table, which goes with the wrapper. It is null for a file with a single
// type that is no shell.
void jpluginwrapper_getidtab(t_jpluginwrapper *x, t_hashtab **out) {
  if (out) *out = x->idtab;
}
// Brings only the parameter count up to date; the program count waits for the next preparation.
void jpluginwrapper_refreshparameters(t_jpluginwrapper *x) {
  if (!x->instance) return;
  x->instance->refreshParameterList();
  x->parametercount = (int32_t)x->instance->getParameters().size();
}
// The value is JUCE's normalized one, from 0 to 1. Listeners are told as well, so the wrapper's
// own interface hears of a change made here just as of one made in the plug-in's editor. An index
// out of range is ignored.
void jpluginwrapper_setparameter(t_jpluginwrapper *x, long index, double value) {
  if (auto *p = parameter(x, index)) p->setValueNotifyingHost((float)value);
}
void jpluginwrapper_setprogram(t_jpluginwrapper *x, long index) {
  if (x->instance) x->instance->setCurrentProgram((int)index);
}
void jpluginwrapper_setlatency(t_jpluginwrapper *x, long samples) {
  if (x->instance) x->instance->setLatencySamples((int)samples);
}
// A missing parameter reads as 0.0, which a real one may also hold; compare the index with
// "parametercount" to tell them apart.
void jpluginwrapper_getparameter(t_jpluginwrapper *x, long index, double *value) {
  auto *p = parameter(x, index);
  if (value) *value = p ? p->getValue() : 0.0;
}
void jpluginwrapper_getparameterdefault(t_jpluginwrapper *x, long index, double *value) {
  auto *p = parameter(x, index);
  if (value) *value = p ? p->getDefaultValue() : 0.0;
}

// Shared by the three text getters. Without an instance the answer is null; with one but a bad
// index it is an empty text; otherwise it is what get returns, cut to the byte limit and interned.
template <typename Get>
void parameterText(t_jpluginwrapper *x, long index, char **out, Get get) {
  if (!out) return;
  if (!x->instance) {
    *out = nullptr;
    return;
  }
  auto *p = parameter(x, index);
  *out = p ? textOf(cutUtf8(get(*p), kMaxParameterText)) : textOf({});
}

void jpluginwrapper_getparametername(t_jpluginwrapper *x, long index, char **name) {
  // JUCE counts this limit in characters while cutUtf8 counts bytes, so both are needed: 1024
  // two-byte letters pass here and are then cut to 512.
  parameterText(x, index, name, [](juce::AudioProcessorParameter &p) { return p.getName((int)kMaxParameterText); });
}
void jpluginwrapper_getparametertext(t_jpluginwrapper *x, long index, char **text) {
  parameterText(x, index, text, [](juce::AudioProcessorParameter &p) { return p.getCurrentValueAsText(); });
}
void jpluginwrapper_getparameterlabel(t_jpluginwrapper *x, long index, char **label) {
  parameterText(x, index, label, [](juce::AudioProcessorParameter &p) { return p.getLabel(); });
}

// Compares names after the same cut that "getparametername" makes, so a name obtained there is
// found again even when it was shortened. Case counts, the first of several equal names wins, and
// -1 means none.
t_atom_long jpluginwrapper_getparameterindex(t_jpluginwrapper *x, t_symbol *name) {
  if (!x->instance || !name) return -1;
  const auto &ps = x->instance->getParameters();
  for (int i = 0; i < ps.size(); ++i)
    if (cutUtf8(ps[i]->getName((int)kMaxParameterText), kMaxParameterText) == juce::CharPointer_UTF8(name->s_name))
      return i;
  return -1;
}

// Without an instance the answer is 0, but an index that names no parameter answers 1.
t_atom_long jpluginwrapper_getparameterautomatable(t_jpluginwrapper *x, long index) {
  if (!x->instance) return 0;
  auto *p = parameter(x, index);
  return p ? (p->isAutomatable() ? 1 : 0) : 1;
}

// Only converts the text with the parameter's own rules; the parameter keeps its value. On -1 the
// value is left as the caller had it.
t_atom_long jpluginwrapper_getparametervalue_fromtext(t_jpluginwrapper *x, long index, const char *text,
                                                      double *value) {
  auto *p = parameter(x, index);
  if (!p || !text) return -1;
  if (value) *value = p->getValueForText(juce::String(juce::CharPointer_UTF8(text)));
  return 0;
}

// Unlike the parameter texts, a program name is not cut.
void jpluginwrapper_getprogramname(t_jpluginwrapper *x, long index, char **name) {
  if (!name) return;
  *name = x->instance ? textOf(x->instance->getProgramName((int)index)) : nullptr;
}
// Takes no index: the name goes to the program that is current at the time of the call.
void jpluginwrapper_setprogramname(t_jpluginwrapper *x, t_symbol *name) {
  if (x->instance && name)
    x->instance->changeProgramName(x->instance->getCurrentProgram(), juce::CharPointer_UTF8(name->s_name));
}
void jpluginwrapper_getpresetname(t_jpluginwrapper *, long, char **name) {
  // No instance here keeps user presets of its own (AudioUnit only).
  if (name) *name = nullptr;
}
void jpluginwrapper_getpluginname(t_jpluginwrapper *x, char **name) {
  if (name) *name = x->instance ? textOf(x->instance->getName()) : nullptr;
}
t_atom_long jpluginwrapper_canclose(t_jpluginwrapper *) { return 1; }
// The arguments are ignored, and only the editor goes; the instance keeps running until the object
// is freed.
void jpluginwrapper_close(t_jpluginwrapper *x, t_symbol *, long, t_atom *) { jpluginwrapper_closeeditor(x); }

// ---- attributes

t_zel_err getAcceptsmidi(t_jpluginwrapper *x, t_object *, long *ac, t_atom **av) {
  return outLong(ac, av, x->instance && x->instance->acceptsMidi() ? 1 : 0);
}
t_zel_err getPresetcount(t_jpluginwrapper *, t_object *, long *ac, t_atom **av) { return outLong(ac, av, 0); }
t_zel_err getInitialdelay(t_jpluginwrapper *x, t_object *, long *ac, t_atom **av) {
  return outLong(ac, av, x->instance ? x->instance->getLatencySamples() : 0);
}

// Counts the channels of all buses together. An effect with a stereo main input and a stereo side
// chain gives 4 here and 2 through getMainChannels.
template <bool input>
t_zel_err getChannels(t_jpluginwrapper *x, t_object *, long *ac, t_atom **av) {
  if (!x->instance) return outLong(ac, av, 0);
  return outLong(ac, av, input ? x->instance->getTotalNumInputChannels() : x->instance->getTotalNumOutputChannels());
}

template <bool input>
t_zel_err getMainChannels(t_jpluginwrapper *x, t_object *, long *ac, t_atom **av) {
  // Bus 0 is the main one; an instrument without audio inputs has none on that side and answers 0.
  auto *bus = x->instance ? x->instance->getBus(input, 0) : nullptr;
  return outLong(ac, av, bus ? bus->getNumberOfChannels() : 0);
}

// Changes the main bus only, although the getter of the same attribute counts all buses. A side
// without a bus, or whose bus can carry no channels, takes the request silently and returns 0.
template <bool input>
t_zel_err setChannels(t_jpluginwrapper *x, t_object *, long ac, t_atom *av) {
  // A call without a value becomes -1, which skips both attempts below and ends in the message and
  // the error.
  const long n = ac > 0 && av ? (long)atom_getlong(av) : -1;
  juce::AudioPluginInstance *p = x->instance;
  if (!p || p->getBusCount(input) == 0) return 0;
  auto *bus = p->getBus(input, 0);
  if (!bus || bus->getMaxSupportedChannels(64) == 0) return 0;
  if (!p->checkBusesLayoutSupported(p->getBusesLayout())) return 0;
  bool set = false;
  if (n > 0) {
    const auto layout = bus->supportedLayoutWithChannels((int)n);
    set = !layout.isDisabled() && bus->setCurrentLayout(layout);
    // Falls back to the nearest smaller count. If 6 is asked of a bus that takes 1 or 2, then 6,
    // 5, 4 and 3 are passed over and 2 is set, which counts as success. Read the attribute again
    // to learn the count in force.
    for (long k = n; !set && k >= 1; --k)
      if (bus->isNumberOfChannelsSupported((int)k)) set = bus->setCurrentLayout(bus->supportedLayoutWithChannels((int)k));
  }
  if (!set) {
    cpost(input ? "could not set %ld inputs\n" : "could not set %ld outputs\n", n);
    return -1;
  }
  return 0;
}

// Accepts a value and drops it, so that setting the attribute is no error.
t_zel_err setIgnored(t_jpluginwrapper *, t_object *, long, t_atom *) { return 0; }

}  // namespace


// The one manager behind every wrapper; the first call creates it.
juce::AudioPluginFormatManager &formatManager() { return TrvAudioPluginFormatManager::getInstance()->manager; }

// Ignores case, so "vst3" finds "VST3". The format still belongs to the manager, and wrappers keep
// the bare pointer.
juce::AudioPluginFormat *findFormat(const juce::String &name) {
  for (auto *f : formatManager().getFormats())
    if (f->getName().equalsIgnoreCase(name)) return f;
  return nullptr;
}

// Null when the table is not built yet, the name is null or the format has no row. The record is
// shared, so callers must not free it.
PresetFormatInfo *presetFormatInfo(t_symbol *formatname) {
  t_atom_long v = 0;
  if (!s_presetformats || !formatname || hashtab_lookuplong(s_presetformats, formatname, &v) != 0) return nullptr;
  return reinterpret_cast<PresetFormatInfo *>((t_ptr_int)v);
}

// Shortens a text to at most max bytes without splitting a character.
juce::String cutUtf8(const juce::String &text, size_t max) {
  const char *s = text.toRawUTF8();
  size_t n = std::strlen(s);
  if (n <= max) return text;
  // The byte at n is the first one dropped. With max 1024 and a two-byte letter at bytes 1023 and
  // 1024, s[1024] is a continuation byte, so n steps back to 1023 and the whole letter is left
  // out.
  n = max;
  // Back off continuation bytes so the cut falls before a lead byte.
  while (n > 0 && ((unsigned char)s[n] & 0xC0) == 0x80) --n;
  return juce::String::fromUTF8(s, (int)n);
}

}  // namespace zel::platform::pluginhost

using namespace zel::platform::pluginhost;

// Can be called again at any time, and each new wrapper does so.
extern "C" void jpluginwrapper_setup(void) {
  formatManager();
  jpluginwrapper_initpresetformatinfo();
}

extern "C" void jpluginwrapper_initclass(void) {
  // Registers the class once: neither a second call nor a class already known by that name leads
  // to another.
  if (!s_class && !class_findbyname(ps_nobox, gensym("jpluginwrapper"))) {
    t_class *c = class_new("jpluginwrapper", asMethod(jpluginwrapper_new), asMethod(jpluginwrapper_free),
                           sizeof(t_jpluginwrapper), nullptr, atomtype_cant, 0);
    const std::pair<const char *, method> methods[] = {
        {"setsamplerateandvectorsize", asMethod(jpluginwrapper_setsamplerateandvectorsize)},
        {"prepare", asMethod(jpluginwrapper_prepare)},
        {"perform", asMethod(jpluginwrapper_perform)},
        {"perform64", asMethod(jpluginwrapper_perform64)},
        {"canperform64", asMethod(jpluginwrapper_canperform64)},
        {"usingperform64", asMethod(jpluginwrapper_usingperform64)},
        {"openeditor", asMethod(jpluginwrapper_openeditor)},
        {"geteditor", asMethod(jpluginwrapper_geteditor)},
        {"closeeditor", asMethod(jpluginwrapper_closeeditor)},
        {"getcomponent", asMethod(jpluginwrapper_getcomponent)},
        {"updatecommand", asMethod(jpluginwrapper_updatecommand)},
        {"setpower", asMethod(jpluginwrapper_setpower)},
        {"getidtab", asMethod(jpluginwrapper_getidtab)},
        {"notifyclose", asMethod(jpluginwrapper_notifyclose)},
        {"refreshparameters", asMethod(jpluginwrapper_refreshparameters)},
        {"setparameter", asMethod(jpluginwrapper_setparameter)},
        {"setprogram", asMethod(jpluginwrapper_setprogram)},
        {"setlatency", asMethod(jpluginwrapper_setlatency)},
        {"getparameter", asMethod(jpluginwrapper_getparameter)},
        {"getparametername", asMethod(jpluginwrapper_getparametername)},
        {"getparametertext", asMethod(jpluginwrapper_getparametertext)},
        {"getparameterlabel", asMethod(jpluginwrapper_getparameterlabel)},
        {"getparameterindex", asMethod(jpluginwrapper_getparameterindex)},
        {"getparameterautomatable", asMethod(jpluginwrapper_getparameterautomatable)},
        {"getparameterdefault", asMethod(jpluginwrapper_getparameterdefault)},
        {"getparametervalue_fromtext", asMethod(jpluginwrapper_getparametervalue_fromtext)},
        {"getprogramname", asMethod(jpluginwrapper_getprogramname)},
        {"setprogramname", asMethod(jpluginwrapper_setprogramname)},
        {"getpresetname", asMethod(jpluginwrapper_getpresetname)},
        {"getpluginname", asMethod(jpluginwrapper_getpluginname)},
        {"savepresetfile", asMethod(jpluginwrapper_savepresetfile)},
        {"loadpresetfile", asMethod(jpluginwrapper_loadpresetfile)},
        {"presetfiletypes", asMethod(jpluginwrapper_presetfiletypes)},
        {"getpresetblobbase64", asMethod(jpluginwrapper_getpresetblob_base64)},
        {"setpresetblobbase64", asMethod(jpluginwrapper_setpresetblob_base64)},
        {"canclose", asMethod(jpluginwrapper_canclose)},
    };
    // These methods take raw C arguments that nobody checks, so the caller's argument types must
    // match each function's signature exactly.
    for (const auto &[name, m] : methods) class_addmethod(c, m, name, atomtype_cant, 0);
    // Takes a symbol, a count and atoms, unlike the rest, and is therefore added on its own.
    class_addmethod(c, asMethod(jpluginwrapper_close), "close", atomtype_gimme, 0);

    // Attributes without accessors, read and written directly at their offset in the struct. The
    // field's C type must therefore match the type symbol given beside it.
    struct Plain {
      const char *name;
      t_symbol *type;
      long flags;
      size_t offset;
    } const plain[] = {
        {"title", ps_symbol, 0, offsetof(t_jpluginwrapper, title)},
        {"dirty", ps_char, 0, offsetof(t_jpluginwrapper, dirty)},
        {"listwindow", ps_char, 0, offsetof(t_jpluginwrapper, listwindow)},
        {"producesmidi", ps_char, kReadOnly, offsetof(t_jpluginwrapper, producesmidi)},
        {"parametercount", ps_int32, kReadOnly, offsetof(t_jpluginwrapper, parametercount)},
        {"programcount", ps_int32, kReadOnly, offsetof(t_jpluginwrapper, programcount)},
        {"haseditor", ps_char, kReadOnly, offsetof(t_jpluginwrapper, haseditor)},
        {"issynth", ps_char, kReadOnly, offsetof(t_jpluginwrapper, issynth)},
        {"uniqueid", ps_long, kReadOnly, offsetof(t_jpluginwrapper, uniqueid)},
        {"savesuserpresets", ps_char, kReadOnly, offsetof(t_jpluginwrapper, savesuserpresets)},
    };
    for (const Plain &a : plain) class_addattr(c, attr_offset_new(a.name, a.type, a.flags, nullptr, nullptr, a.offset));
    // Attributes with a getter of their own. An offset of 0 marks those with no field behind them,
    // whose value comes from the getter alone.
    struct Computed {
      const char *name;
      t_symbol *type;
      long flags;
      method get, set;
      size_t offset;
    } const computed[] = {
        {"acceptsmidi", ps_char, kReadOnly, asMethod(getAcceptsmidi), nullptr, offsetof(t_jpluginwrapper, acceptsmidi)},
        {"initialdelay", ps_int32, kReadOnly, asMethod(getInitialdelay), nullptr,
         offsetof(t_jpluginwrapper, initialdelay)},
        {"presetcount", ps_long, kReadOnly, asMethod(getPresetcount), nullptr, 0},
        {"numinputs", ps_long, 0, asMethod(getChannels<true>), asMethod(setChannels<true>), 0},
        {"numoutputs", ps_long, 0, asMethod(getChannels<false>), asMethod(setChannels<false>), 0},
        {"nummaininputs", ps_long, kReadOnly, asMethod(getMainChannels<true>), nullptr, 0},
        {"nummainoutputs", ps_long, kReadOnly, asMethod(getMainChannels<false>), nullptr, 0},
    };
    for (const Computed &a : computed)
      class_addattr(c, attr_offset_new(a.name, a.type, a.flags, a.get, a.set, a.offset));
    // Four doubles made by the getter; a value set from outside is dropped by setIgnored.
    class_addattr(c, attr_offset_array_new("windowrect", ps_float64, 4, 0, asMethod(jpluginwrapper_windowrect_get),
                                           asMethod(setIgnored), 0, 0));
    class_register(ps_nobox, c);
    // Kept for jpluginwrapper_new, which allocates its objects from this class.
    s_class = c;
  }
  // Outside the test above, so both calls run every time and must bear repetition.
  jpluginwrapper_editorview_initclass();
  jpluginwrapper_setup();
}
