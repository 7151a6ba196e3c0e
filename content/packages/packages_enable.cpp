// Enable states and chosen domains ("zelpackages.json", rewritten whole at
// every change), enabling and disabling packages, the rebuild after a change
// and the watcher of the package roots: a burst of changes in one pass of
// the main-thread queue sets one queue element, so it costs one rebuild.

#include <cstring>

#include "content/packages/packages_internal.h"
#include "zel/host/files.h"
#include "zel/host/symbols.h"

namespace zel::packages {

namespace {

constexpr const char *kPrefsFile = "zelpackages.json";
constexpr long kExternalsKind = 0x2;  // typelist_make's kind of externals

// With create false a lookup leaves the dictionary as it was, so asking about an unknown package
// adds nothing to the preferences. The result is null when the entry is missing or cannot be made.
t_dictionary *entryOf(t_dictionary *d, t_symbol *name, bool create) {
  t_object *entry = nullptr;
  if (dictionary_getdictionary(d, name, &entry) == KERR_NONE && entry) return reinterpret_cast<t_dictionary *>(entry);
  if (!create) return nullptr;
  t_dictionary *made = dictionary_new();
  if (made) dictionary_appenddictionary(d, name, reinterpret_cast<t_object *>(made));
  return made;
}

// "enable" of the package: state -1 drops its entry.
void updateDict(t_dictionary *d, t_symbol *name, long state) {
  if (!d) return;
  if (state == -1) {
    dictionary_deleteentry(d, name);
    return;
  }
  if (t_dictionary *entry = entryOf(d, name, true)) dictionary_appendlong(entry, ps_enable, state == 1 ? 1 : 0);
}

// The live table keeps its entry for state -1 and records 0, whereas updateDict drops the entry
// from the preferences.
void tableUpdate(t_symbol *name, long st) {
  if (t_dictionary *info = infoOf(name)) dictionary_appendlong(info, ps_enable, st == 1 ? 1 : 0);
}

// Code the program may have loaded already: externals and Java archives
// (Linux keeps no type codes, so a ".jar" name counts as one too).
bool holdsCode(short folder) {
  t_fourcc types[16] = {};
  short count = 0;
  typelist_make(types, kExternalsKind, &count);
  // The extra type is added only if typelist_make left room in the array.
  if (count < 16) types[count++] = zel::files::fourcc("jar ");
  bool found = false;
  auto test = [&](short f) {
    t_folderstate *walk = path_openfolder(f);
    if (!walk) return;
    char name[MAX_FILENAME_CHARS];
    t_fourcc type = 0;
    while (!found && path_foldernextfile(walk, &type, name, 0)) {
      for (short i = 0; i < count && !found; ++i) found = type == types[i];
      // The name must be longer than the suffix, so a file called just ".jar" does not count.
      const size_t n = std::strlen(name);
      found = found || (n > 4 && std::strcmp(name + n - 4, ".jar") == 0);
    }
    path_closefolder(walk);
  };
  test(folder);
  // The folder itself is tested first; once something is found, the remaining subfolders are
  // visited without being opened.
  if (!found) eachSubfolder(folder, [&](short sub) {
    if (!found) test(sub);
  });
  return found;
}

// Only a subfolder inside "lessons" counts; loose files there do not.
bool holdsLessonFolder(short vol) {
  bool found = false;
  if (short lessons = subfolder(vol, "lessons")) eachSubfolder(lessons, [&found](short) { found = true; });
  return found;
}

void refreshMenus() {
  if (t_object *z = ps_zel->s_thing) object_method(z, ps_refreshmenu, ps_extrapackage);
}

void watcherChanged(t_object *x) {
  (void)x;
  packages_rebuild(1);
}

// Owns one file watcher per package root and the queue element that they all set.
struct Watcher {
  t_object ob;
  std::vector<t_object *> *watchers;
  t_qelem *q;
};

// Only sets the queue element; the rebuild itself runs later from the queue.
void watcherFilechanged(Watcher *x, char *, short) { qelem_set(x->q); }

// The file watchers are stopped and freed before the queue element, because their notification
// sets it.
void watcherFree(Watcher *x) {
  for (t_object *w : *x->watchers) {
    filewatcher_stop(w);
    object_free(w);
  }
  delete x->watchers;
  if (x->q) qelem_free(x->q);
}

// Built on first use; the static runs the body once, so the quit task that frees the watcher is
// installed once too.
t_class *watcherClass() {
  static t_class *c = [] {
    t_class *k = class_new("packagewatcher", nullptr, reinterpret_cast<method>(watcherFree), sizeof(Watcher),
                           nullptr, 0);
    class_addmethod(k, reinterpret_cast<method>(watcherFilechanged), "filechanged", atomtype_cant, 0);
    class_register(ps_nobox, k);
    quittask_install(reinterpret_cast<method>(+[](void *) { freeWatcher(); }), nullptr);
    return k;
  }();
  return c;
}

}  // namespace

// Read from disk once, then shared by all callers. A missing or unreadable file gives an empty
// dictionary, in which every package has its default state.
t_dictionary *prefs() {
  State &s = state();
  if (s.prefs) return s.prefs;
  short folder = 0;
  if (preferences_path(nullptr, 0, &folder) == 0 && folder) dictionary_read(kPrefsFile, folder, &s.prefs);
  if (!s.prefs) s.prefs = dictionary_new();
  return s.prefs;
}

void writePrefs() {
  State &s = state();
  short folder = 0;
  const bool written = preferences_path(nullptr, 1, &folder) == 0 && folder &&
                       dictionary_write(prefs(), kPrefsFile, folder) == KERR_NONE;
  // Failures in a row warn once, and a success arms the warning again: fail, fail, success, fail
  // gives two warnings.
  if (!written && !s.prefsWriteFailed)
    object_warn(nullptr, "packages: could not write \"%s\"; package states are kept until the next change",
                kPrefsFile);
  s.prefsWriteFailed = !written;
}

void notifyManager() {
  if (t_object *pman = ps_hashvelkary_pman->s_thing) object_method(pman, ps_package_changed);
}

// Covers the roots known at this moment. Any earlier watcher must be released with freeWatcher
// first, as its pointer is overwritten here. A root that cannot be watched is left out and the
// others still work.
void makeWatcher() {
  State &s = state();
  auto *x = static_cast<Watcher *>(object_alloc(watcherClass()));
  if (!x) return;
  x->watchers = new std::vector<t_object *>();
  x->q = qelem_new(x, reinterpret_cast<method>(watcherChanged));
  for (short root : s.roots)
    if (t_object *w = filewatcher_new(&x->ob, root, "")) {
      filewatcher_start(w);
      x->watchers->push_back(w);
    }
  s.watcher = &x->ob;
}

void freeWatcher() {
  State &s = state();
  if (s.watcher) object_free(s.watcher);
  s.watcher = nullptr;
}

}  // namespace zel::packages

