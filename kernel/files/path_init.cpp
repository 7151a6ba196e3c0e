// The path system's start-up: the table, the application and support
// folders, the default path and the search path of a runtime application,
// and the lists and records published for code outside the kernel.

#include <string>
#include <vector>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/interfaces.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/path_links_internal.h"
#include "zel/locatefile.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::files {

namespace {

// The preference record published under "__pref_resfile__": a resource-file
// number and the search-path cache switch.
struct PrefRecord {
  short resfile;
  char usecache;
};
PrefRecord g_pref_record{-1, 1};

short sub(short folder, const char *name) {
  short id = 0;
  return folder && name && *name && path_getpath(folder, name, &id) == 0 ? id : 0;
}

// The first of: the bundle's Resources/TRV, its Resources/resources, the
// folder "resources" beside the application, the application folder.
short findSupport(short app) {
  const short resources = sub(sub(sub(app, path_getappfilename()), "Contents"), "Resources");
  if (const short id = sub(resources, "TRV")) return id;
  if (const short id = sub(resources, "resources")) return id;
  if (const short id = sub(app, "resources")) return id;
  return app;
}

void appendOrFree(t_pathlink **list, t_pathlink *link) {
  if (link && !pathlink_append(list, link, nullptr)) sysmem_freeptr(link);
}

// The support folder on the search path (not walked), then the package
// folders the application names, each with its whole tree.
void buildResources(short support) {
  if (!support) return;
  appendOrFree(&g_path_pathlist_search, pathlink_new(support, support, 0, 1));
  // The application hands the names as a null-terminated list of texts.
  const auto *names = reinterpret_cast<const char *const *>(
      zel::zelcore_get_interface()->packages_getsearchpaths());
  if (!names) return;
  path_skiptable_set({"unibrowser"});
  for (; *names; ++names) {
    const short id = sub(support, *names);
    if (!id) continue;
    appendOrFree(&g_path_pathlist_search, pathlink_new(id, support, support, 1));
    path_eachdo(id, pathlink_add, &g_path_pathlist_search, support);
  }
  path_skiptable_clear();
}

void addAppPaths() {
  const bool standalone = zel::zelcore_get_interface()->single_check();
  const short app = path_getapppath();
  if (app && path_isroot(app) == 0) path_build(&g_path_pathlist_search, app, standalone ? 0 : 1);
  if (standalone) {
    const short resources = path_resourcespath();
    path_build(&g_path_pathlist_search, resources, 1);
    path_build(&g_path_pathlist_support, resources, 1);
  }
}

void publish(const char *name, void *thing) {
  if (t_symbol *s = gensym(name)) s->s_thing = static_cast<t_object *>(thing);
}

}  // namespace

}  // namespace zel::files

using namespace zel::files;

extern "C" void path_init(void) {
  publish("##temppath##", reinterpret_cast<void *>(&path_tempfolder));
  path_getboot();
  path_folders_setapp(0, 0);
  links::existingfile_clear();
  if (path_table_size() < kPathTableInitialSlots) path_allocate_internal(kPathTableInitialSlots, 1);

  PathObject app;
  short appfolder = 0;
  if (platform::refParent(path_appfileref(), app.folder)) appfolder = pathobject_genpath_pack(app);
  // Outside a bundle the resources directory is the executable's folder.
  path_resourcesrecord() = PathObject{};
  path_resourcesrecord().folder = app.folder;
  path_folders_setapp(appfolder, 0);
  if (appfolder < 0) path_setdefault(appfolder, 0);

  const short support = appfolder ? findSupport(appfolder) : 0;
  path_folders_setapp(appfolder, support);
  buildResources(support);
  addAppPaths();

  publish("__pathlist_search__", &g_path_pathlist_search);
  publish("__pathlist_startup__", &g_path_pathlist_startup);
  publish("__pathlist_help__", &g_path_pathlist_help);
  publish("__pathlist_default__", &g_path_pathlist_default);
  publish("__pref_resfile__", &g_pref_record);
  publish("__locatefile_extended_flags__", reinterpret_cast<void *>(&locatefile_extended_flags));
  publish("__path_getsearchpath_forcontext__", reinterpret_cast<void *>(&path_getsearchpath_forcontext));
}
