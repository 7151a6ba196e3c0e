// Class "dsp" in "nobox": the attributes a user and the kernel set, and the
// messages audio devices send. Every change goes to the device client,
// which decides whether the device restarts. "attr_dspstate" is the name
// the kernel's shut-down sets; it is "dspstate" under another name.

#include <cstddef>
#include <new>

#include "zelaudio_internal.h"

namespace zelaudio {
namespace {

constexpr t_atom_long kDefaultRate = 44100;
constexpr t_atom_long kDefaultVectorSize = 512;
// Attribute flags of a value only the framework sets.
constexpr long kReadOnly = attrflag_set_closed | attrflag_user_set_closed;

// Null until registerDspClass has finished; dsp_new allocates from it, so no "dsp" object can be
// made before that.
t_class *g_class = nullptr;

template <typename F>
method fn(F f) {
  // The step through void (*)() avoids compiler warnings about mismatched function types. Only the
  // type changes, so whoever calls the result must use the function's real signature.
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// A missing argument reads as 0: setState then turns audio off, while setPositive refuses it.
t_atom_long firstLong(long argc, t_atom *argv) { return argc > 0 && argv ? atom_getlong(argv) : 0; }
// Gives the empty symbol in place of null, so the setters can store and compare the result
// directly.
t_symbol *firstSym(long argc, t_atom *argv) {
  t_symbol *s = argc > 0 && argv ? atom_getsym(argv) : nullptr;
  return s ? s : gensym("");
}

void *dsp_new() {
  auto *x = static_cast<Dsp *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->dspstate = 0;
  x->driver = x->input = x->output = gensym("");
  x->sr = kDefaultRate;
  x->vs = kDefaultVectorSize;
  x->takeover = 0;
  // The client keeps a pointer to x and reads the settings from it on each start, so they are
  // filled in first.
  x->client = new (std::nothrow) Client(x);
  if (!x->client) {
    object_free(x);
    return nullptr;
  }
  return x;
}

void dsp_free(Dsp *x) {
  // The client's destructor stops the device and writes dspstate through its owner pointer, so x
  // must still be intact here.
  delete x->client;
  x->client = nullptr;
}

// ---- attributes

t_zel_err setState(Dsp *x, void *, long argc, t_atom *argv) {
  // dspstate receives the outcome, not the request: after setting 1 with a device that fails to
  // start, it reads 0.
  setDspState(x, firstLong(argc, argv) != 0);
  return KERR_NONE;
}

t_zel_err setDriver(Dsp *x, void *, long argc, t_atom *argv) {
  t_symbol *s = firstSym(argc, argv);
  if (s == x->driver) return KERR_NONE;
  // Stored before the call, because driverChanged may restart at once and the new wrapper is made
  // from this field. With audio off, the old wrapper is just freed and the next start makes
  // another.
  x->driver = s;
  x->client->driverChanged();
  return KERR_NONE;
}

template <t_symbol *Dsp::*Field>
t_zel_err setDevice(Dsp *x, void *, long argc, t_atom *argv) {
  t_symbol *s = firstSym(argc, argv);
  // gensym gives one pointer per name, so comparing pointers is enough to skip a needless restart.
  if (s == x->*Field) return KERR_NONE;
  x->*Field = s;
  x->client->settingsChanged();
  return KERR_NONE;
}

template <t_atom_long Dsp::*Field>
t_zel_err setPositive(Dsp *x, void *, long argc, t_atom *argv) {
  t_atom_long v = firstLong(argc, argv);
  // Zero and negative values leave the field as it was; the client later divides by the rate.
  if (v <= 0) return KERR_GENERIC;
  if (v == x->*Field) return KERR_NONE;
  x->*Field = v;
  x->client->settingsChanged();
  return KERR_NONE;
}

t_zel_err setTakeover(Dsp *x, void *, long argc, t_atom *argv) {
  // Folded to 0 or 1, so 5 sent while takeover is 1 counts as no change.
  t_atom_long v = firstLong(argc, argv) != 0;
  if (v == x->takeover) return KERR_NONE;
  x->takeover = v;
  x->client->settingsChanged();
  return KERR_NONE;
}

t_zel_err getOverdrive(Dsp *, void *, long *argc, t_atom **argv) {
  if (!argc || !argv) return KERR_BADPTR;
  // Fills the caller's atom if one was passed, else allocates one and leaves it to the caller.
  if (!*argc || !*argv) {
    *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*argv) return KERR_OUTOFMEM;
  }
  *argc = 1;
  atom_setlong(*argv, preferences_getchar("overdrive") != 0);
  return KERR_NONE;
}

void addAttributes(t_class *c) {
  t_symbol *lng = gensym("long"), *sym = gensym("symbol");
  class_addattr(c, attr_offset_new("dspstate", lng, 0, nullptr, fn(setState), offsetof(Dsp, dspstate)));
  class_addattr(c, attr_offset_new("attr_dspstate", lng, 0, nullptr, fn(setState), offsetof(Dsp, dspstate)));
  class_addattr(c, attr_offset_new("driver", sym, 0, nullptr, fn(setDriver), offsetof(Dsp, driver)));
  class_addattr(c, attr_offset_new("input", sym, 0, nullptr, fn(setDevice<&Dsp::input>), offsetof(Dsp, input)));
  class_addattr(c, attr_offset_new("output", sym, 0, nullptr, fn(setDevice<&Dsp::output>), offsetof(Dsp, output)));
  class_addattr(c, attr_offset_new("sr", lng, 0, nullptr, fn(setPositive<&Dsp::sr>), offsetof(Dsp, sr)));
  class_addattr(c, attr_offset_new("vs", lng, 0, nullptr, fn(setPositive<&Dsp::vs>), offsetof(Dsp, vs)));
  class_addattr(c, attr_offset_new("takeover", lng, 0, nullptr, fn(setTakeover), offsetof(Dsp, takeover)));
  class_addattr(c, attribute_new("overdrive", lng, kReadOnly, fn(getOverdrive), nullptr));
}

// ---- messages

void dsp_start(Dsp *x) { setDspState(x, true); }
void dsp_stop(Dsp *x) { setDspState(x, false); }
// Goes to follow, not setPositive, because a report made during a start must not trigger a
// restart.
void dsp_sr(Dsp *x, t_atom_long rate) { x->client->follow(Client::kRate, rate); }
void dsp_iovs(Dsp *x, t_atom_long size) { x->client->follow(Client::kSize, size); }
void dsp_notifystopped(Dsp *x) { x->client->deviceStopped(); }

void dsp_getsr(Dsp *x, double *rate) {
  // While a change of sr is being applied, the device still runs at the old rate: with sr just set
  // from 44100 to 48000, this answers 44100 until the restart.
  if (rate) *rate = x->client->running() ? x->client->runningRate() : static_cast<double>(x->sr);
}

void addMessages(t_class *c) {
  class_addmethod(c, fn(dsp_start), "start", 0);
  class_addmethod(c, fn(dsp_stop), "stop", 0);
  class_addmethod(c, fn(dsp_sr), "sr", atomtype_long, 0);
  class_addmethod(c, fn(dsp_iovs), "iovs", atomtype_long, 0);
  class_addmethod(c, fn(dsp_notifystopped), "notifystopped", 0);
  class_addmethod(c, fn(dsp_getsr), "getsr", atomtype_cant, 0);
}

}  // namespace

t_class *registerDspClass() {
  t_class *c = class_new("dsp", fn(dsp_new), fn(dsp_free), sizeof(Dsp), nullptr, 0);
  if (!c) return nullptr;
  addAttributes(c);
  addMessages(c);
  class_register(gensym("nobox"), c);
  g_class = c;
  return c;
}

void setDspState(Dsp *x, bool on) {
  if (on) {
    // The chain is in place before the first block asks for it.
    startChain();
    // Also true if audio was already running; a failed start takes the chain out again.
    x->dspstate = x->client->start() ? 1 : 0;
    if (!x->dspstate) stopChain();
  } else {
    // The device stops first, so its thread has left the block callback before the chain is
    // dropped.
    x->client->stop();
    x->dspstate = 0;
    stopChain();
  }
}

}  // namespace zelaudio
