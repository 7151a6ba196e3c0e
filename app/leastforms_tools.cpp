// Least forms of the font panel and colour tools.

#include <atomic>

#include "app/leastforms.h"

namespace {
std::atomic<long> g_refreshes{0};
}

namespace zel::app::leastforms {
long fontPanelRefreshes() { return g_refreshes.load(); }
}  // namespace zel::app::leastforms

extern "C" {

void fontpanel_refresh(void) { g_refreshes.fetch_add(1); }
void fontpanel_shutdown(void) {}
void swatches_shutdown(void) {}
void unibrowser_communicator_shutdown(void) {}

}  // extern "C"
