// Least forms of packages and projects. No package is known unless a test
// names package folders, so every list of package subfolders is empty (in
// safe mode too); the start-up items of
// one folder are loaded for real; projects are recorded, not loaded.

#include <cstring>

#include "app/leastforms.h"
#include "app/startupitems.h"
#include "zel/host/files.h"

namespace zel::app::leastforms {

std::vector<short> &packageFolders() {
  static std::vector<short> folders;
  return folders;
}

std::vector<std::string> &projectsLoaded() {
  static std::vector<std::string> loaded;
  return loaded;
}

}  // namespace zel::app::leastforms

namespace {

using zel::files::fourcc;

constexpr const char *kDisabledFolder = "disabled";

}  // namespace

extern "C" {

t_linklist *packages_createsubpathlist(const char *subfolder, short) {
  t_linklist *list = linklist_new();
  if (!list) return nullptr;
  linklist_flags(list, ownflag_reference);
  for (short package : zel::app::leastforms::packageFolders()) {
    short sub = 0;
    if (subfolder && path_getpath(package, subfolder, &sub) == 0 && sub)
      linklist_append(list, reinterpret_cast<void *>((t_ptr_int)sub));
  }
  return list;
}

void startup_doload(short path) {
  t_folderstate *folder = path_openfolder(path);
  if (!folder) return;
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(folder, &type, name, 0)) {
    if (type == fourcc("fold")) {
      short sub = 0;
      if (std::strcmp(name, kDisabledFolder) != 0 && path_getpath(path, name, &sub) == 0) startup_doload(sub);
    } else {
      zel::app::loadStartupItem(name, path, type);
    }
  }
  path_closefolder(folder);
}

void project_init(void) {}
void project_shutdown(void) {}
void project_load(const char *name, short) { zel::app::leastforms::projectsLoaded().emplace_back(name ? name : ""); }
void project_unpack(const char *name, short) {
  zel::app::leastforms::projectsLoaded().push_back(std::string("unpack ") + (name ? name : ""));
}
void snippet_init(void) {}
void prototype_init5(void) {}
void packages_startup(void) {}
void db_init(void) {}
void zeldb_listener_init(void) {}
void zeldb_startup(void) {}
void zeldb_new(void) {}

}  // extern "C"

// No package brings extras, so their listings stay empty.
extern "C" {
void extras_enumerate(struct _jmenu *, struct _jcommand *) {}
void extras_packages_enumerate(struct _jmenu *, struct _jcommand *) {}
void extras_openfile(long) {}
}
