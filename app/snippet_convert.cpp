// "zelpat_to_zelsnip": copies the patchers of a chosen folder, with its
// sub-folders, into a new folder "Converted Snippets" on the Desktop as
// ".zelsnip" files, each loaded and saved back once so it is written in
// the current form. Where the edition writes no patchers, the save posts
// its error and the copy keeps its bytes.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/zelobj_documents.h"
#include "zel/filedialog.h"
#include "zel/host/files.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace zel::app {
namespace {

constexpr const char *kFolderName = "Converted Snippets";

using zel::files::fourcc;

std::string snippetName(const char *name) {
  std::string out = name;
  const size_t dot = out.rfind('.');
  if (dot != std::string::npos && dot > 0) out.erase(dot);
  return out + ".zelsnip";
}

// Loads the copy as a patcher and saves it back in place.
void resave(const char *name, short path) {
  t_object *patcher = jpatcher_load(name, path, 0, nullptr);
  if (!patcher) return;
  object_method(patcher, ps_vis);
  jpatcher_saveto(patcher, nullptr, name, path, 0);
  freeobject(patcher);
}

void convertFolder(short source, short target) {
  t_folderstate *folder = path_openfolder(source);
  if (!folder) return;
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(folder, &type, name, 0)) {
    if (type == fourcc("JSON")) {
      const std::string copy = snippetName(name);
      path_copyfile(source, name, target, copy.c_str());
      if (path_exists(target, copy.c_str())) resave(copy.c_str(), target);
    } else if (type == fourcc("fold")) {
      short from = 0, to = 0;
      if (path_getpath(source, name, &from) == 0 && path_createfolder(target, name, &to) == 0)
        convertFolder(from, to);
    }
  }
  path_closefolder(folder);
}

// The first free name on the Desktop: the plain name, then "name 1", ...
short makeTarget(short desktop) {
  char name[MAX_FILENAME_CHARS];
  std::snprintf(name, sizeof name, "%s", kFolderName);
  for (int n = 1; path_exists(desktop, name) && n < 10000; ++n) std::snprintf(name, sizeof name, "%s %d", kFolderName, n);
  short made = 0;
  return path_createfolder(desktop, name, &made) == 0 ? made : 0;
}

}  // namespace

void zel_zelpat_to_zelsnip(t_zelobj *, t_symbol *, long, t_atom *) {
  short source = 0;
  if (getfolder(&source) != 0) return;
  const short desktop = path_desktopfolder();
  const short target = desktop ? makeTarget(desktop) : 0;
  if (!target) {
    object_error(nullptr, "zelpat_to_zelsnip: can't create a folder on the Desktop");
    return;
  }
  convertFolder(source, target);
}

}  // namespace zel::app
