// The outlet, link and inlet records, the per-thread delivery record and the
// rules that let deliveries walk links without a lock: links are published
// with release stores, a removed link is unlinked at once but keeps its next
// pointer and is freed only after every walk that may still hold it ended.
#pragma once

#include <atomic>
#include <cstdint>

#include "zel/outlet.h"
#include "zel/class.h"
#include "zel/zel_types.h"

struct t_dll {
  t_object ob;
  std::atomic<t_dll *> next;
  t_dll *prev;
  t_object *receiver;  // for an inlet's source record: the outlet's link
  method fn;           // cached method; for a source record: the source outlet
  t_atom_ulong monitorflags;
  // Hidden: set when the link left its list, so that a walk holding it
  // passes over it; freed once no walk can reach it.
  std::atomic<bool> removed;
  t_dll *retired;  // chain of links waiting to be freed
  uint64_t epoch;
};

enum : uint8_t { OUTLET_DISABLED = 0x10, OUTLET_TRUNCATED = 0x20 };

struct t_outlet {
  void *o_messlist;
  t_ptr_int o_magic;
  std::atomic<t_dll *> connections;
  t_object *owner;
  t_symbol *type;
  t_object *chained;
  t_outlet *next;
  t_symbol *cache_selector;
  t_atom cache_atom;
  t_atom_long cache_count;
  t_atom *cache_block;
  t_object *cache_listener;
  t_atom_long counter;
  std::atomic<uint8_t> flags;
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
  t_atom_long depth;
  char *limit;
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
extern thread_local ThreadRecord *t_record __attribute__((tls_model("initial-exec")));
ThreadRecord *makeThreadRecord(char *frame);
inline ThreadRecord *threadRecord(char *frame) { return t_record ? t_record : makeThreadRecord(frame); }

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
  while (l && l->removed.load(std::memory_order_acquire)) l = l->next.load(std::memory_order_acquire);
  return l;
}
inline t_dll *firstLink(t_outlet *x) { return live(x->connections.load(std::memory_order_acquire)); }
inline t_dll *nextLink(t_dll *l) { return live(l->next.load(std::memory_order_acquire)); }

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

// Counts of threads unwinding and patchers disabled (s_outlet_insideoverflow);
// read after every receiver, so it is a plain global.
extern std::atomic<int32_t> g_insideOverflow;
inline std::atomic<int32_t> &insideOverflow() { return g_insideOverflow; }

}  // namespace zel::outlet
