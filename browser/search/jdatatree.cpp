// See jdatatree.h.
#include "browser/search/jdatatree.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "dataview/DataTableComponent.h"
#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_bulk.h"

namespace zel::search {
namespace {

// Shows trees of named items as JUCE tree views inside patcher views. A model sits between its
// owner box and the components: jdatatree_patchervis makes a component for a view and gives it the
// root item. Each item object is paired with a tree-view item, and itemFree makes sure that the
// end of one also ends the other. Two boxes share templates for setup, teardown and root
// visibility; one lets callers add and select items, the other fills its tree from the default
// folder. Boxes and model hold borrowed root pointers, so a root's end has to reach them through
// detaching, notification or comparison.
struct t_jdatatreeitem {
  t_object ob;
  t_symbol *name;
  // The creator's pointer, which itemFree leaves alone; the test box keeps a FolderRecord here and
  // frees it when the item goes.
  void *assoc;
  DataTreeItemComponent *view;  // null once it is gone
};

// The C++ members are held by pointer because object_alloc hands out raw memory and runs no
// constructors; jdatatree_new creates them and treeFree deletes them.
struct t_jdatatree {
  t_object ob;
  t_object *owner;
  t_jdatatreeitem *root;
  juce::Component::SafePointer<DataTreeComponent> *component;  // the current view's
  std::vector<juce::Component::SafePointer<DataTreeComponent>> *shown;  // every view's
  char showroot;
  char defaultopen;
  char settingUp;  // the component opens and closes items of its own then
};

struct t_jdtquery {
  t_jbox box;
  void *outlet;
  t_jdatatree *model;
  // A borrowed copy of the model's root; queryAdd compares the two before using it.
  t_jdatatreeitem *root;
  // The patcher the box registered with, kept so that boxFree removes the listener from that same
  // one.
  t_object *listening;
};

// Allocated cleared; owned by the test box's items.
struct FolderRecord {
  short kind;  // 1 folder, 0 file
  short path;  // the folder itself, or the file's folder
  t_symbol *name;
};

struct t_jdatatreetest {
  t_jbox box;
  void *outlet;
  t_jdatatree *model;
  // Also the assoc of the root item once a view is shown. testNotify clears this field when that
  // item frees the record.
  FolderRecord *rootrecord;
  t_object *listening;
};

t_class *s_item = nullptr, *s_tree = nullptr, *s_query = nullptr, *s_test = nullptr;

t_symbol *sym(const char *s) { return gensym(s); }

// The cast holds because ob is the first member of the item.
t_jdatatreeitem *asItem(t_object *o) { return reinterpret_cast<t_jdatatreeitem *>(o); }
// Gives null for a null item, such as the parent of a root, and for tree-view items of another
// type.
t_jdatatreeitem *itemOf(juce::TreeViewItem *v) {
  auto *d = dynamic_cast<DataTreeItemComponent *>(v);
  return d ? asItem(d->getModelItem()) : nullptr;
}

// Null without a model, before the first view, or once the component has been deleted, when its
// SafePointer empties itself.
DataTreeComponent *componentOf(t_jdatatree *t) { return t && t->component ? t->component->getComponent() : nullptr; }

// ---- items

void itemFree(t_jdatatreeitem *x) {
  // The link is cleared before anything is deleted, so code reached during the deletion finds an
  // item without a view.
  DataTreeItemComponent *v = x->view;
  x->view = nullptr;
  // Deleting the tree-view item from the view frees us (and then finds us
  // forgotten); when we go first, our tree-view item goes with us.
  if (!v || v->getModelItem() != &x->ob) return;
  // Must come before the deletions below, or the tree-view item would try to free the model item
  // that is already being freed.
  v->forgetModelItem();
  // A sub-item belongs to its parent, so the parent removes and deletes it.
  if (juce::TreeViewItem *parent = v->getParentItem()) {
    parent->removeSubItem(v->getIndexInParent(), true);
    return;
  }
  // A root has no parent to remove it, and the tree view holds only a plain pointer to it. It is
  // taken off the view first, then deleted like an item that was never added.
  if (juce::TreeView *owner = v->getOwnerView(); owner && owner->getRootItem() == v) owner->setRootItem(nullptr);
  delete v;
}

void itemFreeCb(t_jdatatreeitem *x) { object_free(x); }

t_object *itemGetparent(t_jdatatreeitem *x) {
  // The parent is read from the tree view, not stored, so a root and an item not yet added both
  // give null.
  if (!x->view) return nullptr;
  t_jdatatreeitem *p = itemOf(x->view->getParentItem());
  return p ? &p->ob : nullptr;
}
t_symbol *itemGetname(t_jdatatreeitem *x) { return x->name; }
void *itemGetassoc(t_jdatatreeitem *x) { return x->assoc; }
void itemSetopen(t_jdatatreeitem *x, long open) {
  if (x->view) x->view->setOpen(open != 0);
}
void itemSelect(t_jdatatreeitem *x) {
  if (!x->view) return;
  // The second argument deselects the other items first, leaving this one as the sole selection.
  x->view->setSelected(true, true, juce::sendNotification);
  if (juce::TreeView *owner = x->view->getOwnerView()) owner->scrollToKeepItemVisible(x->view);
}

// ---- the model

void treeDetach(t_jdatatree *x) {
  // Only ends the attachment and forgets the root; the item itself is not freed.
  if (x->root) object_detach_byptr(x, x->root);
  x->root = nullptr;
}

void treeFree(t_jdatatree *x) {
  // Detaching first keeps the root's free notification, set off by the deletions below, from
  // coming back to this model.
  treeDetach(x);
  // Items still shown would call a box that is going: empty every view.
  if (x->shown)
    for (auto &p : *x->shown)
      if (DataTreeComponent *c = p.getComponent()) {
        // The component must lose its root pointer before the item is deleted. Deleting the root
        // takes its sub-items along, and with them their model items.
        juce::TreeViewItem *root = c->getRootItem();
        c->setRootItem(nullptr);
        delete root;
      }
  delete x->shown;
  x->shown = nullptr;
  delete x->component;
  x->component = nullptr;
}

void treeNotify(t_jdatatree *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  // Only the current root counts; word from a root that has since been replaced is ignored.
  if (msg == ps_free && sender && sender == x->root) treeDetach(x);
}

void applyFlags(t_jdatatree *x) {
  // With no component the flags simply wait in the model, and the next jdatatree_patchervis
  // applies them.
  if (DataTreeComponent *c = componentOf(x)) {
    c->setRootItemVisible(x->showroot != 0);
    c->setDefaultOpenness(x->defaultopen != 0);
  }
}

// ---- the boxes' shared parts

template <typename Box>
bool boxNew(Box *x, long argc, t_atom *argv) {
  if (jbox_new(&x->box.ob, 327, argc, argv) != KERR_NONE) return false;
  x->box.object = &x->box.ob;
  x->outlet = outlet_new(&x->box.ob, nullptr);
  x->model = reinterpret_cast<t_jdatatree *>(jdatatree_new(&x->box.ob));
  x->listening = jbox_get_patcher(&x->box.ob);
  if (x->listening) jpatcher_addboxlistener(x->listening, &x->box.ob);
  return true;
}

template <typename Box>
void boxFree(Box *x) {
  // Order matters: the listener goes first, then the model, whose items may still notify the box
  // while they are freed, and jbox_free last. The null tests also cover a box that boxNew did not
  // finish.
  if (x->listening) jpatcher_removeboxlistener(x->listening, &x->box.ob);
  x->listening = nullptr;
  if (x->model) object_free(x->model);
  x->model = nullptr;
  jbox_free(&x->box.ob);
}

template <typename Box>
void boxShowroot(Box *x, long on) {
  if (!x->model) return;
  // Stored as well as applied, so a view made later starts with the same setting.
  x->model->showroot = on != 0;
  // JUCE may close and reopen the root when its visibility changes; the flag keeps
  // queryOnopenclose from reporting that as the user's doing.
  x->model->settingUp = 1;
  if (DataTreeComponent *c = componentOf(x->model)) c->setRootItemVisible(on != 0);
  x->model->settingUp = 0;
}

template <typename Box>
void boxFreepatcherview(Box *x, t_object *) {
  if (!x->model) return;
  // Only lets go: neither the component nor its items are deleted here, and the emptied
  // SafePointer stays for the next view.
  treeDetach(x->model);
  if (x->model->component) *x->model->component = nullptr;
}

// ---- jdtquery

void *queryNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_jdtquery *>(object_alloc(s_query));
  if (!x) return nullptr;
  if (!boxNew(x, argc, argv)) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->root = nullptr;
  if (t_dictionary *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv))) attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

