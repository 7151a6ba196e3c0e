/*
 * Gives the audio wrapper tests a recording "dsp" object, polling waits and a fixture that creates
 * and frees wrappers. The kernel, the wrapper classes and the "dsp" binding are set up once per
 * suite, while knobs, counters, authorization state and recorded messages are reset before each
 * test. Messages go into one list under a lock, and tests read a copy of it.
 */
#include "tests/platform/audiowrapper_testing.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/avauthchecker_testing.h"
#include "platform/jaudiowrapper_testing.h"
#include "tests/support/scratch_kernel.h"
#include "zel/host/method.h"

namespace zel::test::audiowrapper {
namespace {

std::mutex g_lock;
std::vector<std::string> g_messages;

void note(std::string text) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_messages.push_back(std::move(text));
}

void dsp_sr(t_object *, t_atom_long v) { note("sr " + std::to_string(v)); }
void dsp_iovs(t_object *, t_atom_long v) { note("iovs " + std::to_string(v)); }
void dsp_notifystopped(t_object *) { note("notifystopped"); }

void *dsp_new() {
  t_class *c = class_findbyname(gensym("nobox"), gensym("testdsp"));
  return object_alloc(c);
}

// Binds only when the symbol is free, so a second suite in the same process keeps the first object
// and does not register the class again.
void bindDsp() {
  if (gensym("dsp")->s_thing) return;
  t_class *c = class_new("testdsp", asMethod(dsp_new), nullptr, sizeof(t_object), nullptr, 0);
  class_addmethod(c, asMethod(dsp_sr), "sr", atomtype_long, 0);
  class_addmethod(c, asMethod(dsp_iovs), "iovs", atomtype_long, 0);
  class_addmethod(c, asMethod(dsp_notifystopped), "notifystopped", 0);
  class_register(gensym("nobox"), c);
  gensym("dsp")->s_thing = static_cast<t_object *>(object_new(gensym("nobox"), gensym("testdsp")));
}

}  // namespace

std::vector<std::string> dspMessages() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_messages;
}

void clearDspMessages() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_messages.clear();
}

// Checks about every 2 ms and once more after the last sleep, so a condition that comes true
// during that sleep still counts and ms = 0 still checks once.
bool waitFor(const std::function<bool()> &pred, int ms) {
  for (int waited = 0; waited < ms; waited += 2) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return pred();
}

// The target is relative to the blocks already run: with 40 counted and n = 3 it waits for 43.
bool waitForBlocks(long n, int ms) {
  const long target = null::counters().blocks.load() + n;
  return waitFor([&] { return null::counters().blocks.load() >= target; }, ms);
}

void AudioWrapperTest::SetUpTestSuite() {
  startKernelInScratchHome(6, nullptr);
  jaudiowrapper_initclass();
  bindDsp();
}

void AudioWrapperTest::SetUp() {
  null::resetKnobs();
  null::resetCounters();
  auto &auth = zel::platform::avauth::forTests();
  auth.refused = false;
  auth.neverAsked = false;
  auth.requests = 0;
  auth.warnings = 0;
  clearDspMessages();
}

void AudioWrapperTest::TearDown() {
  // Wrappers go before the type list is rebuilt, so none of them outlives the list it was made
  // from.
  for (t_object *w : made_) object_free(w);
  made_.clear();
  if (limited_) rebuildTypes(false);
  jaudiowrapper_setup();
  null::resetKnobs();
}

t_object *AudioWrapperTest::make(const char *type) {
  auto *w = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jaudiowrapper"), &owner_, gensym(type)));
  if (w) made_.push_back(w);
  return w;
}

void AudioWrapperTest::rebuildTypes(bool onlyNull) {
  jaudiowrapper_shutdown();
  // The limit must be set between shutdown and setup, because setup builds the new list.
  zel::platform::audio::limitTypesToNullForTests(onlyNull);
  limited_ = onlyNull;
  jaudiowrapper_setup();
}

t_object *AudioWrapperTest::started(long rate, long size) {
  t_object *w = make("Null");
  if (!w) return nullptr;
  // Rate and size are asked before the start, so the device opens with them.
  object_method(w, gensym("setsamplerate"), arg(rate));
  object_method(w, gensym("setvectorsize"), arg(size));
  object_method(w, gensym("start"));
  return w;
}

}  // namespace zel::test::audiowrapper
