// Least forms the canvas's mapping keys and key commands need: whether a
// key command may run in a patcher, whether an object is a parameter, and
// switching the mapping mode of a patcher's views.
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/class.h"
#include "zel/atom.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_register.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

namespace zel::patcherview::neighbours {

bool interface_keycommand_enabled(t_atom *record, t_symbol *classnamespace) {
  if (!record || atom_gettype(&record[2]) != atomtype_sym) return false;
  t_symbol *kind = atom_getsym(&record[2]);
  if (kind == gensym("keycommandmenu") || kind == gensym("zoomkey")) return true;
  if (!classnamespace || classnamespace == gensym("") || classnamespace == gensym("box")) return true;
  if (kind != gensym("insertobj") || atom_getlong(&record[0]) < 1 || atom_gettype(&record[3]) != atomtype_sym)
    return false;
  return class_findbyname(classnamespace, atom_getsym(&record[3])) != nullptr;
}

bool parameter_api_objectisparameter(t_object *object) {
  return object && object_attr_get(object, gensym("parameter_enable")) &&
         object_attr_getlong(object, gensym("parameter_enable")) != 0;
}

void parameter_map_mappingenabled(t_object *patcher, t_symbol *kind, long on) {
  for (t_object *v = jpatcher_get_firstview(patcher); v; v = next_view(patcher, v)) {
    t_patcherview *x = asView(v);
    if (!x) continue;
    x->ismappingenabled = on ? 1 : 0;
    if (x->canvas) x->canvas->patcherviewnotify_mappingenabled(on != 0, kind, juce::Colours::transparentBlack);
    if (t_object *attr = object_attr_get(v, gensym("ismappingenabled"))) object_notify(v, gensym("attr_modified"), attr);
  }
}

}  // namespace zel::patcherview::neighbours
