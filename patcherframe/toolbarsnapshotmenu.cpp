// The box class "toolbarsnapshotmenu": pops up the snapshots of its
// "snapshotobject"; a choice restores that snapshot, "New..." appends one
// named by the object.
#include <cstddef>

#include "patcherframe/ToolbarSnapshotMenuComponent.h"
#include "patcherframe/snapshots_internal.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/external.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"

using namespace zel::patcherframe;

namespace {

// Keeps a toolbar menu in step with the snapshots of one object. The box stays attached to that
// object and to the view showing it, and notify turns their messages into a refill or a dropped
// pointer. fill rebuilds the item list from the object's answers, each item carrying its snapshot
// index as value. A click runs through the component's itemSelected to the box's itemselected,
// which restores that index or adds a snapshot. The object and the component may arrive in either
// order, so both snapshotobjectSet and newpatcherview call fill.
struct t_toolbarsnapshotmenu {
  t_jbox box;
  ToolbarSnapshotMenuComponent *component;  // the latest view's; the view owns it
  t_object *view;
  char visible;
  t_object *snapshotobject;
};

t_class *g_class = nullptr;

using zel::asMethod;

// Asks the object to update its file snapshots even when no component exists yet; the list itself
// is rebuilt only with a component. At most maximumItems snapshots are listed.
void fill(t_toolbarsnapshotmenu *x) {
  t_object *o = x->snapshotobject;
  if (!o) return;
  object_method(o, ps_updatefilesnapshots);
  ToolbarSnapshotMenuComponent *c = x->component;
  if (!c) return;
  const t_atom_long n = snapshotAsk(o, "getnumsnapshots");
  const t_atom_long current = snapshotAsk(o, "getcurrentsnapshot");
  c->removeAllItems();
  c->setSelectedIndex(-1);
  for (t_atom_long i = 0; i < n && i < ToolbarSnapshotMenuComponent::maximumItems; ++i) {
    t_symbol *name = snapshotName(o, i);
    c->addItem(name ? juce::String::fromUTF8(name->s_name) : juce::String(), (double)i);
  }
  const auto &items = c->getItems();
  // Matches by value, and "New..." is not in the list yet, so it can't be taken for the current
  // snapshot. With 3 snapshots and current 1 the values are 0, 1, 2 and index 1 is selected; a
  // current of -1 matches none and the selection stays at -1.
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].value == (double)current) {
      c->setSelectedIndex((int64_t)i);
      break;
    }
  c->repaint();
  c->addItem(juce::String::fromUTF8(str_tr("New...")), ToolbarSnapshotMenuComponent::newValue);
}

