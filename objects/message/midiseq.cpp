// "seq": records MIDI bytes with their arrival times into an owned
// "jmidifile" and plays them back on its clock, at a speed set by "start"
// and the tempo attributes, or driven by "tick" messages; reports meta
// events and prints the first events. Files are in midiseq_file.cpp.
//
// Invariant: time scale = (1024 / speed factor) x (1024 / start rate);
// playing and recording never both hold; the clock is unset before the
// "jmidifile" goes.

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "objects/message/internals.h"
#include "objects/message/message_internal.h"
#include "objects/message/midiseq_internal.h"
#include "zel/host/lockhold.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

// One clock tick of 24 per quarter note at 120 beats per minute.
constexpr double kTickMs = 20.83333333;
// The range a tick interval is clipped to before it sets the time scale.
constexpr double kTickMin = 2.0;
// Sixty times kTickMs, so ticks can set a time scale of at most 60; the lower bound gives 2 /
// 20.83, about 0.096.
constexpr double kTickMax = 1249.9999998;
// Meta texts are cut to this many bytes (at a character boundary).
constexpr size_t kMetaTextMax = 1024;
// A variable-length quantity of a file holds at most four bytes.
constexpr int kMaxLengthBytes = 4;
// Atoms one message can carry after "meta" and its type.
constexpr size_t kMaxMetaAtoms = 32000;
constexpr int kPrintEvents = 16;
constexpr int kPrintSysexBytes = 16;

// Set at the end of registration, so non-null means the class is ready for seqNew to allocate
// from.
t_class *g_class = nullptr;

// The "jmidifile" class's own event reader, looked up at registration.
method g_getEvent = nullptr;

// Types outside the table give ps_unknown, although sendMeta still sends their data: type 9 goes
// out as "unknown" followed by its text.
t_symbol *metaTypeSymbol(int type) {
  static const struct {
    int type;
    const char *name;
  } kTypes[] = {{0, "sequencenumber"}, {1, "text"},          {2, "copyright"},     {3, "sequenceortrackname"},
                {4, "instrumentname"}, {5, "lyric"},         {6, "marker"},        {7, "cuepoint"},
                {32, "midichannelprefix"}, {47, "endoftrack"}, {81, "tempo"},     {84, "smpteoffset"},
                {88, "timesignature"}, {89, "keysignature"}, {127, "sequencerspecific"}};
  for (const auto &t : kTypes)
    if (t.type == type) return gensym(t.name);
  return ps_unknown;
}

// ---- Tempo

void rescale(t_midiseq *x) { x->timescale = (kNormalRate / x->speed) * (kNormalRate / x->startrate); }

// Floor for speeds, because rescale divides by the speed: zero, negative values and NaN all become
// 1. NaN needs its own test since every comparison with it is false.
double atLeastOne(double v) { return v < 1.0 || std::isnan(v) ? 1.0 : v; }

// The attribute "tempo" told to its clients; follow has none, so nothing.
void touchTempo(t_midiseq *x) { object_attr_touch(&x->ob, ps_tempo); }

// True when the tempo changed.
bool resetTempo(t_midiseq *x) {
  // Compared before the fields are overwritten; callers use the answer to notify clients only of a
  // real change.
  const bool changed = x->tempo != kDefaultTempo;
  x->tempo = kDefaultTempo;
  x->seqtempo = kDefaultTempo;
  x->speed = kNormalRate;
  rescale(x);
  return changed;
}

}  // namespace

void midiseqDefaultTempo(t_midiseq *x) {
  if (resetTempo(x)) touchTempo(x);
}

