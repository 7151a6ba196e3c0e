// The well-known folders: the application's name and folder, its resources
// and support folders, the user's folders, the folder in the maker's folder
// "Tarvo" in the user's data folder (the Application Support folder on
// Linux) and its "Settings" folder, the temporary folder and the boot volume.
//
// Linux runs the program as a plain executable, not a bundle: the
// application's name and file name are the executable's name, its folder is
// the executable's folder, and the resources folder is that folder too (as
// for any executable outside a bundle). The values are set at start-up on the
// main thread and only read afterwards.

#include <cstring>
#include <mutex>
#include <string>

#include "kernel/core/interfaces.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/path_links_internal.h"
#include "kernel/files/unicode_internal.h"
#include "zel/object.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace zel::files {

namespace {

constexpr size_t kMaxAppName = 511;  // names are kept in 512 bytes
constexpr const char kMakerFolder[] = "Tarvo";
constexpr const char kSettingsFolder[] = "Settings";
constexpr const char kExamplesFolder[] = "Examples";
constexpr const char kVersionedBaseName[] = "Zel 8";
constexpr const char kProductExecutable[] = "Zel";

struct AppState {
  std::string name;
  std::string filename;
  platform::FsRef appref;
  short appfolder = 0;
  short support = 0;
  PathObject resources;
  short shared = 0;
};

AppState g_app;
std::mutex g_userfolder_mutex;
std::string g_userfoldername;
bool g_userfoldername_set = false;

std::string cut(std::string s, size_t max) {
  if (s.size() > max) s.resize(max);
  return s;
}

// The id of a folder given by its real path; create makes it first.
short folderId(const std::string &real) {
  PathObject po;
  platform::CatInfo cat;
  if (real.empty() || !pathobject_fromreal(real, po) || !platform::refCatInfo(po.folder, cat) ||
      !cat.folder)
    return 0;
  return pathobject_genpath_pack(po);
}

// The parent of a real path that does not exist yet, and the name in it.
bool createIn(const std::string &real) {
  const size_t slash = real.rfind('/');
  if (slash == std::string::npos || slash + 1 >= real.size()) return false;
  PathObject parent;
  if (!pathobject_fromreal(slash ? real.substr(0, slash) : "/", parent)) return false;
  return platform::makeFolder(parent.folder, real.substr(slash + 1).c_str()) == 0;
}

short subfolder(short folder, const char *name, bool create) {
  short id = 0;
  if (folder && path_getpath(folder, name, &id) == 0) return id;
  if (folder && create && path_createfolder(folder, name, &id) == 0) return id;
  return 0;
}

// "Tarvo" in the user's data folder, made when missing.
short makerFolder() {
  return subfolder(folderId(platform::dataHomeFolder(true)), kMakerFolder, true);
}

}  // namespace

const std::string &path_userfoldername() {
  std::lock_guard<std::mutex> guard(g_userfolder_mutex);
  if (!g_userfoldername_set) {
    g_userfoldername = links::fileformat_stripappsuffix(g_app.filename);
    g_userfoldername_set = true;
  }
  return g_userfoldername;
}

PathObject &path_resourcesrecord() { return g_app.resources; }

const platform::FsRef &path_appfileref() { return g_app.appref; }

const char *path_getappname() { return g_app.name.c_str(); }

const char *path_getappfilename() { return g_app.filename.c_str(); }

short path_makeuserzelfolder() {
  if (const short found = path_userzelfolder()) return found;
  return subfolder(folderId(platform::documentsFolder()), path_userfoldername().c_str(), true);
}

void path_folders_reset_for_tests() {
  g_app = AppState{};
  std::lock_guard<std::mutex> guard(g_userfolder_mutex);
  g_userfoldername.clear();
  g_userfoldername_set = false;
}

void path_folders_setapp(short appfolder, short support) {
  g_app.appfolder = appfolder;
  g_app.support = support;
}

}  // namespace zel::files

using namespace zel::files;

