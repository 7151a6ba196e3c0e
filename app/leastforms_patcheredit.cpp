// Least forms of the editing layer's class set-ups: of the interface
// classes it starts in order, only the editing controller, the window,
// the console and the text field classes exist yet.

#include <cstdio>
#include <string>

#include "app/leastforms.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/patcherview_internal.h"
#include "tools/console/zelwindow.h"
#include "tools/textfield.h"

extern "C" {

void jpatcher_api_init(void) {
  jpatchercontroller_initclass();
  jwind_initclass();
  zel::console::zelwindow_initclass();
  textfield_initclass();
  patcherview_initjuce();
  zel::patcherview::patcherview_initclass();
}
void patchertabimpl_initclass(void) {}

}  // extern "C"

// Help patchers: the class help is recorded; a named help file counts as
// opened when the search path has it.
extern "C" {

void classname_openhelp(const char *classname) {
  zel::app::leastforms::menuRequests().push_back(std::string("classname_openhelp ") + (classname ? classname : ""));
}

short openhelp(const char *name) {
  if (!name || !name[0]) return -1;
  char found[MAX_PATH_CHARS];
  std::snprintf(found, sizeof found, "%s", name);
  short path = 0;
  t_fourcc type = 0;
  return locatefile_extended(found, &path, &type, nullptr, 0) == 0 ? 0 : -1;
}

}  // extern "C"
