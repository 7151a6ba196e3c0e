// Installing packages from folders and ".zelpack" archives, removing them,
// deferring both to the next start while their code may be loaded, and the
// backup of a changed old copy. A new copy is unpacked into a staging folder
// beside the install folder first; the old copy is deleted or backed up
// only once that worked, and every failure gives the old copy back its
// enable state. Archives go through "zelzlib"; the backup thread works on
// platform path texts and its own "zelzlib" object.

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content/packages/packages_internal.h"
#include "zel/host/files.h"
#include "zel/host/symbols.h"
#include "zel/jsonreader.h"
#include "zel/systhread.h"
#include "zel/systime.h"
#include "zel/zelstring.h"

namespace zel::packages {

namespace {

constexpr const char *kInfoFile = "package-info.json";
constexpr const char *kInstallFolder = "packages_install";
constexpr const char *kInstallList = "packages_install.json";
constexpr const char *kRemovedFolder = "Packages (removed)";
constexpr const char *kExtension = ".zelpack";
constexpr t_ptr_uint kModifiedSlack = 5;  // seconds after the install time
constexpr long kBackupReportMs = 1000;     // a line a second while quit waits
constexpr int kMostArchiveNames = 1000;    // backups of one package in one second
constexpr const char *kStagingPrefix = ".packages_staging-";

// Folder 0 and a failed conversion both give an empty text, which callers test for before they
// build a path on it.
std::string platformPath(short folder, const char *name = "") {
  char text[MAX_PATH_CHARS] = "";
  return folder && path_toabsoluteplatformpath(folder, name, text, 1) == 0 ? std::string(text) : std::string();
}

// The reverse of platformPath for folders. A file name left over in name means that the path
// doesn't lead to a folder, and the result is then 0.
short folderOf(const std::string &platform) {
  short id = 0;
  char name[MAX_PATH_CHARS] = "";
  return !platform.empty() && path_frompathname(platform.c_str(), &id, name) == 0 && !name[0] ? id : 0;
}

// The caller owns the object and frees it. It can be null, which zipCall turns into a failure.
t_object *newZipper() { return static_cast<t_object *>(object_new_typed(ps_nobox, ps_zelzlib, 0, nullptr)); }

template <typename... Args>
long zipCall(t_object *z, const char *message, Args... args) {
  // A missing zip object gives -1, so callers that compare with 0 need no null test of their own.
  if (!z) return -1;
  return static_cast<long>(reinterpret_cast<t_ptr_int>(object_method(z, gensym(message), args...)));
}

long longIn(t_dictionary *d, const char *key) {
  t_atom_long v = 0;
  if (d) dictionary_getdeflong(d, gensym(key), &v, 0);
  return static_cast<long>(v);
}

// A missing dictionary, a missing key and an empty text all come back as null, so callers have one
// case to test.
const char *textIn(t_dictionary *d, const char *key) {
  const char *text = nullptr;
  if (!d || dictionary_getstring(d, gensym(key), &text) != KERR_NONE || !text || !*text) return nullptr;
  return text;
}

t_dictionary *dictIn(t_dictionary *d, const char *key) {
  t_object *o = nullptr;
  if (!d || dictionary_getdictionary(d, gensym(key), &o) != KERR_NONE) return nullptr;
  return reinterpret_cast<t_dictionary *>(o);
}

// Restarts the root watchers when the install or removal ends, whatever
// way it ends.
struct WatchersStopped {
  // Member initialisers run before the constructor's body, so this records whether a watcher
  // existed before freeWatcher drops it. Without it the destructor could start watchers that were
  // not running before.
  bool had = state().watcher != nullptr;
  WatchersStopped() { freeWatcher(); }
  ~WatchersStopped() {
    if (had && !state().watcher) makeWatcher();
  }
};

// A fresh folder beside the install folder (in its parent), removed with
// what is still in it when the install ends.
struct Staging {
  // Because the folder shares a parent with the install folder, the finished package can be put in
  // place by one rename, which works only within a file system. A failed constructor leaves id at
  // 0, and the caller must test that.
  std::string path;
  short id = 0;
  explicit Staging(short installRoot) {
    const std::string install = platformPath(installRoot);
    if (install.empty()) return;
    const std::string parent = std::filesystem::path(install).parent_path().string();
    std::string pattern = parent + "/" + kStagingPrefix + "XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable buffer that ends in a
    // null.
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back(0);
    if (!::mkdtemp(text.data())) return;
    path = text.data();
    // If the path can't be turned into a folder id, path is still set and the destructor still
    // removes the folder.
    id = folderOf(path);
  }
  ~Staging() {
    if (path.empty()) return;
    // The overload with an error code is used because an exception must not leave a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// ---- the deferred list

short installListFolder(bool create) {
  short prefs = 0, folder = 0;
  if (preferences_path(nullptr, create ? 1 : 0, &prefs) != 0 || !prefs) return 0;
  // Only the create form makes the folder. carryOutDeferred asks without it, so a start with
  // nothing deferred leaves no empty folder behind.
  if (create) return path_createfolder(prefs, kInstallFolder, &folder) == 0 ? folder : 0;
  return subfolder(prefs, kInstallFolder);
}

// A missing or unreadable list becomes a new, empty dictionary, so callers append the same way in
// both cases. The caller frees the result.
t_dictionary *readList(short folder) {
  t_dictionary *list = nullptr;
  if (path_exists(folder, kInstallList) && dictionary_read(kInstallList, folder, &list) == KERR_NONE && list)
    return list;
  return dictionary_new();
}

// The entries of the array (a lone value counts as one), as atoms whose
// dictionaries are copies.
std::vector<t_atom> entriesOf(t_dictionary *list, const char *key) {
  std::vector<t_atom> out;
  long n = 0;
  t_atom *atoms = nullptr;
  if (dictionary_getatoms(list, gensym(key), &n, &atoms) != KERR_NONE) return out;
  for (long i = 0; i < n; ++i) {
    t_atom a = atoms[i];
    if (atom_gettype(&a) == atomtype_obj) {
      t_object *o = static_cast<t_object *>(atom_getobj(&a));
      // The clone is needed because the list's own array frees its children: once setEntries
      // replaces that array, entries that were merely borrowed would dangle. The caller owns the
      // clones until it hands them to setEntries.
      if (o && object_classname(o) == ps_dictionary)
        atom_setobj(&a, dictionary_clone(reinterpret_cast<t_dictionary *>(o)));
      else if (o && object_classname(o) == ps_string)
        atom_setsym(&a, gensym(string_getptr(reinterpret_cast<t_string *>(o))));
      else
        continue;
    }
    out.push_back(a);
  }
  return out;
}

// With the free-children flag the array takes over the objects in entries, so the caller must not
// free them or use them again afterwards.
void setEntries(t_dictionary *list, const char *key, std::vector<t_atom> &entries) {
  t_atomarray *array = atomarray_new(static_cast<long>(entries.size()), entries.empty() ? nullptr : entries.data());
  if (!array) return;
  atomarray_flags(array, ATOMARRAY_FLAG_FREECHILDREN);
  dictionary_appendatomarray(list, gensym(key), reinterpret_cast<t_object *>(array));
}

// ---- scans

template <typename Fn>
void eachFile(short folder, Fn &&fn, std::set<walk::Identity> &seen, bool &stop) {
  // Names are collected and the folder is closed before anything is called or entered, so a deep
  // tree never holds more than one folder open.
  t_folderstate *f = path_openfolder(folder);
  if (!f) return;
  std::vector<std::string> files, folders;
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(f, &type, name, 0)) (type == zel::files::fourcc("fold") ? folders : files).push_back(name);
  path_closefolder(f);
  for (const std::string &file : files)
    if (!stop) stop = fn(folder, file.c_str(), false);
  for (const std::string &sub : folders) {
    if (stop) return;
    const short id = subfolder(folder, sub.c_str());
    // A folder already visited is skipped, which keeps links that lead back up the tree from
    // causing endless recursion.
    if (!id || !walk::firstVisit(id, seen)) continue;
    eachFile(id, fn, seen, stop);
    // A folder is reported after its contents, with its own id rather than its parent's; files are
    // reported with the id of the folder that holds them.
    if (!stop) stop = fn(id, sub.c_str(), true);
  }
}

bool modifiedSince(short vol, t_ptr_uint install) {
  std::set<walk::Identity> seen;
  // Marks the package's own folder as visited, so a link back to it isn't walked. Its own date is
  // not compared; only what lies inside it is.
  walk::firstVisit(vol, seen);
  bool stop = false;
  // markInstalled takes the time first and then writes the info file, which therefore can be a
  // little newer than the date in it. With an install time of 1000 the limit is 1005: a date of
  // 1005 counts as unchanged, 1006 as modified.
  const t_ptr_uint limit = install + kModifiedSlack;
  eachFile(
      vol,
      [limit](short folder, const char *name, bool isFolder) {
        t_ptr_uint date = 0;
        // An entry whose date can't be read counts as unchanged.
        if (isFolder ? path_getmoddate(folder, &date) != 0 : path_getfilemoddate(name, folder, &date) != 0)
          return false;
        if (date <= limit) return false;
        char text[MAX_PATH_CHARS] = "";
        path_topathname(folder, isFolder ? "" : name, text);
        cpost(isFolder ? "Modified folder %s found (mod: %llu, install: %llu\n"
                       : "Modified file %s found (mod: %llu, install: %llu\n",
              text, static_cast<unsigned long long>(date), static_cast<unsigned long long>(limit - kModifiedSlack));
        // The first modified entry decides, and true ends the whole walk through stop.
        return true;
      },
      seen, stop);
  return stop;
}

// ---- forgetting

void forget(t_symbol *name) {
  State &s = state();
  packages_enablepackage_internal(name, -1, 0);
  // The name stays in the removed set until packages_unpack installs a package of that name again
  // and erases it.
  s.removed.insert(name);
  if (s.infos) dictionary_deleteentry(s.infos, name);
  notifyManager();
}

// ---- the backup threads

// One backup in progress: the moved copy target/name is zipped beside it and
// deleted once the archive is whole. Quit, and a later backup of the same
// name, wait for it; the thread only sets done.
struct BackupJob {
  std::string target;  // platform path of the folder the package was moved to
  std::string name;
  t_systhread thread = nullptr;
  // Atomic because the backup thread writes it while the main thread polls it without a lock.
  std::atomic<bool> done{false};
};

// Started and joined on the main thread only.
std::vector<std::unique_ptr<BackupJob>> &backups() {
  // The jobs are held by pointer because each thread keeps the address of its job; the vector can
  // grow or close a gap without moving them.
  static std::vector<std::unique_ptr<BackupJob>> jobs;
  return jobs;
}

void joinFinishedBackups() {
  auto &jobs = backups();
  for (auto it = jobs.begin(); it != jobs.end();) {
    if ((*it)->done.load()) {
      systhread_join((*it)->thread, nullptr);
      // erase gives the iterator after the removed job, so only the other branch steps forward.
      it = jobs.erase(it);
    } else {
      ++it;
    }
  }
}

// Waits for one backup, posting how long it has taken every second.
void waitForBackup(BackupJob &job, const char *why) {
  long waited = 0;
  // A thread that has set done is about to return, so it is joined at once and nothing is posted.
  if (job.done.load()) {
    systhread_join(job.thread, nullptr);
    return;
  }
  cpost("package installer: waiting for the backup of %s to finish %s\n", job.name.c_str(), why);
  // Each timeout adds a second to the count and posts it. Any other result ends the loop; on
  // success the thread has been joined, and the caller then drops the job.
  while (systhread_timedjoin(job.thread, nullptr, kBackupReportMs) == SYSTHREAD_TIMEDOUT) {
    waited += kBackupReportMs / 1000;
    cpost("package installer: still backing up %s (%ld s)\n", job.name.c_str(), waited);
  }
  cpost("package installer: the backup of %s has finished\n", job.name.c_str());
}

void waitForBackupOf(const std::string &target, const std::string &name) {
  auto &jobs = backups();
  for (auto it = jobs.begin(); it != jobs.end(); ++it)
    if ((*it)->target == target && (*it)->name == name) {
      // The wait must come before the erase, since the thread still uses the job. The return
      // follows because the erase makes the loop's iterators invalid.
      waitForBackup(**it, "before the next one");
      jobs.erase(it);
      return;
    }
}

// Spaces and punctuation become "_", the Unicode spaces that locales put
// into dates and times too.
std::string underscored(const char *text) {
  std::string out;
  const auto *p = reinterpret_cast<const unsigned char *>(text);
  while (*p) {
    // The number of bytes the separator takes, or 0 for an ordinary character. A Unicode space of
    // two or three bytes thus gives one "_" and not one for each byte.
    size_t space = 0;
    // Only ASCII bytes go to isspace and ispunct. In the tests below, a later byte is read only
    // when the one before it matched, so the closing null stops them before the end of the text is
    // passed.
    if (*p < 0x80)
      space = std::isspace(*p) || std::ispunct(*p) ? 1 : 0;
    else if (p[0] == 0xC2 && p[1] == 0xA0)
      space = 2;
    else if (p[0] == 0xE2 && p[1] == 0x80 && ((p[2] >= 0x80 && p[2] <= 0x8B) || p[2] == 0xAF))
      space = 3;
    else if ((p[0] == 0xE2 && p[1] == 0x81 && p[2] == 0x9F) || (p[0] == 0xE3 && p[1] == 0x80 && p[2] == 0x80))
      space = 3;
    if (space) {
      out += '_';
      p += space;
    } else {
      out += static_cast<char>(*p++);
    }
  }
  return out;
}

// The archive's name without its extension: the package's name and the
// date down to the second, with a counter when an archive of that name is
// already there. zipext never replaces one either.
std::string archiveBase(const BackupJob &job, int counter) {
  t_datetime now{};
  systime_datetime(&now);
  char date[64] = "";
  sysdateformat_formatdatetime(&now, 0, nullptr, date, sizeof date);
  char base[640];
  // With the package "demo", the date text "3/4/24, 5:06 PM" and second 7 this gives
  // "demo_3_4_24__5_06_PM_07"; the comma and the space each become a "_". A counter of 2 then adds
  // "_2".
  std::snprintf(base, sizeof base, "%s_%s_%02d", job.name.c_str(), underscored(date).c_str(),
                static_cast<int>(now.second));
  std::string out = base;
  if (counter > 1) out += "_" + std::to_string(counter);
  return out;
}

// Runs off the main thread, so it uses a zip object of its own and the platform paths in the job.
// The job outlives it because the main thread joins before it erases.
void *backupThread(void *arg) {
  auto *job = static_cast<BackupJob *>(arg);
  t_object *z = newZipper();
  const std::string moved = job->target + "/" + job->name;
  // Starts as a failure so that the loop is entered, and stays one if every name tried is already
  // taken.
  long made = 1;
  for (int counter = 1; made != 0 && counter <= kMostArchiveNames; ++counter) {
    const std::string archive = job->target + "/" + archiveBase(*job, counter);
    std::error_code e;
    // symlink_status doesn't follow links, so even a link that leads nowhere counts as a taken
    // name, and the next counter is tried.
    if (std::filesystem::exists(std::filesystem::symlink_status(archive + kExtension, e))) continue;
    made = zipCall(z, "zipext", moved.c_str(), archive.c_str(), kExtension);
    // Only a name taken meanwhile is worth another try.
    if (made != 0 && !std::filesystem::exists(std::filesystem::symlink_status(archive + kExtension, e))) break;
  }
  if (z) object_free(z);
  // The moved copy is deleted only after zipext reported success. In all other cases, a missing
  // zip object included, it is the only copy left and stays.
  if (made == 0) {
    std::error_code ignored;
    std::filesystem::remove_all(moved, ignored);
  } else {
    cpost("package installer: could not archive the old package %s; it stays in %s\n", job->name.c_str(),
          job->target.c_str());
  }
  // Stored last, when the copy has been dealt with, so a main thread that sees true joins without
  // a noticeable wait.
  job->done.store(true);
  return nullptr;
}

// Starts the backup of target/name; false when no thread could start.
bool startBackup(const std::string &target, const std::string &name) {
  // Finished jobs are collected here, each time a new one starts; no timer or callback does it.
  joinFinishedBackups();
  auto job = std::make_unique<BackupJob>();
  job->target = target;
  job->name = name.size() > 511 ? name.substr(0, 511) : name;
  if (target.empty() ||
      systhread_create(backupThread, job.get(), 0, 0, 0, &job->thread) != 0)
    return false;
  // Only a job whose thread runs enters the list, so every listed job can be joined. When the
  // start fails, the unique_ptr frees the job on return.
  backups().push_back(std::move(job));
  return true;
}

// ---- install steps

struct Old {
  // What packages_unpack learned about the copy it replaces. present means that the package is
  // known, vol that it has a folder; a known package without a folder is treated as a new install.
  bool present = false, installed = false, modified = false;
  short vol = 0;
  long enable = 1;
};

// Gives the old copy its enable state back after a failed install, posting
// why unless that was said already.
long failed(t_symbol *name, const Old &old, const char *from = nullptr, const char *why = nullptr) {
  if (why) error("package installer: %s was not installed from %s: %s", name->s_name, from, why);
  // packages_unpack has switched the old copy off by now, so one that was off before needs
  // nothing. The constant result lets callers return this call directly.
  if (old.present && old.enable != 0) packages_enablepackage_internal(name, old.enable, 0);
  return -1;
}

void markInstalled(short folder) {
  t_dictionary *info = nullptr;
  if (!folder || dictionary_read(kInfoFile, folder, &info) != KERR_NONE || !info) return;
  // These two entries are read back at the next update: trvinstall tells clearOld that the copy
  // came from the installer, and installdate is what packages_ismodified compares the files with.
  dictionary_appendlong(info, ps_trvinstall, 1);
  dictionary_appendlong(info, ps_installdate, static_cast<t_atom_long>(systime_seconds()));
  dictionary_write(info, kInfoFile, folder);
  object_free(info);
}

bool isFolderEntry(short folder, const char *entry) {
  short sub = 0;
  return path_getpath(folder, entry, &sub) == 0 && sub;
}

// The old copy in the install folder goes: deleted when unchanged, else
// backed up (a file of that name is deleted).
void clearOld(short dest, const char *name, const Old &old) {
  // Both conditions are needed for a plain delete. A copy without the installer's mark is backed
  // up even if no change was found, since nothing shows that it can be fetched again. Results are
  // not returned: packages_unpack checks afterwards whether the place is free.
  if (old.installed && !old.modified) {
    path_deletefolder(dest, name);
  } else if (isFolderEntry(dest, name)) {
    packages_backup_package(dest, name);
  } else if (path_exists(dest, name)) {
    path_deletefile(name, dest);
  }
}

// The archive's top folder takes the package's name; an archive without a
// folder entry of its own names its one folder by its entries' paths.
bool renameTop(const std::string &staging, const char *top, const char *name) {
  std::string from = top && plainFolderName(top) ? top : "";
  if (from.empty()) {
    std::error_code e;
    std::vector<std::string> folders;
    for (const auto &item : std::filesystem::directory_iterator(staging, e))
      if (item.is_directory() && !item.is_symlink()) folders.push_back(item.path().filename().string());
    // With two or more folders there is no telling which one is the package, so none is chosen.
    if (folders.size() == 1) from = folders[0];
  }
  // Nothing to rename counts as success here; the lstat check in packages_unpack catches a staging
  // folder that still lacks the package. An archive with the top folder "demo-main" and the name
  // "demo" goes on to the rename.
  if (from.empty() || from == name) return true;
  return ::rename((staging + "/" + from).c_str(), (staging + "/" + name).c_str()) == 0;
}

}  // namespace

}  // namespace zel::packages

using namespace zel::packages;

extern "C" {

// The info file is looked for in the folder itself and then one level down. outpath gets the
// folder that really holds it, which can be the inner one, or 0 on failure. The caller frees the
// dictionary.
t_dictionary *packages_getpackageinfo_fromfolder(short folder, const char *name, short *outpath) {
  if (outpath) *outpath = 0;
  const short top = subfolder(folder, name);
  if (!top) return nullptr;
  t_dictionary *info = nullptr;
  if (path_exists(top, kInfoFile) && dictionary_read(kInfoFile, top, &info) == KERR_NONE && info) {
    if (outpath) *outpath = top;
    return info;
  }
  t_folderstate *f = path_openfolder(top);
  if (!f) return nullptr;
  std::vector<std::string> subs;
  char entry[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(f, &type, entry, 0))
    if (type == zel::files::fourcc("fold")) subs.push_back(entry);
  path_closefolder(f);
  // One level down matters for deferred archives: they are unzipped into a folder with the
  // package's name, so an archive with a top folder of its own ends up nested. The first subfolder
  // with a readable info file wins.
  for (const std::string &s : subs) {
    const short sub = subfolder(top, s.c_str());
    if (sub && path_exists(sub, kInfoFile) && dictionary_read(kInfoFile, sub, &info) == KERR_NONE && info) {
      if (outpath) *outpath = sub;
      return info;
    }
  }
  return nullptr;
}

t_dictionary *packages_getpackageinfo_fromzelpack(const char *archive, char *topfolder, long *toplevel) {
  if (topfolder) topfolder[0] = 0;
  if (toplevel) *toplevel = 0;
  t_object *z = newZipper();
  if (!z || !archive) {
    if (z) object_free(z);
    return nullptr;
  }
  auto *list = static_cast<t_atomarray *>(object_method(z, ps_getfilelist, archive));
  t_dictionary *info = nullptr;
  long n = 0;
  t_atom *names = nullptr;
  if (list) atomarray_getatoms(list, &n, &names);
  bool haveTop = false;
  for (long i = 0; i < n; ++i) {
    auto *text = static_cast<t_string *>(atom_getobj(names + i));
    const char *name = text ? string_getptr(text) : "";
    const size_t len = std::strlen(name);
    // Only folder entries end in a separator, and the first of them is taken as the top folder:
    // "demo/" gives "demo". Archives may lack such entries, and topfolder then stays empty for
    // renameTop to work out.
    if (!haveTop && len && std::strchr("/:\\", name[len - 1])) {
      haveTop = true;
      if (topfolder) {
        // The caller's buffer must hold 512 bytes: up to 511 of the name and the closing null.
        const size_t keep = std::min<size_t>(len - 1, 511);
        std::memcpy(topfolder, name, keep);
        topfolder[keep] = 0;
      }
    }
    if (!std::strstr(name, kInfoFile)) continue;
    char *data = nullptr;
    long size = 0;
    if (zipCall(z, "getfiledata", archive, name, &data, &size) == 0 && data) {
      // The bytes are copied so that the zip object's buffer can be freed at once, whatever the
      // parser makes of them.
      std::string bytes(data, static_cast<size_t>(size));
      sysmem_freeptr(data);
      t_jsonreader *reader = jsonreader_new();
      t_atom result{};
      if (reader && jsonreader_parse_len(reader, bytes.c_str(), static_cast<t_atom_long>(bytes.size()), &result) ==
                        0 &&
          atom_gettype(&result) == atomtype_obj) {
        auto *o = static_cast<t_object *>(atom_getobj(&result));
        if (o && object_classname(o) == ps_dictionary) {
          info = reinterpret_cast<t_dictionary *>(o);
          // Set to 1 only when the entry is exactly "package-info.json", that is, when the archive
          // has no folder around its files. packages_unpack then has to supply that folder itself.
          if (toplevel) *toplevel = std::strcmp(name, kInfoFile) == 0;
        } else if (o) {
          object_free(o);
        }
      }
      if (reader) object_free(reader);
    }
    // Only the first entry that contains the info file's name is tried, even if it can't be read
    // or parsed.
    break;
  }
  if (list) object_free(list);
  object_free(z);
  return info;
}

long packages_ismodified(t_symbol *name) {
  t_dictionary *info = infoOf(name);
  t_atom_long install = 0;
  // A package without an install date was not marked by the installer; there is nothing to compare
  // with, and it counts as not modified.
  if (!info || dictionary_getlong(info, ps_installdate, &install) != KERR_NONE) return 0;
  const short vol = volOf(info);
  return vol && modifiedSince(vol, static_cast<t_ptr_uint>(install)) ? 1 : 0;
}

void packages_unpack_defertorestart(short folder, const char *archive, t_symbol *name) {
  const short list = installListFolder(true);
  if (!list || !archive || !name) {
    cpost("package installer: cannot make the folder %s\n", kInstallFolder);
    return;
  }
  t_dictionary *d = readList(list);
  if (!d) {
    cpost("package installer: cannot make the list %s\n", kInstallList);
    return;
  }
  const bool isFolder = isFolderEntry(folder, archive);
  // When the archive already lies in the list's folder there is nothing to copy.
  if (folder != list) {
    short copied = 0;
    if (isFolder)
      path_copyfolder(subfolder(folder, archive), list, archive, 1, &copied);
    else
      path_copyfile(folder, archive, list, archive);
  }
  std::vector<t_atom> entries = entriesOf(d, "install");
  t_dictionary *entry = dictionary_new();
  dictionary_appendstring(entry, ps_name, archive);
  t_atom a{};
  atom_setobj(&a, entry);
  entries.push_back(a);
  setEntries(d, "install", entries);
  // The list is written before the unzip, so the install stays scheduled from the archive alone
  // even if unpacking fails or is cut short.
  dictionary_write(d, kInstallList, list);
  if (!isFolder) {
    t_object *z = newZipper();
    const std::string from = platformPath(list, archive), to = platformPath(list, name->s_name);
    if (zipCall(z, "unzip", from.c_str(), to.c_str()) == 0 && !from.empty() && !to.empty()) {
      // The entry just appended, as the list now holds it.
      std::vector<t_atom> again = entriesOf(d, "install");
      // entriesOf gave copies again, so the unpacked name is set on the copy and the whole array
      // is replaced. If the last entry isn't a dictionary, no array takes the copies over and they
      // are freed here.
      if (!again.empty() && atom_gettype(&again.back()) == atomtype_obj) {
        dictionary_appendstring(static_cast<t_dictionary *>(atom_getobj(&again.back())), ps_unpacked, name->s_name);
        setEntries(d, "install", again);
      } else {
        for (t_atom &x : again)
          if (atom_gettype(&x) == atomtype_obj) object_free(atom_getobj(&x));
      }
      dictionary_write(d, kInstallList, list);
    }
    if (z) object_free(z);
  }
  object_free(d);
  cpost("package installer: scheduling '%s' for installation on restart\n", name->s_name);
}

void packages_backup_package(short folder, const char *name) {
  const short package = subfolder(folder, name);
  if (!package) return;
  State &s = state();
  short parent = 0, target = 0;
  char ignored[MAX_FILENAME_CHARS];
  // Without an install root, or when the folder for removed packages can't be made, the old copy
  // goes to the desktop instead.
  if (s.installRoot == kNoRoot || path_getname(s.installRoot, ignored, &parent) != 0 ||
      path_createfolder(parent, kRemovedFolder, &target) != 0 || !target)
    target = path_desktopfolder();
  short moved = 0;
  const std::string where = platformPath(target);
  // An earlier backup of this package may still be zipping its copy there.
  waitForBackupOf(where, name);
  // The move replaces what it finds, and an earlier backup left there is
  // not lost for this one.
  if (!target || path_exists(target, name) || path_movefolder(package, target, name, &moved) != 0) {
    // The user's changed copy stays where it is rather than being lost.
    object_warn(nullptr, "could not move old package %s out of the way when updating", name);
    // packages_unpack then finds the place still taken, reports the failure and gives the old copy
    // its enable state back.
    return;
  }
  if (!startBackup(where, name))
    cpost("package installer: could not archive the old package %s; it stays in %s\n", name, where.c_str());
}

// Gives 0 when the package is installed, 1 when it is deferred to the next start and -1 on
// failure. replace 0 refuses to touch a copy that has a folder; mark writes the installer's mark
// into the new copy.
long packages_unpack(short folder, const char *entry, long replace, long mark) {
  State &s = state();
  char full[MAX_PATH_CHARS] = "";
  if (!entry || !*entry || path_topathname(folder, entry, full) != 0) return -1;
  const bool fromFolder = isFolderEntry(folder, entry);
  short moving = 0;
  char top[512] = "";
  long atTop = 0;
  const std::string archive = fromFolder ? std::string() : platformPath(folder, entry);
  // For a folder, moving is the one that holds the info file, which can be an inner folder; for an
  // archive, top and atTop describe its layout.
  t_dictionary *info = fromFolder ? packages_getpackageinfo_fromfolder(folder, entry, &moving)
                                  : packages_getpackageinfo_fromzelpack(archive.c_str(), top, &atTop);
  if (!info) {
    error("package installer: %s was not installed: no package-info.json can be read from it (not a package, or a "
          "damaged archive)",
          full);
    return -1;
  }
  const char *given = textIn(info, "name");
  if (!given) {
    cpost("package installer: package-info.json is missing package name. Can't extract.\n");
    object_free(info);
    return -1;
  }
  // The name comes from the package and is used below to build paths that are renamed and deleted,
  // so it must be a single plain folder name. Something like "../other" would lead out of the
  // install folder.
  if (!plainFolderName(given)) {
    cpost("package installer: package name '%s' cannot name a folder. Can't extract.\n", given);
    object_free(info);
    return -1;
  }
  // The name and the restart flag are taken out before the dictionary is freed; given isn't used
  // after that.
  t_symbol *name = gensym(given);
  const long forceRestart = longIn(dictIn(info, "package_extra"), "forcerestart");
  object_free(info);

  Old old;
  if (t_dictionary *was = infoOf(name)) {
    old.present = true;
    old.installed = longIn(was, "trvinstall") != 0;
    old.modified = packages_ismodified(name) != 0;
    old.vol = volOf(was);
    old.enable = packages_getenable(name);
    // The old copy is switched off from here on, so each failing exit below has to go through
    // failed. The deferred exit leaves it off until the next start.
    packages_enablepackage_internal(name, 0, 0);
    if (!replace && old.vol) return failed(name, old);
  }
  const bool isNew = !old.vol;
  const short dest = makeInstallRoot();
  if (!dest) return failed(name, old, full, "the folder Packages cannot be made in the user folder");
  // At start-up nothing is deferred, or an entry being carried out from the list would only be put
  // back on it. Otherwise either the new package asks for a restart or the old copy's folder needs
  // one.
  if (!s.inStartup && (forceRestart || (!isNew && packages_needsrestart(old.vol)))) {
    packages_unpack_defertorestart(folder, entry, name);
    return 1;
  }

  {
    // Declared before staging and so destroyed after it: the watchers come back only when the
    // staging folder is gone and the new copy is in place.
    WatchersStopped quiet;
    Staging staging(dest);
    if (!staging.id) return failed(name, old, full, "no staging folder can be made beside the install folder");
    // The new copy first, as "<staging>/<name>".
    if (fromFolder) {
      short placed = 0;
      // The source folder is moved, not copied, so it is gone from where the caller had it once
      // this succeeds.
      if (!moving || path_movefolder(moving, staging.id, name->s_name, &placed) != 0)
        return failed(name, old, full, "the folder cannot be moved");
    } else {
      t_object *z = newZipper();
      // Files at the top of the archive are unzipped into "<staging>/demo" directly. An archive
      // with the top folder "demo-1" goes into "<staging>", and renameTop turns that folder into
      // "demo". Both end with the same layout.
      const std::string into = atTop ? staging.path + "/" + name->s_name : staging.path;
      const long unzipped = zipCall(z, "unzip", archive.c_str(), into.c_str());
      if (z) object_free(z);
      if (unzipped != 0) return failed(name, old);  // the zip object said why
      if (!atTop && !renameTop(staging.path, top, name->s_name))
        return failed(name, old, full, "its top folder cannot take the package's name");
    }
    const std::string staged = staging.path + "/" + name->s_name;
    // lstat doesn't follow links, so a link with the package's name is refused like a plain file.
    struct stat st {};
    if (::lstat(staged.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return failed(name, old, full, "it holds no folder of the package");
    // Only now does the old copy make room.
    if (!isNew) clearOld(dest, name->s_name, old);
    const std::string placedAt = platformPath(dest, name->s_name);
    // The existence test comes first because clearOld may have failed and because a new install
    // can meet a stray item of that name. If this step fails, the staging destructor removes the
    // new copy.
    if (path_exists(dest, name->s_name) || placedAt.empty() || ::rename(staged.c_str(), placedAt.c_str()) != 0)
      return failed(name, old, full, "the old copy is still in the way");
  }
  if (mark) markInstalled(subfolder(dest, name->s_name));
  s.removed.erase(name);
  // The new copy is enabled whatever state the old one had; the direct call is the way left when
  // setting the domain fails.
  if (packages_setactivedomain(name, kInstalled) != 0) packages_enablepackage_internal(name, 1, 0);
  notifyManager();
  return 0;
}

// Gives 0 when the folder is deleted, 1 when that is scheduled for the next start and -1 when it
// fails or the package isn't marked removable.
long packages_removepackage(t_symbol *name) {
  State &s = state();
  t_dictionary *info = infoOf(name);
  const short vol = volOf(info);
  if (!info || !longIn(info, "removable") || !vol) return -1;
  // At start-up this part is skipped and the folder is deleted directly, so carryOutDeferred
  // doesn't schedule the same removal again.
  if (!s.inStartup) {
    packages_enablepackage_internal(name, 0, 0);
    if (packages_needsrestart(vol)) {
      if (const short list = installListFolder(true)) {
        t_dictionary *d = readList(list);
        std::vector<t_atom> entries = entriesOf(d, "remove");
        t_atom a{};
        // Stored as a string object that the list's array will free; when the list is read back,
        // entriesOf turns it into a symbol.
        atom_setobj(&a, string_new(name->s_name));
        entries.push_back(a);
        setEntries(d, "remove", entries);
        dictionary_write(d, kInstallList, list);
        object_free(d);
      }
      cpost("package installer: scheduling for deletion on restart\n");
      forget(name);
      return 1;
    }
  }
  char folderName[MAX_FILENAME_CHARS] = "";
  short parent = 0;
  short deleted = -1;
  {
    WatchersStopped quiet;
    // The folder's real name is asked for, because it need not be the package's name. A folder
    // that is its own parent is never deleted.
    if (path_getname(vol, folderName, &parent) == 0 && parent != vol) deleted = path_deletefolder(parent, folderName);
  }
  forget(name);
  return deleted == 0 ? 0 : -1;
}

}  // extern "C"

namespace zel::packages {

namespace {

// One deferred install as the list names it: the archive or folder copied
// into the list's folder, and the folder it was unpacked into then.
struct Deferred {
  // The three pointers borrow from the list's atoms and dictionaries, so a Deferred must not
  // outlive the entries it was made from.
  const char *chosen = nullptr;  // what is installed from
  const char *archive = nullptr, *unpacked = nullptr;
};

Deferred deferredOf(short folder, const t_atom &a) {
  Deferred d;
  if (atom_gettype(&a) == atomtype_sym) {
    d.archive = atom_getsym(&a)->s_name;
    if (path_exists(folder, d.archive)) d.chosen = d.archive;
  } else if (atom_gettype(&a) == atomtype_obj) {
    auto *entry = static_cast<t_dictionary *>(atom_getobj(&a));
    d.unpacked = textIn(entry, "unpacked");
    d.archive = textIn(entry, "name");
    // The folder unpacked when the install was deferred comes first, as it saves a second unzip.
    // If it is missing or its name is unusable, the archive is taken; if neither is there, chosen
    // stays null.
    if (d.unpacked && plainFolderName(d.unpacked) && isFolderEntry(folder, d.unpacked))
      d.chosen = d.unpacked;
    else if (d.archive && plainFolderName(d.archive) && path_exists(folder, d.archive))
      d.chosen = d.archive;
    if (d.unpacked && !plainFolderName(d.unpacked))
      cpost("package installer: '%s' is not a package name\n", d.unpacked);
  }
  // This catches the entries that are a bare symbol, whose name has not been checked yet.
  if (d.chosen && !plainFolderName(d.chosen)) {
    cpost("package installer: '%s' is not a package name, not installed\n", d.chosen);
    d.chosen = nullptr;
  }
  return d;
}

void deleteEntry(short folder, const char *name) {
  // The names come from a file on disk, so only plain ones are accepted: a delete can then reach
  // nothing but direct entries of the list's folder.
  if (!name || !plainFolderName(name) || !path_exists(folder, name)) return;
  if (isFolderEntry(folder, name))
    path_deletefolder(folder, name);
  else
    path_deletefile(name, folder);
}

bool isEmptyFolder(short folder) {
  t_folderstate *f = path_openfolder(folder);
  // A folder that can't be opened counts as not empty, so it isn't deleted.
  if (!f) return false;
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  const bool empty = !path_foldernextfile(f, &type, name, 0);
  path_closefolder(f);
  return empty;
}

}  // namespace

// The deferred list of the last run, carried out at start-up. The list goes
// whatever each entry gives, and with it what it named, except an archive
// whose install failed: that stays for the user, the error naming it. The
// folder goes once nothing is left in it.
void carryOutDeferred() {
  const short folder = installListFolder(false);
  if (!folder) return;
  short prefs = 0;
  preferences_path(nullptr, 0, &prefs);
  t_dictionary *list = nullptr;
  std::vector<std::string> done;
  if (path_exists(folder, kInstallList) && dictionary_read(kInstallList, folder, &list) == KERR_NONE && list) {
    // Removing and replacing both look packages up in the infos, so these must be built before the
    // first entry runs.
    if (!state().infos) packages_path_build();
    std::vector<t_atom> removals = entriesOf(list, "remove"), installs = entriesOf(list, "install");
    // Removals run before installs, so a package that stands in both lists ends up installed.
    for (t_atom &a : removals) {
      const char *n = atom_gettype(&a) == atomtype_sym ? atom_getsym(&a)->s_name : nullptr;
      if (n && plainFolderName(n))
        packages_removepackage(gensym(n));
      else if (n)
        cpost("package installer: '%s' is not a package name, not removed\n", n);
    }
    for (t_atom &a : installs) {
      const Deferred d = deferredOf(folder, a);
      const bool installed = d.chosen && packages_unpack(folder, d.chosen, 1, 1) == 0;
      if (d.unpacked) done.push_back(d.unpacked);
      // An archive file is kept only when it was tried and its install failed. It goes when the
      // install worked or when nothing could be chosen; a copied folder goes in every case.
      if (d.archive && (installed || !d.chosen || isFolderEntry(folder, d.archive))) done.push_back(d.archive);
    }
    // Freed only after the loop, since each Deferred points into these dictionaries. The names in
    // done are copies of their own and remain valid for the deletes below.
    for (t_atom &a : installs)
      if (atom_gettype(&a) == atomtype_obj) object_free(atom_getobj(&a));
    object_free(list);
  }
  // The list is deleted after its entries have run and not before, so a start that breaks off
  // midway finds it again.
  path_deletefile(kInstallList, folder);
  for (const std::string &name : done) deleteEntry(folder, name.c_str());
  if (prefs && isEmptyFolder(folder)) path_deletefolder(prefs, kInstallFolder);
}

void waitForBackups() {
  auto &jobs = backups();
  for (auto &job : jobs) waitForBackup(*job, "before quitting");
  jobs.clear();
}

namespace {

bool startsWith(const std::string &text, const std::string &prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// A link to a folder is not a real folder here, so the sweep neither deletes it nor takes it for a
// package's copy.
bool isRealFolder(const std::filesystem::directory_entry &entry) {
  std::error_code e;
  return entry.symlink_status(e).type() == std::filesystem::file_type::directory;
}

// Staging folders of installs that never ended, and the unzip staging
// folders made beside them.
void sweepStaging(const std::string &parent) {
  // The prefix already begins with a dot, so this gives "..packages_staging-", with two dots.
  const std::string unzipping = std::string(".") + kStagingPrefix;
  std::error_code e;
  // Matches are collected first and removed afterwards, because changing a folder while it is
  // being listed can upset the listing.
  std::vector<std::filesystem::path> left;
  for (const auto &entry : std::filesystem::directory_iterator(parent, e)) {
    const std::string name = entry.path().filename().string();
    if ((startsWith(name, kStagingPrefix) || startsWith(name, unzipping)) && isRealFolder(entry))
      left.push_back(entry.path());
  }
  for (const auto &path : left) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    cpost("package installer: removed %s, left by an install that did not finish\n", path.c_str());
  }
}

// A backup that did not finish left its archive's part and the moved copy:
// the part goes and the copy's backup starts again.
void resumeBackups(const std::string &removed) {
  std::error_code e;
  std::vector<std::string> copies;
  std::vector<std::filesystem::path> parts;
  for (const auto &entry : std::filesystem::directory_iterator(removed, e)) {
    const std::string name = entry.path().filename().string();
    if (isRealFolder(entry))
      copies.push_back(name);
    else if (name.find(std::string(kExtension) + ".part") != std::string::npos && entry.is_regular_file(e))
      parts.push_back(entry.path());
  }
  // The parts must go before any backup starts; later this could delete the part that a new thread
  // is just writing.
  for (const auto &part : parts) {
    std::error_code ignored;
    std::filesystem::remove(part, ignored);
  }
  // Each copy gets a thread of its own, so several interrupted backups run side by side.
  for (const std::string &name : copies) {
    cpost("package installer: finishing the interrupted backup of %s in %s\n", name.c_str(), removed.c_str());
    if (!startBackup(removed, name))
      cpost("package installer: could not archive the old package %s; it stays in %s\n", name.c_str(),
            removed.c_str());
  }
}

}  // namespace

void sweepInterrupted() {
  // Meant for a time when no install or backup is running: the sweep would delete the staging
  // folder of a live install, and a copy still being zipped would get a second backup. Without an
  // install root there is no place to look, and nothing happens.
  const State &s = state();
  if (s.installRoot == kNoRoot || !s.installRoot) return;
  const std::string install = platformPath(s.installRoot);
  if (install.empty()) return;
  const std::string parent = std::filesystem::path(install).parent_path().string();
  sweepStaging(parent);
  resumeBackups(parent + "/" + kRemovedFolder);
}

}  // namespace zel::packages
