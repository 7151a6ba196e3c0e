// The sysmidi object: its class and its one instance (bound to "#SM"), the
// loading of driver plug-ins and the protocol messages sent to them, and
// the messages through which users, preference files and the setup window
// change ports. The port registry itself is midi_ports.cpp.

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/midi_internal.h"
#include "kernel/sys/sched_internal.h"
#include "zel/zel.h"

namespace {

using zel::midi::Sysmidi;

// Keeps one process-wide Sysmidi object that holds the drivers and the port lists, and answers the
// messages sent to it. At start-up sysmidi_createinstance builds and publishes it, then
// sysmidi_initdrivers tries the plug-ins of a folder and keeps those that report themselves
// usable. Ports are opened later and once, by openPortsOnce. Message handlers turn their atoms
// into a direction and a port, then change the port here or hand the request to its driver.
// Teardown runs through freeInstance, whose order matters because drivers may have threads of
// their own.
constexpr char kDriverFolder[] = "mididrivers";
constexpr char kDefaultDriver[] = "alsa";  // where the platform's own driver stands
constexpr char kPluginTypeText[] = "iLaX";
constexpr char kBundleSuffix[] = ".zlo";

t_class *g_class = nullptr;
// Set only when the lists and the queue exist, with release order, so whoever gets a non-null
// pointer from instance() sees them in place.
std::atomic<Sysmidi *> g_instance{nullptr};

// A direction is 1 for input and 0 for output. Any symbol other than ps_innum, even a misspelt
// one, selects output.
long directionOf(t_symbol *s) { return s == ps_innum ? 1 : 0; }

t_midiportinfo *portAt(t_symbol *direction, const t_atom *index) {
  return sysmidi_indextoport((long)atom_getlong(index), directionOf(direction));
}

// An atom that is not a symbol finds no port; it is not converted to a name.
t_midiportinfo *portNamed(t_symbol *direction, const t_atom *name) {
  if (atom_gettype(name) != atomtype_sym) return nullptr;
  return sysmidi_nametoport_flags(atom_getsym(name), directionOf(direction), 0);
}

// Messages that change ports do nothing while no driver is loaded.
bool haveDriver() { return sysmidi_hasdriver() != 0; }

// Messages to drivers are optional: one without a method of this name is passed over silently.
void callDriver(t_sysmididriver *d, const char *message) {
  if (method m = zgetfn(&d->d_ob, gensym(message))) zel::invoke(m, d);
}

// --- messages of sysmidi -----------------------------------------------------

void *m_abbrev(Sysmidi *, t_symbol *s, long argc, t_atom *argv) {
  if (!haveDriver() || argc < 3 || atom_gettype(argv) != atomtype_sym) return nullptr;
  t_symbol *dir = atom_getsym(argv);
  // Arguments are direction, port, new value. ps_abbrev takes the port as an index; the other
  // message bound here, "portabbrev", takes it as a name.
  t_midiportinfo *p = s == ps_abbrev ? portAt(dir, argv + 1) : portNamed(dir, argv + 1);
  if (p) zel::midi::changeAbbreviation(p, (long)atom_getlong(argv + 2), directionOf(dir));
  return nullptr;
}

// Same argument layout as m_abbrev: "offset" finds the port by index, "portoffset" by name. The
// field is set before sysmidi_updateobjects, so the update already sees the new offset.
void *m_offset(Sysmidi *, t_symbol *s, long argc, t_atom *argv) {
  if (!haveDriver() || argc < 3 || atom_gettype(argv) != atomtype_sym) return nullptr;
  t_symbol *dir = atom_getsym(argv);
  t_midiportinfo *p = s == ps_offset ? portAt(dir, argv + 1) : portNamed(dir, argv + 1);
  if (!p) return nullptr;
  p->channeloffset = (int16_t)atom_getlong(argv + 2);
  sysmidi_updateobjects(p, directionOf(dir));
  return nullptr;
}

// "portenable" and "mappingenable": name, flag, [output flag].
void *m_byNameFlag(Sysmidi *, t_symbol *s, long argc, t_atom *argv) {
  if (!haveDriver() || argc < 2 || atom_gettype(argv) != atomtype_sym) return nullptr;
  // The optional third argument asks for output, so the test is inverted: a name and flag alone
  // give direction 1 (input), and a nonzero third argument gives 0 (output).
  long direction = argc > 2 && atom_getlong(argv + 2) ? 0 : 1;
  t_midiportinfo *p = sysmidi_nametoport_flags(atom_getsym(argv), direction, 0);
  if (!p) return nullptr;
  long flag = (long)atom_getlong(argv + 1);
  if (s == ps_portenable)
    sysmidi_doportenable(p, flag);
  else
    sysmidi_domappingenable(p, flag, direction);
  sysmidi_updateobjects(p, direction);
  return nullptr;
}

// "enable" and "outenable": index, flag.
void *m_enable(Sysmidi *, t_symbol *s, long argc, t_atom *argv) {
  if (!haveDriver() || argc < 2) return nullptr;
  // Here the direction comes from the message itself: ps_enable means an input, "outenable" an
  // output.
  t_midiportinfo *p = sysmidi_indextoport((long)atom_getlong(argv), s == ps_enable ? 1 : 0);
  if (p) sysmidi_doportenable(p, (long)atom_getlong(argv + 1));
  return nullptr;
}

// Numbers the ports of each direction in list order, starting afresh for outputs. The third port
// gets n = 2, hence abbreviation 3 and channel offset 32, leaving 16 channels to each port.
void *m_autosetup(Sysmidi *x) {
  for (long direction = 1; direction >= 0; --direction) {
    long n = 0;
    for (t_midiportinfo *p : zel::midi::snapshot(zel::midi::ports(x, direction))) {
      p->abbreviation = (int16_t)(n + 1);
      p->channeloffset = (int16_t)(16 * n);
      ++n;
    }
  }
  object_method(x, ps_midisetup_invalidate);
  return nullptr;
}

void *m_systemsetup(Sysmidi *) {
  for (t_sysmididriver *d : zel::midi::drivers()) callDriver(d, "setupdialog");
  return nullptr;
}

// Only posts a line; no port or driver is touched.
void *m_revert(Sysmidi *) {
  post("sysmidi: revert");
  return nullptr;
}

// Accepts a message and does nothing. It also stands behind the methods the setup window takes
// over, so calls such as ps_init find a method before that happens.
void *m_zero(Sysmidi *) { return nullptr; }

// The port name a creating or deleting message begins with; null after
// its console error.
t_symbol *portNameArgument(Sysmidi *x, t_symbol *s, long argc, t_atom *argv) {
  if (argc < 1) {
    object_error(&x->ob, "sysmidi: %s: missing arguments", s->s_name);
    return nullptr;
  }
  if (atom_gettype(argv) != atomtype_sym) {
    object_error(&x->ob, "sysmidi: %s: bad arguments", s->s_name);
    return nullptr;
  }
  return atom_getsym(argv);
}

// Checks that the name is free in this direction and that the driver can create ports, then
// forwards the request. Nothing is added to the port lists here; that is left to the driver.
void *m_createport(Sysmidi *x, t_symbol *s, long argc, t_atom *argv) {
  t_symbol *name = portNameArgument(x, s, argc, argv);
  if (!name) return nullptr;
  long direction = s == ps_createinport ? 1 : 0;
  if (sysmidi_nametoport(name, direction)) {
    object_error(&x->ob, "sysmidi: %s: port %s already exists", s->s_name, name->s_name);
    return nullptr;
  }
  // A second argument that is missing or not a symbol falls back to the default driver without an
  // error.
  t_symbol *driverName = argc > 1 && atom_gettype(argv + 1) == atomtype_sym ? atom_getsym(argv + 1)
                                                                            : zel::midi::defaultDriverName();
  t_sysmididriver *d = zel::midi::findDriver(driverName);
  if (!d) {
    object_error(&x->ob, "sysmidi: %s: no driver %s", s->s_name, driverName->s_name);
    return nullptr;
  }
  // The driver is looked up under the very message received, so "createinport" reaches its
  // "createinport" method.
  method m = zgetfn(&d->d_ob, s);
  if (!m) {
    object_error(&x->ob, "sysmidi: %s: %s does not support dynamic port creation", s->s_name,
                 d->d_name ? d->d_name->s_name : "");
    return nullptr;
  }
  t_atom args[2];
  atom_setsym(args, name);
  // d_name is not null here, since findDriver skips drivers without a name.
  atom_setsym(args + 1, d->d_name);
  zel::invoke(m, d, s, (long)2, args);
  return nullptr;
}

// The driver has the last word: the port is marked and removed only after its driver has agreed.
void *m_deleteport(Sysmidi *x, t_symbol *s, long argc, t_atom *argv) {
  t_symbol *name = portNameArgument(x, s, argc, argv);
  if (!name) return nullptr;
  long direction = s == ps_deleteinport ? 1 : 0;
  t_midiportinfo *p = sysmidi_nametoport(name, direction);
  if (!p) {
    object_error(&x->ob, "sysmidi: %s: no port %s", s->s_name, name->s_name);
    return nullptr;
  }
  auto *d = static_cast<t_sysmididriver *>(p->driver);
  // A port without a driver is treated like one whose driver has no such method.
  method m = d ? zgetfn(&d->d_ob, s) : nullptr;
  if (!m) {
    object_error(&x->ob, "sysmidi: %s: driver doesn't delete ports", s->s_name);
    return nullptr;
  }
  // Starts as a refusal, so a driver that leaves it alone keeps its port.
  short ok = 0;
  zel::invoke(m, d, p, direction, &ok);
  if (!ok) {
    object_error(&x->ob, "sysmidi: %s: port %s cannot be deleted", s->s_name, p->name->s_name);
    return nullptr;
  }
  p->deleted = 1;
  // Removes what was just marked. Do not use p after this call, as the port may be gone.
  sysmidi_deletemarked(direction);
  return nullptr;
}

// Runs a "driver" message on the main thread.
void *deliverDeferred(t_object *driver, t_symbol *s, short argc, t_atom *argv) {
  object_method_typed(driver, s, argc, argv, nullptr);
  return nullptr;
}

// The first atom is the message and the rest are its arguments: "driver foo 1 2" sends foo with
// two arguments to each driver that has a foo method.
void *m_driver(Sysmidi *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1) return nullptr;
  if (atom_gettype(argv) != atomtype_sym) {
    object_error(&x->ob, "sysmidi_driver: bad message");
    return nullptr;
  }
  // Ports are opened before the message is queued, so a driver gets "openports" ahead of it.
  zel::midi::openPortsOnce(x);
  t_symbol *message = atom_getsym(argv);
  for (t_sysmididriver *d : zel::midi::drivers())
    if (zgetfn(&d->d_ob, message))
      defer(d, zel::asMethod(deliverDeferred), message, (short)(argc - 1), argv + 1);
  return nullptr;
}

