// See dictview.h.
#include "dataview/dictview.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "dataview/flattreeview.h"
#include "dataview/uiboxes.h"
#include "uikit/rowpainters.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_color.h"
#include "zel/post.h"
#include "zel/defer.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/interface.h"
#include "zel/host/method.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_script.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/path.h"
#include "zel/patcherview.h"
#include "zel/style.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/value_registry.h"
#include "zel/zelstring.h"

namespace {

// Shows a registered dictionary as a tree in a patcher box, and provides a second object that
// opens a window holding such a box. A dictionary arrives by name or by pointer; both ways end in
// showByName, which swaps the retained reference, listens for changes and queues a rebuild. The
// rebuild makes each view's component look the name up again and fill its tree with rows that keep
// their own copies of the values. The name is shared between box and components under the box's
// lock. The window object gives its box a clone, so the two dictionaries change independently.
t_class *g_viewClass = nullptr;
t_class *g_windowClass = nullptr;
// The last rectangle reported by the view of a window object, shared by all of them. A width of 0
// means none has been stored yet, and createPatcher then falls back on its own default.
t_rect g_windowRect{0, 0, 0, 0};

using zel::asMethod;

bool isClass(t_object *o, const char *name) { return o && object_classname(o) == gensym(name); }

// If there is no system font symbol the name stays empty. The height is 13 in both weights, so a
// key and its bold value sit on one line.
juce::Font interfaceFont(bool bold) {
  t_symbol *f = systemfontsym();
  juce::Font font(f ? juce::String::fromUTF8(f->s_name) : juce::String(), 13.0f,
                  bold ? juce::Font::bold : juce::Font::plain);
  return font;
}

// The row fill: "bgcolor" on odd rows, "stripecolor" on even ones.
void paintBackground(juce::TreeViewItem &item, juce::Graphics &g, int left, int width, int height) {
  // Items hold no pointer to their component; they reach it as the direct parent of the tree view.
  // Putting another component between the two would make this cast fail and leave the rows
  // unpainted.
  juce::TreeView *tree = item.getOwnerView();
  auto *c = tree ? dynamic_cast<DictionaryViewComponent *>(tree->getParentComponent()) : nullptr;
  if (!c) return;
  g.setColour(c->boxColour(item.getRowNumberInTree() % 2 ? "bgcolor" : "stripecolor"));
  g.fillRect(left, 0, width, height);
}

// Finds the component the same way as paintBackground, with black for an item that is not in such
// a tree.
juce::Colour textColour(juce::TreeViewItem &item) {
  juce::TreeView *tree = item.getOwnerView();
  auto *c = tree ? dynamic_cast<DictionaryViewComponent *>(tree->getParentComponent()) : nullptr;
  return c ? c->boxColour("textcolor") : juce::Colours::black;
}

// ---- "dict.view" ----

void rebuildAll(t_dict_view *x) {
  // An entry can outlive its component, in which case the safe pointer reads as null and the view
  // is passed over.
  for (auto &entry : *x->components)
    if (DictionaryViewComponent *c = entry.second.getComponent()) c->regenerateTree();
}

void detachDictionary(t_dict_view *x) {
  if (x->attached) object_detach_byptr(x, x->attached);
  x->attached = nullptr;
}

// Looks the name up, makes that dictionary the box's own and queues a rebuild. A null name counts
// as the empty symbol. When the lookup fails the box keeps the dictionary, name and rows it had.
void showByName(t_dict_view *x, t_symbol *name) {
  if (!name) name = ps_;
  t_object *d = dictobj_findregistered_retain(name);
  if (!d) {
    object_error(&x->box.ob, "no dictionary named %s", name->s_name);
    return;
  }
  systhread_mutex_lock(x->lock);
  // The lookup gave one new reference, which x->dictionary takes over, and the old one is released
  // below. This balances even when both are the same dictionary, as on a bang or a change notice.
  t_object *old = x->dictionary;
  // The old dictionary stops notifying the box before it is let go.
  if (x->attached != d) {
    detachDictionary(x);
    // If attaching fails, attached stays null: the dictionary is still shown, but its changes do
    // not reach dictviewNotify as such.
    if (object_attach_byptr_register(x, d, ps_box) == KERR_NONE) x->attached = d;
  }
  x->dictionary = d;
  x->name = name;
  systhread_mutex_unlock(x->lock);
  // Released after unlocking, so whatever freeing a last reference sets off does not run while the
  // box is locked.
  if (old) dictobj_release(old);
  qelem_set(x->refresh);
}

void dictviewDictionary(t_dict_view *x, t_symbol *name) { showByName(x, name); }

// Shows the current name again. The lookup is repeated, so a dictionary registered under that name
// since the last time is picked up. The lock is dropped before the call because showByName takes
// it itself.
void dictviewBang(t_dict_view *x) {
  systhread_mutex_lock(x->lock);
  t_symbol *name = x->name;
  systhread_mutex_unlock(x->lock);
  showByName(x, name);
}

// Takes a dictionary by pointer, but goes on by name, since the components find it through the
// registry. One with no name, or with the empty one, is registered first; the null passed in
// leaves the choice of name to the registry. showByName takes its own reference, so the caller
// keeps the one it had.
void dictviewSetDictionary(t_dict_view *x, t_object *d) {
  if (!d) return;
  t_symbol *name = dictobj_namefromptr(d);
  if (!name || name == ps_) {
    name = nullptr;
    if (!dictobj_register(d, &name) || !name) return;
  }
  showByName(x, name);
}

// What an expand message asks for. Filled keys mean a search by name, in which level is ignored;
// empty keys mean opening by level, in which open and path are ignored.
struct ExpandRequest {
  int level = 0;
  juce::StringArray keys;
  bool open = true;
  bool path = false;
};

// Applies one expand message to the tree in every view of the box. With no argument the level
// stays 0, which closes all branches; a number opens down to that depth; a symbol names a branch.
void runExpand(t_dict_view *x, t_symbol *s, short argc, t_atom *argv) {
  if (!x->components) return;
  ExpandRequest r;
  if (s == ps_expandall) {
    // Opens every branch down to depth 10000, through the same code as a numbered level.
    r.level = 10000;
  } else if (argc > 0 && atom_gettype(argv) == atomtype_sym) {
    const juce::String text = juce::String::fromUTF8(atom_getsym(argv)->s_name);
    // Splits the text at each "::". "a::b" gives the keys a and b and is followed from the top
    // level down; plain "a" gives one key, which is looked for at every depth.
    r.path = text.contains("::");
    int from = 0;
    while (true) {
      const int at = text.indexOf(from, "::");
      if (at < 0) {
        r.keys.add(text.substring(from));
        break;
      }
      r.keys.add(text.substring(from, at));
      from = at + 2;
    }
    // A second argument of 0 closes the named branch; without one it is opened.
    r.open = argc > 1 ? atom_getlong(argv + 1) != 0 : true;
  } else if (argc > 0) {
    r.level = (int)atom_getlong(argv);
  }
  for (auto &entry : *x->components) {
    DictionaryViewComponent *c = entry.second.getComponent();
    if (!c) continue;
    if (r.keys.isEmpty())
      c->expandToLevel(r.level);
    else
      c->expandKey(r.keys, r.open, r.path);
  }
}

void dictviewExpand(t_dict_view *x, t_symbol *s, long argc, t_atom *argv) {
  // Deferred because the tree's items belong to the main thread. Two arguments are enough: the
  // name or level, and the open flag.
  defer(x, asMethod(runExpand), s, (short)std::min<long>(argc, 2), argv);
}

void refreshQueue(t_dict_view *x) { rebuildAll(x); }

// Handles news from the attached dictionary and leaves everything else to the box's own notify.
t_zel_err dictviewNotify(t_dict_view *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (sender && sender == x->attached) {
    if (msg == ps_modified) {
      // Going through the bang looks the dictionary up again and queues the rebuild, so nothing
      // touches the tree on the thread that made the change.
      dictviewBang(x);
      return KERR_NONE;
    }
    if (msg == ps_free || msg == ps_willfree) {
      // A dictionary freed under the box (its registration gone).
      systhread_mutex_lock(x->lock);
      // Only the pointer is cleared and no rebuild is queued. The rows stay as they are, which
      // works because each leaf holds a copy of its value.
      x->attached = nullptr;
      systhread_mutex_unlock(x->lock);
      return KERR_NONE;
    }
  }
  return jbox_notify(&x->box.ob, s, msg, sender, data);
}

// Makes this view's component and hands it over to the view. The map keeps only a safe pointer, so
// it has no part in deleting the component.
void dictviewNewPatcherView(t_dict_view *x, t_object *view) {
  auto *c = new DictionaryViewComponent(x);
  c->setVisible(true);
  object_method(view, ps_setcontainedcomponent, &x->box.ob, c);
  (*x->components)[view] = c;
}

// Drops the entry only; the component itself is left to the view.
void dictviewFreePatcherView(t_dict_view *x, t_object *view) { x->components->erase(view); }

// Registered for the view's show and hide messages and for mousedown, on which the box has nothing
// to do. Clicks on rows reach the tree items through JUCE.
void nothing(t_dict_view *, t_object *) {}

void *dictviewNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_dict_view *>(object_alloc(g_viewClass));
  if (!x) return nullptr;
  // Every field dictviewFree reads is set before jbox_new, because a failure there frees the
  // object and so runs dictviewFree on it.
  x->components = new std::map<t_object *, juce::Component::SafePointer<DictionaryViewComponent>>();
  x->dictionary = nullptr;
  x->attached = nullptr;
  x->name = ps_;
  x->lock = nullptr;
  systhread_mutex_new(&x->lock, 0);
  x->refresh = qelem_new(x, asMethod(refreshQueue));
  if (jbox_new(&x->box.ob, 0x43, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  // The attributes in the dictionary are applied once the box is set up and before it is declared
  // ready.
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

void dictviewFree(t_dict_view *x) {
  // The queue element goes first, so that no rebuild can start while the rest is taken apart.
  // Detaching comes before the release because it needs the dictionary to be there still.
  if (x->refresh) qelem_free(x->refresh);
  x->refresh = nullptr;
  detachDictionary(x);
  if (x->dictionary) dictobj_release(x->dictionary);
  x->dictionary = nullptr;
  // The components stay with their views; they forget the box.
  if (x->components)
    for (auto &entry : *x->components)
      if (DictionaryViewComponent *c = entry.second.getComponent()) c->forgetBox();
  delete x->components;
  x->components = nullptr;
  if (x->lock) systhread_mutex_free(x->lock);
  jbox_free(&x->box.ob);
}

// Adds one colour as an attribute of four doubles lying at offset, which must therefore be that of
// a t_jrgba field. The label is translated. A null stylename leaves out the mapping to a style
// colour, as for "bgcolor".
void addColour(t_class *c, const char *name, const char *label, const char *preview, const char *stylename,
               size_t offset) {
  class_addattr(
      c, attr_offset_array_new(name, ps_float64, 4, 0, nullptr, asMethod(jgraphics_attr_setrgba), 0, (long)offset));
  class_attr_addattr_format(c, name, "style", ps_symbol, 0, "s", ps_rgba);
  class_attr_addattr_format(c, name, "label", ps_symbol, 0, "s", gensym_tr(label));
  class_attr_addattr_format(c, name, "preview", ps_symbol, 0, "s", gensym(preview));
  class_attr_addattr_parse(c, name, "save", ps_long, 0, "1");
  class_attr_addattr_parse(c, name, "paint", ps_long, 0, "1");
  class_attr_addattr_format(c, name, "introduced", ps_symbol, 0, "s", ps_7_0_0);
  if (stylename) class_attr_stylemap(c, name, stylename);
  class_attr_setstyle(c, name);
}

// ---- "dvwindow" ----

t_dictionary *sampleDictionary() {
  t_dictionary *third = dictionary_new();
  dictionary_appendlong(third, ps_count, 100);
  t_dictionary *one = dictionary_new();
  dictionary_appendsym(one, ps_name, ps_single);
  t_atom pair[2];
  atom_setobj(&pair[0], one);
  atom_setlong(&pair[1], 38);
  t_atomarray *mixed = atomarray_new(2, pair);
  atomarray_flags(mixed, ATOMARRAY_FLAG_FREECHILDREN);  // the list owns the dictionary in it
  dictionary_appendatomarray(third, ps_mixed, reinterpret_cast<t_object *>(mixed));
  t_dictionary *second = dictionary_new();
  dictionary_appendsym(second, ps_kind, ps_nested);
  dictionary_appendlong(second, ps_zero, 0);
  t_atom list[4];
  atom_setlong(&list[0], 1);
  atom_setsym(&list[1], ps_two);
  atom_setfloat(&list[2], 66.5);
  atom_setlong(&list[3], -1);
  dictionary_appendatoms(second, ps_list, 4, list);
  dictionary_appenddictionary(second, ps_deeper, reinterpret_cast<t_object *>(third));
  t_dictionary *first = dictionary_new();
  dictionary_appendsym(first, ps_colour, ps_blue);
  dictionary_appendsym(first, ps_shape, ps_round);
  dictionary_appendlong(first, ps_size, 100);
  dictionary_appenddictionary(first, ps_inner, reinterpret_cast<t_object *>(second));
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, ps_title, ps_sample);
  dictionary_appendlong(d, ps_number, 45);
  dictionary_appenddictionary(d, ps_settings, reinterpret_cast<t_object *>(first));
  dictionary_appendlong(d, ps_last, 19);
  return d;
}

// Only the dictionary is made here; the window waits for the first double click.
void *dvwindowNew(t_symbol *, long, t_atom *) {
  auto *x = static_cast<t_dvwindow *>(object_alloc(g_windowClass));
  if (!x) return nullptr;
  x->patcher = x->view = x->box = nullptr;
  x->dictionary = sampleDictionary();
  return x;
}

// Stops listening to the window and clears all three pointers together, so the next double click
// makes a new one. It frees nothing.
void forgetWindow(t_dvwindow *x) {
  if (x->view) object_detach_byptr(x, x->view);
  if (x->patcher) object_detach_byptr(x, x->patcher);
  x->patcher = x->view = x->box = nullptr;
}

void dvwindowFree(t_dvwindow *x) {
  // Kept in a local because forgetWindow clears the field. Forgetting first also means that
  // freeing the patcher sends no notice back to this half-freed object.
  t_object *p = x->patcher;
  forgetWindow(x);
  if (p) freeobject(p);
  if (x->dictionary) freeobject(reinterpret_cast<t_object *>(x->dictionary));
  x->dictionary = nullptr;
}

// Makes the box fill the view from its top left corner. Does nothing until both exist, or when the
// view's rectangle cannot be read.
void sizeBoxToView(t_dvwindow *x) {
  if (!x->view || !x->box) return;
  t_rect r{};
  if (patcherview_get_rect(x->view, &r) != KERR_NONE) return;
  const t_rect box{0, 0, r.width, r.height};
  jbox_set_patching_rect(x->box, &box);
}

void createPatcher(t_dvwindow *x) {
  const t_rect r = g_windowRect.width != 0 ? g_windowRect : t_rect{200, 200, 600, 400};
  // The title as one quoted word, whatever the translation holds.
  juce::String title = juce::String::fromUTF8(gensym_tr("Dictionary")->s_name);
  // Backslashes are doubled before the quotes are escaped; in the other order the backslashes
  // added for the quotes would be doubled too. A title of say "x" becomes "say \"x\"".
  title = "\"" + title.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
  t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title %s @presentation 0 @toolbarid 0 @noedit 1",
                                       r.x, r.y, r.width, r.height, title.toRawUTF8());
  if (!d) return;
  t_atom a;
  atom_setobj(&a, d);
  auto *p = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 1, &a));
  // The dictionary only carried the arguments, so it is freed whether or not the patcher was made.
  freeobject(reinterpret_cast<t_object *>(d));
  if (!p) return;
  object_attr_setlong(p, ps_locked, 1);
  object_attr_setlong(p, ps_enablehscroll, 0);
  object_attr_setlong(p, ps_enablevscroll, 0);
  x->patcher = p;
  object_attach_byptr_register(x, p, ps_nobox);
  // The 100 by 100 size is provisional: sizeBoxToView at the end replaces it once there is a view
  // to measure.
  x->box = newobject_sprintf(p, "@zelclass dictionaryview @patching_rect 0 0 100 100");
  // The window gets its own copy: a later "read" does not change it.
  if (x->box && x->dictionary) {
    t_dictionary *copy = dictionary_clone(x->dictionary);
    if (copy) {
      object_method(x->box, ps_setdictionary, copy);
      // The registry holds it now; our reference goes.
      dictobj_release(reinterpret_cast<t_object *>(copy));
    }
  }
  // The box has its dictionary by now, so a component made as the window opens finds the name at
  // once. The first view is asked for only after this message.
  object_method(p, ps_vis);
  x->view = jpatcher_get_firstview(p);
  // Listening to the view is what lets dvwindowNotify follow its size and remember its rectangle.
  if (x->view) object_attach_byptr_register(x, x->view, ps_nobox);
  sizeBoxToView(x);
}

