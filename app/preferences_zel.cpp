// The preferences the application object declares for itself, in their
// fixed order, with the accessors of those that do more than store, and the
// methods "zel" answers for the preferences window. Values live in the
// atomic state here, in the setting they front, or in the attribute itself
// (no accessors).

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/app_neighbours_internal.h"
#include "app/appstate_testing.h"
#include "platform/cocoa_utils.h"
#include "app/preferences_internal.h"
#include "app/zelobj_internal.h"
#include "web/cef_startup.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

namespace zel::app::prefs {
namespace {

using zel::asMethod;

// Stands for "no value" in the symbol settings: answered in place of null, and compared by pointer
// in setScan.
t_symbol *empty() { return ps_; }

// The longest path text the path preferences look at.
constexpr size_t kMostPathBytes = 2048;
// The file type the path layer gives folders ("fold").
constexpr t_fourcc kFolderType = ((t_fourcc)'f' << 24) | ((t_fourcc)'o' << 16) | ((t_fourcc)'l' << 8) | 'd';

// ---- state

// The option bytes, at their values before any file is read.
struct OptionBytes {
  // One char for each on/off option. A byte added here becomes a preference only once a row of
  // declareTable points at it.
  char overdrive = 0, autofixwidth = 1, segpatchcords = 0, assistance = 1, layoutbubbles = 0;
  char autoconnectusesmouseposition = 0, patchingmechanics = 1, zelatstartup = 1, filebrowseratstartup = 0;
  char helpinlockedpatchers = 0, loadbangonpaste = 0, autoboxedit_patching = 0, selecttextonclick_patching = 0;
  char probeenable = 0, eventprobing = 0, disableschedstop = 0, startuptour = 1, autocompletionspace = 1;
  char imprint_setdefaults = 0, checkforupdates = 1, restorewindows = 1, useexternaleditor = 0;
  char showpatcherstyle = 0, prioritizepatchlines = 0, savesingletons = 0, constrainduplicates = 0;
  char savedependencies = 1, n4z_debug_log_enabled = 0, quox_server_autostart = 1;
};
// Lives as long as the program because declareTable hands out the addresses of its bytes.
// resetState assigns defaults into this same object, so those addresses stay good.
OptionBytes g_options;

// The symbols held here; set from any thread.
struct Held {
  // Null until the first store, so these are read through held(). Each is atomic on its own only:
  // several read one after another, as in tellQuox, need not come from the same moment.
  std::atomic<t_symbol *> crashrecovery{nullptr}, externaleditor{nullptr}, gfxengine{nullptr};
  std::atomic<t_symbol *> vstscan{nullptr}, n4zLogName{nullptr}, n4zLogFolder{nullptr};
  std::atomic<t_symbol *> quoxLogFile{nullptr}, quoxLogFolder{nullptr};
  std::atomic<t_atom_long> quoxLogLevel{0};
};
Held g_held;

// Loads once and tests that copy, so a store from another thread cannot change the value between
// the test and the return.
t_symbol *held(const std::atomic<t_symbol *> &s) {
  t_symbol *v = s.load();
  return v ? v : empty();
}

// ---- answering

t_zel_err answerLong(long *argc, t_atom **argv, t_atom_long v) {
  // The value is wrapped in one local atom, and answerAtom passes it on through the caller's argc
  // and argv. The float and symbol forms work the same way.
  t_atom a;
  atom_setlong(&a, v);
  return zel::prefs::answerAtom(argc, argv, a);
}
t_zel_err answerFloat(long *argc, t_atom **argv, double v) {
  t_atom a;
  atom_setfloat(&a, v);
  return zel::prefs::answerAtom(argc, argv, a);
}
t_zel_err answerSym(long *argc, t_atom **argv, t_symbol *v) {
  t_atom a;
  // A null symbol is answered as the empty one, so the reader finds a symbol in the atom either
  // way.
  atom_setsym(&a, v ? v : empty());
  return zel::prefs::answerAtom(argc, argv, a);
}
// True when there is a first atom to read. Many setters leave their setting alone when it is
// false, while setQuoxLogLevel falls back to 1.
bool given(long argc, t_atom *argv) { return argc > 0 && argv; }
// Setters that pass the empty symbol as none are cleared by a message without arguments, unlike
// those that return early.
t_symbol *symOr(long argc, t_atom *argv, t_symbol *none) { return given(argc, argv) ? atom_getsym(argv) : none; }
// Asks the attribute itself for its name, which lets one accessor serve several rows and find out
// which of them it was called for.
t_symbol *nameOf(t_object *attr) { return static_cast<t_symbol *>(object_method(attr, ps_getname)); }
// Reads a function another part has left in the symbol's s_thing. It is null when nothing was
// bound, so callers test it first. The cast checks nothing: the arguments given to zel::invoke
// have to match the bound function.
method boundFunction(const char *name) { return reinterpret_cast<method>(gensym(name)->s_thing); }

// ---- the scheduler

t_zel_err getRefresh(t_object *, t_object *, long *argc, t_atom **argv) {
  return answerFloat(argc, argv, refreshRate());
}
t_zel_err setRefresh(t_object *, t_object *, long argc, t_atom *argv) {
  // Zero and negative rates are dropped without a message: with 30 in force, setting 0 leaves 30.
  if (given(argc, argv) && atom_getfloat(argv) > 0) setRefreshRate(atom_getfloat(argv));
  return KERR_NONE;
}
t_zel_err getInterval(t_object *, t_object *, long *argc, t_atom **argv) {
  return answerFloat(argc, argv, timerInterval());
}
// The timer's smallest step (ms).
constexpr double kTimerIncrement = 1;
t_zel_err setInterval(t_object *, t_object *, long argc, t_atom *argv) {
  if (!given(argc, argv)) return KERR_NONE;
  double ms = atom_getfloat(argv);
  // Too small a step is raised, not refused: 0.25 becomes 1, and 5 stays 5.
  setTimerInterval(ms < kTimerIncrement ? kTimerIncrement : ms);
  return KERR_NONE;
}
t_zel_err getSlop(t_object *, t_object *, long *argc, t_atom **argv) {
  double slop = 0;
  // Passing -1 only asks. The slop in force comes back through the pointer and nothing is set.
  sched_setslop(&slop, -1);
  return answerFloat(argc, argv, slop);
}
// -1 leaves the slop as it is; another negative value would make the
// scheduler run events before their time, so it is refused aloud.
t_zel_err setSlop(t_object *x, t_object *, long argc, t_atom *argv) {
  if (!given(argc, argv)) return KERR_NONE;
  double slop = atom_getfloat(argv), old = 0;
  // Has to come before the test for negative values, which would otherwise refuse -1 with a
  // warning.
  if (slop == -1) return KERR_NONE;
  // Fetched before the range test because the warning names the slop that stays in force.
  sched_setslop(&old, -1);
  if (slop < 0) {
    object_warn(x, "setslop: %g ignored (below 0), keeping %g", slop, old);
    return KERR_NONE;
  }
  sched_setslop(nullptr, slop);
  return KERR_NONE;
}

// The scheduler call is the template argument, so one getter and one setter serve the poll, queue
// and redraw throttles. A row must name the same call in both.
template <long (*Throttle)(long, long *)>
t_zel_err getThrottle(t_object *, t_object *, long *argc, t_atom **argv) {
  // As with the slop, -1 asks without setting; here the current value is the return value.
  return answerLong(argc, argv, Throttle(-1, nullptr));
}
// -1 leaves the throttle as it is; 0 or less would stall the queue it
// throttles, so it is refused aloud.
template <long (*Throttle)(long, long *)>
t_zel_err setThrottle(t_object *x, t_object *attr, long argc, t_atom *argv) {
  if (!given(argc, argv)) return KERR_NONE;
  t_atom_long n = atom_getlong(argv);
  // Leaves early so that -1 passes without the warning below.
  if (n == -1) return KERR_NONE;
  // With 10 in force, 0 is refused and 10 stays; 1 is the lowest value that gets through.
  if (n < 1) {
    object_warn(x, "%s: %lld ignored (below 1), keeping %ld", nameOf(attr)->s_name, (long long)n,
                Throttle(-1, nullptr));
    return KERR_NONE;
  }
  Throttle((long)n, nullptr);
  return KERR_NONE;
}

// The option's value arrives as an integer and is reduced to on or off, so 2 counts as on.
void overdriveNotify(t_object *, t_atom_long value) { overdriveChanged(value != 0); }
void eventProbingNotify(t_object *, t_atom_long value) { zel::outlet::setEventProbing(value != 0); }

// ---- fronts for attributes of "zel"

struct Front {
  // A preference that holds no value of its own: key is its name in the table, target the
  // attribute of "zel" that reads and writes go to.
  const char *key;
  const char *target;
};
// Each pair belongs to a row of declareTable that uses getFront and setFront. A row with those
// accessors but no pair here would fail on reading and ignore what is written.
const Front kFronts[] = {
    {"seteventinterval", "eventinterval"},   {"setmixergbitmode", "mixergbitmode"},
    {"setmixerlatency", "mixerlatency"},     {"setmixerramptime", "mixerramptime"},
    {"setmixerparallel", "mixerparallel"},   {"setscrollbarmode", "scrollbarmode"},
    {"setarrowkeysscrollpatcher", "arrowkeysscrollpatcher"}, {"setnativefontpanel", "nativefontpanel"},
};
t_symbol *frontTarget(t_object *attr) {
  t_symbol *name = nameOf(attr);
  // Symbols are unique for their text, so comparing pointers is enough. "setmixerlatency" leads to
  // "mixerlatency"; a name outside the table gives null.
  for (const Front &f : kFronts)
    if (name == gensym(f.key)) return gensym(f.target);
  return nullptr;
}
t_zel_err getFront(t_object *x, t_object *attr, long *argc, t_atom **argv) {
  t_symbol *target = frontTarget(attr);
  // An unknown key is an error for a reader, while setFront below lets it pass as a write without
  // effect.
  if (!target) return KERR_GENERIC;
  return object_attr_getvalueof(x, target, argc, argv);
}
t_zel_err setFront(t_object *x, t_object *attr, long argc, t_atom *argv) {
  t_symbol *target = frontTarget(attr);
  if (!target || !given(argc, argv)) return KERR_NONE;
  // Only the first atom is handed on, however many came. The target's own setter judges the value,
  // and its error code is returned.
  t_zel_err err = object_attr_setvalueof(x, target, 1, argv);
  // Comes after the write, so the windows are refreshed with the new mode already in the
  // attribute.
  if (target == ps_scrollbarmode) ::jwind_refreshscrollbarmode();
  return err;
}

// ---- folders, files and names

template <long DeviceProjects>
t_zel_err getProjectsFolder(t_object *, t_object *, long *argc, t_atom **argv) {
  char text[MAX_PATH_CHARS] = "";
  project_getdefaultpotentialpath(text, DeviceProjects);
  return answerSym(argc, argv, gensym(text));
}
// The argument picks the folder: the table uses 0 for "defaultprojectsfolder" and 1 for
// "defaultz4tdevicesfolder". Getter and setter of a row must agree on it.
template <long DeviceProjects>
t_zel_err setProjectsFolder(t_object *, t_object *, long argc, t_atom *argv) {
  char text[MAX_PATH_CHARS] = "";
  // The buffer starts zeroed and its last byte is never written, so a text that is too long is cut
  // but still terminated.
  std::strncpy(text, symOr(argc, argv, empty())->s_name, sizeof text - 1);
  project_setdefaultpotentialpath(text, DeviceProjects);
  return KERR_NONE;
}

// The proxy address may carry credentials: it is handed on, never posted.
t_zel_err getProxy(t_object *, t_object *, long *argc, t_atom **argv) {
  char text[kMostPathBytes] = "";
  cweb_getproxyurlfromfile(text, sizeof text);
  return answerSym(argc, argv, gensym(text));
}
t_zel_err setProxy(t_object *x, t_object *, long argc, t_atom *argv) {
  // Written through another attribute of the same object, whose error code becomes this setter's.
  // The getter above asks the web layer instead.
  return object_attr_setsym(x, ps_zelurlproxy, symOr(argc, argv, empty()));
}

t_zel_err getCrashRecovery(t_object *, t_object *, long *argc, t_atom **argv) {
  return answerSym(argc, argv, held(g_held.crashrecovery));
}
t_zel_err setCrashRecovery(t_object *, t_object *, long argc, t_atom *argv) {
  // An empty message is ignored here instead of clearing the mode, so the choice made before it
  // stays.
  if (!given(argc, argv)) return KERR_NONE;
  t_symbol *value = atom_getsym(argv);
  g_held.crashrecovery.store(value);
  return KERR_NONE;
}

// The application's name alone: after the last "/", before the last ".".
std::string applicationName(const char *text) {
  std::string name = text;
  size_t slash = name.rfind('/');
  // Folders go first, so that a dot in a folder's name is not taken for the extension:
  // "/opt/v1.2/edit" becomes "edit", where the dot search alone would leave "/opt/v1".
  if (slash != std::string::npos) name.erase(0, slash + 1);
  size_t dot = name.rfind('.');
  // Only the last dot counts: "Foo.app" gives "Foo", "edit-2.1.app" gives "edit-2.1", and a name
  // without a dot stays whole.
  if (dot != std::string::npos) name.erase(dot);
  return name;
}
t_zel_err getExternalEditor(t_object *, t_object *, long *argc, t_atom **argv) {
  return answerSym(argc, argv, held(g_held.externaleditor));
}
t_zel_err setExternalEditor(t_object *, t_object *, long argc, t_atom *argv) {
  // Only the bare name is kept, so after "/Apps/Foo.app" the getter answers "Foo". A message
  // without arguments clears the editor.
  g_held.externaleditor.store(gensym(applicationName(symOr(argc, argv, empty())->s_name).c_str()));
  return KERR_NONE;
}

// A folder key keeps the text only when it names an existing folder.
bool isFolder(const char *text) {
  // Up to 2047 bytes fit with the terminator. A longer text is refused, not cut, because a
  // shortened path could name a different folder.
  if (!text || !*text || std::strlen(text) >= kMostPathBytes) return false;
  // The lookup gets a copy it may write to; the text of a symbol is shared by everyone who uses
  // that symbol and must not change.
  char name[kMostPathBytes];
  std::strncpy(name, text, sizeof name - 1);
  name[sizeof name - 1] = '\0';
  short path = 0;
  t_fourcc type = 0;
  // Being found is not enough: a plain file under that name fails the type test.
  return locatefile_extended(name, &path, &type, nullptr, 0) == 0 && type == kFolderType;
}
t_symbol *folderOrEmpty(long argc, t_atom *argv) {
  t_symbol *text = symOr(argc, argv, empty());
  // A text that names no folder clears the setting; the folder held before is not kept.
  return isFolder(text->s_name) ? text : empty();
}

// ---- the code-export runtime

void tellQuox() {
  // Without a bound receiver there is nothing to tell. The values stay in g_held, and a later call
  // sends them once a receiver exists.
  method f = boundFunction("##quox_setpreferences##");
  if (!f) return;
  t_dictionary *d = dictionary_new();
  if (!d) return;
  // All three settings go each time, whichever of them changed, so the receiver gets a full set
  // and has nothing to merge.
  dictionary_appendsym(d, ps_quox_log_file, held(g_held.quoxLogFile));
  dictionary_appendsym(d, ps_quox_log_folder, held(g_held.quoxLogFolder));
  dictionary_appendlong(d, ps_quox_log_level, g_held.quoxLogLevel.load());
  t_handle blob = nullptr;
  if (dictionary_serializeblob(d, &blob) == KERR_NONE && blob) {
    // Locked so that the block stays in place while the receiver works on the plain pointer. That
    // pointer is good only during the call, as the handle is freed right after it.
    sysmem_lockhandle(blob, 1);
    zel::invoke(f, static_cast<const char *>(*blob));
    sysmem_lockhandle(blob, 0);
    sysmem_freehandle(blob);
  }
  // The dictionary is separate from the serialized text and is released on both outcomes of the
  // serialization.
  object_free(d);
}

// The member pointer selects the symbol at compile time, so one getter serves both log names and
// both log folders of the table.
template <std::atomic<t_symbol *> Held::*Member>
t_zel_err getHeld(t_object *, t_object *, long *argc, t_atom **argv) {
  return answerSym(argc, argv, held(g_held.*Member));
}
t_zel_err setN4zLogName(t_object *, t_object *, long argc, t_atom *argv) {
  g_held.n4zLogName.store(symOr(argc, argv, empty()));
  return KERR_NONE;
}
t_zel_err setN4zLogFolder(t_object *, t_object *, long argc, t_atom *argv) {
  g_held.n4zLogFolder.store(folderOrEmpty(argc, argv));
  return KERR_NONE;
}
t_zel_err setQuoxLogFile(t_object *, t_object *, long argc, t_atom *argv) {
  // Stored before tellQuox, which takes no arguments and reads the values back from g_held. The
  // folder and level setters keep the same order.
  g_held.quoxLogFile.store(symOr(argc, argv, empty()));
  tellQuox();
  return KERR_NONE;
}
t_zel_err setQuoxLogFolder(t_object *, t_object *, long argc, t_atom *argv) {
  g_held.quoxLogFolder.store(folderOrEmpty(argc, argv));
  tellQuox();
  return KERR_NONE;
}
t_zel_err getQuoxLogLevel(t_object *, t_object *, long *argc, t_atom **argv) {
  return answerLong(argc, argv, g_held.quoxLogLevel.load());
}
t_zel_err setQuoxLogLevel(t_object *, t_object *, long argc, t_atom *argv) {
  // A message without arguments sets level 1, though the level is 0 before anything has been set.
  g_held.quoxLogLevel.store(given(argc, argv) ? atom_getlong(argv) : 1);
  tellQuox();
  return KERR_NONE;
}

// ---- graphics and the cache

t_zel_err getCacheSize(t_object *, t_object *, long *argc, t_atom **argv) {
  // The answer when there is no preferences dictionary to look in.
  double size = 1;
  if (t_dictionary *d = simpleprefs_dictionary()) dictionary_getfloat(d, ps_defaultcachesize, &size);
  return answerFloat(argc, argv, size);
}
t_zel_err setCacheSize(t_object *, t_object *, long argc, t_atom *argv) {
  t_dictionary *d = simpleprefs_dictionary();
  // Without a dictionary the new size is dropped and still reported as success; otherwise the
  // dictionary's own result is returned.
  if (!d || !given(argc, argv)) return KERR_NONE;
  return dictionary_appendfloat(d, ps_defaultcachesize, atom_getfloat(argv));
}

t_zel_err getGlEngine(t_object *, t_object *, long *argc, t_atom **argv) {
  t_symbol *gfx = held(g_held.gfxengine);
  // The "glengine" row has no state of its own. It mirrors the graphics engine, answering ps_vek
  // when that is ps_glcore and the same symbol in other cases.
  return answerSym(argc, argv, gfx == ps_glcore ? ps_vek : gfx);
}
// Setter of "glengine": a write succeeds without effect, since that row only reflects "gfxengine".
t_zel_err setNothing(t_object *, t_object *, long, t_atom *) { return KERR_NONE; }

// Has the argument list of a message method, so setGfxEngine can call it directly or queue it with
// defer.
void relaunch(t_object *, t_symbol *, long, t_atom *) { ::cocoa_utils_relaunchzel(); }

t_zel_err getGfxEngine(t_object *, t_object *, long *argc, t_atom **argv) {
  return answerSym(argc, argv, held(g_held.gfxengine));
}
// Changing the engine once GL windows exist takes a restart.
t_zel_err setGfxEngine(t_object *x, t_object *, long argc, t_atom *argv) {
  if (!given(argc, argv)) return KERR_NONE;
  // Stored before the question is asked: answering Cancel skips the relaunch, not the change.
  g_held.gfxengine.store(atom_getsym(argv));
  // While the window class is not loaded, the setter ends here without a warning or a question.
  if (!class_getifloaded(ps_ruvex, ps_rvx_window)) return KERR_NONE;
  object_warn(x, "Restart Zel to change graphics engine.");
  // Only the answer 1 goes on to the relaunch; any other result ends the setter with the new
  // engine stored.
  if (advise_explain(str_tr("Restart Zel?"), str_tr("Restart Zel to change graphics engine"), str_tr("OK"),
                     str_tr("Cancel"), nullptr) != 1)
    return KERR_NONE;
  // Called from another thread, the relaunch is queued, and defer runs it on the main thread.
  if (systhread_ismainthread())
    relaunch(x, nullptr, 0, nullptr);
  else
    defer(x, asMethod(relaunch), nullptr, 0, nullptr);
  return KERR_NONE;
}

// ---- templates

t_symbol *noneText() { return gensym(str_tr("<none>")); }
t_zel_err getTemplate(t_object *, t_object *, long *argc, t_atom **argv) {
  return answerSym(argc, argv, neighbours::template_getdefaultname(ps_box));
}
t_zel_err setTemplate(t_object *, t_object *, long argc, t_atom *argv) {
  t_symbol *name = symOr(argc, argv, empty());
  neighbours::template_setdefaultname(ps_box, name == noneText() ? empty() : name);
  return KERR_NONE;
}
}  // namespace
}  // namespace zel::app::prefs

