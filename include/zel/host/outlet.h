// The outlet, link and inlet records, the per-thread delivery record and the
// rules that let deliveries walk links without a lock, with the outlet
// switch the application's preferences set: shared with the patcher
// library's box and cord code (never included by plug-ins or by zel/zel.h).
// Links are published with release stores; a removed link is unlinked at
// once but keeps its next pointer and is freed only after every walk that
// may still hold it ended.
#pragma once

#include <atomic>
#include <cstdint>

#include "zel/outlet.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/zel_types.h"

struct t_dll {
  t_object ob;
  std::atomic<t_dll *> next;
  t_dll *prev;
  t_object *receiver;  // for an inlet's source record: the outlet's link
  method fn;           // cached method; for a source record: the source outlet
  // What a typed outlet calls fn with: the receiver, or for an inlet that
  // takes the outlet's own type, the inlet's target (fn is then the
  // inlet's method), so that the hop through the inlet costs nothing.
  t_object *callee;
  t_atom_ulong monitorflags;
  // The bits a walk tests once per link (LINK_*): removed (the link left its
  // list, so that a walk holding it passes over it; freed once no walk can
  // reach it) and monitored (bit 0 of monitorflags with a monitor stored).
  std::atomic<uint8_t> gate;
  t_dll *retired;  // chain of links waiting to be freed
  uint64_t epoch;
  // Untyped "bang", "int" and "float", and "list" (FixedSelector order):
  // the receiver's own method and its class's method version plus 1 when
  // it was found (0: none yet). Each selector has its own pair, so that
  // racing fills of different selectors never mix.
  method exactFn[4];
  uint32_t exactVersion[4];
  // The receiver's class's method version, set before the first method is
  // remembered (until then a word that no remembered version matches), so
  // that a walk reads the version without the receiver's class.
  const uint32_t *receiverVersion;
};

enum : uint8_t { OUTLET_DISABLED = 0x10, OUTLET_TRUNCATED = 0x20 };
enum : uint8_t { LINK_REMOVED = 0x1, LINK_MONITORED = 0x2 };
// Road bits: the outlet is disabled; the outlet is not typed with the
// message's own selector (so no cached method).
enum : uint8_t { ROAD_DISABLED = 0x1, ROAD_UNCACHED = 0x2 };

struct t_outlet {
  void *o_messlist;
  t_ptr_int o_magic;
  std::atomic<t_dll *> connections;
  t_object *owner;
  t_symbol *type;
  t_object *chained;
  t_outlet *next;
  // The message cache (outlet_cache.cpp), made when it first takes a
  // message or a listener: most outlets never have one.
  struct t_outlet_cache *cache;
  t_atom_long counter;
  std::atomic<uint8_t> flags;
  // Per "bang", "int" and "float" (FixedSelector order): ROAD_* bits that
  // send that message off the short road, so that a sender tests one byte.
  std::atomic<uint8_t> road[3];
  // The only link while the outlet has exactly one and it has no monitor,
  // else null: the short road serves it without walking.
  std::atomic<t_dll *> sole;
};

// The last message that passed an outlet (the one-atom place for one atom,
// else the block) and the probe told of each.
struct t_outlet_cache {
  t_symbol *selector;
  t_atom atom;
  t_atom_long count;
  t_atom *block;
  t_object *listener;
};

// Laid out as t_obex_container (obex_internal.h), which stands in for it.
struct t_inlet {
  void *o_messlist;
  t_ptr_int o_magic;
  t_object *target;
  t_object *owner;
  t_symbol *selector;
  method fn;
  t_inlet *next;
  t_dll *sources;
  int16_t offset;
  struct _hashtab *store;
};

