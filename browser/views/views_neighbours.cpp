// See views_neighbours_internal.h.
#include "browser/views/views_neighbours_internal.h"

#include <string>
#include <utility>

#include "patcherview/PatcherComponent.h"
#include "zel/host/patcherview.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_script.h"
#include "zel/patcherview.h"
#include "zel/zel.h"

namespace {
zel::views::DragSourceHook g_dragHook;
zel::views::MenuHook g_menuHook;
}  // namespace

namespace zel::views {

void setDragSourceHook(DragSourceHook hook) { g_dragHook = std::move(hook); }

juce::String dragDescription(const std::vector<t_object *> &sources) {
  if (sources.empty()) return {};
  if (g_dragHook) g_dragHook(sources);
  _jdrag *drag = jdrag_new();
  if (!drag) return {};
  for (t_object *s : sources) jdrag_addsource(drag, s, 0);
  return juce::String::fromUTF8(jdrag_tostring(drag));
}

void setMenuHook(MenuHook hook) { g_menuHook = std::move(hook); }

void showMenu(DarkStylePopupMenu &menu, juce::Point<int> screen, std::function<void(int)> chosen) {
  if (g_menuHook) {
    const int id = g_menuHook(menu, screen);
    if (chosen) chosen(id);
    return;
  }
  menu.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea({screen.x, screen.y, 1, 1}),
                     [chosen](int id) {
                       if (chosen) chosen(id);
                     });
}

}  // namespace zel::views

namespace zel::views {

std::vector<t_object *> insertDrag(t_object *hostview, const std::vector<t_object *> &sources) {
  std::vector<t_object *> made;
  t_object *patcher = hostview ? patcherview_get_patcher(hostview) : nullptr;
  if (!patcher || sources.empty()) return made;
  // The centre of what the host view shows, in patcher coordinates.
  double cx = 100, cy = 100;
  if (PatcherComponent *canvas = zel::patcherview::canvasOf(hostview)) {
    const juce::Point<int> origin = canvas->getFramedViewPosition();
    cx = origin.x + canvas->getWidth() / 2.0;
    cy = origin.y + canvas->getHeight() / 2.0;
  }
  for (t_object *s : sources) {
    auto *name = zgetfn(s, ps_getname) ? static_cast<t_symbol *>(object_method(s, ps_getname)) : nullptr;
    if (!name || !*name->s_name) continue;
    // Quotes and backslashes of the name stay part of it.
    std::string text;
    for (const char *p = name->s_name; *p; ++p) {
      if (*p == '"' || *p == '\\') text += '\\';
      text += *p;
    }
    t_object *box = newobject_sprintf(patcher, "@zelclass newobj @patching_rect %.2f %.2f 100 22 @text \"%s\"", cx,
                                      cy, text.c_str());
    if (box) made.push_back(box);
    cy += 30;
  }
  return made;
}

}  // namespace zel::views
