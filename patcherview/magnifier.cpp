// The "magnifier" object: owns the one magnifier component, follows the
// source and own views through their notifications, and is freed at quit.
#include <cstddef>

#include "patcherview/PatcherMagnifierComponent.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/zel_core.h"

namespace {

// Record of the magnifier object. It owns the component, while the two views are borrowed and
// merely attached to for their notifications. The view fields sit at offsets that
// magnifier_initclass hands to the attributes, so reading them needs no getter.
struct t_magnifier {
  t_object ob;
  PatcherMagnifierComponent *component;
  t_object *patcherview;
  t_object *floatingpatcherview;
};

t_class *g_class = nullptr;
// The single instance, made on the first magnifier_toggle and cleared by magnifier_shutdown.
t_magnifier *g_instance = nullptr;

// Detaches from the old view and attaches to the new one.
t_zel_err setView(t_magnifier *x, t_object **field, long ac, t_atom *av) {
  // A non-object or an empty list counts as null, which means detach and attach to nothing.
  t_object *next = ac > 0 && av && atom_gettype(av) == atomtype_obj ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
  // Setting the same view again must not detach and attach anew.
  if (next == *field) return KERR_NONE;
  if (*field) object_detach_byptr(x, *field);
  *field = next;
  if (next) object_attach_byptr(x, next);
  return KERR_NONE;
}

t_zel_err patcherviewSet(t_magnifier *x, t_object *, long ac, t_atom *av) { return setView(x, &x->patcherview, ac, av); }
t_zel_err floatingSet(t_magnifier *x, t_object *, long ac, t_atom *av) {
  return setView(x, &x->floatingpatcherview, ac, av);
}

t_zel_err magnifier_notify(t_magnifier *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  PatcherMagnifierComponent *c = x->component;
  // The component is null while magnifier_free detaches the views, so notifications arriving then
  // stop here.
  if (!c || !sender) return KERR_NONE;
  const bool source = sender == c->getSourceView();
  const bool own = sender == c->getMagnifierView();
  if (!source && !own) return KERR_NONE;
  if (msg == ps_attr_modified && data) {
    auto *name = static_cast<t_symbol *>(object_method(data, ps_getname));
    // Any change of the source's visibility releases the magnifier. Other attribute changes, and
    // visibility of the own view, are passed to the component along with which of the two views
    // sent them.
    if (name == ps_visible && source)
      c->release();
    else if (name)
      c->synchronizeAttr(name, source);
  } else if (msg == ps_free) {
    // The own view being freed is not freed again.
    c->release(own ? static_cast<t_object *>(sender) : nullptr);
  }
  return KERR_NONE;
}

void *magnifier_new() {
  auto *x = static_cast<t_magnifier *>(object_alloc(g_class));
  if (!x) return nullptr;
  object_register(ps_nobox, symbol_unique(), x);
  x->component = new PatcherMagnifierComponent(&x->ob);
  return x;
}

void magnifier_free(t_magnifier *x) {
  // The component goes before the views are let go. Running the setters with a null object
  // afterwards reuses setView to detach from both.
  delete x->component;
  x->component = nullptr;
  t_atom none;
  atom_setobj(&none, nullptr);
  patcherviewSet(x, nullptr, 1, &none);
  floatingSet(x, nullptr, 1, &none);
}

void magnifier_initclass() {
  if (g_class) return;
  t_class *c = class_new("magnifier", zel::asMethod(magnifier_new), zel::asMethod(magnifier_free),
                         sizeof(t_magnifier), nullptr, 0);
  // Needed for setView's attachments to have any effect: attached views report through "notify".
  class_addmethod(c, zel::asMethod(magnifier_notify), "notify", atomtype_cant, 0);
  class_addattr(c, attr_offset_new("patcherview", ps_object, 0, nullptr, zel::asMethod(patcherviewSet),
                                   offsetof(t_magnifier, patcherview)));
  class_addattr(c, attr_offset_new("floatingpatcherview", ps_object, 0, nullptr, zel::asMethod(floatingSet),
                                   offsetof(t_magnifier, floatingpatcherview)));
  class_register(ps_nobox, c);
  g_class = c;
}

}  // namespace

namespace zel::patcherview {
PatcherMagnifierComponent *magnifier_component() { return g_instance ? g_instance->component : nullptr; }
}  // namespace zel::patcherview

extern "C" void magnifier_toggle(void) {
  magnifier_initclass();
  // Creation is put off until the first toggle. The quit task is installed along with the
  // instance, so it is installed once per instance.
  if (!g_instance) {
    g_instance = static_cast<t_magnifier *>(magnifier_new());
    if (g_instance) quittask_install(zel::asMethod(magnifier_shutdown), nullptr);
  }
  if (g_instance && g_instance->component) g_instance->component->toggle();
}

extern "C" void magnifier_shutdown(void *) {
  if (!g_instance) return;
  t_magnifier *x = g_instance;
  // Cleared before the object is freed, so magnifier_component already answers null while the
  // component is being torn down, and a second shutdown returns early.
  g_instance = nullptr;
  object_free(&x->ob);
}
