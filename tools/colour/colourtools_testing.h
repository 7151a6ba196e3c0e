// The colour tools' test seam: a test answers the pop-up's menus instead of
// a person and puts the palettes and swatches back between cases. Included
// by tests and by the files that define these, never by other program code.
#pragma once

namespace zel::colour {

// The function gets the menu's kind ("hex", "variation", "mode", "palette",
// "theme") and the built menu, and returns the chosen id. Null shows the
// menus.
using ColorPopupMenuAnswer = long (*)(const char *kind, void *menu);
void colorpopup_setmenuanswer_for_testing(ColorPopupMenuAnswer answer);
// Frees the palette list.
void colorpopup_resetpalettes_for_testing();

}  // namespace zel::colour

namespace zel::colour::swatches {
// The defaults again, not loaded, not changed.
void resetForTesting();
}  // namespace zel::colour::swatches
