// Per-thread delivery records, the stack guard's limit and the reclamation
// of removed links. Deliveries read links without a lock; the outermost
// delivery of a thread announces the epoch it began in, and a removed link
// is freed only when every thread is either idle or began after it left.
//
// The guard's limit is the thread's first delivery frame minus the stack
// size plus the headroom, but never below the stack's real lowest address
// plus the headroom: a first delivery that starts deep in its stack, or a
// main thread without a stack limit, would otherwise leave the guard
// beneath the end of the stack.

#include "kernel/core/outlet_internal.h"
#include "kernel/core/outlet_send_internal.h"

#include "kernel/sys/systhread_internal.h"

#include <sys/resource.h>

#include <mutex>

#include "zel/object.h"
#include "zel/systhread.h"
#include "zel/sysmem.h"

namespace {

using zel::outlet::ThreadRecord;

constexpr t_atom_long kHeadroom = 65536;             // the stack guard's headroom
constexpr t_atom_long kMainDefault = 8 * 1024 * 1024;  // no or unlimited stack limit
constexpr t_atom_long kThreadDefault = 512 * 1024;     // a thread that reports size 0

std::atomic<ThreadRecord *> g_records{nullptr};
std::atomic<t_atom_long> g_mainStackSize{0};  // s_systhread_mainstacksize

std::mutex g_retireLock;
t_dll *g_retired = nullptr;
long g_retiredCount = 0;

// Marks the thread's record free for a later thread when the thread ends.
struct Holder {
  ThreadRecord *record = nullptr;
  ~Holder() {
    if (!record) return;
    record->announced.store(0, std::memory_order_seq_cst);
    record->inUse.store(false, std::memory_order_release);
    zel::outlet::t_slots.record = &zel::outlet::g_standIn;
  }
};
thread_local Holder t_holder;

t_atom_long measureMainStackSize() {
  rlimit rl{};
  bool known = getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY;
  return zel::outlet::mainStackSizeFor(known ? (t_atom_long)rl.rlim_cur : 0, known);
}

// The thread's stack size and lowest address as the thread layer reports
// them (0 and null when it cannot tell).
void threadStack(t_atom_long &size, char *&lowest) {
  zel::systhread::StackBounds bounds;
  bool known = zel::systhread::currentStackBounds(&bounds);
  size = known ? (t_atom_long)bounds.size : 0;
  lowest = known ? bounds.low : nullptr;
}

ThreadRecord *takeRecord() {
  for (ThreadRecord *r = g_records.load(std::memory_order_acquire); r; r = r->nextRecord) {
    bool idle = false;
    if (r->inUse.compare_exchange_strong(idle, true, std::memory_order_acq_rel)) return r;
  }
  auto *r = static_cast<ThreadRecord *>(sysmem_newptrclear(sizeof(ThreadRecord)));
  if (!r) return nullptr;
  new (&r->announced) std::atomic<uint64_t>(0);
  new (&r->inUse) std::atomic<bool>(true);
  ThreadRecord *head = g_records.load(std::memory_order_relaxed);
  do r->nextRecord = head;
  while (!g_records.compare_exchange_weak(head, r, std::memory_order_acq_rel));
  return r;
}

// The smallest epoch a running walk announced, or UINT64_MAX.
uint64_t oldestWalk() {
  std::atomic_thread_fence(std::memory_order_seq_cst);
  uint64_t oldest = UINT64_MAX;
  for (ThreadRecord *r = g_records.load(std::memory_order_acquire); r; r = r->nextRecord) {
    uint64_t e = r->announced.load(std::memory_order_seq_cst);
    if (e && e < oldest) oldest = e;
  }
  return oldest;
}

void freeLink(t_dll *l) {
  l->next.store(nullptr, std::memory_order_relaxed);
  l->prev = nullptr;
  freeobject(&l->ob);
}

}  // namespace

namespace zel::outlet {

std::atomic<uint64_t> g_walkEpoch{1};
uint64_t g_deliveryWord = 0;
ThreadRecord g_standIn{0, nullptr, 0, {0}, {true}, nullptr};
__thread ThreadSlots t_slots __attribute__((tls_model("initial-exec"))) = {&g_standIn, nullptr,
                                                                           (char *)kNoFastRoad, nullptr};

t_atom_long mainStackSizeFor(t_atom_long softLimit, bool known) {
  return known && softLimit > 0 ? softLimit : kMainDefault;
}

char *stackLimit(char *frame, t_atom_long size, char *lowest) {
  char *limit = frame - size + kHeadroom;
  if (lowest && limit < lowest + kHeadroom) limit = lowest + kHeadroom;
  return limit;
}

ThreadRecord *makeThreadRecord(char *frame) {
  ThreadRecord *r = takeRecord();
  if (!r) return nullptr;
  t_atom_long size = 0;
  char *lowest = nullptr;
  threadStack(size, lowest);
  if (systhread_ismainthread()) {
    t_atom_long main = g_mainStackSize.load(std::memory_order_relaxed);
    if (!main) {
      main = measureMainStackSize();
      g_mainStackSize.store(main, std::memory_order_relaxed);
    }
    size = main;
  } else if (size <= 0) {
    size = kThreadDefault;
  }
  r->depth = 0;
  r->overflowOwner = nullptr;
  r->overflow = 0;
  t_slots.limit = stackLimit(frame, size, lowest);
  closeFastRoad();
  t_holder.record = r;
  t_slots.record = r;
  return r;
}

void openFastRoad() {
  if (!t_slots.activeProxy) t_slots.fastLimit = t_slots.limit;
}

void enterWalk(ThreadRecord *r) { announceWalk(r); }

void leaveWalk(ThreadRecord *r) { r->announced.store(0, std::memory_order_release); }

void retire(t_dll *link) {
  link->gate.fetch_or(LINK_REMOVED, std::memory_order_release);
  {
    std::lock_guard<std::mutex> hold(g_retireLock);
    link->epoch = g_walkEpoch.fetch_add(1, std::memory_order_seq_cst);
    link->retired = g_retired;
    g_retired = link;
    ++g_retiredCount;
  }
  reclaim();
}

void reclaim() {
  t_dll *done = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_retireLock);
    uint64_t oldest = oldestWalk();
    for (t_dll **p = &g_retired; *p;) {
      t_dll *l = *p;
      if (l->epoch < oldest) {
        *p = l->retired;
        l->retired = done;
        done = l;
        --g_retiredCount;
      } else {
        p = &l->retired;
      }
    }
  }
  while (done) {
    t_dll *l = done;
    done = l->retired;
    freeLink(l);
  }
}

long retiredCount() {
  std::lock_guard<std::mutex> hold(g_retireLock);
  return g_retiredCount;
}

}  // namespace zel::outlet
