// Start-up of packages, the start-up items of package folders and the
// code-export targets. Calls upward (the application's package fonts, the
// lessons sidebar's rescan) go through functions their owners bind to
// symbols; while nothing is bound the step is skipped.

#include <chrono>
#include <cstring>

#include "content/packages/packages_internal.h"
#include "zel/host/files.h"
#include "zel/host/symbols.h"
#include "zel/semver.h"

namespace zel::packages {

namespace {

using zel::files::fourcc;

// Matched exactly, at each level startup_doload descends to.
constexpr const char *kDisabledFolder = "disabled";

// Whoever binds the symbol must store a function taking no arguments and returning nothing, since
// the pointer is called as exactly that.
void callBound(const char *symbolName) {
  if (void *fn = gensym(symbolName)->s_thing) reinterpret_cast<void (*)()>(fn)();
}

// Start-up files go to the kernel's loader, externals are loaded by their
// object name; anything else is left alone.
void loadOne(const char *name, short path, t_fourcc type) {
  const bool file = type == fourcc("JSON") || type == fourcc("TEXT") || type == fourcc("zelb");
  t_symbol *classname = nullptr;
  if (!file && type != fourcc("iLaX")) return;
  if (!file) nametab_objectname(name, &classname);
  // An external whose file name yields no object name is passed over before anything is logged.
  if (!file && !classname) return;
  cpost("-> %s(%s)\n", "startup_load_one", name);
  const auto start = std::chrono::steady_clock::now();
  if (file)
    startupfile(name, path, type);
  else
    external_load(name, path, classname);
  cpost("<- %s(%s): %0.3f\n", "startup_load_one", name,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace

}  // namespace zel::packages

using namespace zel::packages;

extern "C" {

void packages_startup(void) {
  State &s = state();
  // Returning here leaves started false, so packages_resume_startup can run the whole sequence
  // later.
  if (inert()) return;
  ps_hashpackages_registerquoxtargets->s_thing = reinterpret_cast<t_object *>(&packages_registerquoxtargets);
  s.started = true;
  initPaths();
  // Raised only around the sweep and the deferred operations, and lowered before the fonts step
  // calls out of the packages.
  s.inStartup = true;
  sweepInterrupted();
  carryOutDeferred();
  s.inStartup = false;
  callBound("##zelapplication_addpackagefonts##");
}

void startup_doload(short path) {
  // Files of a folder load in listing order while it is open; its sub-folders wait until it is
  // closed. With "b.txt" and a folder "a" side by side, "b.txt" is offered to loadOne before
  // anything in "a", and nested levels never hold several folders open at once.
  t_folderstate *folder = path_openfolder(path);
  if (!folder) return;
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  std::vector<short> subs;
  while (path_foldernextfile(folder, &type, name, 0)) {
    if (type != fourcc("fold")) {
      loadOne(name, path, type);
    } else if (std::strcmp(name, kDisabledFolder) != 0) {
      if (short sub = subfolder(path, name)) subs.push_back(sub);
    }
  }
  path_closefolder(folder);
  for (short sub : subs) startup_doload(sub);
}

void packages_registerquoxtargets(const char *version, void (*callback)(const char *path)) {
  t_semver v{};
  const int parsed = semver_parse(version, &v);
  semver_free(&v);
  t_dictionary *table = state().infos;
  if (parsed != 0 || v.major != 1 || !callback || !table) return;
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(table, &n, &keys);
  for (long i = 0; i < n; ++i) {
    t_dictionary *info = infoOf(keys[i]);
    t_object *extra = nullptr, *quox = nullptr;
    t_atom_long has = 0;
    // Only a package whose info holds a non-zero ps_hastargets inside the nested quox dictionary
    // goes on; a missing level at any depth skips it.
    if (dictionary_getdictionary(info, ps_package_extra, &extra) != KERR_NONE || !extra ||
        dictionary_getdictionary(reinterpret_cast<t_dictionary *>(extra), ps_quox, &quox) != KERR_NONE || !quox ||
        dictionary_getlong(reinterpret_cast<t_dictionary *>(quox), ps_hastargets, &has) != KERR_NONE || !has)
      continue;
    short vol = volOf(info);
    // An info without a folder of its own falls back to the project's path for that name.
    if (!vol) vol = interface_project_getpackagepath(keys[i]->s_name);
    // subfolder answers 0 for folder 0, so a missing "quox" carries through to targets and no
    // folder is opened.
    const short targets = subfolder(subfolder(vol, "quox"), "targets");
    t_folderstate *f = targets ? path_openfolder(targets) : nullptr;
    if (!f) continue;
    char name[MAX_FILENAME_CHARS];
    t_fourcc type = 0;
    while (path_foldernextfile(f, &type, name, 0)) {
      char text[MAX_PATH_CHARS];
      const short sub = type == fourcc("fold") ? subfolder(targets, name) : 0;
      // The callback gets each direct sub-folder of "targets" as an absolute path. The text lives
      // in a buffer local to this loop, so a callback that keeps the path must copy it.
      if (sub && path_toabsoluteplatformpath(sub, "", text, 0) == 0) callback(text);
    }
    path_closefolder(f);
  }
  if (keys) dictionary_freekeys(table, n, keys);
}

}  // extern "C"
