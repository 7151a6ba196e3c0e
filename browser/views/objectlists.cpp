// See objectlists.h: the rows, "obc" and "querylist".
#include "browser/views/objectlists.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include "browser/views/objectlists_internal.h"
#include "browser/views/views_neighbours_internal.h"
#include "dataview/uiboxes.h"
#include "uikit/rowpainters.h"
#include "uikit/theme.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/filekind.h"
#include "zel/hashtab.h"
#include "zel/host/jgraphics.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jdrag.h"
#include "zel/jgraphics_surface.h"
#include "zel/objdata.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/refpage.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

using zel::asMethod;

// ---- shared helpers ----

namespace zel::views {

// Each kind's icon is made once and kept for the life of the program. A kind without an icon is
// stored as an empty image, so the lookup isn't repeated every time a row is painted. A null kind
// shares the entry of "file".
juce::Image kindIcon(t_symbol *kind) {
  static std::map<t_symbol *, juce::Image> icons;
  if (!kind) kind = gensym("file");
  auto it = icons.find(kind);
  if (it != icons.end()) return it->second;
  juce::Image image;
  if (auto *surface = static_cast<t_jsurface *>(filekind_nametoicon(kind))) {
    image = jgraphics_image_from_surface(surface);
    // The surface is ours to destroy once the image has been taken from it.
    jgraphics_surface_destroy(surface);
  }
  icons[kind] = image;
  return image;
}

// Falls back to the untranslated text when the translation gives no symbol.
juce::String translatedText(const char *text) {
  t_symbol *s = gensym_tr(text);
  return juce::String::fromUTF8(s ? s->s_name : text);
}

juce::String textOf(t_symbol *s) { return s ? juce::String::fromUTF8(s->s_name) : juce::String(); }

// Fills in a row's description the first time it is needed, so a long list costs lookups only for
// rows that are asked for. The result is written back into the row. A class whose information
// can't be found leaves info null and is looked up again on the next call.
t_symbol *rowDigest(t_obcinfo *row) {
  if (!row) return nullptr;
  if (row->digest && row->digest->s_name[0]) return row->digest;
  // A set info means the lookup has already been done, so a class without a digest isn't looked up
  // at every repaint.
  if (row->info) return row->digest;
  t_object *info = object_refpage_get_class_info_fromclassname(row->name);
  if (!info) return nullptr;
  row->info = info;
  t_symbol *d = nullptr;
  // Only dictionary information is read for a digest; any other kind still counts as looked up,
  // because info is already set.
  if (object_classname(info) == ps_dictionary &&
      dictionary_getsym(reinterpret_cast<t_dictionary *>(info), gensym("digest"), &d) == KERR_NONE && d)
    row->digest = d;
  return row->digest;
}

// The buffer must hold 64 bytes. A text of 70 bytes is cut to its first 63, and strncpy writes no
// terminator in that case, hence the explicit zero. Null text gives an empty pattern.
void keepPattern(char *out, t_symbol *text) {
  const char *s = text ? text->s_name : "";
  std::strncpy(out, s, 63);
  out[63] = 0;
}

void notifyClients(t_object *box, const char *message, void *data) { object_notify(box, gensym(message), data); }

}  // namespace zel::views

using namespace zel::views;

// ---- rows ----

namespace {

// The rows' stripes and selection in the theme's list colours, which the
// row painter's text is made for.
juce::Colour rowColour(int row, bool selected) {
  // Selection wins over the stripe; otherwise rows 0, 2, 4 take the stripe colour and odd rows the
  // plain background.
  return zel::uikit::themeColour(selected ? "inspector_selectedrow"
                                          : (row % 2 == 0 ? "refbar_stripe2" : "inspector_background"));
}

}  // namespace

