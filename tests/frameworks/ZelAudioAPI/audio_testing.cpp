/*
 * Sets up the shared world of the audio tests and the short calls they drive it with. A global
 * environment starts the kernel before the first test, and the helpers then reach the object bound
 * to "dsp" by name on each call. Each test begins with a clean device model and recording, and
 * ends with audio stopped and the settings restored.
 */
#include "tests/frameworks/ZelAudioAPI/audio_testing.h"

#include <chrono>
#include <thread>

#include "tests/support/scratch_kernel.h"
#include "zelaudio.h"

namespace zel::test::audio {
namespace {

class World : public testing::Environment {
 public:
  void SetUp() override {
    startKernelInScratchHome(0x21, [] {
      registerWrapperClass();
      quittask_install(reinterpret_cast<method>(toolkitShutdown), nullptr);
      z_sysinit(0);
    });
  }
};

// GoogleTest takes ownership of the environment and deletes it, so it must not be freed here.
const auto *g_world = testing::AddGlobalTestEnvironment(new World);

}  // namespace

t_object *dsp() { return gensym("dsp")->s_thing; }

t_atom_long state() { return object_attr_getlong(dsp(), gensym("dspstate")); }

void setState(long on) { object_attr_setlong(dsp(), gensym("dspstate"), on); }

void setLong(const char *attr, t_atom_long v) { object_attr_setlong(dsp(), gensym(attr), v); }

void setSym(const char *attr, const char *v) { object_attr_setsym(dsp(), gensym(attr), gensym(v)); }

bool pumpUntil(const std::function<bool()> &pred, int ms) {
  // Counts the sleeps and not the time spent in the queue, so a call can last longer than ms. The
  // queue is run and pred asked once more after the last sleep.
  for (int waited = 0; waited < ms; waited += 5) {
    sched_dequeue();
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  sched_dequeue();
  return pred();
}

void ThreadConsole::object_poststring(t_object *x, long kind, long flags, const char *text) {
  {
    // The lock ends with this block, so it isn't held while the base class handles the line.
    std::lock_guard<std::mutex> hold(mutex_);
    texts_.push_back({text ? text : "", systhread_ismainthread() != 0});
  }
  TestConsole::object_poststring(x, kind, flags, text);
}

std::vector<std::pair<std::string, bool>> ThreadConsole::texts() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return texts_;
}

void AudioTest::SetUp() {
  resetDevice();
  clearRecording();
}

void AudioTest::TearDown() {
  // Audio stops before the hook is removed and the settings change.
  setState(0);
  zelaudio_setperformhook(nullptr, nullptr);
  setLong("takeover", 0);
  setSym("driver", "");
  setSym("input", "");
  setSym("output", "");
  setLong("sr", 44100);
  setLong("vs", 512);
  resetDevice();
}

}  // namespace zel::test::audio
