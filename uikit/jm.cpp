// Low-level menus: plain lists of items addressed by a 1-based index. An
// index outside the list is ignored by every setter and gives nothing to
// every getter. Items are owned by their menu; a submenu is not, and clears
// the fields of the items that hold it when it is deleted.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "uikit/ZelMenuModel.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace {

using zel::asMethod;
using zel::uikit::menus::kTextBytes;

// Null until jm_initclass has registered the class. jmNew allocates from it, so registration comes
// before the first menu.
t_class *s_jm_class = nullptr;

// Unlinks both sides: the item leaves the submenu's holders and then forgets the submenu. The
// submenu itself is not freed.
void detachSubmenu(t_jm *item) {
  if (!item->submenu) return;
  auto *holders = item->submenu->holders;
  if (holders) holders->erase(std::remove(holders->begin(), holders->end(), item), holders->end());
  item->submenu = nullptr;
}

// A menu and an item are the same record, so an item also gets an items list and a holders list,
// and starts enabled.
void *jmNew() {
  auto *x = static_cast<t_jm *>(object_alloc(s_jm_class));
  if (!x) return nullptr;
  x->items = new std::vector<t_jm *>();
  x->holders = new std::vector<t_jm *>();
  x->enabled = 1;
  x->text = ps_;
  return x;
}

void jmFree(t_jm *x) {
  // A menu the bar shows leaves it, so the bar never holds a freed one.
  if (ZelMenuModel *bar = jm_current()) bar->removeMenu(x);
  // This record may itself be an item with a submenu. Leaving that submenu's holders now keeps the
  // submenu from writing to freed memory when it is deleted later.
  detachSubmenu(x);
  for (t_jm *holder : *x->holders) holder->submenu = nullptr;
  delete x->holders;
  x->holders = nullptr;
  // Each item runs this same function as it is freed, which detaches its submenu but leaves that
  // submenu alive.
  for (t_jm *item : *x->items) freeobject(&item->ob);
  delete x->items;
  x->items = nullptr;
}

// The submenu tells its holders on "free" through jmFree; the method is
// kept for objects that notify the way the kernel does.
void jmNotify(t_jm *x, t_symbol *s, t_symbol *msg, void *sender, void *) {
  (void)s;
  if (msg == ps_free && sender == x->submenu) x->submenu = nullptr;
}

// Text longer than kTextBytes - 1 bytes is cut, and null text counts as empty.
t_jm *newItem(const char *text) {
  auto *item = static_cast<t_jm *>(jmNew());
  if (!item) return nullptr;
  char buf[kTextBytes];
  std::snprintf(buf, sizeof buf, "%s", text ? text : "");
  item->text = gensym(buf);
  return item;
}

// The result is terminated whenever size is above zero: "Open" into 4 bytes gives "Ope".
void copyText(t_symbol *text, char *buffer, size_t size) {
  if (!buffer || size == 0) return;
  std::snprintf(buffer, size, "%s", text ? text->s_name : "");
}

}  // namespace

void jm_initclass() {
  if (s_jm_class) return;
  t_class *c = class_new("_jm", asMethod(jmNew), asMethod(jmFree), sizeof(t_jm), nullptr, 0);
  class_addmethod(c, asMethod(jmNotify), "notify", atomtype_cant, 0);
  class_register(ps_nobox, c);
  s_jm_class = c;
}

t_jm *jm_new(void *, const char *title) {
  jm_initclass();
  jm_getbar();
  t_jm *m = newItem(title);
  return m;
}

void jm_delete(t_jm *menu) {
  if (menu) freeobject(&menu->ob);
}

// The one bounds check that the indexed functions rely on. With three items, 1 to 3 are found,
// while 0 and 4 give null.
t_jm *jm_getitem(t_jm *menu, long index) {
  if (!menu || !menu->items || index < 1 || index > (long)menu->items->size()) return nullptr;
  return (*menu->items)[(size_t)index - 1];
}

void jm_appenditem(t_jm *menu, const char *text) {
  jm_getbar();
  if (!menu || !menu->items) return;
  if (t_jm *item = newItem(text)) menu->items->push_back(item);
}

void jm_appendseparator(t_jm *menu) {
  jm_getbar();
  if (!menu || !menu->items) return;
  // A separator takes up an index like any other item: after "Open" and a separator, the next item
  // is number 3.
  if (t_jm *item = newItem("")) {
    item->separator = 1;
    menu->items->push_back(item);
  }
}

long jm_itemcount(t_jm *menu) { return menu && menu->items ? (long)menu->items->size() : 0; }

void jm_deleteitem(t_jm *menu, long index) {
  t_jm *item = jm_getitem(menu, index);
  if (!item) return;
  // The pointer leaves the list before the item is freed. Later items move down one: deleting item
  // 2 makes the old item 3 the new 2.
  menu->items->erase(menu->items->begin() + (index - 1));
  freeobject(&item->ob);
}

void jm_deleteallitems(t_jm *menu) {
  if (!menu || !menu->items) return;
  // The list is swapped out first, so the menu is already empty while its items are being freed.
  std::vector<t_jm *> items;
  items.swap(*menu->items);
  for (t_jm *item : items) freeobject(&item->ob);
}

void jm_setitem(t_jm *menu, long index, long enable) {
  if (t_jm *item = jm_getitem(menu, index)) item->enabled = enable ? 1 : 0;
}
void jm_checkitem(t_jm *menu, long index, long check) {
  if (t_jm *item = jm_getitem(menu, index)) item->checked = check ? 1 : 0;
}
void jm_setheader(t_jm *menu, long index, long header) {
  if (t_jm *item = jm_getitem(menu, index)) item->header = header ? 1 : 0;
}
void jm_settext(t_jm *menu, long index, const char *text) {
  t_jm *item = jm_getitem(menu, index);
  if (!item) return;
  char buf[kTextBytes];
  std::snprintf(buf, sizeof buf, "%s", text ? text : "");
  item->text = gensym(buf);
}
void jm_setcmdid(t_jm *menu, long index, long id) {
  if (t_jm *item = jm_getitem(menu, index)) item->cmdid = id;
}

// A bad index still writes an empty string, so the caller never reads what was in the buffer
// before.
void jm_gettext(t_jm *menu, long index, char *buffer, size_t size) {
  t_jm *item = jm_getitem(menu, index);
  copyText(item ? item->text : nullptr, buffer, size);
}
void jm_gettitle(t_jm *menu, char *buffer, size_t size) { copyText(menu ? menu->text : nullptr, buffer, size); }
long jm_getid(t_jm *item) { return item ? (long)item->cmdid : 0; }

// The mark is both returned and, when out is given, stored there; a bad index gives 0 in both
// places.
long jm_getcheck(t_jm *menu, long index, short *out) {
  t_jm *item = jm_getitem(menu, index);
  const short v = item ? item->checked : 0;
  if (out) *out = v;
  return v;
}

void jm_assignsubmenu(t_jm *menu, long index, t_jm *submenu) {
  t_jm *item = jm_getitem(menu, index);
  if (!item) return;
  // The old link goes first, so an item is in the holders of one submenu at most. Passing null, or
  // the menu itself, therefore just leaves the item without a submenu.
  detachSubmenu(item);
  if (!submenu || submenu == menu) return;
  item->submenu = submenu;
  submenu->holders->push_back(item);
}

// The reference is stored as given and not owned: jmFree leaves it alone.
void jm_setreference(t_jm *menu, _jmenu *reference) {
  if (menu) menu->reference = reference;
}
_jmenu *jm_getreference(t_jm *menu) { return menu ? menu->reference : nullptr; }
long jm_gethelp() { return -1; }
