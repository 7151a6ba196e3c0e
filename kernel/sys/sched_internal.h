// The scheduler as the kernel sees it: the record's layout (the outlet code
// reads its chained word and critical region), the global scheduler, the
// time rules, the state polls read, the hooks for parts that are not built
// yet (MIDI packets, the stop key), and the least form of the application's
// main-thread handlers. Not part of the host API.
#pragma once

#include <atomic>

#include "kernel/sys/lockhold_internal.h"
#include "zel/class.h"
#include "zel/clock.h"
#include "zel/critical.h"
#include "zel/host/sched.h"
#include "zel/sched.h"
#include "zel/systhread.h"

// Kernel start-up's step "sched_init": the global scheduler, the takeover
// record bound to "__takeover", the system queue and the bound functions.
void sched_init(void);

namespace zel::sched {

// A kernel class of this family without constructor, registered in
// "nobox": instances carry the short header unless they keep an extension
// store. Null when memory runs out.
t_class *kernelClass(const char *name, method destructor, long size, bool shortHeader = true);

// The global scheduler, made on first use (kernel start-up makes it first);
// its critical region is the global critical region.
t_scheduler *global();

// The scheduler whose list, list mutex, times and poll start serve s.
inline t_scheduler *listOwner(t_scheduler *s) {
  return s->s_chained.load(std::memory_order_relaxed) ? global() : s;
}

// The mutex that guards a list owner's clock list; held with MutexHold.
inline t_systhread_mutex listMutex(t_scheduler *owner) { return owner->s_listmutex; }
using zel::sys::MutexHold;

// The time as read for s (null: the global logical time); withAudio gives
// an audio thread the list owner's audio time.
double readTime(t_scheduler *s, bool withAudio);
// "Now" for a clock of s.
double clockNow(t_scheduler *s);

// The overdrive flag is in zel/host/sched.h.
t_takeover &takeover();
bool takenOver();

// Poll state.
bool inPollFlag();  // a poll of the global scheduler is running
long pollThrottle();

// Counts the outlet code reads: schedulers made (the global one included)
// and schedulers chained to the global one (the global one not counted).
long schedulerCount();
long chainedCount();
// The global scheduler when it is the only one made, else null: every
// object's scheduler is then the global one, with no look-up.
t_scheduler *soleGlobal();

// The hooks, as the kernel calls them.
void triggerPoll();
void triggerDequeue();
void triggerSysDequeue();
bool shouldStop();
method midiInputHook();
method stdinInputHook();
method stdinMappingHook();

// MIDI packets join the polls through these until the packet queue exists:
// waiting() is asked by the timer thread with the global list mutex held;
// dispatchOne(now) takes and dispatches at most one packet, true when it
// took one, and is called by a poll without list mutex.
struct PacketHooks {
  bool (*waiting)() = nullptr;
  bool (*dispatchOne)(double now) = nullptr;
};
void setPacketHooks(PacketHooks hooks);
bool packetWaiting();
bool dispatchPacket(double now);

// freeobject's purges, after the destructors: the object's clocks (mark 16)
// and its pending queue elements (mark 32), with the deferred and scheduled
// calls they carry.
void purgeFreedObject(t_object *x);

// The least form of the application's coalescing main-thread handlers: the
// kernel's own trigger hooks record what was asked and wake a waiting
// loop. runMainHandlers waits at most timeoutMs for a request, then runs the
// poll (sched_poll(1)), the main queue and the system queue as asked, on the
// calling thread (the main thread); it returns the requests it served.
enum : unsigned { kWantPoll = 1, kWantDequeue = 2, kWantSysDequeue = 4 };
unsigned runMainHandlers(double timeoutMs);

}  // namespace zel::sched
