// The file browser panel: queries, filter tabs, details, rows, the view
// switch, layout and the panel's notifications. Opening, the registry of
// open panels and freeing are in patcherbrowser_open.cpp.

#include "browser/views/patcherbrowser.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "browser/search/browsermodel.h"
#include "browser/views/patcherbrowser_internal.h"
#include "browser/views/views_neighbours_internal.h"
#include "uikit/theme.h"
#include "zel/charset.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jmenu.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_script.h"
#include "zel/object_method.h"
#include "zel/patcherview.h"

namespace zel::views {

// Links the attribute to a theme colour and then writes the present colour into it as red, green,
// blue and alpha. A null object is skipped, so callers may pass the object of a box that was not
// made.
void themeColour(t_object *o, const char *attr, const char *id) {
  if (!o) return;
  jcolor_linkcolor(o, gensym(id), gensym(attr));
  // Shown at once, not only at the next theme change.
  const t_jrgba c = zel::uikit::themeRgba(id, t_jrgba{0, 0, 0, 0});
  t_atom a[4];
  atom_setfloat(a, c.red);
  atom_setfloat(a + 1, c.green);
  atom_setfloat(a + 2, c.blue);
  atom_setfloat(a + 3, c.alpha);
  object_attr_setvalueof(o, gensym(attr), 4, a);
}

// Finds an optional message of the owner. An unanswered message is found as method_false, which is
// turned into null here, so that callers can test the result with a plain if and use their own
// default.
method ownerMethod(t_object *owner, const char *name) {
  if (!owner) return nullptr;
  method m = object_getmethod(owner, gensym(name));
  return m == asMethod(method_false) ? nullptr : m;
}

t_object *boxObject(t_object *box) { return box ? jbox_get_object(box) : nullptr; }

// Checks that the attribute exists before reading it and gives the empty symbol otherwise. The
// result is not null, so callers read s_name without a test of their own.
t_symbol *ownerSym(t_patcherbrowser *x, const char *attr) {
  t_symbol *s =
      x->owner && object_attr_get(x->owner, gensym(attr)) ? object_attr_getsym(x->owner, gensym(attr)) : nullptr;
  return s ? s : ps_;
}

// An absent owner or attribute reads as 0, which the layout takes as "no details area" when it
// asks for detailsheight.
long ownerLong(t_patcherbrowser *x, const char *attr) {
  return x->owner && object_attr_get(x->owner, gensym(attr)) ? (long)object_attr_getlong(x->owner, gensym(attr)) : 0;
}

// A named class other than "results" counts as a grid, while an empty name counts as the plain
// list. buildResults makes the same choice when it falls back to "results".
bool isGrid(t_patcherbrowser *x) {
  t_symbol *c = ownerSym(x, "results_classname");
  return *c->s_name && c != ps_results;
}

// ---- rows and tabs

long resultCount(t_patcherbrowser *x) {
  t_object *list = nullptr;
  if (!x->results || dictionary_getatomarray(x->results, ps_results, &list) != KERR_NONE || !list) return 0;
  return (long)atomarray_getsize(reinterpret_cast<t_atomarray *>(list));
}

// The row's dictionary is borrowed from x->results and goes stale when the next results message
// replaces that dictionary. A negative row, a row past the end or an entry that is no object gives
// null, which dictSym and dictText accept.
t_dictionary *nthResult(t_patcherbrowser *x, long row) {
  t_object *list = nullptr;
  if (row < 0 || !x->results || dictionary_getatomarray(x->results, ps_results, &list) != KERR_NONE || !list)
    return nullptr;
  t_atom a;
  if (atomarray_getindex(reinterpret_cast<t_atomarray *>(list), row, &a) != KERR_NONE) return nullptr;
  return atom_gettype(&a) == atomtype_obj ? static_cast<t_dictionary *>(atom_getobj(&a)) : nullptr;
}

namespace {

t_atomarray *tabsArray(t_patcherbrowser *x) {
  t_object *tabs = nullptr;
  if (!x->filtertabs || dictionary_getatomarray(x->filtertabs, ps_tabs, &tabs) != KERR_NONE) return nullptr;
  return reinterpret_cast<t_atomarray *>(tabs);
}

long tabCount(t_patcherbrowser *x) {
  t_atomarray *a = tabsArray(x);
  return a ? (long)atomarray_getsize(a) : 0;
}

t_dictionary *nthTab(t_patcherbrowser *x, long i) {
  t_atomarray *tabs = tabsArray(x);
  t_atom a;
  if (!tabs || i < 0 || atomarray_getindex(tabs, i, &a) != KERR_NONE || atom_gettype(&a) != atomtype_obj)
    return nullptr;
  return static_cast<t_dictionary *>(atom_getobj(&a));
}

// Entries that are not symbols are left out, so an index into this list counts symbols alone.
// x->subcategory and the submenu's ids are indices of this kind.
std::vector<t_symbol *> subcategoriesOf(t_dictionary *tab) {
  std::vector<t_symbol *> out;
  long n = 0;
  t_atom *atoms = nullptr;
  if (!tab || dictionary_getatoms(tab, ps_subcategories, &n, &atoms) != KERR_NONE) return out;
  for (long i = 0; i < n; ++i)
    if (atom_gettype(atoms + i) == atomtype_sym) out.push_back(atom_getsym(atoms + i));
  return out;
}

// Null means the entry is missing or no symbol, which callers tell apart from an entry that holds
// the empty symbol.
t_symbol *dictSym(t_dictionary *d, const char *key) {
  t_symbol *s = nullptr;
  if (!d || dictionary_getsym(d, gensym(key), &s) != KERR_NONE) return nullptr;
  return s;
}

// Turns the entry's atoms into one text, so a file name stored as a number or as several atoms
// still comes out as a string. The buffer is copied into the result and freed here.
std::string dictText(t_dictionary *d, const char *key) {
  long n = 0;
  t_atom *atoms = nullptr;
  if (!d || dictionary_getatoms(d, gensym(key), &n, &atoms) != KERR_NONE || n < 1) return "";
  long size = 0;
  char *text = nullptr;
  std::string out;
  if (atom_gettext(n, atoms, &size, &text, atomtext_rawsymbols) == KERR_NONE && text) out = text;
  if (text) sysmem_freeptr(text);
  return out;
}

// One table for the life of the program, made on first use and shared by the panels. It outlives
// them, which is how a reopened panel finds its last tab.
t_dictionary *selectedTabs() {
  static t_dictionary *d = dictionary_new();
  return d;
}

// The key depends on the category alone: "audio" gives "patcherbrowser_audio_selectedtab". Panels
// of the same category therefore share one saved tab.
t_symbol *tabKey(t_patcherbrowser *x) {
  char key[512];
  std::snprintf(key, sizeof key, "patcherbrowser_%s_%s", x->category ? x->category->s_name : "", "selectedtab");
  return gensym(key);
}

// The panel takes a reference of its own and the caller keeps the one it had. The early return
// matters: with the same dictionary, the release below could free it before it is retained again.
void replaceExtra(t_patcherbrowser *x, t_dictionary *d) {
  if (d == x->queryextra) return;
  if (x->queryextra) object_release(reinterpret_cast<t_object *>(x->queryextra));
  x->queryextra = d;
  if (d) object_retain(reinterpret_cast<t_object *>(d));
}

// Stores a copy of the current query extra under the category's key, so later changes to the extra
// leave the saved state alone. Without an extra nothing is saved, not even the search text.
void saveTab(t_patcherbrowser *x) {
  if (!x->queryextra) return;
  t_dictionary *tabs = selectedTabs();
  t_symbol *key = tabKey(x);
  if (dictionary_hasentry(tabs, key)) dictionary_deleteentry(tabs, key);
  // The copy keeps the search text too, so reopening shows it again.
  t_dictionary *copy = dictionary_clone(x->queryextra);
  if (dictionary_hasentry(copy, ps_filter)) dictionary_deleteentry(copy, ps_filter);
  dictionary_appendsym(copy, ps_filter, x->searchtext ? x->searchtext : ps_);
  dictionary_appenddictionary(tabs, key, reinterpret_cast<t_object *>(copy));
}

}  // namespace

void sendquery(t_patcherbrowser *x) {
  if (!x->model) return;
  t_dictionary *q = dictionary_new();
  dictionary_appendsym(q, ps_text, x->searchtext ? x->searchtext : ps_);
  dictionary_appendsym(q, ps_category, x->category ? x->category : ps_);
  dictionary_appendsym(q, ps_classnamespace, x->classnamespace ? x->classnamespace : ps_);
  // The extra goes in as a clone because q is freed below together with what it holds, while
  // x->queryextra has to last for the next query. With no extra an empty dictionary is sent, so
  // the entry is present either way.
  dictionary_appenddictionary(
      q, ps_extra, reinterpret_cast<t_object *>(x->queryextra ? dictionary_clone(x->queryextra) : dictionary_new()));
  zel::search::browsermodel_query(reinterpret_cast<zel::search::t_browsermodel *>(x->model), q);
  object_free(q);
}

// Where a tab choice ends up, whether it came from a click, the submenu or a restored state. The
// owner turns the tab and subcategory into the query extra, which is then kept, saved and sent. If
// the owner gives none, the previous extra is saved and sent again.
void selectTab(t_patcherbrowser *x, long tab, long sub) {
  if (sub != x->subcategory) {
    x->subcategory = sub;
    // tabGetitem writes the subcategory after the tab's label, so the row has to be redrawn when
    // it changes.
    if (x->filterlist) object_method(boxObject(x->filterlist), ps_repaintrow, (void *)(t_atom_long)tab);
  }
  t_dictionary *d = nullptr;
  if (method m = ownerMethod(x->owner, "ouc_dictionary")) zel::invoke(m, x->owner, tab, sub, &d);
  if (d) {
    replaceExtra(x, d);
    // replaceExtra has taken its own reference, so the one that came with the owner's answer is
    // dropped here.
    object_release(reinterpret_cast<t_object *>(d));
  }
  saveTab(x);
  sendquery(x);
}

// Gives the first selected row, or -1 when there is no box or no selection. The atoms are
// allocated by the attribute call and have to be freed here.
long listSelected(t_object *box) {
  long n = 0;
  t_atom *atoms = nullptr;
  long value = -1;
  if (box && object_attr_getvalueof(boxObject(box), ps_selected, &n, &atoms) == KERR_NONE && n > 0)
    value = (long)atom_getlong(atoms);
  if (atoms) sysmem_freeptr(atoms);
  return value;
}

// Selects a tab so that selectTab runs in either case. Normally the list reports the change
// through tabItemselected; when it would stay silent, the call is made here. With tab 2 selected
// and 2 asked for again, as when another subcategory of the same tab is picked, the second path is
// taken.
void setSelected(t_patcherbrowser *x, long index) {
  if (!x->filterlist) return;
  const long before = listSelected(x->filterlist);
  object_attr_setlong(boxObject(x->filterlist), ps_selected, index);
  // A list not shown yet keeps no selection and tells nothing, nor does one
  // whose selection stays: select here.
  if (before == index || listSelected(x->filterlist) != index) {
    // -1 means that no subcategory is waiting, which selects the first one. The value is cleared
    // as it is used, so that a later plain click on a tab does not pick it up.
    const long pending = x->pendingsubcategory < 0 ? 0 : x->pendingsubcategory;
    x->pendingsubcategory = -1;
    selectTab(x, index, pending);
  }
}

namespace {

// The saved tab of the category: true when one was restored.
bool restoreTab(t_patcherbrowser *x) {
  t_object *found = nullptr;
  if (dictionary_getdictionary(selectedTabs(), tabKey(x), &found) != KERR_NONE || !found) return false;
  auto *saved = reinterpret_cast<t_dictionary *>(found);
  if (dictionary_hasentry(saved, ps_filter)) {
    // The text is put back before the tab is looked up. If the tab no longer exists and the caller
    // falls back to the first one, the query still carries the saved text.
    x->searchtext = gensym(dictText(saved, "filter").c_str());
    t_atom a;
    atom_setsym(&a, x->searchtext);
    if (x->searchfield) object_method_typed(boxObject(x->searchfield), ps_set, 1, &a, nullptr);
  }
  // The extra holds the tab's label under "category". Tabs are matched by label and not by
  // position, so a saved tab is found again after the order has changed. Symbols are unique per
  // name, so comparing pointers is enough.
  t_symbol *label = dictSym(saved, "category");
  if (!label) return false;
  for (long i = 0, n = tabCount(x); i < n; ++i) {
    t_dictionary *tab = nthTab(x, i);
    if (dictSym(tab, "label") != label) continue;
    t_symbol *sub = dictSym(saved, "subcategory");
    const std::vector<t_symbol *> subs = subcategoriesOf(tab);
    // A saved subcategory that the tab no longer has falls back to the first one.
    long index = 0;
    for (size_t k = 0; sub && k < subs.size(); ++k)
      if (subs[k] == sub) {
        index = (long)k;
        break;
      }
    // Has to be set before setSelected, which uses it up while selecting.
    x->pendingsubcategory = index;
    setSelected(x, i);
    return true;
  }
  return false;
}

}  // namespace

// Starts the first query, and starts again after a database update. With a filter list the query
// follows from selecting a tab, so nothing is sent here directly. Without one the owner is asked
// for the extra of tab 0, subcategory 0, and no saved tab is restored.
void initquery(t_patcherbrowser *x) {
  if (x->filterlist) {
    // The list learns the tabs' count before one is selected.
    object_method(boxObject(x->filterlist), ps_refresh);
    if (!restoreTab(x)) setSelected(x, 0);
    return;
  }
  t_dictionary *d = nullptr;
  if (method m = ownerMethod(x->owner, "ouc_dictionary")) zel::invoke(m, x->owner, 0L, 0L, &d);
  if (d) {
    replaceExtra(x, d);
    object_release(reinterpret_cast<t_object *>(d));
  }
  sendquery(x);
}

void updatefiltertabs(t_patcherbrowser *x) {
  // Read before the refresh, because the list may lose its selection when its rows change.
  const long old = listSelected(x->filterlist);
  t_dictionary *d = nullptr;
  if (method m = ownerMethod(x->owner, "filtertab")) zel::invoke(m, x->owner, &d);
  if (d) {
    // The panel owns the tab dictionary and frees the old one once the owner has given another.
    // Without an answer the present tabs stay.
    if (x->filtertabs) object_free(x->filtertabs);
    x->filtertabs = d;
  }
  if (!x->filterlist) return;
  object_method(boxObject(x->filterlist), ps_refresh);
  // Keeps the position while it still exists: 4 stays 4 among six tabs, but becomes 0 when three
  // are left. No selection, -1, becomes 0 too.
  const long index = old >= 0 && old < tabCount(x) ? old : 0;
  object_attr_setlong(boxObject(x->filterlist), ps_selected, index);
}

// ---- details

void showDetails(t_patcherbrowser *x, long row) {
  if (!x->details) return;
  t_object *d = boxObject(x->details);
  const bool markup = object_classname(d) == ps_markup;
  std::string text;
  // Row -1 stands for no row: the owner is not asked and the details are cleared.
  if (row != -1) {
    char *made = nullptr;
    char mustfree = 0;
    // The owner hands back a text and says through mustfree whether it was allocated for this
    // call. It is copied before it is freed, so what follows does not depend on who owned it.
    if (method m = ownerMethod(x->owner, "makedetails")) zel::invoke(m, x->owner, nthResult(x, row), &made, &mustfree);
    if (made) text = made;
    if (made && mustfree) sysmem_freeptr(made);
  }
  if (markup) {
    // The text is emptied first because the next message puts the new text in front of what is
    // there.
    object_attr_setsym(d, ps_text, ps_);
    object_method(d, ps_prepend2, text.c_str());
    return;
  }
  // Without the markup box the details show as plain text: tags dropped.
  std::string plain;
  // "a<br>b<i>c</i>" becomes "a bc": a tag that starts with "<br" leaves a space and other tags
  // leave nothing. A "<" without a closing ">" ends the text there.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      const size_t end = text.find('>', i);
      if (end == std::string::npos) break;
      if (text.compare(i, 3, "<br") == 0) plain += ' ';
      i = end;
      continue;
    }
    plain += text[i];
  }
  t_atom a;
  atom_setsym(&a, gensym(plain.c_str()));
  object_method_typed(d, ps_set, 1, &a, nullptr);
}

