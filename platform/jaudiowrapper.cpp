// The audio-device wrapper and the shared type list. The wrapper takes no
// lock of its own: the framework never overlaps its configuration calls on
// one wrapper, and the device's thread reads only what was written before
// the device started. The set of live wrappers has a lock, since wrappers
// are made and freed on the framework's threads and the quit task must
// reach every one of them.

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/WrapperCallback.h"
#include "platform/jaudiowrapper_internal.h"
#include "platform/jaudiowrapper_testing.h"
#include "zel/host/avauthchecker.h"
#include "platform/cocoa_utils.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace {

using zel::asMethod;
namespace audio = zel::platform::audio;

// Registers two classes: a wrapper that drives one JUCE audio device through messages, and a list
// of the device types a wrapper can be made from. jaudiowrapper_initclass registers them and runs
// jaudiowrapper_setup, which fills g_list; jaudiowrapper_new looks up its type there, so setup has
// to come first. Rate and vector size are stored in the wrapper and reach the device when it
// opens; changing them on an open device reopens it. Wrappers borrow their types from g_list, so
// jaudiowrapper_shutdown uses g_live to detach every wrapper before the types are deleted.
struct TypeList {
  juce::AudioDeviceManager manager;  // only creates the types
  juce::OwnedArray<juce::AudioIODeviceType> types;
  t_symbol **names = nullptr;
  long count = 0;
};

// Null before setup and again after shutdown, so its readers test it first.
TypeList *g_list = nullptr;
bool g_onlyNull = false;
t_class *g_wrapperClass = nullptr;
t_class *g_typelistClass = nullptr;
// Guards membership of g_live only, not the fields of the wrappers in it.
std::mutex g_liveLock;
std::set<t_jaudiowrapper *> g_live;

// Each restart asked from inside a start notice restarts once more; a device
// that keeps asking stops being restarted after this many.
constexpr int kMostRestartsInOneStart = 4;
constexpr t_atom_long kNoDeviceVectorSize = 512;
constexpr double kNoDeviceSampleRate = 44100;

const char *text(t_symbol *s) { return s ? s->s_name : ""; }

// Returns a sysmem block that the caller must free, or null for an empty list or a failed
// allocation. A name that is only its own position, counted from 1, gets the prefix: {"1", "Left"}
// with "Input" becomes "Input 1" and "Left". An empty prefix still leaves the space, giving " 2".
t_symbol **newSymbols(const juce::StringArray &names, const char *prefix) {
  if (names.isEmpty()) return nullptr;
  auto **out = static_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *) * static_cast<size_t>(names.size())));
  if (!out) return nullptr;
  for (int i = 0; i < names.size(); ++i) {
    const long position = i + 1;
    if (names[i].getIntValue() == position) {
      char buffer[256];
      std::snprintf(buffer, sizeof buffer, "%s %ld", prefix, position);
      out[i] = gensym(buffer);
    } else {
      out[i] = gensym(names[i].toRawUTF8());
    }
  }
  return out;
}

// The type's device names with "None" in front, after a rescan.
juce::StringArray deviceNames(t_jaudiowrapper *x, bool output) {
  juce::StringArray names("None");
  if (x->type) {
    // JUCE wants a scan before names are asked for; it also picks up devices plugged in since the
    // last call.
    x->type->scanForDevices();
    names.addArray(x->type->getDeviceNames(!output));
  }
  return names;
}

// Hands the block to the caller, or frees it when there is nowhere to put it. A null block reports
// a count of 0 whatever n says, so a failed allocation looks like an empty list.
void putList(void *block, long n, void **list, long *count) {
  if (list) *list = block;
  else sysmem_freeptr(block);
  if (count) *count = block ? n : 0;
}

void releaseDevice(t_jaudiowrapper *x) {
  delete x->device;  // its destructor stops and closes it
  x->device = nullptr;
}

// ---- opening and restarting

void jaudiowrapper_open(t_jaudiowrapper *x) {
  juce::AudioIODevice *d = x->device;
  if (!d || d->isOpen()) return;
  const int inputs = d->getInputChannelNames().size();
  // A device without inputs skips the permission check. One with inputs asks the first time and
  // warns after that, and is opened in either case.
  if (inputs > 0 && !avauthchecker_hasaudioauthorization()) {
    if (avauthchecker_hasrequestedaudioauthorization())
      avauthchecker_warnaudiocapturedenied();
    else
      avauthchecker_requestaudioauthorization(&x->ob);
  }
  juce::BigInteger in, out;
  in.setRange(0, inputs, true);
  out.setRange(0, d->getOutputChannelNames().size(), true);
  (void)d->open(in, out, x->samplerate, static_cast<int>(x->vectorsize));
}