extern "C" {

void path_initappname(void) {
  g_app.name.clear();
  g_app.filename.clear();
  // No main bundle: both names are the process's.
  char base[MAX_PATH_CHARS];
  path_lastname(platform::executablePath().c_str(), base);
  g_app.name = cut(toNfc(base), kMaxAppName);
  g_app.filename = g_app.name;
  if (g_app.name.empty()) {
    links::log_line(3, "path_initappname: falling back to \"Zel\"!");
    g_app.name = g_app.filename = "Zel";
  }
  std::lock_guard<std::mutex> guard(g_userfolder_mutex);
  g_userfoldername_set = false;
}

void path_getappfileref(void) {
  g_app.appref = platform::FsRef{};
  platform::refFromReal(platform::executablePath(), true, g_app.appref);
}

const char *path_getboot(void) {
  // Read once; every thread that converts a path asks for it.
  static const std::string name = [] {
    const std::string volume = platform::bootVolumeName();
    return volume.substr(0, volume.find_first_of("/:\\"));
  }();
  return name.c_str();
}

short path_getapppath(void) { return g_app.appfolder; }

void path_sendapppath(t_object *, t_symbol *receiver) {
  t_object *target = receiver ? receiver->s_thing : nullptr;
  char text[MAX_PATH_CHARS];
  // Symbols may also be bound to published functions and records: only a
  // valid object is sent anything.
  if (!target || object_isnogood(target) || path_topathname(g_app.appfolder, "", text) != 0) return;
  std::string selector = text;
  if (selector.empty() || selector.back() != '/') selector += '/';
  typedmess(target, gensym(selector.c_str()), 0, nullptr);
}

short path_resourcespath(void) {
  PathObject &res = g_app.resources;
  if (!res.id && !res.folder.empty()) pathobject_genpath_pack(res);
  return res.id;
}

short path_getsupportpath(void) { return g_app.support; }

short path_userzelfolder(void) {
  // The system is asked for Documents with creation allowed; the user folder
  // inside it is only looked up.
  const std::string docs = platform::documentsFolder();
  short id = folderId(docs);
  if (!id && createIn(docs)) id = folderId(docs);
  const short result = id ? subfolder(id, path_userfoldername().c_str(), false) : 0;
  zel::get_zeldb_interface()->zeldb_update_setready(1);
  return result;
}

short path_userdocfolder(void) { return folderId(platform::documentsFolder()); }

short path_systemzelfolder(void) {
  if (g_app.shared) return g_app.shared;
  const short shared = folderId(platform::sharedDataFolder());
  if (!shared) {
    object_error(nullptr, "could not locate shared folder");
    return 0;
  }
  g_app.shared = subfolder(shared, path_userfoldername().c_str(), false);
  return g_app.shared;
}

short path_appsupport_zelfolder(void) {
  return subfolder(makerFolder(), path_userfoldername().c_str(), true);
}

short path_examplesfolder(void) { return subfolder(path_appsupport_zelfolder(), kExamplesFolder, false); }

short preferences_path(const char *, short create, short *path) {
  // Linux has no resource holding another parent name for the settings: the
  // parent is always the user folder name.
  const short maker = makerFolder();
  const short parent = subfolder(maker, path_userfoldername().c_str(), create != 0);
  const short settings = subfolder(parent, kSettingsFolder, create != 0);
  if (!settings) {
    links::log_line(4, "preferences_path: unable to create prefs folder in trv folder!");
    return -1;
  }
  if (path) *path = settings;
  return 0;
}

short preferences_subpath(const char *name, short path, short create, short *sub) {
  short id = 0;
  if (path_getpath(path, name, &id) == 0) {
    if (sub) *sub = id;
    return 0;
  }
  if (!create) return -1;
  return path_createfolder(path, name, sub);
}

short path_tempfolder(void) {
  PathObject po;
  if (!links::tempfolder(po)) return 0;
  return pathobject_genpath_pack(po);
}

short path_userfolder(void) { return folderId(platform::homeFolder()); }

short path_desktopfolder(void) { return folderId(platform::desktopFolder()); }

const char *path_userzelfolderbasename(void) { return kVersionedBaseName; }

void path_copyexamples(void) {}

short path_zft_getapppath(char *text) {
  if (!text) return -1;
  text[0] = 0;
  // The running program is the main application when it is the product's
  // executable; otherwise look upward from the code's own folder for it.
  std::string found;
  const std::string exe = platform::executablePath();
  char name[MAX_PATH_CHARS];
  path_lastname(exe.c_str(), name);
  if (std::strcmp(name, kProductExecutable) == 0) {
    found = exe;
  } else {
    platform::FsRef at, parent, candidate;
    platform::CatInfo cat;
    bool have = platform::refFromReal(platform::libraryPath(), true, at) && platform::refParent(at, at);
    while (have && found.empty()) {
      if (platform::refChild(at, kProductExecutable, true, candidate) &&
          platform::refCatInfo(candidate, cat) && !cat.folder)
        found = candidate.path;
      have = platform::refParent(at, parent);
      at = parent;
    }
  }
  if (found.empty()) {
    cpost("Could not locate the Zel executable. The Zel installation is probably broken.\n");
    return -1;
  }
  short folder = 0;
  char file[MAX_PATH_CHARS];
  return path_frompathname(found.c_str(), &folder, file) == 0 ? path_topathname(folder, file, text) : -1;
}

}  // extern "C"
