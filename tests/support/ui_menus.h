// Popup menus under test: the open menu windows, an action run once one
// shows (from a timer, so inside the modal show call's loop) and a menu
// window's items, top first.
#pragma once

#include <functional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace zel::test::ui {

std::vector<juce::Component *> menuWindows();
// Runs the action on the newest menu window once one shows; dismisses
// every menu when none comes within tries × 20 ms.
void whenMenuOpens(std::function<void(juce::Component &)> action, int tries = 150);
std::vector<juce::Component *> menuItems(juce::Component &window);

}  // namespace zel::test::ui
