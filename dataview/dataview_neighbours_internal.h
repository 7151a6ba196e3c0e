// What the data view needs of parts not built yet, each in its least form
// (dataview_neighbours.cpp). When a part arrives its body replaces the least
// form here; callers stay as they are.
//
//   the font panel      an instance tests bind
//   the Clue window     through the toolkit's least form
//   the font lists      the font panel's recent and favourite fonts: none
//                       until it lands; a test may bind lists
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "zel/geometry.h"
#include "zel/atomarray.h"
#include "zel/dictionary.h"
#include "zel/zel_types.h"

namespace zel::dataview::neighbours {
// The font panel's instance (null until something binds one).
t_object *fontpanel_getinstance();
void setFontPanelInstance(t_object *panel);
// The Clue window: the entry of a category and key, or a headline and text.
void jclue_writemessage(const char *category, const char *key);
void jclue_writetext(long usertext, const char *title, const char *text);


// The font panel's font lists (empty until it lands or a test binds some).
std::vector<t_symbol *> fontpanel_getrecent(bool fixedWidthOnly);
std::vector<t_symbol *> fontpanel_getfavorites();
void fontpanel_addfavorite(t_symbol *font);
struct FontListsStandIn {
  std::vector<t_symbol *> (*recent)(bool fixedWidthOnly);
  std::vector<t_symbol *> (*favorites)();
  void (*addfavorite)(t_symbol *font);
};
void setFontListsStandIn(const FontListsStandIn *standIn);

}  // namespace zel::dataview::neighbours

// The chooser's neighbours:
//   the file database   every query fails; a test may bind a query function
namespace zel::dataview::neighbours {
// Runs a search text into the dictionary: 0, or -1 when it fails.
long unibrowser_search_dosearch(const char *text, t_dictionary *result);
using SearchStandIn = long (*)(const char *text, t_dictionary *result);
void setSearchStandIn(SearchStandIn fn);
}  // namespace zel::dataview::neighbours

// ---- for the drag list ----
namespace zel::dataview::neighbours {
// The photo grid of a drag list: until it lands, an empty component that
// shows nothing; refreshing it does nothing.
juce::Component *photogrid_new(t_object *draglist, t_object *client, t_object *view);
void photogrid_refresh(juce::Component *grid);
}  // namespace zel::dataview::neighbours
