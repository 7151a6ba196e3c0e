// Event-context calls for the kernel itself: start-up's reset of the pool,
// freeobject's clean-up, and what tests need to see of the pool.
#pragma once

#include "zel/eventcontext.h"

namespace zel::eventcontext {

// Number of records in the static pool; more open contexts come from the heap.
constexpr int kPoolRecords = 256;

// Marks every pool record free (kernel start-up, before any context opens).
void startup();

// Clears the object of every context of the calling thread's chain that
// names x (x is being freed).
void forgetObject(t_object *x);

// True when the record lies in the static pool.
bool inPool(const t_eventcontext *record);

}  // namespace zel::eventcontext
