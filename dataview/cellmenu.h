// The pop-up menus of cells: the dark menu style with the inspector's
// header colour, shown against a cell.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class DarkStylePopupMenu;

namespace zel::dataview {
// A dark-style menu whose section headers take "inspector_menuheader".
std::unique_ptr<DarkStylePopupMenu> newCellMenu();
// Runs the menu modally: the chosen item id, 0 for none.
int showCellMenu(const juce::PopupMenu &menu, const juce::PopupMenu::Options &options);
// The height of one item of the standard menu style ("Foo" at 1.6 times
// the standard menu font height).
int standardMenuItemHeight();
}  // namespace zel::dataview
