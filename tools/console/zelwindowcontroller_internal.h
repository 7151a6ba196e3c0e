// What the console controller's files share: the process-wide settings,
// the stand-alone controller and the pieces each file registers.
#pragma once

#include "tools/console/postrow.h"
#include "tools/console/zelwindowcontroller.h"

namespace zel::console::controller {

// The console's process-wide settings, most of them preferences of "zel".
struct ConsoleSettings {
  t_symbol *fontname = nullptr;  // "Arial" once the class is made
  double fontsize = 12;
  double rect[4] = {730, 100, 575, 480};  // the stand-alone window's place
  char onlyerrors = 0;
  char showtime = 0;
  t_atom_long queuesize = 10000;
  t_atom_long dequeuesize = 128;
};

extern t_class *g_class;
extern t_zelwindowcontroller *g_standalone;
extern ConsoleSettings g_settings;

// "zel", or null.
t_object *application();
bool quitting();
void setAtStartup(char value);
// Queues the preferences save (the save clock's task).
void savePreferencesLater(t_zelwindowcontroller *x);

// The first selected row of the viewer's list, and its existing object.
Postrow *selectedRow(t_zelwindowcontroller *x);
t_object *selectedObject(t_zelwindowcontroller *x);

void addControllerCommands(t_class *c);
void addControllerMethods(t_class *c);
void definePreferences();

}  // namespace zel::console::controller