// After a file: its first tempo t, or 0 when it has none.
void midiseqFileTempo(t_midiseq *x, double t) {
  if (t <= 0 || std::isnan(t)) {
    // With the override on, the user's tempo stays and is measured against the default, the tempo
    // assumed for a sequence that names none.
    if (x->overridetempo) {
      x->seqtempo = kDefaultTempo;
      x->speed = atLeastOne(x->tempo / kDefaultTempo * kNormalRate);
      rescale(x);
    } else {
      midiseqDefaultTempo(x);
    }
    return;
  }
  // The sequence's own tempo is stored in either mode, so that turning the override on later has
  // something to compare with.
  x->seqtempo = t;
  if (!x->overridetempo && t >= 1) {
    x->tempo = t;
    x->speed = kNormalRate;
    rescale(x);
    touchTempo(x);
  }
}

namespace {

// A setter that answers an error leaves the attribute untouched: the kernel
// tells clients of a change only after KERR_NONE.
t_zel_err tempoSet(t_midiseq *x, t_object *, long argc, t_atom *argv) {
  // With no value the tempo goes back to the default. If nothing changed, the error code is what
  // keeps clients from being told.
  if (argc < 1 || !argv) return resetTempo(x) ? KERR_NONE : KERR_GENERIC;
  const double value = atom_getfloat(argv);
  // Written as a negated comparison so that NaN is refused as well.
  if (!(value >= 1) || !std::isfinite(value)) return KERR_GENERIC;
  // Scales the present speed by new over old tempo: going from 120 to 60 at speed 1024 gives 512.
  // This must come before the next line, which overwrites the divisor.
  x->speed = atLeastOne(value / x->tempo * x->speed);
  x->tempo = value;
  rescale(x);
  return KERR_NONE;
}

t_zel_err overrideSet(t_midiseq *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return KERR_NONE;
  x->overridetempo = atom_getlong(argv) != 0;
  // Turning the override on measures the user's tempo against the sequence's at once. Turning it
  // off changes neither speed nor tempo here; they stay until something else sets them.
  if (x->overridetempo && x->seqtempo > 0) {
    x->speed = atLeastOne(x->tempo / x->seqtempo * kNormalRate);
    rescale(x);
  }
  return KERR_NONE;
}

// ---- The sequence

double firstTempo(t_midiseq *x) {
  // A result of 0 covers a missing sequence, a failed call and a sequence without a tempo event;
  // midiseq_start then keeps the speed it has.
  double t = 0;
  zel::sys::MutexHold hold(&x->lock);
  if (!x->seq) return 0;
  long err = (long)(intptr_t)object_method(x->seq, ps_getfirsttempoevent, &t);
  return err == 0 ? t : 0;
}

void sendByte(t_midiseq *x, unsigned char b) { zel::outlet::sendInt(x->byteout, b); }

// Closes an open system-exclusive message: recorded, or sent out.
void closeSysex(t_midiseq *x) {
  // start, stop and append call this before they clear the recording flag, because that flag
  // decides whether the closing 0xF7 is recorded or sent out.
  if (!x->insysex) return;
  object_post(&x->ob, "incomplete sysex");
  if (x->recording)
    midiseq_addbyte(x, midiseq_now(x) - x->recordstart + x->recordoffset, 0xF7);
  else
    sendByte(x, 0xF7);
  x->insysex = 0;
}

// ---- Meta events

// A length read from bytes [at, end): at most four bytes, never past the
// end; *used gets the bytes it took.
uint64_t metaLength(const unsigned char *at, const unsigned char *end, int *used) {
  uint64_t value = 0;
  int n = 0;
  // Each byte gives seven bits, high group first, and a clear top bit ends the number: 0x81 0x48
  // is 1 x 128 + 72 = 200, with two bytes used. A fourth byte ends it whatever its top bit says.
  while (at + n < end && n < kMaxLengthBytes) {
    const unsigned char b = at[n++];
    value = (value << 7) | (b & 0x7F);
    if (!(b & 0x80)) break;
  }
  *used = n;
  return value;
}

// The text cut to the limit without splitting a UTF-8 character.
t_symbol *metaText(const unsigned char *data, size_t length) {
  size_t n = length < kMetaTextMax ? length : kMetaTextMax;
  // Bytes of the form 10xxxxxx continue a character. If one starts at 1023 and runs to 1025,
  // data[1024] is such a byte, so n drops to 1023 and the whole character is left out. Reading
  // data[n] is within bounds because n < length.
  if (n < length)
    while (n > 0 && (data[n] & 0xC0) == 0x80) --n;
  // The string adds the terminator that the event's bytes lack; a zero byte inside the text ends
  // the symbol early.
  return gensym(std::string(reinterpret_cast<const char *>(data), n).c_str());
}

// Holds at most eight bytes without losing the top ones; callers check the length first. For
// example 07 A1 20 gives 500000.
uint64_t bigEndian(const unsigned char *data, size_t length) {
  uint64_t v = 0;
  for (size_t i = 0; i < length; ++i) v = (v << 8) | data[i];
  return v;
}

// A tempo event's microseconds: 0 unless it holds three bytes and a value.
void metaTempo(t_midiseq *x, const unsigned char *data, size_t length, std::vector<t_atom> &atoms) {
  const uint64_t us = length == 3 ? bigEndian(data, 3) : 0;
  // A malformed tempo event changes no tempo; its bytes are reported as plain integers instead.
  if (us == 0) {
    for (size_t i = 0; i < length && atoms.size() < kMaxMetaAtoms; ++i) atom_setlong(&atoms.emplace_back(), data[i]);
    return;
  }
  // Microseconds in a minute over microseconds per quarter note: 500000 gives 120 beats per
  // minute.
  x->seqtempo = 60000000.0 / (double)us;
  if (x->overridetempo) {
    // Keeps the heard tempo at the user's value: tempo 60 over a sequence tempo of 120 gives speed
    // 512 and, at the normal start rate, a time scale of 2, so gaps last twice as long.
    x->speed = atLeastOne(x->tempo / x->seqtempo * kNormalRate);
    rescale(x);
  } else if (x->seqtempo >= 1) {
    x->tempo = x->seqtempo;
    x->speed = kNormalRate;
    rescale(x);
    touchTempo(x);
  }
  atom_setfloat(&atoms.emplace_back(), x->seqtempo);
}

// Expects 0xFF, a type byte and a length, then the data. sendEvent passes only events of more than
// three bytes, so the type and the first length byte exist.
void sendMeta(t_midiseq *x, const SeqEvent &e) {
  const unsigned char *d = e.data(), *end = d + e.size;
  const int type = d[1];
  int used = 0;
  uint64_t length = metaLength(d + 2, end, &used);
  const unsigned char *data = d + 2 + used;
  // The stated length may exceed what the event holds; only bytes that are present are used.
  if (length > (uint64_t)(end - data)) length = (uint64_t)(end - data);
  std::vector<t_atom> atoms(1);
  atom_setsym(&atoms[0], metaTypeSymbol(type));
  // No data: the type alone.
  if (length > 0 && type >= 1 && type <= 15) {
    atom_setsym(&atoms.emplace_back(), metaText(data, (size_t)length));
  } else if (length > 0 && type == 0x51) {
    metaTempo(x, data, (size_t)length, atoms);
  } else if (length > 0 && type == 0 && length <= 8) {
    // Up to eight bytes fit one integer atom. A longer sequence number falls through to the byte
    // list below.
    atom_setlong(&atoms.emplace_back(), (t_atom_long)bigEndian(data, (size_t)length));
  } else {
    // The cap counts the type atom too and keeps the total within the short that outlet_anything
    // is given.
    for (uint64_t i = 0; i < length && atoms.size() < kMaxMetaAtoms; ++i)
      atom_setlong(&atoms.emplace_back(), data[i]);
  }
  // Tested only here, after the atoms are built, because metaTempo must change the playback speed
  // even when there is no outlet to report to.
  if (x->metaout) outlet_anything(x->metaout, ps_meta, (short)atoms.size(), atoms.data());
}

// ---- Playback

void sendEvent(t_midiseq *x, const SeqEvent &e) {
  const unsigned char *d = e.data();
  if (e.size > 0 && d[0] == 0xFF) {
    // Three bytes or fewer means no data, as with end of track, FF 2F 00. Such an event is dropped
    // and its bytes do not reach the byte outlet.
    if (e.size > 3) sendMeta(x, e);
    return;
  }
  for (int64_t i = 0; i < e.size; ++i) sendByte(x, d[i]);
}

// Sends one event and arranges for the next. It runs as the clock's task, and in tick mode also
// directly from seqTick.
void step(t_midiseq *x) {
  if (!x->playing) return;
  SeqEvent current;
  // In clock mode the position already equals this event's time; in tick mode an event past the
  // position waits for a later tick.
  if (!midiseq_event(x, x->index, &current) || current.time > x->position) return;
  // Works on a private copy with the lock released, so whatever the outlets trigger may call back
  // into this object.
  sendEvent(x, current);
  if (!x->playing) return;  // stopped by what the event reached
  SeqEvent next;
  if (!midiseq_event(x, x->index + 1, &next)) {
    // Cleared before the bang, so that a start triggered by the bang is not undone here.
    x->playing = 0;
    if (x->doneout) zel::outlet::sendBang(x->doneout);
    return;
  }
  ++x->index;
  // The two modes differ here. With ticks, take events at 0, 10 and 30 and a position of 20.83:
  // the tick sends the first, the clock brings the second 10 x timescale later, and the third
  // waits for the next tick.
  if (x->tickmode == 0)
    x->position = next.time;
  else if (next.time > x->position)
    return;
  // The scale is read after the event was sent, so a tempo event already governs the gap that
  // follows it.
  clock_fdelay(x->clock, (next.time - current.time) * x->timescale);
}

// ---- Messages

void seqInt(t_midiseq *x, t_atom_long v) {
  // Bytes count only while recording. Values outside 0 to 255 are dropped, and so is 0xFE, MIDI
  // active sensing, which would otherwise fill the recording.
  if (!x->recording || v < 0 || v > 0xFF || v == 0xFE) return;
  const auto b = (unsigned char)v;
  if (b == 0xF0) x->insysex = 1;
  if (b == 0xF7 && x->insysex) x->insysex = 0;
  // Time since recording began plus the end of what was there before: started at 5000, now 5250,
  // offset 2000 gives 2250.
  midiseq_addbyte(x, midiseq_now(x) - x->recordstart + x->recordoffset, b);
}

void seqFloat(t_midiseq *x, double v) { seqInt(x, truncated(v)); }

void seqTick(t_midiseq *x) {
  const int64_t now = (int64_t)std::floor(midiseq_now(x));
  const int64_t previous = x->lasttick;
  // Stored even when ticks are not driving playback, so the interval is measured from the latest
  // tick received.
  x->lasttick = now;
  if (x->tickmode != -1 || !x->playing) return;
  if (++x->tickcount == 1) return;  // the reference only
  double interval = (double)(now - previous);
  interval = interval < kTickMin ? kTickMin : interval > kTickMax ? kTickMax : interval;
  // Ticks 25 ms apart give 1.2. This only spreads the events that fall within one tick.
  x->timescale = interval / kTickMs;
  // The position moves by the same amount of sequence time for each tick, however far apart the
  // ticks arrive; that is what makes playback follow them.
  x->position += kTickMs;
  step(x);
}

void seqClear(t_midiseq *x) {
  zel::sys::MutexHold hold(&x->lock);
  if (x->seq) object_method(x->seq, ps_clear);
}

// Calls a "jmidifile" method that takes a float (object_method passes none).
template <typename R>
R floatCall(t_object *seq, const char *selector, double v) {
  // The argument must be passed as a double through a typed call. Callers hold the lock, since seq
  // is the shared sequence.
  method m = object_getmethod(seq, gensym(selector));
  return zel::invoke<R>(m, seq, v);
}

void seqAddeventdelay(t_midiseq *x, double ms) {
  // Nothing to shift, so not even the warning about an empty sequence appears.
  if (ms == 0) return;
  if (midiseq_numevents(x) == 0) {
    object_warn(&x->ob, "empty");
    return;
  }
  long err;
  {
    zel::sys::MutexHold hold(&x->lock);
    err = floatCall<long>(x->seq, "delayevents", ms);
  }
  if (err != 0) object_warn(&x->ob, "first event delayed before time 0");
}

void seqHook(t_midiseq *x, double factor) {
  if (midiseq_numevents(x) == 0) {
    object_warn(&x->ob, "empty");
    return;
  }
  // A negative or non-finite factor would leave the events out of order.
  if (!(factor >= 0) || !std::isfinite(factor)) {
    object_error(&x->ob, "hook: bad factor %g", factor);
    return;
  }
  {
    zel::sys::MutexHold hold(&x->lock);
    floatCall<void *>(x->seq, "scaleevents", factor);
  }
  // The position is measured in event time, so it must be scaled along with the events: with a
  // factor of 2, a position of 500 becomes 1000. A clock delay already running is left as it is.
  x->position *= factor;
}

void seqAssist(t_midiseq *, void *, long msg, long arg, char *dst) {
  // Ordered as byteout, doneout, metaout, the reverse of the order in which seqNew creates them.
  static const char *const outs[] = {" MIDI Data Out When Playing", " bang When Sequence Done",
                                     " MIDI Meta Messages When Playing"};
  if (msg == 1)
    assistf(dst, "%s", " MIDI Data In, Many Other Messages");
  else if (arg >= 0 && arg <= 2)
    assistf(dst, "%s", outs[arg]);
}

void *seqNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_midiseq *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->metaout = outlet_new(x, nullptr);
  x->doneout = outlet_new(x, nullptr);
  x->byteout = outlet_new(x, nullptr);
  if (!midiseq_setup(x)) {
    // Freeing runs seqFree, whose teardown copes with a setup that got only partway.
    freeobject(&x->ob);
    return nullptr;
  }
  // The file is read before the attributes. In the other order its tempo would replace a "tempo"
  // typed in the box; this way that value is applied on top of the file's.
  const long leading = attr_args_offset(argc, argv);
  if (leading > 0 && argv[0].a_type == atomtype_sym) {
    x->filename = argv[0].a_w.w_sym;
    midiseq_readnow(x, x->filename);
  }
  attr_args_process(x, argc, argv);
  return x;
}