namespace zel::outlet {

// One per thread that delivers; reused by a later thread once its thread
// ended. Reached through a thread_local pointer.
struct ThreadRecord {
  // 0 outside deliveries. The outermost delivery and the framed road count
  // it; a value sent on the short road, inside a delivery by then, leaves
  // it as it is, so only whether it is 0 tells anything.
  t_atom_long depth;
  t_object *overflowOwner;
  t_atom_long overflow;
  // Epoch announced by the outermost delivery, 0 while none runs.
  std::atomic<uint64_t> announced;
  std::atomic<bool> inUse;
  ThreadRecord *nextRecord;
};

// The calling thread's record, made on first use (null when memory runs
// out); frame is the caller's frame address, from which the limit is set.
// Initial-exec: libzel is linked by the program, so the slot is static TLS
// and each delivery reads it without a call.
// __thread, not thread_local: a plain slot with no initialiser to call.
// A thread without a record of its own points at a shared stand-in;
// nothing writes the stand-in.
// The record, the thread's active proxy (null outside proxy calls, as
// proxy.cpp keeps it; read by name where a delivery decides whether to
// open the short road) and the short road's limit share one slot, so that
// a proxy's call reaches them from one offset, kept in one register across
// its owner's call, and a sender compares with the limit without the
// record.
extern ThreadRecord g_standIn;
struct ThreadSlots {
  ThreadRecord *record;
  void *activeProxy;
  // The limit the short road compares with: the record's stack limit
  // while the thread is inside a delivery and no proxy inlet is active,
  // else the highest address, so that outermost deliveries (which announce
  // the epoch and may end an overflow), deliveries under a proxy and
  // threads without a record take the framed road without a test of
  // their own.
  char *fastLimit;
  // The stack guard's limit, set with the thread's record.
  char *limit;
};
extern __thread ThreadSlots t_slots __attribute__((tls_model("initial-exec")));
ThreadRecord *makeThreadRecord(char *frame);
inline bool hasRecord() { return t_slots.record != &g_standIn; }
inline ThreadRecord *threadRecord(char *frame) { return hasRecord() ? t_slots.record : makeThreadRecord(frame); }
constexpr uintptr_t kNoFastRoad = UINTPTR_MAX;
// The outermost delivery opens the short road for the deliveries it
// nests (unless a proxy inlet is active on the thread); its end closes it.
void openFastRoad();
inline void closeFastRoad() { t_slots.fastLimit = reinterpret_cast<char *>(kNoFastRoad); }
// Whether a proxy inlet's method runs on this thread (proxy.cpp).
bool proxyActive();
// The listener told of each message the outlet's cache takes; dropping it
// clears it only while it is still that listener.
void setCacheListener(t_outlet *x, t_object *listener);
void dropCacheListener(t_outlet *x, t_object *listener);
// Frees the cache (the outlet is going).
void freeCache(t_outlet *x);
// The outlet's road bytes from its type and disabled flag.
void setRoad(t_outlet *x);
// The outlet's sole link from its links (after every change of them).
void setSole(t_outlet *x);

// The stack size the guard assumes for the main thread given its soft
// limit (unlimited, 0 or unknown count as 8 MiB), and the limit for a
// first frame given the thread's size and its stack's lowest address
// (null when unknown).
t_atom_long mainStackSizeFor(t_atom_long softLimit, bool known);
char *stackLimit(char *frame, t_atom_long size, char *lowest);

// Walk bracketing for lock-free readers: enter at depth 0 announces the
// current epoch; leave clears it.
void enterWalk(ThreadRecord *r);
void leaveWalk(ThreadRecord *r);

// Announces a walk outside any delivery (the queries), so that links it
// reads stay allocated until it ends; inside a delivery it does nothing.
class WalkGuard {
 public:
  WalkGuard() : record_(threadRecord(static_cast<char *>(__builtin_frame_address(0)))) {
    if (record_ && record_->depth++ == 0) enterWalk(record_);
  }
  ~WalkGuard() {
    if (record_ && --record_->depth == 0) leaveWalk(record_);
  }
  WalkGuard(const WalkGuard &) = delete;
  WalkGuard &operator=(const WalkGuard &) = delete;

 private:
  ThreadRecord *record_;
};

// Unlinks nothing: hands an already unlinked link over to be freed once no
// walk can hold it, then frees what is safe.
void retire(t_dll *link);
// Frees every retired link that no running walk can hold; tests call it.
void reclaim();
// Retired links not freed yet.
long retiredCount();

// The first link of a walk and the link after one, skipping removed ones.
inline t_dll *live(t_dll *l) {
  while (l && (l->gate.load(std::memory_order_acquire) & LINK_REMOVED)) l = l->next.load(std::memory_order_acquire);
  return l;
}
inline t_dll *firstLink(t_outlet *x) { return live(x->connections.load(std::memory_order_acquire)); }
inline t_dll *nextLink(t_dll *l) { return live(l->next.load(std::memory_order_acquire)); }

// What a new link's receiverVersion points at.
extern const uint32_t kNoReceiverVersion;

// The link class and the outlet and inlet classes' names.
t_class *linkClass();
bool isOutlet(const void *x);
bool isInlet(const void *x);
// A link's receiver as its sender names it: an inlet stands for its owner.
inline t_object *receiverOwner(void *r) {
  return isInlet(r) ? static_cast<t_inlet *>(r)->owner : static_cast<t_object *>(r);
}

// The owner's scheduler lock, held for the scope.
class OwnerLock {
 public:
  explicit OwnerLock(t_object *owner);
  ~OwnerLock();
  OwnerLock(const OwnerLock &) = delete;
  OwnerLock &operator=(const OwnerLock &) = delete;

