// The bounded queue between posting threads and the main thread. Many
// writers serialise on the lock; the one reader (the main thread's drain)
// reads the fifo positions alone. A capacity of N holds N - 1 rows.
#pragma once

#include <juce_core/juce_core.h>

#include "tools/console/postrow.h"

namespace zel::console {

class Postqueue {
 public:
  /** Slots from the kernel allocator; a capacity that cannot be had leaves
      the queue with none (every enqueue then fails). */
  explicit Postqueue(int capacity);
  ~Postqueue();

  /** Writes as many rows as fit, in order, under the lock; true when fewer
      than count were written (the caller still owns the rest). Any thread. */
  bool enqueue(Postrow *const *rows, int count);

  /** Up to atMost of the oldest rows, in order, in a new array from the
      kernel allocator (the caller frees it and owns the rows); 0 and null
      when none wait. Main thread only; takes no lock. */
  int dequeue(Postrow ***rows, int atMost);

  /** True while rows wait. */
  bool hasRows() const { return fifo.getNumReady() > 0; }

  /** Changes the capacity under the lock, handing every waiting row, in
      order, to the caller first (appended to waiting), so none is lost.
      False when the new slots cannot be had (nothing changes). Main thread. */
  bool resize(int capacity, juce::Array<Postrow *> &waiting);

  int getCapacity() const { return capacity; }

 private:
  int takeInto(Postrow **out, int atMost);

  juce::AbstractFifo fifo;
  juce::CriticalSection lock;
  Postrow **slots = nullptr;
  int capacity = 0;

  JUCE_DECLARE_NON_COPYABLE(Postqueue)
};

}  // namespace zel::console
