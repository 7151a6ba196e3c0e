// The one walk every outlet delivery runs (outlet_send.cpp, outlet_value.cpp):
// the frame around it (cache, proxy bookkeeping, depth, debugger, stack
// guard, overflow unwinding) and the loop over the links, with each sender
// passing only what it does for one link.
//
// The common case takes the short road: one load of the thread's record,
// one test of the outlet's road bits, the delivery word and the tracing
// switch together, one comparison with the thread's fast limit, then the
// outlet's sole link (or the walk of its links). The fast limit is closed
// outside deliveries and while a proxy inlet runs: the outermost delivery
// of a thread announces its walk's epoch and opens it on the way in.
// Whatever needs the cache, the debugger, a proxy or an overflow takes the
// framed road, which runs every step in order. All roads call the same
// per-link step.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

#include "kernel/core/class_internal.h"
#include "kernel/core/msg_stack_internal.h"
#include "kernel/core/outlet_internal.h"
#include "kernel/core/target_flags_internal.h"
#include "zel/host/outlet.h"

namespace zel::outlet {

// The message cache (event probing on and the target flags allow it).
extern std::atomic<char> g_outlet_cache;
inline bool cacheWanted() {
  return g_outlet_cache.load(std::memory_order_relaxed) && (zel::core::targetFlags() & (0x01 | 0x20));
}

// The application's "postobjectcasts" switch: report each value reference
// converted for a receiver that cannot take it.
extern std::atomic<char> g_zel_postobjectcasts;

// A message as the frame records it for the cache and the debugger.
struct Message {
  t_symbol *selector;
  long count;
  t_atom *atoms;
  t_symbol *cacheAs;  // null: not recorded in the message cache
};

// The framed road, out of line: every rare step of a delivery.
class Frame {
 public:
  Frame() = default;
  Frame(const Frame &) = delete;
  Frame &operator=(const Frame &) = delete;

  // Steps up to the stack check; false when nothing may be delivered (the
  // frame is then already left).
  bool enter(t_outlet *x, const Message &m);
  // The delivery placed a debugger node: each link is named before it is
  // served; false when the walk is to stop.
  bool traced() const { return stack_ != nullptr; }
  bool debugTarget(t_dll *l);
  // After each receiver: the walk stops while the thread unwinds or the
  // owner's patcher is disabled.
  bool unwinding() const { return insideOverflow().load(std::memory_order_relaxed) && stopped(); }
  // The last steps; 1 as a pointer.
  void *leave();

 private:
  bool stopped() const;
  bool debugEnter(t_outlet *x, const Message &m);
  void overflow();
  void exit();