// ---- dragging and inserting

t_object *makeDragger(t_patcherbrowser *x, long row) {
  // Gives null for a row without a kind, which therefore can be neither dragged nor inserted. The
  // owner may supply another name for the drag; otherwise the file name is used. The caller has to
  // free or keep the dragger.
  t_dictionary *result = nthResult(x, row);
  t_symbol *kind = dictSym(result, "kind");
  if (!result || !kind || !*kind->s_name) return nullptr;
  const std::string name = dictText(result, "filename");
  t_symbol *dragname = nullptr;
  if (method m = ownerMethod(x->owner, "getname")) zel::invoke(m, x->owner, x, row, gensym(name.c_str()), &dragname);
  return browserdragger_new(x, row, kind, gensym(name.c_str()), dragname ? dragname : gensym(name.c_str()));
}

// ---- layout

namespace {

// Null boxes are skipped, so the layout can place optional boxes without testing for them.
void place(t_object *box, double x, double y, double w, double h) {
  if (box) object_attr_set_xywh(box, ps_patching_rect, x, y, w, h);
}

}  // namespace

void patcherbrowser_layout(t_patcherbrowser *x) {
  juce::Component *c = patcherbrowser_component(x);
  if (!c) return;
  const double W = c->getWidth(), H = c->getHeight();
  const double D = (double)ownerLong(x, "detailsheight");
  // T is the top of the lists. The switch row runs from 31 to 55, so the lists start at 55 with it
  // and at 31 without.
  double T = x->hasviewswitch ? 55 : 31;
  if (method m = ownerMethod(x->owner, "option_layout")) {
    // The owner gets a strip that starts one pixel above the lists' usual top and may move it. The
    // lists then start 29 below its top: an unchanged 54 gives 83.
    t_rect r{0, x->hasviewswitch ? 54.0 : 30.0, 240, 28};
    zel::invoke(m, x->owner, x, x->patcher, x->view, &r);
    T = r.y + 29;
  }
  if (x->label) {
    t_atom a;
    atom_setsym(&a, ownerSym(x, "label"));
    object_method_typed(boxObject(x->label), ps_set, 1, &a, nullptr);
  }
  place(x->label, 5, 3, 70, 20);
  place(x->searchfield, 94, 3, W - 97, 22);
  // The height left for the lists. With H 400, D 80 and T 55 it is 400 - 90 - 55 = 255, so they
  // end at 310, the separator lies at 319 and the details start at 320.
  const double M = H - (D != 0 ? D + 10 : 0) - T;
  if (x->filterlist) {
    // The tabs take x 5 to 120, which is where the results begin below. A grid has no tab column
    // and uses the full width.
    place(x->filterlist, 5, T, 115, M);
  } else if (method m = ownerMethod(x->owner, "filtertab_layout")) {
    t_rect r{5, T, 115, M};
    zel::invoke(m, x->owner, x, x->patcher, x->view, &r);
  }
  if (isGrid(x))
    place(x->resultsbox, 0, T, W, M);
  else
    place(x->resultsbox, 120, T, W - 120, M);
  if (D != 0) {
    place(x->details, 5, H - D, W - 10, D);
    place(x->separator, 5, H - D - 1, W - 10, 1);
  } else {
    // Without a details height the boxes are moved out of sight and not deleted, so a later layout
    // can bring them back.
    place(x->details, -100, -100, 10, 10);
    place(x->separator, -100, -100, 1, 1);
  }
  if (x->hasviewswitch) {
    place(x->switchlabels[0], 22, 31, 98, 24);
    place(x->switchlabels[1], 142, 31, 98, 24);
    place(x->switchicons[0], 7, 36, 12, 12);
    place(x->switchicons[1], 127, 36, 12, 12);
    place(x->switchareas[0], 0, 31, 120, 24);
    place(x->switchareas[1], 120, 31, 120, 24);
  }
}

