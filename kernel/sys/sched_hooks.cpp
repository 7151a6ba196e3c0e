// The hooks through which the application and the MIDI objects join the
// scheduler and the queues, and the kernel's own trigger hooks: the least
// form of the application's coalescing main-thread handlers. Until the
// application installs its triggers, a trigger records what was asked and
// wakes whoever waits in runMainHandlers, which then runs it on its own
// (the main) thread. A trigger may be called with the global list mutex
// held, so the request lock is never held while anything else is taken.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/symbol_internal.h"
#include "kernel/sys/sched_internal.h"
#include "zel/defer.h"
#include "zel/outlet.h"
#include "zel/post.h"
#include "zel/qelem.h"
#include "zel/symbol.h"

namespace {

using zel::asMethod;

// Never destroyed: the scheduler thread may still ask for the main thread
// while exit runs the static destructors.
struct Requests {
  std::mutex lock;
  std::condition_variable wake;
  unsigned asked = 0;
};
Requests &requests() {
  static auto *r = new Requests();
  return *r;
}

void request(unsigned what) {
  Requests &r = requests();
  {
    std::lock_guard<std::mutex> hold(r.lock);
    r.asked |= what;
  }
  r.wake.notify_all();
}

void leastTriggerPoll() { request(zel::sched::kWantPoll); }
void leastTriggerDequeue() { request(zel::sched::kWantDequeue); }
void leastTriggerSysDequeue() { request(zel::sched::kWantSysDequeue); }

std::atomic<method> g_triggerPoll{asMethod(leastTriggerPoll)};
std::atomic<method> g_triggerDequeue{asMethod(leastTriggerDequeue)};
std::atomic<method> g_triggerSysDequeue{asMethod(leastTriggerSysDequeue)};
std::atomic<method> g_shouldStop{nullptr};
std::atomic<method> g_midiInput{nullptr};
std::atomic<method> g_stdinInput{nullptr};
std::atomic<method> g_stdinMapping{nullptr};
std::atomic<bool (*)()> g_packetWaiting{nullptr};
std::atomic<bool (*)(double)> g_packetDispatch{nullptr};

zel::sched::StopKeyState g_stopKeys;
void *g_suspendOutlet = nullptr;  // where a suspend-reporting object keeps its outlet

void callHook(const std::atomic<method> &hook) {
  if (method m = hook.load(std::memory_order_acquire)) zel::invoke(m);
}

void install(std::atomic<method> &hook, method m, method least) {
  hook.store(m ? m : least, std::memory_order_release);
}

// The suspend-reporting object's outlet, when one is stored: 0 on
// suspension, 1 on resumption, sent from the main queue.
void sendSuspendState(long state) {
  if (void *out = __atomic_load_n(&g_suspendOutlet, __ATOMIC_ACQUIRE)) outlet_int(out, state);
}

void changeSuspended(bool suspended, const char *line, method send) {
  g_stopKeys.suspended.store(suspended);
  if (g_zel_debug.load(std::memory_order_relaxed)) post("%s", line);
  defer_low(nullptr, send, nullptr, 0, nullptr);
}

}  // namespace

namespace zel::sched {

void triggerPoll() { callHook(g_triggerPoll); }
void triggerDequeue() { callHook(g_triggerDequeue); }
void triggerSysDequeue() { callHook(g_triggerSysDequeue); }

bool shouldStop() {
  method m = g_shouldStop.load(std::memory_order_acquire);
  return m && zel::invoke<long>(m) != 0;
}

method midiInputHook() { return g_midiInput.load(std::memory_order_acquire); }
method stdinInputHook() { return g_stdinInput.load(std::memory_order_acquire); }
method stdinMappingHook() { return g_stdinMapping.load(std::memory_order_acquire); }

void setPacketHooks(PacketHooks hooks) {
  g_packetWaiting.store(hooks.waiting, std::memory_order_release);
  g_packetDispatch.store(hooks.dispatchOne, std::memory_order_release);
}

bool packetWaiting() {
  auto f = g_packetWaiting.load(std::memory_order_acquire);
  return f && f();
}

bool dispatchPacket(double now) {
  auto f = g_packetDispatch.load(std::memory_order_acquire);
  return f && f(now);
}

StopKeyState &stopKeyState() { return g_stopKeys; }

unsigned runMainHandlers(double timeoutMs) {
  unsigned asked;
  {
    Requests &r = requests();
    std::unique_lock<std::mutex> hold(r.lock);
    r.wake.wait_for(hold, std::chrono::duration<double, std::milli>(timeoutMs), [&r] { return r.asked != 0; });
    asked = r.asked;
    r.asked = 0;
  }
  if (asked & kWantPoll) sched_poll(1);
  if (asked & kWantDequeue) sched_dequeue();
  if (asked & kWantSysDequeue) sysqelem_dequeue();
  return asked;
}

}  // namespace zel::sched

extern "C" {

void sched_triggerschedpoll(void) { zel::sched::triggerPoll(); }

void sched_set_triggerschedpollmethod(method m) {
  install(g_triggerPoll, m, asMethod(leastTriggerPoll));
}

void sched_set_triggerscheddequeuemethod(method m) {
  install(g_triggerDequeue, m, asMethod(leastTriggerDequeue));
}

void sysqelem_set_triggersysqelemdequeuemethod(method m) {
  install(g_triggerSysDequeue, m, asMethod(leastTriggerSysDequeue));
}

void sched_set_schedshouldstopmethod(method m) { g_shouldStop.store(m, std::memory_order_release); }

void sched_set_midiin_sendinput_method(method m) { g_midiInput.store(m, std::memory_order_release); }

void sched_set_stdin_sendinput_method(method m) { g_stdinInput.store(m, std::memory_order_release); }

void sched_set_stdin_handlemapping_method(method m) {
  g_stdinMapping.store(m, std::memory_order_release);
}

void sched_ui_init(void) {
  ps_hashsuspend->s_thing = reinterpret_cast<t_object *>(&g_suspendOutlet);
  sched_set_schedshouldstopmethod(asMethod(sched_shouldstop));
}

void sched_notifysuspend(void) { sendSuspendState(0); }

void sched_notifyresume(void) { sendSuspendState(1); }

void sched_notifyappsuspended(void) {
  changeSuspended(true, "sched_notifyappsuspended", asMethod(sched_notifysuspend));
}

void sched_notifyappresumed(void) {
  changeSuspended(false, "sched_notifyappresumed", asMethod(sched_notifyresume));
}

long sched_shouldstop(void) {
  const zel::sched::StopKeyState &k = g_stopKeys;
  if (k.suspended.load() || k.ignoreCommandPeriod.load() || k.stopDisabled.load()) return 0;
  long (*down)() = k.commandPeriodDown.load();
  return down && down() ? 1 : 0;
}

}  // extern "C"
