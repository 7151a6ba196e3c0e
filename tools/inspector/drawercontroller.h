// The controller behind a patcher window's sidebar: it makes the tool views
// of the tabs on demand and asks the window's view to show them in the
// drawer. The window's view makes one by class name ("drawercontroller" in
// "nobox", with the view) and reaches it by its private messages
// "defaulttab", "clicked", "reference", "mappings" and "search".
#pragma once

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

// Registers the class and defines its preferences; once.
void drawercontroller_initclass(void);
// A controller attached to the view.
t_object *drawercontroller_new(t_object *view);
// The title of the first tab to show.
t_symbol *drawercontroller_defaulttab(t_object *controller);
// Opens the tab of that title.
void drawercontroller_clicked(t_object *controller, t_symbol *title);
void drawercontroller_reference(t_object *controller);
void drawercontroller_mappings(t_object *controller);
void drawercontroller_search(t_object *controller);

ZEL_END_DECLS
