// The colour tools' test seam: a test answers the pop-up's menus instead of
// a person, puts the palettes and swatches back between cases and steps the
// colour panel's mouse-track timer. Included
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

namespace zel::colour {
struct t_colorpanel;
// One check of the colour panel's mouse-track timer, as its 100 ms clock
// runs it (a test need not wait).
void colorpanel_trackmouse(t_colorpanel *x);
}  // namespace zel::colour

namespace zel::colour::swatches {
// The defaults again, not loaded, not changed.
void resetForTesting();
}  // namespace zel::colour::swatches
