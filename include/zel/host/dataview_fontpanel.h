// What the font panel binds in the data view at start-up (the data view
// lies below the font tools and cannot include them): the panel's instance
// and its recent and favourite font lists. The data view offers these to
// the rest of the program but not plug-ins (never included by plug-ins or
// by zel/zel.h). Until bound, the data view answers as if there were none.
#pragma once

#include <vector>

#include "zel/zel_types.h"

namespace zel::dataview::links {

void setFontPanelInstance(t_object *panel);

// The font panel's recent and favourite fonts as the data view's font
// menus read them; null unbinds.
struct FontListsStandIn {
  std::vector<t_symbol *> (*recent)(bool fixedWidthOnly);
  std::vector<t_symbol *> (*favorites)();
  void (*addfavorite)(t_symbol *font);
};
void setFontListsStandIn(const FontListsStandIn *standIn);

}  // namespace zel::dataview::links
