// Single-producer, single-consumer ring of fixed-size items.
//
// Each side owns one 32-bit counter and advances it twice per item, once
// before and once after its copy, so an odd counter means "copying". The
// other side only reads it. With w and r the counters, w - r (mod 2^32) is
// twice the number of items held, plus one while either side is mid-copy:
// span means full, span - 1 means the consumer still reads the slot the next
// push needs; 0 means empty, 1 means the only item is still being written.
// The counters may wrap; only their difference is used.

#include "zel/lockfreequeue.h"

#include <cstring>
#include <new>

#include "kernel/data/lockfreequeue_internal.h"
#include "zel/sysmem.h"

namespace {

// Sizes given when the caller's are out of range: what the scheduled-call
// queue uses.
constexpr t_atom_long kDefaultCapacity = 32;
constexpr t_atom_long kDefaultItemSize = 8;
// The counter distance of a full queue (2 * capacity) must stay below 2^32.
constexpr t_atom_long kMaxCapacity = t_atom_long(1) << 30;
constexpr t_atom_long kMaxBufferBytes = t_atom_long(1) << 40;

// The smallest power of two at least v (v >= 1), or 0 when above limit.
t_atom_long roundUpPowerOfTwo(t_atom_long v, t_atom_long limit) {
  if (v > limit) return 0;
  t_atom_long p = 1;
  while (p < v) p <<= 1;
  return p > limit ? 0 : p;
}

uint32_t log2Of(t_atom_long powerOfTwo) {
  uint32_t n = 0;
  while ((t_atom_long(1) << n) < powerOfTwo) ++n;
  return n;
}

unsigned char *slotOf(t_lockfreequeue *q, uint32_t count) {
  return q->buffer + (size_t((count >> 1) & q->slotmask) << q->itemshift);
}

}  // namespace

extern "C" {

t_lockfreequeue *lockfreequeue_new(t_atom_long capacity, t_atom_long itemsize) {
  if (capacity < 2) capacity = kDefaultCapacity;
  if (itemsize <= 0) itemsize = kDefaultItemSize;
  capacity = roundUpPowerOfTwo(capacity, kMaxCapacity);
  itemsize = roundUpPowerOfTwo(itemsize, kMaxBufferBytes);
  if (!capacity || !itemsize || itemsize > kMaxBufferBytes / capacity) return nullptr;

  void *block = sysmem_newptrclear(sizeof(t_lockfreequeue));
  if (!block) return nullptr;
  auto *buffer = static_cast<unsigned char *>(sysmem_newptrclear(capacity * itemsize));
  if (!buffer) {
    sysmem_freeptr(block);
    return nullptr;
  }
  auto *q = new (block) t_lockfreequeue;
  q->capacity = capacity;
  q->span = capacity * 2;
  q->itemsize = itemsize;
  q->slotmask = uint32_t(capacity - 1);
  q->itemshift = log2Of(itemsize);
  q->buffer = buffer;
  q->writecount.store(0, std::memory_order_relaxed);
  q->readcount.store(0, std::memory_order_relaxed);
  return q;
}

void lockfreequeue_free(t_lockfreequeue *queue) {
  if (!queue) return;
  sysmem_freeptr(queue->buffer);
  queue->~_lockfreequeue();
  sysmem_freeptr(queue);
}

long lockfreequeue_push(t_lockfreequeue *queue, const void *item) {
  if (!queue || !item) return -1;
  const uint32_t w = queue->writecount.load(std::memory_order_relaxed);
  const uint32_t d = w - queue->readcount.load(std::memory_order_acquire);
  const auto span = uint32_t(queue->span);
  if (d == span) return 1;
  if (d == span - 1) return 2;
  queue->writecount.fetch_add(1, std::memory_order_seq_cst);
  std::memcpy(slotOf(queue, w), item, size_t(queue->itemsize));
  queue->writecount.fetch_add(1, std::memory_order_seq_cst);
  return 0;
}

long lockfreequeue_pop(t_lockfreequeue *queue, void *item) {
  if (!queue || !item) return -1;
  const uint32_t r = queue->readcount.load(std::memory_order_relaxed);
  const uint32_t d = queue->writecount.load(std::memory_order_acquire) - r;
  if (d == 0) return 1;
  if (d == 1) return 2;
  queue->readcount.fetch_add(1, std::memory_order_seq_cst);
  std::memcpy(item, slotOf(queue, r), size_t(queue->itemsize));
  queue->readcount.fetch_add(1, std::memory_order_seq_cst);
  return 0;
}

long lockfreequeue_isempty(t_lockfreequeue *queue) {
  if (!queue) return 1;
  return queue->writecount.load(std::memory_order_acquire) ==
         queue->readcount.load(std::memory_order_acquire);
}

}  // extern "C"
