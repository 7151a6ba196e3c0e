// Layout of a lockfreequeue, shared with its white-box tests (which set the
// counters to show the busy and wrap-around cases). Not part of the host API.
#pragma once

#include <atomic>
#include <cstdint>

// Each counter sits on its own cache line, apart from the fields both sides
// only read, so a push does not evict the consumer's line and vice versa.
// The block comes from the kernel allocator (16-byte aligned), so the lines
// are kept apart by padding rather than by alignas.
constexpr int kLockfreequeueLineBytes = 64;

struct _lockfreequeue {
  int64_t capacity;   // slots, a power of two
  int64_t span;       // capacity * 2: the counter distance of a full queue
  int64_t itemsize;   // bytes per slot, a power of two
  uint32_t slotmask;  // capacity - 1
  uint32_t itemshift; // log2(itemsize)
  unsigned char *buffer;
  char pad0[kLockfreequeueLineBytes];
  // Advanced twice per item: odd while the producer copies in.
  std::atomic<uint32_t> writecount;
  char pad1[kLockfreequeueLineBytes];
  // Advanced twice per item: odd while the consumer copies out.
  std::atomic<uint32_t> readcount;
  char pad2[kLockfreequeueLineBytes];
};
