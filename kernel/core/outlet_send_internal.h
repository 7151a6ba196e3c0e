// The frame that every outlet delivery runs around its walk, for the
// senders of the outlet family (outlet_send.cpp, outlet_value.cpp).
#pragma once

#include "kernel/core/class_internal.h"
#include "kernel/core/msg_stack_internal.h"
#include "kernel/core/outlet_internal.h"
#include "kernel/core/target_flags_internal.h"

namespace zel::outlet {

// The message cache (g_outlet_cache and the target flags allow it).
extern std::atomic<char> g_outlet_cache;
inline bool cacheWanted() {
  return g_outlet_cache.load(std::memory_order_relaxed) && (zel::core::targetFlags() & (0x01 | 0x20));
}
// The event-probing switch (g_outlet_cache), set from the preference.
void setEventProbing(bool on);

// The application's "postobjectcasts" switch: report each value reference
// converted for a receiver that cannot take it.
extern char g_zel_postobjectcasts;

// Inline, with every rare step out of line: this runs once per message.
class Frame {
 public:
  Frame() = default;
  Frame(const Frame &) = delete;
  Frame &operator=(const Frame &) = delete;

  // Steps up to the stack check; false when nothing may be delivered (the
  // frame is then already left). cache: record the message first, under
  // cacheAs when given.
  bool enter(t_outlet *x, t_symbol *s, long count, t_atom *atoms, bool cache, t_symbol *cacheAs = nullptr) {
    if (!x || (x->flags.load(std::memory_order_relaxed) & OUTLET_DISABLED)) return false;
    if (cache && cacheWanted()) outlet_cache(x, cacheAs ? cacheAs : s, count, atoms);
    owner_ = x->owner;
    record_ = threadRecord(static_cast<char *>(__builtin_frame_address(0)));
    if (!record_) return false;
    if (insideOverflow().load(std::memory_order_relaxed) && stopped()) return false;
    proxyMaster_ = owner_ && (zel::classes::fromObject(owner_)->flags & CLASS_FLAG_PROXYMASTER);
    if (proxyMaster_) proxyValue_ = proxyEnter();
    if (++record_->depth == 1) enterWalk(record_);
    if (zel::msgdebug::tracing() && !debugEnter(x, s, count, atoms)) return false;
    if (static_cast<char *>(__builtin_frame_address(0)) <= record_->limit) {
      overflow();
      return false;
    }
    return true;
  }
  // The delivery placed a debugger node: name each link before serving it;
  // false when the walk is to stop.
  bool traced() const { return stack_ != nullptr; }
  bool debugTarget(t_dll *l);
  // After each receiver: the walk stops while the thread unwinds or the
  // owner's patcher is disabled.
  bool unwinding() const { return insideOverflow().load(std::memory_order_relaxed) && stopped(); }
  // The last steps; 1 as a pointer.
  void *leave() {
    if (stack_) popNode();
    exit();
    return reinterpret_cast<void *>(1);
  }
  t_object *owner() const { return owner_; }

 private:
  bool stopped() const;
  bool debugEnter(t_outlet *x, t_symbol *s, long count, t_atom *atoms);
  void overflow();
  void exit() {
    if (proxyMaster_) proxyExit();
    if (--record_->depth == 0) lastExit();
  }
  void lastExit();
  void popNode();
  void *proxyEnter();
  void proxyExit();

  ThreadRecord *record_ = nullptr;
  t_object *owner_ = nullptr;
  t_msg_stack *stack_ = nullptr;
  t_outlet *outlet_ = nullptr;
  void *proxyValue_ = nullptr;
  bool proxyMaster_ = false;
};

// Sends "monitor" to the link's monitor object.
void monitor(t_dll *l, t_symbol *s, long count, t_atom *atoms);


}  // namespace zel::outlet

// Sends to the receivers with an exact method for the selector; no cache,
// no rerouting. 1 when delivered, 0 when nothing was.
void *outlet_anything_exact(void *x, t_symbol *s, short count, t_atom *atoms);
