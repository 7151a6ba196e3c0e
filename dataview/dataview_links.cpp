// The data view's links to the parts above it (see dataview_links_internal.h).
#include "dataview/dataview_links_internal.h"
#include "dataview/chooserquery_testing.h"

#include <cstdio>

#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

//==============================================================================
namespace zel::dataview::links {
namespace {
// Keeps three replaceable links, each a plain pointer that starts null: the font panel object, a
// table of font list functions and a search function. Callers need not check whether a link is
// set, except for the font panel, whose getter returns the null itself.
t_object *g_fontpanel = nullptr;
}

t_object *fontpanel_getinstance() { return g_fontpanel; }
void setFontPanelInstance(t_object *panel) { g_fontpanel = panel; }
}  // namespace zel::dataview::links

namespace zel::dataview::links {
namespace {
const FontListsStandIn *g_fonts = nullptr;
}

std::vector<t_symbol *> fontpanel_getrecent(bool fixedWidthOnly) {
  // The table and its entry are tested separately, so a table may fill in only some functions; a
  // missing one gives an empty list.
  return g_fonts && g_fonts->recent ? g_fonts->recent(fixedWidthOnly) : std::vector<t_symbol *>{};
}

std::vector<t_symbol *> fontpanel_getfavorites() {
  return g_fonts && g_fonts->favorites ? g_fonts->favorites() : std::vector<t_symbol *>{};
}

void fontpanel_addfavorite(t_symbol *font) {
  if (g_fonts && g_fonts->addfavorite && font) g_fonts->addfavorite(font);
}

// Stores the pointer without copying the table, so the table must outlive its use here.
void setFontListsStandIn(const FontListsStandIn *standIn) { g_fonts = standIn; }

}  // namespace zel::dataview::links

namespace zel::dataview::links {
namespace {
SearchStandIn g_search = nullptr;
}

long unibrowser_search_dosearch(const char *text, t_dictionary *result) {
  // A null argument fails like an unset function, and result is left untouched.
  return g_search && text && result ? g_search(text, result) : -1;
}
void setSearchStandIn(SearchStandIn fn) { g_search = fn; }
}  // namespace zel::dataview::links
