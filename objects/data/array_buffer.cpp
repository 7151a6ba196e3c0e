// array.tobuffer and array.frombuffer: arrays into and out of the signal
// engine's audio buffers, reached through the six functions the engine
// publishes as the bound objects of six symbols. Samples are 32-bit floats
// interleaved by channel. Every bound is checked before a sample is
// touched, in 64-bit arithmetic that cannot overflow, and the samples are
// unlocked on every path.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "objects/data/array_ops_internal.h"
#include "objects/data/data_internal.h"
#include "zel/defer.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"
#include "zel/systhread.h"

namespace zel::data {
namespace {

using RefNew = t_object *(*)(t_object *owner, t_symbol *name);
using RefGetObject = t_object *(*)(t_object *ref);
using GetCount = t_atom_long (*)(t_object *buffer);
using LockSamples = float *(*)(t_object *buffer);
using UnlockSamples = void (*)(t_object *buffer);

// Filled in by array_frombuffer_resolvemethods and shared by both object classes. A slot stays
// null until its function has been found; the atomics let a bang on one thread use what a bang on
// another thread has stored.
struct Engine {
  std::atomic<void *> refNew{nullptr}, refGetObject{nullptr}, frameCount{nullptr}, channelCount{nullptr},
      lockSamples{nullptr}, unlockSamples{nullptr};
};
Engine g_engine;

// The largest buffer a resize may ask for, in bytes: the kernel's blocks
// are sized in 32-bit signed counts.
constexpr int64_t kMaxBufferBytes = INT32_MAX;

// A found function is kept, so later calls cost one atomic load. A miss stores nothing, which
// means the symbol is looked up again at the next bang and an engine that publishes its functions
// late is still picked up.
bool resolveOne(std::atomic<void *> &slot, const char *name) {
  if (slot.load(std::memory_order_acquire)) return true;
  if (void *f = gensym(name)->s_thing) {
    slot.store(f, std::memory_order_release);
    return true;
  }
  return false;
}

// F has to match the signature the engine published for that slot, since the cast checks nothing.
// The result is null for an unresolved slot, so callers run array_frombuffer_resolvemethods first.
template <typename F>
F engineFn(std::atomic<void *> &slot) {
  return reinterpret_cast<F>(slot.load(std::memory_order_acquire));
}

// One record serves both classes, and its fields are registered as attributes by their offsets.
// resize is read when writing; channelcount and flatsinglechannel are read when reading a buffer.
struct t_tobuffer {
  t_object ob;
  char direction;
  t_symbol *buffername;
  t_atom_long frameoffset;
  // Negative means no limit was given: the input's length for a write, the whole buffer for a
  // read.
  t_atom_long framelength;
  t_atom_long channelstart;
  // Negative means as many channels as the buffer has from channelstart on.
  t_atom_long channelcount;
  char flatsinglechannel;
  char resize;
  void *intOutlet;
};

t_class *g_tobuffer = nullptr;
t_class *g_frombuffer = nullptr;

}  // namespace
}  // namespace zel::data

// Both bang handlers call this before they touch the engine. Each lookup runs even after an
// earlier one failed, so one pass fills as many slots as it can. Returns 1 when the six are
// present, else 0 after posting an error on x.
extern "C" long array_frombuffer_resolvemethods(t_object *x) {
  using zel::data::g_engine;
  using zel::data::resolveOne;
  bool all = true;
  all &= resolveOne(g_engine.refNew, "##buffer_ref_new##");
  all &= resolveOne(g_engine.refGetObject, "##buffer_ref_getobject##");
  all &= resolveOne(g_engine.frameCount, "##buffer_getframecount##");
  all &= resolveOne(g_engine.channelCount, "##buffer_getchannelcount##");
  all &= resolveOne(g_engine.lockSamples, "##buffer_locksamples##");
  all &= resolveOne(g_engine.unlockSamples, "##buffer_unlocksamples##");
  if (!all) object_error(x, "can't resolve Tov methods");
  return all ? 1 : 0;
}