// Arguments are the port's name and a symbol. The answer is not returned but sent, as a list of
// eight values, to the object bound to that symbol.
void *m_portinfo(Sysmidi *x, t_symbol *s, long argc, t_atom *argv) {
  if (argc < 2 || atom_gettype(argv) != atomtype_sym || atom_gettype(argv + 1) != atomtype_sym) return nullptr;
  long direction = s == ps_inportinfo ? 1 : 0;
  t_midiportinfo *p = sysmidi_nametoport(atom_getsym(argv), direction);
  if (!p) {
    object_error(&x->ob, "sysmidi: %s: no port %s", s->s_name, atom_getsym(argv)->s_name);
    return nullptr;
  }
  t_object *receiver = atom_getsym(argv + 1)->s_thing;
  // With nothing bound to the symbol there is nobody to answer, and no error is posted.
  if (!receiver) return nullptr;
  auto *d = static_cast<t_sysmididriver *>(p->driver);
  t_atom info[8];
  atom_setsym(info, p->name);
  // A port without a named driver still fills this place, so the later values keep their
  // positions.
  atom_setsym(info + 1, d && d->d_name ? d->d_name : ps_);
  atom_setlong(info + 2, p->id);
  atom_setlong(info + 3, p->abbreviation);
  atom_setlong(info + 4, p->channeloffset);
  atom_setlong(info + 5, p->enabled ? 1 : 0);
  atom_setlong(info + 6, p->dynamic ? 1 : 0);
  atom_setlong(info + 7, p->mapping ? 1 : 0);
  typedmess(receiver, ps_infolist, 8, info);
  return nullptr;
}

