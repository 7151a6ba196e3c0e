// The timer's test seam: tests hold the timer clock still instead of
// sleeping. Included by tests and by systimer.cpp only.
#pragma once

namespace zel::systimer {

// Holds systimer_gettime at t until released.
void holdClockForTests(double t);
void releaseClockForTests();

}  // namespace zel::systimer