void seqFree(t_midiseq *x) { midiseq_teardown(x); }

void addFloatAttr(t_class *c, const char *name, long flags, method setter, long offset, const char *label) {
  class_addattr(c, attr_offset_new(name, ps_float64, flags, nullptr, setter, offset));
  setAttrLabel(c, name, label);
}

}  // namespace

// ---- Shared with follow

SeqEvent::~SeqEvent() {
  // Set only for events too long for the inline buffer, and owned by this object.
  if (big) sysmem_freeptr(big);
}

bool midiseq_setup(t_midiseq *x) {
  x->clock = clock_new(x, asMethod(step));
  x->seq = static_cast<t_object *>(object_new(ps_nobox, ps_jmidifile));
  // Whatever was created stays in x for midiseq_teardown to free.
  if (!x->clock || !x->seq) return false;
  // Must be set before anything is read in, since tempo changes and the meta outlet depend on meta
  // events being kept.
  object_method(x->seq, ps_includemeta, (void *)1);
  // Both rates are divisors in rescale, so they are set before it runs.
  x->startrate = kNormalRate;
  x->speed = kNormalRate;
  x->tempo = kDefaultTempo;
  x->seqtempo = kDefaultTempo;
  rescale(x);
  return true;
}

void midiseq_teardown(t_midiseq *x) {
  x->playing = 0;
  if (x->clock) {
    // The clock goes first, so that no step can start while the sequence is being taken away.
    clock_unset(x->clock);
    freeobject(reinterpret_cast<t_object *>(x->clock));
    x->clock = nullptr;
  }
  t_object *seq = nullptr;
  {
    zel::sys::MutexHold hold(&x->lock);
    seq = x->seq;
    // Detached under the lock: the accessors then find null and report nothing, and the sequence
    // can be freed with the lock released.
    x->seq = nullptr;
  }
  if (seq) {
    object_method(seq, ps_clear);
    freeobject(seq);
  }
  // Last, because the block above still needs the lock.
  if (x->lock) systhread_mutex_free(x->lock);
  x->lock = nullptr;
}

