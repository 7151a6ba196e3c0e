// A listener freed on the main thread while the hub reports value changes
// from another thread: no late report touches a freed queue element.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/temp_folder.h"
#include "zel/zel.h"
#include "zel/zel_core.h"

namespace {

void start() {
  static bool started = [] {
    static zel::test::TempFolder home;
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/data").c_str(), 1);
    setenv("ZEL_LOGGING", "disabled", 1);
    zel_core_init(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2);
    zel_patcher_early_init();
    zel_patcher_init();
    zel_patcher_internals_init();
    return true;
  }();
  (void)started;
}

TEST(ListenerThreads, FreeingWhileTheHubReportsFromAnotherThread) {
  start();
  t_object *patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  t_object *hub = parameter_get_hub_for_patcher(patcher, 1);
  ASSERT_NE(hub, nullptr);
  std::atomic<bool> stop{false};
  std::atomic<long> reports{0};
  std::thread scheduler([&] {
    t_symbol *modified = gensym("parameter_valuemodified"), *name = gensym("cutoff");
    while (!stop.load()) {
      object_notify(hub, modified, name);
      reports.fetch_add(1);
    }
  });
  // On a loaded machine the listeners can all come and go before the thread
  // first runs: start them once it reports, so the two overlap.
  for (int w = 0; reports.load() == 0 && w < 5000; ++w) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  t_atom a[2];
  atom_setobj(&a[0], patcher);
  atom_setsym(&a[1], gensym("cutoff"));
  long made = 0;
  for (int i = 0; i < 2000; ++i) {
    auto *l = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("paramlistener"), 2, a));
    if (l) ++made;
    if (i % 50 == 0) {
      for (int k = 0; k < 100; ++k) sched_dequeue();
    }
    object_free(l);
  }
  stop.store(true);
  scheduler.join();
  for (int k = 0; k < 100; ++k) sched_dequeue();
  EXPECT_EQ(made, 2000);
  EXPECT_GT(reports.load(), 0);
  object_free(patcher);
}

}  // namespace