// ---- results box

void buildResults(t_patcherbrowser *x) {
  // Makes the results box from the owner's results_classname, so switchView changes that attribute
  // before it calls this. The boxes get a nominal rectangle, and patcherbrowser_layout has to
  // follow.
  t_symbol *cls = ownerSym(x, "results_classname");
  if (!*cls->s_name) cls = ps_results;
  // The boxes made below name their controller by this symbol, so it has to point at this panel
  // before they are created. Another open panel may have bound it last.
  ps___patcherbrowser__->s_thing = &x->ob;
  const t_jrgba bg = zel::uikit::themeRgba("browser_background", t_jrgba{0, 0, 0, 0});
  t_symbol *font = systemfontsym();
  // An empty kind is written as a pair of quotes, so that the @kind attribute still has a value
  // before the next attribute begins.
  x->resultsbox = newobject_sprintf(
      x->patcher,
      "@zelclass %s @controllername %s @kind %s @fontsize 11 @fontname \"%s\" @patching_rect 10 10 10 10 @multiselect %ld "
      "@bgcolor %.2f %.2f %.2f %.2f",
      cls->s_name, "__patcherbrowser__", *ownerSym(x, "kind")->s_name ? ownerSym(x, "kind")->s_name : "\"\"",
      font ? font->s_name : "Arial", ownerLong(x, "multiselect"), bg.red, bg.green, bg.blue, bg.alpha);
  if (x->resultsbox) {
    if (method m = ownerMethod(x->owner, "results_customize")) zel::invoke(m, x->owner, boxObject(x->resultsbox));
    // The panel listens to the box for its notifications, among them the one sent when it is
    // freed, which clears the pointer in patcherbrowser_notify.
    object_attach_byptr_register(x, boxObject(x->resultsbox), ps_box);
  }
  // The tab list is made beside the plain list alone, and not when the owner lays out tabs of its
  // own. The filtertab prefix sends its questions to the filtertab_ methods, which lets both lists
  // share one controller.
  if (cls == ps_results && !ownerMethod(x->owner, "filtertab_layout"))
    x->filterlist = newobject_sprintf(
        x->patcher, "@zelclass results @controllername %s @fontsize 11 @fontname \"%s\" @patching_rect 10 10 10 10 @prefix filtertab",
        "__patcherbrowser__", font ? font->s_name : "Arial");
}

