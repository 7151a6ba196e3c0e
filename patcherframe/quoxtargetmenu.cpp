// The class "quoxtargetmenu": the code-export target menu control. The
// code-export patcher (the class "quoxpatcher") lies outside the program:
// the menu relies only on its "remotemenu", "synced_remote_index" and
// "quoxremote" messages, its "remotetarget" attribute and its "remotelist"
// notification.
#include "patcherframe/ToolbarQUOXTargetMenuComponent.h"
#include "patcherframe/toolbarcontrol.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/atom.h"
#include "zel/symbol.h"

using namespace zel::patcherframe::controls;

namespace {

// Keeps a toolbar menu in step with the patcher that owns the current patcher view. The control
// attaches to the application, to that view and, when its class is quoxpatcher, to the view's
// owner. Their notifications arrive in quoxtargetmenu_notify, which moves these links, drops the
// cached list of remotes or shows the synced remote. The menulist, synced_remote_index and setitem
// messages look the owner up through the view at each call instead of using the attached pointer.
t_class *g_class = nullptr;

ToolbarQUOXTargetMenuComponent *componentOf(t_quoxtargetmenu *x) {
  return dynamic_cast<ToolbarQUOXTargetMenuComponent *>(x->base.component);
}

t_object *ownerOf(t_object *view) { return view ? static_cast<t_object *>(object_attr_getobj(view, ps_owner)) : nullptr; }

// Moves the attachment from the old owner to the view's present one. The field is cleared before
// the new attach, so it ends up set only for an owner of class quoxpatcher whose attach succeeded;
// otherwise it stays null and list or target changes are ignored.
void keepOwner(t_quoxtargetmenu *x) {
  t_object *owner = ownerOf(x->view);
  if (owner == x->quoxpatcher) return;
  toolbarcontrol_detach(&x->base.ob, x->quoxpatcher);
  x->quoxpatcher = nullptr;
  if (owner && object_classname(owner) == ps_quoxpatcher && toolbarcontrol_attach(&x->base.ob, owner))
    x->quoxpatcher = owner;
}

void follow(t_quoxtargetmenu *x, t_object *view) {
  if (view == x->view) return;
  toolbarcontrol_detach(&x->base.ob, x->view);
  // A view that cannot be attached is not kept. keepOwner must come after this line because it
  // reads the owner from x->view; run earlier, it would look at the view being left.
  x->view = view && toolbarcontrol_attach(&x->base.ob, view) ? view : nullptr;
  keepOwner(x);
}

void dropList(t_quoxtargetmenu *x) {
  if (x->remotes) object_free(x->remotes);
  // The null is what makes the next menulist call ask the owner for a fresh list.
  x->remotes = nullptr;
}

void *quoxtargetmenu_new(void *item, void *definition) {
  t_object *ob = toolbarcontrol_alloc(g_class, item, definition);
  if (!ob) return nullptr;
  auto *x = reinterpret_cast<t_quoxtargetmenu *>(ob);
  follow(x, toolbarcontrol_currentview(x->base.item));
  toolbarcontrol_attach(ob, toolbarcontrol_application());
  return x;
}

void quoxtargetmenu_free(t_quoxtargetmenu *x) {
  toolbarcontrol_detach(&x->base.ob, x->quoxpatcher);
  toolbarcontrol_detach(&x->base.ob, x->view);
  toolbarcontrol_detach(&x->base.ob, toolbarcontrol_application());
  x->quoxpatcher = x->view = nullptr;
  dropList(x);
}

void quoxtargetmenu_createcomponent(t_quoxtargetmenu *x, juce::Component **out) {
  toolbarcontrol_handover(&x->base,
                          new ToolbarQUOXTargetMenuComponent(x->base.item, &x->base.ob, x->base.definition), out);
}

// Fills the cache on the first call and hands out the same pointer until dropList clears it. The
// control keeps ownership, so the caller must not free the list. Without a view or an owner the
// answer is null.
void quoxtargetmenu_menulist(t_quoxtargetmenu *x, t_linklist **out) {
  if (!x->remotes)
    if (t_object *owner = ownerOf(x->view)) object_method(owner, ps_remotemenu, &x->remotes);
  if (out) *out = x->remotes;
}

void quoxtargetmenu_synced_remote_index(t_quoxtargetmenu *x, t_atom *out) {
  if (!out) return;
  // -1 means no synced remote and is the answer when there is no owner to overwrite it.
  atom_setlong(out, -1);
  if (t_object *owner = ownerOf(x->view)) object_method(owner, ps_synced_remote_index, out);
}

// n is a menu position; the item there carries its remote's list position.
void quoxtargetmenu_setitem(t_quoxtargetmenu *x, t_atom_long n) {
  ToolbarQUOXTargetMenuComponent *c = componentOf(x);
  // The fixed entries at the top stand for no remote: with 2 fixed ones among 5 items, positions 2
  // to 4 pass.
  if (!c || n < c->getFixedCount() || n >= (t_atom_long)c->getItems().size() || !x->remotes) return;
  const MenuItem &item = c->getItems()[(size_t)n];
  if (item.separator) return;
  const long index = (long)item.value;
  auto *d = static_cast<t_dictionary *>(linklist_getindex(x->remotes, index));
  t_symbol *id = nullptr;
  if (!d || dictionary_getsym(d, ps_id, &id) != KERR_NONE || !id) return;
  if (t_object *owner = ownerOf(x->view)) object_method(owner, ps_quoxremote, (void *)(t_atom_long)index, id);
}

void showSynced(t_quoxtargetmenu *x) {
  t_atom k;
  quoxtargetmenu_synced_remote_index(x, &k);
  // A negative index leaves the menu's selection as it is.
  if (atom_getlong(&k) >= 0)
    if (ToolbarQUOXTargetMenuComponent *c = componentOf(x)) c->selectRemote((long)atom_getlong(&k));
}

t_zel_err quoxtargetmenu_notify(t_quoxtargetmenu *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == ps_free || msg == ps_willfree) {
    if (sender && sender == x->quoxpatcher) x->quoxpatcher = nullptr;
    if (sender && sender == x->view) x->view = nullptr;
    return KERR_NONE;
  }
  if (msg == ps_remotelist && sender && sender == x->quoxpatcher) {
    // The list has to go before the rebuild; a menulist call made during the rebuild would
    // otherwise be answered with the old remotes.
    dropList(x);
    if (ToolbarQUOXTargetMenuComponent *c = componentOf(x)) c->rebuild();
    return KERR_NONE;
  }
  if (msg != ps_attr_modified) return KERR_NONE;
  t_symbol *name = toolbarcontrol_attrname(data);
  t_object *app = toolbarcontrol_application();
  if (name == ps_remotetarget && sender && sender == x->quoxpatcher) {
    showSynced(x);
  } else if (name == ps_owner && sender && sender == x->view) {
    keepOwner(x);
  } else if (name == ps_activewindow && app && sender == app && object_attr_getobj(app, ps_activewindow)) {
    // Reached only while a window is active; when the last one goes, the menu stays with the view
    // it has.
    follow(x, toolbarcontrol_currentview(x->base.item));
  }
  return KERR_NONE;
}

}  // namespace

void quoxtargetmenu_initclass(void) {
  if (g_class) return;
  t_class *c = toolbarcontrol_class_new("quoxtargetmenu", sizeof(t_quoxtargetmenu),
                                        zel::asMethod(quoxtargetmenu_new), zel::asMethod(quoxtargetmenu_free));
  class_addmethod(c, zel::asMethod(quoxtargetmenu_notify), "notify", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(quoxtargetmenu_createcomponent), "createcomponent", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(quoxtargetmenu_menulist), "menulist", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(quoxtargetmenu_synced_remote_index), "synced_remote_index", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(quoxtargetmenu_setitem), "setitem", atomtype_cant, 0);
  toolbarcontrol_register(c);
  g_class = c;
}