using namespace zel::packages;

extern "C" {

// A package without an entry, or with one that holds only a domain, counts as enabled.
long packages_getenable(t_symbol *name) {
  t_dictionary *entry = entryOf(prefs(), name, false);
  t_atom_long enable = 1;
  if (entry) dictionary_getdeflong(entry, ps_enable, &enable, 1);
  return (long)enable;
}

long packages_getactivedomain(t_symbol *name) {
  t_dictionary *entry = entryOf(prefs(), name, false);
  t_atom_long domain = 0;
  if (entry) dictionary_getdeflong(entry, ps_domain, &domain, 0);
  return (long)domain;
}

// A package that extends another goes by the other's name, but only if that one is known and
// marked extensible; otherwise it keeps its own. One step is followed, not a chain. The answer is
// cached either way, so later changes to the infos do not alter it.
t_symbol *packages_getlogicalname(t_symbol *name) {
  State &s = state();
  const auto cached = s.logicalNames.find(name);
  if (cached != s.logicalNames.end()) return cached->second;
  t_symbol *logical = name;
  t_symbol *extends = nullptr;
  t_dictionary *info = infoOf(name);
  if (info && dictionary_getsym(info, ps_extends, &extends) == KERR_NONE && extends) {
    t_dictionary *base = infoOf(extends);
    t_atom_long extensible = 0;
    if (base && dictionary_getlong(base, ps_extensible, &extensible) == KERR_NONE && extensible) logical = extends;
  }
  s.logicalNames[name] = logical;
  return logical;
}

// The preferences are saved and the live table updated before any paths change. State -1 takes the
// same branch as 0, but its preferences entry is gone, so packages_getenable then answers with its
// default of 1.
void packages_enablepackage_internal(t_symbol *name, long st, long notify) {
  State &s = state();
  if (!name) return;
  const short vol = packages_getpackagepath(name->s_name);
  updateDict(prefs(), name, st);
  writePrefs();
  tableUpdate(name, st);
  if (st != 0 && st != -1) {
    packages_rebuild(notify);
    if (vol) {
      // Runs after the rebuild, so the search path is already up to date when the package's own
      // files load. Extensions are left out during startup.
      if (short init = subfolder(vol, "init")) startup_doload(init);
      if (!s.inStartup)
        if (short ext = subfolder(vol, "extensions")) startup_doload(ext);
    }
  } else {
    // Disabling takes the package's folders off the search path one by one instead of rebuilding
    // everything.
    uncachePaths(name);
    if (short sub = subfolder(vol, "snippets")) path_removepath(sub);
    for (const char *const *kind = searchKinds(); *kind; ++kind)
      if (short sub = subfolder(vol, *kind)) path_removepath(sub);
    if (notify) notifyManager();
  }
  // Done after enabling and disabling alike; the symbol's s_thing holds a plain function pointer,
  // null when no one has set it.
  if (!s.inStartup && holdsLessonFolder(vol))
    if (void *fn = ps_hashlessonbrowser_harvestlessons->s_thing) reinterpret_cast<void (*)()>(fn)();
}

// Returns -1 without preferences or a name, 1 when the choice is only saved because a restart is
// needed, and 0 when it has been applied.
long packages_setactivedomain(t_symbol *name, long domain) {
  State &s = state();
  t_dictionary *d = prefs();
  if (!d || !name) return -1;
  if (t_dictionary *entry = entryOf(d, name, true)) dictionary_appendlong(entry, ps_domain, domain);
  writePrefs();
  if (!s.inStartup && packages_needsrestart(volOf(infoOf(name)))) return 1;
  t_dictionary *info = infoOf(name);
  if (!info && s.infos) {
    info = dictionary_new();
    dictionary_appendsym(info, ps_name, name);
    dictionary_appenddictionary(s.infos, name, reinterpret_cast<t_object *>(info));
  }
  if (info) dictionary_appendlong(info, ps_domain, domain);
  // Off removes the folders in use and on rebuilds the path, both without notifying the manager.
  // The package ends up enabled, whatever its state was before.
  packages_enablepackage_internal(name, 0, 0);
  packages_enablepackage_internal(name, 1, 0);
  return 0;
}

// One external or Java archive under any of the searched subfolders is enough, since such code may
// already be loaded.
long packages_needsrestart(short folder) {
  if (!folder) return 0;
  for (const char *const *kind = searchKinds(); *kind; ++kind)
    if (short sub = subfolder(folder, *kind))
      if (holdsCode(sub)) return 1;
  return 0;
}

void packages_rebuild(long notify) {
  State &s = state();
  packages_path_build();
  t_linklist *old = s.extrasFolders;
  s.extrasFolders = packages_createsubpathlist("extras", 0);
  refreshMenus();
  // The old list is released only after the new one is in place and the menus have been refreshed,
  // so neither is left with a freed list.
  if (old) linklist_chuck(old);
  if (notify) notifyManager();
}

}  // extern "C"
