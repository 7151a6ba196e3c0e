// Cursor setting shared by the jmouse_ cursor calls and later the toolkit's
// own components.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/jmouse.h"

namespace zel::uikit {

// JUCE's standard cursor for a program cursor number: 0 to 18 one place
// after the parent cursor, anything else the normal cursor.
juce::MouseCursor::StandardCursorType standardCursorForNumber(unsigned long number);

// Gives a cursor to the box's component in the view (box and view), in every
// view of the box's patcher (box only), or to the view's canvas content,
// updated at once (view only); nothing with neither.
void jmouse_dosetcursor(t_object *patcherview, t_object *box, const juce::MouseCursor &cursor);

}  // namespace zel::uikit
