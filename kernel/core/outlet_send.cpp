// Outlet delivery: the frame every delivery runs around its walk (cache,
// proxy bookkeeping, depth, debugger, stack guard, overflow unwinding) and
// the walks of "bang", "int", "float", "list" and other selectors. Nothing
// here locks or allocates after a thread's first delivery (the debugger's
// nodes aside). The outlet itself is not read once its walk began, so a
// receiver may free it; removed links stay readable until the walk ends.

#include "kernel/core/outlet_internal.h"

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/msg_stack_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/outlet_send_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "zel/atom.h"
#include "zel/obex.h"
#include "zel/object_method.h"
#include "zel/object.h"
#include "zel/post.h"
#include "zel/proxy.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace {

using zel::invoke;
using zel::dispatch::isLive;

const char *text(const t_symbol *s) { return s ? s->s_name : ""; }

// Made once at load (gensym works before start-up), so no delivery asks
// for a selector through a function.
t_symbol *const s_bang = ps_bang;
t_symbol *const s_int = ps_int;
t_symbol *const s_float = ps_float;
t_symbol *const s_list = ps_list;
t_symbol *const s_array = ps_array;
t_symbol *const s_string = ps_string;

// The reports of an untyped "bang", "int" or "float" that finds no method.
__attribute__((noinline)) method noExactMethod(t_object *r, t_symbol *s) {
  if (!s) {
    error("bad message");
    return nullptr;
  }
  if (!isLive(r)) {
    error("bad receiver");
    return nullptr;
  }
  t_messlist *m = object_mess(r, s);
  if (m && m->selector == s && m->function) return m->function;
  object_error(r, "doesn't understand \"%s\"", text(s));
  return nullptr;
}

// The link keeps what it found under the class's method version, so that
// the next message finds it with one comparison.
template <zel::classes::FixedSelector K>
inline void remember(t_dll *l, t_class *c, method fn, uint32_t version) {
  __atomic_store_n(&l->exactFn[K], fn, __ATOMIC_RELAXED);
  __atomic_store_n(&l->receiverVersion, &zel::classes::recordOf(c)->version, __ATOMIC_RELAXED);
  __atomic_store_n(&l->exactVersion[K], version, __ATOMIC_RELEASE);
}

template <zel::classes::FixedSelector K>
__attribute__((noinline)) method findExactMethod(t_dll *l, t_symbol *s) {
  t_object *r = l->receiver;
  if (__builtin_expect(isLive(r), 1)) {
    t_class *c = zel::classes::fromObject(r);
    if (!(c->flags & CLASS_FLAG_OBJECT_METHOD)) {
      uint32_t version = __atomic_load_n(&zel::classes::recordOf(c)->version, __ATOMIC_ACQUIRE) + 1;
      t_messlist *m = zel::classes::fixedRecord<K>(c, s);
      if (!m && c->methods) m = class_fastmess(c, s);
      if (m && m->function) {
        remember<K>(l, c, m->function, version);
        return m->function;
      }
    }
  }
  return noExactMethod(r, s);
}

// The method the link remembers for the receiver's class as it is now, or
// null when it must be looked up (only classes without per-object methods
// are remembered; a "list" method only for the full header). A class that
// gains per-object methods raises its method version as it takes the mark,
// so the version alone answers for both. A link with a remembered method
// had a live receiver, whose class stays; its magic word tells whether it
// still lives.
// What is remembered is never null, so that a walk calls it untested.
template <zel::classes::FixedSelector K>
inline bool remembers(t_dll *l) {
  const uint32_t *at = __atomic_load_n(&l->receiverVersion, __ATOMIC_ACQUIRE);
  uint32_t version = __atomic_load_n(at, __ATOMIC_ACQUIRE) + 1;
  return __builtin_expect(__atomic_load_n(&l->exactVersion[K], __ATOMIC_ACQUIRE) == version, 1) &&
         __builtin_expect(l->receiver->o_magic == OBJECT_MAGIC, 1);
}
template <zel::classes::FixedSelector K>
inline method rememberedFn(t_dll *l) { return __atomic_load_n(&l->exactFn[K], __ATOMIC_RELAXED); }
template <zel::classes::FixedSelector K>
inline method rememberedMethod(t_dll *l) { return remembers<K>(l) ? rememberedFn<K>(l) : nullptr; }

