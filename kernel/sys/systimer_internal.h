// The timer's parts below its exported functions: the recorded time that
// main-thread polls use, the timer thread's wait rule, and the platform
// layer (the host clock and the thread). Not part of the host API.
#pragma once

#include <cstdint>

namespace zel::systimer {

// The longest the timer thread sleeps without a due clock, in ms.
constexpr double kLongestWaitMs = 5000.0;

// The timer clock when the thread last found something due, or the time
// last set with systimer_settime.
double recordedTime();
void setRecordedTime(double t);

// How long the timer thread waits before its next look: ms until the first
// clock is due (the longest wait when there is none), never more than the
// longest wait; 0 or less means something is due now. A waiting MIDI packet
// makes it 0.
double waitBefore(bool hasClock, double firstDue, double now, bool packetWaiting);

// At thread start a stored interval of 0 becomes 1 ms.
void ensureInterval();

// The host clock in nanoseconds (monotonic).
int64_t hostNanoseconds();

}  // namespace zel::systimer

// The platform layer under systimer_gettime, _settime, _signal, _start and
// _stop; mactimer_isr is the timer thread's procedure.
double mactimer_gettime();
void mactimer_settime(double time);
void mactimer_signal();
void mactimer_start();
void mactimer_stop();
void *mactimer_isr(void *arg);
