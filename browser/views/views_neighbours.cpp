// See views_neighbours_internal.h.
#include "browser/views/views_neighbours_internal.h"
#include "browser/views/viewhooks_testing.h"

#include <utility>

#include "zel/zel.h"

namespace {
zel::views::DragSourceHook g_dragHook;
zel::views::MenuHook g_menuHook;
}  // namespace

namespace zel::views {

void setDragSourceHook(DragSourceHook hook) { g_dragHook = std::move(hook); }

juce::String dragDescription(const std::vector<t_object *> &sources) {
  if (sources.empty()) return {};
  // Called before the drag object is made, so a test sees the sources even if that fails.
  if (g_dragHook) g_dragHook(sources);
  _jdrag *drag = jdrag_new();
  if (!drag) return {};
  for (t_object *s : sources) jdrag_addsource(drag, s, 0);
  return juce::String::fromUTF8(jdrag_tostring(drag));
}

void setMenuHook(MenuHook hook) { g_menuHook = std::move(hook); }

// With a hook, chosen runs before this returns; with a real menu it runs later. Callers must work
// with both orders.
void showMenu(DarkStylePopupMenu &menu, juce::Point<int> screen, std::function<void(int)> chosen) {
  if (g_menuHook) {
    const int id = g_menuHook(menu, screen);
    if (chosen) chosen(id);
    return;
  }
  // The call returns while the menu is still open, so the lambda holds its own copy of chosen.
  menu.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea({screen.x, screen.y, 1, 1}),
                     [chosen](int id) {
                       if (chosen) chosen(id);
                     });
}

}  // namespace zel::views
