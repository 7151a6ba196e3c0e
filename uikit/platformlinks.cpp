// The toolkit's links to the platform layer (see platformlinks.h): one
// table, handed over once at program load.
#include "uikit/platformlinks.h"

#include <utility>

namespace zel::uikit::links {
namespace {

const PlatformCalls *g_platform = nullptr;

}  // namespace

const PlatformCalls *set_platform_calls(const PlatformCalls *calls) { return std::exchange(g_platform, calls); }

short askToSave(t_object *window, const char *prompt) { return g_platform ? g_platform->askToSave(window, prompt) : 0; }

void clearNoCancel() {
  if (g_platform) g_platform->clearNoCancel();
}

bool optionKeyDown() { return g_platform && g_platform->optionKeyDown() != 0; }

}  // namespace zel::uikit::links
