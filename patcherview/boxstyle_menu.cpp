// The style menu of a box: "No Style", then the patcher's own, the
// library's and the factory's styles, and the chosen id back to a name.
#include <cstdio>

#include "zel/host/jpopupmenu.h"
#include "zel/external.h"
#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/style.h"
#include "zel/sysmem.h"
#include "zel/zel.h"

namespace {

// Each list has its own band of ids, a base plus the index in the list: 2003 is the fourth local
// style, 4000 the first library one. A band holds 2000 names before it runs into the next. The
// menu ORs these ids with the caller's idBase, whose bits must not overlap them; style_handlemenu
// expects the id with idBase removed.
constexpr long kNoStyle = 1, kLocal = 2000, kLibrary = 4000, kFactory = 6000;

// One buffer for both title functions, valid until the next call.
char g_title[1024];

// Owns the array a style getter fills in and frees it on leaving the scope, but not the symbols in
// it, so a name taken from it may outlive it. A copy would free the array twice; pass it by
// reference.
struct Names {
  long count = 0;
  t_symbol **names = nullptr;
  ~Names() {
    if (count > 0 && names) sysmem_freeptr(names);
  }
};

// An empty parent name counts as no parent, so the title gets no "based on" part.
t_symbol *parentOf(t_object *style) {
  if (!style) return nullptr;
  t_symbol *parent = object_attr_getsym(style, ps_parentstyle);
  return parent && parent->s_name[0] ? parent : nullptr;
}

const char *titleFor(t_object *style, t_symbol *name) {
  if (t_symbol *parent = parentOf(style))
    std::snprintf(g_title, sizeof g_title, "%s (%s %s)", name->s_name, str_tr("based on"), parent->s_name);
  else
    std::snprintf(g_title, sizeof g_title, "%s", name->s_name);
  return g_title;
}

t_symbol *nameAt(const Names &list, long index) {
  return index >= 0 && index < list.count && list.names ? list.names[index] : nullptr;
}

}  // namespace

t_jpopupmenu *style_getmenu(t_object *obj, t_symbol *current, int idBase, long *checkedIndex,
                            long *checkedSection) {
  // The index counts every row, including the separator and headers: "No Style" is 0, the
  // separator 1, the first header 2 and the first style 3. The section is the number of headers
  // above the checked row. An index of -1 means nothing was checked.
  long index = -1, section = 0;
  if (checkedIndex) *checkedIndex = -1;
  if (checkedSection) *checkedSection = 0;
  if (!obj) return nullptr;
  const bool none = !current || !current->s_name[0];
  t_jpopupmenu *menu = jpopupmenu_create();
  jpopupmenu_setstandardstyle(menu, 1, 0, 0);
  long entries = 0, sections = 0;
  bool started = false;
  // Called by each list that has names, but acts only once. With all three lists empty, the menu
  // stays without even "No Style".
  const auto start = [&] {
    if (started) return;
    started = true;
    jpopupmenu_additem(menu, idBase | kNoStyle, str_tr("No Style"), nullptr, none, 0, nullptr);
    if (none) index = 0;
    jpopupmenu_addseparator(menu);
    entries = 2;
  };
  const auto header = [&](const char *text) {
    jpopupmenu_addheader(menu, str_tr(text));
    ++entries;
    ++sections;
  };

  Names local, library, factory;
  style_getnames(obj, &local.count, &local.names);
  if (local.count > 0) {
    start();
    header("Local Styles:");
    for (long i = 0; i < local.count; ++i) {
      const bool checked = local.names[i] == current && !none;
      jpopupmenu_additem(menu, idBase | (int)(kLocal + i), titleFor(style_lookup(obj, local.names[i]), local.names[i]),
                         nullptr, checked, 0, nullptr);
      // Taken before the count moves on, so it is this row's own position.
      if (checked) index = entries, section = sections;
      ++entries;
    }
  }
  style_getnames(nullptr, &library.count, &library.names);
  if (library.count > 0) {
    start();
    header("Library Styles:");
    // Library rows are never checked; choosing one merges the style into the patcher.
    for (long i = 0; i < library.count; ++i, ++entries)
      jpopupmenu_additem(menu, idBase | (int)(kLibrary + i),
                         titleFor(style_lookup(nullptr, library.names[i]), library.names[i]), nullptr, 0, 0, nullptr);
  }
  style_getfactorynames(&factory.count, &factory.names);
  if (factory.count > 0) {
    start();
    header("Factory Styles:");
    for (long i = 0; i < factory.count; ++i) {
      const bool checked = factory.names[i] == current && !none;
      jpopupmenu_additem(menu, idBase | (int)(kFactory + i), factory.names[i]->s_name, nullptr, checked, 0, nullptr);
      if (checked) index = entries, section = sections;
      ++entries;
    }
  }
  if (checkedIndex) *checkedIndex = index;
  if (checkedSection) *checkedSection = section;
  return menu;
}

// Bands are tested from the highest down, so one lower bound each is enough. The list is fetched
// again here, so an id fits only while the styles are the same as when the menu was built. An
// index past the end yields null, an id below the local band yields ps_, and a negative id leaves
// the name untouched.
void style_handlemenu(t_object *obj, long id, t_symbol **name) {
  if (!name || id < 0) return;
  Names list;
  if (id >= kFactory) {
    style_getfactorynames(&list.count, &list.names);
    *name = nameAt(list, id - kFactory);
  } else if (id >= kLibrary) {
    style_getnames(nullptr, &list.count, &list.names);
    t_symbol *chosen = nameAt(list, id - kLibrary);
    // Copied into the patcher's own table (the merge takes the patcher).
    t_object *context = style_context(obj);
    // The merge gets the symbol's address, and the name is read only afterwards, so a symbol it
    // replaces is the one returned.
    if (chosen) style_merge(context ? context : obj, &chosen);
    *name = chosen;
  } else if (id >= kLocal) {
    style_getnames(obj, &list.count, &list.names);
    *name = nameAt(list, id - kLocal);
  } else {
    *name = ps_;
  }
}

// The title points into the shared buffer: the caller must not free it, and should copy it before
// another title is made.
void style_menutitle(t_object *obj, t_symbol *name, char **title) {
  if (!title) return;
  if (!name) name = ps_;
  *title = const_cast<char *>(titleFor(style_lookup(obj, name), name));
}

void boxstyle_register_editor(t_class *) { style_restorelibrary(); }
