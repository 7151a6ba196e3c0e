// "trelo.modulate~": inside a device of the host application a signal, or
// numbers, from -1 to 1 modulate one of the host's parameters. The object
// maps itself to the parameter whose id it is sent and, on the audio
// thread, writes timed automation events into the automation output of the
// host's plug-in interface, no more often than its smoothing time allows.
//
// The message side and the audio thread share the control value, the last
// value and the id-change flags as relaxed atomics; "list" items reach the
// audio thread through a single-producer queue, whose producers (the main
// and the scheduler's thread) take a small lock of their own.

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "trelobridge.h"
#include "zel/zel.h"
#include "zelaudio.h"

namespace {

// Lies outside -1 to 1, so no clipped value equals it: stored in last it forces the next value
// out, stored in control it means there is no value to send.
constexpr float kNone = 2147483648.0f;
// Added to a parameter index when it is stored, so anything below it, such as -1, means that no
// parameter is assigned.
constexpr t_atom_long kIndexBase = 3000000;
constexpr long kBatch = 32;
constexpr double kNoTransportMaxRamp = 22000;

// mapTo sets the first two around its request, and newControl sets the third if a number arrives
// before the audio thread has cleared the flags.
enum IdChange : uint8_t { kChangeBegun = 1, kChangeDone = 2, kValueDuringChange = 4 };

// The ramp is in milliseconds; the audio thread multiplies it by samples per millisecond to get a
// hold time.
struct QueueItem {
  double value;
  double ramp;
};

struct Modulate {
  t_zsigobject z;
  t_object *device;
  t_symbol *name;
  t_object *pluginterface;
  // The last value sent from the signal or the control number; list items don't change it.
  std::atomic<float> last;
  std::atomic<t_atom_long> index;
  char registered;
  std::atomic<float> control;
  // 0 means that no id was given. A refused mapping leaves the id here and clears only mapped.
  t_atom_long id;
  double samplerate;
  t_symbol *boxpath;
  t_atom_long persistence;
  std::atomic<uint8_t> idchange;
  double smoothing;
  // Samples left before the signal or control number may cause another event.
  long hold;
  t_lockfreequeue *queue;
  t_itm *itm;
  float depth;
  char mapped;
  std::atomic<int32_t> smoothingChanged;
  std::atomic<int32_t> resend;
  void *outlet;
  // Filled in through the proxy: 1 while a message from the second inlet is handled, where numbers
  // are ids instead of values.
  t_atom_long inletnum;
  std::mutex *listLock;  // producers of the queue, one at a time
  t_hashtab *table;      // the "_modulate_hash" table the object went into
};

t_class *g_class = nullptr;

template <typename F>
method fn(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// The limit in milliseconds follows the sample rate of the timing object: 999999 samples are about
// 20833 ms at 48000 Hz.
double maxRamp(Modulate *x) { return x->itm ? itm_sampstoms(x->itm, 999999) : kNoTransportMaxRamp; }

double limit(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

// -1 to 1; anything not above -1, NaN included, is -1.
float clipValue(double v) {
  if (!(v > -1)) return -1;
  return v > 1 ? 1.0f : (float)v;
}

t_object *patcherOf(t_object *x) {
  t_object *p = nullptr;
  return object_obex_lookup(x, gensym("#P"), &p) == KERR_NONE ? p : nullptr;
}

// Finds the device lazily and keeps it until its "free" notification, so callers may simply try
// again later. Attaching is what brings the device's notifications to trelo_modulate_notify.
bool verifyDevice(Modulate *x) {
  if (x->device) return true;
  t_object *patcher = patcherOf(&x->z.z_ob), *device = nullptr;
  if (!patcher || object_obex_lookup(patcher, gensym("##plugdevice##"), &device) != KERR_NONE || !device) return false;
  x->device = device;
  object_attach_byptr_register(x, device, gensym("nobox"));
  t_object *box = nullptr;
  if (object_obex_lookup(&x->z.z_ob, gensym("#B"), &box) == KERR_NONE && box) x->boxpath = jbox_get_boxpath(box);
  return true;
}

bool deviceReady(Modulate *x) { return x->device && object_attr_getlong(x->device, gensym("ready")) != 0; }

// Passes the box path, the selector and the text as one message. The typed result is ignored:
// whether a mapping worked is told separately through trelo_modulate_api_sendmessage.
void request(Modulate *x, const char *selector, const char *text) {
  if (!verifyDevice(x)) return;
  t_string *s = string_new(text ? text : "");
  if (!s) return;
  t_atom a[3];
  atom_setsym(a, x->boxpath ? x->boxpath : gensym(""));
  atom_setsym(a + 1, gensym(selector ? selector : ""));
  atom_setobj(a + 2, reinterpret_cast<t_object *>(s));
  t_atom result;
  object_method_typed(x->device, gensym("api_handlemessage"), 3, a, &result);
  object_free(s);
}

// Does nothing until the device is ready; the "deviceready" notification calls it again, so a
// depth set early isn't lost. A stored index of 3000005 is sent as 5.
void sendDepth(Modulate *x) {
  if (!verifyDevice(x) || !deviceReady(x)) return;
  t_atom a[2];
  atom_setlong(a, x->index.load(std::memory_order_relaxed) - kIndexBase);
  atom_setfloat(a + 1, x->depth);
  t_atom result;
  object_method_typed(x->device, gensym("set_modulation_depth"), 2, a, &result);
}

void sendMapped(Modulate *x, long flag) {
  t_atom a;
  atom_setlong(&a, flag);
  outlet_anything(x->outlet, gensym("mapped"), 1, &a);
}

// ---- mapping

void mapTo(Modulate *x, t_atom_long id) {
  const t_atom_long previous = x->id;
  // Marked before anything changes: from here until kChangeDone the float routine writes no
  // events, so an old value can't reach the new target halfway.
  x->idchange.fetch_or(kChangeBegun, std::memory_order_relaxed);
  x->id = id;
  // Assumed to succeed, and set before the request so that an error reported during the call can
  // still clear it.
  x->mapped = 1;
  request(x, "mod_set_id", std::to_string(id).c_str());
  x->idchange.fetch_or(kChangeDone, std::memory_order_relaxed);
  // The depth goes out only on the first mapping from no id, and only if it differs from the
  // default of 1.
  if (id != 0 && previous == 0 && x->depth != 1.0f) sendDepth(x);
}

void idDeferred(Modulate *x, t_symbol *, long argc, t_atom *argv) {
  // The result needs no test, as deviceReady is false without a device. An id that arrives too
  // early is answered with "mapped 0" and not remembered.
  verifyDevice(x);
  if (deviceReady(x)) {
    if (argc > 0) mapTo(x, atom_getlong(argv));
    return;
  }
  object_warn(&x->z.z_ob, "Trelo API is not initialized, use trelo.thisdevice to determine when initialization is complete");
  sendMapped(x, 0);
}

// Signal, scheduler or message context may differ, so the mapping work, with its calls into the
// device, is handed to the main thread.
void trelo_modulate_id(Modulate *x, t_symbol *, long argc, t_atom *argv) {
  defer(x, fn(idDeferred), nullptr, (short)argc, argv);
}

// Reports 0 for an id whose mapping was refused.
void trelo_modulate_getid(Modulate *x) {
  t_atom a;
  atom_setlong(&a, x->id && x->mapped ? x->id : 0);
  outlet_anything(x->outlet, gensym("id"), 1, &a);
}

// With persistence on, nothing is sent again. Otherwise the same id takes the whole path through
// mapTo, which also makes the audio thread forget its last value.
void resendLastId(Modulate *x, t_symbol *, long, t_atom *) {
  if (x->id != 0 && x->persistence == 0) mapTo(x, x->id);
}

t_atom_long trelo_modulate_api_sendmessage(Modulate *x, const char *selector, const char *text) {
  long n = 0;
  t_atom *atoms = nullptr;
  atom_setparse(&n, &atoms, text ? text : "");
  if (selector && std::strcmp(selector, "register_timeable_error") == 0 && n > 0) {
    // The first atom is an error code, so 0 means mapped. The result is stored for getid and sent
    // to the outlet.
    x->mapped = atom_getlong(atoms) == 0 ? 1 : 0;
    sendMapped(x, x->mapped);
  }
  sysmem_freeptr(atoms);
  return 0;
}

t_zel_err trelo_modulate_notify(Modulate *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  // The timing object is attached as well, so notifications from other senders are filtered out.
  if (!x->device || sender != x->device) return KERR_NONE;
  if (msg == gensym("free")) {
    // Once the pointer is cleared, the next verifyDevice looks for a device afresh.
    object_detach_byptr(x, x->device);
    x->device = nullptr;
  } else if (msg == gensym("resend_TreloAPI_ids")) {
    defer(x, fn(resendLastId), nullptr, 0, nullptr);
  } else if (msg == gensym("deviceready") || msg == gensym("deviceready_nobang")) {
    sendDepth(x);
  }
  return KERR_NONE;
}

// ---- values from the message side

void newControl(Modulate *x, double v) {
  if (x->inletnum == 1) {
    t_atom a;
    // Fractions are cut off: 12.7 asks for id 12.
    atom_setlong(&a, (t_atom_long)v);
    trelo_modulate_id(x, nullptr, 1, &a);
    return;
  }
  // The flag tells the float routine to keep this number instead of discarding it with the old
  // ones. Resetting last sends it even if it equals the value sent to the previous parameter.
  if (x->idchange.load(std::memory_order_relaxed) != 0) {
    x->idchange.fetch_or(kValueDuringChange, std::memory_order_relaxed);
    x->last.store(kNone, std::memory_order_relaxed);
  }
  int32_t one = 1;
  // The exchange succeeds only if a depth change left a request, and consumes it; the number then
  // goes out again even if it is the same.
  if (x->resend.compare_exchange_strong(one, 0)) x->last.store(kNone, std::memory_order_relaxed);
  // Stored unclipped; the float routine clips it when it reads it.
  x->control.store((float)v, std::memory_order_relaxed);
}

void trelo_modulate_int(Modulate *x, t_atom_long v) { newControl(x, (double)v); }
void trelo_modulate_float(Modulate *x, double v) { newControl(x, v); }

void trelo_modulate_list(Modulate *x, t_symbol *s, long argc, t_atom *argv) {
  if (x->inletnum == 1) {
    trelo_modulate_id(x, s, argc, argv);
    return;
  }
  // Accepts exactly a value and a ramp time, both numeric; other lists are ignored without a
  // message.
  if (argc != 2) return;
  for (long i = 0; i < 2; ++i)
    if (atom_gettype(argv + i) != atomtype_long && atom_gettype(argv + i) != atomtype_float) return;
  QueueItem item{atom_getfloat(argv), limit(atom_getfloat(argv + 1), 0, maxRamp(x))};
  std::lock_guard<std::mutex> hold(*x->listLock);
  lockfreequeue_push(x->queue, &item);  // a full queue drops the item
}

void trelo_modulate_index(Modulate *x, t_atom_long n) {
  // 4 is stored as 3000004 and a negative number as -1, which stops the audio routines in
  // beginVector.
  x->index.store(n < 0 ? -1 : n + kIndexBase, std::memory_order_relaxed);
}

// ---- the audio thread

struct Batch {
  t_object *output;
  t_parambuffer_event events[kBatch];
  long count = 0;
  // Writing as soon as the array is full keeps count below kBatch between calls. 40 events make
  // one write of 32 here and one of 8 in the caller's final flush, which must not be left out.
  void add(double time, t_atom_long parameter, float value, double ramp) {
    events[count] = t_parambuffer_event{time, (int64_t)parameter, value, 0, ramp, 0};
    if (++count == kBatch) flush();
  }
  void flush() {
    if (count > 0) parambuffer_write(output, 1, count, events);
    count = 0;
  }
};

// Prepares a vector for both routines. On false they return at once, so queued list items stay
// where they are until a parameter is assigned.
bool beginVector(Modulate *x, double p, long hold, double &t0, t_object *&output) {
  int32_t one = 1;
  // A shorter smoothing time applies at once rather than after the old hold: with 48000 samples
  // left and a new hold of 480, 480 remain. A longer one waits for the next event.
  if (x->smoothingChanged.compare_exchange_strong(one, 0) && x->hold > hold) x->hold = hold;
  if (x->index.load(std::memory_order_relaxed) < kIndexBase || !x->pluginterface) return false;
  (void)p;
  t0 = 0;
  audiobuffer_server_getschedtime(pluginterface_audiobuffer(x->pluginterface), &t0);
  output = pluginterface_automationoutput_audio(x->pluginterface);
  return true;
}

void trelo_modulate_perform64(Modulate *x, t_zsigchain *, double **ins, long, double **, long, long n, long, void *) {
  const double p = x->samplerate * 0.001;
  // Whole milliseconds only: at 48000 Hz a smoothing of 5.7 gives S = 5 and a hold of 48 * 5 = 240
  // samples. Below 1 ms the hold is 0 and every changed sample makes an event.
  const double S = std::trunc(x->smoothing);
  const long hold = (long)(p * S);
  double t0 = 0;
  t_object *output = nullptr;
  if (!beginVector(x, p, hold, t0, output)) return;
  // After a completed id change the current value must reach the new parameter even if the signal
  // hasn't moved.
  if (x->idchange.load(std::memory_order_relaxed) & kChangeDone) {
    x->idchange.store(0, std::memory_order_relaxed);
    x->last.store(kNone, std::memory_order_relaxed);
  }
  int32_t one = 1;
  if (x->resend.compare_exchange_strong(one, 0)) x->last.store(kNone, std::memory_order_relaxed);
  const t_atom_long index = x->index.load(std::memory_order_relaxed);
  Batch batch;
  batch.output = output;
  QueueItem item;
  // List items ignore a running hold, and their ramp becomes the new hold, so the signal can't cut
  // in before the ramp is over.
  while (lockfreequeue_pop(x->queue, &item) == 0) {
    batch.add(t0, index, clipValue(item.value), item.ramp);
    x->hold = (long)(item.ramp * p);
  }
  float last = x->last.load(std::memory_order_relaxed);
  const double *in = ins[0];
  for (long j = 0; j < n; ++j) {
    const float v = clipValue(in[j]);
    if (v != last && x->hold <= 0) {
      // The offset inside the vector is converted to milliseconds: sample 96 at 48000 Hz lies 2 ms
      // after t0.
      batch.add(t0 + (double)j * 1000 / x->samplerate, index, v, S);
      x->hold = hold;
      last = v;
    }
    // Counting down in the same pass makes the spacing exact: an event at sample j with a hold of
    // 240 allows the next at j + 240.
    if (x->hold > 0) --x->hold;
  }
  x->last.store(last, std::memory_order_relaxed);
  batch.flush();
}

void trelo_modulate_perform_float64(Modulate *x, t_zsigchain *, double **, long, double **, long, long n, long,
                                    void *) {
  const double p = x->samplerate * 0.001;
  const long hold = (long)(p * x->smoothing);
  double t0 = 0;
  t_object *output = nullptr;
  if (!beginVector(x, p, hold, t0, output)) return;
  const uint8_t flags = x->idchange.load(std::memory_order_relaxed);
  if (flags != 0) {
    // No new number came during the change, so the old one is dropped instead of being written to
    // the new parameter; the next number starts it off.
    if (!(flags & kValueDuringChange)) {
      x->control.store(kNone, std::memory_order_relaxed);
      x->last.store(kNone, std::memory_order_relaxed);
    }
    // While the request is still running the flags stay set and nothing is sent; list items wait
    // in the queue.
    if (!(flags & kChangeDone)) return;
    x->idchange.store(0, std::memory_order_relaxed);
  }
  const t_atom_long index = x->index.load(std::memory_order_relaxed);
  Batch batch;
  batch.output = output;
  float last = x->last.load(std::memory_order_relaxed);
  const float control = x->control.load(std::memory_order_relaxed);
  // The number is constant for the vector, so at most one event results, but the hold still has to
  // run down sample by sample. The event carries the vector's start time wherever the hold ends.
  for (long j = 0; j < n; ++j) {
    if (control != kNone) {
      const float v = clipValue(control);
      if (v != last && x->hold <= 0) {
        batch.add(t0, index, v, x->smoothing);
        x->hold = hold;
        last = v;
      }
    }
    if (x->hold > 0) --x->hold;
  }
  x->last.store(last, std::memory_order_relaxed);
  // Drained after the loop, so that the item follows the control event and its ramp sets the final
  // hold. As last is untouched, an unchanged control number doesn't override the item afterwards.
  QueueItem item;
  while (lockfreequeue_pop(x->queue, &item) == 0) {
    batch.add(t0, index, (float)item.value, item.ramp);
    x->hold = (long)(item.ramp * p);
  }
  batch.flush();
}

void trelo_modulate_dsp64(Modulate *x, t_zsigchain *chain, short *count, double samplerate, long, long) {
  // Repeated here because the upper limit depends on the timing object's rate, which may differ
  // from when the attribute was set.
  x->smoothing = limit(x->smoothing, 0, maxRamp(x));
  verifyDevice(x);
  x->hold = 0;
  // Without a plug-in interface of context 1 no routine is added, and so no events are written.
  if (!x->pluginterface || object_attr_getlong(x->pluginterface, gensym("plugcontext")) != 1) return;
  x->samplerate = samplerate;
  // A connected signal selects the routine that reads samples; otherwise the stored number drives
  // the events.
  if (count[0] > 0)
    dsp_add64(chain, &x->z.z_ob, reinterpret_cast<t_zsig_perform64>(fn(trelo_modulate_perform64)), 0, nullptr);
  else
    dsp_add64(chain, &x->z.z_ob, reinterpret_cast<t_zsig_perform64>(fn(trelo_modulate_perform_float64)), 0, nullptr);
}

// ---- registration with the hub holder

void loadbangTask(Modulate *x, t_symbol *, long, t_atom *) {
  // Reached both from "loadbang" and from the task queued at creation; whichever comes first does
  // the work.
  if (x->registered) return;
  t_object *patcher = patcherOf(&x->z.z_ob);
  t_object *holder = patcher ? jpatcher_get_hubholder(patcher) : nullptr;
  if (holder) {
    object_method(holder, gensym("gethub"), (void *)1);
    t_object *iface = nullptr;
    if (object_obex_lookup(holder, gensym("##pluginterface##"), &iface) == KERR_NONE) x->pluginterface = iface;
    t_object *table = nullptr;
    // The first object under a holder creates the table and stores it there for the others to
    // share.
    if (object_obex_lookup(holder, gensym("_modulate_hash"), &table) != KERR_NONE || !table) {
      table = reinterpret_cast<t_object *>(hashtab_new(0));
      if (table) object_obex_store(holder, gensym("_modulate_hash"), table);
    }
    // The table is remembered only if the entry went in, so the free function removes just what
    // was added.
    if (table && hashtab_storeflags(reinterpret_cast<t_hashtab *>(table), x->name, &x->z.z_ob, 1) == KERR_NONE)
      x->table = reinterpret_cast<t_hashtab *>(table);
  }
  x->registered = 1;
}

void trelo_modulate_loadbang(Modulate *x) { loadbangTask(x, nullptr, 0, nullptr); }

// ---- attributes

t_zel_err smoothingSet(Modulate *x, void *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return KERR_NONE;
  // A hold already running is adjusted by the audio thread, which consumes the flag set below in
  // beginVector.
  x->smoothing = limit(atom_getfloat(argv), 0, maxRamp(x));
  int32_t zero = 0;
  x->smoothingChanged.compare_exchange_strong(zero, 1);
  return KERR_NONE;
}

t_zel_err depthSet(Modulate *x, void *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return KERR_NONE;
  const float d = (float)limit(atom_getfloat(argv), 0, 1);
  // An unchanged depth causes neither a message nor a repeated value.
  if (d == x->depth) return KERR_NONE;
  x->depth = d;
  // After the depth is sent, the resend request makes the current signal value, or the next
  // number, go out again.
  sendDepth(x);
  int32_t zero = 0;
  x->resend.compare_exchange_strong(zero, 1);
  return KERR_NONE;
}

t_zel_err lastindexGet(Modulate *x, void *, long *argc, t_atom **argv) {
  char alloc = 0;
  if (atom_alloc(argc, argv, &alloc) != KERR_NONE) return KERR_OUTOFMEM;
  const t_atom_long i = x->index.load(std::memory_order_relaxed);
  // Undoes the storage offset: 3000007 reads as 7, and no parameter as -1.
  atom_setlong(*argv, i >= kIndexBase ? i - kIndexBase : -1);
  return KERR_NONE;
}

// Accepts and ignores any value, which makes the attribute read-only without an error.
t_zel_err lastindexSetDisable(Modulate *, void *, long, t_atom *) { return KERR_NONE; }

// io is 1 for an inlet, 2 for an outlet.
void trelo_modulate_assist(Modulate *, void *, long io, long index, char *text) {
  if (io == 1) strncpy_zero(text, index == 0 ? "value (signal/float) clipped to [-1, 1]" : "id in", 512);
  if (io == 2) strncpy_zero(text, "status", 512);
}

void *trelo_modulate_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Modulate *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->listLock = new (std::nothrow) std::mutex;
  x->queue = lockfreequeue_new(64, sizeof(QueueItem));
  if (!x->listLock || !x->queue) {
    delete x->listLock;
    // Clearing both pointers before freeobject lets trelo_modulate_free see an unfinished object
    // and return, as z_dsp_free must not run before z_dsp_setup.
    x->listLock = nullptr;
    if (x->queue) lockfreequeue_free(x->queue);
    x->queue = nullptr;
    freeobject(&x->z.z_ob);
    return nullptr;
  }
  proxy_new(x, 1, &x->inletnum);
  z_dsp_setup(&x->z, 1);
  x->name = symbol_unique();
  object_register(gensym("box"), x->name, x);
  x->device = nullptr;
  x->index.store(-1);
  x->last.store(kNone);
  x->control.store(kNone);
  x->registered = 0;
  x->id = 0;
  x->samplerate = 0;
  x->boxpath = nullptr;
  long available = 1;
  set_persistent_mapping_availability(&x->z.z_ob, &available);
  x->persistence = available;
  x->idchange.store(0);
  x->smoothing = 1.0;
  x->hold = 0;
  x->itm = itm_getfromarg(&x->z.z_ob, gensym(""));
  if (x->itm) {
    // Holds a reference for the object's lifetime, given back in trelo_modulate_free.
    itm_reference(x->itm);
    object_attach_byptr(x, x->itm);
  }
  x->depth = 1.0f;
  x->smoothingChanged.store(0);
  x->resend.store(0);
  x->outlet = outlet_new(x, nullptr);
  // Must follow the defaults: the setters compare with the current depth, use the timing object
  // for their limits and set flags that the stores above would reset.
  attr_args_process(x, argc, argv);
  defer_low(x, fn(loadbangTask), nullptr, 0, nullptr);
  return x;
}

void trelo_modulate_free(Modulate *x) {
  if (!x->queue) return;  // never finished making
  // Takes the object out of the signal chain first, because the audio routines pop from the queue
  // freed below.
  z_dsp_free(&x->z);
  // The table the object went into, which need not be the top patcher's.
  if (x->registered && x->table) hashtab_chuckkey(x->table, x->name);
  if (x->device) object_detach_byptr(x, x->device);
  if (x->itm) {
    object_detach_byptr(x, x->itm);
    itm_dereference(x->itm);
  }
  lockfreequeue_free(x->queue);
  delete x->listLock;
}

}  // namespace

extern "C" ZEL_API void ext_main(void *) {
  if (g_class) return;
  common_symbols_gettable();
  t_class *c = class_new("trelo.modulate~", fn(trelo_modulate_new), fn(trelo_modulate_free), sizeof(Modulate),
                         nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, fn(trelo_modulate_int), "int", atomtype_long, 0);
  class_addmethod(c, fn(trelo_modulate_float), "float", atomtype_float, 0);
  class_addmethod(c, fn(trelo_modulate_list), "list", atomtype_gimme, 0);
  class_addmethod(c, fn(trelo_modulate_id), "id", atomtype_gimme, 0);
  class_addmethod(c, fn(trelo_modulate_getid), "getid", 0);
  class_addmethod(c, fn(trelo_modulate_dsp64), "dsp64", atomtype_cant, 0);
  // Registered as atomtype_cant, so it is reached by calls from the host side and not by a message
  // typed in a patcher.
  class_addmethod(c, fn(trelo_modulate_index), "index", atomtype_cant, 0);
  class_addmethod(c, fn(trelo_modulate_loadbang), "loadbang", atomtype_cant, 0);
  class_addmethod(c, fn(trelo_modulate_api_sendmessage), "api_sendmessage", atomtype_cant, 0);
  class_addmethod(c, fn(trelo_modulate_assist), "assist", atomtype_cant, 0);
  class_addmethod(c, fn(trelo_modulate_notify), "notify", atomtype_cant, 0);
  t_symbol *sym = gensym("symbol");
  class_addattr(c, attr_offset_new("lastindex", gensym("atom_long"), 512, fn(lastindexGet), fn(lastindexSetDisable), 0));
  class_attr_addattr_parse(c, "lastindex", "invisible", gensym("long"), 0, "1");
  // Reads come straight from the field; writes pass through smoothingSet for the limit and the
  // change flag.
  class_addattr(c, attr_offset_new("smoothing", gensym("float64"), 0, nullptr, fn(smoothingSet),
                                   offsetof(Modulate, smoothing)));
  class_attr_addattr_format(c, "smoothing", "label", sym, 0, "s", gensym_tr("Smoothing (ms)"));
  class_attr_addattr_parse(c, "smoothing", "save", gensym("long"), 0, "1");
  class_addattr(c, attr_offset_new("_persistence", gensym("long"), 0, nullptr, nullptr,
                                   offsetof(Modulate, persistence)));
  class_attr_addattr_format(c, "_persistence", "style", sym, 0, "s", gensym("onoff"));
  class_attr_addattr_format(c, "_persistence", "label", sym, 0, "s", gensym_tr("Use Persistent Mapping"));
  for (const char *flag : {"hidefromquickref", "undocumented", "nofreeze", "dragdisabled", "save"})
    class_attr_addattr_parse(c, "_persistence", flag, gensym("long"), 0, "1");
  t_object *depth = attr_offset_new("depth", gensym("float32"), 0, nullptr, fn(depthSet), offsetof(Modulate, depth));
  attr_addfilterset_clip(depth, 0, 1, 1, 1);
  class_addattr(c, depth);
  class_attr_addattr_format(c, "depth", "label", sym, 0, "s", gensym_tr("Depth [0., 1.]"));
  class_attr_addattr_parse(c, "depth", "save", gensym("long"), 0, "1");
  class_dspinit(c);
  class_register(gensym("box"), c);
  // Set last, so a failed class_new leaves it null and a later call can try again;
  // trelo_modulate_new allocates from it.
  g_class = c;
}