namespace {

t_class *g_info = nullptr;

// The name goes out through the pointer, with the empty symbol in place of null; the return value
// carries nothing. infoGetmsgname below hands the symbol back directly instead.
void *infoGetname(t_obcinfo *x, t_symbol **out) {
  if (out) *out = x->name ? x->name : ps_;
  return nullptr;
}

t_symbol *infoGetmsgname(t_obcinfo *x) { return x->name; }

// The buffer must have room for MAX_PATH_CHARS bytes; a longer name is cut and still terminated.
void *infoRefpagename(t_obcinfo *x, char *buffer) {
  if (buffer) {
    std::strncpy(buffer, x->name ? x->name->s_name : "", MAX_PATH_CHARS - 1);
    buffer[MAX_PATH_CHARS - 1] = 0;
  }
  return nullptr;
}

// Called by both class initialisers and by obcinfo_new, so whichever comes first registers the
// class and the rest return at once. g_info is set last: after a failed class_new it stays null
// and the next call tries again.
void registerInfo() {
  if (g_info) return;
  // There is no constructor here; obcinfo_new allocates the rows straight from the class and fills
  // them itself.
  t_class *c = class_new("obc_objectinfo", nullptr, nullptr, sizeof(t_obcinfo), nullptr, 0);
  if (!c) return;
  class_addmethod(c, asMethod(infoGetname), "getname", atomtype_cant, 0);
  class_addmethod(c, asMethod(infoGetmsgname), "getmsgname", atomtype_cant, 0);
  class_addmethod(c, asMethod(infoRefpagename), "refpagename", atomtype_cant, 0);
  class_addattr(c, attr_offset_new("dragrole", ps_symbol, 0, nullptr, nullptr, offsetof(t_obcinfo, dragrole)));
  class_register(ps_nobox, c);
  g_info = c;
}

juce::String dragOf(t_obcinfo *row) {
  if (!row) return {};
  return zel::views::dragDescription({&row->ob});
}

}  // namespace

// Gives back a new row that the caller must keep and free, or null when the class or the memory
// can't be had. Every field after the object header is set here, so a field added to t_obcinfo
// needs its line here too.
t_obcinfo *obcinfo_new(t_symbol *name, t_symbol *kind, t_symbol *digest) {
  registerInfo();
  if (!g_info) return nullptr;
  auto *x = static_cast<t_obcinfo *>(object_alloc(g_info));
  if (!x) return nullptr;
  x->name = name ? name : ps_;
  x->dragrole = kind;
  // An empty digest is stored as null, the header's mark for "none"; rowDigest then looks one up
  // when the row is drawn.
  x->digest = digest && digest->s_name[0] ? digest : nullptr;
  x->nspace = nullptr;
  x->displayname = nullptr;
  x->link = nullptr;
  x->info = nullptr;
  x->mark = 0;
  return x;
}

// ---- obc ----

