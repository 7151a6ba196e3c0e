// What the parameter code takes from the built parts around it, in the one
// way it needs each (bodies in parameters_links.cpp); none is a least form:
// the patcher's box path, hub holder and device queries, the controller's
// open transaction ("gettransactionname"; none gives none), the element
// texts (a name without one stays itself), the theme colours (tests may
// install a list), the object defaults, the loader's event context and the
// remote request's payload (the application's server, reached through a
// bound symbol from below).
#pragma once

#include "parameters/param_object_internal.h"
#include "zel/geometry.h"

namespace zel::parameters::links {

// ---- patcher ----
t_symbol *boxpath(t_object *box);
t_object *hubholder(t_object *patcher);
// The name of the controller's open transaction, or null.
t_symbol *open_transaction_name(t_object *patcher);
// The translated text of a name in a group.
const char *localize(t_symbol *group, const char *name);
void defaults_getinstance();
long holdstzdv(t_object *patcher);
long is_in_trelo(t_object *patcher);
// The payload of the remote request being served; false when none.
bool remote_content(t_atom_long *length, char **bytes);

// ---- theme colours ----
struct ThemeColours {
  // The ids of every theme colour in a new block the caller frees.
  void (*getnames)(long *count, t_symbol ***names);
  // The colour's label, or null.
  t_symbol *(*label)(t_symbol *name);
  void (*setcolor)(t_symbol *name, const t_jrgba *colour);
};
const ThemeColours &theme_colours();
// Null puts back the default (the patcher's theme colours, else none).
void set_theme_colours(const ThemeColours *table);

// ---- loader ----
// 1 while a patcher loads.
long loading_eventcontext();

}  // namespace zel::parameters::links
