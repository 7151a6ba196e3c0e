// What the data view needs of parts not built yet, each in its least form
// (dataview_neighbours.cpp). When a part arrives its body replaces the least
// form here; callers stay as they are.
//
//   the font panel      an instance tests bind
//   the Clue window     through the toolkit's least form
//   cell menus          a plain JUCE pop-up menu run modally (the dark
//                       standard menu style has not landed); a test may answer
//   the drag object     none: no drag starts until it lands; a test may bind
//                       a stand-in that holds the dragged row objects
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "zel/zel_types.h"

namespace zel::dataview::neighbours {
// The font panel's instance (null until something binds one).
t_object *fontpanel_getinstance();
void setFontPanelInstance(t_object *panel);
// The Clue window: the entry of a category and key, or a headline and text.
void jclue_writemessage(const char *category, const char *key);
void jclue_writetext(long usertext, const char *title, const char *text);

// A cell's pop-up menu: the chosen item id, 0 for none.
int showCellMenu(const juce::PopupMenu &menu, const juce::PopupMenu::Options &options);
using CellMenuHook = std::function<int(const juce::PopupMenu &, const juce::PopupMenu::Options &)>;
void setCellMenuHook(CellMenuHook hook);
// The height of one item of the standard menu style ("Foo" at 1.6 times
// the standard menu font height).
int standardMenuItemHeight();

// The process-wide drag object, emptied for a new drag (null when there is
// none), and one row object added to it as an item.
t_object *jdrag_emptied();
void jdrag_additem(t_object *drag, t_object *item);
struct DragObjectStandIn {
  t_object *(*emptied)();
  void (*additem)(t_object *drag, t_object *item);
};
void setDragObjectStandIn(const DragObjectStandIn *standIn);
}  // namespace zel::dataview::neighbours
