// The Window menu: the listed windows sorted by title, the choice of one of
// them, the report to the menubar objects, and the window-wide commands.
// Main thread only.
#include <algorithm>
#include <cstring>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/interface.h"
#include "app/leastforms.h"
#include "platform/cocoa_utils.h"
#include "zel/host/jmenu.h"
#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/keystate.h"

namespace {


// Lists the open windows in the Window menu and acts on the choice of one. interface_listwindows
// throws away the previous items, gathers a t_windowitem for each listed and visible owner into
// g_windowList, sorts them by title and adds a menu item for each. The menu item carries the
// owner's address as its value, which interface_selectwindow_fromcmd reads back and checks against
// the open windows before using it. The remaining functions act on all windows at once.
struct t_windowitem {
  t_object ob;
  t_object *owner;
  void *spare;
};

t_class *g_windowitemClass = nullptr;
// Never destroyed: a static destructor would drop the items unfreed at exit.
std::vector<t_windowitem *> &g_windowList = *new std::vector<t_windowitem *>;

// A null owner, a missing title and an empty one all give "<untitled>", so callers may compare or
// print the result without a check.
const char *titleOf(t_object *owner) {
  t_symbol *title = owner ? object_attr_getsym(owner, ps_title) : nullptr;
  return title && title->s_name[0] ? title->s_name : "<untitled>";
}

void freeList() {
  for (t_windowitem *item : g_windowList) object_free(item);
  g_windowList.clear();
}

struct Seek {
  t_object *wanted;
  bool found;
};
long seekOwner(t_object *owner, void *arg) {
  auto *seek = static_cast<Seek *>(arg);
  // Compares addresses without touching the wanted owner, which may already have been freed.
  if (owner == seek->wanted) seek->found = true;
  return 0;
}

// The owner is asked only while it still owns an open window: the menu item
// may outlive it.
bool stillOpen(t_object *owner) {
  Seek seek{owner, false};
  if (owner) zel::files::loader::iterateWindows(seekOwner, &seek);
  return seek.found;
}

long addWindow(t_object *owner, void *list) { return interface_addwindow(owner, list, nullptr); }

}  // namespace

extern "C" {

t_object *windowitem_new(t_object *owner, void *spare) {
  // The class is registered on first use, so no start-up step is needed before the first listing.
  if (!g_windowitemClass) {
    t_class *c = class_new("windowitem", zel::asMethod(windowitem_new), nullptr, sizeof(t_windowitem),
                           nullptr, atomtype_cant, atomtype_cant, 0);
    class_register(ps_nobox, c);
    g_windowitemClass = c;
  }
  auto *x = static_cast<t_windowitem *>(object_alloc(g_windowitemClass));
  if (!x) return nullptr;
  x->owner = owner;
  x->spare = spare;
  return &x->ob;
}

long windowitem_comparetitles(t_object *a, t_object *b) {
  const char *ta = titleOf(reinterpret_cast<t_windowitem *>(a)->owner);
  const char *tb = titleOf(reinterpret_cast<t_windowitem *>(b)->owner);
  // Answers whether a may stand before b, not a three-way order: equal titles give 1.
  return std::strncmp(ta, tb, 511) <= 0 ? 1 : 0;
}

long interface_addwindow(t_object *owner, void *list, t_object *) {
  // Both attributes must be nonzero. The list must point to a vector of t_windowitem pointers, as
  // it is cast back without a check.
  if (!owner || !object_attr_getlong(owner, ps_listwindow) || !object_attr_getlong(owner, ps_visible))
    return 0;
  if (t_object *item = windowitem_new(owner, nullptr))
    static_cast<std::vector<t_windowitem *> *>(list)->push_back(reinterpret_cast<t_windowitem *>(item));
  return 0;
}

void interface_enumerate(t_object *item, _jmenu *menu, _jcommand *command) {
  t_object *owner = reinterpret_cast<t_windowitem *>(item)->owner;
  _jmenuitem *added = nullptr;
  zel::uikit::menus::jmenu_addenum2(menu, command, titleOf(owner), &added);
  if (added) added->value = (t_atom_long)(intptr_t)owner;
}

void interface_listwindows(_jmenu *menu, _jcommand *command) {
  // The old items go before the new ones are gathered; otherwise each listing would add to the
  // last.
  freeList();
  jmenu_clearenums(menu, command);
  zel::files::loader::iterateWindows(addWindow, &g_windowList);
  // The comparison must be strict for the sort, unlike windowitem_comparetitles. Being stable, it
  // leaves two "<untitled>" windows in the order they were gathered.
  std::stable_sort(g_windowList.begin(), g_windowList.end(), [](t_windowitem *a, t_windowitem *b) {
    return std::strncmp(titleOf(a->owner), titleOf(b->owner), 511) < 0;
  });
  for (t_windowitem *item : g_windowList) interface_enumerate(&item->ob, menu, command);
  cocoa_utils_updatewindowsmenu();
}

void interface_selectwindow_fromcmd(long id) {
  _jmenuitem *item = zel::uikit::menus::jmenuitem_fromid(id);
  // An unknown id gives a null owner, which stillOpen turns down.
  auto *owner = item ? reinterpret_cast<t_object *>((intptr_t)item->value) : nullptr;
  if (!stillOpen(owner)) return;
  auto *window = static_cast<t_object *>(object_method(owner, ps_getwind));
  if (!window) return;
  if (OptionKeyDown()) object_method(window, ps_movetomainscreen);
  object_method(window, ps_bringtofront);
  // Reached only once the window has been brought forward; the early returns report nothing.
  zel::uikit::menus::interface_menubar_process(id);
}

void zel_minimizeall(t_object *, t_symbol *, long argc, t_atom *argv) {
  cocoa_utils_miniaturizeall();
  if (argc > 0 && argv) zel::uikit::menus::interface_menubar_process((long)atom_getlong(argv));
}

void zel_restoreall(t_object *, t_symbol *, long, t_atom *) {}

void zel_bringalltofront(t_object *, t_symbol *, long argc, t_atom *argv) {
  // Back-most first, so that the windows keep their order among themselves.
  std::vector<juce::TopLevelWindow *> windows;
  for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
    windows.push_back(juce::TopLevelWindow::getTopLevelWindow(i));
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (*it && (*it)->isVisible()) (*it)->toFront(false);
  if (argc > 0 && argv) zel::uikit::menus::interface_menubar_process((long)atom_getlong(argv));
}

void zel_moveallwindowstomaindisplay(t_object *, t_symbol *, long, t_atom *) {
  jwind_moveallwindowstomaindisplay();
}

void zel_refreshall(void) {
  // Runs from the last index down to 0; a count of zero skips the body.
  for (long i = jwind_getcount(); --i >= 0;)
    if (t_object *w = jwind_getat(i)) object_method(w, ps_refresh);
}

}  // extern "C"