void deleteResults(t_patcherbrowser *x) {
  if (x->resultsbox) {
    // Detached first, so that the deletion is not reported back to the panel.
    object_detach_byptr(x, boxObject(x->resultsbox));
    jpatcher_deleteobj(x->patcher, x->resultsbox);
  }
  if (x->filterlist) jpatcher_deleteobj(x->patcher, x->filterlist);
  x->resultsbox = x->filterlist = nullptr;
}

void colourSwitch(t_patcherbrowser *x, bool grid) {
  if (!x->hasviewswitch) return;
  for (int i = 0; i < 2; ++i) {
    // Entry 0 is the grid and entry 1 the list. With grid false, entry 0 gives true == false, not
    // chosen, and entry 1 gives false == false, chosen.
    const bool chosen = (i == 0) == grid;
    if (x->switchlabels[i]) {
      const char *id = chosen ? "toolbar_active_unique" : "zelwindow_posttext";
      t_object *label = boxObject(x->switchlabels[i]);
      themeColour(label, "textcolor", id);
    }
    if (x->switchicons[i]) object_method(boxObject(x->switchicons[i]), ps_int, (void *)(t_atom_long)(chosen ? 1 : 0));
  }
}

// Replaces the results box by one of the other class. The order matters: the owner's attribute
// decides the class, the selection is read while the old box exists, and the query comes last
// because the new box has to be there to show the answer.
void switchView(t_patcherbrowser *x, bool grid) {
  if (grid == isGrid(x)) return;
  if (!grid) {
    object_attr_setsym(x->owner, ps_results_classname, ps_results);
    object_method(x->owner, ps_close);
  } else {
    object_attr_setsym(x->owner, ps_results_classname, ps_photogrid);
  }
  colourSwitch(x, grid);
  // A selection left from an earlier switch, whose refresh has not come yet, is dropped. The new
  // one waits until results_refreshed, when the rows exist again.
  if (x->savedselection) sysmem_freeptr(x->savedselection);
  x->savedselection = nullptr;
  x->savedcount = 0;
  if (x->resultsbox) object_attr_getvalueof(boxObject(x->resultsbox), ps_selected, &x->savedcount, &x->savedselection);
  deleteResults(x);
  buildResults(x);
  patcherbrowser_layout(x);
  sendquery(x);
}

