// The font window: the program's own font chooser, a floating window titled
// "Fonts" with family, typeface and size columns. A choice is published
// through the application object's "fontpanelfontname" and
// "fontpanelfontsize". One instance, made on first use. Main thread only.
#pragma once

#include "zel/zel_types.h"

namespace zel::font {

class FontPanelComponent;

void jucefontpanel_initclass();
// 1 shows, 0 hides (making and preparing the window when needed).
void jucefontpanel_show(long show);
bool jucefontpanel_isvisible();
// Shows the targets' font without publishing it; mixed bits 1, 2, 4 clear
// the family, the style and the size.
void jucefontpanel_setselection(t_symbol *name, void *ignored, t_atom_long fixedwidth, long mixed, double size);

// Frees the instance, its window and component (the quit task's work).
void jucefontpanel_free();

// The instance, its component and its window (null before they exist).
t_object *jucefontpanel_instance();
FontPanelComponent *jucefontpanel_component();
t_object *jucefontpanel_window();

}  // namespace zel::font