double midiseq_now(t_midiseq *x) {
  double t = 0;
  object_getftime(&x->ob, &t);
  return t;
}

// The lock is released on return, so the count may be out of date by the time it is used; loops
// over it also check each midiseq_event result.
long midiseq_numevents(t_midiseq *x) {
  zel::sys::MutexHold hold(&x->lock);
  return x->seq ? (long)(intptr_t)object_method(x->seq, ps_getnumevents) : 0;
}

// Give it a fresh SeqEvent: a buffer already held in out->big would be overwritten without being
// freed.
bool midiseq_event(t_midiseq *x, int64_t index, SeqEvent *out) {
  t_midifile_event e{};
  zel::sys::MutexHold hold(&x->lock);
  if (!x->seq || index < 0 || !g_getEvent) return false;
  // Calls the reader found at registration directly, without a lookup for each event; a nonzero
  // result means no such event.
  if (zel::invoke<long>(g_getEvent, x->seq, (long)index, &e) != 0) return false;
  out->time = e.time;
  out->size = e.size < 0 ? 0 : e.size;
  if (out->size > SeqEvent::kInline) {
    out->big = static_cast<unsigned char *>(sysmem_newptr((t_ptr_size)out->size));
    if (!out->big) return false;
  }
  // Copied while locked, because e.data points at bytes the sequence owns and may change once the
  // lock is released.
  if (out->size) std::memcpy(out->big ? out->big : out->inline_, e.data, (size_t)out->size);
  return true;
}

