// The see-also menu of a patcher window's tab bar, filled from the
// interface definition's "tab_actionmenu". One table, shared by every view,
// maps item ids to what choosing them runs; it is rebuilt each time a menu
// opens and never written past its end (items beyond it are left out). The
// lists that enumerations hand back stay alive, all of them, until the menu
// closes: entries point at their elements.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "patcherview/patcherview_internal.h"
#include "zel/host/jmenu.h"
#include "zel/host/symbols.h"
#include "zel/host/jpopupmenu.h"
#include "zel/dictionary.h"
#include "zel/filekind.h"
#include "zel/jgraphics.h"
#include "zel/jmenu.h"
#include "zel/jpopupmenu.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

namespace zel::patcherview {
namespace {

constexpr long kTableSize = 200;
constexpr size_t kItemTextBytes = 512;  // 511 characters and the zero
constexpr t_atom_long kCommandFlagMask = 0x200;

struct TabMenuEntry {
  t_symbol *label;  // label, header or "-"; null for an enumerated element
  t_object *data;   // the element of an enumeration, or null
  t_atom_long flags;
  _jcommand *command;
};

TabMenuEntry g_table[kTableSize];

t_symbol *dictSym(t_object *element, const char *key) {
  t_symbol *s = nullptr;
  if (!element || object_classname(element) != ps_dictionary) return nullptr;
  if (dictionary_getsym(reinterpret_cast<t_dictionary *>(element), gensym(key), &s) != KERR_NONE) return nullptr;
  return s && s->s_name[0] ? s : nullptr;
}

// An element's item text: its display name (or name) without a description,
// " name - description" for an object, else the description.
void itemText(t_object *element, char *text) {
  t_symbol *name = dictSym(element, "displayname");
  if (!name) name = dictSym(element, "name");
  t_symbol *description = dictSym(element, "description");
  t_symbol *type = dictSym(element, "type");
  const char *n = name ? name->s_name : "";
  if (!description)
    std::snprintf(text, kItemTextBytes, "%s", n);
  else if (type == ps_object)
    std::snprintf(text, kItemTextBytes, " %s - %s", n, description->s_name);
  else
    std::snprintf(text, kItemTextBytes, "%s", description->s_name);
}

t_jsurface *iconFor(t_object *element) {
  t_symbol *kind = dictSym(element, "type");
  if (!kind) return nullptr;
  if (kind == ps_quox) kind = ps_quoxobject;
  if (kind == ps_kel_dsp) kind = ps_kelobject;
  return static_cast<t_jsurface *>(filekind_nametoicon(kind));
}

// The next free id, or 0 when the table is full.
long take(long &counter, const TabMenuEntry &entry) {
  if (counter >= kTableSize) return 0;
  g_table[counter] = entry;
  return ++counter;
}

void addEnumerated(t_patcherview *x, _jcommand *c, t_jpopupmenu *menu, long &counter, t_linklist *kept) {
  t_linklist *list = nullptr;
  t_symbol *header = nullptr;
  object_method(&x->ob, c->enummsg, &list, &header);
  if (list) linklist_append(kept, list);
  if (header && header->s_name[0])
    if (take(counter, {header, nullptr, kCommandFlagMask, c})) jpopupmenu_addheader(menu, header->s_name);
  for (long i = 0; list && i < (long)linklist_getsize(list); ++i) {
    auto *element = static_cast<t_object *>(linklist_getindex(list, i));
    const long id = take(counter, {nullptr, element, 0, c});
    if (!id) return;
    char text[kItemTextBytes];
    itemText(element, text);
    t_jsurface *icon = iconFor(element);
    jpopupmenu_additem(menu, (int)id, text, nullptr, 0, 0, icon);
    if (icon) jgraphics_surface_destroy(icon);
  }
}

void tabmenu(t_patcherview *x, const char *, t_jpopupmenu *menu, t_object **out) {
  if (out) *out = nullptr;
  _jmenu *definition = jmenu_lookup(ps_tab_actionmenu);
  if (!menu || !definition || !definition->items || definition->items->empty()) return;
  t_linklist *kept = linklist_new();
  if (!kept) return;
  std::fill(std::begin(g_table), std::end(g_table), TabMenuEntry{});
  long counter = 0;
  for (_jmenuitem *item : *definition->items) {
    if (!item) continue;
    if (item->kind == 3) {
      if (take(counter, {ps_dash, nullptr, 0, nullptr})) jpopupmenu_addseparator(menu);
      continue;
    }
    _jcommand *c = item->command;
    if (!c) continue;
    if (!c->enummsg || c->enummsg == ps_) {
      t_symbol *label = c->label ? c->label : c->message;
      if (const long id = take(counter, {label, nullptr, c->flags & kCommandFlagMask, c}))
        jpopupmenu_additem(menu, (int)id, label->s_name, nullptr, 0, 0, nullptr);
      continue;
    }
    item->id = counter + 1;
    addEnumerated(x, c, menu, counter, kept);
  }
  if (out)
    *out = reinterpret_cast<t_object *>(kept);
  else
    freeobject(reinterpret_cast<t_object *>(kept));
}

void tabmenu_result(t_patcherview *x, const char *, t_jpopupmenu *, t_atom_long id) {
  if (id < 1 || id > kTableSize) return;
  const TabMenuEntry &e = g_table[id - 1];
  if (!e.command || !e.command->message) return;
  if (e.data) {
    t_atom a;
    atom_setobj(&a, e.data);
    object_method_typed(&x->ob, e.command->message, 1, &a, nullptr);
  } else if (e.label && e.label != ps_dash) {
    object_method_typed(&x->ob, e.command->message, 0, nullptr, nullptr);
  }
}

}  // namespace

void addTabMenuMethods(t_class *c) {
  addPrivateMethod(c, tabmenu, "tabmenu");
  addPrivateMethod(c, tabmenu_result, "tabmenu_result");
}

}  // namespace zel::patcherview
