// least form of the dark-style popup menu: JUCE's own menu at the point.
#include "uikit/uikit_neighbours_internal.h"

namespace zel::uikit::neighbours {
namespace {
DarkStyleMenuHook g_hook;
}

int darkstyle_popupmenu_showat(const juce::PopupMenu &menu, juce::Point<int> screen) {
  if (g_hook) return g_hook(menu, screen);
#if JUCE_MODAL_LOOPS_PERMITTED
  juce::PopupMenu copy(menu);
  return copy.showAt(juce::Rectangle<int>(screen.x, screen.y, 0, 0));
#else
  return 0;
#endif
}

void setDarkStyleMenuHook(DarkStyleMenuHook hook) { g_hook = std::move(hook); }
}  // namespace zel::uikit::neighbours
