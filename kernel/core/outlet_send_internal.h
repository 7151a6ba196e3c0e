// The one walk every outlet delivery runs (outlet_send.cpp, outlet_value.cpp):
// the frame around it (cache, proxy bookkeeping, depth, debugger, stack
// guard, overflow unwinding) and the loop over the links, with each sender
// passing only what it does for one link.
//
// The common case takes the short road: one load of the thread's record,
// one test of the outlet's flags, the delivery word, the tracing switch and
// the owner's proxy-master flag together, one comparison with the stack
// limit, then the links. Whatever needs the cache, the debugger, a proxy
// master, an overflow or a first delivery takes the framed road, which runs
// every step in order. Both roads call the same per-link step.
#pragma once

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
extern char g_zel_postobjectcasts;

// The stack position every delivery measures the guard with.
inline char *stackPosition() {
#if defined(__x86_64__)
  char *sp;
  asm volatile("mov %%rsp, %0" : "=r"(sp));
  return sp;
#else
  return static_cast<char *>(__builtin_frame_address(0));
#endif
}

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
// The outermost delivery of a thread ended: the epoch is given back and an
// overflow on the thread disables its patcher.
void lastExit(ThreadRecord *r);

// A step: step.message(one) gives the message for the cache and the
// debugger (a single value is written into *one), step(link, gate) serves
// one link and answers false to stop the walk. Steps are small and passed
// by value (one with state of its own comes wrapped in std::ref), so that
// the short road keeps them in registers.
template <class Step>
inline Step &unwrap(Step &s) { return s; }
template <class Step>
inline Step &unwrap(std::reference_wrapper<Step> s) { return s.get(); }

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

// The walk of a non-null outlet (senders answer a null one with 0). The
// outlet is not read once the walk began, so a receiver may free it;
// removed links stay readable until the walk ends.
template <WalkKind Kind = kStopsOnOverflow, class StepArg>
inline void *deliver(t_outlet *o, StepArg arg) {
  ThreadRecord *r = t_record;
  uint64_t rare = deliveryWord() | (o->flags.load(std::memory_order_relaxed) & OUTLET_DISABLED) |
                  (uint8_t)zel::msgdebug::state().trace.load(std::memory_order_relaxed) |
                  (*o->ownerClassFlags & CLASS_FLAG_PROXYMASTER);
  if (__builtin_expect(rare != 0 || !r || stackPosition() <= r->limit, 0)) return deliverFramed<Kind>(o, arg);
  auto &step = unwrap(arg);
  t_object *owner = o->owner;
  if (__builtin_expect(++r->depth == 1, 0)) enterWalk(r);
  // The link in hand is dead once its receiver is called; only the next
  // one is kept.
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
  if (--r->depth == 0) lastExit(r);
  return reinterpret_cast<void *>(1);
}

}  // namespace zel::outlet

// Sends to the receivers with an exact method for the selector; no cache,
// no rerouting. 1 when delivered, 0 when nothing was.
void *outlet_anything_exact(void *x, t_symbol *s, short count, t_atom *atoms);