void queryFree(t_jdtquery *x) {
  x->root = nullptr;
  boxFree(x);
}

void queryNewpatcherview(t_jdtquery *x, t_object *view) {
  if (!x->model) return;
  // Each view starts from a fresh, empty root; earlier items are not carried over.
  x->root = asItem(jdatatreeitem_new(sym("root"), sym("xroot")));
  jdatatree_patchervis(&x->model->ob, view, &x->root->ob);
  // Sent once the root is in place, so a listener can call add in answer to fill the tree.
  object_notify(x, ps_vis, nullptr);
}

void queryFreepatcherview(t_jdtquery *x, t_object *view) {
  boxFreepatcherview(x, view);
  x->root = nullptr;
}

t_object *queryAdd(t_jdtquery *x, t_object *parent, t_symbol *name, void *data) {
  // The root goes with its view; the model forgot it then.
  if (x->root && x->model && x->model->root != x->root) x->root = nullptr;
  if (!x->root || !name) return nullptr;
  // A null parent means the top level, directly under the root.
  t_jdatatreeitem *under = parent ? asItem(parent) : x->root;
  if (!under->view) return nullptr;
  t_jdatatreeitem *item = asItem(jdatatreeitem_new(name, data));
  // The parent's tree-view item now owns the new one, so the pointer returned is borrowed and
  // lasts only as long as the item stays in the tree.
  under->view->addSubItem(item->view);
  return &item->ob;
}

