/*
 * Finds open popup menus among the desktop's windows and lists their items. A timer looks again
 * until a menu shows, so the wait goes on inside the menu's own modal loop.
 */
#include "tests/support/ui_menus.h"

#include <algorithm>

namespace zel::test::ui {

std::vector<juce::Component *> menuWindows() {
  std::vector<juce::Component *> found;
  auto &desktop = juce::Desktop::getInstance();
  for (int i = 0; i < desktop.getNumComponents(); ++i)
    if (auto *c = desktop.getComponent(i); c->getName() == "menu" && c->isVisible()) found.push_back(c);
  return found;
}

void whenMenuOpens(std::function<void(juce::Component &)> action, int tries) {
  juce::Timer::callAfterDelay(20, [=] {
    auto windows = menuWindows();
    if (windows.empty()) {
      // With tries at 150 the last look is the 151st, after about 3 seconds. Dismissing the menus
      // then ends a modal call that would otherwise keep the test waiting.
      if (tries > 0)
        whenMenuOpens(action, tries - 1);
      else
        juce::PopupMenu::dismissAllActiveMenus();
      return;
    }
    action(*windows.back());
  });
}

std::vector<juce::Component *> menuItems(juce::Component &window) {
  std::vector<juce::Component *> items;
  for (auto *c : window.getChildren())
    if (c->isVisible() && c->getHeight() > 0) items.push_back(c);
  std::sort(items.begin(), items.end(), [](auto *a, auto *b) { return a->getY() < b->getY(); });
  return items;
}

}  // namespace zel::test::ui