void *menuNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_toolbarsnapshotmenu *>(object_alloc(g_class));
  if (!x) return nullptr;
  // Set before attr_dictionary_process, whose setters test these pointers; visible stays 1 unless
  // the dictionary says otherwise.
  x->component = nullptr;
  x->view = nullptr;
  x->visible = 1;
  x->snapshotobject = nullptr;
  if (jbox_new(&x->box.ob, 67, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

void menuFree(t_toolbarsnapshotmenu *x) {
  if (x->view) object_detach_byptr(x, x->view);
  if (x->snapshotobject) object_detach_byptr(x, x->snapshotobject);
  x->view = x->snapshotobject = nullptr;
  if (x->component) x->component = nullptr;
  jbox_free(&x->box.ob);
}

void vis(t_toolbarsnapshotmenu *x, t_object *view) {
  if (!view || view == x->view) return;
  if (x->view) object_detach_byptr(x, x->view);
  // The view is kept only if the attach succeeded, so a later detach always has an attachment to
  // undo.
  x->view = object_attach_byptr_register(x, view, ps_nobox) == KERR_NONE ? view : nullptr;
}

void invis(t_toolbarsnapshotmenu *x, t_object *view) {
  if (!view || view != x->view) return;
  object_detach_byptr(x, view);
  x->view = nullptr;
}

void newpatcherview(t_toolbarsnapshotmenu *x, t_object *view) {
  auto *c = new ToolbarSnapshotMenuComponent(&x->box.ob, view);
  c->setAlwaysOnTop(true);
  // visibleSet may have run while no component existed, as during menuNew, so the stored state is
  // applied here.
  c->setVisible(x->visible != 0);
  object_method(view, ps_setcontainedcomponent, &x->box.ob, c);
  juce::Component *held = nullptr;
  object_method(view, ps_getcontainedcomponent, &x->box.ob, &held);
  // Asking the view what it now holds tells whether it took the component. If not, ownership is
  // still here and it must be deleted, and x->component keeps its former value.
  if (held != c) {
    delete c;
    return;
  }
  x->component = c;
  fill(x);
}

// The component belongs to the view and clears x->component in its own destructor, so nothing is
// left to do here.
void nothing(t_toolbarsnapshotmenu *, t_object *) {}

void itemselected(t_toolbarsnapshotmenu *x, t_atom_long value) {
  t_object *o = x->snapshotobject;
  if (!o) return;
  // The new snapshot goes in at index n, one past the last: with 3 snapshots (0 to 2) it is sent
  // 3. The name is asked for before the edit context opens, and the context lasts until the end of
  // this branch, so it spans the add.
  if (value == (t_atom_long)ToolbarSnapshotMenuComponent::newValue) {
    const t_atom_long current = snapshotAsk(o, "getcurrentsnapshot");
    auto *name = static_cast<t_symbol *>(object_method(o, ps_proposename, (void *)(intptr_t)current));
    const t_atom_long n = snapshotAsk(o, "getnumsnapshots");
    SnapshotEditContext context(o);
    t_atom a[2];
    atom_setlong(a, n);
    atom_setsym(a + 1, name ? name : ps_);
    object_method_typed(o, ps_addsnapshot, 2, a, nullptr);
  } else if (value <= 9999) {
    snapshotSendLong(o, "restore", value);
  }
}

t_zel_err notify(t_toolbarsnapshotmenu *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (sender && sender == x->snapshotobject) {
    if (msg == ps_snapshotlistchanged && x->component && x->view) fill(x);
    // Clearing the pointer makes a second message of the pair fail the sender test above, so the
    // detach happens once.
    if (msg == ps_free || msg == ps_willfree) {
      object_detach_byptr(x, x->snapshotobject);
      x->snapshotobject = nullptr;
    }
  }
  if (sender && sender == x->view && (msg == ps_free || msg == ps_willfree)) {
    object_detach_byptr(x, x->view);
    x->view = nullptr;
  }
  // Reached for every message, including those handled above, so that the box's base handling
  // still sees them.
  return jbox_notify(&x->box.ob, s, msg, sender, data);
}

t_zel_err visibleSet(t_toolbarsnapshotmenu *x, t_object *, long ac, t_atom *av) {
  x->visible = ac && av && atom_getlong(av) ? 1 : 0;
  if (x->component && x->view) x->component->setVisible(x->visible != 0);
  return KERR_NONE;
}

// Lets go of the old object before attaching the new one; a null object or a failed attach leaves
// none set. During menuNew there is no component, so fill lists nothing and newpatcherview fills
// the menu later.
t_zel_err snapshotobjectSet(t_toolbarsnapshotmenu *x, t_object *, long ac, t_atom *av) {
  t_object *o = ac && av ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
  if (x->snapshotobject) object_detach_byptr(x, x->snapshotobject);
  x->snapshotobject = nullptr;
  if (o && object_attach_byptr_register(x, o, ps_box) == KERR_NONE) x->snapshotobject = o;
  if (x->snapshotobject) fill(x);
  return KERR_NONE;
}

}  // namespace

ToolbarSnapshotMenuComponent::ToolbarSnapshotMenuComponent(t_object *b, t_object *view)
    : BasicMenu(this, b, view), box(b) {
  textHeight = menuFont().getHeight();
  setInterceptsMouseClicks(true, false);
}

ToolbarSnapshotMenuComponent::~ToolbarSnapshotMenuComponent() {
  auto *x = reinterpret_cast<t_toolbarsnapshotmenu *>(box);
  // A component that the view refused, or one replaced by a later view's, must not clear the
  // pointer to the one in use.
  if (x && x->component == this) x->component = nullptr;
}

void ToolbarSnapshotMenuComponent::mouseDown(const juce::MouseEvent &e) { mouseDownMenu(e); }

void ToolbarSnapshotMenuComponent::itemSelected() {
  const MenuItem *item = getSelectedItem();
  object_method(box, ps_itemselected, (void *)(intptr_t)(item ? (t_atom_long)item->value : 0));
}

void toolbarsnapshotmenu_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("toolbarsnapshotmenu", asMethod(menuNew), asMethod(menuFree), sizeof(t_toolbarsnapshotmenu),
                         nullptr, atomtype_gimme, 0);
  if (!c) return;
  // menuNew reads its attributes from a dictionary argument and gives up without one.
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(notify, "notify");
  cant(vis, "patcherview_vis");
  cant(invis, "patcherview_invis");
  cant(newpatcherview, "newpatcherview");
  cant(nothing, "freepatcherview");
  cant(itemselected, "itemselected");
  class_addattr(c, attr_offset_new("visible", ps_char, 0, nullptr, asMethod(visibleSet),
                                   (long)offsetof(t_toolbarsnapshotmenu, visible)));
  class_addattr(c, attr_offset_new("snapshotobject", ps_object, 0, nullptr, asMethod(snapshotobjectSet),
                                   (long)offsetof(t_toolbarsnapshotmenu, snapshotobject)));
  class_attr_addattr_parse(c, "patching_rect", "default", ps_atom, 0, "0. 0. 200. 200.");
  class_register(ps_box, c);
  g_class = c;
}