// Hands out the instance's own list, not a copy. freeInstance frees it, so callers must not.
void *m_getinports(Sysmidi *x) { return x->inports; }
void *m_getoutports(Sysmidi *x) { return x->outports; }

// The driver joins the published instance, because sysmidi_adddriver ignores its first argument.
void *m_adddriver(Sysmidi *x, t_symbol *, t_sysmididriver *d) {
  sysmidi_adddriver(&x->ob, d);
  return nullptr;
}

// Passes a driver's change notice on as the object's own; other notices are dropped.
void *m_notify(Sysmidi *x, t_symbol *, t_symbol *msg, void *, void *) {
  if (msg == ps_driverchanged) object_notify(x, ps_sysmidi_changed, nullptr);
  return nullptr;
}

// Also runs on a half-built object when sysmidi_createinstance fails, so any list may be null. The
// setup window and the queue hooks go first, and the queue itself last, after the drivers that may
// still write to it.
void freeInstance(Sysmidi *x) {
  zel::midi::closeSetup();
  object_method(x, ps_uninit);
  zel::midi::queueInstallHooks(false);
  Sysmidi *expected = x;
  // Clears the pointer only if this object is the published one; a half-built object never was.
  // The symbol's binding below is tested for the same reason.
  g_instance.compare_exchange_strong(expected, nullptr);
  if (ps_pound_SM->s_thing == &x->ob) ps_pound_SM->s_thing = nullptr;
  // Drivers go first: freeing one ends its threads, which may still be
  // putting packets for its ports into the queue.
  for (t_linklist **l : {&x->drivers, &x->inports, &x->outports, &x->missingin, &x->missingout}) {
    if (*l) freeobject(reinterpret_cast<t_object *>(*l));
    *l = nullptr;
  }
  zel::midi::forgetPorts();
  zel::midi::queueFree(x);
}

