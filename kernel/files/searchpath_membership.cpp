// Search-path membership: single files put on the search path and taken off
// again, folders added as user search paths, and the tests behind them:
// whether a folder lies inside another, is a well-known location, or belongs
// to a project. The search-path file cache keeps the files; the file
// database and the user's file list lie behind the database service table.

#include <cctype>
#include <cstring>
#include <string>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/interfaces.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/path_links_internal.h"
#include "kernel/files/pathobject_internal.h"
#include "kernel/files/searchpath_internal.h"
#include "zel/atom.h"
#include "zel/path_folder.h"
#include "zel/symbol.h"

namespace zel::files {

namespace {

class NeighbourCache : public SearchCache {
 public:
  bool exists() override { return links::pathcache_exists(); }
  bool contains(short folder) override { return links::pathcache_containsfolder(folder); }
  short addfile(const char *name, short folder) override { return links::pathcache_addfile(name, folder); }
  short removefileinfolder(const char *name, short folder) override {
    return links::pathcache_removefileinfolder(name, folder);
  }
};

NeighbourCache g_neighbourCache;
SearchCache *g_cache = &g_neighbourCache;

constexpr t_fourcc kProjectType = fourcc("mPrj");

// The folder and name an existing path text names, or false.
bool split(const char *text, short &folder, char *name) {
  // On failure the folder is 0, but the name may not have been written. A caller that reads the
  // name anyway has to initialise it.
  PathObject po;
  folder = 0;
  if (!text || !*text || pathobject_parse(text, po, name, 0) != 0) return false;
  folder = pathobject_genpath_pack(po);
  return folder != 0;
}

bool absolute(const char *text, char *out) {
  return text && path_nameconform(text, out, PATH_STYLE_ZEL, PATH_TYPE_ABSOLUTE) == 0;
}

std::string lower(const char *s) {
  std::string out(s ? s : "");
  // The cast matters: bytes above 127 can be negative as char, and tolower is undefined for those.
  for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

short parentOf(short path) {
  short parent = 0;
  char name[MAX_PATH_CHARS];
  // A folder that is its own parent gives 0, just like one without a parent.
  return path_getname(path, name, &parent) == 0 && parent != path ? parent : 0;
}

// "Tarvo" in the user's data folder, made when missing: the parent of the
// program's folder there.
short makerFolder() {
  const short own = path_appsupport_zelfolder();
  return own ? parentOf(own) : 0;
}

// Counts the symbols for which the call succeeded, and skips atoms of other types. -1 means there
// was nothing to walk, which the callers turn into 0.
template <typename Each>
long eachSymbol(t_atomarray *array, Each each) {
  long count = 0;
  t_atom *atoms = nullptr;
  if (!array || atomarray_getatoms(array, &count, &atoms) != 0 || count <= 0 || !atoms) return -1;
  long done = 0;
  for (long i = 0; i < count; ++i)
    if (atoms[i].a_type == atomtype_sym && atoms[i].a_w.w_sym && each(atoms[i].a_w.w_sym->s_name)) ++done;
  return done;
}

}  // namespace

SearchCache &searchcache() { return *g_cache; }

void searchcache_set_for_tests(SearchCache *stand_in) { g_cache = stand_in ? stand_in : &g_neighbourCache; }

}  // namespace zel::files

using namespace zel::files;

extern "C" {

// Climbs from a until it meets b. A folder lies in itself, and an id of 0 lies in nothing. For
// /x/y/z and /x it takes two steps and answers 1.
short path_inpath(short a, short b) {
  if (!a || !b) return 0;
  while (a != b) {
    char name[MAX_PATH_CHARS];
    short parent = 0;
    // These are the ways the climb can end at the top. Without the parent == a test, a folder that
    // is its own parent would loop forever.
    if (path_getname(a, name, &parent) != 0 || !name[0] || !parent || parent == a) return 0;
    a = parent;
  }
  return 1;
}

short path_insearchpath(short path) { return searchcache().contains(path) ? 1 : 0; }

short path_file_inpreferences(const char *text) {
  return text && zel::get_zeldb_interface()->zeldb_user_singleton_exists(text) ? 1 : 0;
}

// A folder can be added if it is not yet on the search path, lies in neither zel folder and
// belongs to no project. The project test comes last and may list folders on disk.
short path_canaddpath(short path) {
  if (path_insearchpath(path)) return 0;
  for (short own : {path_userzelfolder(), path_systemzelfolder()})
    if (own && path_inpath(path, own)) return 0;
  return path_inprojectfolder(path) ? 0 : 1;
}

short path_isknownlocation(short path) {
  if (!path) return 0;
  const short known[] = {path_getapppath(),    path_getsupportpath(), path_desktopfolder(),
                         path_tempfolder(),    path_userfolder(),     path_userdocfolder(),
                         makerFolder(),        path_appsupport_zelfolder(), path_systemzelfolder()};
  // Only the exact folder counts: one inside the desktop folder is not a known location.
  for (short k : known)
    if (k && k == path) return 1;
  return 0;
}

short path_inprojectfolder_test(short path) {
  if (!path || path_isknownlocation(path)) return 0;
  t_folderstate *listing = path_openfolder(path);
  if (!listing) return 0;
  short found = 0;
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  // Stops at the first project file. The loop ends instead of returning, so the listing is closed
  // in every case.
  while (!found && path_foldernextfile(listing, &type, name, 0))
    if (type == kProjectType) found = 1;
  path_closefolder(listing);
  return found;
}

short path_inprojectfolder(short path) {
  if (!path || path_isknownlocation(path)) return 0;
  for (bool device : {false, true})
    if (path_inpath(path, zel::get_project_interface()->project_getdefaultpotentialvol(device))) return 1;
  if (path_inprojectfolder_test(path)) return 1;
  // Looks one level up and no further. With a project file in /p, this finds /p/media but not
  // /p/media/old.
  const short parent = parentOf(path);
  return parent && path_inprojectfolder_test(parent) ? 1 : 0;
}

short path_doaddfile(const char *text, long user) {
  short folder = 0;
  char name[MAX_PATH_CHARS];
  if (!split(text, folder, name)) {
    // Text that names nothing on disk is treated as a file that has gone: it is removed, from the
    // user's list too whatever user says, and the add still fails.
    path_doremovefile(text, 1);
    return -1;
  }
  if (!path_canaddpath(folder)) return -1;
  // The cache comes first, so a file it refuses never reaches the database or the user's list.
  if (const short err = searchcache().addfile(name, folder)) return err;
  char abs[MAX_PATH_CHARS];
  if (!absolute(text, abs)) return 0;
  zel::get_zeldb_interface()->zeldb_addfile(abs, nullptr);
  if (user) zel::get_zeldb_interface()->zeldb_user_singleton_add(abs);
  return 0;
}

short path_addfile(const char *text) { return path_doaddfile(text, 1); }

short path_doremovefile(const char *text, long user) {
  char abs[MAX_PATH_CHARS];
  const bool haveAbs = absolute(text, abs);
  const bool listed = haveAbs && zel::get_zeldb_interface()->zeldb_user_singleton_exists(abs);
  // The cache keys names in lower case; the folder is found by the text as
  // it is, since names on disk differ by case here.
  short folder = 0;
  // Starts empty because split can fail before writing it, and the key below is made from it
  // regardless.
  char name[MAX_PATH_CHARS] = "";
  split(text, folder, name);
  const std::string key = lower(name);
  short cached = -1;
  // Inside a search-path folder, only a file that the user added singly may be taken out. Any
  // other file there is on the path through its folder, so nothing is changed and the call fails.
  // Outside such folders the removal is always tried.
  if (!searchcache().contains(folder))
    cached = searchcache().removefileinfolder(key.c_str(), folder);
  else if (listed && folder)
    cached = searchcache().removefileinfolder(key.c_str(), folder);
  else
    return -1;
  long stored = -1;
  if (haveAbs) {
    stored = zel::get_zeldb_interface()->zeldb_removefile(abs);
    if (user) zel::get_zeldb_interface()->zeldb_user_singleton_remove(abs);
  }
  // One success is enough: a file missing from the cache but removed from the database gives 0.
  // Removal from the user's list does not affect the result.
  return cached != 0 && stored != 0 ? -1 : 0;
}

short path_removefile(const char *text) { return path_doremovefile(text, 1); }

long path_addfiles(t_atomarray *files, long) {
  if (!files || atomarray_getsize(files) <= 0) return 0;
  zel::get_zeldb_interface()->zeldb_transaction_start();
  // A file that fails is left out of the count and does not stop the rest, so the transaction is
  // always ended.
  const long added = eachSymbol(files, [](const char *text) { return path_doaddfile(text, 1) == 0; });
  zel::get_zeldb_interface()->zeldb_transaction_end();
  return added > 0 ? added : 0;
}

long path_removefiles(t_atomarray *files, long) {
  if (!files || atomarray_getsize(files) <= 0) return 0;
  zel::get_zeldb_interface()->zeldb_transaction_start();
  // The count is dropped: the function returns 0 however many files were removed.
  eachSymbol(files, [](const char *text) { return path_doremovefile(text, 1) == 0; });
  zel::get_zeldb_interface()->zeldb_transaction_end();
  return 0;
}

long path_addfolders(t_atomarray *folders) {
  if (!folders || atomarray_getsize(folders) <= 0 || !searchcache().exists()) return 0;
  const long added = eachSymbol(folders, [](const char *text) {
    short folder = 0;
    char name[MAX_PATH_CHARS];
    if (!split(text, folder, name) || !path_canaddpath(folder)) return false;
    t_atom args[2];
    long argc = 0;
    atom_setsym(&args[argc++], gensym(text));
    const char *slash = std::strrchr(text, '/');
    // The last part of the path becomes the label: "/a/Tools" gives "Tools". Text ending in a
    // slash gets no label.
    if (slash && slash[1]) atom_setsym(&args[argc++], gensym(slash + 1));
    // Without an index the folder goes to a free slot, and this selector includes its subfolders.
    // The slots are not saved here.
    path_setsearchpath(nullptr, ps_setsearchpath, argc, args);
    return true;
  });
  return added > 0 ? added : 0;
}

}  // extern "C"