void midiseq_addbyte(t_midiseq *x, double time, unsigned char byte) {
  t_midifile_byte b{time, byte};
  zel::sys::MutexHold hold(&x->lock);
  if (x->seq) object_method(x->seq, ps_addbyte, &b);
}

void midiseq_start(t_midiseq *x, t_atom_long rate) {
  const double t = firstTempo(x);
  // Measures the tempo against the first one in the sequence, undoing speed changes left by an
  // earlier pass: tempo 90 over a first tempo of 120 gives 768.
  if (t != 0) x->speed = x->tempo / t * kNormalRate;
  x->tickmode = rate < 0 ? -1 : 0;
  // Zero and negative rates both use the normal rate, but a negative one also selects tick mode. A
  // rate of 2048 halves the time scale and plays twice as fast.
  x->startrate = rate <= 0 ? kNormalRate : (double)rate;
  rescale(x);
  closeSysex(x);
  x->following = x->playing = x->recording = 0;
  // Cancels a step still pending from an earlier start, which would otherwise fire into the new
  // pass.
  clock_unset(x->clock);
  SeqEvent first;
  if (midiseq_numevents(x) == 0 || !midiseq_event(x, 0, &first)) return;
  x->playing = 1;
  x->index = 0;
  x->position = first.time;
  x->tickcount = 0;
  // Tick mode sets no clock here: the first tick is only a reference and the second one starts the
  // events.
  if (x->tickmode == 0) clock_fdelay(x->clock, first.time * x->timescale);
}