void *quitTask(Sysmidi *x) {
  // Unregistered while still alive, so the registered name does not outlast the object.
  object_unregister(x);
  freeobject(&x->ob);
  return nullptr;
}

// Used for the four port lists; the driver list is made without these settings. Returns null on
// failure, which sysmidi_createinstance checks for.
t_linklist *portList() {
  t_linklist *l = linklist_new_locktype(1);
  if (l) linklist_flags(l, ownflag_memory);
  return l;
}

// Paired names share a handler that tells them apart by the symbol it receives, so a name changed
// here must still match the ps_ symbol compared there. Names with atomtype_gimme get symbol, count
// and atoms; those with no type get only the object.
void addMethods(t_class *c) {
  using zel::asMethod;
  for (const char *name : {"abbrev", "portabbrev"}) class_addmethod(c, asMethod(m_abbrev), name, atomtype_gimme, 0);
  for (const char *name : {"offset", "portoffset"}) class_addmethod(c, asMethod(m_offset), name, atomtype_gimme, 0);
  for (const char *name : {"portenable", "mappingenable"})
    class_addmethod(c, asMethod(m_byNameFlag), name, atomtype_gimme, 0);
  for (const char *name : {"enable", "outenable"}) class_addmethod(c, asMethod(m_enable), name, atomtype_gimme, 0);
  class_addmethod(c, asMethod(m_autosetup), "autosetup", 0);
  class_addmethod(c, asMethod(m_systemsetup), "systemsetup", 0);
  class_addmethod(c, asMethod(m_revert), "revert", 0);
  class_addmethod(c, asMethod(m_zero), "driverselect", atomtype_gimme, 0);
  for (const char *name : {"createinport", "createoutport"})
    class_addmethod(c, asMethod(m_createport), name, atomtype_gimme, 0);
  for (const char *name : {"deleteinport", "deleteoutport"})
    class_addmethod(c, asMethod(m_deleteport), name, atomtype_gimme, 0);
  class_addmethod(c, asMethod(m_driver), "driver", atomtype_gimme, 0);
  for (const char *name : {"inportinfo", "outportinfo"})
    class_addmethod(c, asMethod(m_portinfo), name, atomtype_gimme, 0);
  class_addmethod(c, asMethod(m_getinports), "getinports", atomtype_cant, 0);
  class_addmethod(c, asMethod(m_getoutports), "getoutports", atomtype_cant, 0);
  class_addmethod(c, asMethod(m_adddriver), "adddriver", atomtype_cant, 0);
  class_addmethod(c, asMethod(m_notify), "notify", atomtype_cant, 0);
  class_addmethod(c, asMethod(m_zero), "pclose", 0);
  // The setup window replaces these at application start-up.
  for (const char *name : {"init", "uninit", "open", "updateobjects", "midisetup_invalidate", "reassignobjects"})
    class_addmethod(c, asMethod(m_zero), name, atomtype_cant, 0);
}