void dvwindowDblclick(t_dvwindow *x) {
  if (x->patcher)
    object_method(x->patcher, ps_front);
  else
    createPatcher(x);
}

// Replaces the kept dictionary with one read from a JSON file. A cancelled dialog or a failed read
// leaves the old one in place.
void dvwindowRead(t_dvwindow *x) {
  char name[MAX_PATH_CHARS] = "";
  short path = 0;
  t_fourcc type = 0;
  const t_fourcc types[1] = {('J' << 24) | ('S' << 16) | ('O' << 8) | 'N'};
  if (interface_open_dialog(name, &path, &type, types, 1) != 0) return;
  t_dictionary *d = nullptr;
  if (dictionary_read(name, path, &d) != KERR_NONE || !d) {
    // A failed read may still have handed back a dictionary, which would leak if it were not freed
    // here.
    if (d) freeobject(reinterpret_cast<t_object *>(d));
    return;
  }
  // The old one goes; an open window shows a copy of its own.
  if (x->dictionary) freeobject(reinterpret_cast<t_object *>(x->dictionary));
  x->dictionary = d;
}

// Follows the window's patcher and view. Once the patcher goes, all pointers to the window are
// dropped; if only the view goes, the patcher and box are kept.
t_zel_err dvwindowNotify(t_dvwindow *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (sender && sender == x->patcher && (msg == ps_free || msg == ps_willfree)) {
    forgetWindow(x);
  } else if (sender && sender == x->view && (msg == ps_free || msg == ps_willfree)) {
    object_detach_byptr(x, x->view);
    x->view = nullptr;
  } else if (sender && sender == x->view && msg == ps_attr_modified) {
    // For this message data is the changed attribute, which is asked for its name; without data
    // nothing is done.
    t_symbol *attr = data ? static_cast<t_symbol *>(object_method(data, ps_getname)) : nullptr;
    if (attr == ps_rect) {
      t_rect r{};
      // Remembered for the next window of any such object, while sizeBoxToView keeps the box
      // filling this one.
      if (patcherview_get_rect(x->view, &r) == KERR_NONE) g_windowRect = r;
      sizeBoxToView(x);
    }
  }
  return KERR_NONE;
}

}  // namespace