void startOpenDevice(t_jaudiowrapper *x) {
  // Ends by itself when a reopen fails, since the device is then not open.
  for (int restarts = 0; x->device && x->device->isOpen(); ++restarts) {
    x->restartpending = false;
    // True only during start(), so that restartIfOpen() can tell a request made from within the
    // start notice and leave it to this loop.
    x->starting = true;
    x->device->start(x->callback);
    x->starting = false;
    // With the limit at 4 the loop makes at most five starts: the first and four restarts. The
    // last one is left running even if it asked again.
    if (!x->restartpending || restarts == kMostRestartsInOneStart) break;
    x->device->stop();
    x->device->close();
    jaudiowrapper_open(x);
  }
  x->restartpending = false;
}

// The asked rate or size changed: an open device opens again with it.
void restartIfOpen(t_jaudiowrapper *x) {
  juce::AudioIODevice *d = x->device;
  if (!d || !d->isOpen()) return;
  if (x->starting) {
    // Inside the device's start notice: stopping it here would pull the
    // device from under its own start.
    x->restartpending = true;
    return;
  }
  if (d->isPlaying()) {
    d->stop();  // returns once the device's thread has left the block
    d->close();
    jaudiowrapper_open(x);
    startOpenDevice(x);
  } else {
    d->close();
    jaudiowrapper_open(x);
  }
}

// ---- "jaudiowrapper"

void *jaudiowrapper_new(t_object *owner, t_symbol *typeName) {
  const char *name = text(typeName);
  long index = -1;
  if (g_list && g_list->count > 0) {
    // A null or empty type name picks the first type in the list.
    if (!*name) index = 0;
    for (long i = 0; index < 0 && i < g_list->count; ++i)
      if (!std::strcmp(g_list->names[i]->s_name, name)) index = i;
  }
  if (index < 0) {
    error("unknown audio device type %s", name);
    return nullptr;
  }
  auto *x = static_cast<t_jaudiowrapper *>(object_alloc(g_wrapperClass));
  if (!x) return nullptr;
  x->owner = owner;
  // Borrowed from g_list, which deletes it; shutdown sets this field to null.
  x->type = g_list->types[static_cast<int>(index)];
  x->device = nullptr;
  x->iocallback = nullptr;
  x->hardwarecallback = nullptr;
  x->callback = nullptr;
  x->samplerate = 0;
  x->vectorsize = 0;
  x->inputname = nullptr;
  x->outputname = nullptr;
  x->starting = false;
  x->restartpending = false;
  x->type->scanForDevices();
  const juce::StringArray ins = x->type->getDeviceNames(true), outs = x->type->getDeviceNames(false);
  // Indexing a StringArray out of range gives an empty string, so a type with no default device
  // passes an empty name.
  const juce::String in = ins[x->type->getDefaultDeviceIndex(true)];
  const juce::String out = outs[x->type->getDefaultDeviceIndex(false)];
  x->device = x->type->createDevice(out, in);
  x->callback = new WrapperCallback(x);
  x->type->addListener(x->callback);
  // Joins the live set last, so shutdown meets only wrappers that are fully set up.
  std::lock_guard<std::mutex> hold(g_liveLock);
  g_live.insert(x);
  return x;
}

void jaudiowrapper_free(t_jaudiowrapper *x) {
  {
    // Leaves the set first, so that shutdown no longer finds this wrapper while it is taken apart.
    std::lock_guard<std::mutex> hold(g_liveLock);
    g_live.erase(x);
  }
  // The device goes before the callback, because a running device still calls into it.
  releaseDevice(x);
  if (x->callback) {
    if (x->type) x->type->removeListener(x->callback);
    delete x->callback;
    x->callback = nullptr;
  }
}

void jaudiowrapper_getsamplerates(t_jaudiowrapper *x, double **rates, long *count) {
  if (!x->device) return putList(nullptr, 0, reinterpret_cast<void **>(rates), count);
  const juce::Array<double> all = x->device->getAvailableSampleRates();
  double *block = all.isEmpty() ? nullptr : static_cast<double *>(sysmem_newptr(sizeof(double) * all.size()));
  if (block) std::copy(all.begin(), all.end(), block);
  putList(block, all.size(), reinterpret_cast<void **>(rates), count);
}

