// The inspector controller's record and what its files share: the global
// controller, the sidebar controllers by holder, the saved settings.
#pragma once

#include <string>

#include "tools/inspector/inspector_internal.h"
#include "zel/host/inspector.h"

struct _inspectorcontroller {
  t_object ob;
  t_objectlist *inspectees;  // owned
  t_object *patcher;         // owned
  t_object *patcherview;     // the inspector's view; attached
  t_inspector *inspector;    // attached
  t_object *app;             // attached, for "activewindow"
  t_object *view;            // the followed view; attached
  t_object *holder;          // the followed view's holder
  t_object *tab;             // attached
  char dragging, intransaction, checkpending;
  char showpatcher;
  t_object *fallback;
  t_atom_long viewindex;
  double tabheight;
  t_dictionary *columnwidths;
  t_atom_long sidebar;
  t_object *line;
  // The holder this controller is filed under in the sidebar table (and
  // attached to), null when none.
  t_object *keyedholder;
  // Set while a set-up replaces the boxes: notifications of the boxes being
  // freed are expected then.
  char rebuilding;
};

namespace zel::inspector::controller {

struct Settings {
  double rect[4] = {0, 0, 0, 0};
  t_atom_long lasttab = -1;
  t_atom_long showattrs = 0;
  t_atom_long showheader = 0;
  char showpatcher = 0;
};

Settings &settings();
t_inspectorcontroller *global();
t_class *controllerClass();
bool isController(t_object *o);

// "%s" of the translated format filled with the text, bounded: other "%"
// sequences of the format are kept as they are.
std::string fillFormat(const char *translatedFormat, const char *text);

// Registers the class, makes the global controller, defines the
// preferences and adds the patcher view's methods (once each).
void initclass();

// Commands and their enablers (inspectorcontroller_commands.cpp).
void addCommands(t_class *c);
// The row the inspector has selected, or null.
t_attreditor *selectedRow(t_inspectorcontroller *x);
// The preferences of category "Inspector" (inspectorcontroller_prefs.cpp).
void definePreferences();
// What the preference's accessor on "zel" reads or writes, by key.
t_zel_err preferenceGet(const char *key, long *argc, t_atom **argv);
t_zel_err preferenceSet(const char *key, long argc, t_atom *argv);
// The patcher view's "inspector" message and "dialog" command.
void addPatcherViewMethods();

// Stops following the view (detached, holder dropped from the table).
void forgetFollowed(t_inspectorcontroller *x);

}  // namespace zel::inspector::controller
