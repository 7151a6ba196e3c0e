// The packages' shared state: the package table, the roots, the enable
// preferences, the folder maps and the flags of start-up. Everything is
// touched on the main thread only.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "zel/host/packages.h"
#include "zel/packages.h"
#include "zel/zel.h"

namespace zel::packages {

enum Domain : long { kCore = 1, kOther = 2, kInstalled = 4, kInstalledAlt = 16, kFactory = 32 };
constexpr short kNoRoot = 0x7fff;  // never a path id

struct State {
  t_dictionary *infos = nullptr;        // package name -> info, sorted by name
  t_dictionary *prefs = nullptr;        // "zelpackages.json", read on first need
  t_dictionary *translations = nullptr;  // name -> info of a translation's copy
  t_symbol *translationName = nullptr;
  short translationFolder = 0;
  std::vector<short> roots;  // factory, application, install folder
  short factoryRoot = kNoRoot, appRoot = kNoRoot, installRoot = kNoRoot;
  bool started = false, postponed = false, inStartup = false, unitTestMode = false;
  bool rootsInitialised = false;
  bool prefsWriteFailed = false;
  std::set<t_symbol *> removed;
  std::map<short, t_symbol *> folderOwner;            // folder -> package
  std::map<t_symbol *, std::vector<short>> folders;   // package -> folders
  std::map<t_symbol *, t_symbol *> logicalNames;      // during one build
  t_object *watcher = nullptr;
  t_object *packagesObject = nullptr;
  t_linklist *extrasFolders = nullptr;
  long rebuilds = 0;
  long updateCount = 0;  // nothing in the system changes it
};

State &state();

// Safe mode, postponed start-up or unit-test mode: packages stay inert.
bool inert();
void initPaths();
// The install root, made (with the user folder) when a fresh home has none;
// 0 when it cannot be made.
short makeInstallRoot();
t_dictionary *infoOf(t_symbol *name);
// One plain folder name: not empty, ".", "..", nor holding a separator.
bool plainFolderName(const char *name);
short volOf(t_dictionary *info);
// The preferences, read on first need (an empty dictionary when missing).
t_dictionary *prefs();
// Writes "zelpackages.json" whole; warns once per failure streak.
void writePrefs();
// The packages' share of the search path and the folder maps.
void buildSearchPaths();
void cachePaths(short folder, t_symbol *package, bool recursive);
void uncachePaths(t_symbol *package);
// The sub-folder of the folder, 0 when missing.
short subfolder(short folder, const char *name);
// Calls fn for every folder below root (depth first, listing order), never
// twice for one file identity.
template <typename Fn>
void eachSubfolder(short root, Fn &&fn);
// The kinds of folder that enter the search path, in order, with null last.
const char *const *searchKinds();
void classInit();
void buildTable();
void freeWatcher();
void makeWatcher();
void notifyManager();
// Carries out "packages_install.json" of the last run and deletes it.
void carryOutDeferred();
// At start-up, before the deferred list: removes what killed installs left
// and finishes interrupted backups.
void sweepInterrupted();

}  // namespace zel::packages

#include "content/packages/packages_walk.h"
