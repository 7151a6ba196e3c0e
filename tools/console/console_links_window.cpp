// The console window's popup menus (see console_links_internal.h).

#include <cstdarg>
#include <cstdio>
#include <memory>

#include "tools/console/console_links_internal.h"
#include "zel/host/jpopupmenu.h"
#include "tools/console/postrow.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace zel::console::links {

// ---- popup menus ----

PopupChooser popupchooser;

void popupmenu_open(const std::vector<MenuItem> &items, juce::Rectangle<int> below, std::function<void(int)> chosen,
                    std::function<void()> closed) {
  if (items.empty()) return;
  if (popupchooser) {
    if (const int id = popupchooser(items); id > 0) chosen(id);
    if (closed) closed();
    return;
  }
  // The standard style-1 menu, shown without blocking: the look it draws
  // with lives in the menu, which the completion keeps until the menu goes.
  std::shared_ptr<t_jpopupmenu> menu(jpopupmenu_create(), jpopupmenu_destroy);
  if (!menu) return;
  jpopupmenu_setstandardstyle(menu.get(), 1, 0, 0);
  for (const MenuItem &item : items)
    jpopupmenu_additem(menu.get(), item.id, item.text.toRawUTF8(), nullptr, 0, 0, nullptr);
  menu->showMenuAsync(jpopupmenu_juceoptions(below, 0, juce::PopupMenu::Options::PopupDirection::downwards),
                      [menu, chosen, closed](int id) {
                        if (id > 0) chosen(id);
                        if (closed) closed();
                      });
}

}  // namespace zel::console::links