void jaudiowrapper_getvectorsizes(t_jaudiowrapper *x, t_atom_long **sizes, long *count) {
  if (!x->device) return putList(nullptr, 0, reinterpret_cast<void **>(sizes), count);
  const juce::Array<int> all = x->device->getAvailableBufferSizes();
  auto *block =
      all.isEmpty() ? nullptr : static_cast<t_atom_long *>(sysmem_newptr(sizeof(t_atom_long) * all.size()));
  // Converts element by element, since JUCE's sizes are int and the caller's are t_atom_long.
  if (block) std::copy(all.begin(), all.end(), block);
  putList(block, all.size(), reinterpret_cast<void **>(sizes), count);
}

void jaudiowrapper_getdevicenames(t_jaudiowrapper *x, long output, t_symbol ***names, long *count) {
  const juce::StringArray all = deviceNames(x, output != 0);
  putList(newSymbols(all, ""), all.size(), reinterpret_cast<void **>(names), count);
}

void jaudiowrapper_getnuminputchannels(t_jaudiowrapper *x, long *count) {
  if (count) *count = x->device ? x->device->getInputChannelNames().size() : 0;
}

void jaudiowrapper_getnumoutputchannels(t_jaudiowrapper *x, long *count) {
  if (count) *count = x->device ? x->device->getOutputChannelNames().size() : 0;
}

// Without a device the names pointer is set to null too, so a caller that
// frees what it got frees nothing.
void channelNames(t_jaudiowrapper *x, bool output, t_symbol ***names, long *count) {
  if (!x->device) return putList(nullptr, 0, reinterpret_cast<void **>(names), count);
  const juce::StringArray all =
      output ? x->device->getOutputChannelNames() : x->device->getInputChannelNames();
  putList(newSymbols(all, output ? "Output" : "Input"), all.size(), reinterpret_cast<void **>(names), count);
}

void jaudiowrapper_getinputchannelnames(t_jaudiowrapper *x, t_symbol ***names, long *count) {
  channelNames(x, false, names, count);
}

void jaudiowrapper_getoutputchannelnames(t_jaudiowrapper *x, t_symbol ***names, long *count) {
  channelNames(x, true, names, count);
}

void jaudiowrapper_getdefaultdeviceindex(t_jaudiowrapper *x, long output, long *index) {
  if (!index) return;
  // Shifts by one for the "None" in front of the names: JUCE's device 0 is reported as 1, and -1,
  // no default, as 0.
  const int def = x->type ? x->type->getDefaultDeviceIndex(output == 0) : -1;
  *index = def >= 0 ? def + 1 : 0;
}

// Position of the name last given to createdevice in the list getdevicenames returns. 0 stands for
// "None" and also answers for no device, no recorded name or a name no longer present.
long currentIndex(t_jaudiowrapper *x, bool output) {
  t_symbol *name = output ? x->outputname : x->inputname;
  if (!x->device || !name) return 0;
  const juce::StringArray all = deviceNames(x, output);
  t_symbol **shown = newSymbols(all, "");
  long found = 0;
  for (int i = 1; i < all.size() && !found; ++i)
    if (all[i] == juce::String::fromUTF8(name->s_name) || (shown && shown[i] == name)) found = i;
  sysmem_freeptr(shown);
  return found;
}

void jaudiowrapper_getcurrentinputdeviceindex(t_jaudiowrapper *x, long *index) {
  if (index) *index = currentIndex(x, false);
}

void jaudiowrapper_getcurrentoutputdeviceindex(t_jaudiowrapper *x, long *index) {
  if (index) *index = currentIndex(x, true);
}

void jaudiowrapper_getdefaultvectorsize(t_jaudiowrapper *x, long *size) {
  if (size) *size = x->device ? x->device->getDefaultBufferSize() : kNoDeviceVectorSize;
}

// Prefers 44100 when the device offers it or lists no rates, else takes the first rate: {48000,
// 96000} gives 48000.
void jaudiowrapper_getdefaultsamplerate(t_jaudiowrapper *x, double *rate) {
  if (!rate) return;
  *rate = kNoDeviceSampleRate;
  if (!x->device) return;
  const juce::Array<double> all = x->device->getAvailableSampleRates();
  if (!all.isEmpty() && !all.contains(kNoDeviceSampleRate)) *rate = all[0];
}

void jaudiowrapper_setsamplerate(t_jaudiowrapper *x, t_atom_long rate) {
  const double value = static_cast<double>(rate);
  // Setting the same rate again must not interrupt a playing device.
  if (value == x->samplerate) return;
  x->samplerate = value;
  restartIfOpen(x);
}

void jaudiowrapper_setvectorsize(t_jaudiowrapper *x, t_atom_long size) {
  if (size == x->vectorsize) return;
  x->vectorsize = size;
  restartIfOpen(x);
}

