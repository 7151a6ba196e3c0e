// The calendar store's clock (calendar_testing.h lets a test set another).
#pragma once

#include <cstdint>

namespace zel::learning {

// Kernel seconds now; systime_seconds unless a test set another clock.
uint64_t calendar_now();

}  // namespace zel::learning
