// Relaunch on Linux: no shell and no other program, only this executable,
// and only after the shut-down has written the preferences.
#include "app/relaunch.h"

#include <unistd.h>

#include <atomic>

namespace zel::app::relaunch {
namespace {

std::atomic<bool> g_pending{false};
ExecHook &hook() {
  static ExecHook h;
  return h;
}

}  // namespace

long mark() {
  g_pending.store(true);
  return 0;
}

void cancel() { g_pending.store(false); }

bool pending() { return g_pending.load(); }

int afterShutdown(char **argv) {
  if (!g_pending.exchange(false) || !argv || !argv[0]) return 0;
  const char *self = "/proc/self/exe";
  if (hook()) return hook()(self, argv);
  execv(self, argv);
  return -1;
}

void setExecHook(ExecHook h) { hook() = std::move(h); }

}  // namespace zel::app::relaunch
