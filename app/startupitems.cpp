// Start-up items. The folders come only from the program's own locations:
// a folder of the same name elsewhere on the search path must not run code
// at every launch.

#include "app/startupitems.h"

#include <cstdint>

#include "app/leastforms.h"
#include "zel/host/files.h"
#include "zel/zel.h"

namespace {

using zel::files::fourcc;

// The named folder in the support folder, else in the application folder;
// 0 when neither has it.
short ownFolder(const char *name) {
  short found = 0;
  for (short base : {path_getsupportpath(), path_getapppath()})
    if (base && path_getpath(base, name, &found) == 0 && found) return found;
  return 0;
}

}  // namespace

void zel::app::loadPackageFolder(short folder) {
  t_folderstate *walk = path_openfolder(folder);
  if (!walk) return;
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(walk, &type, name, 0)) loadStartupItem(name, folder, type);
  path_closefolder(walk);
}

void zel::app::loadStartupItem(const char *name, short path, t_fourcc type) {
  if (type == fourcc("JSON") || type == fourcc("TEXT") || type == fourcc("zelb")) {
    startupfile(name, path, type);
  } else if (type == fourcc("iLaX")) {
    t_symbol *classname = nullptr;
    nametab_objectname(name, &classname);
    if (classname) external_load(name, path, classname);
  }
}

extern "C" {

void startup_load(const char *folder) {
  if (short path = folder ? ownFolder(folder) : 0) startup_doload(path);
}

void startup_load_from_packages(const char *folder) {
  t_linklist *list = packages_createsubpathlist(folder, 0);
  if (!list) return;
  const t_atom_long count = linklist_getsize(list);
  for (t_atom_long i = 0; i < count; ++i)
    zel::app::loadPackageFolder((short)(intptr_t)linklist_getindex(list, i));
  linklist_chuck(list);
}

}  // extern "C"
