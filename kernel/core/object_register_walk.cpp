// Grace periods for the registry's lock-free readers. A walk registers in
// the counter of the current epoch's parity; retired items wait in the list
// of the epoch they were retired in. Writers (under the registry lock) free
// the list of the previous epoch once its counter is zero and then advance
// the epoch, so an item is freed only after every walk that might have read
// it has ended. Walks never wait and never free; a walk that a writer runs
// inside (a client detaching while notified) simply keeps its epoch's items.
//
// Everything here is sequentially consistent, and so must be the stores
// that unlink an item and the loads by which walks reach one: then a writer
// that finds no walk counted knows that any walk starting later reads the
// new links.

#include "kernel/core/object_register_internal.h"

namespace zel::registration {
namespace {

std::atomic<uint64_t> g_epoch{0};
std::atomic<int64_t> g_walks[2];
Retired *g_waiting[2] = {nullptr, nullptr};  // lock() held
long g_waitingCount = 0;
bool g_reclaiming = false;

void releaseAll(Retired *item) {
  while (item) {
    Retired *next = item->next;
    --g_waitingCount;
    item->release(item);
    item = next;
  }
}

// Frees what no walk can reach any more, advancing the epoch at most twice
// (after two steps with no walk running, nothing waits).
void reclaim() {
  if (g_reclaiming) return;
  g_reclaiming = true;
  for (int step = 0; step < 2; ++step) {
    uint64_t e = g_epoch.load();
    int previous = (int)((e + 1) & 1);
    if (g_walks[previous].load() != 0) break;
    Retired *items = g_waiting[previous];
    g_waiting[previous] = nullptr;
    releaseAll(items);
    g_epoch.store(e + 1);
  }
  g_reclaiming = false;
}

}  // namespace

WalkScope::WalkScope() {
  for (;;) {
    uint64_t e = g_epoch.load();
    parity_ = (int)(e & 1);
    g_walks[parity_].fetch_add(1);
    if (g_epoch.load() == e) return;
    g_walks[parity_].fetch_sub(1);
  }
}

WalkScope::~WalkScope() { g_walks[parity_].fetch_sub(1); }

void retire(Retired *item) {
  if (!item) return;
  int current = (int)(g_epoch.load() & 1);
  item->next = g_waiting[current];
  g_waiting[current] = item;
  ++g_waitingCount;
  reclaim();
}

long retiredCount() {
  std::lock_guard<std::recursive_mutex> hold(lock());
  reclaim();
  return g_waitingCount;
}

}  // namespace zel::registration
