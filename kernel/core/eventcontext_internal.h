// Event-context calls for the kernel itself: start-up's reset of the pool,
// freeobject's clean-up, and what tests need to see of the pool.
#pragma once

#include "zel/eventcontext.h"

namespace zel::eventcontext {

// Number of records in the static pool; more open contexts come from the heap.
constexpr int kPoolRecords = 256;

// Marks every pool record free (kernel start-up, before any context opens).
void startup();

// The calling thread's innermost open context, or null; its previous links
// form the thread's stack.
extern __thread t_eventcontext *t_current __attribute__((tls_model("initial-exec")));

// Clears the object of every context of the calling thread's chain that
// names x (x is being freed). Inline: every record freed asks, and almost
// always no context is open.
inline void forgetObject(t_object *x) {
  for (t_eventcontext *r = t_current; r; r = r->ec_previous)
    if (r->ec_object == x) r->ec_object = nullptr;
}

// True when the record lies in the static pool.
bool inPool(const t_eventcontext *record);

}  // namespace zel::eventcontext
