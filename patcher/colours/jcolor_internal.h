// The theme colour record and the tables the colour files share.
#pragma once

#include <vector>

#include "zel/atomarray.h"
#include "zel/dictionary.h"
#include "zel/hashtab.h"
#include "zel/jcolor.h"
#include "zel/object.h"
#include "zel/style.h"
#include "zel/symbol.h"

namespace zel::colours {

struct JColor {
  t_object ob;
  t_symbol *id;
  t_jrgba on;
  t_jrgba off;  // not valid when flag bit 0 (single) is set
  t_atom_long flags;
  t_symbol *label;
  t_symbol *category;
  t_symbol *visibility;
};

JColor *asColour(t_object *x);
// The id table, also the notifier of every change.
t_hashtab *idTable();
// True while an updated colour read from a colour dictionary is announced a
// second time (every listener hears both; a box need not act twice).
bool announcingAgain();
// The discovered theme names, in discovery order.
std::vector<t_symbol *> themeNames();

}  // namespace zel::colours
