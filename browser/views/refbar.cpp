// See objectlists.h: the reference sidebar "refbar".
#include <algorithm>
#include <cstring>

#include "browser/views/objectlists.h"
#include "browser/views/objectlists_internal.h"
#include "browser/views/views_neighbours_internal.h"
#include "dataview/uiboxes.h"
#include "patcheredit/objectinfo.h"
#include "uikit/rowpainters.h"
#include "uikit/theme.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/refpage.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

using zel::asMethod;
using namespace zel::views;

namespace {

// Shows reference documentation as sections of rows that can be narrowed by a text pattern. A
// dictionary, either the class info at creation or one passed to dictionaryCategories, goes
// through buildSection and addItems into the sections in x->sections, and x->table finds a section
// by its key. filter() marks the items that pass, and the refbar model answers the list from those
// marks through item(). Sections are replaced as a whole, while their items live on in x->retired
// until the box is freed. The component is handed to a view, so the box reaches it through a safe
// pointer that may be null.
t_class *g_refbar = nullptr;

RefSection *sec(void *s) { return static_cast<RefSection *>(s); }

// Null until newpatcherview has made a component, and null again once that component is deleted,
// so callers ask on each use and test the result.
refbarComponent *current(t_refbar *x) { return x->component ? x->component->getComponent() : nullptr; }

// A null dictionary, a missing key and an entry of another type all give null, so calls can be
// chained without checks between them. The class test has to come before the cast.
t_dictionary *subDictionary(t_dictionary *d, t_symbol *key) {
  t_object *o = nullptr;
  if (!d || dictionary_getdictionary(d, key, &o) != KERR_NONE || !o || object_classname(o) != ps_dictionary)
    return nullptr;
  return reinterpret_cast<t_dictionary *>(o);
}

t_symbol *nonEmptySym(t_dictionary *d, const char *key) {
  t_symbol *s = nullptr;
  if (dictionary_getsym(d, gensym(key), &s) != KERR_NONE || !s || !s->s_name[0]) return nullptr;
  return s;
}

// Fills an item from the dictionary stored under its name.
void fillItem(t_obcinfo *item, t_dictionary *doc) {
  if (!doc) return;
  if (t_symbol *dn = nonEmptySym(doc, "displayname")) item->displayname = dn;
  // A digest that is still one of the two placeholder texts is passed over, so it is neither shown
  // in the row nor found by the contains filter.
  if (t_symbol *dg = nonEmptySym(doc, "digest")) {
    if (std::strcmp(dg->s_name, "TEXT HERE") != 0 && std::strcmp(dg->s_name, "TEXT_HERE") != 0) item->digest = dg;
  }
  if (item->dragrole == gensym("url")) item->link = nonEmptySym(doc, "href");
  // Objects drop the namespace that addItems gave them and take one from their package, ignoring
  // case. A package of KEL gives kel_dsp, which picks the kelobject icon and stops a double click
  // from opening anything; an unlisted package leaves null.
  if (item->dragrole == ps_object) {
    item->nspace = nullptr;
    if (t_symbol *pkg = nonEmptySym(doc, "zelpackage")) {
      if (juce::String(pkg->s_name).equalsIgnoreCase("QUOX"))
        item->nspace = gensym("quox");
      else if (juce::String(pkg->s_name).equalsIgnoreCase("Kel"))
        item->nspace = gensym("kel_dsp");
    }
  }
}

// Appends an item for every name of names (except "OBJARG_NAME"). With an
// option rule of 0 or 1, only entries that are dictionaries whose "option"
// (0 when missing) is zero, or nonzero, are taken.
void addItems(t_refbar *x, RefSection *s, t_dictionary *names, t_symbol *kind, int optionRule = -1) {
  long n = 0;
  t_symbol **keys = nullptr;
  if (!names || dictionary_getkeys_ordered(names, &n, &keys) != KERR_NONE) return;
  for (long i = 0; i < n; ++i) {
    if (keys[i] == gensym("OBJARG_NAME")) continue;
    // Null when the entry is no dictionary; without an option rule such an entry still becomes an
    // item that has just its name.
    t_dictionary *doc = subDictionary(names, keys[i]);
    if (optionRule >= 0) {
      t_atom_long option = 0;
      if (!doc) continue;
      dictionary_getlong(doc, gensym("option"), &option);
      // Any nonzero option counts as 1. An option of 3 is kept by rule 1 and skipped by rule 0,
      // while a missing option stays 0 and is kept by rule 0.
      if ((option != 0) != (optionRule == 1)) continue;
    }
    t_obcinfo *item = obcinfo_new(keys[i], kind, nullptr);
    if (!item) continue;
    item->nspace = x->classnamespace;
    fillItem(item, doc);
    s->items.push_back(item);
  }
  if (keys) dictionary_freekeys(names, n, keys);
}

// One section from the dictionary's entry under key; defaultKind is the
// kind of items whose key names none.
RefSection *buildSection(t_refbar *x, t_dictionary *d, t_symbol *key, t_symbol *header, t_symbol *defaultKind) {
  auto *s = new RefSection();
  t_symbol *attributes = gensym("attributes"), *options = gensym("options");
  // Attributes and options share the dictionary stored under "attributes" and are told apart by
  // the rule passed below: key options gives kind option with rule 1, key attributes gives kind
  // attribute with rule 0. Other keys pass -1, which applies no rule.
  s->key = key == options ? attributes : key;
  s->header = header;
  (*x->table)[s->key] = s;
  t_dictionary *sub = subDictionary(d, s->key);
  if (!sub) return s;
  // See-also entries are nested one level deeper, kinds outside and names inside. A kind url
  // holding the name home yields an item home of kind url, whose href fillItem then reads.
  if (key == gensym("seealsos")) {
    long n = 0;
    t_symbol **kinds = nullptr;
    if (dictionary_getkeys_ordered(sub, &n, &kinds) != KERR_NONE) return s;
    for (long i = 0; i < n; ++i) addItems(x, s, subDictionary(sub, kinds[i]), kinds[i]);
    if (kinds) dictionary_freekeys(sub, n, kinds);
    return s;
  }
  t_symbol *kind = defaultKind;
  if (key == attributes)
    kind = gensym("attribute");
  else if (key == options)
    kind = gensym("option");
  else if (key == gensym("methods"))
    kind = gensym("message");
  else if (key == gensym("objargs"))
    kind = gensym("argument");
  // Attributes keep only their entries (dictionaries) of the section's kind
  // of option.
  addItems(x, s, sub, kind, s->key == attributes ? (key == options ? 1 : 0) : -1);
  return s;
}

// Deletes the sections and the vector but only parks their items. Drag descriptions are built from
// item pointers, so an item may be referred to after its section is gone. x->retired must exist
// whenever this runs.
void retireSections(t_refbar *x, std::vector<RefSection *> *old) {
  for (RefSection *s : *old) {
    for (t_obcinfo *it : s->items) x->retired->push_back(it);
    delete s;
  }
  delete old;
}

// Takes ownership of fresh. x->sections is switched first so that the updating list finds the new
// sections in the model. No filter runs here, so the marked rows of the new sections stay empty
// until the next filter call.
void replaceSections(t_refbar *x, std::vector<RefSection *> *fresh) {
  std::vector<RefSection *> *old = x->sections;
  x->sections = fresh;
  // The list lets go of the old sections before they go.
  if (refbarComponent *c = current(x)) {
    c->list().updateContent();
    c->list().repaint();
  }
  retireSections(x, old);
}

// The table is cleared before building because buildSection enters each new section as it goes,
// and the old entries would point to sections that replaceSections deletes. A null dictionary
// leaves an empty list.
void dictionaryCategories(t_refbar *x, t_dictionary *d) {
  x->table->clear();
  auto *fresh = new std::vector<RefSection *>();
  long n = 0;
  t_symbol **keys = nullptr;
  if (d && dictionary_getkeys_ordered(d, &n, &keys) == KERR_NONE) {
    for (long i = 0; i < n; ++i) fresh->push_back(buildSection(x, d, keys[i], gensym_tr(keys[i]->s_name), ps_object));
    if (keys) dictionary_freekeys(d, n, keys);
  }
  replaceSections(x, fresh);
}

// Called from refbarNew on a table that is still empty, so it needs no clearing. The rows fix the
// display order whatever the order in info, and a key that info lacks still gives a section, just
// an empty one.
void classSections(t_refbar *x, t_dictionary *info) {
  struct Row {
    const char *key, *header;
  };
  const bool quox = x->classnamespace == gensym("quox");
  const Row rows[] = {{"inlets", "Inlets"},
                      {"outlets", "Outlets"},
                      {"objargs", "Arguments"},
                      {"methods", "Messages"},
                      {"attributes", quox ? "Dynamic Attributes" : "Attributes"},
                      {"options", "Fixed Attributes"},
                      {"examples", "Examples"},
                      {"seealsos", "See Also"},
                      {"tags", "Tags"},
                      {"constructors", "Constructors"}};
  auto *fresh = new std::vector<RefSection *>();
  for (const Row &r : rows) fresh->push_back(buildSection(x, info, gensym(r.key), gensym_tr(r.header), nullptr));
  replaceSections(x, fresh);
}

// Rebuilds marked, the indices of the passing items, and visible, their count. Each call starts
// from all items and tests its own pattern alone, so the two filters do not combine and the latest
// one decides. With items cycle~, cos~ and metro, prefix c marks 0 and 1, while contains et marks
// 2. Matching is case-sensitive, and an empty stored pattern passes everything.
void filter(t_refbar *x, t_symbol *pattern, bool prefix) {
  char *kept = prefix ? x->prefix : x->contains;
  keepPattern(kept, pattern);
  const size_t plen = std::strlen(kept);
  for (RefSection *s : *x->sections) {
    s->marked.clear();
    for (size_t i = 0; i < s->items.size(); ++i) {
      t_obcinfo *it = s->items[i];
      bool pass = plen == 0;
      if (!pass && prefix) pass = std::strncmp(it->name->s_name, kept, plen) == 0;
      if (!pass && !prefix)
        pass = std::strstr(it->name->s_name, kept) || (it->digest && std::strstr(it->digest->s_name, kept));
      it->mark = pass ? 1 : 0;
      if (pass) s->marked.push_back((int)i);
    }
    s->visible = (long)s->marked.size();
  }
  if (refbarComponent *c = current(x)) {
    c->list().updateContent();
    c->list().repaint();
  }
}

void filterContains(t_refbar *x, t_symbol *s) { filter(x, s, false); }
void filterStartswith(t_refbar *x, t_symbol *s) { filter(x, s, true); }

// The array of keys comes from sysmem_newptr and passes to the caller. A null keys pointer asks
// for the count alone. If the allocation fails the count goes back to 0, so a loop up to count
// never touches a null array.
void getcategories(t_refbar *x, long *count, t_symbol ***keys) {
  const long n = (long)x->sections->size();
  if (count) *count = n;
  if (!keys) return;
  *keys = nullptr;
  if (n == 0) return;
  *keys = static_cast<t_symbol **>(sysmem_newptr((t_ptr_size)(sizeof(t_symbol *) * n)));
  if (!*keys) {
    if (count) *count = 0;
    return;
  }
  for (long i = 0; i < n; ++i) (*keys)[i] = (*x->sections)[(size_t)i]->key;
}

void scrolltocategory(t_refbar *x, t_symbol *key) {
  auto it = x->table->find(key);
  if (it == x->table->end()) return;
  if (refbarComponent *c = current(x)) c->list().scrollToSectionHeader(it->second);
}

// The filter comes last, when current() already finds the component. It marks the rows of sections
// built before there was a view, which item() could not reach otherwise, and refreshes the list.
void newpatcherview(t_refbar *x, t_object *view) {
  auto *c = new refbarComponent(x);
  c->setVisible(true);
  *x->component = c;
  object_method(view, ps_setcontainedcomponent, &x->box.ob, c);
  filter(x, ps_, true);
}

void nothing(t_refbar *, t_object *) {}

t_zel_err selecteditemGet(t_refbar *x, t_object *, long *argc, t_atom **argv) {
  char made = 0;
  if (atom_alloc_array(2, argc, argv, &made) != KERR_NONE) return KERR_OUTOFMEM;
  (*argv)[0] = x->selecteditem[0];
  (*argv)[1] = x->selecteditem[1];
  *argc = 2;
  return KERR_NONE;
}

// Missing entries become ps_, so a single symbol sets the section key and resets the item name.
// The rows selected in the list do not change.
t_zel_err selecteditemSet(t_refbar *x, t_object *, long argc, t_atom *argv) {
  for (long i = 0; i < 2; ++i) atom_setsym(x->selecteditem + i, i < argc ? atom_getsym(argv + i) : ps_);
  return KERR_NONE;
}

void *refbarNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_refbar *>(object_alloc(g_refbar));
  if (!x) return nullptr;
  // These are made before jbox_new because its failure path frees the object, and refbarFree then
  // deletes them.
  x->sections = new std::vector<RefSection *>();
  x->table = new std::map<t_symbol *, RefSection *>();
  x->retired = new std::vector<t_obcinfo *>();
  x->component = new juce::Component::SafePointer<refbarComponent>();
  x->contains[0] = x->prefix[0] = 0;
  if (jbox_new(&x->box.ob, 67, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  x->selectedname = ps_;
  atom_setsym(x->selecteditem, ps_);
  atom_setsym(x->selecteditem + 1, ps_);
  x->fontname = nullptr;
  x->scrollpos = 0;
  x->objectname = ps_;
  x->classnamespace = ps_;
  attr_dictionary_process(x, d);
  // addItems copies the namespace into items, so the fallback must be settled before the class
  // info is read.
  if (!x->classnamespace || x->classnamespace == ps_) x->classnamespace = ps_box;
  // In this system no class carries documentation, so this finds none.
  t_object *info = x->objectname && x->objectname != ps_
                       ? object_refpage_get_class_info_fromclassname(x->objectname)
                       : nullptr;
  if (info && object_classname(info) == ps_dictionary) classSections(x, reinterpret_cast<t_dictionary *>(info));
  jbox_ready(&x->box.ob);
  return x;
}

// The sections are retired before the retired list is walked, so the last items are freed there
// too, each once. Deleting x->component destroys the safe pointer, not the component it refers to.
void refbarFree(t_refbar *x) {
  jbox_free(&x->box.ob);
  delete x->component;
  x->component = nullptr;
  if (x->sections) {
    retireSections(x, x->sections);
    x->sections = nullptr;
  }
  if (x->retired) {
    for (t_obcinfo *it : *x->retired) freeobject(&it->ob);
    delete x->retired;
    x->retired = nullptr;
  }
  delete x->table;
  x->table = nullptr;
}

}  // namespace

// ---- the model ----

int refbar::getNumSections() { return (int)box_->sections->size(); }
// The list gets the section itself as an opaque handle, which later calls cast back with sec(). It
// is valid until replaceSections retires the section.
void *refbar::getSectionAtIndex(int i) {
  return i >= 0 && i < getNumSections() ? (*box_->sections)[(size_t)i] : nullptr;
}
bool refbar::isSectionOpen(void *s) { return s && sec(s)->open; }
void refbar::sectionSetOpen(void *s, bool open) {
  if (s) sec(s)->open = open;
}
bool refbar::sectionShowsAll(void *s) { return s && sec(s)->showsAll; }
void refbar::sectionSetShowsAll(void *s, bool all) {
  if (s) sec(s)->showsAll = all;
}
bool refbar::isSectionHeaderVisible(void *s) { return s && sec(s)->visible != 0; }
int refbar::getNumRowsForSection(void *s) { return s ? (int)sec(s)->visible : 0; }
juce::String refbar::getSectionHeaderName(void *s) { return s ? textOf(sec(s)->header) : juce::String(); }
int refbar::getSectionDefaultShowingItemCount(void *) { return 150; }
juce::Font refbar::getSectionHeaderFont(void *) { return zel::uikit::interfaceFont(14.0f, juce::Font::bold); }

// Rows count the filtered items, so they go through marked. With marked holding 2 and 5, row 1
// returns items[5] and row 2 returns null.
t_obcinfo *refbar::item(void *s, int row) {
  if (!s || row < 0 || row >= (int)sec(s)->marked.size()) return nullptr;
  return sec(s)->items[(size_t)sec(s)->marked[(size_t)row]];
}

void refbar::getSectionItem(void *s, int row, juce::Image &icon, juce::Image *second, juce::String &text,
                            juce::String &detail) {
  icon = {};
  if (second) *second = {};
  text.clear();
  detail.clear();
  t_obcinfo *it = item(s, row);
  if (!it) return;
  t_symbol *kind = it->dragrole;
  const juce::String shown = textOf(it->displayname ? it->displayname : it->name);
  if (kind == gensym("vignette") || kind == gensym("tutorial") || kind == gensym("topic")) {
    // A page without a description still shows its name.
    text = it->digest ? textOf(it->digest) : shown;
  } else {
    text = shown;
    detail = textOf(rowDigest(it));
  }
  // Nested patcher kinds are tested before the namespace, so a poly_patcher item in the quox
  // namespace still gets the patcher icon.
  t_symbol *iconKind = kind;
  if (kind == gensym("pfft_patcher") || kind == gensym("poly_patcher"))
    iconKind = gensym("patcher");
  else if (it->nspace == gensym("quox"))
    iconKind = gensym("quoxobject");
  else if (it->nspace == gensym("kel_dsp"))
    iconKind = gensym("kelobject");
  icon = kindIcon(iconKind);
}

void refbar::sectionItemDoubleClicked(void *s, int row, const juce::MouseEvent &) {
  t_obcinfo *it = item(s, row);
  if (!it) return;
  if (it->nspace && it->nspace != ps_box && it->nspace != gensym("quox")) return;
  t_objectinfo info{it->name, it->dragrole, it->displayname, it->link};
  objectinfo_open(&info);
}

// A row without an item changes nothing, so the last choice stays stored. selecteditem is written
// before the selectedname attribute is set, so anything reacting to selectedname already finds the
// matching pair.
void refbar::selectedRowsChangedInSection(void *s, int row) {
  t_obcinfo *it = item(s, row);
  if (!it) return;
  atom_setsym(box_->selecteditem, sec(s)->key);
  atom_setsym(box_->selecteditem + 1, it->name);
  object_attr_setsym(&box_->box.ob, gensym("selectedname"), it->name);
}

bool refbar::paintSectionRowItem(void *s, int row, juce::Graphics &g, int width, int height, bool selected) {
  juce::Image icon;
  juce::String text, detail;
  getSectionItem(s, row, icon, nullptr, text, detail);
  const char *colour = selected ? "inspector_selectedrow" : (row % 2 == 0 ? "refbar_stripe2" : "inspector_background");
  g.setColour(zel::uikit::themeColour(colour));
  zel::uikit::paintRowItem(g, width, height, false, false, getSectionItemFont(s, row), icon, nullptr, text, detail,
                           true);
  return true;
}

bool refbar::paintSectionHeader(void *s, juce::Graphics &g, int width, int height, bool) {
  if (!s) return false;
  g.fillAll(zel::uikit::themeColour("inspector_header_background"));
  g.setColour(zel::uikit::themeColour("inspector_headerline"));
  g.fillRect(0, 0, width, 1);
  const juce::Colour text = zel::uikit::themeColour("zelwindow_posttext");
  zel::uikit::drawDisclosureTriangle(g, text, width, height, isSectionOpen(s));
  // The title starts at x 26, so a width of 27 leaves it one pixel and a narrower header has no
  // room for it.
  if (width >= 27) {
    g.setColour(text);
    g.setFont(getSectionHeaderFont(s));
    g.drawText(getSectionHeaderName(s), 26, 0, width - 26, height - 1, juce::Justification::centredLeft, true);
  }
  return true;
}

juce::Colour refbar::getSectionHeaderBackgroundColour(void *, bool) {
  return zel::uikit::themeColour("refbar_headerline");
}
juce::Colour refbar::getSectionHeaderTextColour(void *, bool) { return zel::uikit::themeColour("zelwindow_posttext"); }
juce::Colour refbar::getSectionItemTextColour(void *, int, bool) {
  return zel::uikit::themeColour("zelwindow_posttext");
}

// Drags one item, the first of rows: rows 3 and 4 give row 3, and an empty set falls back to row
// 0.
juce::String refbar::getSectionDragSourceDescription(void *s, const juce::SparseSet<int> &rows) {
  t_obcinfo *it = item(s, rows.isEmpty() ? 0 : rows[0]);
  if (!it) return {};
  return zel::views::dragDescription({&it->ob});
}

refbarComponent::refbarComponent(t_refbar *box)
    : model_(std::make_unique<refbar>(box)), list_(std::make_unique<HierarchicalListBox>("", model_.get())) {
  list_->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
  addAndMakeVisible(*list_);
}

// The list holds a raw pointer to the model, so it goes first.
refbarComponent::~refbarComponent() { list_.reset(); }

void refbarComponent::resized() { list_->setBounds(getLocalBounds()); }

extern "C" void refbar_initclass(void) {
  // g_refbar is set at the very end, so a second call does nothing after success but tries again
  // if class_new failed.
  if (g_refbar) return;
  t_class *c = class_new("refbar", asMethod(refbarNew), asMethod(refbarFree), sizeof(t_refbar), nullptr,
                         atomtype_gimme, 0);
  if (!c) return;
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  class_addmethod(c, asMethod(filterContains), "perform_filter_contains", atomtype_defsym, 0);
  class_addmethod(c, asMethod(filterStartswith), "perform_filter_startswith", atomtype_defsym, 0);
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(jbox_notify, "notify");
  cant(dictionaryCategories, "dictionary_categories");
  cant(getcategories, "getcategories");
  cant(scrolltocategory, "scrolltocategory");
  cant(newpatcherview, "newpatcherview");
  cant(nothing, "freepatcherview");
  cant(nothing, "patcherview_vis");
  cant(nothing, "patcherview_invis");
  class_addattr(c, attr_offset_new("selectedname", ps_symbol, 0, nullptr, nullptr, offsetof(t_refbar, selectedname)));
  class_addattr(c, attr_offset_new("fontname", ps_symbol, 0, nullptr, nullptr, offsetof(t_refbar, fontname)));
  class_addattr(c, attr_offset_new("scrollpos", ps_float64, 0, nullptr, nullptr, offsetof(t_refbar, scrollpos)));
  class_addattr(c, attr_offset_new("objectname", ps_symbol, 0, nullptr, nullptr, offsetof(t_refbar, objectname)));
  class_addattr(c, attr_offset_new("classnamespace", ps_symbol, 0, nullptr, nullptr,
                                   offsetof(t_refbar, classnamespace)));
  class_addattr(c, attribute_new("selecteditem", ps_atom, 0, asMethod(selecteditemGet), asMethod(selecteditemSet)));
  uibox_setdefaultsize(c, 100, 100);
  class_register(ps_box, c);
  g_refbar = c;
}