// ---- the full browser

void openquery(t_patcherbrowser *x) {
  const std::string text = std::string(ownerSym(x, "omnistring")->s_name) + " " +
                           (x->searchtext ? x->searchtext->s_name : "");
  // URL encoding turns a byte into at most three characters, as a space into %20, and one more is
  // needed for the ending zero: 10 for a text of 3 bytes.
  std::vector<char> encoded(text.size() * 3 + 1);
  charset_urlencode(text.c_str(), encoded.data());
  const std::string where = std::string("#browse/") + encoded.data();
  t_atom a[2];
  atom_setsym(a, gensym(where.c_str()));
  atom_setsym(a + 1, ps_file);
  // The unified browser of this system makes no object; whatever the class
  // gives is not kept.
  if (class_findbyname(ps_nobox, ps_unibrowser))
    if (auto *made = static_cast<t_object *>(object_new_typed(ps_nobox, ps_unibrowser, 2, a))) (void)made;
}

// ---- the answers of the lists

namespace answers {

void rowheight(t_patcherbrowser *, long *h) {
  if (h) *h = 22;
}
void count(t_patcherbrowser *x, long *n) {
  if (n) *n = resultCount(x);
}
// The strings handed out are symbol names, which stay in the symbol table, so mustfree is 0. A row
// without a dictionary shows as empty text, and the owner is still asked for its info with a null
// dictionary.
void getitem(t_patcherbrowser *x, long row, long, char **text, char **filename, void *info, char *mustfree) {
  t_dictionary *r = nthResult(x, row);
  t_symbol *shown = dictSym(r, "displayname");
  if (text) *text = const_cast<char *>(shown ? shown->s_name : "");
  if (filename) {
    t_symbol *f = dictSym(r, "filename");
    *filename = const_cast<char *>(f ? f->s_name : "");
  }
  if (info)
    if (method m = ownerMethod(x->owner, "getresultinfo")) zel::invoke(m, x->owner, row, r, info);
  if (mustfree) *mustfree = 0;
}
// Even and odd rows alternate between two backgrounds. An unselected row gets a fully transparent
// selection colour.
void itemcolors(t_patcherbrowser *, long row, long selected, t_jrgba *bg, t_jrgba *sel, t_jrgba *text) {
  *bg = zel::uikit::themeRgba(row % 2 == 0 ? "patcherbrowser_results_lightrowbg" : "patcherbrowser_results_darkrowbg",
                              t_jrgba{0, 0, 0, 0});
  *sel = selected ? zel::uikit::themeRgba("patcherbrowser_results_selected", t_jrgba{0, 0, 0, 0}) : t_jrgba{0, 0, 0, 0};
  *text = zel::uikit::themeRgba("patcherbrowser_results_textcolor", t_jrgba{0, 0, 0, 0});
}
void itemselected(t_patcherbrowser *x, long row) { showDetails(x, row); }
// Inserts the row into the host patcher through the same dragger that a real drag uses. Nothing
// happens without a host view or for a row that makes no dragger.
void itemdblclick(t_patcherbrowser *x, long row) {
  t_object *patcher = x->hostview ? patcherview_get_patcher(x->hostview) : nullptr;
  if (!patcher) return;
  t_object *dragger = makeDragger(x, row);
  if (!dragger) return;
  // The host patcher inserts it as a drop at its view's middle would.
  if (_jdrag *drag = jdrag_new()) {
    jdrag_addsource(drag, dragger, 0);
    object_method(patcher, gensym("insertdrag"), drag, x->hostview);
    jdrag_new();  // the shared drag keeps no pointer to the dragger freed next
  }
  // The insertion is over by now, so the dragger is freed here. getdrag passes its own to
  // keepDragger instead, because that drag goes on after the call.
  freeobject(dragger);
}
void getdrag(t_patcherbrowser *x, long row, t_object **out) {
  if (!out) return;
  *out = makeDragger(x, row);
  if (*out) keepDragger(x, *out);
}
void previewcomponent(t_patcherbrowser *x, long, void **out) {
  if (!out) return;
  *out = nullptr;
  // The output was cleared first, so an owner without this message leaves the list with no
  // preview.
  if (method m = ownerMethod(x->owner, "createpreviewcomponent")) zel::invoke(m, x->owner, x, out);
}
void rowfilename(t_patcherbrowser *x, long row, char **name) {
  if (!name) return;
  t_symbol *f = dictSym(nthResult(x, row), "filename");
  *name = const_cast<char *>(f ? f->s_name : "");
}
void contextmenu(t_patcherbrowser *x, long row, long choice) {
  if (method m = ownerMethod(x->owner, "contextmenu")) zel::invoke(m, x->owner, x, row, choice);
}
// The owner alone supplies the menu. Without its method n and names are left as the caller set
// them.
void getcontextmenu(t_patcherbrowser *x, long row, long *n, t_symbol ***names) {
  if (method m = ownerMethod(x->owner, "getcontextmenu")) zel::invoke(m, x->owner, x, row, n, names);
}

void tabRowheight(t_patcherbrowser *x, long *h) {
  if (h) *h = ownerLong(x, "rowheight");
}
void tabCountAnswer(t_patcherbrowser *x, long *n) {
  if (n) *n = tabCount(x);
}
// The selected tab also shows its subcategory unless that is the first one. With the label
// "Files", subcategories "All" and "Audio" and index 1, the row reads "Files Audio"; with index 0
// it reads "Files". The joined line is cut at 255 bytes.
void tabGetitem(t_patcherbrowser *x, long row, long, char **text, void *, void *, char *mustfree) {
  t_dictionary *tab = nthTab(x, row);
  t_symbol *label = dictSym(tab, "label");
  std::string shown = label ? label->s_name : "";
  const std::vector<t_symbol *> subs = subcategoriesOf(tab);
  if (row == listSelected(x->filterlist) && x->subcategory != 0 && !subs.empty() &&
      x->subcategory < (long)subs.size()) {
    char line[256];
    std::snprintf(line, sizeof line, "%s %s", shown.c_str(), subs[x->subcategory]->s_name);
    shown = line;
  }
  if (!text) return;
  *text = static_cast<char *>(sysmem_newptr((t_ptr_size)shown.size() + 1));
  if (*text) std::memcpy(*text, shown.c_str(), shown.size() + 1);
  // The text was put together in a local string, so the list gets a copy and is told to free it,
  // unlike the symbol names given by getitem.
  if (mustfree) *mustfree = *text ? 1 : 0;
}
void tabItemcolors(t_patcherbrowser *, long, long selected, t_jrgba *bg, t_jrgba *sel, t_jrgba *text) {
  *bg = zel::uikit::themeRgba("browser_background", t_jrgba{0, 0, 0, 0});
  *sel = zel::uikit::themeRgba("patcherbrowser_results_selected", t_jrgba{0, 0, 0, 0});
  // The selected tab has no visible bar; its text colour marks it instead.
  sel->alpha = 0;
  *text = zel::uikit::themeRgba(selected ? "toolbar_active_unique" : "patcherbrowser_results_textcolor",
                                t_jrgba{0, 0, 0, 0});
}
// Reached when the list reports a changed selection, by a click or through setSelected. A waiting
// subcategory is used once; a plain click finds -1 and selects the first.
void tabItemselected(t_patcherbrowser *x, long row) {
  const long sub = x->pendingsubcategory < 0 ? 0 : x->pendingsubcategory;
  x->pendingsubcategory = -1;
  selectTab(x, row, sub);
}
void tabSubmenucount(t_patcherbrowser *x, long row, long *n) {
  if (!n) return;
  *n = 0;
  if (method m = ownerMethod(x->owner, "submenucount")) zel::invoke(m, x->owner, row, n);
}
void tabSubmenupopup(t_patcherbrowser *x, long row, double *rect) {
  const std::vector<t_symbol *> subs = subcategoriesOf(nthTab(x, row));
  if (subs.empty()) return;
  DarkStylePopupMenu menu;
  // Ids start at 1 because a dismissed menu reports 0; the callback takes the 1 off again.
  for (size_t i = 0; i < subs.size(); ++i) menu.addItem((int)i + 1, juce::String::fromUTF8(subs[i]->s_name));
  // While this is set, clickinscreen ignores clicks, so that using the menu does not close the
  // panel.
  x->menuopen = 1;
  // The rectangle is x, y, width and height, so 10, 40, 115, 22 puts the menu at 10, 62, just
  // below the row.
  const juce::Point<int> below = rect ? juce::Point<int>((int)rect[0], (int)(rect[1] + rect[3])) : juce::Point<int>();
  t_object *self = &x->ob;
  showMenu(menu, below, [self, row](int id) {
    auto *p = reinterpret_cast<t_patcherbrowser *>(self);
    // The choice may arrive after the panel has been freed, so the pointer is checked before any
    // field is touched.
    if (!patcherbrowser_alive(p)) return;
    p->menuopen = 0;
    if (id <= 0) return;
    // Set before the selection, which uses it up. If the tab is already selected, setSelected
    // calls selectTab itself, so a new subcategory still takes effect.
    p->pendingsubcategory = id - 1;
    setSelected(p, row);
  });
}
void tabDblclick(t_patcherbrowser *, long) {}

}  // namespace answers