// ---- the component and its items ----

int dictview_depth(const juce::TreeViewItem *item) {
  // A null item and the root both give 0, a child of the root gives 1. The painting, the click
  // area and the expand levels all count from this.
  int d = 0;
  for (auto *p = item ? item->getParentItem() : nullptr; p; p = p->getParentItem()) ++d;
  return d;
}

DictionaryViewComponent *dictview_component(t_object *box, t_object *view) {
  // The class check must come before the cast, since the caller may pass any object. Null also
  // results for a view without an entry and for a component already deleted.
  if (!box || object_classname(box) != ps_dict_view) return nullptr;
  auto *x = reinterpret_cast<t_dict_view *>(box);
  auto it = x->components->find(view);
  return it == x->components->end() ? nullptr : it->second.getComponent();
}

DictionaryViewComponent::DictionaryViewComponent(t_dict_view *b) : box(b) {
  root_ = std::make_unique<BranchItem>("root", 0);
  tree_ = makeFlatTreeView(*root_);
  addAndMakeVisible(*tree_);
  // Called by hand to give the tree its bounds now, before the component is next resized.
  resized();
  root_->setOpen(true);
  regenerateTree();
}

DictionaryViewComponent::~DictionaryViewComponent() {
  // The tree view does not own its root item, so the item is taken out of it before either is
  // deleted. Left to the members' own order, root_ would be destroyed first, while the tree still
  // pointed to it.
  tree_->setRootItem(nullptr);
  tree_.reset();
  root_.reset();
}