namespace zel::data {
namespace {

// A reference to the named buffer and the buffer itself, freed at scope end.
struct BufferRef {
  t_object *ref = nullptr;
  t_object *buffer = nullptr;
  // Calls through the engine's slots unchecked, so they must be resolved by now. With a null or
  // empty name, or when no reference can be made, buffer stays null and callers test just that.
  BufferRef(t_object *owner, t_symbol *name) {
    if (!name || name == ps_ || !*name->s_name) return;
    ref = engineFn<RefNew>(g_engine.refNew)(owner, name);
    if (ref) buffer = engineFn<RefGetObject>(g_engine.refGetObject)(ref);
  }
  ~BufferRef() { reset(); }
  // Frees the reference alone; the buffer was merely reached through it. Both pointers are
  // cleared, so the destructor does nothing after an early reset.
  void reset() {
    if (ref) object_free(ref);
    ref = buffer = nullptr;
  }
  // A copy would free the same reference a second time.
  BufferRef(const BufferRef &) = delete;
  BufferRef &operator=(const BufferRef &) = delete;
};

// For three nested arrays, the longest of 50 values, with frameoffset 100 and channelstart 1: len
// is 50, channels 3, framesNeeded 150 and channelsNeeded 4.
struct Lengths {
  int64_t len = 0;           // frames to write
  int64_t channels = 1;      // channels of the input
  bool multichannel = false;
  int64_t framesNeeded = 0;
  int64_t channelsNeeded = 0;
};

t_atomarray *nestedOf(const t_atom &a) {
  t_object *o = objectOf(&a);
  return isArrayValue(o) ? reinterpret_cast<t_atomarray *>(o) : nullptr;
}

// The lengths of a write; 0 after posting an error when the input is
// neither values nor arrays.
long array_tobuffer_bang_getlengths(t_object *ob, t_atomarray *in, Lengths *out) {
  auto *x = reinterpret_cast<t_tobuffer *>(ob);
  t_atom *atoms = nullptr;
  const int64_t n = atomsOf(in, &atoms);
  Lengths l;
  l.len = x->framelength >= 0 ? x->framelength : n;
  l.channels = 1;
  // The first element decides the layout. If it is an array, the others must be arrays too, one
  // per channel; if it is not, the input is one flat channel.
  if (n > 0 && nestedOf(atoms[0])) {
    l.multichannel = true;
    int64_t longest = 0;
    for (int64_t i = 0; i < n; ++i) {
      t_atomarray *nested = nestedOf(atoms[i]);
      if (!nested) {
        object_error(ob, "bad format of input array, only values or arrays are permitted");
        return 0;
      }
      longest = std::max<int64_t>(longest, nested->count);
    }
    // An explicit framelength wins over the longest nested array, so it can cut the data or ask
    // for more frames than the data fills.
    if (x->framelength < 0) l.len = longest;
    l.channels = n;
  }
  if (__builtin_add_overflow((int64_t)x->frameoffset, l.len, &l.framesNeeded) ||
      __builtin_add_overflow(l.channels, (int64_t)x->channelstart, &l.channelsNeeded)) {
    object_error(ob, "bad offset, buffer is too short");
    return 0;
  }
  *out = l;
  return 1;
}

// Integers beyond 24 bits are rounded to the nearest float, so 16777217 becomes 16777216. An atom
// that is not a number gives silence.
float sampleOf(const t_atom &a) {
  if (a.a_type == atomtype_long) return (float)a.a_w.w_long;
  if (a.a_type == atomtype_float) return (float)a.a_w.w_float;
  return 0.0f;
}

// The write itself, with F frames and K channels in the buffer.
bool doWrite(t_tobuffer *x, t_object *buffer, int64_t F, int64_t K, t_atomarray *in, const Lengths &l) {
  float *samples = engineFn<LockSamples>(g_engine.lockSamples)(buffer);
  // A null pointer means no lock was obtained, so this exit must not unlock.
  if (!samples) {
    object_method(buffer, ps_dirty);
    return false;
  }
  auto unlock = [&] { engineFn<UnlockSamples>(g_engine.unlockSamples)(buffer); };
  int64_t count = x->framelength >= 0 ? x->framelength : l.len;
  const int64_t offset = x->frameoffset, chstart = x->channelstart;
  // With no frames to write, no start position can be wrong: the checks are skipped and the call
  // still succeeds.
  if (count != 0) {
    // Start 0 is accepted even when the buffer has no frames, so writing to an empty buffer is no
    // error and simply writes nothing. The channel start follows the same rule.
    const bool badOffset = offset < 0 || (offset != 0 && offset >= F);
    const bool badChannel = chstart < 0 || (chstart != 0 && chstart >= K);
    if (badOffset) object_error(&x->ob, "bad offset, buffer is too short");
    if (badChannel) object_error(&x->ob, "bad channel start, buffer is too short");
    if (badOffset || badChannel) {
      unlock();
      return false;
    }
  }
  // Nothing lies past the buffer's end, whatever was asked.
  const int64_t room = offset >= 0 && offset < F ? F - offset : 0;
  // With 100 frames in the buffer, offset 90 and 50 frames asked for, room is 10 and count becomes
  // 10.
  count = std::max<int64_t>(0, std::min(count, room));
  t_atom *atoms = nullptr;
  const int64_t n = atomsOf(in, &atoms);
  auto writeChannel = [&](int64_t channel, int64_t values, const t_atom *from) {
    // Still needed after the checks above: they are skipped for a count of 0, and they let channel
    // 0 through when K is 0.
    if (channel < 0 || channel >= K) return;
    // Frames past the end of a short input keep their old samples; they are not cleared.
    const int64_t m = std::min(count, values);
    // For 2 channels, offset 10, channel 1 and i = 3 the index is 13 * 2 + 1 = 27.
    for (int64_t i = 0; i < m; ++i) samples[(offset + i) * K + channel] = sampleOf(from[i]);
  };
  if (!l.multichannel) {
    writeChannel(chstart, n, atoms);
  } else {
    // Arrays that would land past the last channel are dropped. With K = 2 and chstart = 1, three
    // nested arrays come down to the first one, written to channel 1.
    for (int64_t k = 0; k < n && k + chstart < K; ++k) {
      t_atomarray *nested = nestedOf(atoms[k]);
      if (!nested) continue;
      // Count and atoms are read under the same lock, so the length used for the copy belongs to
      // the storage it is copied from.
      atomarray_rdlock(nested);
      writeChannel(chstart + k, nested->count, nested->atoms);
      atomarray_rdunlock(nested);
    }
  }
  // Unlocked before the dirty message goes out, so its handlers do not run while this write holds
  // the samples.
  unlock();
  object_method(buffer, ps_dirty);
  return true;
}

void deferredWrite(t_tobuffer *x, t_symbol *, short, t_atom *);

// One "bang" of array.tobuffer; resizing only when allowed to, since the
// deferred write on the main thread has resized already.
void tobufferRun(t_tobuffer *x, bool mayResize) {
  if (!array_frombuffer_resolvemethods(&x->ob)) return;
  BufferRef b(&x->ob, x->buffername);
  if (!b.buffer) {
    zel::outlet::sendInt(x->intOutlet, 0);
    return;
  }
  int64_t F = engineFn<GetCount>(g_engine.frameCount)(b.buffer);
  int64_t K = engineFn<GetCount>(g_engine.channelCount)(b.buffer);
  LockedArrays locks(&x->ob);
  Lengths l;
  if (!array_tobuffer_bang_getlengths(&x->ob, locks.in(0), &l)) {
    // Locks and reference are given up before the outlet is used, because whatever it triggers
    // runs inside this call and may bang this object again or change its arrays. The other exits
    // below keep this order.
    locks.release();
    b.reset();
    zel::outlet::sendInt(x->intOutlet, 0);
    return;
  }
  // A mismatch in either direction resizes, so a buffer larger than needed shrinks. The needed
  // sizes include the offsets, which keeps room for the frames and channels in front of the data.
  if (mayResize && x->resize && (F != l.framesNeeded || K != l.channelsNeeded)) {
    int64_t samples = 0;
    // The signs are tested before the product, since two negative factors would give a
    // harmless-looking positive one. At 4 bytes a sample the limit is 536870911 samples: two
    // channels of 268435455 frames pass, one frame more is refused.
    if (l.framesNeeded < 0 || l.channelsNeeded < 1 ||
        __builtin_mul_overflow(l.framesNeeded, l.channelsNeeded, &samples) || samples > kMaxBufferBytes / 4) {
      object_error(&x->ob, "can't resize the buffer to %lld frames of %lld channels", (long long)l.framesNeeded,
                   (long long)l.channelsNeeded);
      locks.release();
      b.reset();
      zel::outlet::sendInt(x->intOutlet, 0);
      return;
    }
    t_atom size[2];
    atom_setlong(&size[0], l.framesNeeded);
    atom_setlong(&size[1], l.channelsNeeded);
    object_method_typed(b.buffer, ps_sizeinsamps, 2, size, nullptr);
    F = l.framesNeeded;
    K = l.channelsNeeded;
    // Away from the main thread the write is put off until after the resize message. Nothing goes
    // to the outlet here; the deferred run reports the result.
    if (!systhread_ismainthread()) {
      locks.release();
      b.reset();
      // A freed object's deferred calls do not run.
      defer_low(x, zel::asMethod(deferredWrite), x->buffername, 0, nullptr);
      return;
    }
  }
  const bool ok = doWrite(x, b.buffer, F, K, locks.in(0), l);
  locks.release();
  b.reset();
  zel::outlet::sendInt(x->intOutlet, ok ? 1 : 0);
}

// Starts over with the buffer name, sizes and input of the moment it runs. Passing false keeps a
// buffer that did not end up at the requested size from being resized and deferred again and
// again.
void deferredWrite(t_tobuffer *x, t_symbol *, short, t_atom *) { tobufferRun(x, false); }

void *tobufferBang(t_tobuffer *x) {
  tobufferRun(x, true);
  return nullptr;
}

// Sends nothing at all when the buffer is missing or a start position is bad. Otherwise the
// channel count goes out first, then the array, even if both are empty.
void *frombufferBang(t_tobuffer *x) {
  if (!array_frombuffer_resolvemethods(&x->ob)) return nullptr;
  BufferRef b(&x->ob, x->buffername);
  if (!b.buffer) return nullptr;
  const int64_t F = engineFn<GetCount>(g_engine.frameCount)(b.buffer);
  const int64_t K = engineFn<GetCount>(g_engine.channelCount)(b.buffer);
  LockedArrays locks(&x->ob);
  const int64_t offset = x->frameoffset, chstart = x->channelstart;
  const bool badOffset = offset < 0 || (offset != 0 && offset >= F);
  const bool badChannel = chstart < 0 || (chstart != 0 && chstart >= K);
  if (badOffset) object_error(&x->ob, "bad frame offset");
  if (badChannel) object_error(&x->ob, "bad channel start");
  if (badOffset || badChannel) return nullptr;
  int64_t frames = x->framelength < 0 ? F : x->framelength;
  // With 1000 frames in the buffer, offset 900 and framelength 500, 100 frames are read. Channels
  // are cut the same way below.
  frames = std::max<int64_t>(0, std::min(frames, F - offset));
  int64_t channels = x->channelcount < 0 ? K : x->channelcount;
  channels = std::max<int64_t>(0, std::min(channels, K - chstart));
  t_atomarray *out = locks.out(0);
  int64_t sent = 0;
  if (out) {
    float *samples = engineFn<LockSamples>(g_engine.lockSamples)(b.buffer);
    // The object's own scratch block: a fresh block of this size each time
    // would cost its page faults on every read.
    Scratch scratch(&x->ob, (long)frames);
    std::vector<t_atom> spare;
    t_atom *values = scratch.get();
    // Falls back to a temporary vector when there is no scratch block. For 0 frames a null pointer
    // will do, as no value is stored through it.
    if (!values && frames > 0) {
      spare.resize((size_t)frames);
      values = spare.data();
    }
    if (samples && channels >= 1) {
      sent = channels;
      // Refills the same block for each channel, so a channel must be made into its array before
      // the next one is read.
      auto readChannel = [&](int64_t channel) {
        for (int64_t i = 0; i < frames; ++i) atom_setfloat(&values[i], samples[(offset + i) * K + channel]);
      };
      // Tests the count after clipping: channelstart 1 in a 2-channel buffer leaves one channel
      // and gives a flat array even when channelcount is -1.
      if (channels == 1 && x->flatsinglechannel) {
        readChannel(chstart);
        // Floats only: nothing to hold; the storage is kept from read to
        // read unless the last result held nested arrays.
        t_atom *old = nullptr;
        const long held = atomsOf(out, &old);
        // Results built here are all floats or all arrays, so the first element tells which kind
        // is being replaced.
        if (held > 0 && objectOf(&old[0])) atomarray_dispose_nolock(out);
        atomarray_setatoms_nolock(out, frames, values);
      } else {
        std::vector<t_atom> nested((size_t)channels);
        for (int64_t c = 0; c < channels; ++c) {
          readChannel(chstart + c);
          atom_setobj(&nested[(size_t)c], atomarray_new((long)frames, values));
        }
        fillHeld(out, (long)channels, nested.data());
        // Drops the references that came with atomarray_new, now that the arrays have been handed
        // to the output.
        for (t_atom &a : nested)
          if (t_object *o = objectOf(&a)) object_release(o);
      }
    } else {
      // Without samples or channels the output is emptied, so the previous read is not sent again
      // as if it were new.
      atomarray_dispose_nolock(out);
    }
    if (samples) engineFn<UnlockSamples>(g_engine.unlockSamples)(b.buffer);
  }
  locks.release();
  zel::outlet::sendInt(x->intOutlet, sent);
  sendOutput(&x->ob, 0);
  return nullptr;
}

// Constructor of both classes; the name the object was created under picks the class and whether
// it has an array input or an array output.
void *bufferNew(t_symbol *s, long argc, t_atom *argv) {
  const bool from = s == ps_array_frombuffer;
  auto *x = static_cast<t_tobuffer *>(object_alloc(from ? g_frombuffer : g_tobuffer));
  if (!x) return nullptr;
  x->direction = from ? 1 : 0;
  // Before the framework's outlets, so it is the rightmost.
  x->intOutlet = intout(x);
  if (from) {
    arrayobj_setupobject_direct(&x->ob, 0, 1);
    // Backs the Scratch block that frombufferBang fills; writing needs none.
    addScratchCache(&x->ob);
  }
  else
    arrayobj_setupobject_direct(&x->ob, 1, 0);
  // Defaults come before the arguments are parsed, so that typed values replace them.
  x->buffername = ps_;
  x->frameoffset = 0;
  x->framelength = -1;
  x->channelstart = 0;
  x->channelcount = -1;
  x->flatsinglechannel = 0;
  x->resize = 0;
  // For the arguments "foo @frameoffset 64", foo becomes the buffer name and is skipped, leaving
  // the rest to the attribute parser. A first symbol starting with "@" is already an attribute.
  if (argc > 0 && argv[0].a_type == atomtype_sym && argv[0].a_w.w_sym->s_name[0] != '@') {
    x->buffername = argv[0].a_w.w_sym;
    --argc;
    ++argv;
  }
  attr_args_process(x, argc, argv);
  return x;
}

void tobufferAssist(t_tobuffer *, void *, long io, long, char *s) {
  assistf(s, "%s", io == 1 ? "array, messages in" : "bang on successful buffer write");
}

void frombufferAssist(t_tobuffer *, void *, long io, long index, char *s) {
  if (io == 1)
    assistf(s, "messages in");
  else
    assistf(s, "%s", index == 0 ? "array out" : "channel count out");
}

// min counts only when hasMin is set, and there is never an upper clip. The attribute has to be
// added to the class before its style, label and order can be set by name.
void addAttr(t_class *c, const char *name, t_symbol *type, long offset, const char *label, int order,
             bool hasMin, t_atom_long min, bool onoff) {
  t_object *a = attr_offset_new(name, type, 0, nullptr, nullptr, offset);
  if (!a) return;
  if (hasMin) attr_addfilter_clip(a, (double)min, 0, 1, 0);
  class_addattr(c, a);
  if (onoff) attrText(c, name, "style", "onoff");
  attrLabel(c, name, label);
  class_attr_addattr_format(c, name, "order", ps_long, 0, "l", (t_atom_long)order);
}

}  // namespace
}  // namespace zel::data

