// The outlet, link and inlet records (shared with the host layers).
#pragma once

#include "zel/host/outlet.h"

namespace zel::outlet {

// Raised whenever an inlet is made, freed or given another target, so that
// what was found about which inlets target what stands while it holds.
extern uint64_t g_inletEpoch;
inline uint64_t inletEpoch() { return __atomic_load_n(&g_inletEpoch, __ATOMIC_ACQUIRE); }
inline void inletsChanged() { __atomic_fetch_add(&g_inletEpoch, 1, __ATOMIC_ACQ_REL); }

// The proxy class, null until made (proxy.cpp).
extern t_class *g_proxyClass;

}  // namespace zel::outlet
