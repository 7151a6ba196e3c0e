// The colour theme editor: the one "coloreditor" object, whose attributes
// are the theme colours, their "off" variants and the global style's
// default colours, shown in a single inspector; and the colour files
// ("<name>.zelcolors") that store every such attribute. Main thread only.
#pragma once

#include "zel/zel_types.h"

struct _jmenu;
struct _jcommand;

extern "C" {

// Registers "coloreditor" once, with one attribute per theme colour known
// now. While the theme table is still empty nothing is registered, so a
// later call (the application's "editcolors") still sees every colour.
void coloreditor_initclass(void);
// The one editor (bound to "__coloreditor__"), made on first call; null
// when the class is not registered.
t_object *coloreditor_getinstance(void);
// The application's "listcolorfiles": the colour files of the support
// folder "interfaces" and of "customized-interfaces" in the settings folder
// as items of the command, without their suffix.
void coloreditor_listcolorfiles(t_object *app, struct _jmenu *menu, struct _jcommand *command);

}  // extern "C"
