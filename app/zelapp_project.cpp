// The project table over content/projects.

#include "app/zelapp_project.h"

#include "zel/projects.h"

// Answers the kernel's project requests with the global project functions, turning the bool here
// into 1 or 0. The class derives straight from interface_project, with no default class between to
// supply a fallback.
short zelapp_project::project_getdefaultpotentialvol(bool device) {
  return ::project_getdefaultpotentialvol(device ? 1 : 0);
}
short zelapp_project::project_object_locatefile(t_object *x, char *name, short *path, t_fourcc *type,
                                                const t_fourcc *typelist, long count, long flags) {
  // The name, path and type pointers go through untouched, so whatever the search writes lands
  // directly in the caller's buffers.
  return ::project_object_locatefile(x, name, path, type, typelist, count, flags);
}
t_object *zelapp_project::project_newfrompatcherdictionary(t_object *patcher, t_object *d) {
  return ::project_newfrompatcherdictionary(patcher, d);
}
t_object *zelapp_project::project_newfromdevicepatcher(t_symbol *s, t_object *patcher) {
  return ::project_newfromdevicepatcher(s, patcher);
}
short zelapp_project::project_getpackagepath(const char *name) { return ::project_getpackagepath(name); }