// The old device is gone before the new one is made, and the new one stays closed until "start".
// The names are recorded even if no device could be created.
void jaudiowrapper_createdevice(t_jaudiowrapper *x, t_symbol *input, t_symbol *output) {
  releaseDevice(x);
  x->inputname = input;
  x->outputname = output;
  if (x->type)
    x->device = x->type->createDevice(juce::String::fromUTF8(text(output)), juce::String::fromUTF8(text(input)));
}

void jaudiowrapper_setiocallback(t_jaudiowrapper *x, t_jaw_iocallback fn) { x->iocallback = fn; }

void jaudiowrapper_sethardwarecallback(t_jaudiowrapper *x, t_jaw_hardwarecallback fn) { x->hardwarecallback = fn; }

void jaudiowrapper_start(t_jaudiowrapper *x) {
  jaudiowrapper_open(x);
  startOpenDevice(x);
}

// Closes the device but keeps it, so a later start reopens it with the stored rate and size.
void jaudiowrapper_stop(t_jaudiowrapper *x) {
  if (!x->device || !x->device->isOpen()) return;
  x->device->stop();
  x->device->close();
}

// The workgroup's limit when the device has a valid one above 0, else the number of physical
// cores.
t_atom_long jaudiowrapper_audiothreadcount(t_jaudiowrapper *x) {
  if (x->device) {
    const audio::AudioWorkgroup group = audio::getAudioWorkgroup(*x->device);
    if (group.isValid()) {
      const long most = group.maxParallelThreads();
      if (most > 0) return most;
    }
  }
  return sysparallel_physical_processorcount();
}

// A closed device (or one that failed to open) reports no rate: the period
// would be infinite, so the thread keeps its policy.
void *jaudiowrapper_audiothreadjoin(t_jaudiowrapper *x) {
  if (!x || !x->device) return nullptr;
  const double rate = x->device->getCurrentSampleRate();
  const int size = x->device->getCurrentBufferSizeSamples();
  // Written as a negation so that a rate that is not a number is turned away too.
  if (!(rate > 0) || size <= 0) return nullptr;
  // One buffer's duration: 512 frames at 48000 last about 10.67 ms, or 10,666,667 ns, and half of
  // that is passed as the second argument.
  const t_atom_ulong period = milliseconds_to_nanoseconds(size * 1000.0 / rate);
  mach_set_realtime(period, period / 2, period);
  audio::AudioWorkgroup group = audio::getAudioWorkgroup(*x->device);
  if (!group.isValid()) return nullptr;
  auto *token = new audio::JoinToken;
  token->workgroup = std::move(group);
  audio::joinWorkgroup(*token);
  return token;
}

void jaudiowrapper_audiothreadleave(t_jaudiowrapper *x, audio::JoinToken *token) {
  if (!x || !token) return;
  // The token is deleted even when the join failed or the device has gone; only the leave itself
  // depends on them.
  if (x->device && token->joined) audio::leaveWorkgroup(*token);
  delete token;
}

void jaudiowrapper_audiocaptureauth(t_jaudiowrapper *, long granted) {
  if (!granted) avauthchecker_warnaudiocapturedenied();
}

// ---- "jaw_typelist"

void *jaw_typelist_new() { return object_alloc(g_typelistClass); }

// Hands out the list's own array, not a copy: callers must not free it, unlike the names from the
// wrapper's methods, and it ends with shutdown.
void jaw_typelist_gettypes(t_object *, t_symbol ***names, long *count) {
  if (names) *names = g_list ? g_list->names : nullptr;
  if (count) *count = g_list ? g_list->count : 0;
}

}  // namespace

namespace zel::platform::audio {

// Read only when setup builds the list, so it has to be set before that.
void limitTypesToNullForTests(bool onlyNull) { g_onlyNull = onlyNull; }

}  // namespace zel::platform::audio

extern "C" {

void jaudiowrapper_setup(void) {
  if (g_list) return;
  auto *list = new TypeList;
  if (!g_onlyNull) list->manager.createAudioDeviceTypes(list->types);
  // The null type is added last and without condition, so the list has at least one entry and real
  // types come before it. The array takes ownership.
  list->types.add(audio::createNullAudioDeviceType().release());
  list->count = list->types.size();
  list->names = static_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *) * static_cast<size_t>(list->count)));
  // g_list stays null on failure, so a later call can try again.
  if (!list->names) {
    delete list;
    return;
  }
  // names[i] belongs to types[i]; jaudiowrapper_new finds a name in one and uses its index in the
  // other.
  for (int i = 0; i < list->types.size(); ++i) list->names[i] = gensym(list->types[i]->getTypeName().toRawUTF8());
  g_list = list;
}

