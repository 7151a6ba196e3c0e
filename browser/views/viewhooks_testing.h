// The result views' test seam: hooks through which tests watch drags and
// answer menus. Included by tests and views_neighbours.cpp only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

#include "zel/zel_types.h"

namespace zel::views {

// Every object a drag would carry, in order, before the drag object is
// asked.
using DragSourceHook = std::function<void(const std::vector<t_object *> &sources)>;
void setDragSourceHook(DragSourceHook hook);

// When set, showMenu calls back with its answer instead of running the
// menu.
using MenuHook = std::function<int(const juce::PopupMenu &menu, juce::Point<int> screen)>;
void setMenuHook(MenuHook hook);

}  // namespace zel::views