// Reads a colour attribute of the box, or gives opaque black once the box is forgotten. Parts are
// clamped to 0..1 and rounded to bytes: 0.5 gives 127.5, which becomes 128.
juce::Colour DictionaryViewComponent::boxColour(const char *attr) const {
  t_jrgba c{0, 0, 0, 1};
  if (box) object_attr_getcolor(&box->box.ob, gensym(attr), &c);
  auto byte = [](double v) { return (juce::uint8)std::lround(std::clamp(v, 0.0, 1.0) * 255.0); };
  return juce::Colour(byte(c.red), byte(c.green), byte(c.blue), byte(c.alpha));
}

void DictionaryViewComponent::paint(juce::Graphics &g) { g.fillAll(boxColour("bgcolor")); }

void DictionaryViewComponent::resized() {
  if (tree_) tree_->setBounds(getLocalBounds());
}

// Builds all rows anew from the dictionary now registered under the box's name. With no box or no
// such dictionary the tree ends up empty. The old items are deleted, so which branches were open
// is not carried over, and the view scrolls back to the top.
void DictionaryViewComponent::regenerateTree() {
  root_->clearSubItems();
  if (box) {
    // Only the name is read under the lock, so a swap on another thread does not wait for the
    // whole tree to be built.
    systhread_mutex_lock(box->lock);
    t_symbol *name = box->name;
    systhread_mutex_unlock(box->lock);
    // Walked as it is, held by the retain: a deep copy would drop the
    // elements it cannot copy (so no warning names them) and never end on
    // a dictionary that holds itself.
    if (t_object *found = dictobj_findregistered_retain(name)) {
      std::vector<t_object *> path;
      addDictionaryToItem(reinterpret_cast<t_dictionary *>(found), root_.get(), path);
      dictobj_release(found);
    }
  }
  root_->treeHasChanged();
  if (auto *vp = tree_->getViewport()) vp->setViewPosition(0, 0);
}

