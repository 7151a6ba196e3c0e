// The style library: factory styles (and the "greenroom" ones) from the
// support folder's "styles", user styles from the library folder, the
// packages and the settings "styles" folder, read once when the style class
// registers; a later file of the same name replaces an earlier one. The old
// shared style folder is moved into the library folder: only regular files
// move, links are never followed, and the old folder goes only when every
// move succeeded.

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "patcher/styles/style_internal.h"
#include "zel/dictionary_access.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/zelcore_interface.h"
#include "zel/path.h"
#include "zel/path_file.h"
#include "zel/path_folder.h"
#include "zel/searchpath.h"
#include "zel/zel_core.h"

namespace zel::styles {
namespace {

constexpr t_fourcc kFolderType = 0x666f6c64;  // "fold"
constexpr int kMaxDepth = 64;                 // nested style folders read; deeper ones are skipped

void storeRead(t_object *style, long factory, long greenroom) {
  Style *s = asStyle(style);
  if (!s) return;
  t_hashtab *table = !factory ? libraryTable() : greenroom ? greenroomTable() : factoryTable();
  hashtab_store(table, s->name, style);
}

void readFile(short path, const char *name, long factory, long greenroom) {
  t_dictionary *d = nullptr;
  if (dictionary_read(name, path, &d) != KERR_NONE || !d) return;
  storeRead(style_fromdictionary(d), factory, greenroom);
  freeobject(reinterpret_cast<t_object *>(d));
}

void loadFolder(short path, long factory, long greenroom, int depth) {
  if (depth > kMaxDepth) return;
  t_folderstate *folder = path_openfolder(path);
  if (!folder) return;
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(folder, &type, name, 0)) {
    if (std::strstr(name, ".zelstyle")) {
      readFile(path, name, factory, greenroom);
    } else if (type == kFolderType) {
      short sub = 0;
      if (path_getpath(path, name, &sub) == 0 && sub)
        loadFolder(sub, factory, std::strcmp(name, "greenroom") == 0, depth + 1);
    }
  }
  path_closefolder(folder);
}

std::string systemPath(short path, const char *name) {
  char text[MAX_PATH_CHARS] = "";
  if (path_toabsoluteplatformpath(path, name, text, 1) != 0) return {};
  return text;
}

short subfolderOf(short path, const char *name) {
  short sub = 0;
  return path && path_getpath(path, name, &sub) == 0 ? sub : 0;
}

}  // namespace

// Moves the regular files of the shared "styles" folder into the library
// folder and removes what is left of the old folders.
void migrateSharedStyles(short shared, short library) {
  const short packages = subfolderOf(shared, "Packages");
  const short zelFolder = subfolderOf(packages, "Zel");
  if (!zelFolder || !library) return;
  if (const short styles = subfolderOf(zelFolder, "styles")) {
    std::vector<std::string> names;
    bool allMoved = true;
    if (t_folderstate *folder = path_openfolder(styles)) {
      char name[MAX_FILENAME_CHARS];
      while (path_foldernextfile(folder, nullptr, name, 0)) names.push_back(name);
      path_closefolder(folder);
    }
    for (const std::string &n : names) {
      std::error_code ec;
      const auto status = std::filesystem::symlink_status(systemPath(styles, n.c_str()), ec);
      if (ec || !std::filesystem::is_regular_file(status) || path_movefile(styles, n.c_str(), library, n.c_str()) != 0)
        allMoved = false;
    }
    if (!allMoved) return;
    path_deletefolder(zelFolder, "styles");
  }
  if (path_folder_is_essentially_empty(zelFolder)) path_deletefolder(packages, "Zel");
}

}  // namespace zel::styles

using namespace zel::styles;

extern "C" {

void style_loadstylesfromfolder(short path, long factory, long greenroom) {
  if (path) loadFolder(path, factory, greenroom, 0);
}

short style_prefslibrarypath(void) {
  short prefs = 0, styles = 0;
  if (preferences_path(nullptr, 1, &prefs) != 0 || !prefs) return 0;
  return preferences_subpath("styles", prefs, 1, &styles) == 0 ? styles : 0;
}

short style_getlibrarypath(void) {
  const uint32_t flags = zel_target_flags_get();
  short library = 0;
  if ((flags & 4) && !(flags & 8)) {
    library = style_prefslibrarypath();
  } else {
    const short user = path_userzelfolder();
    short styles = 0;
    if (user && preferences_subpath("Styles", user, 1, &styles) == 0) library = styles;
    if (!library) library = style_prefslibrarypath();
  }
  if (library) migrateSharedStyles(path_systemzelfolder(), library);
  return library;
}

void style_restorelibrary(void) {
  short factory = 0;
  if (path_sysnameinpath("styles", &factory) == 0 && factory) style_loadstylesfromfolder(factory, 1, 0);
  std::vector<short> folders;
  if (const short library = style_getlibrarypath()) folders.push_back(library);
  if (t_linklist *packages = reinterpret_cast<t_linklist *>(zelcore_packages_createsubpathlist("styles", 0))) {
    for (long i = 0; i < linklist_getsize(packages); ++i)
      folders.push_back(static_cast<short>(reinterpret_cast<t_ptr_int>(linklist_getindex(packages, i))));
    freeobject(reinterpret_cast<t_object *>(packages));
  }
  for (short f : folders) style_loadstylesfromfolder(f, 0, 0);
  short prefs = 0, styles = 0;
  if (preferences_path(nullptr, 0, &prefs) == 0 && prefs && preferences_subpath("styles", prefs, 0, &styles) == 0)
    style_loadstylesfromfolder(styles, 0, 0);
}

}  // extern "C"