juce::TreeViewItem *firstSelected(t_jdatatree *model) {
  DataTreeComponent *c = componentOf(model);
  return c && c->getNumSelectedItems() > 0 ? c->getSelectedItem(0) : nullptr;
}

t_object *queryGetselected(t_jdtquery *x) {
  t_jdatatreeitem *it = itemOf(firstSelected(x->model));
  return it ? &it->ob : nullptr;
}

void queryEnsurevisible(t_jdtquery *x) {
  if (juce::TreeViewItem *v = firstSelected(x->model))
    if (DataTreeComponent *c = componentOf(x->model)) c->scrollToKeepItemVisible(v);
}

template <typename Box>
void boxGetitemtext(Box *, t_object *item, const char **text) {
  // Points into the symbol's own string, so the caller must not free it; a missing item or name
  // gives an empty string.
  if (text) *text = item && asItem(item)->name ? asItem(item)->name->s_name : "";
}

long getdisclosurestyle(t_object *) { return 1; }

void queryOnselect(t_jdtquery *x, t_object *item, long flag) {
  // Deselecting is not passed on, so moving from one item to another sends one notification, for
  // the new item.
  if (flag) object_notify(x, ps_selected, item);
}

void queryOnopenclose(t_jdtquery *x, t_object *item, long flag) {
  // The tree view opens a hidden root of its own: no one opened it.
  if (!x->model || x->model->settingUp || (x->root && item == &x->root->ob && !x->model->showroot)) return;
  object_notify(x, flag ? sym("itemopened") : sym("itemclosed"), item);
}

// Serves as the boxes' paint method: the contained component draws the tree, leaving the box
// nothing to draw.
void nothing(t_object *) {}

// ---- jdatatreetest

FolderRecord *newRecord(short kind, short path, t_symbol *name) {
  auto *r = static_cast<FolderRecord *>(sysmem_newptrclear(sizeof(FolderRecord)));
  if (!r) return nullptr;
  r->kind = kind;
  r->path = path;
  r->name = name;
  return r;
}

void populate(t_jdatatreetest *x, t_jdatatreeitem *parent, short path, int depth) {
  // Fills parent with one folder's entries and calls itself for each sub-folder. A folder that
  // cannot be opened just stays empty.
  t_folderstate *folder = path_openfolder(path);
  if (!folder) return;
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(folder, &type, name, 0)) {
    // Leaves out hidden files along with the "." and ".." entries.
    if (name[0] == '.') continue;
    // Every entry starts as a file in the folder being read; the folder test below turns it into a
    // folder record.
    FolderRecord *r = newRecord(0, path, gensym(name));
    if (!r) continue;
    t_jdatatreeitem *item = asItem(jdatatreeitem_new(r->name, r));
    // The attachment brings the item's free message to testNotify, which is where the record is
    // released.
    object_attach_byptr_register(x, item, ps_nobox);
    if (type == zel::files::fourcc("fold")) {
      r->kind = 1;
      // A folder's own path id is found by building its full name and converting that back. Say
      // path is 5 and the sub-folder resolves to 9: the record gets 9 and that folder is walked.
      // If either call fails the record keeps 5, equal to path, and the folder is shown without
      // contents.
      char full[MAX_PATH_CHARS];
      char rest[MAX_FILENAME_CHARS];
      short own = 0;
      if (path_topathname(path, name, full) == 0 && path_frompathname(full, &own, rest) == 0) r->path = own;
      // A folder that links back up is not walked for ever.
      if (r->path != path && depth < 32) populate(x, item, r->path, depth + 1);
    }
    parent->view->addSubItem(item->view);
  }
  path_closefolder(folder);
}