// The class name of a driver file: its name without the bundle suffix.
void classNameOf(const char *file, char *out, size_t size) {
  std::snprintf(out, size, "%s", file);
  // For "alsa.zlo", n is 8 and k is 4, so the text is cut to "alsa". Case is ignored, and a name
  // that is nothing but the suffix is left whole.
  size_t n = std::strlen(out), k = sizeof kBundleSuffix - 1;
  if (n > k && strcasecmp(out + n - k, kBundleSuffix) == 0) out[n - k] = '\0';
}

}  // namespace

namespace zel::midi {

Sysmidi *instance() { return g_instance.load(std::memory_order_acquire); }

void destroyInstance() {
  Sysmidi *x = instance();
  if (!x) return;
  // Taken off the quit list before the task is run by hand; otherwise it would run again at quit
  // on a freed object.
  quittask_remove2(zel::asMethod(quitTask), x);
  quitTask(x);
}

t_symbol *defaultDriverName() { return gensym(kDefaultDriver); }

// Gives a vector of its own, empty without an instance, so callers can loop without a null check.
// It does not keep the drivers alive.
std::vector<t_sysmididriver *> drivers() {
  Sysmidi *x = instance();
  return x ? listItems<t_sysmididriver>(x->drivers) : std::vector<t_sysmididriver *>{};
}

// Ignores case and returns the first match; null for a null name.
t_sysmididriver *findDriver(t_symbol *name) {
  if (!name) return nullptr;
  for (t_sysmididriver *d : drivers())
    if (d->d_name && strcasecmp(d->d_name->s_name, name->s_name) == 0) return d;
  return nullptr;
}

void openPortsOnce(Sysmidi *x) {
  if (!x || x->portsopened) return;
  // Set before the calls, so a driver that gets back here from its "openports" returns at once
  // instead of starting a second round.
  x->portsopened = 1;
  for (t_sysmididriver *d : drivers()) callDriver(d, "openports");
}

}  // namespace zel::midi

