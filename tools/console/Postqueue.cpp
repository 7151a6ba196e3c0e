/*
 * Passes row pointers from posting threads to the main thread through a circular array, with a
 * juce::AbstractFifo keeping the read and write positions. Writers and resizing share the lock,
 * while a plain read relies on being the only reader. The queue moves pointers and never frees a
 * row, so a row belongs to whoever holds it after the call.
 */
#include "tools/console/Postqueue.h"

#include "tools/console/console_spin.h"

#include "zel/sysmem.h"

namespace zel::console {

namespace {

Postrow **newSlots(int capacity) {
  return capacity > 1 ? static_cast<Postrow **>(sysmem_newptrclear((t_ptr_size)capacity * sizeof(Postrow *)))
                      : nullptr;
}

}  // namespace

Postqueue::Postqueue(int size) : fifo(size > 1 ? size : 1), slots(newSlots(size)) {
  capacity = slots ? size : 0;
  if (!slots) fifo.setTotalSize(1);
}

Postqueue::~Postqueue() { sysmem_freeptr(slots); }

bool Postqueue::enqueue(Postrow *const *rows, int count) {
  const SpinningScopedLock hold(lock);
  // Without slots the answer is true for a positive count, as nothing was taken; an empty request
  // leaves nothing over and gives false.
  if (!slots || count <= 0) return count > 0;
  int start1, size1, start2, size2;
  // A write may wrap: with 8 slots, writing 4 rows from position 6 with room for them fills 6 and
  // 7, then 0 and 1.
  fifo.prepareToWrite(count, start1, size1, start2, size2);
  for (int i = 0; i < size1; ++i) slots[start1 + i] = rows[i];
  for (int i = 0; i < size2; ++i) slots[start2 + i] = rows[size1 + i];
  fifo.finishedWrite(size1 + size2);
  return size1 + size2 < count;
}

int Postqueue::takeInto(Postrow **out, int atMost) {
  int start1, size1, start2, size2;
  fifo.prepareToRead(atMost, start1, size1, start2, size2);
  for (int i = 0; i < size1; ++i) out[i] = slots[start1 + i];
  for (int i = 0; i < size2; ++i) out[size1 + i] = slots[start2 + i];
  fifo.finishedRead(size1 + size2);
  return size1 + size2;
}

int Postqueue::dequeue(Postrow ***rows, int atMost) {
  *rows = nullptr;
  const int ready = juce::jmin(atMost, fifo.getNumReady());
  if (ready <= 0 || !slots) return 0;
  auto *out = static_cast<Postrow **>(sysmem_newptr((t_ptr_size)ready * sizeof(Postrow *)));
  // The fifo is untouched so far, so a failed allocation leaves the rows waiting.
  if (!out) return 0;
  *rows = out;
  return takeInto(out, ready);
}

bool Postqueue::resize(int size, juce::Array<Postrow *> &waiting) {
  Postrow **fresh = newSlots(size);
  if (!fresh) return false;
  const juce::ScopedLock hold(lock);
  if (slots) {
    const int ready = fifo.getNumReady();
    const int at = waiting.size();
    waiting.resize(at + ready);
    // Rows must leave before setTotalSize, which resets both positions.
    takeInto(waiting.getRawDataPointer() + at, ready);
  }
  sysmem_freeptr(slots);
  slots = fresh;
  capacity = size;
  fifo.setTotalSize(size);
  return true;
}

}  // namespace zel::console
