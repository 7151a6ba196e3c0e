// The edit-menu override around native panels, in its least form: the
// depth is kept so the menus can ask whether a panel is showing.
#include <atomic>

#include "uikit/jdialog.h"

namespace {
std::atomic<long> g_overrides{0};
}

extern "C" void interface_editmenuoverride_enable(long on) {
  if (on)
    g_overrides.fetch_add(1);
  else if (g_overrides.load() > 0)
    g_overrides.fetch_sub(1);
}

namespace zel::uikit::dialogs {
long editMenuOverrides() { return g_overrides.load(); }
}  // namespace zel::uikit::dialogs