void DictionaryViewComponent::addDictionaryToItem(t_dictionary *d, juce::TreeViewItem *parent,
                                                  std::vector<t_object *> &path) {
  // path holds the containers being walked, from the outermost down to this one. Since each is
  // popped at the end, a dictionary that appears twice side by side is shown in full both times;
  // only one inside itself is cut short.
  path.push_back(reinterpret_cast<t_object *>(d));
  long n = 0;
  t_symbol **keys = nullptr;
  if (dictionary_getkeys_ordered(d, &n, &keys) == KERR_NONE) {
    for (long i = 0; i < n; ++i) {
      t_atom a;
      if (dictionary_getatom(d, keys[i], &a) != KERR_NONE) continue;
      const juce::String key = juce::String::fromUTF8(keys[i]->s_name);
      const long type = atom_gettype(&a);
      if (type == atomtype_long || type == atomtype_float || type == atomtype_sym) {
        parent->addSubItem(new LeafItem(key, a));
      } else if (type == atomtype_obj) {
        auto *o = static_cast<t_object *>(atom_getobj(&a));
        if (!o) continue;
        if (isClass(o, "dictionary")) {
          // The dictionary holds itself, directly or further down. A leaf with a marker in place
          // of its content ends the recursion.
          if (std::find(path.begin(), path.end(), o) != path.end()) {
            t_atom self;
            atom_setsym(&self, ps_bracket_dictionary);
            parent->addSubItem(new LeafItem(key, self));
            continue;
          }
          auto *b = new BranchItem(key, 0);
          parent->addSubItem(b);
          addDictionaryToItem(reinterpret_cast<t_dictionary *>(o), b, path);
        } else if (isClass(o, "atomarray")) {
          // No look at path is needed for the array here: if it holds itself by way of this
          // dictionary, the check on its elements stops the walk one level further in.
          addAtomArrayToItem(reinterpret_cast<t_atomarray *>(o), key, parent, path);
        } else {
          object_warn(box ? &box->box.ob : nullptr, "unknown dictionary element type %s",
                      object_classname(o)->s_name);
        }
      }
    }
    dictionary_freekeys(d, n, keys);
  }
  path.pop_back();
}

