// The inspector's views: basic rows, categories as sections, the five
// views with their filters and the text filter, the view remembered per
// class and per object, the category pop-up of the "All" tab, category
// icons, and the state kept across rebuilds.
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>

#include "dataview/jdataview.h"
#include "zel/host/jgraphics.h"
#include "tools/inspector/inspector_internal.h"
#include "zel/defer.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_surface.h"
#include "zel/jpatcher.h"
#include "zel/jpopupmenu.h"
#include "zel/jsvg.h"
#include "zel/locatefile.h"
#include "zel/obex.h"
#include "zel/object_attr.h"
#include "zel/patcherview.h"
#include "zel/symbol.h"
#include "zel/systime.h"

namespace zel::inspector {
namespace {

using Filter = long (*)(t_inspector *, t_attreditor *);

// Decides which rows the data view shows and under which sections. Choosing a view sets its name
// and filter, clears the data view, marks the rows that pass both the filter and the text filter,
// makes a section for each category with such a row, and adds the rows in order. The choice is
// then remembered by class and, for a single object, in that object. The rows and their categories
// must exist before a view is filled. The cache functions carry the text filter, columns, sort,
// scroll and open sections over to a rebuilt inspector.
constexpr uint32_t kPopupRestMs = 1000;
// The pop-up time while the pop-up is open.
constexpr double kPopupOpen = 1;

// The last view name chosen for each class, shared by all inspectors of the run.
std::unordered_map<t_symbol *, t_symbol *> &classTabs() {
  static std::unordered_map<t_symbol *, t_symbol *> tabs;
  return tabs;
}

// "symobj": one symbol in an object's extension store.
struct SymObj {
  t_object ob;
  t_symbol *sym;
};
t_class *g_symobj = nullptr;

long basicFilter(t_inspector *, t_attreditor *r) { return r->basic; }
long recentFilter(t_inspector *, t_attreditor *r) {
  // The patching rectangle is left out even when it is in the recent list.
  if (r->name == ps_patching_rect) return 0;
  // A null class asks the shared box list; other attributes are looked up under the first object's
  // class.
  if (r->boxattr) return jinspector_isrecent(nullptr, r->name);
  return jinspector_isrecent(object_classname(firstObject(r)), r->name);
}
// Only objects with parameters have attributes to leave out: the question
// is asked once per view build.
bool g_withParameters = true;
// The flag is set at the start of each fill, so filters that use this test depend on that step
// having run.
bool purgeable(t_attreditor *r) { return g_withParameters && objectlist_params_purgeable(r->list, r->name); }

long allFilter(t_inspector *, t_attreditor *r) { return purgeable(r) ? 0 : 1; }
long categoryFilter(t_inspector *x, t_attreditor *r) {
  if (purgeable(r)) return 0;
  // "Color" is chosen by the editor type, whatever category the row is in.
  if (x->viewname == gensym("Color")) return rowEditorType(r) == ps_rgba;
  if (r->category == x->viewname || x->viewname == gensym("All")) return 1;
  // A view named after the class shows every row left, but only while all the objects are of that
  // class.
  return objectlist_sameclass(r->list) && objectlist_classname(r->list) == x->viewname;
}

std::string upper(const char *s) {
  std::string u = s ? s : "";
  // The cast keeps bytes above 127 from reaching toupper as negative values, which is undefined.
  for (char &c : u) c = (char)std::toupper((unsigned char)c);
  return u;
}

bool textPasses(t_inspector *x, t_attreditor *r) {
  const char *f = x->filtertext ? x->filtertext->s_name : "";
  if (!*f) return true;
  const char *label = r->label ? r->label->s_name : r->name->s_name;
  // An exact match on the name or label passes without building upper-case copies; only then is
  // the match tried again without regard to case.
  if (std::strstr(r->name->s_name, f) || std::strstr(label, f)) return true;
  const std::string uf = upper(f);
  return upper(r->name->s_name).find(uf) != std::string::npos || upper(label).find(uf) != std::string::npos;
}

t_symbol *viewName(t_inspector *x, long index) {
  static const char *fixed[] = {"Basic", nullptr, "Recent", "All"};
  t_symbol *name = nullptr;
  // Indexes 0, 2 and 3 have fixed names. Index 1 takes the controller's name for its common tab,
  // and higher indexes are named by the controller.
  if (index >= 0 && index < 4 && fixed[index]) name = gensym(fixed[index]);
  else if (index == 1) name = static_cast<t_symbol *>(askController(x, "getcommontabname"));
  else name = static_cast<t_symbol *>(askController(x, "viewnameforindex", (void *)(t_ptr_int)index));
  // An empty or missing answer is asked for again by index; if that fails too, the view gets the
  // empty symbol and never null.
  if (!name || name == ps_)
    name = static_cast<t_symbol *>(askController(x, "viewnameforindex", (void *)(t_ptr_int)index));
  return name ? name : ps_;
}

Filter viewFilter(t_inspector *x, long index) {
  switch (index) {
    case 0: return basicFilter;
    case 1: {
      auto f = reinterpret_cast<Filter>(askController(x, "getcommontabfiltermethod"));
      // The controller may supply its own filter for the common tab; the built-in one serves when
      // it gives none.
      return f ? f : jinspector_common_filter;
    }
    case 2: return recentFilter;
    case 3: return allFilter;
    default: return categoryFilter;
  }
}

std::vector<t_symbol *> sortedCategories(t_inspector *x, bool markedOnly) {
  std::vector<t_symbol *> names;
  for (auto &e : x->peer->categories)
    if (!markedOnly || e.second.marked) names.push_back(e.first);
  // The map has no order of its own, so the names are sorted for both the sections and the pop-up.
  std::sort(names.begin(), names.end(), categoryBefore);
  return names;
}

void rememberView(t_inspector *x) {
  t_objectlist *list = x->inspectees;
  if (!list || list->count <= 0) return;
  // Objects of mixed classes leave no class entry, since no single class stands for them.
  if (objectlist_sameclass(list)) classTabs()[objectlist_classname(list)] = x->viewname;
  if (list->count != 1) return;
  t_object *o = list->members[0];
  t_object *kept = nullptr;
  // The class is checked before the cast, because the object's store could hold something else
  // under this key. A matching entry is updated in place.
  if (object_obex_lookup(o, ps_inspector_tab, &kept) == KERR_NONE && kept && object_classname(kept) == ps_symobj) {
    reinterpret_cast<SymObj *>(kept)->sym = x->viewname;
    return;
  }
  auto *s = static_cast<SymObj *>(object_alloc(g_symobj));
  if (!s) return;
  s->sym = x->viewname;
  object_obex_store(o, ps_inspector_tab, &s->ob);
}

void fillSections(t_inspector *x, Filter filter) {
  t_object *dv = x->dv;
  // One object with parameters enabled, inspected or held, is enough to turn the costlier purge
  // test on; the loops stop at the first.
  g_withParameters = false;
  for (t_atom_long i = 0; x->inspectees && i < x->inspectees->count && !g_withParameters; ++i)
    g_withParameters = x->inspectees->members[i] && object_attr_get(x->inspectees->members[i], ps_parameter_enable);
  for (t_atom_long i = 0; x->held && i < x->held->count && !g_withParameters; ++i)
    g_withParameters = x->held->members[i] && object_attr_get(x->held->members[i], ps_parameter_enable);
  jdataview_clear(dv);
  for (auto &e : x->peer->categories) {
    e.second.marked = false;
    // The clear above emptied the data view, so the old section pointers must not be used again. A
    // category that gets no rows keeps null, which tells showRow to make a section.
    e.second.section = nullptr;
  }
  for (t_attreditor *r : x->peer->rows) {
    const bool pass = filter(x, r) && textPasses(x, r);
    // Kept for later steps: hiding a row and redrawing its cell both look at this mark.
    r->shown = pass ? 1 : 0;
    if (!pass) continue;
    auto it = x->peer->categories.find(r->category);
    if (it != x->peer->categories.end()) it->second.marked = true;
  }
  // Sections are made only after all rows are marked, so categories without a visible row get none
  // and the sections come out in category order.
  for (t_symbol *name : sortedCategories(x, true)) {
    Category &c = x->peer->categories[name];
    const std::string title = categoryTitle(name);
    // Only a category name containing ".svg" has an icon file to look for.
    c.section = jdataview_newsection(dv, title.c_str(), name, std::strstr(name->s_name, ".svg") ? categoryIcon(name) : nullptr,
                                     1, 1);
  }
  std::vector<t_attreditor *> shown;
  for (t_attreditor *r : x->peer->rows)
    if (r->shown) shown.push_back(r);
  // The rows are sorted in a separate list, so the peer keeps them in creation order.
  std::sort(shown.begin(), shown.end(), [](t_attreditor *a, t_attreditor *b) { return rowBefore(a, b, false); });
  for (t_attreditor *r : shown) {
    auto it = x->peer->categories.find(r->category);
    if (it != x->peer->categories.end() && it->second.section) jdataview_addrowtosection(dv, it->second.section, r);
  }
}

// The deferred end of a category choice: only that section open.
void openOnly(t_inspector *x, t_symbol *, short argc, t_atom *argv) {
  // This runs later than the menu choice, so the data view may be gone by then.
  if (!x->dv || argc < 1) return;
  t_symbol *name = atom_getsym(argv);
  t_jdv_section *chosen = nullptr;
  for (t_atom_long i = 0, n = jdataview_numsections(x->dv); i < n; ++i) {
    t_jdv_section *s = jdataview_getnthsection(x->dv, i);
    const bool it = s && s->clientdata == name;
    // Every other section is closed, and the chosen one is scrolled to only after the loop, when
    // the heights above it are settled.
    jdataview_section_setopen(x->dv, s, it ? 1 : 0);
    if (it) chosen = s;
  }
  if (chosen) jdataview_scrolltosection(x->dv, chosen);
}

}  // namespace

void selectView(t_inspector *x, long index) {
  if (!x || !x->dv) return;
  // The name is set before the fill because the category filter compares rows with it.
  x->viewname = viewName(x, index);
  Filter filter = viewFilter(x, index);
  // The clearing and refilling stay between this call and its matching end, as one step for the
  // data view.
  jdataview_init_nonotify_begin(x->dv);
  fillSections(x, filter);
  jdataview_resort(x->dv);
  jdataview_init_nonotify_end(x->dv);
  jdataview_scrolltotop(x->dv);
  // Views beyond the four fixed ones are not remembered on this path.
  if (index >= 0 && index <= 3) rememberView(x);
}

void buildCategories(t_inspector *x) {
  // Indexing the map makes an entry when there is none and leaves an existing one as it is, so
  // rows of the same category share one entry.
  for (t_attreditor *r : x->peer->rows) x->peer->categories[rowCategory(r)];
}

void markBasicRows(t_inspector *x) {
  std::vector<t_attreditor *> rows = x->peer->rows;
  std::sort(rows.begin(), rows.end(), [](t_attreditor *a, t_attreditor *b) { return rowBefore(a, b, false); });
  long exclusive = 0, basic = 0;
  for (t_attreditor *r : rows) {
    exclusive += r->boxattr ? 0 : 1;
    basic += r->basic ? 1 : 0;
  }
  // Three or more basic rows are enough, and nothing is added.
  if (basic > 2) return;
  long visited = 0;
  for (t_attreditor *r : rows) {
    if (r->boxattr) continue;
    // Rows that are already basic use up a visit too. With 2 basic rows the first 3 non-box rows
    // are visited, so if one of them was already basic only 2 are added.
    if (visited >= 5 - basic) break;
    r->basic = 1;
    ++visited;
  }
  // An object with at most two attributes of its own also gets a few well-known box attributes.
  if (exclusive > 2) return;
  for (t_attreditor *r : rows) {
    if (!r->boxattr) continue;
    const char *n = r->name->s_name;
    if (!std::strcmp(n, "hidden") || !std::strcmp(n, "varname") || !std::strcmp(n, "annotation") ||
        !std::strcmp(n, "color"))
      r->basic = 1;
  }
}

void showRow(t_inspector *x, t_attreditor *r) {
  if (!x->dv) return;
  t_symbol *cat = rowCategory(r);
  Category &c = x->peer->categories[cat];
  // The category may have had no visible row in the last fill, so its section is made here,
  // without an icon, after the existing ones.
  if (!c.section) {
    c.section = jdataview_newsection(x->dv, categoryTitle(cat).c_str(), cat, nullptr, 1, 1);
    c.marked = true;
  }
  r->shown = 1;
  jdataview_addrowtosection(x->dv, c.section, r);
}

void hideRow(t_inspector *x, t_attreditor *r) {
  // A row that is not shown is left alone, so hiding it twice does nothing.
  if (!x->dv || !r->shown) return;
  auto it = x->peer->categories.find(rowCategory(r));
  if (it != x->peer->categories.end() && it->second.section)
    jdataview_deleterowfromsection(x->dv, it->second.section, r);
  else
    jdataview_deleterow(x->dv, r);
  r->shown = 0;
}

juce::Image *categoryIcon(t_symbol *name) {
  static std::unordered_map<t_symbol *, std::unique_ptr<juce::Image>> icons;
  auto it = icons.find(name);
  if (it != icons.end()) return it->second.get();
  // The entry is made before the file is looked for, so a missing or broken icon stays null in the
  // cache and is not tried again.
  std::unique_ptr<juce::Image> &slot = icons[name];
  char file[MAX_PATH_CHARS];
  // A leading "#" belongs to the category name and not to the file name.
  std::snprintf(file, sizeof file, "%s", name->s_name[0] == '#' ? name->s_name + 1 : name->s_name);
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(file, &path, &type, nullptr, 0) != 0) return nullptr;
  t_jsvg *svg = jsvg_create_from_file(file, path);
  if (!svg) return nullptr;
  double w = 0, h = 0;
  jsvg_get_size(svg, &w, &h);
  if (w >= 1 && h >= 1) {
    t_jsurface *surface = jgraphics_image_surface_create(0, (int)w, (int)h);
    if (t_jgraphics *g = surface ? jgraphics_create(surface) : nullptr) {
      jsvg_render(svg, g);
      jgraphics_destroy(g);
    }
    if (surface) {
      // The copy gives the cached image its own pixels, so the surface can be destroyed right
      // after.
      slot = std::make_unique<juce::Image>(jgraphics_image_from_surface(surface).createCopy());
      jgraphics_surface_destroy(surface);
    }
  }
  jsvg_destroy(svg);
  return slot.get();
}

