// Least forms of what the path code needs from parts not built yet (see
// path_neighbours_internal.h for the list).

#include <strings.h>

#include <cstring>

#include "kernel/core/interfaces.h"
#include "kernel/files/path_file_internal.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/path_neighbours_internal.h"
#include "zel/post.h"

namespace zel::files::neighbours {

bool pathcache_addfolder(short) { return false; }

void pathcache_removefolder(short) {}

void searchpath_slot_store(short, const char *) {}

void remotesync_pathadded(short, short) {}

void remotesync_pathwillberemoved(short) {}

bool startup_context_active() { return false; }

short patcher_folder() { return 0; }

t_object *current_project() {
  t_object *toppatcher = nullptr;
  return zel::zelcore_get_interface()->event_getproject(&toppatcher);
}

short project_folder(t_object *) { return 0; }

bool project_pathlist(t_object *, std::vector<short> &ids) {
  ids.clear();
  return false;
}

t_fourcc fileformat_type(FileRef &ref, bool, const t_fourcc *types, long count) {
  if (!(ref.flags & FILEREF_FOLDER)) return 0;
  const t_fourcc type = fileref_ispackage(ref) && ref.type ? ref.type : fourcc("fold");
  if (!types || count <= 0) return type;
  for (long i = 0; i < count; ++i)
    if (types[i] == type) return type;
  return 0;
}

bool fileformat_ispackage(FileRef &, t_fourcc &type) {
  type = 0;
  return false;
}

std::string fileformat_stripappsuffix(const std::string &name) {
  constexpr const char kSuffix[] = ".app";
  const size_t n = sizeof kSuffix - 1;
  if (name.size() > n && strcasecmp(name.c_str() + name.size() - n, kSuffix) == 0)
    return name.substr(0, name.size() - n);
  return name;
}

bool locatefile(const char *name, short *path) {
  if (!name || !*name) return false;
  for (t_pathlink *list : {g_path_pathlist_default, g_path_pathlist_search})
    for (t_pathlink *l = list; l; l = l->pl_next)
      if (path_exists(l->pl_path, name)) {
        if (path) *path = l->pl_path;
        return true;
      }
  return false;
}

void existingfile_clear() { path_setexistingfile(nullptr, 0); }

bool tempfolder(PathObject &out) { return pathobject_tempfolder(out) == 0; }

void log_line(int, const char *text) { cpost("%s\n", text); }

}  // namespace zel::files::neighbours
