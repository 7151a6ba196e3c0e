// Least forms of the editing layer's class set-ups not built yet.

#include <cstdio>
#include <string>

#include "app/leastforms.h"

extern "C" {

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
