// What the path code takes from built parts outside it (bodies in
// path_links.cpp): the remote path sync object, event contexts, the current
// project, the format table, the temporary folder and the program log; the
// search-path cache calls have their bodies in pathcache_main.cpp.
#pragma once

#include <string>
#include <vector>

#include "kernel/files/pathobject_internal.h"

namespace zel::files::links {

// Search-path cache (pathcache_main.cpp): true when the main cache exists
// and took the folder.
bool pathcache_addfolder(short path);
void pathcache_removefolder(short path);
// Search-path slot text store (searchpath.cpp): the folder's text with
// label "<none>" and the recursion the folder was built with.
void searchpath_slot_store(short slot, const char *text);
// Tells the object bound to "##remotezelpathsync_instance##", if any.
void remotesync_pathadded(short path, short subfolders);
void remotesync_pathwillberemoved(short path);
// Event contexts: true while a start-up context (kind 1) is open.
bool startup_context_active();
// The folder ("vol") of the top-level patcher of the innermost event
// context whose object has one, or 0.
short patcher_folder();
// The current project (the application's), or null; the folder id it
// answers to "getprojectpath", or 0.
t_object *current_project();
short project_folder(t_object *project);
// The folder ids the project answers to "getpathlist"; false when it gives
// no list.
bool project_pathlist(t_object *project, std::vector<short> &ids);
// The type the format table recognises for the object (a folder: "fold" or
// its package type, among types when count > 0), 0 when none.
t_fourcc fileformat_type(FileRef &ref, bool sniff, const t_fourcc *types, long count);
// The name without a suffix of the type "APPL" (".app" while the format
// table is not built yet, early in start-up).
std::string fileformat_stripappsuffix(const std::string &name);
// The search-path cache's look-up: true with the file's folder and type,
// and name (MAX_PATH_CHARS bytes) replaced by the file's name.
bool pathcache_locatefile(char *name, short *path, t_fourcc *type, const t_fourcc *types, long ntypes);
// The search-path cache as membership asks it: whether it exists, whether
// it holds a folder, adding one file to a folder (0 or -1) and removing one
// (the name in lower case; 0 or -1).
bool pathcache_exists();
bool pathcache_containsfolder(short path);
short pathcache_addfile(const char *name, short path);
short pathcache_removefileinfolder(const char *name, short path);
// Forgets the registered existing file.
void existingfile_clear();
// The application's temporary folder.
bool tempfolder(PathObject &out);
// Writes one line to the program log at a level (3 warning, 4 error).
void log_line(int level, const char *text);

}  // namespace zel::files::links
