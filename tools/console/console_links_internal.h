// What the console takes from the built parts around it, in the one way it
// needs each (bodies in console_links.cpp and console_links_window.cpp).
// These are no least forms; the seams let tests answer for the user:
//
//   font panel             its client-window functions (tools/font)
//   popup menus            the standard style-1 menu; a test may answer
//   console preferences    "zelwindow_queuesize" and "zelwindow_dequeuesize"
//                          as the application object gives them, else their
//                          lowest values
//   patcher document       the patcher's n-th view and associated object
//   dropped files          opened by the kernel's dropload; a test may
//                          replace it
#pragma once

#include <functional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "tools/font/fontpanel.h"
#include "zel/class.h"
#include "zel/zel_types.h"

namespace zel::console::links {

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

}  // namespace zel::console::links

// ---- dropped files ----
// Opens a dropped file from its folder and name through the application's
// table (zelwindow.h's set_app_calls); false without the table.
namespace zel::console::links {
bool dropload(const char *name, short path);
}  // namespace zel::console::links