// Shows an array as a single leaf when it holds no objects, and otherwise as a branch with a row
// per element. A list of 1, 2 and 3 is one row; a dictionary in place of the 2 gives a branch with
// three rows.
void DictionaryViewComponent::addAtomArrayToItem(t_atomarray *array, const juce::String &key,
                                                 juce::TreeViewItem *parent, std::vector<t_object *> &path) {
  long n = 0;
  t_atom *atoms = nullptr;
  // An array that cannot be read is treated like an empty one and becomes a leaf without a value.
  if (atomarray_getatoms(array, &n, &atoms) != KERR_NONE) n = 0;
  bool objects = false;
  for (long i = 0; i < n; ++i) objects = objects || atom_gettype(&atoms[i]) == atomtype_obj;
  if (!objects) {
    t_atom a;
    atom_setobj(&a, array);
    parent->addSubItem(new LeafItem(key, a));
    return;
  }
  // The branch shows the full element count. Elements that are neither number, symbol nor object
  // get no row, so there can be fewer rows than the count says.
  auto *b = new BranchItem(key, n);
  parent->addSubItem(b);
  path.push_back(reinterpret_cast<t_object *>(array));
  for (long j = 0; j < n; ++j) {
    // Elements have no keys, so they are labelled by position, counted from 1.
    const juce::String label(j + 1);
    t_atom &a = atoms[j];
    const long type = atom_gettype(&a);
    if (type == atomtype_long || type == atomtype_float || type == atomtype_sym) {
      b->addSubItem(new LeafItem(label, a));
      continue;
    }
    if (type != atomtype_obj) continue;
    auto *o = static_cast<t_object *>(atom_getobj(&a));
    t_atom shown;
    // A null object still gets a row, which keeps the empty position visible.
    if (!o) {
      atom_setsym(&shown, ps_bracket_empty);
      b->addSubItem(new LeafItem(label, shown));
    } else if (std::find(path.begin(), path.end(), o) != path.end()) {
      atom_setsym(&shown, gensym(isClass(o, "dictionary") ? "<dictionary>" : "<atomarray>"));
      b->addSubItem(new LeafItem(label, shown));
    } else if (isClass(o, "dictionary")) {
      auto *sub = new BranchItem(label, 0);
      b->addSubItem(sub);
      addDictionaryToItem(reinterpret_cast<t_dictionary *>(o), sub, path);
    } else if (isClass(o, "atomarray")) {
      // A nested array goes through the same choice again: a plain one becomes a leaf under its
      // number, a mixed one a further branch.
      addAtomArrayToItem(reinterpret_cast<t_atomarray *>(o), label, b, path);
    } else if (isClass(o, "string")) {
      const char *text = string_getptr(reinterpret_cast<t_string *>(o));
      // Only the first 255 characters of a string object are shown.
      atom_setsym(&shown, gensym(juce::String::fromUTF8(text ? text : "").substring(0, 255).toRawUTF8()));
      b->addSubItem(new LeafItem(label, shown));
    } else {
      // Any other object is shown by its class name in angle brackets, whereas directly in a
      // dictionary it gives a warning and no row.
      atom_setsym(&shown, gensym((juce::String("<") + object_classname(o)->s_name + ">").toRawUTF8()));
      b->addSubItem(new LeafItem(label, shown));
    }
  }
  path.pop_back();
}

void DictionaryViewComponent::expandToLevel(int level) {
  for (int i = 0; i < root_->getNumSubItems(); ++i)
    if (auto *b = dynamic_cast<BranchItem *>(root_->getSubItem(i))) {
      // Branches at depth 1 are set here, and each then sets those below it. With level 2, depths
      // 1 and 2 open and depth 3 closes.
      b->setOpen(level > 0);
      b->expandToLevel(level);
    }
}