// Untyped "bang", "int" or "float": the receiver's exact method, or null
// after the report. A class without per-object methods answers from its
// records (what object_mess gives for these selectors).
template <zel::classes::FixedSelector K>
inline method exactMethod(t_dll *l, t_symbol *s) {
  if (method fn = rememberedMethod<K>(l)) return fn;
  return findExactMethod<K>(l, s);
}

}  // namespace

namespace zel::outlet {

bool Frame::enter(t_outlet *x, const Message &m) {
  if (!x || (x->flags.load(std::memory_order_relaxed) & OUTLET_DISABLED)) return false;
  if (m.cacheAs && cacheWanted()) outlet_cache(x, m.cacheAs, m.count, m.atoms);
  owner_ = x->owner;
  record_ = threadRecord(stackPosition());
  if (!record_) return false;
  if (insideOverflow().load(std::memory_order_relaxed) && stopped()) return false;
  proxyMaster_ = owner_ && (zel::classes::fromObject(owner_)->flags & CLASS_FLAG_PROXYMASTER);
  if (proxyMaster_) proxyValue_ = proxy_enteroutlet_formaster(owner_);
  if (++record_->depth == 1) {
    enterWalk(record_);
    openFastRoad();
  }
  if (zel::msgdebug::tracing() && !debugEnter(x, m)) return false;
  if (stackPosition() <= t_slots.limit) {
    overflow();
    return false;
  }
  return true;
}

void *Frame::leave() {
  if (stack_) message_debug_pop_outlet(stack_, outlet_);
  exit();
  return reinterpret_cast<void *>(1);
}

void Frame::exit() {
  if (proxyMaster_) proxy_exitoutlet_formaster(owner_, proxyValue_);
  if (--record_->depth == 0) lastExit(record_);
}

bool Frame::stopped() const { return stoppedBy(record_, owner_); }

bool stoppedBy(ThreadRecord *r, t_object *owner) {
  return r->overflow || (owner && object_patcher_outletsdisabled(owner));
}

bool Frame::debugEnter(t_outlet *x, const Message &m) {
  if (!zel::msgdebug::servesMainThread()) return true;
  zel::msgdebug::State &st = zel::msgdebug::state();
  t_msg_stack *stack = msg_stack_current();
  if (!stack) return true;
  if (st.wantAbort.load() || st.inTraceLoop.load()) {
    exit();
    if (st.wantAbort.load() == 1) {
      if (record_->depth == 0) st.wantAbort.store(0);
      t_msg_stack_node *top = msg_stack_getstacktop(stack);
      if (top && top->sender == owner_) message_debug_pop_outlet(stack, x);
    }
    return false;
  }
  t_msg_stack_node *node = msg_stack_push(stack, nullptr, m.selector, m.count, m.atoms);
  if (node) {
    node->sender = owner_;
    node->outletIndex = outlet_ordinal(x);
  }
  stack_ = stack;
  outlet_ = x;
  return true;
}

bool Frame::debugTarget(t_dll *l) {
  message_debug_outlet_target(stack_, nullptr, l);
  return zel::msgdebug::state().wantAbort.load() == 0;
}

void Frame::overflow() {
  if (stack_) msg_stack_obliterate(stack_);
  stack_ = nullptr;
  record_->overflowOwner = owner_;
  record_->overflow = 1;
  insideOverflow().fetch_add(1);
  exit();
}

void endOverflow(ThreadRecord *r) {
  object_patcher_disableoutlets(r->overflowOwner);
  r->overflow = 0;
  r->overflowOwner = nullptr;
  insideOverflow().fetch_sub(1);
}

void monitor(t_dll *l, t_symbol *s, long count, t_atom *atoms) {
  t_object *m = nullptr;
  if (!(l->monitorflags & 1)) return;
  if (object_obex_lookup(l, ps_monitor, &m) != KERR_NONE || !m) return;
  object_method_imp(m, ps_monitor, s, (void *)(t_ptr_int)count, atoms, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace zel::outlet

namespace {

using zel::outlet::deliver;
using zel::outlet::Gate;
using zel::outlet::Message;

// The value of a single-value message: none for "bang", an integer or a
// float; each gives its atom and calls a method with itself.
struct Bang {
  long atom(t_atom *) const { return 0; }
  void call(method fn, t_object *r) const { invoke(fn, r); }
};
inline void setAtom(t_atom *a, t_atom_long v) { atom_setlong(a, v); }
inline void setAtom(t_atom *a, double v) { atom_setfloat(a, v); }
template <typename T>
struct Number {
  T v;
  long atom(t_atom *one) const {
    setAtom(one, v);
    return 1;
  }
  void call(method fn, t_object *r) const { invoke(fn, r, v); }
};
using Int = Number<t_atom_long>;
using Float = Number<double>;

template <typename V>
__attribute__((noinline)) void monitorValue(t_dll *l, t_symbol *s, V value) {
  t_atom one;
  long n = value.atom(&one);
  zel::outlet::monitor(l, s, n, n ? &one : nullptr);
}

// stdlist's answer, remembered by the link when it is the receiver's own
// "list" method (a class with the full header and no per-object methods).
__attribute__((noinline)) void listByStdlist(t_dll *l, short count, t_atom *atoms) {
  t_object *r = l->receiver;
  if (count > 0 && atoms && isLive(r)) {
    t_class *c = zel::classes::fromObject(r);
    if (!c->short_header && !(c->flags & CLASS_FLAG_OBJECT_METHOD)) {
      uint32_t version = __atomic_load_n(&zel::classes::recordOf(c)->version, __ATOMIC_ACQUIRE) + 1;
      t_messlist *m = zel::classes::fixedRecord<zel::classes::kFixedList>(c, s_list);
      if (!m) m = class_fastmess(c, s_list);
      if (m && m->function) remember<zel::classes::kFixedList>(l, c, m->function, version);
    }
  }
  stdlist(r, s_list, count, atoms);
}

// A single-value message on the framed road. Typed outlets of the message's
// own type call the method cached at connection time (a proxy's hop in the
// form the framed road needs); others look the exact method up. The
// selector is a constant, so that the walk keeps only the value at hand.
template <bool Cached, typename V, t_symbol *const *S, zel::classes::FixedSelector K>
struct ValueStep {
  V value;
  Message message(t_atom *one) const {
    long n = value.atom(one);
    return Message{*S, n, n ? one : nullptr, *S};
  }
  bool operator()(t_dll *l, Gate &g) const {
    method fn = Cached ? zel::outlet::framedMethod(l->fn) : exactMethod<K>(l, *S);
    if (!Cached && !fn) return true;
    if (g.monitored()) monitorValue(l, *S, value);
    if (!g.name(l)) return false;
    value.call(fn, Cached ? l->callee : l->receiver);
    return true;
  }
};

// A link whose method is not remembered: looked up, then called.
template <t_symbol *const *S, zel::classes::FixedSelector K, typename V>
__attribute__((noinline)) void lookUpAndCall(t_dll *l, V value) {
  if (method fn = findExactMethod<K>(l, *S)) value.call(fn, l->receiver);
}

// One link of "bang", "int" or "float" that needs no monitor: its cached
// method, or the one it remembers, or one looked up.
template <bool Cached, t_symbol *const *S, zel::classes::FixedSelector K, typename V>
inline void serveLink(t_dll *l, V value) {
  if (Cached) {
    value.call(l->fn, l->callee);
  } else if (remembers<K>(l)) {
    value.call(rememberedFn<K>(l), l->receiver);
  } else {
    lookUpAndCall<S, K>(l, value);
  }
}

// The links of "bang", "int" or "float" on the short road from the first
// one on. A cached walk calls each link's method from connection time, an
// uncached one looks the exact method up per link.
template <bool Cached, t_symbol *const *S, zel::classes::FixedSelector K, typename V>
inline void walkValueLinks(t_object *owner, t_dll *l, V value, zel::outlet::ThreadRecord *r) {
  for (;;) {
    t_dll *next = l->next.load(std::memory_order_acquire);
    uint8_t gate = l->gate.load(std::memory_order_acquire);
    if (__builtin_expect(gate == 0, 1)) {
      // Neither removed nor monitored: the link's method, cached or
      // remembered, straight away.
      serveLink<Cached, S, K>(l, value);
    } else if (!(gate & LINK_REMOVED)) {
      method fn = Cached ? l->fn : exactMethod<K>(l, *S);
      if (Cached || fn) {
        monitorValue(l, *S, value);
        value.call(fn, Cached ? l->callee : l->receiver);
      }
    }
    if (!next) break;
    if (__builtin_expect(zel::outlet::deliveryWord() & zel::outlet::kOverflowMask, 0) &&
        zel::outlet::stoppedBy(r, owner))
      break;
    l = next;
  }
}

// The walk inside a delivery, out of line.
template <bool Cached, t_symbol *const *S, zel::classes::FixedSelector K, typename V>
__attribute__((noinline)) void *walkValues(t_outlet *x, t_dll *l, V value) {
  walkValueLinks<Cached, S, K>(x->owner, l, value, zel::outlet::t_slots.record);
  return reinterpret_cast<void *>(1);
}

// The framed steps of "bang", "int" and "float".
template <t_symbol *const *S, zel::classes::FixedSelector K, typename V>
__attribute__((noinline)) void *sendValueFramed(t_outlet *x, V value) {
  if (x->type == *S) return zel::outlet::deliverFramed<zel::outlet::kStopsOnOverflow>(x, ValueStep<true, V, S, K>{value});
  return zel::outlet::deliverFramed<zel::outlet::kStopsOnOverflow>(x, ValueStep<false, V, S, K>{value});
}

// The short road once the thread is inside a delivery: a sole link that
// needs no monitor is served here, anything more by walkValues. The depth
// is not counted: only whether it is 0 matters (the outermost delivery and
// the framed road decide by it), and it is at least 1 throughout.
template <bool Cached, t_symbol *const *S, zel::classes::FixedSelector K, typename V>
inline void *serveValue(t_outlet *x, V value) {
  if (t_dll *l = x->sole.load(std::memory_order_acquire)) {
    serveLink<Cached, S, K>(l, value);
  } else if (t_dll *first = x->connections.load(std::memory_order_acquire)) {
    return walkValues<Cached, S, K>(x, first, value);
  }
  return reinterpret_cast<void *>(1);
}

// A delivery outside the short road of an outlet that needs nothing rare:
// the thread's outermost one goes without the frame, in one frame of its
// own: it announces its walk's epoch and opens the short road for the
// deliveries it nests, serves the sole link or walks the links, and
// closes again. Anything else takes the framed steps.
template <bool Cached, t_symbol *const *S, zel::classes::FixedSelector K, typename V>
__attribute__((noinline)) void *sendOutermost(t_outlet *x, V value) {
  using zel::outlet::t_slots;
  zel::outlet::ThreadRecord *r = t_slots.record;
  if (!zel::outlet::outermostRoad(r)) return sendValueFramed<S, K>(x, value);
  r->depth = 1;
  zel::outlet::announceWalk(r);
  t_slots.fastLimit = t_slots.limit;
  if (t_dll *l = x->sole.load(std::memory_order_acquire)) {
    serveLink<Cached, S, K>(l, value);
  } else if (t_dll *first = x->connections.load(std::memory_order_acquire)) {
    walkValueLinks<Cached, S, K>(x->owner, first, value, r);
  }
  r->depth = 0;
  zel::outlet::lastExit(r);
  return reinterpret_cast<void *>(1);
}

// An outlet that looks its receivers' methods up, out of line so that the
// cached road keeps only what it needs. The sender's test cannot tell a
// count of 2 in the word from this road's bit, so the word is read again.
template <t_symbol *const *S, zel::classes::FixedSelector K, typename V>
__attribute__((noinline)) void *sendUncached(t_outlet *x, V value) {
  if (zel::outlet::globalRare() != 0) return sendValueFramed<S, K>(x, value);
  if (zel::outlet::stackAbove(&zel::outlet::t_slots.fastLimit)) return serveValue<false, S, K>(x, value);
  return sendOutermost<false, S, K>(x, value);
}

// A single-value message, inline in each sender. A typed outlet of the
// message's own type calls each link's cached method; any other looks the
// exact method up (each link remembers it).
template <t_symbol *const *S, zel::classes::FixedSelector K, typename V>
inline void *sendValue(t_outlet *x, V value) {
  if (!x) return nullptr;
  uint64_t rare = zel::outlet::globalRare() | x->road[K].load(std::memory_order_relaxed);
  if (__builtin_expect(rare == 0, 1)) {
    if (__builtin_expect(zel::outlet::stackAbove(&zel::outlet::t_slots.fastLimit), 1))
      return serveValue<true, S, K>(x, value);
    return sendOutermost<true, S, K>(x, value);
  }
  if (rare == ROAD_UNCACHED) return sendUncached<S, K>(x, value);
  // The word asks for a rare step, or the outlet is disabled.
  return sendValueFramed<S, K>(x, value);
}

// Any message to each receiver's method for it. Exact looks no further
// than attribute names (no "anything") and leaves the message uncached.
template <bool Exact>
struct MessageStep {
  t_symbol *s;
  short count;
  t_atom *atoms;
  Message message(t_atom *) { return Message{s, count, atoms, Exact ? nullptr : s}; }
  bool operator()(t_dll *l, Gate &g) {
    t_messlist *m = typedmess_lookup(l->receiver, s, Exact ? 1 : 0);
    if (!m) return true;
    if (!g.pass(l, s, count, atoms)) return false;
    typedmess_fun(l->receiver, m, s, count, atoms);
    return true;
  }
};

template <bool Exact>
void *sendMessage(t_outlet *o, t_symbol *s, short count, t_atom *atoms) {
  return o ? deliver(o, MessageStep<Exact>{s, count, atoms}) : nullptr;
}

// "list" to one link: its remembered "list" method, else stdlist.
inline void serveList(t_dll *l, short count, t_atom *atoms) {
  method fn = count > 0 && atoms ? rememberedMethod<zel::classes::kFixedList>(l) : nullptr;
  if (__builtin_expect(fn != nullptr, 1))
    invoke(fn, l->receiver, s_list, (long)count, atoms);
  else
    listByStdlist(l, count, atoms);
}

// "list" to each receiver through stdlist; the debugger records the
// selector as it was given.
struct ListStep {
  t_symbol *given;
  short count;
  t_atom *atoms;
  Message message(t_atom *) { return Message{given, count, atoms, s_list}; }
  bool operator()(t_dll *l, Gate &g) {
    if (!g.pass(l, s_list, count, atoms)) return false;
    serveList(l, count, atoms);
    return true;
  }
};

// Every "list" but the common one below: the walk with its frame or the
// thread's outermost delivery.
__attribute__((noinline)) void *sendListRare(t_outlet *x, t_symbol *s, short count, t_atom *atoms) {
  return deliver(x, ListStep{s, count, atoms});
}

// A "list" inside a delivery on the short road to a sole link: nothing
// rare is asked for and the depth is left alone, as for single values;
// everything else goes through the one walk.
// The limit is compared first, so that an outermost list leaves for the
// walk after one test.
inline void *sendList(t_outlet *x, t_symbol *s, short count, t_atom *atoms) {
  if (__builtin_expect(!zel::outlet::stackAbove(&zel::outlet::t_slots.fastLimit), 0))
    return sendListRare(x, s, count, atoms);
  uint64_t rare = zel::outlet::globalRare() | (x->flags.load(std::memory_order_relaxed) & OUTLET_DISABLED);
  if (__builtin_expect(rare == 0, 1))
    if (t_dll *l = x->sole.load(std::memory_order_acquire)) {
      serveList(l, count, atoms);
      return reinterpret_cast<void *>(1);
    }
  return sendListRare(x, s, count, atoms);
}

}  // namespace

void *outlet_anything_exact(void *x, t_symbol *s, short count, t_atom *atoms) {
  return sendMessage<true>(static_cast<t_outlet *>(x), s, count, atoms);
}

extern "C" {

void *outlet_bang(void *x) { return sendValue<&s_bang, zel::classes::kFixedBang>(static_cast<t_outlet *>(x), Bang{}); }

void *outlet_int(void *x, t_atom_long value) { return sendValue<&s_int, zel::classes::kFixedInt>(static_cast<t_outlet *>(x), Int{value}); }

void *outlet_float(void *x, double value) { return sendValue<&s_float, zel::classes::kFixedFloat>(static_cast<t_outlet *>(x), Float{value}); }

void *outlet_list(void *x, t_symbol *s, short count, t_atom *atoms) {
  return x ? sendList(static_cast<t_outlet *>(x), s, count, atoms) : nullptr;
}

void *outlet_anything(void *x, t_symbol *s, short count, t_atom *atoms) {
  auto *o = static_cast<t_outlet *>(x);
  if (s == s_list) return outlet_list(x, s, count, atoms);
  if ((s == s_array || s == s_string) && count == 1 && atoms && atoms[0].a_type == atomtype_sym && o &&
      o->owner && (zel::classes::fromObject(o->owner)->flags & CLASS_FLAG_VALUEREFERENCE))
    return outlet_object(x, s, atoms[0].a_w.w_sym);
  return sendMessage<false>(o, s, count, atoms);
}

}  // extern "C"