void addAnswers(t_class *c) {
  using namespace answers;
  // Registered as untyped C methods: the caller has to pass exactly the arguments of the function,
  // since nothing checks or converts them. Changing a signature above means changing the callers
  // too.
  auto cant = [c](method m, const char *name) { class_addmethod(c, m, name, atomtype_cant, 0); };
  cant(asMethod(rowheight), "results_getrowheight");
  cant(asMethod(count), "results_count");
  cant(asMethod(getitem), "results_getitem");
  cant(asMethod(itemcolors), "results_itemcolors");
  cant(asMethod(itemselected), "results_itemselected");
  // Selecting a row and asking for its info both fill the details area, so one function answers
  // both.
  cant(asMethod(itemselected), "results_displayinfo");
  cant(asMethod(itemdblclick), "results_itemdblclick");
  cant(asMethod(getdrag), "results_getdrag");
  cant(asMethod(previewcomponent), "results_previewcomponent");
  cant(asMethod(rowfilename), "results_rowfilename");
  cant(asMethod(contextmenu), "results_contextmenu");
  cant(asMethod(getcontextmenu), "results_getcontextmenu");
  cant(asMethod(tabRowheight), "filtertab_getrowheight");
  cant(asMethod(tabCountAnswer), "filtertab_count");
  cant(asMethod(tabGetitem), "filtertab_getitem");
  cant(asMethod(tabItemcolors), "filtertab_itemcolors");
  cant(asMethod(tabItemselected), "filtertab_itemselected");
  cant(asMethod(tabSubmenucount), "filtertab_itemsubmenucount");
  cant(asMethod(tabSubmenupopup), "filtertab_itemsubmenupopup");
  cant(asMethod(tabDblclick), "filtertab_itemdblclick");
}

