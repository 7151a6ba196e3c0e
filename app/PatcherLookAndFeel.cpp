#include "app/PatcherLookAndFeel.h"

#include "platform/cocoa_utils.h"
#include "zel/preferences.h"

namespace {

// How long an idle bar stays before it fades, in the overlay mode.
constexpr int kFadeOutMs = 700;

}  // namespace

int PatcherLookAndFeel::getDefaultScrollbarWidth() { return getScrollbarFadeOutTime() > 0 ? 11 : 15; }

int PatcherLookAndFeel::getScrollbarFadeOutTime() {
  t_atom_long mode = preferences_getlong("setscrollbarmode");
  if (mode == 2) mode = cocoa_utils_getscrollbarpreference() ? 1 : 0;
  return mode == 0 ? kFadeOutMs : 0;
}