namespace zel::data {

void array_buffer_init() {
  g_tobuffer = bangOperatorClass("array.tobuffer", zel::asMethod(bufferNew), nullptr, sizeof(t_tobuffer),
                                 atomtype_gimme, 1, 0, zel::asMethod(tobufferBang), zel::asMethod(tobufferAssist));
  if (g_tobuffer) {
    t_class *c = g_tobuffer;
    addAttr(c, "buffername", ps_symbol, offsetof(t_tobuffer, buffername), "Buffer Name", 1, false, 0, false);
    addAttr(c, "frameoffset", ps_long, offsetof(t_tobuffer, frameoffset), "Frame Offset into Buffer", 2, true, 0,
            false);
    // The minimum of -1 keeps the "use the input's length" setting reachable while folding other
    // negative values into it.
    addAttr(c, "framelength", ps_long, offsetof(t_tobuffer, framelength), "Number of Frames to Write To Buffer", 3,
            true, -1, false);
    addAttr(c, "channelstart", ps_long, offsetof(t_tobuffer, channelstart), "First Channel in Buffer To Write", 4,
            true, 0, false);
    addAttr(c, "resize", ps_char, offsetof(t_tobuffer, resize), "Resize Buffer To Fit Data", 5, false, 0, true);
  }
  registerOperator(g_tobuffer);
  g_frombuffer =
      operatorClass("array.frombuffer", zel::asMethod(bufferNew), nullptr, sizeof(t_tobuffer), atomtype_gimme);
  if (g_frombuffer) {
    t_class *c = g_frombuffer;
    // Set up by hand: no input methods but "inletinfo", one output array.
    arrayobj_setupclass(c, 0, 1,
                        ARRAYOBJ_NO_INT | ARRAYOBJ_NO_FLOAT | ARRAYOBJ_NO_LIST | ARRAYOBJ_NO_ANYTHING |
                            ARRAYOBJ_NO_DICTIONARY | ARRAYOBJ_NO_ARRAY | ARRAYOBJ_NO_STRING);
    class_addmethod(c, zel::asMethod(frombufferBang), "bang", 0);
    class_addmethod(c, zel::asMethod(frombufferAssist), "assist", atomtype_cant, 0);
    addAttr(c, "buffername", ps_symbol, offsetof(t_tobuffer, buffername), "Buffer Name", 1, false, 0, false);
    addAttr(c, "frameoffset", ps_long, offsetof(t_tobuffer, frameoffset), "Frame Offset into Buffer", 2, true, 0,
            false);
    // No minimum here: the read treats any negative length as the whole buffer.
    addAttr(c, "framelength", ps_long, offsetof(t_tobuffer, framelength), "Number of Frames to Read From Buffer", 3,
            false, 0, false);
    addAttr(c, "channelstart", ps_long, offsetof(t_tobuffer, channelstart), "First Channel To Read From Buffer", 4,
            true, 0, false);
    addAttr(c, "channelcount", ps_long, offsetof(t_tobuffer, channelcount), "Number of Channels to Read From Buffer",
            5, true, -1, false);
    addAttr(c, "flatsinglechannel", ps_char, offsetof(t_tobuffer, flatsinglechannel),
            "Flatten Single Channel Arrays", 6, false, 0, true);
  }
  registerOperator(g_frombuffer);
}

}  // namespace zel::data
