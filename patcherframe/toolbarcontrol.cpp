/*
 * Supplies the steps the control classes have in common: making and registering the class,
 * allocating its object, watching other objects and handing over the component. An init function
 * makes the class, adds its methods and then registers it.
 */
#include "patcherframe/toolbarcontrol.h"

#include "patcherframe/PatcherFrameComponent.h"
#include "patcherframe/PatcherToolbarItemComponent.h"
#include "zel/class.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"

namespace zel::patcherframe::controls {

t_class *toolbarcontrol_class_new(const char *name, long size, method newfn, method freefn) {
  return class_new(name, newfn, freefn, size, nullptr, atomtype_cant, 0);
}

void toolbarcontrol_register(t_class *c) {
  if (c) class_register(ps_nobox, c);
}

// Sets only the three shared fields; a class with a larger structure prepares its own after this
// returns. Gives null when the allocation fails, so callers must test before touching more.
t_object *toolbarcontrol_alloc(t_class *c, void *item, void *definition) {
  auto *x = static_cast<t_toolbarcontrol *>(object_alloc(c));
  if (!x) return nullptr;
  x->item = static_cast<PatcherToolbarItemComponent *>(item);
  x->definition = static_cast<_jcontrol *>(definition);
  x->component = nullptr;
  return &x->ob;
}

bool toolbarcontrol_attach(t_object *x, t_object *target) {
  return x && target && object_attach_byptr_register(x, target, ps_nobox) == KERR_NONE;
}

void toolbarcontrol_detach(t_object *x, t_object *target) {
  if (x && target) object_detach_byptr(x, target);
}

t_symbol *toolbarcontrol_attrname(void *data) {
  return data ? static_cast<t_symbol *>(object_method(data, ps_getname)) : nullptr;
}

t_object *toolbarcontrol_application() { return ps_zel->s_thing; }

// Starts from the frame's own view, not the item's current one, and gives null when the item or
// the view is missing.
t_object *toolbarcontrol_frameowner(PatcherToolbarItemComponent *item) {
  t_object *view = item ? item->getToolbar().getFrame().getPatcherView() : nullptr;
  return view ? static_cast<t_object *>(object_attr_getobj(view, ps_owner)) : nullptr;
}

void toolbarcontrol_handover(t_toolbarcontrol *x, juce::Component *c, juce::Component **out) {
  x->component = c;
  if (out) *out = c;
}

}  // namespace zel::patcherframe::controls
