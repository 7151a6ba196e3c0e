// Event contexts: a static pool of records taken and given back with an
// atomic compare-and-swap of their in-use word, a heap record when the pool
// is used up, and one current-context pointer per thread whose previous links
// form that thread's stack. Only the owning thread reads or changes its
// chain, so nothing here takes a lock.
//
// When neither the pool nor the heap can give a record, begin answers null
// and counts the miss; the matching end consumes the count instead of
// closing a context, so begin/end pairs stay balanced.

#include <atomic>
#include <cstdint>

#include "kernel/core/eventcontext_internal.h"
#include "zel/sysmem.h"

namespace zel::eventcontext {
__thread t_eventcontext *t_current __attribute__((tls_model("initial-exec"))) = nullptr;
}  // namespace zel::eventcontext

namespace {

using zel::eventcontext::kPoolRecords;
using zel::eventcontext::t_current;

t_eventcontext g_pool[kPoolRecords];
std::atomic<uint32_t> g_lastId{0};

thread_local long t_missed = 0;

t_eventcontext *takePoolRecord() {
  for (t_eventcontext &r : g_pool) {
    // A plain look first keeps the scan cheap past records in use.
    if (__atomic_load_n(&r.ec_inuse, __ATOMIC_RELAXED) != 0) continue;
    int32_t expected = 0;
    if (__atomic_compare_exchange_n(&r.ec_inuse, &expected, 1, false, __ATOMIC_SEQ_CST,
                                    __ATOMIC_SEQ_CST))
      return &r;
  }
  return nullptr;
}

}  // namespace

namespace zel::eventcontext {

void startup() {
  for (t_eventcontext &r : g_pool) __atomic_store_n(&r.ec_inuse, 0, __ATOMIC_SEQ_CST);
}

bool inPool(const t_eventcontext *record) {
  return record >= g_pool && record < g_pool + kPoolRecords;
}

}  // namespace zel::eventcontext

extern "C" {

t_eventcontext *eventcontext_begin(t_atom_long cls, t_atom_long code, t_atom_long value,
                                   t_object *x) {
  t_eventcontext *r = takePoolRecord();
  if (!r) {
    r = static_cast<t_eventcontext *>(sysmem_newptrclear(sizeof(t_eventcontext)));
    if (!r) {
      ++t_missed;
      return nullptr;
    }
  }
  r->ec_class = cls;
  r->ec_code = code;
  r->ec_value = value;
  r->ec_object = x;
  r->ec_id = (t_atom_long)(int32_t)(g_lastId.fetch_add(1, std::memory_order_relaxed) + 1);
  r->ec_previous = t_current;
  t_current = r;
  return r;
}

void eventcontext_end(void) {
  if (t_missed > 0) {
    --t_missed;
    return;
  }
  t_eventcontext *r = t_current;
  if (!r) return;
  t_current = r->ec_previous;
  if (zel::eventcontext::inPool(r)) {
    int32_t expected = 1;
    __atomic_compare_exchange_n(&r->ec_inuse, &expected, 0, false, __ATOMIC_SEQ_CST,
                                __ATOMIC_SEQ_CST);
  } else {
    sysmem_freeptr(r);
  }
}

t_eventcontext *eventcontext_get(void) { return t_current; }

t_eventcontext *eventcontext_set(t_eventcontext *context) {
  t_eventcontext *previous = t_current;
  t_current = context;
  return previous;
}

long eventcontext_insideclass(t_atom_long cls) {
  for (t_eventcontext *r = t_current; r; r = r->ec_previous)
    if (r->ec_class == cls) return 1;
  return 0;
}

}  // extern "C"