extern "C" {

t_object *sysmidi_getinstance(void) { return reinterpret_cast<t_object *>(zel::midi::instance()); }

// No instance counts as no driver.
long sysmidi_hasdriver(void) {
  Sysmidi *x = zel::midi::instance();
  return x && linklist_getsize(x->drivers) > 0 ? 1 : 0;
}

long sysmidi_usingdriver(void) { return sysmidi_hasdriver(); }

// May be called repeatedly. g_class is set only after registration, so a failed attempt can be
// tried again.
void sysmidi_initclass(void) {
  for (const char *s : {"#SM", "#MD", "#SM_DI", "mididriverinfo", "innum", "createinport"}) gensym(s);
  if (g_class) return;
  t_class *c = class_new("sysmidi", nullptr, zel::asMethod(freeInstance), sizeof(Sysmidi), nullptr, 0);
  if (!c) return;
  addMethods(c);
  class_register(ps_nobox, c);
  g_class = c;
}

// Does nothing when an instance already exists.
void sysmidi_createinstance(void) {
  if (!g_class) sysmidi_initclass();
  if (!g_class || zel::midi::instance()) return;
  auto *x = static_cast<Sysmidi *>(object_alloc(g_class));
  if (!x) return;
  x->queue = zel::midi::queueNew();
  x->drivers = linklist_new();
  x->inports = portList();
  x->outports = portList();
  x->missingin = portList();
  x->missingout = portList();
  x->portsopened = 0;
  if (!x->queue || !x->drivers || !x->inports || !x->outports || !x->missingin || !x->missingout) {
    // Goes through freeInstance, which copes with the missing lists.
    freeobject(&x->ob);
    return;
  }
  // Published before ps_init is sent, since the functions here find the object through instance()
  // and the init method may call them.
  g_instance.store(x, std::memory_order_release);
  ps_pound_SM->s_thing = &x->ob;
  object_register_unique(ps_nobox, ps_sysmidi, x);
  quittask_install(zel::asMethod(quitTask), x);
  zel::midi::queueInstallHooks(true);
  object_method(x, ps_init);
}

// Loads one plug-in, creates its driver object and keeps it if it reports itself usable. Returns 0
// when the driver was added, otherwise -1.
long sysmidi_trydriver(t_fourcc type, short path, const char *name) {
  Sysmidi *x = zel::midi::instance();
  if (!x || !name) return -1;
  zelcore_loader_setpath(type, path);
  char classname[MAX_FILENAME_CHARS];
  classNameOf(name, classname, sizeof classname);
  // The driver's bundle is loaded from the folder it was found in, which
  // need not be where a search by class name would look.
  if (!class_getifloaded(ps_box, gensym(classname))) external_bundleload(name, classname, path);
  t_symbol *bound = ps_pound_SM_DI;
  t_object *previous = bound->s_thing;
  // Bound only while the driver is being created, so its constructor can find the sysmidi object
  // through this symbol. The former binding is put back even when creation fails.
  bound->s_thing = &x->ob;
  auto *d = static_cast<t_sysmididriver *>(object_new_typed(ps_box, gensym(classname), 0, nullptr));
  bound->s_thing = previous;
  if (!d) return -1;
  method info = zgetfn(&d->d_ob, ps_mididriverinfo);
  if (info) zel::invoke(info, d);
  // The info method is the driver's chance to set d_usable. Without the method, or with the field
  // still zero, the object is freed and never enters the list.
  if (!info || !d->d_usable) {
    freeobject(&d->d_ob);
    return -1;
  }
  sysmidi_adddriver(&x->ob, d);
  return 0;
}

// Returns 0 once the folder could be opened, even if no driver came of it; callers ask
// sysmidi_hasdriver for that.
long sysmidi_tryfolder(short path) {
  t_folderstate *folder = path_openfolder(path);
  if (!folder) return -1;
  t_fourcc plugin = 0;
  fileformat_cstrtofiletype(kPluginTypeText, &plugin);
  t_fourcc type = 0;
  char name[MAX_FILENAME_CHARS];
  while (path_foldernextfile(folder, &type, name, 0)) {
    if (type != plugin) continue;
    double start = systimer_gettime();
    zellogger_log(nullptr, 0, "-> %s(%s)", "sysmidi_trydriver", name);
    sysmidi_trydriver(type, path, name);
    zellogger_log(nullptr, 0, "<- %s(%s): %0.3f\n", "sysmidi_trydriver", name, systimer_gettime() - start);
  }
  path_closefolder(folder);
  return 0;
}

void sysmidi_initdrivers(void) {
  if (!zel::midi::instance()) return;
  short path = 0;
  if (path_sysnameinpath(kDriverFolder, &path) == 0) sysmidi_tryfolder(path);
  if (!sysmidi_hasdriver()) {
    char name[MAX_FILENAME_CHARS];
    std::snprintf(name, sizeof name, "%s", kDefaultDriver);
    t_fourcc types[1] = {0}, type = 0;
    fileformat_cstrtofiletype(kPluginTypeText, types);
    // The search only locates the default driver; the whole folder it lies in is then tried, not
    // just that file.
    if (locatefile_extended(name, &path, &type, types, 1) == 0) sysmidi_tryfolder(path);
  }
  // MIDI is optional: a machine without a driver (no sequencer, no driver
  // folder) runs without it, so this is for the log, not the console.
  if (!sysmidi_hasdriver()) zellogger_log(nullptr, 0, "No midi driver folder or default driver");
}

// The driver's setup runs before it joins the list, so drivers() does not show it yet at that
// point. Its preferences are read once it is in.
void sysmidi_adddriver(t_object *, t_sysmididriver *driver) {
  Sysmidi *x = zel::midi::instance();
  if (!x || !driver) return;
  if (method m = getfn(&driver->d_ob, ps_setup)) zel::invoke(m, driver, x);
  linklist_append(x->drivers, driver);
  zel::midi::readDriverPrefs(driver);
}

// Preferences of all drivers are saved before the first one is stopped, so they are taken while
// every driver still runs.
void sysmidi_stop(void) {
  Sysmidi *x = zel::midi::instance();
  if (!x) return;
  std::vector<t_sysmididriver *> all = zel::midi::drivers();
  for (t_sysmididriver *d : all) sysmidi_savedriverprefs(d, &x->ob);
  for (t_sysmididriver *d : all) callDriver(d, "stop");
}

void sysmidi_openports(t_object *plug) {
  Sysmidi *x = zel::midi::instance();
  if (!x || x->portsopened) return;
  // Without a plug object the ports open unconditionally; with one, only if its ps_plugcontext
  // attribute is 2.
  if (plug && object_attr_getlong(plug, ps_plugcontext) != 2) return;
  zel::midi::openPortsOnce(x);
}

}  // extern "C"
