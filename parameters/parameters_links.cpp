// What the parameter code takes from the built parts around it (see
// parameters_links_internal.h).

#include "parameters/parameters_links_internal.h"


#include "zel/host/jpatcher.h"
#include "zel/defaults.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jcolor.h"
#include "zel/jpatcher.h"
#include "zel/localize.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"


namespace zel::parameters::links {
namespace {

void patcherNames(long *count, t_symbol ***names) {
  *count = 0;
  *names = nullptr;
  ::jcolor_getnames(count, names);
}

t_symbol *patcherLabel(t_symbol *name) {
  t_object *c = ::jcolor_lookup(name);
  return c ? object_attr_getsym(c, ps_label) : nullptr;
}

void patcherSetColor(t_symbol *name, const t_jrgba *colour) {
  ::jcolor_setcolor(name, colour, nullptr);
}

const ThemeColours kPatcherColours = {patcherNames, patcherLabel, patcherSetColor};
const ThemeColours *g_colours = &kPatcherColours;

}  // namespace

t_symbol *boxpath(t_object *box) {
  t_symbol *path = box ? ::jbox_get_boxpath(box) : nullptr;
  return path ? path : ps_;
}

t_object *hubholder(t_object *patcher) {
  t_object *holder = patcher ? ::jpatcher_get_hubholder(patcher) : nullptr;
  return holder ? holder : patcher;
}

t_symbol *open_transaction_name(t_object *patcher) {
  t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
  if (!param_answers(controller, ps_gettransactionname)) return nullptr;
  return static_cast<t_symbol *>(object_method(controller, ps_gettransactionname));
}

// The element text, or the name itself when there is none.
const char *localize(t_symbol *group, const char *name) {
  const char *text = nullptr;
  if (::localize_lookupstring(group, gensym(name), &text) == 0 && text) return text;
  return name;
}

void defaults_getinstance() { ::defaults_getinstance(); }

long holdstzdv(t_object *patcher) { return patcher ? ::jpatcher_holdstzdv(patcher) : 0; }
long is_in_trelo(t_object *patcher) { return patcher ? ::jpatcher_is_in_trelo(patcher) : 0; }
long loading_eventcontext() { return ::jpatcher_loading_eventcontext(); }

// The remote server, above this library, binds its reader to the symbol
// when it starts; until then there is no remote message.
bool remote_content(t_atom_long *length, char **bytes) {
  using Reader = t_zel_err (*)(t_atom_long *, char **);
  auto read = reinterpret_cast<Reader>(ps_hashzelserver_getcontent->s_thing);
  return read && read(length, bytes) == 0;
}

const ThemeColours &theme_colours() { return *g_colours; }
void set_theme_colours(const ThemeColours *table) { g_colours = table ? table : &kPatcherColours; }

}  // namespace zel::parameters::links