 private:
  void *critical_;
};

// The one word a delivery tests for the rare cases: its low 32 bits count
// the threads unwinding and the patchers disabled (s_outlet_insideoverflow),
// bit 32 is the event-probing switch. Read after every receiver.
constexpr uint64_t kOverflowMask = 0xffffffffu;
constexpr uint64_t kEventProbing = uint64_t(1) << 32;
// A plain word with atomic access, so that every read is one instruction.
extern uint64_t g_deliveryWord asm("zel_outlet_delivery_word");
// On x86-64 the read is spelt out, since the compiler would otherwise keep
// the word's address in a register across every receiver's call; the
// thread sanitizer sees only the builtin.
#if defined(__SANITIZE_THREAD__)
#define ZEL_OUTLET_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZEL_OUTLET_TSAN 1
#endif
#endif
inline uint64_t deliveryWord() {
#if defined(__x86_64__) && !defined(ZEL_OUTLET_TSAN)
  uint64_t w;
  asm volatile("movq zel_outlet_delivery_word(%%rip), %0" : "=r"(w));
  return w;
#else
  return __atomic_load_n(&g_deliveryWord, __ATOMIC_RELAXED);
#endif
}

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

// Whether the stack lies above the given limit: one comparison.
inline bool stackAbove(char *const *limit) {
#if defined(__x86_64__) && !defined(ZEL_OUTLET_TSAN)
  asm goto("cmpq %%rsp, %0\n\tjae %l1" : : "m"(*limit) : "cc" : below);
  return true;
below:
  return false;
#else
  return stackPosition() > *limit;
#endif
}

// The delivery word and the debugger's tracing switch (the first byte of
// its state) together, read by name: two instructions. Only where the
// words are read by name; the kernel reads them through their types
// elsewhere.
#if defined(__x86_64__) && !defined(ZEL_OUTLET_TSAN)
#define ZEL_OUTLET_BY_NAME 1
inline uint64_t rareByName() {
  uint64_t w;
  asm volatile(
      "movzbl zel_msgdebug_state(%%rip), %k0\n\t"
      "or zel_outlet_delivery_word(%%rip), %0"
      : "=r"(w)
      :
      : "cc");
  return w;
}
#endif

// s_outlet_insideoverflow as a signed 32-bit counter in that word.
class OverflowCount {
 public:
  int32_t load(std::memory_order order = std::memory_order_seq_cst) const {
    uint64_t w = order == std::memory_order_relaxed ? deliveryWord() : __atomic_load_n(&g_deliveryWord, __ATOMIC_SEQ_CST);
    return static_cast<int32_t>(static_cast<uint32_t>(w));
  }
  int32_t fetch_add(int32_t n) { return add(n); }
  int32_t fetch_sub(int32_t n) { return add(-n); }

 private:
  // Changes the low half only, so that a count below 0 cannot borrow from
  // the switches.
  static int32_t add(int32_t n) {
    uint64_t old = deliveryWord(), next;
    do next = (old & ~kOverflowMask) | static_cast<uint32_t>(static_cast<uint32_t>(old) + static_cast<uint32_t>(n));
    while (!__atomic_compare_exchange_n(&g_deliveryWord, &old, next, true, __ATOMIC_SEQ_CST, __ATOMIC_RELAXED));
    return static_cast<int32_t>(static_cast<uint32_t>(old));
  }
};
inline OverflowCount &insideOverflow() {
  static OverflowCount count;
  return count;
}

// The event-probing switch (g_outlet_cache), set from the preference.
void setEventProbing(bool on);

// Senders of "bang", "int" and "float" for the host's own objects, with the
// short road inline: inside a delivery, nothing rare asked for, a typed
// outlet of the message's own type calls its sole link's cached method
// from the sender itself. A hop from one object to the next then stacks
// one return address, the receiver's, instead of the exported function's
// and the receiver's from it; deep chains otherwise overrun the
// processor's return predictor. Everything else goes to the exported
// function, which serves it as always. Road indexes in FixedSelector
// order.
template <int Road>
inline t_dll *inlineLink(void *x) {
#if defined(ZEL_OUTLET_BY_NAME)
  auto *o = static_cast<t_outlet *>(x);
  if (__builtin_expect(o != nullptr, 1) && __builtin_expect((rareByName() | o->road[Road].load(std::memory_order_relaxed)) == 0, 1) &&
      __builtin_expect(stackAbove(&t_slots.fastLimit), 1))
    return o->sole.load(std::memory_order_acquire);
#else
  (void)x;
#endif
  return nullptr;
}
inline void *sendBang(void *x) {
  if (t_dll *l = inlineLink<0>(x)) {
    zel::invoke(l->fn, l->callee);
    return reinterpret_cast<void *>(1);
  }
  return outlet_bang(x);
}
inline void *sendInt(void *x, t_atom_long v) {
  if (t_dll *l = inlineLink<1>(x)) {
    zel::invoke(l->fn, l->callee, v);
    return reinterpret_cast<void *>(1);
  }
  return outlet_int(x, v);
}
inline void *sendFloat(void *x, double v) {
  if (t_dll *l = inlineLink<2>(x)) {
    zel::invoke(l->fn, l->callee, v);
    return reinterpret_cast<void *>(1);
  }
  return outlet_float(x, v);
}

}  // namespace zel::outlet