namespace {

t_class *g_obc = nullptr;

// Open states by category name, for the life of the program.
std::map<t_symbol *, bool> &openStates() {
  static std::map<t_symbol *, bool> states;
  return states;
}

// The list box knows sections only as void pointers. Those it gets from getSectionAtIndex are
// ObcCategory pointers, so the cast holds for as long as the section lives.
ObcCategory *cat(void *s) { return static_cast<ObcCategory *>(s); }

// Null before a view exists, and again once the component has been deleted, since the safe pointer
// clears itself. Callers must test it every time.
ObjectsByCategoryComponent *current(t_obc *x) { return x->component ? x->component->getComponent() : nullptr; }

// The states are shared by all boxes of this class, so for a category that two boxes show, the one
// that saves last decides.
void saveOpenStates(t_obc *x) {
  for (ObcCategory *c : *x->categories) openStates()[c->name] = c->open;
}

// Goes through the model, so clients hear "countchanged" for each section whose state really
// changes. Categories never saved keep the state they have.
void restoreOpenStates(t_obc *x, ObjectsByCategory &model) {
  for (ObcCategory *c : *x->categories) {
    auto it = openStates().find(c->name);
    if (it != openStates().end()) model.sectionSetOpen(c, it->second);
  }
}

// Finds the row for a class name or makes one and records it in both the cache and the index.
// byName must already hold all cached rows, or a name would get a second row object. A reused row
// keeps the drag role it was made with.
t_obcinfo *cachedRow(t_obc *x, std::unordered_map<t_symbol *, t_obcinfo *> &byName, t_symbol *name,
                     t_symbol *digest) {
  auto it = byName.find(name);
  if (it != byName.end()) {
    // A filter that brings no digest must not wipe out one found earlier, perhaps by rowDigest.
    if (digest && digest->s_name[0]) it->second->digest = digest;
    return it->second;
  }
  t_obcinfo *row = obcinfo_new(name, x->dragrole ? x->dragrole : ps_object, digest);
  if (!row) return nullptr;
  x->cache->push_back(row);
  byName[name] = row;
  return row;
}

// Runs the filter, turns its hits into new sections, swaps them in and then frees the old ones.
// Rows are reused by name through the cache; sections are always new objects that inherit their
// state by name. A null result from the filter leaves the box with no sections.
void performfilter(t_obc *x, void *fn, void *data, long flags, long count, t_object **queries) {
  ObjectsByCategoryComponent *comp = current(x);
  // Must come before the swap, while x->categories still holds the sections the user opened and
  // closed.
  if (comp && x->filled) saveOpenStates(x);
  t_hashtab *table = objdata_performfilter(reinterpret_cast<t_objdata_test>(fn), data, flags, count, queries);
  std::vector<t_object *> records;
  if (table) {
    long n = 0;
    t_symbol **keys = nullptr;
    if (hashtab_getkeys(table, &n, &keys) == KERR_NONE && keys) {
      for (long i = 0; i < n; ++i) {
        t_object *r = nullptr;
        if (hashtab_lookup(table, keys[i], &r) == KERR_NONE && r) records.push_back(r);
      }
      // Only the key array is released here. The records are still needed below, so the table they
      // came from is freed at the very end.
      sysmem_freeptr(keys);
    }
    // The order of hash table keys means nothing to a user, so the sections are put in category
    // order.
    std::sort(records.begin(), records.end(),
              [](t_object *a, t_object *b) { return objdata_categoryname_sort(a, b) < 0; });
  }
  // An index over the cache, so each entry below costs one hash lookup instead of a walk through
  // all rows ever made.
  std::unordered_map<t_symbol *, t_obcinfo *> byName;
  byName.reserve(x->cache->size());
  for (t_obcinfo *r : *x->cache) byName[r->name] = r;
  // Carries open and showsAll over from the section of the same name. This also works without a
  // view, where saveOpenStates isn't run.
  std::map<t_symbol *, ObcCategory *> old;
  for (ObcCategory *c : *x->categories) old[c->name] = c;
  auto *fresh = new std::vector<ObcCategory *>();
  fresh->reserve(records.size());
  for (t_object *r : records) {
    auto *c = new ObcCategory();
    c->name = objdata_category_getname(r);
    auto it = old.find(c->name);
    if (it != old.end()) {
      c->open = it->second->open;
      c->showsAll = it->second->showsAll;
    }
    const long n = objdata_category_getcount(r);
    // The count is clamped at zero, because a negative one cast to size_t would ask for an
    // enormous reserve.
    c->rows.reserve((size_t)std::max(n, 0L));
    for (long i = 0; i < n; ++i) {
      t_dictionary *e = objdata_category_getentry(r, i);
      if (!e) continue;
      t_symbol *name = nullptr, *digest = nullptr;
      dictionary_getsym(e, ps_name, &name);
      dictionary_getsym(e, gensym("digest"), &digest);
      if (!name) continue;
      if (t_obcinfo *row = cachedRow(x, byName, name, digest)) c->rows.push_back(row);
    }
    fresh->push_back(c);
  }
  // The list lets go of the old sections before they are freed.
  std::vector<ObcCategory *> *previous = x->categories;
  x->categories = fresh;
  if (comp) {
    // Updates the list twice: first so that it takes up the new sections before any state is
    // changed on them, then again because restored open states change which rows are visible.
    comp->list().updateContent();
    restoreOpenStates(x, comp->model());
    comp->list().updateContent();
    comp->list().repaint();
    x->filled = true;
  }
  for (ObcCategory *c : *previous) delete c;
  delete previous;
  if (table) object_free(table);
}

// The array is allocated for the caller and not kept here; the symbols in it aren't copies. With a
// null names only the count is given. No sections gives a null array and 0, and a failed
// allocation also reports 0, so count never promises names that aren't there.
void getcategories(t_obc *x, long *count, t_symbol ***names) {
  const long n = (long)x->categories->size();
  if (count) *count = n;
  if (!names) return;
  *names = nullptr;
  if (n == 0) return;
  *names = static_cast<t_symbol **>(sysmem_newptr((t_ptr_size)(sizeof(t_symbol *) * n)));
  if (!*names) {
    if (count) *count = 0;
    return;
  }
  for (long i = 0; i < n; ++i) (*names)[i] = (*x->categories)[i]->name;
}

ObcCategory *named(t_obc *x, t_symbol *name) {
  for (ObcCategory *c : *x->categories)
    if (c->name == name) return c;
  return nullptr;
}

void scrolltocategory(t_obc *x, t_symbol *name) {
  ObjectsByCategoryComponent *comp = current(x);
  ObcCategory *c = named(x, name);
  if (comp && c) comp->list().scrollToSectionHeader(c);
}

// Opens one category and closes all others: with A, B and C, naming B leaves only B open. A null
// or empty name opens all of them. An unknown name changes nothing, rather than closing
// everything.
void disclosecategory(t_obc *x, t_symbol *name) {
  ObjectsByCategoryComponent *comp = current(x);
  const bool all = !name || name == ps_;
  ObcCategory *target = all ? nullptr : named(x, name);
  if (!all && !target) return;
  for (ObcCategory *c : *x->categories) {
    const bool open = all || c == target;
    // With a view the change goes through the model, which tells clients; without one only the
    // flag is set, and the model reads it once a view is made.
    if (comp)
      comp->model().sectionSetOpen(c, open);
    else
      c->open = open;
  }
  if (!comp) return;
  comp->list().updateContent();
  comp->list().repaint();
  if (target) comp->list().scrollToSectionHeader(target);
}

// Counts what the list box currently lays out, not what the categories hold: if it reports ten
// rows, two of them headers, the answer is 8. Without a view the answer is 0, even when a filter
// has found hits.
long count(t_obc *x) {
  ObjectsByCategoryComponent *comp = current(x);
  if (!comp) return 0;
  HierarchicalListBox &list = comp->list();
  const int rows = list.getNumRows();
  long n = 0;
  for (int i = 0; i < rows; ++i) {
    void *s = nullptr;
    int r = 0;
    bool header = false;
    list.rowToSectionAndRow(i, &s, r, header);
    if (s && !header) ++n;
  }
  return n;
}

// Widens the count to pointer size, since the method's result travels as a pointer.
void *countMethod(t_obc *x) { return reinterpret_cast<void *>((t_atom_long)count(x)); }

void getname(t_obc *x, t_symbol **out) {
  if (out) *out = x->selectedname ? x->selectedname : ps_;
}

// The box only watches the component through its safe pointer and never deletes it; it is handed
// to the view as its contained component.
void newpatcherview(t_obc *x, t_object *view) {
  auto *c = new ObjectsByCategoryComponent(x);
  c->setVisible(true);
  *x->component = c;
  // A filter may have run before the view existed; the model shows those sections straight away,
  // so the list counts as filled.
  if (!x->categories->empty()) x->filled = true;
  object_method(view, ps_setcontainedcomponent, &x->box.ob, c);
}

// Saves while the component can still be found, then clears the pointer so that later messages
// treat the box as having no view.
void freepatcherview(t_obc *x, t_object *) {
  if (current(x)) saveOpenStates(x);
  *x->component = nullptr;
}

void nothingObc(t_obc *, t_object *) {}

void *obcNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_obc *>(object_alloc(g_obc));
  if (!x) return nullptr;
  // These three must exist before jbox_new: when that fails, freeobject runs obcFree, which goes
  // through them.
  x->categories = new std::vector<ObcCategory *>();
  x->cache = new std::vector<t_obcinfo *>();
  x->component = new juce::Component::SafePointer<ObjectsByCategoryComponent>();
  x->filled = false;
  if (jbox_new(&x->box.ob, 67, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  // Defaults come before attr_dictionary_process, so that values in the box's dictionary replace
  // them and not the other way round.
  x->selectedname = ps_;
  x->scrollpos = 0;
  x->dragrole = ps_object;
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

// Sections only borrow their rows, so deleting them frees no row. The rows are freed through the
// cache, which holds each of them once.
void obcFree(t_obc *x) {
  jbox_free(&x->box.ob);
  if (x->categories) {
    for (ObcCategory *c : *x->categories) delete c;
    delete x->categories;
    x->categories = nullptr;
  }
  if (x->cache) {
    for (t_obcinfo *r : *x->cache) freeobject(&r->ob);
    delete x->cache;
    x->cache = nullptr;
  }
  // Deletes the safe pointer, not the component it watches.
  delete x->component;
  x->component = nullptr;
}

}  // namespace

// The obc model.

int ObjectsByCategory::getNumSections() { return (int)box_->categories->size(); }
// The pointer returned is the handle the list passes back as s in the other calls. It goes stale
// when performfilter replaces the sections.
void *ObjectsByCategory::getSectionAtIndex(int i) {
  return i >= 0 && i < getNumSections() ? (*box_->categories)[(size_t)i] : nullptr;
}
bool ObjectsByCategory::isSectionOpen(void *s) { return s && cat(s)->open; }
// Returns early when nothing changes, so clients get "countchanged" only for a real change.
// disclosecategory relies on this, as it sets every section.
void ObjectsByCategory::sectionSetOpen(void *s, bool open) {
  if (!s || cat(s)->open == open) return;
  cat(s)->open = open;
  notifyClients(&box_->box.ob, "countchanged", nullptr);
}
bool ObjectsByCategory::sectionShowsAll(void *s) { return s && cat(s)->showsAll; }
void ObjectsByCategory::sectionSetShowsAll(void *s, bool all) {
  if (!s || cat(s)->showsAll == all) return;
  cat(s)->showsAll = all;
  notifyClients(&box_->box.ob, "countchanged", nullptr);
}
// A category can come out of a filter without rows, when its entries have no name; its header is
// then hidden.
bool ObjectsByCategory::isSectionHeaderVisible(void *s) { return s && !cat(s)->rows.empty(); }
int ObjectsByCategory::getNumRowsForSection(void *s) { return s ? (int)cat(s)->rows.size() : 0; }
juce::String ObjectsByCategory::getSectionHeaderName(void *s) { return s ? textOf(cat(s)->name) : juce::String(); }
int ObjectsByCategory::getSectionDefaultShowingItemCount(void *) { return 10; }

// Clears every output first, so a row out of range gives blanks and not the caller's old values.
void ObjectsByCategory::getSectionItem(void *s, int row, juce::Image &icon, juce::Image *second, juce::String &text,
                                       juce::String &detail) {
  icon = {};
  if (second) *second = {};
  text.clear();
  detail.clear();
  if (!s || row < 0 || row >= (int)cat(s)->rows.size()) return;
  t_obcinfo *r = cat(s)->rows[(size_t)row];
  text = textOf(r->name);
  detail = textOf(rowDigest(r));
  icon = kindIcon(ps_object);
}

void ObjectsByCategory::sectionItemClicked(void *s, int row, const juce::MouseEvent &e) {
  if (!s || row < 0 || row >= (int)cat(s)->rows.size()) return;
  // The selection is set before the notification, so a client that reads selectedname on
  // "iconaltclicked" gets the clicked row.
  selectedRowsChangedInSection(s, row);
  if (e.mods.isAltDown()) notifyClients(&box_->box.ob, "iconaltclicked", cat(s)->rows[(size_t)row]->name);
}

void ObjectsByCategory::sectionItemDoubleClicked(void *, int, const juce::MouseEvent &) {
  notifyClients(&box_->box.ob, "action", gensym("makeone"));
}

// Sets the name through the box's attribute, not by writing the field. An invalid row leaves the
// previous selection standing.
void ObjectsByCategory::selectedRowsChangedInSection(void *s, int row) {
  if (!s || row < 0 || row >= (int)cat(s)->rows.size()) return;
  object_attr_setsym(&box_->box.ob, gensym("selectedname"), cat(s)->rows[(size_t)row]->name);
}

bool ObjectsByCategory::paintSectionRowItem(void *s, int row, juce::Graphics &g, int width, int height,
                                            bool selected) {
  juce::Image icon;
  juce::String text, detail;
  getSectionItem(s, row, icon, nullptr, text, detail);
  g.setColour(rowColour(row, selected));
  zel::uikit::paintRowItem(g, width, height, false, false, getSectionItemFont(s, row), icon, nullptr, text, detail,
                           true);
  return true;
}

juce::String ObjectsByCategory::headerText(void *s) {
  if (!s) return {};
  juce::String t = getSectionHeaderName(s) + " (";
  if (sectionShowsAll(s))
    t << getNumRowsForSection(s);
  else
    t << getSectionDefaultShowingItemCount(s) << translatedText(" of ") << getNumRowsForSection(s);
  return t + ")";
}

bool ObjectsByCategory::paintSectionHeader(void *s, juce::Graphics &g, int width, int height, bool selected) {
  if (!s) return false;
  const juce::String more = sectionShowsMoreOrLess(s) ? getSectionHeaderShowMoreText(s) : juce::String();
  zel::uikit::paintSectionHeader(g, width, height, selected, headerText(s), true, isSectionOpen(s),
                                 getSectionHeaderFont(s), more, !cat(s)->rows.empty() && cat(s)->open);
  return true;
}

// Only the first selected row is dragged; with rows 3 and 7 selected, that is row 3.
juce::String ObjectsByCategory::getSectionDragSourceDescription(void *s, const juce::SparseSet<int> &rows) {
  if (!s || rows.isEmpty()) return {};
  const int r = rows[0];
  if (r < 0 || r >= (int)cat(s)->rows.size()) return {};
  return dragOf(cat(s)->rows[(size_t)r]);
}

// The model is built first because the list is given its raw pointer.
ObjectsByCategoryComponent::ObjectsByCategoryComponent(t_obc *box)
    : model_(std::make_unique<ObjectsByCategory>(box)), list_(std::make_unique<HierarchicalListBox>("", model_.get())) {
  list_->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
  addAndMakeVisible(*list_);
}

// The list must go before the model it points to.
ObjectsByCategoryComponent::~ObjectsByCategoryComponent() { list_.reset(); }

void ObjectsByCategoryComponent::resized() { list_->setBounds(getLocalBounds()); }

// Safe to call repeatedly. g_obc is set only after registration, and obcNew allocates from it, so
// no box can be made before this has succeeded.
extern "C" void obc_initclass(void) {
  if (g_obc) return;
  registerInfo();
  t_class *c = class_new("obc", asMethod(obcNew), asMethod(obcFree), sizeof(t_obc), nullptr, atomtype_gimme, 0);
  if (!c) return;
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, boxflag_fontattr);
  // These methods take raw pointers as arguments, so they are registered as ones that can't be
  // called with typed atoms.
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(jbox_notify, "notify");
  cant(performfilter, "performfilter");
  cant(getcategories, "getcategories");
  cant(scrolltocategory, "scrolltocategory");
  cant(disclosecategory, "disclosecategory");
  cant(countMethod, "count");
  cant(getname, "getname");
  cant(newpatcherview, "newpatcherview");
  cant(freepatcherview, "freepatcherview");
  cant(nothingObc, "patcherview_vis");
  cant(nothingObc, "patcherview_invis");
  class_addattr(c, attr_offset_new("selectedname", ps_symbol, 0, nullptr, nullptr, offsetof(t_obc, selectedname)));
  class_addattr(c, attr_offset_new("scrollpos", ps_float64, 0, nullptr, nullptr, offsetof(t_obc, scrollpos)));
  class_addattr(c, attr_offset_new("dragrole", ps_symbol, 0, nullptr, nullptr, offsetof(t_obc, dragrole)));
  uibox_setdefaultsize(c, 100, 100);
  class_register(ps_box, c);
  g_obc = c;
}

// ---- querylist ----

namespace {

t_class *g_querylist = nullptr;

// Each name is the header shown, the argument its "querykind" source is made with and the key for
// scrolling. makeQueryCategories also compares two of them by spelling, so a renamed entry must be
// changed there as well.
const char *const kQueryNames[] = {"objects",          "abstractions",        "dsp code generator", "ruvex code generator",
                                   "ruvex abstractions", "tov abstractions",  "poly abstractions",  "pfft abstractions",
                                   "clippings",        "patchers",            "trelo",              "midi",
                                   "audio"};

// Never destroyed: a static destructor would drop the categories and their
// items unfreed at exit.
std::vector<QueryCategory *> &queryCategories() {
  static auto &cats = *new std::vector<QueryCategory *>;
  return cats;
}

std::map<t_symbol *, QueryCategory *> &queryByName() {
  static auto &table = *new std::map<t_symbol *, QueryCategory *>;
  return table;
}

// Asks each category's item source ("querykind" made with its name) once.
void makeQueryCategories() {
  // Runs once per process, and the result is shared by all boxes. A category whose source couldn't
  // be made stays in the table without items and isn't tried again.
  if (!queryCategories().empty()) return;
  for (const char *n : kQueryNames) {
    auto *c = new QueryCategory();
    c->name = gensym(n);
    queryCategories().push_back(c);
    queryByName()[c->name] = c;
    auto *source = static_cast<t_object *>(object_new(ps_nobox, gensym("querykind"), c->name));
    if (!source) continue;
    long count = 0;
    t_symbol **names = nullptr, **kinds = nullptr;
    if (object_getmethod(source, gensym("get"))) object_method(source, gensym("get"), &count, &names, &kinds);
    const bool pfft = c->name == gensym("pfft abstractions"), poly = c->name == gensym("poly abstractions");
    for (long i = 0; names && i < count; ++i) {
      if (!names[i]) continue;
      // The pfft and poly categories force their own kind whatever the source reports, since the
      // kind becomes the row's drag role. Other items take the source's kind, or the empty symbol
      // when there is none.
      t_symbol *kind = pfft ? gensym("pfft_patcher") : poly ? gensym("poly_patcher") : (kinds ? kinds[i] : nullptr);
      if (t_obcinfo *item = obcinfo_new(names[i], kind ? kind : ps_, nullptr)) c->items.push_back(item);
    }
    // Freed only after the loop has read the names and kinds the source gave.
    freeobject(source);
  }
}

QueryCategory *qcat(void *s) { return static_cast<QueryCategory *>(s); }

QueryListComponent *current(t_querylist *x) { return x->component ? x->component->getComponent() : nullptr; }

// Tests every item afresh, so a filter never narrows the one before it, and only the pattern just
// given is applied. Matching is case-sensitive: "met" as a prefix passes "metro" but not "gizmet",
// while as contained text it passes both.
void runQueryFilter(t_querylist *x, t_symbol *text, bool prefix) {
  keepPattern(prefix ? x->startswith : x->contains, text);
  QueryListComponent *comp = current(x);
  // Without a view the pattern is kept for later and nothing else is done.
  if (!comp) return;
  // Matches against the kept copy, so only the first 63 bytes of a long text count.
  const char *p = prefix ? x->startswith : x->contains;
  const size_t plen = std::strlen(p);
  for (QueryCategory *c : queryCategories()) {
    c->passing.clear();
    for (size_t i = 0; i < c->items.size(); ++i) {
      t_obcinfo *item = c->items[i];
      const char *name = item->name->s_name;
      // An empty pattern passes everything.
      const bool pass = plen == 0 || (prefix ? std::strncmp(name, p, plen) == 0 : std::strstr(name, p) != nullptr);
      item->mark = pass ? 1 : 0;
      // Indices stay valid because the items aren't changed once the categories have been made.
      if (pass) c->passing.push_back((int)i);
    }
  }
  comp->list().updateContent();
  comp->list().repaint();
}

void filterContains(t_querylist *x, t_symbol *text) { runQueryFilter(x, text, false); }
void filterStartswith(t_querylist *x, t_symbol *text) { runQueryFilter(x, text, true); }

void queryGetcategories(t_querylist *, long *count, t_symbol ***names) {
  const long n = (long)queryCategories().size();
  if (count) *count = n;
  if (!names) return;
  *names = nullptr;
  if (n == 0) return;
  *names = static_cast<t_symbol **>(sysmem_newptr((t_ptr_size)(sizeof(t_symbol *) * n)));
  if (!*names) {
    if (count) *count = 0;
    return;
  }
  for (long i = 0; i < n; ++i) (*names)[i] = queryCategories()[(size_t)i]->name;
}

// An unknown name, or a box without a view, does nothing.
void queryScrolltocategory(t_querylist *x, t_symbol *name) {
  QueryListComponent *comp = current(x);
  auto it = queryByName().find(name);
  if (comp && it != queryByName().end()) comp->list().scrollToSectionHeader(it->second);
}

void queryNewpatcherview(t_querylist *x, t_object *view) {
  auto *c = new QueryListComponent(x);
  c->setVisible(true);
  *x->component = c;
  object_method(view, ps_setcontainedcomponent, &x->box.ob, c);
  // Needed because passing starts out empty and a section with nothing passing hides its header.
  // It must follow the setting of the component, since runQueryFilter stops early without one.
  runQueryFilter(x, ps_, true);
}

void nothingQuery(t_querylist *, t_object *) {}

void *querylistNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_querylist *>(object_alloc(g_querylist));
  if (!x) return nullptr;
  // Made before jbox_new, whose failure path runs querylistFree.
  x->component = new juce::Component::SafePointer<QueryListComponent>();
  x->contains[0] = 0;
  x->startswith[0] = 0;
  if (jbox_new(&x->box.ob, 67, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  x->selectedname = ps_;
  x->scrollpos = 0;
  attr_dictionary_process(x, d);
  // The categories are built with the first box and not when the class is registered, so their
  // sources aren't asked until a list is wanted.
  makeQueryCategories();
  jbox_ready(&x->box.ob);
  return x;
}

// Frees only what belongs to this box; the categories and their items stay for the next one.
void querylistFree(t_querylist *x) {
  jbox_free(&x->box.ob);
  delete x->component;
  x->component = nullptr;
}

}  // namespace

const std::vector<QueryCategory *> &querylistCategories() { return queryCategories(); }

int QueryList::getNumSections() { return (int)queryCategories().size(); }
void *QueryList::getSectionAtIndex(int i) {
  return i >= 0 && i < getNumSections() ? queryCategories()[(size_t)i] : nullptr;
}
bool QueryList::isSectionOpen(void *s) { return s && qcat(s)->open; }
// Sends no notification, unlike the same call in ObjectsByCategory. The state lives in the shared
// category, so it outlasts the box.
void QueryList::sectionSetOpen(void *s, bool open) {
  if (s) qcat(s)->open = open;
}
bool QueryList::sectionShowsAll(void *s) { return s && qcat(s)->showsAll; }
void QueryList::sectionSetShowsAll(void *s, bool all) {
  if (s) qcat(s)->showsAll = all;
}
bool QueryList::isSectionHeaderVisible(void *s) { return s && !qcat(s)->passing.empty(); }
int QueryList::getNumRowsForSection(void *s) { return s ? (int)qcat(s)->passing.size() : 0; }
juce::String QueryList::getSectionHeaderName(void *s) { return s ? textOf(qcat(s)->name) : juce::String(); }
int QueryList::getSectionDefaultShowingItemCount(void *) { return 10; }

// A row number counts only the items that passed, so it is mapped through passing first: with
// passing holding 2 and 5, row 1 is items[5]. Returns null for a bad row, which callers must
// check.
t_obcinfo *QueryList::item(void *s, int row) {
  if (!s || row < 0 || row >= (int)qcat(s)->passing.size()) return nullptr;
  return qcat(s)->items[(size_t)qcat(s)->passing[(size_t)row]];
}

void QueryList::getSectionItem(void *s, int row, juce::Image &icon, juce::Image *second, juce::String &text,
                               juce::String &detail) {
  icon = {};
  if (second) *second = {};
  text.clear();
  detail.clear();
  t_obcinfo *it = item(s, row);
  if (!it) return;
  text = textOf(it->name);
  detail = textOf(rowDigest(it));
  t_symbol *kind = it->dragrole;
  // These two kinds matter only for dragging; their icon is the ordinary patcher one.
  if (kind == gensym("pfft_patcher") || kind == gensym("poly_patcher")) kind = gensym("patcher");
  // An empty kind is passed as null, which kindIcon draws as "file".
  icon = kindIcon(kind && kind != ps_ ? kind : nullptr);
}

void QueryList::sectionItemClicked(void *s, int row, const juce::MouseEvent &) { selectedRowsChangedInSection(s, row); }

// Wraps the item in a drag object as its one source and hands it to the box's clients with
// "fakedrag", so a double click can stand in for dragging the row.
void QueryList::sectionItemDoubleClicked(void *s, int row, const juce::MouseEvent &) {
  t_obcinfo *it = item(s, row);
  if (!it) return;
  _jdrag *drag = jdrag_new();
  if (!drag) return;
  jdrag_addsource(drag, &it->ob, 0);
  notifyClients(&box_->box.ob, "fakedrag", drag);
}

void QueryList::selectedRowsChangedInSection(void *s, int row) {
  if (t_obcinfo *it = item(s, row)) object_attr_setsym(&box_->box.ob, gensym("selectedname"), it->name);
}

bool QueryList::paintSectionRowItem(void *s, int row, juce::Graphics &g, int width, int height, bool selected) {
  juce::Image icon;
  juce::String text, detail;
  getSectionItem(s, row, icon, nullptr, text, detail);
  g.setColour(rowColour(row, selected));
  zel::uikit::paintRowItem(g, width, height, false, false, getSectionItemFont(s, row), icon, nullptr, text, detail,
                           true);
  return true;
}

bool QueryList::paintSectionHeader(void *s, juce::Graphics &g, int width, int height, bool selected) {
  if (!s) return false;
  juce::String title = getSectionHeaderName(s) + " (";
  // Gives the number that passed the filter, even when the list shows fewer of them.
  title << getNumRowsForSection(s) << ")";
  const juce::String more = sectionShowsMoreOrLess(s) ? getSectionHeaderShowMoreText(s) : juce::String();
  zel::uikit::paintSectionHeader(g, width, height, selected, title, true, isSectionOpen(s), getSectionHeaderFont(s),
                                 more, true);
  return true;
}

// A row out of range needs no test here: item gives null and dragOf turns that into an empty
// description.
juce::String QueryList::getSectionDragSourceDescription(void *s, const juce::SparseSet<int> &rows) {
  if (!s || rows.isEmpty()) return {};
  return dragOf(item(s, rows[0]));
}

QueryListComponent::QueryListComponent(t_querylist *box)
    : model_(std::make_unique<QueryList>(box)), list_(std::make_unique<HierarchicalListBox>("", model_.get())) {
  list_->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
  addAndMakeVisible(*list_);
}

QueryListComponent::~QueryListComponent() { list_.reset(); }

void QueryListComponent::resized() { list_->setBounds(getLocalBounds()); }

extern "C" void querylist_initclass(void) {
  if (g_querylist) return;
  registerInfo();
  t_class *c = class_new("querylist", asMethod(querylistNew), asMethod(querylistFree), sizeof(t_querylist), nullptr,
                         atomtype_gimme, 0);
  if (!c) return;
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, boxflag_fontattr);
  // The filter methods take a plain symbol, so they can be sent as ordinary messages; leaving the
  // text out gives an empty pattern, which passes every item.
  class_addmethod(c, asMethod(filterContains), "perform_filter_contains", atomtype_defsym, 0);
  class_addmethod(c, asMethod(filterStartswith), "perform_filter_startswith", atomtype_defsym, 0);
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(jbox_notify, "notify");
  cant(queryGetcategories, "getcategories");
  cant(queryScrolltocategory, "scrolltocategory");
  cant(queryNewpatcherview, "newpatcherview");
  // Nothing to do when a view goes: the safe pointer clears itself when the component is deleted,
  // and open states are already kept in the shared categories.
  cant(nothingQuery, "freepatcherview");
  cant(nothingQuery, "patcherview_vis");
  cant(nothingQuery, "patcherview_invis");
  class_addattr(c,
                attr_offset_new("selectedname", ps_symbol, 0, nullptr, nullptr, offsetof(t_querylist, selectedname)));
  class_addattr(c, attr_offset_new("scrollpos", ps_float64, 0, nullptr, nullptr, offsetof(t_querylist, scrollpos)));
  uibox_setdefaultsize(c, 100, 100);
  class_register(ps_box, c);
  g_querylist = c;
}