// ---- notifications

namespace {

t_symbol *attrName(void *data) {
  if (!data) return nullptr;
  return static_cast<t_symbol *>(object_method(static_cast<t_object *>(data), ps_getname));
}

}  // namespace

t_zel_err patcherbrowser_notify(t_patcherbrowser *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (!msg) return KERR_NONE;
  auto *from = static_cast<t_object *>(sender);
  // Handled ahead of the freeing test below, so that pointers to vanished objects are dropped even
  // while the panel itself is being freed.
  if (msg == ps_free) {
    if (from && from == x->hostview) {
      hostGone(x);
      return KERR_NONE;
    }
    if (from && from == x->patcher) {
      patcherGone(x);
      return KERR_NONE;
    }
    if (from && from == x->dblistener) {
      object_detach_byptr(x, from);
      x->dblistener = nullptr;
      return KERR_NONE;
    }
    // The notification comes from the object inside the box, so that is what is compared. Clearing
    // the box pointer keeps deleteResults and the layout from using it afterwards.
    if (x->resultsbox && from == boxObject(x->resultsbox)) x->resultsbox = nullptr;
    if (x->searchfield && from == boxObject(x->searchfield)) x->searchfield = nullptr;
    if (from == x->model) x->model = nullptr;
    return KERR_NONE;
  }
  if (x->freeing) return KERR_NONE;
  if (msg == ps_attr_modified) {
    t_symbol *name = attrName(data);
    // When the panel's view is hidden, the menu command named after the category loses its check
    // mark.
    if (from && from == x->view && name == ps_visible && !object_attr_getlong(x->view, ps_visible) && x->category)
      jmenu_command_setstate(x->category, 0);
    // A change of the program's active window closes the panel. The freeing is deferred, as this
    // code still runs inside a notification sent to the panel.
    if (from && from == ps_zel->s_thing && name == ps_activewindow) patcherbrowser_deferfree(x);
    return KERR_NONE;
  }
  if (msg == ps_listenermessage) return KERR_NONE;
  if (msg == ps_searchtext) {
    x->searchtext = data ? static_cast<t_symbol *>(data) : ps_;
    // Saved before the query goes out, so the text is remembered for the category. Null data was
    // turned into the empty symbol above and searches with no text.
    saveTab(x);
    sendquery(x);
    return KERR_NONE;
  }
  if (msg == ps_results) {
    auto *d = static_cast<t_dictionary *>(data);
    // The new dictionary is retained before the old one is released, because both may be the same
    // object and the release could free it.
    if (d) object_retain(reinterpret_cast<t_object *>(d));
    if (x->results) object_release(reinterpret_cast<t_object *>(x->results));
    x->results = d;
    if (x->resultsbox) object_method(boxObject(x->resultsbox), ps_refresh);
    return KERR_NONE;
  }
  if (msg == ps_openquery) {
    // Put off to the low priority queue, so the browser is opened after this notification has
    // returned.
    defer_low(x, asMethod(+[](t_patcherbrowser *p, t_symbol *, short, t_atom *) { openquery(p); }), nullptr, 0,
              nullptr);
    return KERR_NONE;
  }
  if (msg == ps_results_refreshed) {
    // The new box has its rows now, so the selection kept by switchView can be set. It is freed in
    // any case and applies to one refresh.
    if (x->savedselection && x->resultsbox)
      object_attr_setvalueof(boxObject(x->resultsbox), ps_selected, x->savedcount, x->savedselection);
    if (x->savedselection) sysmem_freeptr(x->savedselection);
    x->savedselection = nullptr;
    x->savedcount = 0;
    return KERR_NONE;
  }
  // The database changed. The model's base query is renewed, then the tabs, then the query; the
  // tabs come before initquery because it looks the saved tab up among them.
  if (msg == ps_update && from && from == x->dblistener && !data) {
    if (x->model)
      zel::search::browsermodel_basequery(reinterpret_cast<zel::search::t_browsermodel *>(x->model), x->category,
                                          x->classnamespace);
    updatefiltertabs(x);
    initquery(x);
  }
  return KERR_NONE;
}