void symobj_initclass() {
  if (g_symobj) return;
  g_symobj = class_new("symobj", nullptr, nullptr, sizeof(SymObj), nullptr, 0);
}

}  // namespace zel::inspector

using namespace zel::inspector;

extern "C" {

long jinspector_common_filter(t_inspector *, t_attreditor *r) {
  // Only box attributes pass, apart from the four named below.
  if (!r->boxattr) return 0;
  const char *n = r->name->s_name;
  return std::strcmp(n, "ignoreclick") && std::strcmp(n, "varname") && std::strcmp(n, "hint") &&
                 std::strcmp(n, "annotation")
             ? 1
             : 0;
}

long jinspector_color_filter(t_inspector *, t_attreditor *r) { return rowEditorType(r) == ps_rgba; }

void jinspector_selectview(t_inspector *x, long index) { selectView(x, index); }

void jinspector_selectcategory(t_inspector *x, t_symbol *name) {
  if (!x || !name) return;
  static const char *fixed[] = {"Basic", "Common", "Recent", "All"};
  // The fixed names go through selectView, so that each gets its own filter rather than the
  // category filter.
  for (long i = 0; i < 4; ++i)
    if (name == gensym(fixed[i])) return selectView(x, i);
  if (!x->dv) return;
  x->viewname = name;
  jdataview_init_nonotify_begin(x->dv);
  fillSections(x, categoryFilter);
  jdataview_resort(x->dv);
  jdataview_init_nonotify_end(x->dv);
  jdataview_scrolltotop(x->dv);
  // Unlike a higher index in selectView, a category chosen by name is remembered.
  rememberView(x);
}

t_symbol *jinspector_classtab_lookup(t_symbol *classname) {
  auto it = classTabs().find(classname);
  return it == classTabs().end() ? nullptr : it->second;
}

t_symbol *jinspector_objecttab_lookup(t_object *o) {
  t_object *kept = nullptr;
  if (!o || object_obex_lookup(o, ps_inspector_tab, &kept) != KERR_NONE || !kept) return nullptr;
  // An entry of another class reads as no remembered view.
  return object_classname(kept) == ps_symobj ? reinterpret_cast<SymObj *>(kept)->sym : nullptr;
}

void jinspector_settextfilter(t_inspector *x, t_symbol *text) {
  // Only stores the text; the rows change when a view is next filled.
  if (x) x->filtertext = text ? text : ps_;
}

void jinspector_tabdrag(t_inspector *x, t_object *tabbox, t_symbol *tabname, double inset) {
  if (!x) return;
  if (!tabname) {
    // A null tab name means the drag has left the tabs, so the next "All" tab may open the pop-up
    // at once.
    x->poptime = 0;
    return;
  }
  // The tab is known by its plain name or its translated one. While the pop-up is open, further
  // drags are ignored.
  if ((tabname != gensym("All") && tabname != allTabName()) || x->poptime == kPopupOpen) return;
  // After the pop-up closes, it rests for a second: closed at 5000 ms, it stays shut through 6000
  // and can open again from 6001.
  if (x->poptime > 0 && systime_ms() - (uint32_t)x->poptime <= kPopupRestMs) return;
  t_jpopupmenu *menu = jpopupmenu_create();
  if (!menu) return;
  jpopupmenu_setstandardstyle(menu, 1, 0, 0);
  const std::vector<t_symbol *> names = sortedCategories(x, false);
  for (size_t i = 0; i < names.size(); ++i) {
    // Item ids start at 1, so a result of 0 or less means that nothing was chosen. The third name
    // has id 3 and is read back as names[2].
    x->peer->categories[names[i]].menuIndex = (int)i + 1;
    jpopupmenu_additem(menu, (int)i + 1, categoryTitle(names[i]).c_str(), nullptr, 0, 0, nullptr);
  }
  t_rect r{0, 0, 0, 0};
  t_object *patcher = tabbox ? jbox_get_patcher(tabbox) : nullptr;
  t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
  if (tabbox) jbox_get_patching_rect(tabbox, &r);
  long sx = (long)r.x, sy = (long)r.y;
  // The inset moves the menu to the right within the tab box, and the same amount is taken off its
  // width below. Without a view the patcher coordinates are used as they are.
  if (view) patcherview_canvas_to_screen(view, r.x + inset, r.y, &sx, &sy);
  x->poptime = kPopupOpen;
  // The inspector can be freed while the menu is up, so the flag is held here and tested before x
  // is touched again.
  std::shared_ptr<bool> alive = x->peer->alive;
  const int chosen = jpopupmenu_popup_belowrect(menu, t_rect{(double)sx, (double)sy, r.width - inset, r.height}, -1);
  jpopupmenu_destroy(menu);
  if (!*alive) return;
  if (chosen > 0 && chosen <= (int)names.size()) {
    t_atom a;
    atom_setsym(&a, names[(size_t)chosen - 1]);
    defer_low(x, asMethod(openOnly), nullptr, 1, &a);
  }
  x->poptime = (double)systime_ms();
  // A clock reading of exactly 1 would look like an open pop-up and block it, so it is moved to 2.
  if (x->poptime == kPopupOpen) x->poptime = 2;
}

void jinspector_updatedisclosurestates(t_inspector *x) {
  if (!x || !x->dv || !x->disclosure || !x->viewname) return;
  t_object *entry = nullptr;
  // Each view name has its own dictionary of open states, made the first time and then owned by
  // the inspector's disclosure dictionary.
  if (dictionary_getdictionary(x->disclosure, x->viewname, &entry) != KERR_NONE || !entry) {
    entry = reinterpret_cast<t_object *>(dictionary_new());
    dictionary_appenddictionary(x->disclosure, x->viewname, entry);
  }
  auto *d = reinterpret_cast<t_dictionary *>(entry);
  for (t_atom_long i = 0, n = jdataview_numsections(x->dv); i < n; ++i) {
    t_jdv_section *s = jdataview_getnthsection(x->dv, i);
    if (!s || !s->clientdata) continue;
    dictionary_appendlong(d, jdataview_section_getname(x->dv, s), jdataview_section_isopen(x->dv, s));
  }
}

void jinspector_restoredisclosurestates(t_inspector *x) {
  t_object *entry = nullptr;
  if (!x || !x->dv || !x->disclosure || !x->viewname ||
      dictionary_getdictionary(x->disclosure, x->viewname, &entry) != KERR_NONE || !entry)
    return;
  auto *d = reinterpret_cast<t_dictionary *>(entry);
  for (t_atom_long i = 0, n = jdataview_numsections(x->dv); i < n; ++i) {
    t_jdv_section *s = jdataview_getnthsection(x->dv, i);
    t_atom_long open = 0;
    // A section with no recorded state stays as it was made.
    if (s && dictionary_getlong(d, jdataview_section_getname(x->dv, s), &open) == KERR_NONE)
      jdataview_section_setopen(x->dv, s, open ? 1 : 0);
  }
}

t_dictionary *jinspector_getcachestate(t_inspector *x) {
  // The state is kept only for a single object; several objects, or none, give null. The caller
  // owns the returned dictionary.
  if (!x || !x->dv || !x->inspectees || x->inspectees->count != 1) return nullptr;
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, ps_filtertext, x->filtertext ? x->filtertext : ps_);
  // The live open states are written into the disclosure dictionary first, so the clone taken next
  // includes the current view.
  jinspector_updatedisclosurestates(x);
  dictionary_appenddictionary(d, ps_disclosurestate, reinterpret_cast<t_object *>(dictionary_clone(x->disclosure)));
  double v[4] = {0, 0, 0, 0};
  dictionary_appendlong(d, ps_scrollposition,
                        jdataview_getvertscrollvalues(x->dv, v, v + 1, v + 2, v + 3) == 0 ? (t_atom_long)v[2] : 0);
  dictionary_appendlong(d, ps_headervisible, jdataview_getcolumnheaderheight(x->dv) > 0 ? 1 : 0);
  t_dictionary *widths = dictionary_new();
  for (t_atom_long i = 0, n = jdataview_getnumcolumns(x->dv); i < n; ++i) {
    t_jcolumn *c = jdataview_getnthcolumn(x->dv, i);
    if (!c) continue;
    t_dictionary *w = dictionary_new();
    dictionary_appendlong(w, ps_visible, jcolumn_getvisible(c));
    dictionary_appendlong(w, ps_width, jcolumn_getwidth(c));
    dictionary_appenddictionary(widths, jcolumn_getname(c), reinterpret_cast<t_object *>(w));
  }
  dictionary_appenddictionary(d, ps_columnwidths, reinterpret_cast<t_object *>(widths));
  const t_atom_long id = jdataview_getsortcolumn(x->dv);
  // No sort column leaves both sort keys out, and restoring then leaves the sort alone.
  if (t_symbol *name = id ? jdataview_id2colname(x->dv, id) : nullptr) {
    dictionary_appendsym(d, ps_sortcolumn, name);
    t_jcolumn *c = jdataview_getnamedcolumn(x->dv, name);
    dictionary_appendlong(d, ps_sortdirection, c ? jcolumn_getsortdirection(c) : 1);
  }
  return d;
}

