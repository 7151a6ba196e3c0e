// What the result views need around the dark popup menu and the shared
// drag object: hooks through which tests watch drags and answer menus.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

#include "uikit/lookandfeels.h"
#include "zel/host/jpopupmenu.h"
#include "zel/jdrag.h"
#include "zel/zel_types.h"


namespace zel::views {

// Every object a drag would carry, in order, before the drag object is
// asked; tests watch drags through it.
using DragSourceHook = std::function<void(const std::vector<t_object *> &sources)>;
void setDragSourceHook(DragSourceHook hook);

// The token of the shared drag filled with these sources (kind 0); empty
// when there are none.
juce::String dragDescription(const std::vector<t_object *> &sources);

// Runs the menu at a 1 x 1 rectangle at the screen point and calls back
// with the chosen id (0: none). Tests answer for the user through the hook.
using MenuHook = std::function<int(const juce::PopupMenu &menu, juce::Point<int> screen)>;
void setMenuHook(MenuHook hook);
void showMenu(DarkStylePopupMenu &menu, juce::Point<int> screen, std::function<void(int)> chosen);

}  // namespace zel::views