// ---- messages

void clickscreenMousedown(t_patcherbrowser *x, t_object *area) {
  // The second switch area asks for the list; another area, or null, asks for the grid. Choosing
  // the view already shown does nothing in switchView.
  const bool list = area && x->switchareas[1] && area == boxObject(x->switchareas[1]);
  switchView(x, !list);
}

void clickinscreen(t_patcherbrowser *x) {
  if (!x->menuopen) patcherbrowser_deferfree(x);
}

void enableclickscreen(t_patcherbrowser *x, long on) {
  if (!on) {
    removeClickScreen(x);
    return;
  }
  // Once shrunk the panel gets no click screen again, as it is then waiting for the mouse to be
  // released.
  if (!x->shrunk) addClickScreen(x);
}

// Narrows the panel to one pixel and keeps it alive, so that it is still there for the mouseup,
// which frees it. A mouseup without a shrink before it leaves the panel open.
void shrink(t_patcherbrowser *x) {
  if (x->shrunk) return;
  if (juce::Component *c = patcherbrowser_component(x)) c->setSize(1, c->getHeight());
  x->shrunk = 1;
}

void mouseup(t_patcherbrowser *x) {
  if (x->shrunk) patcherbrowser_deferfree(x);
}

// The first atom names a message of the owner and the rest are its arguments: "open 3" sends open
// with 3. A first atom that is no symbol is ignored.
void detailsaction(t_patcherbrowser *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || atom_gettype(argv) != atomtype_sym || !x->owner) return;
  object_method_typed(x->owner, atom_getsym(argv), argc - 1, argv + 1, nullptr);
}

void *getnthresult(t_patcherbrowser *x, long row) { return nthResult(x, row); }

// Copies the row's metadata into a dictionary of the caller. A key present in both takes the row's
// value; the old entry is deleted first so that it is replaced.
void addmetadata(t_patcherbrowser *x, long row, t_dictionary *into) {
  t_object *meta = nullptr;
  t_dictionary *r = nthResult(x, row);
  if (!into || !r || dictionary_getdictionary(r, ps_metadata, &meta) != KERR_NONE || !meta) return;
  long n = 0;
  t_symbol **keys = nullptr;
  auto *m = reinterpret_cast<t_dictionary *>(meta);
  dictionary_getkeys(m, &n, &keys);
  for (long i = 0; i < n; ++i) {
    t_atom a;
    if (dictionary_getatom(m, keys[i], &a) != KERR_NONE) continue;
    if (dictionary_hasentry(into, keys[i])) dictionary_deleteentry(into, keys[i]);
    if (atom_gettype(&a) == atomtype_obj) continue;  // nested entries stay with the row
    dictionary_appendatom(into, keys[i], &a);
  }
  if (keys) dictionary_freekeys(m, n, keys);
}

void addMessages(t_class *c) {
  auto cant = [c](method m, const char *name) { class_addmethod(c, m, name, atomtype_cant, 0); };
  cant(asMethod(initquery), "initquery");
  cant(asMethod(sendquery), "sendquery");
  cant(asMethod(updatefiltertabs), "updatefiltertabs");
  // Registered with typed arguments, unlike its neighbours, because it takes a message name and a
  // list of atoms.
  class_addmethod(c, asMethod(detailsaction), "detailsaction", atomtype_gimme, 0);
  cant(asMethod(clickscreenMousedown), "clickscreen_mousedown");
  cant(asMethod(clickinscreen), "clickinscreen");
  cant(asMethod(enableclickscreen), "enableclickscreen");
  cant(asMethod(shrink), "shrink");
  cant(asMethod(mouseup), "mouseup");
  cant(asMethod(getnthresult), "getnthresult");
  cant(asMethod(addmetadata), "results_addmetadata");
  cant(asMethod(patcherbrowser_notify), "notify");
}

}  // namespace zel::views