void jinspector_restorecachestate(t_inspector *x, t_dictionary *d) {
  if (!x || !x->dv || !d || !x->inspectees || x->inspectees->count != 1) return;
  t_symbol *filter = nullptr;
  // The text is set without refilling the rows; a later view choice applies it.
  if (dictionary_getsym(d, ps_filtertext, &filter) == KERR_NONE && filter) x->filtertext = filter;
  t_object *widths = nullptr;
  if (dictionary_getdictionary(d, ps_columnwidths, &widths) == KERR_NONE && widths) {
    auto *wd = reinterpret_cast<t_dictionary *>(widths);
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(wd, &n, &keys);
    for (long i = n - 1; i >= 0; --i) {
      // A column that no longer exists is skipped, and so is a width of 0 or less.
      t_jcolumn *c = jdataview_getnamedcolumn(x->dv, keys[i]);
      t_object *entry = nullptr;
      if (!c || dictionary_getdictionary(wd, keys[i], &entry) != KERR_NONE || !entry) continue;
      t_atom_long width = 0, visible = 1;
      if (dictionary_getlong(reinterpret_cast<t_dictionary *>(entry), ps_width, &width) == KERR_NONE && width > 0)
        jcolumn_setwidth(c, width);
      if (dictionary_getlong(reinterpret_cast<t_dictionary *>(entry), ps_visible, &visible) == KERR_NONE)
        jcolumn_setvisible(c, visible ? 1 : 0);
    }
    if (keys) dictionary_freekeys(wd, n, keys);
  }
  t_symbol *sortcolumn = nullptr;
  t_atom_long direction = 1;
  if (dictionary_getsym(d, ps_sortcolumn, &sortcolumn) == KERR_NONE && sortcolumn) {
    dictionary_getlong(d, ps_sortdirection, &direction);
    jdataview_sortcolumn(x->dv, sortcolumn, direction ? 1 : 0);
  }
  t_atom_long header = 1;
  if (dictionary_getlong(d, ps_headervisible, &header) == KERR_NONE)
    jdataview_setcolumnheaderheight(x->dv, header ? 24 : 0);
  t_object *states = nullptr;
  if (dictionary_getdictionary(d, ps_disclosurestate, &states) == KERR_NONE && states) {
    if (x->disclosure) freeobject(reinterpret_cast<t_object *>(x->disclosure));
    // The inspector keeps its own clone, so the caller may free the cached state. States recorded
    // for other views stay in it until those views ask for them.
    x->disclosure = dictionary_clone(reinterpret_cast<t_dictionary *>(states));
    if (x->viewname && dictionary_hasentry(x->disclosure, x->viewname)) jinspector_restoredisclosurestates(x);
  }
  // The scroll position comes last, because the header, the sort and the open sections all change
  // what lies at a given position. The current values are read first so that the fourth one can be
  // handed back unchanged.
  t_atom_long scroll = 0;
  double v[4] = {0, 0, 0, 0};
  if (dictionary_getlong(d, ps_scrollposition, &scroll) == KERR_NONE &&
      jdataview_getvertscrollvalues(x->dv, v, v + 1, v + 2, v + 3) == 0)
    jdataview_setvertscrollvalues(x->dv, (double)scroll, v[3]);
}

}  // extern "C"
