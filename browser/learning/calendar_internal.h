// What the calendar's tests change: the clock the store records with and the
// store itself (closed, so that the next open reads the file again).
#pragma once

#include <cstdint>

namespace zel::learning {

// Kernel seconds now; systime_seconds unless a test sets another (null
// puts the system clock back).
void calendar_setclock(uint64_t (*now)());
uint64_t calendar_now();
// Writes what is unsaved and frees the store.
void calendar_close();

}  // namespace zel::learning