extern "C" t_zel_err preferences_attr_gettemplate_enum(t_object *, t_object *, long *argc, t_atom **argv) {
  using namespace zel::app::prefs;
  long count = 0;
  t_symbol **names = nullptr;
  templates_getfilenames(&count, &names);
  if (!argc || !argv) return KERR_GENERIC;
  *argc = 0;
  *argv = count ? static_cast<t_atom *>(sysmem_newptr(count * (long)sizeof(t_atom))) : nullptr;
  // The count is written only once the array exists, so a failed allocation answers an empty list
  // instead of a length without atoms.
  if (*argv) {
    for (long i = 0; i < count; ++i) atom_setsym(*argv + i, names[i]);
    *argc = count;
  }
  // Only the array of pointers is given back; the symbols belong to the symbol table and stay good
  // in the atoms.
  sysmem_freeptr(names);
  return KERR_NONE;
}

namespace zel::app::prefs {
namespace {

// ---- the plug-in scan state

t_zel_err getScan(t_object *, t_object *, long *argc, t_atom **argv) {
  return answerSym(argc, argv, held(g_held.vstscan));
}
t_zel_err setScan(t_object *x, t_object *, long argc, t_atom *argv) {
  // The state is read once on entry, and the tests below go by that value even if a scan changes
  // it meanwhile.
  t_symbol *value = symOr(argc, argv, empty()), *state = held(g_held.vstscan);
  if (value == ps_inscan) {
    // ps_inscan only fills in a text where none is held yet. It never starts a scan and does not
    // replace a text already there.
    if (state == empty()) g_held.vstscan.store(gensym(str_tr("scanning...")));
    return KERR_NONE;
  }
  // A scan starts only on the step from empty to a value. While "a" is held, setting "b" just
  // replaces the text; after the empty symbol is set, the next value starts a scan again.
  if (value != empty() && state == empty())
    if (method f = boundFunction("##setplugpath_fullscan##")) {
      t_atom full;
      atom_setsym(&full, ps_full);
      zel::invoke(f, x, ps_full, 1L, &full);
    }
  // Runs after the bound function has returned, so the given value replaces whatever was stored
  // during that call.
  g_held.vstscan.store(value);
  return KERR_NONE;
}

// ---- the browser engine

t_zel_err getDebuggingPort(t_object *, t_object *, long *argc, t_atom **argv) {
  return answerLong(argc, argv, cweb_getremotedebuggingport());
}
t_zel_err setDebuggingPort(t_object *x, t_object *, long argc, t_atom *argv) {
  if (!given(argc, argv)) return KERR_NONE;
  t_atom_long port = atom_getlong(argv);
  // An unchanged port ends here, before the message. That covers a saved port which
  // preferences_preload has already handed to the engine when the start-up read sets it again.
  if (port == cweb_getremotedebuggingport()) return KERR_NONE;
  object_post(x, "jweb: Remote Debugging Port will update on Zel restart");
  engineDebuggingPort(port);
  return KERR_NONE;
}

// ---- the plug-in scan mode

// The stored value's first atom, as an integer.
t_zel_err getScanMode(t_object *x, t_object *attr, long *argc, t_atom **argv) {
  // Gets the attribute's standard getter from the attribute itself, because reading the value by
  // name would lead back to this function.
  auto standard = reinterpret_cast<method>(object_method(attr, ps_get_default));
  long n = 0;
  t_atom *atoms = nullptr;
  if (!standard || zel::invoke<t_zel_err>(standard, x, attr, &n, &atoms) != KERR_NONE) return KERR_GENERIC;
  // An empty value reads as 0. The atom is taken out before the array, which is this function's to
  // free, is released.
  t_atom_long first = n > 0 && atoms ? atom_getlong(atoms) : 0;
  sysmem_freeptr(atoms);
  return answerLong(argc, argv, first);
}

// ---- the table

struct Row {
  // One preference as declareTable writes it. Rows are filled by position, so the order of these
  // fields is part of the table's format.
  const char *key;
  const char *type;  // null: an option
  const char *label;
  const char *category;
  const char *style;
  long flags;
  long attrflags;
  // Getter and setter are independent: "vstscanmode" has only a getter, and "export_dpi" has
  // neither.
  method get = nullptr, set = nullptr;
  // The byte in g_options that holds the value, for rows with a null type. It follows get and set,
  // so such rows write two nullptr before it.
  char *option = nullptr;
  method notify = nullptr;
};
// Both belong in the flags column. The attrflags column beside it is a long as well, so a value
// put in the wrong one of the two still compiles.
constexpr long H = PREFERENCES_HIDDEN, N = PREFERENCES_NOTSAVED;

// A null type makes the row an option, and its style, attrflags, get and set are then not passed
// on. For a typed row it is option and notify that are not passed on, so a notify function there
// would not be called.
void declare(t_class *c, const Row &r) {
  if (!r.type)
    preferences_class_defineoption(c, r.key, r.label, r.category, r.option, r.notify, r.flags);
  else
    preferences_class_define(c, r.key, r.type, r.label, r.style, r.category, r.attrflags, r.get, r.set, r.flags);
}

// The rows are declared from top to bottom, so a row's place in the table is its place in the
// declaration order.
void declareTable(t_class *c) {
  OptionBytes &o = g_options;
  // Shared by the rows that front an attribute; the key in the row decides which attribute,
  // through kFronts.
  const method gF = asMethod(getFront), sF = asMethod(setFront);
  const Row rows[] = {
      {"export_dpi", "long", "Export Image Resolution (DPI)", "Interface", "enum", 0, 0},
      {"overdrive", nullptr, "Overdrive", "Scheduler", nullptr, 0, 0, nullptr, nullptr, &o.overdrive,
       asMethod(overdriveNotify)},
      {"autofixwidth", nullptr, "Auto Fix Width", "Patching", nullptr, H, 0, nullptr, nullptr, &o.autofixwidth},
      {"segpatchcords", nullptr, "Segmented Patch Cords", "Patching", nullptr, 0, 0, nullptr, nullptr,
       &o.segpatchcords},
      {"assistance", nullptr, "Assistance Bubbles", "Patching", nullptr, 0, 0, nullptr, nullptr, &o.assistance},
      {"layoutbubbles", nullptr, "Layout Bubbles", "Patching", nullptr, 0, 0, nullptr, nullptr, &o.layoutbubbles},
      {"autoconnectusesmouseposition", nullptr, "Mouse position determines inlet/outlet autoconnection", "Patching",
       nullptr, 0, 0, nullptr, nullptr, &o.autoconnectusesmouseposition},
      {"patchingmechanics", nullptr, "Enable Patching Mechanics", "Patching", nullptr, 0, 0, nullptr, nullptr,
       &o.patchingmechanics},
      {"zelatstartup", nullptr, "Zel Console at Startup", "Windows", nullptr, H, 0, nullptr, nullptr, &o.zelatstartup},
      {"filebrowseratstartup", nullptr, "File Browser at Startup", "Browser", nullptr, H, 0, nullptr, nullptr,
       &o.filebrowseratstartup},
      {"helpinlockedpatchers", nullptr, "Help In Locked Patchers", "Assistance", nullptr, H, 0, nullptr, nullptr,
       &o.helpinlockedpatchers},
      {"loadbangonpaste", nullptr, "Edit Operations Trigger Loadbang", "Patching", nullptr, 0, 0, nullptr, nullptr,
       &o.loadbangonpaste},
      {"autoboxedit_patching", nullptr, "Typing Edits Selected Box", "Patching", nullptr, 0, 0, nullptr, nullptr,
       &o.autoboxedit_patching},
      {"selecttextonclick_patching", nullptr, "Edit Box Text on Click", "Patching", nullptr, 0, 0, nullptr, nullptr,
       &o.selecttextonclick_patching},
      {"probeenable", nullptr, "Probing", "Debugging", nullptr, H, 0, nullptr, nullptr, &o.probeenable},
      {"eventprobing", nullptr, "Event Probing", "Debugging", nullptr, H, 0, nullptr, nullptr, &o.eventprobing,
       asMethod(eventProbingNotify)},
      {"disableschedstop", nullptr, "Disable Scheduler Stopping", "Debugging", nullptr, H, 0, nullptr, nullptr,
       &o.disableschedstop},
      {"startuptour", nullptr, "Show Tour on Startup", "Interface", nullptr, H, 0, nullptr, nullptr, &o.startuptour},
      {"refreshrate", "float64", "Refresh Rate (fps)", "Scheduler", nullptr, 0, 0, asMethod(getRefresh),
       asMethod(setRefresh)},
      {"autocompletionspace", nullptr, "Space Bar Accepts Autocompletion", "Interface", nullptr, 0, 0, nullptr, nullptr,
       &o.autocompletionspace},
      {"setinterval", "float64", "Scheduler Interval (ms)", "Scheduler", nullptr, 0, 0, asMethod(getInterval),
       asMethod(setInterval)},
      {"seteventinterval", "long", "Event Interval (ms)", "Scheduler", nullptr, 0, 0, gF, sF},
      {"setslop", "float64", "Scheduler Slop (ms)", "Scheduler", nullptr, 0, 0, asMethod(getSlop), asMethod(setSlop)},
      {"setpollthrottle", "long", "Poll Throttle", "Scheduler", nullptr, 0, 0,
       asMethod(getThrottle<sched_setpollthrottle>), asMethod(setThrottle<sched_setpollthrottle>)},
      {"setqueuethrottle", "long", "Queue Throttle", "Scheduler", nullptr, 0, 0,
       asMethod(getThrottle<sched_setqueuethrottle>), asMethod(setThrottle<sched_setqueuethrottle>)},
      {"setsysqelemthrottle", "long", "Redraw Queue Throttle", "Scheduler", nullptr, 0, 0,
       asMethod(getThrottle<sysqelem_setthrottle>), asMethod(setThrottle<sysqelem_setthrottle>)},
      {"setmixergbitmode", "long", "Enable Mixer Crossfade (Adds Latency)", "Mixer", "enumindex", 0, 0, gF, sF},
      {"setmixerlatency", "float64", "Mixer Crossfade Latency", "Mixer", nullptr, 0, 0, gF, sF},
      {"setmixerramptime", "float64", "Mixer Crossfade Ramp Time", "Mixer", nullptr, 0, 0, gF, sF},
      {"setmixerparallel", "long", "Enable Mixer Parallel Processing", "Mixer", "onoff", 0, 0, gF, sF},
      {"defaultprojectsfolder", "symbol", "Default Folder for Projects", "Files and Folders", "filefolder", 0, 0,
       asMethod(getProjectsFolder<0>), asMethod(setProjectsFolder<0>)},
      {"defaultz4tdevicesfolder", "symbol", "Default Folder for Zel for Trelo Device Projects", "Files and Folders",
       "filefolder", 0, 0, asMethod(getProjectsFolder<1>), asMethod(setProjectsFolder<1>)},
      {"setscrollbarmode", "long", "Show Scroll Bars", "Interface", "enumindex", 0, 0, gF, sF},
      {"setarrowkeysscrollpatcher", "long", "Arrow Keys Scroll Patcher", "Interface", "onoff", 0, 0, gF, sF},
      {"setnativefontpanel", "long", "Native Font Panel", "Interface", "onoff", 0, 0, gF, sF},
      {"imprint_setdefaults", nullptr, "Import Patches Using Default Values", "Files and Folders", nullptr, H, 0,
       nullptr, nullptr, &o.imprint_setdefaults},
      {"zelurlproxyname", "symbol", "URL Proxy", "Files and Folders", nullptr, 0, 0, asMethod(getProxy),
       asMethod(setProxy)},
      {"checkforupdates", nullptr, "Check for updates automatically", "Interface", nullptr, 0, 0, nullptr, nullptr,
       &o.checkforupdates},
      {"restorewindows", nullptr, "Restore Windows on Launch", "Interface", nullptr, 0, 0, nullptr, nullptr,
       &o.restorewindows},
      {"crashrecovery", "symbol", "Recover Edits After Crash", "Interface", "enum", 0, 0, asMethod(getCrashRecovery),
       asMethod(setCrashRecovery)},
      {"externaleditor", "symbol", "External Text Editor", "Interface", "application", 0, 0,
       asMethod(getExternalEditor), asMethod(setExternalEditor)},
      {"useexternaleditor", nullptr, "Always use External Text Editor", "Interface", nullptr, 0, 0, nullptr, nullptr,
       &o.useexternaleditor},
      {"videoengine", "symbol", "Video Engine", "Ruvex", "enum", 0, 0},
      {"defaultcachesize", "float64", "Default Cache Size", "Ruvex", nullptr, 0, 0, asMethod(getCacheSize),
       asMethod(setCacheSize)},
      {"glengine", "symbol", "OpenGL Engine", "Ruvex", nullptr, H, attrflag_get_closed, asMethod(getGlEngine),
       asMethod(setNothing)},
      {"gfxengine", "symbol", "Graphics Engine", "Ruvex", "enum", 0, 0, asMethod(getGfxEngine), asMethod(setGfxEngine)},
      {"defaultglcontext", "symbol", "Default GL Context", "Ruvex", nullptr, 0, 0},
      {"wiggletime", "long", "Patch Cord Wiggle Time (ms)", "Patching", nullptr, 0, 0},
      {"default_template", "symbol", "Default Patcher Template", "Files and Folders", "enum", 0, 0,
       asMethod(getTemplate), asMethod(setTemplate)},
      {"showpatcherstyle", nullptr, "Show Patcher Style", "Patching", nullptr, H, 0, nullptr, nullptr,
       &o.showpatcherstyle},
      {"prioritizepatchlines", nullptr, "Prioritize Patch Cords", "Patching", nullptr, 0, 0, nullptr, nullptr,
       &o.prioritizepatchlines},
      {"savesingletons", nullptr, "Add Patchers to Search Path on Save", "Files and Folders", nullptr, 0, 0, nullptr,
       nullptr, &o.savesingletons},
      {"wheelzoomfactor", "float32", "Mouse Wheel Zoom Sensitivity", "Patching", nullptr, 0, 0},
      {"vstscanmode", "long", "Audio Plug-In Scanning", "Audio", "enumindex", 0, 0, asMethod(getScanMode)},
      {"vstscan", "symbol", "Full Scan", "Audio", "scanbutton", N, attrflag_set_closed, asMethod(getScan),
       asMethod(setScan)},
      {"constrainduplicates", nullptr, "Keep Duplicated Objects in View", "Patching", nullptr, 0, 0, nullptr, nullptr,
       &o.constrainduplicates},
      {"savedependencies", nullptr, "Save Dependency Paths", "Files and Folders", nullptr, 0, 0, nullptr, nullptr,
       &o.savedependencies},
      {"n4z_debug_log_enabled", nullptr, "Enable Node for Zel Logging", "Node for Zel", nullptr, 0, 0, nullptr, nullptr,
       &o.n4z_debug_log_enabled},
      {"n4z_debug_log_name", "symbol", "Debug Log Filename", "Node for Zel", "text", 0, 0,
       asMethod(getHeld<&Held::n4zLogName>), asMethod(setN4zLogName)},
      {"n4z_debug_log_folder", "symbol", "Debug Log Folder", "Node for Zel", "filefolder", 0, 0,
       asMethod(getHeld<&Held::n4zLogFolder>), asMethod(setN4zLogFolder)},
      {"jwebremotedebuggingport", "long", "Remote Debugging Port", "jweb", nullptr, 0, 0, asMethod(getDebuggingPort),
       asMethod(setDebuggingPort)},
      {"quox_server_autostart", nullptr, "Start Quox Server on Launch", "Quox", nullptr, H, 0, nullptr, nullptr,
       &o.quox_server_autostart},
      {"quox_log_file", "symbol", "Quox Log Filename", "Quox", "text", H, attrflag_get_closed,
       asMethod(getHeld<&Held::quoxLogFile>), asMethod(setQuoxLogFile)},
      {"quox_log_folder", "symbol", "Quox Log Folder", "Quox", "filefolder", H, attrflag_get_closed,
       asMethod(getHeld<&Held::quoxLogFolder>), asMethod(setQuoxLogFolder)},
      {"quox_log_level", "long", "Quox Log Level", "Quox", nullptr, H, attrflag_get_closed, asMethod(getQuoxLogLevel),
       asMethod(setQuoxLogLevel)},
  };
  for (const Row &r : rows) declare(c, r);
}

// ---- attribute attributes beyond the declaration routine

void addAtoms(t_class *c, const char *key, const char *name, const std::vector<const char *> &texts,
              bool translate) {
  std::vector<t_atom> atoms(texts.size());
  // With translate false the text goes in as it stands, which matters where the text itself is the
  // stored value.
  for (size_t i = 0; i < texts.size(); ++i) atom_setsym(&atoms[i], gensym(translate ? str_tr(texts[i]) : texts[i]));
  class_attr_addattr_atoms(c, key, name, ps_atom, 0, (long)atoms.size(), atoms.data());
}

void addLong(t_class *c, const char *key, const char *name, t_atom_long value) {
  t_atom a;
  atom_setlong(&a, value);
  class_attr_addattr_atoms(c, key, name, ps_long, 0, 1, &a);
}

// Needs the table declared first, since the calls here attach to preferences that declareTable has
// created.
void declareExtras(t_class *c) {
  class_attr_addattr_parse(c, "export_dpi", "enumvals", ps_atom, 0, "72 96 150 300");
  // The translated lists belong to "long" preferences, which store a number, so the wording may
  // change with the language.
  addAtoms(c, "setmixergbitmode", "enumvals", {"Off", "On", "Auto"}, true);
  addAtoms(c, "setscrollbarmode", "enumvals", {"Dynamically", "Always", "System Default"}, true);
  // This and the next two belong to "symbol" preferences, where the text is the value. Translated,
  // "Ask" would no longer be the ps_Ask that zelClass stores.
  addAtoms(c, "crashrecovery", "enumvals", {"Ask", "Always", "Never"}, false);
  addAtoms(c, "videoengine", "enumvals", {"qt", "kaplo", "avf"}, false);
  addAtoms(c, "gfxengine", "enumvals", {"gl2"}, false);
  addAtoms(c, "vstscanmode", "enumvals", {"Minimal/Fast", "Complete/Slow"}, true);
  addAtoms(c, "quox_log_level", "enumvals", {"Debug", "Info", "Warn", "Error"}, true);
  // A getter instead of a fixed list, so the template folders are read when the choices are asked
  // for and not at registration.
  class_attr_addattr(c, ps_default_template,
                     attribute_new("enumvals", ps_atom, 0, asMethod(preferences_attr_gettemplate_enum), nullptr));
  for (const char *key : {"setmixergbitmode", "setmixerparallel", "setscrollbarmode", "default_template"})
    addLong(c, key, "basic", 1);
  // The numbers count within a category: "Node for Zel" runs from 1 to 3, and "Quox" starts again
  // at 1.
  const std::pair<const char *, long> orders[] = {
      {"n4z_debug_log_enabled", 1}, {"n4z_debug_log_name", 2}, {"n4z_debug_log_folder", 3},
      {"quox_server_autostart", 1}, {"quox_log_file", 2},      {"quox_log_folder", 3},
      {"quox_log_level", 4}};
  for (const auto &o : orders) addLong(c, o.first, "order", o.second);
  // Supplied here because the table's row for this key leaves its style null.
  class_attr_addattr_parse(c, "quox_log_level", "style", ps_symbol, 0, "enumindex");
}

}  // namespace

// The order matters: the table creates the preferences that the extras then attach to.
void zelClass(t_class *c) {
  declareTable(c);
  declareExtras(c);
  // Held symbols start out null, so without this the getter would answer the empty symbol, which
  // is not among the listed choices, until a mode is set.
  g_held.crashrecovery.store(ps_Ask);
  addWindowMethods(c);
}

// Puts back the values kept in this file, with crash recovery at Ask as after zelClass. The
// declarations stay, and so do values that live in an attribute or in the setting a preference
// fronts.
void resetState() {
  g_options = OptionBytes{};
  g_held.crashrecovery.store(ps_Ask);
  // These become the empty symbol instead of null; held() answers the same for both.
  for (auto *s : {&g_held.externaleditor, &g_held.gfxengine, &g_held.vstscan, &g_held.n4zLogName,
                  &g_held.n4zLogFolder, &g_held.quoxLogFile, &g_held.quoxLogFolder})
    s->store(empty());
  g_held.quoxLogLevel.store(0);
}

// Narrows the preference's 64-bit value for the engine: 9222 goes through unchanged, while
// 3000000000 does not fit and becomes 0 instead of wrapping to a negative number. Used by the
// setter and by preferences_preload.
void engineDebuggingPort(t_atom_long port) {
  cweb_setremotedebuggingport(port < INT32_MIN || port > INT32_MAX ? 0 : static_cast<int32_t>(port));
}

}  // namespace zel::app::prefs

extern "C" void preferences_zelclass(t_class *c) { zel::app::prefs::zelClass(c); }
