// The box class "snapshotlistview": the list of the snapshots of its
// reference object in each patcher view that shows it. Commands that need
// the sidebar go to the owner; moves, renames and embedding from the list
// go straight to the reference object.
#include <sys/stat.h>

#include <cstddef>
#include <cstring>

#include "patcherframe/SnapshotListViewComponent.h"
#include "patcherframe/snapshots_internal.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jmenu.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/path.h"

namespace zel::patcherframe {
namespace {

// Implements a patcher box that draws through a component made for a patcher view. The box struct
// holds the state, and attributes open it to the component's side and to the sidebar; the setters
// for the reference object and the renamed row store their value and then refresh the component.
// List commands pass through relay to the owner, whose handlers read the selection back through
// the selectedsnapshot attribute. The box exists before a view shows it, so the helpers that draw
// accept a null component.
t_class *g_class = nullptr;
SnapshotMenuPopup g_popup = nullptr;

using zel::asMethod;

void redrawComponent(t_snapshotlistview *x) {
  if (x->component) x->component->repaint();
}

void refresh(t_snapshotlistview *x) {
  if (x->component) x->component->refresh();
}

void *listviewNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_snapshotlistview *>(object_alloc(g_class));
  if (!x) return nullptr;
  // The fields get their defaults before the dictionary is processed, since that step can run the
  // setters below. Those call refresh, which reads x->component, so the pointer must be null by
  // then. In the four row fields -1 means no row.
  x->fontname = ps_;
  x->scrollpos = 0;
  x->owner = nullptr;
  x->refobject = nullptr;
  x->focused = 0;
  x->rowtoedit = x->draggedrow = x->insertionindex = x->lastselectedrow = -1;
  x->component = nullptr;
  if (jbox_new(&x->box.ob, 67, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

void listviewFree(t_snapshotlistview *x) { jbox_free(&x->box.ob); }

// Offers a new component to the view, then asks the view which component it holds for this box.
// That answer alone tells whether the offer was taken: if it was, the view owns the component and
// x->component may point to it; if not, it is still ours to delete.
void newpatcherview(t_snapshotlistview *x, t_object *view) {
  auto *c = new SnapshotListViewComponent(x, view);
  c->setVisible(true);
  object_method(view, ps_setcontainedcomponent, &x->box.ob, c);
  juce::Component *held = nullptr;
  object_method(view, ps_getcontainedcomponent, &x->box.ob, &held);
  if (held != c) {  // the view has no place for it
    delete c;
    return;
  }
  x->component = c;
  c->refresh();
}

void nothing(t_snapshotlistview *, t_object *) {}

// Sends the owner a message without arguments and repaints, or does nothing when there is no
// owner. The names passed in are those the sidebar registers, which differ from the box's own:
// "renameselectedsnapshot" here goes out as "snapshotwindoweditsnapshot". A name changed on one
// side must be changed on the other.
void relay(t_snapshotlistview *x, const char *message) {
  if (!x->owner) return;
  // The sidebar's commands take the typed form of every command.
  t_atom result;
  atom_setlong(&result, 0);
  object_method_typed(x->owner, gensym(message), 0, nullptr, &result);
  redrawComponent(x);
}

void doubleclicked(t_snapshotlistview *x) { relay(x, "doubleclicked"); }
void deleteselected(t_snapshotlistview *x) { relay(x, "deleteselectedsnapshot"); }
void snapshotselected(t_snapshotlistview *x) { relay(x, "snapshotwindowsnapshot"); }
void addsnapshot(t_snapshotlistview *x) { relay(x, "snapshotwindowaddsnapshot"); }
void renameselected(t_snapshotlistview *x) { relay(x, "snapshotwindoweditsnapshot"); }
void toggleembed(t_snapshotlistview *x) { relay(x, "snapshotwindowtoggleembedsnapshot"); }

void focusgained(t_snapshotlistview *x, t_object *) {
  x->focused = 1;
  jbox_redraw(&x->box.ob);
  redrawComponent(x);
}
void focuslost(t_snapshotlistview *x, t_object *) {
  x->focused = 0;
  jbox_redraw(&x->box.ob);
  redrawComponent(x);
}

t_zel_err notify(t_snapshotlistview *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (sender == x->refobject && (msg == ps_free || msg == ps_willfree)) {
    // Cleared before the refresh, so that the component finds no object instead of one that is
    // being freed.
    x->refobject = nullptr;
    refresh(x);
  }
  if (sender == x->owner && (msg == ps_free || msg == ps_willfree)) x->owner = nullptr;
  // The box's own handling still sees every notification, including the two dealt with above.
  return jbox_notify(&x->box.ob, s, msg, sender, data);
}

// ---- attributes

t_zel_err oneLong(long *ac, t_atom **av, t_atom_long v) {
  char alloc = 0;
  if (atom_alloc(ac, av, &alloc) != KERR_NONE) return KERR_GENERIC;
  atom_setlong(*av, v);
  *ac = 1;
  return KERR_NONE;
}

// Turns the selected list row into a snapshot index. The answer is -1 when there is no component,
// no selected row, a header row or a row outside a section, which lets callers test for a
// selection with index >= 0.
t_zel_err selectedGet(t_snapshotlistview *x, t_object *, long *ac, t_atom **av) {
  t_atom_long index = -1;
  if (x->component) {
    SnapshotListBox &list = x->component->getListBox();
    const int row = list.getSelectedRow();
    if (row >= 0) {
      void *s = nullptr;
      int r = -1;
      bool header = false;
      list.rowToSectionAndRow(row, &s, r, header);
      index = s && !header ? r : -1;
    }
  }
  return oneLong(ac, av, index);
}

t_zel_err selectedSet(t_snapshotlistview *x, t_object *, long ac, t_atom *av) {
  if (!ac || !av || !x->component) return KERR_NONE;
  SnapshotListBox &list = x->component->getListBox();
  // After an add, the sidebar selects the new snapshot straight away. The list box has to learn of
  // the new row first, or the selection could fall past its last known row.
  list.updateContent();  // the rows of the list as it is now
  const t_atom_long v = atom_getlong(av);
  if (v < 0) {
    list.deselectAllRows();
  } else {
    // The rows start one below the snapshot indexes: index 0 is row 1 and index 2 is row 3. The
    // two flags let the list scroll to the row and drop the earlier selection.
    list.selectRow((int)v + 1, false, true);
  }
  list.fixSelection();
  x->component->repaint();
  return KERR_NONE;
}

t_zel_err refobjectSet(t_snapshotlistview *x, t_object *, long ac, t_atom *av) {
  t_object *o = ac && av ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
  // A rename in place belongs to the object it began with.
  if (o != x->refobject) x->rowtoedit = -1;
  x->refobject = o;
  // Runs even when the object is the same one. The sidebar sets refobject again after a change to
  // the snapshot list, and this call is what makes the list show it.
  refresh(x);
  return KERR_NONE;
}

t_zel_err rowtoeditSet(t_snapshotlistview *x, t_object *, long ac, t_atom *av) {
  // A missing value counts as -1, which means that no row is being renamed.
  x->rowtoedit = ac && av ? atom_getlong(av) : -1;
  refresh(x);
  return KERR_NONE;
}

// An attribute with neither accessor is read and written directly at its offset, so the type name
// has to match the field: "float64" for the double scrollpos, "char" for focused. selectedsnapshot
// has no field; it supplies both accessors and its offset of 0 goes unused.
void addAttr(t_class *c, const char *name, const char *type, method getter, method setter, size_t offset) {
  class_addattr(c, attr_offset_new(name, gensym(type), 0, getter, setter, (long)offset));
}

}  // namespace

void snapshotSendLong(t_object *o, const char *message, t_atom_long value) {
  if (!o) return;
  t_atom a;
  atom_setlong(&a, value);
  object_method_typed(o, gensym(message), 1, &a, nullptr);
}

// Gets the file name and folder from the object, where an answer of 0 means success, and builds
// the full path only to check with stat that the file exists. Any failure on the way ends the call
// silently.
void snapshotReveal(t_object *o, t_atom_long index) {
  if (!o) return;
  char name[MAX_PATH_CHARS] = "";
  short path = 0;
  if ((t_atom_long)(intptr_t)object_method(o, ps_getfileinfo, (void *)(intptr_t)index, name, &path) != 0) return;
  // The name was written by another object, so the terminator is put in before the text is read.
  name[sizeof name - 1] = 0;
  char full[MAX_PATH_CHARS] = "", native[MAX_PATH_CHARS] = "";
  struct stat st;
  if (!name[0] || path_topathname(path, name, full) != 0) return;
  if (path_nameconform(full, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0 || stat(native, &st) != 0) return;
  auto *workspace = static_cast<t_object *>(object_new(ps_nobox, ps_workspace));
  if (!workspace) return;
  object_method(workspace, ps_revealinfinder, (void *)(intptr_t)path, name);
  freeobject(workspace);
}

SnapshotMenuPopup snapshots_menupopup() { return g_popup ? g_popup : jmenu_proxy_popup; }
void snapshots_setmenupopup(SnapshotMenuPopup popup) { g_popup = popup; }

}  // namespace zel::patcherframe

using namespace zel::patcherframe;

void snapshotlistview_initclass(void) {
  // This function runs from the editor's start-up and again from snapshotwindow_initclass, so a
  // repeated call must not register the class twice.
  if (g_class) return;
  t_class *c = class_new("snapshotlistview", asMethod(listviewNew), asMethod(listviewFree), sizeof(t_snapshotlistview),
                         nullptr, atomtype_gimme, 0);
  if (!c) return;
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(notify, "notify");
  cant(newpatcherview, "newpatcherview");
  cant(nothing, "freepatcherview");
  cant(nothing, "patcherview_vis");
  cant(nothing, "patcherview_invis");
  cant(focusgained, "focusgained");
  cant(focuslost, "focuslost");
  class_addmethod(c, asMethod(doubleclicked), "doubleclicked", 0);
  class_addmethod(c, asMethod(deleteselected), "deleteselectedsnapshot", 0);
  class_addmethod(c, asMethod(snapshotselected), "snapshotselected", 0);
  class_addmethod(c, asMethod(addsnapshot), "addsnapshot", 0);
  class_addmethod(c, asMethod(renameselected), "renameselectedsnapshot", 0);
  class_addmethod(c, asMethod(toggleembed), "toggleembedsnapshot", 0);
  addAttr(c, "fontname", "symbol", nullptr, nullptr, offsetof(t_snapshotlistview, fontname));
  addAttr(c, "scrollpos", "float64", nullptr, nullptr, offsetof(t_snapshotlistview, scrollpos));
  addAttr(c, "owner", "object", nullptr, nullptr, offsetof(t_snapshotlistview, owner));
  addAttr(c, "refobject", "object", nullptr, asMethod(refobjectSet), offsetof(t_snapshotlistview, refobject));
  addAttr(c, "focused", "char", nullptr, nullptr, offsetof(t_snapshotlistview, focused));
  addAttr(c, "selectedsnapshot", "long", asMethod(selectedGet), asMethod(selectedSet), 0);
  addAttr(c, "rowtoedit", "long", nullptr, asMethod(rowtoeditSet), offsetof(t_snapshotlistview, rowtoedit));
  addAttr(c, "draggedrow", "long", nullptr, nullptr, offsetof(t_snapshotlistview, draggedrow));
  addAttr(c, "insertionindex", "long", nullptr, nullptr, offsetof(t_snapshotlistview, insertionindex));
  addAttr(c, "lastselectedrow", "long", nullptr, nullptr, offsetof(t_snapshotlistview, lastselectedrow));
  class_attr_addattr_parse(c, "patching_rect", "default", ps_atom, 0, "0 0 100 100");
  class_register(ps_box, c);
  g_class = c;
}