void jaudiowrapper_shutdown(void) {
  if (!g_list) return;
  // A wrapper that outlives the list keeps no device and no listener on a
  // deleted type; freeing it later does nothing more.
  std::set<t_jaudiowrapper *> live;
  {
    // Copies the set so that the lock is not held while devices are stopped and deleted.
    std::lock_guard<std::mutex> hold(g_liveLock);
    live = g_live;
  }
  for (t_jaudiowrapper *x : live) {
    releaseDevice(x);
    // Only unregisters the callback; the wrapper still owns it and deletes it when freed.
    if (x->type && x->callback) x->type->removeListener(x->callback);
    x->type = nullptr;
  }
  for (int i = g_list->types.size() - 1; i >= 0; --i) g_list->types.remove(i);
  // Frees the array alone; the symbols in it came from gensym and are not the list's to free.
  sysmem_freeptr(g_list->names);
  delete g_list;
  g_list = nullptr;
}

void jaudiowrapper_initclass(void) {
  // Skips a class already made here or already registered under that name; in the second case
  // g_wrapperClass stays null.
  if (!g_wrapperClass && !class_findbyname(ps_nobox, ps_jaudiowrapper)) {
    t_class *c = class_new("jaudiowrapper", asMethod(jaudiowrapper_new), asMethod(jaudiowrapper_free),
                           sizeof(t_jaudiowrapper), nullptr, atomtype_cant, 0);
    const std::pair<const char *, method> methods[] = {
        {"getsamplerates", asMethod(jaudiowrapper_getsamplerates)},
        {"getvectorsizes", asMethod(jaudiowrapper_getvectorsizes)},
        {"getdevicenames", asMethod(jaudiowrapper_getdevicenames)},
        {"getnuminputchannels", asMethod(jaudiowrapper_getnuminputchannels)},
        {"getnumoutputchannels", asMethod(jaudiowrapper_getnumoutputchannels)},
        {"getinputchannelnames", asMethod(jaudiowrapper_getinputchannelnames)},
        {"getoutputchannelnames", asMethod(jaudiowrapper_getoutputchannelnames)},
        {"getdefaultdeviceindex", asMethod(jaudiowrapper_getdefaultdeviceindex)},
        {"getcurrentinputdeviceindex", asMethod(jaudiowrapper_getcurrentinputdeviceindex)},
        {"getcurrentoutputdeviceindex", asMethod(jaudiowrapper_getcurrentoutputdeviceindex)},
        {"getdefaultvectorsize", asMethod(jaudiowrapper_getdefaultvectorsize)},
        {"getdefaultsamplerate", asMethod(jaudiowrapper_getdefaultsamplerate)},
        {"setsamplerate", asMethod(jaudiowrapper_setsamplerate)},
        {"setvectorsize", asMethod(jaudiowrapper_setvectorsize)},
        {"createdevice", asMethod(jaudiowrapper_createdevice)},
        {"setiocallback", asMethod(jaudiowrapper_setiocallback)},
        {"sethardwarecallback", asMethod(jaudiowrapper_sethardwarecallback)},
        {"start", asMethod(jaudiowrapper_start)},
        {"stop", asMethod(jaudiowrapper_stop)},
        {"audiothreadcount", asMethod(jaudiowrapper_audiothreadcount)},
        {"audiothreadjoin", asMethod(jaudiowrapper_audiothreadjoin)},
        {"audiothreadleave", asMethod(jaudiowrapper_audiothreadleave)},
        {"audiocaptureauth", asMethod(jaudiowrapper_audiocaptureauth)},
    };
    for (const auto &[name, m] : methods) class_addmethod(c, m, name, atomtype_cant, 0);
    class_register(ps_nobox, c);
    g_wrapperClass = c;
  }
  if (!g_typelistClass && !class_findbyname(ps_nobox, ps_jaw_typelist)) {
    t_class *c = class_new("jaw_typelist", asMethod(jaw_typelist_new), nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(c, asMethod(jaw_typelist_gettypes), "gettypes", atomtype_cant, 0);
    class_register(ps_nobox, c);
    g_typelistClass = c;
  }
  static bool installed = false;
  jaudiowrapper_setup();
  // Installed once per process, while setup runs on each call and so can rebuild the list after a
  // shutdown.
  if (!installed) quittask_install(asMethod(jaudiowrapper_shutdown), nullptr);
  installed = true;
}

}  // extern "C"