void midiseq_bang(t_midiseq *x) { midiseq_start(x, (t_atom_long)kNormalRate); }

void midiseq_stop(t_midiseq *x) {
  closeSysex(x);
  x->following = x->playing = x->recording = 0;
  clock_unset(x->clock);
}

void midiseq_record(t_midiseq *x) {
  // The old events go first, and with a zero offset the new times count from this moment.
  seqClear(x);
  x->playing = x->following = 0;
  clock_unset(x->clock);
  x->recording = 1;
  x->recordstart = midiseq_now(x);
  x->insysex = 0;
  x->recordoffset = 0;
}

void midiseq_append(t_midiseq *x) {
  closeSysex(x);
  x->following = x->playing = x->recording = 0;
  clock_unset(x->clock);
  SeqEvent last;
  const long n = midiseq_numevents(x);
  // New bytes continue from the time of the last event: with that at 2000, a byte arriving 300 ms
  // from now is stored at 2300.
  x->recordoffset = n > 0 && midiseq_event(x, n - 1, &last) ? last.time : 0;
  x->recording = 1;
  x->recordstart = midiseq_now(x);
  x->insysex = 0;
}

void midiseq_delay(t_midiseq *x, t_atom_long ms) {
  if (midiseq_numevents(x) == 0) {
    object_warn(&x->ob, "empty");
    return;
  }
  long err;
  {
    zel::sys::MutexHold hold(&x->lock);
    err = floatCall<long>(x->seq, "setinitialdelay", (double)ms);
  }
  if (err != 0) object_warn(&x->ob, "cannot set delay before time 0");
}

