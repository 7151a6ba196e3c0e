// What the result views need around the dark popup menu and the shared
// drag object.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

#include "uikit/lookandfeels.h"
#include "zel/host/jpopupmenu.h"
#include "zel/jdrag.h"
#include "zel/zel_types.h"


namespace zel::views {

// The token of the shared drag filled with these sources (kind 0); empty
// when there are none.
juce::String dragDescription(const std::vector<t_object *> &sources);

// Runs the menu at a 1 x 1 rectangle at the screen point and calls back
// with the chosen id (0: none).
void showMenu(DarkStylePopupMenu &menu, juce::Point<int> screen, std::function<void(int)> chosen);

}  // namespace zel::views
