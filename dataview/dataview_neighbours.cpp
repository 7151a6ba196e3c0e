// The least forms of dataview_neighbours_internal.h.
#include "dataview/dataview_neighbours_internal.h"

#include <cmath>

#include "uikit/uikit_neighbours_internal.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

//==============================================================================
namespace zel::dataview::neighbours {
namespace {
t_object *g_fontpanel = nullptr;
}

t_object *fontpanel_getinstance() { return g_fontpanel; }
void setFontPanelInstance(t_object *panel) { g_fontpanel = panel; }

void jclue_writemessage(const char *category, const char *key) {
  t_symbol *title = nullptr, *text = nullptr;
  if (zel::uikit::neighbours::jclue_getmessage(gensym(category), gensym(key), &title, &text))
    zel::uikit::neighbours::jclue_writetext(0, title ? title->s_name : "", text ? text->s_name : "");
}

void jclue_writetext(long usertext, const char *title, const char *text) {
  zel::uikit::neighbours::jclue_writetext(usertext, title, text);
}
}  // namespace zel::dataview::neighbours

namespace zel::dataview::neighbours {
namespace {
CellMenuHook g_menuHook;
const DragObjectStandIn *g_drag = nullptr;
}  // namespace

int showCellMenu(const juce::PopupMenu &menu, const juce::PopupMenu::Options &options) {
  if (g_menuHook) return g_menuHook(menu, options);
#if JUCE_MODAL_LOOPS_PERMITTED
  juce::PopupMenu copy(menu);
  return copy.showMenu(options);
#else
  return 0;
#endif
}

void setCellMenuHook(CellMenuHook hook) { g_menuHook = std::move(hook); }

int standardMenuItemHeight() {
  int ideal = 0, height = 0;
  juce::LookAndFeel::getDefaultLookAndFeel().getIdealPopupMenuItemSize(
      "Foo", false, (int)std::lround(1.6 * juce::LookAndFeel::getDefaultLookAndFeel().getPopupMenuFont().getHeight()),
      ideal, height);
  return height;
}

t_object *jdrag_emptied() { return g_drag && g_drag->emptied ? g_drag->emptied() : nullptr; }

void jdrag_additem(t_object *drag, t_object *item) {
  if (g_drag && g_drag->additem && drag) g_drag->additem(drag, item);
}

void setDragObjectStandIn(const DragObjectStandIn *standIn) { g_drag = standIn; }
}  // namespace zel::dataview::neighbours
