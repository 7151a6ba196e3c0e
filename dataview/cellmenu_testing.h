// The cell menus' test seam: a hook that answers a cell's menu for the
// user. Included by tests and cellmenu.cpp only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zel::dataview {
// When set, showCellMenu asks it for the chosen item id instead of showing
// the menu.
using CellMenuHook = std::function<int(const juce::PopupMenu &, const juce::PopupMenu::Options &)>;
void setCellMenuHook(CellMenuHook hook);
}  // namespace zel::dataview