void *testNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_jdatatreetest *>(object_alloc(s_test));
  if (!x) return nullptr;
  if (!boxNew(x, argc, argv)) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  const short home = path_getdefault();
  char name[MAX_FILENAME_CHARS] = {0};
  short parent = 0;
  path_getname(home, name, &parent);
  x->rootrecord = newRecord(1, home, gensym(name));
  if (t_dictionary *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv))) attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

void testFree(t_jdatatreetest *x) {
  // The items free their records as they go; a root record no item held
  // is ours.
  boxFree(x);
  if (x->rootrecord) sysmem_freeptr(x->rootrecord);
  x->rootrecord = nullptr;
}

void testNewpatcherview(t_jdatatreetest *x, t_object *view) {
  if (!x->model || !x->rootrecord) return;
  // The root item shares the box's rootrecord instead of getting a copy, so the record has two
  // holders until testNotify settles it.
  t_jdatatreeitem *root = asItem(jdatatreeitem_new(x->rootrecord->name, x->rootrecord));
  object_attach_byptr_register(x, root, ps_nobox);
  // The whole folder tree is read before the component exists, so a large default folder delays
  // the view.
  populate(x, root, x->rootrecord->path, 0);
  jdatatree_patchervis(&x->model->ob, view, &root->ob);
}

void testNotify(t_jdatatreetest *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  // Other objects can notify the box too; only an item being freed carries a FolderRecord in
  // assoc.
  if (msg != ps_free || !sender || object_classname(sender) != sym("jdatatreeitem")) return;
  t_jdatatreeitem *item = asItem(static_cast<t_object *>(sender));
  object_detach_byptr(x, item);
  auto *r = static_cast<FolderRecord *>(item->assoc);
  if (r) {
    // The box's pointer is cleared before the shared record is freed, or testFree would free it a
    // second time.
    if (r == x->rootrecord) x->rootrecord = nullptr;
    sysmem_freeptr(r);
  }
  // Keeps a later getassoc from returning the freed record.
  item->assoc = nullptr;
  object_post(&x->box.ob, "jdatatreetest: free called for %s", item->name ? item->name->s_name : "");
}

// Leaves the class unregistered, so the caller can add its methods before class_register.
t_class *boxClass(const char *name, method make, method destroy, long size) {
  t_class *c = class_new(name, make, destroy, size, nullptr, atomtype_gimme, 0);
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 8192);
  class_attr_addattr_parse(c, "patching_rect", "default", ps_atom, 0, "0. 0. 200. 200.");
  return c;
}

}  // namespace
}  // namespace zel::search

using namespace zel::search;
using zel::asMethod;