  ThreadRecord *record_ = nullptr;
  t_object *owner_ = nullptr;
  t_msg_stack *stack_ = nullptr;
  t_outlet *outlet_ = nullptr;
  void *proxyValue_ = nullptr;
  bool proxyMaster_ = false;
};

// Sends "monitor" to the link's monitor object.
void monitor(t_dll *l, t_symbol *s, long count, t_atom *atoms);

// What a step calls between finding a receiver's method and calling it: the
// link's monitor and, on a traced delivery, the debugger's naming of the
// link (false when the walk is to stop). On the short road frame is null.
struct Gate {
  Frame *frame;
  uint8_t bits;
  bool monitored() const { return __builtin_expect(bits & LINK_MONITORED, 0); }
  bool name(t_dll *l) const { return !frame || !frame->traced() || frame->debugTarget(l); }
  bool pass(t_dll *l, t_symbol *s, long count, t_atom *atoms) const {
    if (monitored()) monitor(l, s, count, atoms);
    return name(l);
  }
};

// Steps of the walk that a sender may leave out (outlet_fanmess does).
enum WalkKind { kStopsOnOverflow, kRunsThrough };

// The thread's overflow state or the owner's disabled patcher stop a walk.
bool stoppedBy(ThreadRecord *r, t_object *owner);
// The epoch of the walks (outlet_thread.cpp): a removed link takes the
// next one and is freed once no running walk announced an earlier one.
extern std::atomic<uint64_t> g_walkEpoch;
// enterWalk inline, for the senders' outermost roads.
inline void announceWalk(ThreadRecord *r) {
  r->announced.store(g_walkEpoch.load(std::memory_order_seq_cst), std::memory_order_seq_cst);
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

// The outermost delivery of a thread ended: the epoch is given back, the
// short road closed and an overflow on the thread disables its patcher.
void endOverflow(ThreadRecord *r);
inline void lastExit(ThreadRecord *r) {
  r->announced.store(0, std::memory_order_release);
  closeFastRoad();
  if (__builtin_expect(r->overflow != 0, 0)) endOverflow(r);
}

// A step: step.message(one) gives the message for the cache and the
// debugger (a single value is written into *one), step(link, gate) serves
// one link and answers false to stop the walk. Steps are small and passed
// by value (one with state of its own comes wrapped in std::ref), so that
// the short road keeps them in registers.
template <class Step>
inline Step &unwrap(Step &s) { return s; }
template <class Step>
inline Step &unwrap(std::reference_wrapper<Step> s) { return s.get(); }

// The tracing switch as one byte of the short road's test.
inline uint64_t traceByte() { return (uint8_t)zel::msgdebug::state().trace.load(std::memory_order_relaxed); }

// The delivery word and the tracing switch together. On x86-64 both are
// read by name, as deliveryWord reads its word: two instructions.
inline uint64_t globalRare() {
#if defined(ZEL_OUTLET_BY_NAME)
  static_assert(offsetof(zel::msgdebug::State, trace) == 0, "the switch is read at the state's address");
  return rareByName();
#else
  return deliveryWord() | traceByte();
#endif
}

// The links of a walk without a frame, from the first; the caller counts
// the depth. The link in hand is dead once its receiver is called; only
// the next one is kept.
template <WalkKind Kind, class Step>
inline void walkLinks(t_outlet *o, Step &step, ThreadRecord *r) {
  t_object *owner = o->owner;
  t_dll *l = o->connections.load(std::memory_order_acquire);
  if (l) do {
      t_dll *next = l->next.load(std::memory_order_acquire);
      Gate g{nullptr, l->gate.load(std::memory_order_acquire)};
      if (__builtin_expect(!(g.bits & LINK_REMOVED), 1)) {
        if (!step(l, g)) break;
        if (Kind == kStopsOnOverflow && __builtin_expect(deliveryWord() & kOverflowMask, 0) && stoppedBy(r, owner))
          break;
      }
      l = next;
    } while (l);
}

// Whether the thread may run an outermost delivery without the frame: it
// has its record, runs no delivery and no proxy inlet, and the stack is
// above its limit.
inline bool outermostRoad(ThreadRecord *r) {
  return r->depth == 0 && hasRecord() && !t_slots.activeProxy && stackAbove(&t_slots.limit);
}

template <WalkKind Kind, class StepArg>
__attribute__((noinline)) void *deliverFramed(t_outlet *o, StepArg arg) {
  auto &step = unwrap(arg);
  t_atom one;
  Frame f;
  if (!f.enter(o, step.message(&one))) return nullptr;
  Gate g{&f, 0};
  for (t_dll *l = o->connections.load(std::memory_order_acquire), *next; l; l = next) {
    next = l->next.load(std::memory_order_acquire);
    if ((g.bits = l->gate.load(std::memory_order_acquire)) & LINK_REMOVED) continue;
    if (!step(l, g)) break;
    if (Kind == kStopsOnOverflow && f.unwinding()) break;
  }
  return f.leave();
}

// The walk of an outlet with more than its sole link to serve.
template <WalkKind Kind, class Step>
__attribute__((noinline)) void walkFrom(t_outlet *o, Step &step, ThreadRecord *r) {
  walkLinks<Kind>(o, step, r);
}

// The walk of a non-null outlet (senders answer a null one with 0). The
// outlet is not read once the walk began, so a receiver may free it;
// removed links stay readable until the walk ends. On the short road the
// thread is already inside a delivery, so the depth only counts.
template <WalkKind Kind = kStopsOnOverflow, class StepArg>
inline void *deliver(t_outlet *o, StepArg arg) {
  ThreadRecord *r = t_slots.record;
  bool rare = (globalRare() | (o->flags.load(std::memory_order_relaxed) & OUTLET_DISABLED)) != 0;
  bool inner = stackAbove(&t_slots.fastLimit);
  if (__builtin_expect(rare, 0) || !(inner || outermostRoad(r))) return deliverFramed<Kind>(o, arg);
  if (inner) {
    ++r->depth;
  } else {
    // The outermost delivery announces its walk's epoch and opens the
    // short road for the deliveries it nests.
    r->depth = 1;
    enterWalk(r);
    t_slots.fastLimit = t_slots.limit;
  }
  if (t_dll *l = o->sole.load(std::memory_order_acquire)) {
    Gate g{nullptr, 0};
    unwrap(arg)(l, g);
  } else if (o->connections.load(std::memory_order_relaxed)) {
    walkFrom<Kind>(o, unwrap(arg), r);
  }
  if (--r->depth == 0) lastExit(r);
  return reinterpret_cast<void *>(1);
}

}  // namespace zel::outlet

// Sends to the receivers with an exact method for the selector; no cache,
// no rerouting. 1 when delivered, 0 when nothing was.
void *outlet_anything_exact(void *x, t_symbol *s, short count, t_atom *atoms);
