// The file layer's helpers that the host's upper layers share with the
// kernel: type codes, safe replacement of files, the application's name,
// and the loader's side of the patcher library and the application (never
// included by plug-ins or by zel/zel.h).
#pragma once

#include <cstdint>
#include <string>

#include "zel/class.h"
#include "zel/sysfile.h"
#include "zel/zel_types.h"

namespace zel::files {

constexpr t_fourcc fourcc(const char (&s)[5]) {
  return (static_cast<t_fourcc>(static_cast<unsigned char>(s[0])) << 24) |
         (static_cast<t_fourcc>(static_cast<unsigned char>(s[1])) << 16) |
         (static_cast<t_fourcc>(static_cast<unsigned char>(s[2])) << 8) |
         static_cast<t_fourcc>(static_cast<unsigned char>(s[3]));
}

// The application's name (set by path_initappname).
const char *path_getappname();

// The user folder in Documents, made when missing (with Documents); 0 on
// failure. For what must be written there on a first run.
short path_makeuserzelfolder();

// Whether new files are created without type and creator codes (the
// application's "notypeinfo"). Files here never carry such codes, so the
// flag is kept for readers and changes nothing on its own; off at start.
void setNoTypeInfo(bool on);
bool noTypeInfo();

// A new file written beside a target and renamed over it by commit, so the
// target keeps its contents until the new ones are complete; dropped unless
// committed.
class Replacement {
 public:
  Replacement() = default;
  ~Replacement();
  Replacement(const Replacement &) = delete;
  Replacement &operator=(const Replacement &) = delete;
  // 0, or the code of path_replacementtarget or of creating the file.
  short open(const char *name, short path);
  // The new file, open for writing; null before open succeeded.
  t_filehandle file() const { return file_; }
  // Puts the written file in the target's place; 0 or the system's code,
  // the target unchanged on failure.
  short commit();
  // As commit, but a target that already holds the written bytes is left
  // alone (no wait for the disk, no new file).
  short commitIfChanged();

 private:
  // Closes the written file's handle and hands over its descriptor (-1
  // when nothing is open); the replacement holds nothing after.
  int release();

  int fd_ = -1;
  std::string temp_;
  std::string target_;
  t_filehandle file_ = nullptr;
};

}  // namespace zel::files

namespace zel::files::locate {

// Files are looked for only in collectives, then the support list (the
// application's "setoption searchformissingfiles 0").
void setCollectiveExclusive(bool on);
bool collectiveExclusive();
// Every folder of the search path is walked when the cache misses (the
// application's "useslowbutcompletesearching").
void setSlowButCompleteSearching(bool on);
bool slowButCompleteSearching();

}  // namespace zel::files::locate

namespace zel::files::platform {

// The running program's executable.
std::string executablePath();

}  // namespace zel::files::platform

namespace zel::files::loader {

// True while a low-level load is in progress (the loader's in-load flag).
bool inLoad();

// Whether the top-level patchers a collective opens in a stand-alone
// program may not be closed (the application's "setoption
// cantclosetoplevelpatchers"); off at start.
void setTopLevelPatchersCantClose(bool on);
bool topLevelPatchersCantClose();

// Visits one patcher; non-zero stops the walk.
using PatcherVisit = long (*)(t_object *patcher, void *arg);

struct PatcherServices {
  // The box with that scripting name, or null.
  t_object *(*getnamedbox)(t_object *patcher, t_symbol *name);
  // The object the box holds, or null.
  t_object *(*boxobject)(t_object *box);
  // Visits the patcher and its sub-patchers (flag 2: sub-patchers first);
  // the patcher at which the visit stopped goes to *result.
  t_zel_err (*traverse)(t_object *patcher, PatcherVisit fn, void *arg, t_object **result, long flags);
  // Gives the parameters of the patcher and its sub-patchers their initial values.
  void (*loadbangparameter)(t_object *patcher);
  // Shows an error bar in the patcher's window.
  void (*errorobtrusive)(t_object *patcher, const char *text, const char *button, t_symbol *noshowkey);
  // Binds the extension-store prototype of the next patcher; the previous one.
  t_object *(*setnextobexprototype)(t_object *table);
  // "appversion"::"modernui" of a patcher dictionary (null: of the document
  // being loaded; 1 when none is).
  long (*dictionarymodernui)(t_object *dictionary);
  // Fills a newly registered class's prototype from its attribute defaults.
  t_zel_err (*buildprototype)(t_class *c);
};

// Null puts back the least form (no patcher: nothing found, nothing visited).
void setPatcherServices(const PatcherServices *services);
const PatcherServices &patcherServices();

// The depth of the application's handling of dropped or opened files.
long &dropDepth();

// Calls the window class's "iterate" with the visit function: the object
// of each top-level window is visited. Nothing without a window class.
void iterateWindows(PatcherVisit visit, void *arg);

}  // namespace zel::files::loader

namespace zel::files {

// Ends every folder subscription's watch ahead of the process's end, so the
// exit does not wait for the system to reclaim them; a watcher started later
// watches as usual. Main thread, once the quit is decided.
void dropFolderWatches();

// Calls fn for each top-level entry of the search path (an entry that is
// its own root), in list order, with its recursion flag; the list is held
// for reading meanwhile.
void searchpath_eachtoplevel(void (*fn)(short path, short subfolders, void *arg), void *arg);

}  // namespace zel::files