extern "C" {

t_object *jdatatreeitem_new(t_symbol *name, void *data) {
  if (!s_item) jdatatree_initclass();
  auto *x = static_cast<t_jdatatreeitem *>(object_alloc(s_item));
  if (!x) return nullptr;
  x->name = name ? name : ps_;
  x->assoc = data;
  // Item and tree-view item are made together and point at each other; itemFree relies on that
  // link.
  x->view = new DataTreeItemComponent(&x->ob, x->name, data);
  // Lines to sub-items only for an item that asks for them.
  x->view->setLinesDrawnForSubItems(zgetfn(&x->ob, sym("showitemlines")) &&
                                    object_method(&x->ob, sym("showitemlines")) != nullptr);
  return &x->ob;
}

t_object *jdatatree_new(t_object *owner) {
  if (!s_tree) jdatatree_initclass();
  auto *x = static_cast<t_jdatatree *>(object_alloc(s_tree));
  if (!x) return nullptr;
  x->owner = owner;
  x->root = nullptr;
  x->component = new juce::Component::SafePointer<DataTreeComponent>();
  x->shown = new std::vector<juce::Component::SafePointer<DataTreeComponent>>();
  x->showroot = 0;
  x->defaultopen = 0;
  x->settingUp = 0;
  return &x->ob;
}

void jdatatree_patchervis(t_object *tree, t_object *view, t_object *root) {
  auto *x = reinterpret_cast<t_jdatatree *>(tree);
  if (!x || !view) return;
  // Stays up until the root and the flags are set, since both steps can open items that nobody
  // clicked.
  x->settingUp = 1;
  // The component is handed to the view. The model keeps only SafePointers to it and does not
  // delete it.
  auto *c = new DataTreeComponent(tree, x->owner);
  c->setVisible(true);
  object_method(view, ps_setcontainedcomponent, x->owner, c);
  *x->component = c;
  // Views gone since are dropped from the list.
  auto &shown = *x->shown;
  // With three views shown and the first one closed, the list shrinks to two here before the new
  // component makes it three again.
  shown.erase(std::remove_if(shown.begin(), shown.end(), [](auto &p) { return p.getComponent() == nullptr; }),
              shown.end());
  shown.emplace_back(c);
  // The old root is let go before another takes its place, and also when root is null; otherwise
  // the model would stay attached to an item it no longer tracks.
  if (x->root && &x->root->ob != root) treeDetach(x);
  t_jdatatreeitem *r = root ? asItem(root) : nullptr;
  if (r && r->view) {
    c->setRootItem(r->view);
    // A root shown again in a further view is already attached, so it is not attached twice.
    if (x->root != r) object_attach_byptr_register(x, r, ps_nobox);
    x->root = r;
  } else {
    c->setRootItem(nullptr);
  }
  applyFlags(x);
  x->settingUp = 0;
}

void jdatatree_initclass(void) {
  // One test covers all four classes, since they are made together in this call; making an item or
  // a tree first also leads here.
  if (s_item) return;
  t_class *c = class_new("jdatatreeitem", nullptr, asMethod(itemFree), sizeof(t_jdatatreeitem), nullptr, 0);
  class_addmethod(c, asMethod(itemFreeCb), "free_cb", atomtype_cant, 0);
  class_addmethod(c, asMethod(itemGetparent), "getparent", atomtype_cant, 0);
  class_addmethod(c, asMethod(itemGetname), "getname", atomtype_cant, 0);
  class_addmethod(c, asMethod(itemGetassoc), "getassoc", atomtype_cant, 0);
  class_addmethod(c, asMethod(itemSetopen), "setopen", atomtype_cant, 0);
  class_addmethod(c, asMethod(itemSelect), "select", atomtype_cant, 0);
  class_register(ps_nobox, c);
  s_item = c;

  c = class_new("jdatatree", nullptr, asMethod(treeFree), sizeof(t_jdatatree), nullptr, 0);
  class_addmethod(c, asMethod(treeNotify), "notify", atomtype_cant, 0);
  class_register(ps_nobox, c);
  s_tree = c;

  c = boxClass("jdtquery", asMethod(queryNew), asMethod(queryFree), sizeof(t_jdtquery));
  // Captures c by reference, so the same helper adds to jdtquery now and to jdatatreetest once c
  // is reassigned below.
  auto cant = [&c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  class_addmethod(c, asMethod(boxShowroot<t_jdtquery>), "showroot", atomtype_long, 0);
  cant(queryNewpatcherview, "newpatcherview");
  cant(queryFreepatcherview, "freepatcherview");
  cant(queryAdd, "add");
  cant(queryGetselected, "getselected");
  cant(queryEnsurevisible, "ensureselecteditemisvisible");
  cant(boxGetitemtext<t_jdtquery>, "getitemtext");
  cant(getdisclosurestyle, "getdisclosurestyle");
  cant(queryOnselect, "onselect");
  cant(queryOnopenclose, "onopenclose");
  cant(nothing, "paint");
  cant(jbox_notify, "notify");
  class_register(ps_box, c);
  s_query = c;

  c = boxClass("jdatatreetest", asMethod(testNew), asMethod(testFree), sizeof(t_jdatatreetest));
  class_addmethod(c, asMethod(boxShowroot<t_jdatatreetest>), "showroot", atomtype_long, 0);
  cant(testNewpatcherview, "newpatcherview");
  cant(boxFreepatcherview<t_jdatatreetest>, "freepatcherview");
  cant(boxGetitemtext<t_jdatatreetest>, "getitemtext");
  cant(getdisclosurestyle, "getdisclosurestyle");
  // Takes the place of the jbox_notify used for jdtquery, because this box must see its items
  // being freed to release their records.
  cant(testNotify, "notify");
  cant(nothing, "paint");
  class_register(ps_box, c);
  s_test = c;
}

}  // extern "C"