namespace {

// A system-exclusive event's bytes; true when it holds no 0xF7 (still open).
bool printSysex(t_midiseq *x, const SeqEvent &e, long time, const char *head) {
  object_post(&x->ob, head, time);
  const unsigned char *d = e.data();
  std::string text;
  bool closed = false;
  // Looks through the whole event, not just the bytes shown, because the result tells
  // midiseq_print whether the next 0xF7 event continues this message.
  for (int64_t i = 0; i < e.size; ++i)
    if (d[i] == 0xF7) closed = true;
  const int64_t shown = e.size < kPrintSysexBytes ? e.size : kPrintSysexBytes;
  char one[8];
  for (int64_t i = 0; i < shown; ++i) {
    std::snprintf(one, sizeof one, "%d ", d[i]);
    text += one;
  }
  // Keeps the end marker visible when the middle is cut.
  if (e.size > kPrintSysexBytes) text += d[e.size - 1] == 0xF7 ? "... 247" : "... ";
  object_post(&x->ob, " -> %s", text.c_str());
  return !closed;
}

}  // namespace

void midiseq_print(t_midiseq *x) {
  const long n = midiseq_numevents(x);
  if (n <= 0) {
    object_post(&x->ob, "no sequence");
    return;
  }
  object_post(&x->ob, "midiseq:");
  // Carried from event to event: an event that begins with 0xF7 is a continuation only if the
  // message before it was left open, and is otherwise reported as erroneous.
  bool open = false;
  for (long i = 0; i < n && i < kPrintEvents; ++i) {
    SeqEvent e;
    if (!midiseq_event(x, i, &e)) break;
    const long t = (long)truncated(e.time);
    const unsigned char *d = e.data();
    if (e.size == 0)
      object_post(&x->ob, "(%ld)-> empty", t);
    else if (d[0] == 0xFF)
      object_post(&x->ob, "(%ld) -> meta event", t);
    else if (d[0] == 0xF0)
      open = printSysex(x, e, t, "(%ld) -> sysex start");
    else if (d[0] == 0xF7 && open)
      open = printSysex(x, e, t, "(%ld) -> sysex continued");
    else if (d[0] == 0xF7)
      object_post(&x->ob, "(%ld) -> erroneous sysex end marker", t);
    else if (e.size == 2)
      object_post(&x->ob, "(%ld) %d %d", t, d[0], d[1]);
    else if (e.size == 3)
      object_post(&x->ob, "(%ld) %d %d %d", t, d[0], d[1], d[2]);
    else
      object_post(&x->ob, "(%ld) -> unknown event %02x", t, d[0]);
  }
  if (n > kPrintEvents) object_post(&x->ob, "...");
}

