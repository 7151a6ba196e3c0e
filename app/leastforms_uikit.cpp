// Least forms of the UI toolkit: the menu bar is not built (its start is
// counted) and temporary windows are hidden as the application hides them.

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

#include "app/ZelApplication.h"
#include "app/leastforms.h"

namespace {
std::atomic<long> g_menuStartups{0};
}

namespace zel::app::leastforms {

long menuStartups() { return g_menuStartups.load(); }

}  // namespace zel::app::leastforms

extern "C" {

void jmenu_startup(void) { g_menuStartups.fetch_add(1); }

void jwind_close_temporaries(void) { ZelApplication::hideAllTemporaryWindows(); }

}  // extern "C"
