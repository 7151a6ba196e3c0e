// Least form the canvas's mapping keys need: switching the mapping mode of
// a patcher's views.
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "patcherview/patcherview_links_internal.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/class.h"
#include "zel/atom.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_register.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

namespace zel::patcherview::neighbours {

void parameter_map_mappingenabled(t_object *patcher, t_symbol *kind, long on) {
  for (t_object *v = jpatcher_get_firstview(patcher); v; v = zel::patcherview::links::next_view(patcher, v)) {
    t_patcherview *x = asView(v);
    if (!x) continue;
    x->ismappingenabled = on ? 1 : 0;
    if (x->canvas) x->canvas->patcherviewnotify_mappingenabled(on != 0, kind, juce::Colours::transparentBlack);
    if (t_object *attr = object_attr_get(v, ps_ismappingenabled)) object_notify(v, ps_attr_modified, attr);
  }
}

}  // namespace zel::patcherview::neighbours
