// What the console needs of parts of the system that are not built yet, each
// in its least form (console_neighbours.cpp). When a part arrives its body
// replaces the least form here and the callers stay as they are.
//
//   popup menus, clipboard a juce::PopupMenu in place of style-1 menus (tests
//                          answer through a hook); the clipboard is JUCE's
//   boxes from text        attribute text parsed into a box dictionary
//   console preferences    "zelwindow_queuesize" and "zelwindow_dequeuesize"
//                          read from the application object when it has
//                          them, else their defaults
//   patcher document       a patcher without "getnthview" shows its first view
//                          only
//   patcher view           "keepopenzelsidebar" answered by the view, if at all;
//                          the console's own view closes through a "close"
//                          of its own (zelwindowcontroller.cpp) until the
//                          view's "close" frees the patcher of its only view
#pragma once

#include <functional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "tools/font/fontpanel.h"
#include "zel/class.h"
#include "zel/zel_types.h"

namespace zel::console::neighbours {

// ---- font panel ----
// The font panel's own client-window functions (tools/font).
using zel::font::FontClient;
using zel::font::fontpanel_clientwindow_getfontinfo;
using zel::font::fontpanel_clientwindow_initclass;
using zel::font::fontpanel_clientwindow_setfontinfo;

// ---- popup menus ----
struct MenuItem {
  int id;
  juce::String text;
};
// Opens the items in the standard style-1 popup menu below the screen
// rectangle and calls chosen with the id picked (nothing when the menu is
// dismissed), then closed, if given, once the menu has gone either way. A
// test may answer instead.
using PopupChooser = std::function<int(const std::vector<MenuItem> &items)>;
extern PopupChooser popupchooser;
void popupmenu_open(const std::vector<MenuItem> &items, juce::Rectangle<int> below, std::function<void(int)> chosen,
                    std::function<void()> closed = {});

// ---- console preferences ----
// The post queue's capacity, read when a model is made (at least 10000).
long queuesize();
// Rows per drain pass, read at every pass (at least 128).
long dequeuesize();

// ---- patcher document ----
// The patcher's n-th view, or null.
t_object *jpatcher_getnthview(t_object *patcher, long index);
// The patcher's associated object, or null.
t_object *jpatcher_getassoc(t_object *patcher);

}  // namespace zel::console::neighbours

// ---- dropped files ----
// Opens a dropped file from its folder and name; a test may replace it.
namespace zel::console::neighbours {
using DroploadFunction = short (*)(const char *name, short path);
extern DroploadFunction droploadfn;
}  // namespace zel::console::neighbours
