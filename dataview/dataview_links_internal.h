// What the data view takes from built parts it cannot include (they lie
// above it), bound by them at start-up (bodies in dataview_links.cpp).
// These are no least forms; until a part binds, each answers as none:
//
//   the font panel      its instance, which the font panel binds
//   the font lists      the font panel's recent and favourite fonts, which
//                       its client window binds (a test may bind lists)
//   the file database   the chooser's query, which only a test binds
//                       (chooserquery_testing.h); until then every query
//                       fails
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "zel/geometry.h"
#include "zel/host/dataview_fontpanel.h"
#include "zel/atomarray.h"
#include "zel/dictionary.h"
#include "zel/zel_types.h"

namespace zel::dataview::links {
// The font panel's instance (null until something binds one).
t_object *fontpanel_getinstance();

// The font panel's font lists (empty until it or a test binds some).
std::vector<t_symbol *> fontpanel_getrecent(bool fixedWidthOnly);
std::vector<t_symbol *> fontpanel_getfavorites();
void fontpanel_addfavorite(t_symbol *font);

}  // namespace zel::dataview::links

// The chooser's query of the file database.
namespace zel::dataview::links {
// Runs a search text into the dictionary: 0, or -1 when it fails.
long unibrowser_search_dosearch(const char *text, t_dictionary *result);
}  // namespace zel::dataview::links
