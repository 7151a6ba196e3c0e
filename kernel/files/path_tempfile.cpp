// The application's temporary folder, shared by every instance of the
// program running at the same time, and the temporary files of this run.
//
// Each running instance holds an advisory lock on a file "trv_lock_XXXXXX"
// in the folder. The first instance to start while no lock is held wipes
// the folder; later ones keep it. Lock files left by instances that ended
// without cleaning up are found unlocked and removed.

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/core/interfaces.h"
#include "kernel/files/fileops_internal.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/path_file_internal.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/path_links_internal.h"
#include "kernel/files/unicode_internal.h"
#include "kernel/sys/fileutil_internal.h"
#include "kernel/sys/sysfile_internal.h"
#include "zel/symbol.h"

using namespace zel::files;

namespace {

// Application names longer than this keep their first kCutName characters
// (the folder name has always been cut to 19, not 20).
constexpr size_t kLongestName = 20;
constexpr size_t kCutName = 19;
constexpr const char *kFallbackName = "Wobblestack";
constexpr const char *kLockPrefix = "trv_lock_";
// Names kept in the temporary-file list are at most this long.
constexpr size_t kMaxTempName = 255;

struct TempFile {
  std::string name;
  short path;
};

struct TempState {
  std::mutex mutex;
  bool prepared = false;  // the folder was made ready in this run
  int lockfd = -1;        // this run's lock file, -1 when none
  std::string lockpath;
  std::vector<TempFile> files;
};

TempState &state() {
  static TempState s;
  return s;
}

// The first count UTF-8 characters of text.
std::string firstCharacters(const std::string &text, size_t count) {
  size_t at = 0;
  for (size_t n = 0; at < text.size() && n < count; ++n) {
    ++at;
    while (at < text.size() && ((unsigned char)text[at] & 0xC0) == 0x80) ++at;
  }
  return text.substr(0, at);
}

size_t characterCount(const std::string &text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

std::string applicationName() {
  std::string identifier = toNfc(path_mainbundleidentifier());
  std::string name = identifier.substr(identifier.find_last_of('.') + 1);
  if (name.empty()) name = path_getappname();
  if (name.empty()) name = kFallbackName;
  if (characterCount(name) > kLongestName) name = firstCharacters(name, kCutName);
  return name;
}

// True when another running instance holds a lock file in the folder;
// stale lock files met on the way are removed.
bool lockHeld(const PathObject &folder) {
  std::vector<std::string> names;
  if (!platform::listFolder(folder.folder, names)) return false;
  for (const std::string &name : names) {
    char rest[8];
    if (std::sscanf(name.c_str(), "trv_lock_%6s", rest) != 1) continue;
    std::string native;
    if (childNative(folder, name.c_str(), native) && fileops::clearStaleLock(native) == fileops::LockState::Held)
      return true;
  }
  return false;
}

// "<unique>.<text>", at most kMaxTempName bytes.
std::string uniqueName(const std::string &text) {
  std::string out = symbol_unique()->s_name;
  if (!text.empty()) out += "." + text;
  return out.substr(0, kMaxTempName);
}

std::string withoutLeadingDots(const char *name) {
  while (name && *name == '.') ++name;
  return name ? name : "";
}

short tempFolderId() {
  PathObject temp;
  return pathobject_tempfolder(temp) == 0 ? pathobject_genpath_pack(temp) : 0;
}

void copyOut(char *out, const std::string &text) {
  if (!out) return;
  std::strncpy(out, text.c_str(), MAX_FILENAME_CHARS - 1);
  out[MAX_FILENAME_CHARS - 1] = 0;
}

}  // namespace

namespace zel::files {

std::string path_mainbundleidentifier() {
  // A bundle's executable lies in <bundle>/Contents/Linux/.
  std::string exe = platform::executablePath();
  const std::string marker = "/Contents/Linux/";
  size_t at = exe.rfind(marker);
  if (at == std::string::npos || exe.find('/', at + marker.size()) != std::string::npos) return "";
  return zel::fileutil::bundleIdentifier(exe.substr(0, at));
}

short pathobject_tempfolder(PathObject &out) {
  TempState &s = state();
  std::lock_guard<std::mutex> guard(s.mutex);
  short settings = 0;
  PathObject prefs;
  if (preferences_path(nullptr, 1, &settings) != 0 || !path_indexlookup(settings, prefs)) return -1;
  std::string name = "temp64-" + applicationName();
  PathObject temp, existing;
  // Only the first call of a run may start the folder empty, and only
  // when no other instance is using it.
  bool wipe = !s.prepared && !(pathobject_subfolder(prefs, name.c_str(), existing) == 0 && lockHeld(existing));
  if (short err = pathobject_createfolder(prefs, name.c_str(), &temp, wipe)) return err;
  s.prepared = true;
  if (s.lockfd < 0 && fileops::createLock(temp.folder.path, kLockPrefix, &s.lockfd, &s.lockpath) != 0)
    s.lockfd = -1;  // the folder works without; the next start takes it for unused
  out = temp;
  return 0;
}

void tempfolder_reset_for_tests() {
  TempState &s = state();
  std::lock_guard<std::mutex> guard(s.mutex);
  if (s.lockfd >= 0) zel::sysfile::diskClose(s.lockfd);
  s.lockfd = -1;
  s.lockpath.clear();
  s.prepared = false;
  s.files.clear();
}

}  // namespace zel::files

extern "C" {

short path_tempfilename(const char *name, char *outname, short *outpath) {
  short id = tempFolderId();
  if (outpath) *outpath = id;
  copyOut(outname, uniqueName(withoutLeadingDots(name)));
  return 0;
}

short path_copytotempfile(short path, const char *name, short *outpath, char *outname) {
  const char *dot = name ? std::strrchr(name, '.') : nullptr;
  std::string made = uniqueName(dot ? withoutLeadingDots(dot) : "");
  copyOut(outname, made);
  t_fourcc type = 0;
  getfiletype(name, path, &type);
  short temp = tempFolderId();
  if (outpath) *outpath = temp;
  t_filehandle src = nullptr, dst = nullptr;
  if (!temp || path_opensysfile(name, path, &src, READ_PERM) != 0) return -1;
  if (path_createsysfile(made.c_str(), temp, type, &dst) != 0) {
    sysfile_close(src);
    return -1;
  }
  t_zel_err err = sysfile_spoolcopy(src, dst, 0);
  sysfile_close(src);
  sysfile_close(dst);
  // A copy that did not complete leaves no half file behind.
  if (err) {
    path_deletefile(made.c_str(), temp);
    return -1;
  }
  TempState &s = state();
  std::lock_guard<std::mutex> guard(s.mutex);
  s.files.push_back({made, temp});
  return 0;
}

void path_deletetempfiles(void) {
  TempState &s = state();
  std::vector<TempFile> files;
  {
    std::lock_guard<std::mutex> guard(s.mutex);
    files.swap(s.files);
  }
  for (const TempFile &file : files) path_deletefile(file.name.c_str(), file.path);
  std::lock_guard<std::mutex> guard(s.mutex);
  if (s.lockfd >= 0) fileops::releaseLock(s.lockfd, s.lockpath);
  s.lockfd = -1;
  s.lockpath.clear();
}

short getfiletype(const char *name, short path, t_fourcc *type) {
  t_fourcc found = 0;
  short result;
  if (path > 0) {
    short where = 0;
    char entry[MAX_PATH_CHARS];
    result = zel::get_xpcoll_interface()->xpcoll_filesearch(name, path, &where, &found, nullptr, 0, entry) == 0
                 ? 0
                 : -1;
  } else {
    PathObject po;
    FileRef ref;
    if (name && path_indexlookup(path, po) && pathobject_getfileref_name_doit(po, ref, name, true) == 0)
      found = links::fileformat_type(ref, false, nullptr, 0);
    result = found ? 0 : 1;
  }
  if (type) *type = found;
  return result;
}

}  // extern "C"
