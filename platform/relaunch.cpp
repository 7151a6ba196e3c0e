// Relaunch on Linux needs no separate program: the application marks the
// relaunch through the hook it installs, and after its shut-down has
// written the preferences the process executes itself again.
#include "platform/cocoa_utils.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace {
long (*g_mark)(void) = nullptr;
}

extern "C" {

void cocoa_utils_setrelaunchhook(long (*mark)(void)) { g_mark = mark; }

long cocoa_utils_relaunchzel(void) {
  if (!g_mark || g_mark() != 0) return -1;
  if (t_object *zel = ps_zel->s_thing) object_method_typed(zel, ps_quit, 0, nullptr, nullptr);
  return 0;
}

}  // extern "C"
