// The console's calls on its patcher view and the view's window (see
// consoleview.h).

#include "tools/console/consoleview.h"

#include "tools/console/postrow.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace zel::console::view {

namespace {

// Tests for the method before a message is sent, so a null or dead object, or one without that
// method, counts as a plain no.
bool answers(t_object *x, const char *message) { return valid(x) && zgetfn(x, gensym(message)); }

// The method hands its component back through the address passed to it; without the method c stays
// null.
juce::Component *componentFrom(t_object *x, const char *message) {
  juce::Component *c = nullptr;
  if (answers(x, message)) object_method(x, gensym(message), &c);
  return c;
}

}  // namespace

// Null comes back before anything is made when the patcher is not a living object or the view
// class is not registered.
t_object *make(t_object *patcher, bool sidebar) {
  if (!valid(patcher) || !class_findbyname(ps_nobox, ps_patcherview)) return nullptr;
  t_atom a[2];
  atom_setobj(a, patcher);
  // Both atoms are filled either way; the count passed below (2 for a sidebar, else 1) decides
  // whether the second one is seen.
  atom_setsym(a + 1, ps_);
  return static_cast<t_object *>(object_new_typed(ps_nobox, ps_patcherview, sidebar ? 2 : 1, a));
}

void setowner(t_object *view, t_object *owner) {
  if (valid(view)) object_attr_setobj(view, ps_owner, owner);
}

t_object *owner(t_object *view) {
  return valid(view) ? static_cast<t_object *>(object_attr_getobj(view, ps_owner)) : nullptr;
}

// Takes ownership of a component that is not null: when this returns, either the view holds it or
// it has been deleted, so the caller must not delete it.
void setcontainedcomponent(t_object *view, t_object *box, juce::Component *component) {
  if (!component) return;
  if (answers(view, "setcontainedcomponent")) {
    object_method(view, ps_setcontainedcomponent, box, component);
    // The view is asked what it now holds, since it may know the message and still have no place
    // for this box.
    juce::Component *held = nullptr;
    if (answers(view, "getcontainedcomponent")) object_method(view, ps_getcontainedcomponent, box, &held);
    if (held == component) return;
  }
  // Nobody took it: it would leak, and the box would draw through a
  // component no view holds.
  delete component;
  // Sent after the delete, so the box's handler must not use the component any more.
  if (valid(box) && zgetfn(box, ps_freepatcherview)) object_method(box, ps_freepatcherview, view);
}

void show(t_object *view) {
  if (answers(view, "vis")) object_method(view, ps_vis);
}

t_object *window(t_object *view) {
  t_object *w = answers(view, "getwind") ? static_cast<t_object *>(object_method(view, ps_getwind)) : nullptr;
  // A view without a window of its own answers itself.
  return w == view ? nullptr : w;
}

// A view without a window of its own gives null here too, since componentFrom accepts a null
// object.
juce::Component *windowcomponent(t_object *view) { return componentFrom(window(view), "getcomponent"); }

// True only when all four numbers were read; on false the caller should not use out.
bool rect(t_object *view, double out[4]) {
  return valid(view) && object_attr_getdouble_array(view, ps_rect, 4, out) == 4;
}

// The answer comes back as a pointer-sized value, where anything but null means yes.
bool hasfocus(t_object *view) { return answers(view, "hasfocus") && object_method(view, ps_hasfocus) != nullptr; }

t_object *patcher(t_object *view) {
  return valid(view) ? static_cast<t_object *>(object_attr_getobj(view, ps_patcher)) : nullptr;
}

juce::Component *component(t_object *view) { return componentFrom(view, "getcomponent"); }

juce::Component *canvas(t_object *view) { return componentFrom(view, "patchercomponent"); }

}  // namespace zel::console::view
