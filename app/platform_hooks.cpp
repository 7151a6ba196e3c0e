/*
 * Installs callbacks that let the lower layers reach the application without depending on it.
 * Popup menus, the relaunch mark, the console and the font panel each get one hook. The hooks hold
 * no state, so installing them only stores functions that run later.
 */
#include "app/platform_hooks.h"

#include <memory>

#include "app/relaunch.h"
#include "zel/host/avauthchecker.h"
#include "platform/cocoa_utils.h"
#include "zel/host/fontpanel_window.h"
#include "tools/console/zelwindowcontroller.h"
#include "tools/font/fontpanel.h"
#include "uikit/popupshower.h"

namespace zel::app {
namespace {

// Takes the argument list of a message method, none of which it needs, so it can be handed over as
// a method.
void refreshFontPanel(t_object *, t_symbol *, short, t_atom *) { fontpanel_refresh(); }

}  // namespace

void installPlatformHooks() {
  jm_setpopupshower([](const juce::PopupMenu &menu) {
    // The converted menu is owned here and must live until the popup call has returned.
    std::unique_ptr<juce::PopupMenu> shown(cocoa_utils_convert_juce_to_nsmenu(menu));
    return (int)cocoa_utils_popup(shown.get(), nullptr, 0, 0, nullptr, 0);
  });
  cocoa_utils_setrelaunchhook([] { return relaunch::mark(); });
  zel::platform::avauth::setConsoleHook([]() -> t_object * {
    zel::console::zelwindowcontroller_showstandalone();
    return zel::console::zelwindowcontroller_getstandalonepatcher();
  });
  zel::platform::fontpanel::setRefreshHook(
      []() -> t_object * { return reinterpret_cast<t_object *>(zel::font::fontpanel_getinstance()); },
      reinterpret_cast<method>(refreshFontPanel));
}

}  // namespace zel::app
