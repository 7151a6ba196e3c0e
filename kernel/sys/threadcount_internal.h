// Counts the kernel keeps per thread and sums on demand: a thread adds to
// its own count without a locked step, and a sum reads every thread's.
#pragma once

#include <atomic>

namespace zel::threadcount {

enum Counter {
  kBlocks,   // memory blocks and handles made less those freed
  kFreeing,  // freeobject calls in progress
  kCounters
};

struct Record {
  std::atomic<long long> counts[kCounters];
  bool known;
};
extern __thread Record t_record __attribute__((tls_model("initial-exec")));

// Adds this thread's record to those summed, and to those folded in when
// their thread ends.
void know() noexcept;

inline void add(Counter which, long long change) {
  Record &r = t_record;
  if (!r.known) know();
  std::atomic<long long> &n = r.counts[which];
  n.store(n.load(std::memory_order_relaxed) + change, std::memory_order_relaxed);
}

// Every thread's count, those of threads that ended included.
long long total(Counter which) noexcept;

// Runs `hook` on each thread that ends with a record, before its counts are
// folded in: for what a thread keeps back to settle. At most four.
void atThreadEnd(void (*hook)()) noexcept;

}  // namespace zel::threadcount
