// What the data view needs of parts not built yet, each in its least form
// (dataview_neighbours.cpp). When a part arrives its body replaces the least
// form here; callers stay as they are.
//
//   the font panel      an instance tests bind
//   the Clue window     through the toolkit's least form
#pragma once

#include "zel/zel_types.h"

namespace zel::dataview::neighbours {
// The font panel's instance (null until something binds one).
t_object *fontpanel_getinstance();
void setFontPanelInstance(t_object *panel);
// The Clue window: the entry of a category and key, or a headline and text.
void jclue_writemessage(const char *category, const char *key);
void jclue_writetext(long usertext, const char *title, const char *text);
}  // namespace zel::dataview::neighbours
