// The least forms of dataview_neighbours_internal.h.
#include "dataview/dataview_neighbours_internal.h"

#include <cstdio>

#include "uikit/uikit_neighbours_internal.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

//==============================================================================
namespace zel::dataview::neighbours {
namespace {
t_object *g_fontpanel = nullptr;
}

t_object *fontpanel_getinstance() { return g_fontpanel; }
void setFontPanelInstance(t_object *panel) { g_fontpanel = panel; }

void jclue_writemessage(const char *category, const char *key) {
  t_symbol *title = nullptr, *text = nullptr;
  if (zel::uikit::neighbours::jclue_getmessage(gensym(category), gensym(key), &title, &text))
    zel::uikit::neighbours::jclue_writetext(0, title ? title->s_name : "", text ? text->s_name : "");
}

void jclue_writetext(long usertext, const char *title, const char *text) {
  zel::uikit::neighbours::jclue_writetext(usertext, title, text);
}
}  // namespace zel::dataview::neighbours

namespace zel::dataview::neighbours {
namespace {
const FontListsStandIn *g_fonts = nullptr;
}

std::vector<t_symbol *> fontpanel_getrecent(bool fixedWidthOnly) {
  return g_fonts && g_fonts->recent ? g_fonts->recent(fixedWidthOnly) : std::vector<t_symbol *>{};
}

std::vector<t_symbol *> fontpanel_getfavorites() {
  return g_fonts && g_fonts->favorites ? g_fonts->favorites() : std::vector<t_symbol *>{};
}

void fontpanel_addfavorite(t_symbol *font) {
  if (g_fonts && g_fonts->addfavorite && font) g_fonts->addfavorite(font);
}

void setFontListsStandIn(const FontListsStandIn *standIn) { g_fonts = standIn; }

}  // namespace zel::dataview::neighbours

namespace zel::dataview::neighbours {
namespace {
SearchStandIn g_search = nullptr;
}

long unibrowser_search_dosearch(const char *text, t_dictionary *result) {
  return g_search && text && result ? g_search(text, result) : -1;
}
void setSearchStandIn(SearchStandIn fn) { g_search = fn; }
}  // namespace zel::dataview::neighbours

// ---- for the drag list ----
namespace zel::dataview::neighbours {
juce::Component *photogrid_new(t_object *, t_object *, t_object *) { return new juce::Component("photogrid"); }

void photogrid_refresh(juce::Component *) {}
}  // namespace zel::dataview::neighbours