void DictionaryViewComponent::expandKey(const juce::StringArray &keys, bool open, bool path) {
  // The search starts at -1 because the root has no key of its own; its children then stand at
  // position 0, the first key.
  root_->expandKey(keys, -1, open, path);
}

// The copied atom would still point to the dictionary's array, so the leaf makes a duplicate and
// owns it. That keeps the row valid after the dictionary changes or goes. The only object a leaf
// may be given is an atomarray, as the cast takes it for one.
LeafItem::LeafItem(const juce::String &k, const t_atom &v) : key(k), value(v) {
  setDrawsInLeftMargin(true);
  if (atom_gettype(&value) == atomtype_obj)
    atom_setobj(&value, atomarray_duplicate(static_cast<t_atomarray *>(atom_getobj(&v))));
}

LeafItem::~LeafItem() {
  if (atom_gettype(&value) == atomtype_obj && atom_getobj(&value))
    freeobject(static_cast<t_object *>(atom_getobj(&value)));
}

// Cut to 511 characters, the ": " included.
juce::String LeafItem::keyText() const { return (key + ": ").substring(0, 511); }

// A list is joined with spaces; a single value goes through atom_gettext, whose text buffer is
// freed here, and is cut to 511 characters.
juce::String LeafItem::valueText() const {
  if (atom_gettype(&value) == atomtype_obj) {
    long n = 0;
    t_atom *atoms = nullptr;
    juce::StringArray parts;
    if (atom_getobj(&value) &&
        atomarray_getatoms(static_cast<t_atomarray *>(atom_getobj(&value)), &n, &atoms) == KERR_NONE)
      for (long i = 0; i < n; ++i) parts.add(juce::String::fromUTF8(atom_string(&atoms[i])));
    return parts.joinIntoString(" ");
  }
  long size = 0;
  char *text = nullptr;
  juce::String s;
  if (atom_gettext(1, &value, &size, &text, 0) == KERR_NONE && text) s = juce::String::fromUTF8(text);
  if (text) sysmem_freeptr(text);
  return s.substring(0, 511);
}

void LeafItem::paintItem(juce::Graphics &g, int width, int height) {
  // x is how far the row starts from the tree's left edge. Filling from -x colours the margin too,
  // so the stripes run across the full width at every depth.
  const int x = getItemPosition(true).getX();
  paintBackground(*this, g, -x, width + x, height);
  const int d = dictview_depth(this);
  // The indent is worked out from the depth: 5 pixels at depth 1, 29 at depth 2.
  const int indent = 24 * d - 19;
  juce::Font font = interfaceFont(false);
  g.setFont(font);
  g.setColour(textColour(*this));
  const juce::String k = keyText();
  g.drawText(k, indent, 0, width - indent, height, juce::Justification::centredLeft, true);
  const int kw = font.getStringWidth(k);
  g.setFont(interfaceFont(true));
  // The value gets what the key leaves over, or no width at all when a long key fills the row.
  int w = width - indent - kw;
  if (w < 1) w = 0;
  g.drawText(valueText(), indent + kw, 0, w, height, juce::Justification::centredLeft, true);
}

BranchItem::BranchItem(const juce::String &n, long count) : name(n) {
  // The count becomes part of the name, so "a" with 3 elements is named "a (3)". expandKey
  // compares this whole text.
  if (count) name << " (" << juce::String(count) << ")";
  setLinesDrawnForSubItems(false);
  setDrawsInLeftMargin(true);
}

void BranchItem::paintItem(juce::Graphics &g, int width, int height) {
  const int x = getItemPosition(true).getX();
  const int indent = getOwnerView() ? getOwnerView()->getIndentSize() : 0;
  paintBackground(*this, g, -x - indent, x + indent + width, height);
  g.setFont(interfaceFont(false));
  g.setColour(textColour(*this));
  // The name starts to the right of the triangle: at 30 for depth 1, at 54 for depth 2.
  const int at = 24 * dictview_depth(this) + 6;
  g.drawText(name, at, 0, width - at, height, juce::Justification::centredLeft, true);
}

void BranchItem::paintOpenCloseButton(juce::Graphics &g, const juce::Rectangle<float> &area,
                                      juce::Colour background, bool) {
  g.setColour(background);
  // The button area is given the row's stripe colour again, so the triangle stands on the same
  // ground as the rest of the row.
  paintBackground(*this, g, 0, (int)area.getWidth(), (int)area.getHeight());
  // A level further in, the triangle moves 24 pixels right.
  const juce::Graphics::ScopedSaveState state(g);
  g.setOrigin(24 * (dictview_depth(this) - 1), 0);
  zel::uikit::fillDisclosureTriangle(g, textColour(*this), area.getHeight() / 2.0f, isOpen());
}