// The methods follow shares, added to its class too; the event reader of
// "jmidifile" is looked up here, once, before any object plays.
void midiseq_addshared(t_class *c) {
  jmidifile_initclass();
  // If no probe could be made the reader stays null, midiseq_event finds nothing, and the next
  // class to register tries again.
  if (!g_getEvent) {
    t_object *probe = static_cast<t_object *>(object_new(ps_nobox, ps_jmidifile));
    g_getEvent = probe ? object_getmethod(probe, ps_getevent) : nullptr;
    if (probe) freeobject(probe);
  }
  class_addmethod(c, asMethod(midiseq_bang), "bang", 0);
  // Without an argument the rate arrives as 0, which midiseq_start plays at the normal rate.
  class_addmethod(c, asMethod(midiseq_start), "start", atomtype_deflong, 0);
  class_addmethod(c, asMethod(midiseq_stop), "stop", 0);
  class_addmethod(c, asMethod(midiseq_record), "record", 0);
  class_addmethod(c, asMethod(midiseq_append), "append", 0);
  class_addmethod(c, asMethod(midiseq_delay), "delay", atomtype_long, 0);
  class_addmethod(c, asMethod(midiseq_print), "print", 0);
  class_addmethod(c, asMethod(midiseq_read), "read", atomtype_gimme, 0);
  class_addmethod(c, asMethod(midiseq_write), "write", atomtype_gimme, 0);
  class_addmethod(c, asMethod(midiseq_dump), "dump", 0);
}

}  // namespace zel::message

using namespace zel::message;

extern "C" void midiseq_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("seq", asMethod(seqNew), asMethod(seqFree), sizeof(t_midiseq), nullptr, atomtype_gimme, 0);
  midiseq_addshared(c);
  class_addmethod(c, asMethod(seqInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(seqFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(seqTick), "tick", 0);
  class_addmethod(c, asMethod(seqClear), "clear", 0);
  class_addmethod(c, asMethod(seqAddeventdelay), "addeventdelay", atomtype_float, 0);
  class_addmethod(c, asMethod(seqHook), "hook", atomtype_float, 0);
  class_addmethod(c, asMethod(seqAssist), "assist", atomtype_cant, 0);
  addFloatAttr(c, "tempo", 0, asMethod(tempoSet), offsetof(t_midiseq, tempo), "Playback Tempo");
  class_attr_addattr_parse(c, "tempo", "default", ps_symbol, 0, "120.");
  // Closed to users, because the value comes from files and tempo events.
  addFloatAttr(c, "sequencetempo", attrflag_set_closed | attrflag_user_set_closed, nullptr,
               offsetof(t_midiseq, seqtempo), "Sequence Tempo");
  class_addattr(c, attr_offset_new("overridetempo", ps_char, 0, nullptr, asMethod(overrideSet),
                                   offsetof(t_midiseq, overridetempo)));
  class_attr_addattr_format(c, "overridetempo", "style", ps_symbol, 0, "s", ps_onoff);
  setAttrLabel(c, "overridetempo", "Override Sequence Tempo");
  class_attr_addattr_parse(c, "overridetempo", "default", ps_symbol, 0, "0");
  class_register(ps_box, c);
  g_class = c;
}

extern "C" void *midiseq_new(t_symbol *s, long argc, t_atom *argv) {
  // Registers on first use, since seqNew needs g_class.
  midiseq_initclass();
  return seqNew(s, argc, argv);
}
