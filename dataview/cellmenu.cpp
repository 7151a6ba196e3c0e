/*
 * Builds the dark pop-up menus of cells and runs them, or lets a hook choose the item in place of
 * the user.
 */
#include "dataview/cellmenu.h"

#include <cmath>

#include "dataview/cellmenu_testing.h"
#include "uikit/lookandfeels.h"
#include "zel/host/jpopupmenu.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/symbol.h"

namespace zel::dataview {
namespace {
CellMenuHook g_menuHook;
}  // namespace

std::unique_ptr<DarkStylePopupMenu> newCellMenu() {
  t_jrgba header;
  // If the header colour can't be looked up, null is passed and the uninitialised header is never
  // read.
  const bool themed = jcolor_getcolor(ps_inspector_menuheader, &header, nullptr) == KERR_NONE;
  return std::make_unique<DarkStylePopupMenu>(0, themed ? &header : nullptr);
}

int showCellMenu(const juce::PopupMenu &menu, const juce::PopupMenu::Options &options) {
  if (g_menuHook) return g_menuHook(menu, options);
#if JUCE_MODAL_LOOPS_PERMITTED
  // showMenu isn't const, so it runs on a copy of the caller's menu.
  juce::PopupMenu copy(menu);
  return copy.showMenu(options);
#else
  // Without modal loops no menu is shown, and the answer is the same 0 as for no choice.
  return 0;
#endif
}

void setCellMenuHook(CellMenuHook hook) { g_menuHook = std::move(hook); }

int standardMenuItemHeight() {
  int ideal = 0, height = 0;
  // Only the height is wanted; the ideal width is dropped.
  juce::LookAndFeel::getDefaultLookAndFeel().getIdealPopupMenuItemSize(
      "Foo", false, (int)std::lround(1.6 * ::jpopupmenu_standardstyle_fontheight(0)), ideal, height);
  return height;
}
}  // namespace zel::dataview