void BranchItem::itemClicked(const juce::MouseEvent &e) {
  // The area that reacts must match where paintOpenCloseButton puts the triangle. At depth 2 it
  // starts at 24, so clicks from 25 to 43 toggle the branch.
  const int b = 24 * (dictview_depth(this) - 1);
  if (e.x > b && e.x < b + 20) setOpen(!isOpen());
}

void BranchItem::expandToLevel(int level) {
  // The test uses this branch's depth but the result is for its children, one level further in. At
  // depth 1 with level 2 the children open; at depth 2 theirs close.
  const bool open = dictview_depth(this) < level;
  for (int i = 0; i < getNumSubItems(); ++i)
    if (auto *b = dynamic_cast<BranchItem *>(getSubItem(i))) {
      b->setOpen(open);
      b->expandToLevel(level);
    }
}

// Looks for a branch by name and sets it open or closed; p is this branch's position among the
// keys. For a path each level must match its own key, so a mismatch gives up the whole subtree.
// Without one, keys[0] is compared at every depth. With keys a and b, a matches at 0 and passes
// the search on, and b at 1 is the last and is set.
bool BranchItem::expandKey(const juce::StringArray &keys, int p, bool open, bool path) {
  if (p >= 0 && !keys.isEmpty()) {
    if (path && p >= keys.size()) return false;
    const juce::String &key = path ? keys[p] : keys[0];
    const bool last = path ? p == keys.size() - 1 : true;
    if (name != key) {
      if (path) return false;
    } else if (last) {
      setOpen(open);
      // A match below the top level gives its state to its ancestors too, leaving out the root,
      // and ends the search. A match at the top level has no such ancestors, and the search goes
      // on below it and beside it.
      if (p != 0) {
        for (auto *a = getParentItem(); a && a->getParentItem(); a = a->getParentItem()) a->setOpen(open);
        return true;
      }
    }
  }
  for (int i = 0; i < getNumSubItems(); ++i)
    if (auto *b = dynamic_cast<BranchItem *>(getSubItem(i)))
      if (b->expandKey(keys, p + 1, open, path)) return true;
  return false;
}

extern "C" void demowindow_initclass(void) {}

extern "C" void dictionaryview_initclass(void) {
  demowindow_initclass();
  // Each class is registered only while its pointer is null, so calling this again does no harm.
  // The pointer is set last, once the class is complete.
  if (!g_viewClass) {
    t_class *c = class_new("dict.view", asMethod(dictviewNew), asMethod(dictviewFree), sizeof(t_dict_view), nullptr,
                           atomtype_gimme, 0);
    if (!c) return;
    // dictviewNew depends on this flag: it takes its arguments as a dictionary and makes no box
    // without one.
    c->flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
    class_addmethod(c, asMethod(dictviewDictionary), "dictionary", atomtype_sym, 0);
    class_addmethod(c, asMethod(dictviewBang), "bang", 0);
    class_addmethod(c, asMethod(dictviewExpand), "expand", atomtype_gimme, 0);
    // Both messages share a handler; runExpand tells them apart by the message symbol.
    class_addmethod(c, asMethod(dictviewExpand), "expandall", atomtype_gimme, 0);
    cant(dictviewSetDictionary, "setdictionary");
    cant(dictviewNotify, "notify");
    cant(dictviewNewPatcherView, "newpatcherview");
    cant(dictviewFreePatcherView, "freepatcherview");
    cant(nothing, "patcherview_vis");
    cant(nothing, "patcherview_invis");
    cant(nothing, "mousedown");
    addColour(c, "bgcolor", "Background Color", "rect_fill", nullptr, offsetof(t_dict_view, bgcolor));
    addColour(c, "stripecolor", "Background Color 2", "rect_fill", "elementcolor", offsetof(t_dict_view, stripecolor));
    addColour(c, "textcolor", "Text Color", "text_letter", "textcolor_inverse", offsetof(t_dict_view, textcolor));
    class_attr_addattr_format(c, "style", "introduced", ps_symbol, 0, "s", ps_7_0_0);
    uibox_setdefaultsize(c, 100, 100);
    class_register(ps_box, c);
    // createPatcher makes its box under this alias.
    class_alias(c, ps_dictionaryview);
    g_viewClass = c;
  }
  if (!g_windowClass) {
    t_class *w = class_new("dvwindow", asMethod(dvwindowNew), asMethod(dvwindowFree), sizeof(t_dvwindow), nullptr,
                           atomtype_gimme, 0);
    if (!w) return;
    class_addmethod(w, asMethod(dvwindowDblclick), "dblclick", atomtype_cant, 0);
    class_addmethod(w, asMethod(dvwindowRead), "read", 0);
    class_addmethod(w, asMethod(dvwindowNotify), "notify", atomtype_cant, 0);
    class_register(ps_box, w);
    g_windowClass = w;
  }
}
