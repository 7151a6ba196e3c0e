// The calendar's test seam: the clock the store records with and the store
// itself (closed, so that the next open reads the file again). Included by
// tests and by calendar.cpp only.
#pragma once

#include <cstdint>

namespace zel::learning {

// Puts another clock (kernel seconds) behind calendar_now; null puts the
// system clock back.
void calendar_setclock(uint64_t (*now)());
// Writes what is unsaved and frees the store.
void calendar_close();

}  // namespace zel::learning
