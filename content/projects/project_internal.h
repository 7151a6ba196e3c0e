// The project object, its item records and the category table, shared by
// the files of the folder. Main thread only.
#pragma once

#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "zel/host/projects.h"
#include "zel/pathcache.h"

#include "zel/projects.h"
#include "zel/zel.h"

namespace zel::projects {

constexpr short kNoFolder = 0x7fff;  // a device project: no folder of its own
constexpr long kCategoryCount = 6;

// One item of a project.
struct ItemRecord {
  t_symbol *name = nullptr;
  std::string kind;
  long toplevel = 0, explicit_ = 0, local = 0, unresolved = 0, locationChanged = 0;
  std::vector<ItemRecord *> parents;  // items that use this one
  t_object *openDocument = nullptr;
  long reopen = 0;
  bool mark = false;
  short folder = 0;  // 0: found through the project's look-up
  t_object *embeddedPatcher = nullptr;
  std::string lowerName;
  t_object *watcher = nullptr;  // of the item's file, where it was found
  long category = -1;           // once filed
};

// One entry of the category table.
struct Catref {
  t_symbol *name;
  std::vector<t_symbol *> kinds;  // "other": the union of the others
};

// One search-path slot.
struct Pathslot {
  t_symbol *path = nullptr;        // as handed in or read; "<none>" without one
  t_symbol *label = nullptr;
  long recursive = 0, enabled = 1, includeincollective = 0;
  bool own = false;                // the project's own folder, always first
  t_dictionary *entry = nullptr;   // the stored entry while unresolved
  bool resolved = false;
  unsigned char relative = 0;      // nonzero: follows the project folder
  short folder = 0;                // 0 while unresolved
};

// What an item opening remembers of failed look-ups.
struct Missed {
  std::vector<t_fourcc> types;
  bool untyped = false;  // a look-up without types missed
};

// The items of one category, in the order they were filed.
struct Category {
  std::vector<ItemRecord *> items;
};

// Every filed item by its name and by its lower-case name, so that a look-up
// by name takes constant time in a project of many items. Kept by
// addItemRecord and each removal; a record's name does not change once filed.
struct ItemIndex {
  std::unordered_multimap<t_symbol *, ItemRecord *> byName;
  std::unordered_multimap<std::string, ItemRecord *> byLowerName;
};

struct Project {
  t_object ob;
  t_symbol *name;
  short folder;
  uint64_t creationDate, modificationDate;
  std::vector<Pathslot> *slots;
  t_pathcache_fast *pathCache;
  char pathCacheStale;
  t_object *viewBox;
  std::vector<Category> *items;
  ItemIndex *index;  // of items, made with the first item filed
  t_object *windowPatcher;
  char preferLocal, autoorganize, savedAutoorganize, hideprojectwindow, showdependencies,
      autolocalize;
  long openItems;
  char noOpenOnLoad;
  t_object *searchPathWindow;
  double viewrect[4];
  char detailsVisible;
  t_qelem *viewUpdate;
  t_object *ownerPatcher;
  short collectiveVolume;
  t_atom_long tzdvtype;
  t_symbol *browsertext;
  char noFileDatabase;
  t_symbol *pluginvol;
  char readonly;
  char freeing;
  t_atom_long devpathtype;
  t_symbol *devpath;
  short devpathFolder;
  t_atom_long sortmode;
  char viewmode;
  t_object *attached;
  std::string *openActions;  // "openactions_internal", null when none
  char includepackages;
  // Writing the project file back, coalesced.
  t_qelem *saveElement;
  char loading;  // no writes while the file is being read
  char dirty;    // changed since the file was last written
  // The project folder and its folders "patchers", "media", "data",
  // "code" and "other".
  t_object *folderWatchers[6];
  // Only while an item is being opened.
  std::unordered_map<t_symbol *, Missed> *missed;
  std::unordered_map<short, char> *verdicts;
  char listingSearchPath;  // getsearchpath is running (no re-entry)
  char unreadFile;         // the file could not be read: set aside before a write
  char organizeAfterLoad;  // the file was read: sort the folder once
  // The window's details and divider boxes, set with the window.
  t_object *detailsBox, *dividerBox;
  t_object *windowView;  // the window's view, heard for its "rect"
  // The selection remembered while the window rebuilds its tree.
  const void *cachedCategory;
  t_symbol *cachedName;
};

inline Project *P(t_object *x) { return reinterpret_cast<Project *>(x); }

t_class *projectClass();
bool isProject(t_object *x);
bool isDevice(const Project *x);
// Name not empty and folder neither 0 nor 0x7fff; the empty name is reported
// with where.
bool hasPath(const Project *x, const char *where);
short projectFolder(Project *x);

// ---- category table and items (project_items.cpp)
const std::vector<Catref> &catrefs();
void buildCatrefs();
void freeCatrefs();
// The table index of the kind's category (the last one for unknown kinds).
long categoryOfKind(const char *kind);
// The table index of a category named so, ignoring case; -1 when none.
long categoryNamed(const char *name);
ItemRecord *initItemRecord(t_symbol *name, const char *kind, long explicit_, long local, long toplevel,
                       short folder);
ItemRecord *createItemRecord(Project *x, t_symbol *name, const char *kind, long explicit_, long local,
                         long toplevel, short folder);
// Files the item; -1 (item not filed) when its kind has no category.
long addItemRecord(Project *x, ItemRecord *record);
void freeItemRecord(Project *x, ItemRecord *record);
void deleteItemRecord(Project *x, ItemRecord *record, bool force);
// By name in one category (-1: any), exact first, then ignoring case.
ItemRecord *findItemRecord(Project *x, long category, t_symbol *name, bool caseless);
// fn gives 1 to remove, 2 to stop (the walk then answers -1).
long iterateItemRecords(Project *x, long (*fn)(Project *, ItemRecord *, void *), void *arg);
void clearItems(Project *x);

// ---- search path, path cache and watching (project_searchpath.cpp)
// True when the folder name of parent is left out of searching (and, in
// strict mode, of organising).
bool folderFiltered(Project *x, short parent, const char *name, bool strict);
// Adds or replaces a slot: its list position, or -1.
long searchpathDoadd(Project *x, t_symbol *path, long recursive, long index, long enabled, long includeincollective,
                     long relativeFlags, t_symbol *label, t_dictionary *kept, bool noFolder);
void searchpathAddself(Project *x);
void freeSlots(Project *x);
void pathcacheRebuild(Project *x);
void pathcacheFree(Project *x);
// 0 with the folder holding name, found in folder or its unfiltered
// subfolders; -1 for bad arguments, 1 when not found.
short resolveFileRecursive(const char *name, short folder, short *out);
bool containsProject(short folder);
// True when inner is outer or lies inside it.
bool folderInside(short inner, short outer);
bool inCollective(Project *x);
void filewatchersStart(Project *x);
void filewatchersStop(Project *x);
void filewatchersFree(Project *x);
void watchItemRecord(Project *x, ItemRecord *record, short folder);
void unwatchItemRecord(ItemRecord *record);
// The folder the item's watcher watches, 0 when none.
short watchedFolder(ItemRecord *record);
void addSearchPathMethods(t_class *c);

// ---- file location (project_locate.cpp)
short locateFileFlags(Project *x, char *name, short *path, t_fourcc *type, const t_fourcc *types, long count,
                      long *local, long flags);
short locateItemRecord(Project *x, ItemRecord *record, char *name, short *path, long *local);
short docontainsFile(Project *x, char *name, short *path, const t_fourcc *types, long count, ItemRecord **item,
                     bool collective);
short doresolveFile(Project *x, char *name, short *path, bool collective, t_fourcc *type = nullptr);
short resolveFileExtended(Project *x, char *name, short *path, const t_fourcc *types, long count,
                          t_fourcc *type = nullptr);
short locateDefaultSearchpath(Project *x, char *name, short *path, t_fourcc *type, const t_fourcc *types,
                              long count);
short objectLocatefile(Project *x, char *name, short *path, t_fourcc *type, const t_fourcc *types, long count,
                       long flags);
// The caches an item opening keeps: made when absent, freed after.
void openingBegin(Project *x);
void openingEnd(Project *x);
void addLocateMethods(t_class *c);

// ---- the class (project_class.cpp)
void openActionsRead(Project *x);
// Schedules writing the project file.
void scheduleSave(Project *x);
void saveNow(Project *x);
void scheduleViewUpdate(Project *x);
t_linklist *openProjects();
void appendOpen(Project *x);
bool isAlive(Project *x);

// ---- adding, opening and removing items (project_additems.cpp)
// 1 when added.
long addFile(Project *x, const char *filename, short folder, t_symbol *before, ItemRecord **out);
// The category's folder inside the project folder, made when missing; 0.
short categoryFolder(Project *x, long category);
short copyLocalFile(Project *x, long category, const char *name, short from);
long openItem(Project *x, ItemRecord *s, long show);
// Takes the item out of every parents set; implicit items left without
// parents go.
void removeFromParents(Project *x, ItemRecord *record);
void addItemMethods(t_class *c);
t_zel_err commandAddnewfile(Project *x, t_symbol *, long, t_atom *, t_atom *);
t_zel_err commandAddexistingfile(Project *x, t_symbol *, long, t_atom *, t_atom *);
t_zel_err commandAddtemplatepatcher(Project *x, t_symbol *, long, t_atom *, t_atom *);

// ---- dependency lists (dependencylist.cpp)
// The file a subpatcher was read from, from its "pathname" (a file, or a
// folder to join with filename): its folder (0 when not found) and bare
// name (MAX_PATH_CHARS bytes). False when the joined text exceeds the path
// limits.
bool subpatcherFile(t_symbol *pathname, t_symbol *filename, short *folder, char *name);

// ---- organising, consolidating, archives (project_organize.cpp)
// Names organising and consolidating never move.
bool neverMoved(const char *name);
long projectOrganize(Project *x, bool force);
void projectOrganizeSetup(Project *x, bool force);
// 0, or -1 when a file could not be moved (what moved is put back).
long projectConsolidate(Project *x, bool consolidate);
long projectArchive(Project *x);

// ---- device projects (project_device.cpp)
void addDeviceMethods(t_class *c);
long exporttzdvEnabled(Project *x);
t_zel_err setTzdvtype(Project *x, t_object *, long argc, t_atom *argv);
t_zel_err getTzdvtype(Project *x, t_object *, long *argc, t_atom **argv);
t_zel_err setDevpathtype(Project *x, t_object *, long argc, t_atom *argv);
t_zel_err setDevpathText(Project *x, t_object *, long argc, t_atom *argv);

// ---- the window's questions (project_window.cpp)
void addWindowMethods(t_class *c);
// Places the tree, divider and details boxes for the view rect and the
// details flag.
void layoutWindow(Project *x);
void windowRectChanged(Project *x, const double *rect);
// Shows the window, made the first time.
void makeWindow(Project *x);
// The window's view told the project something: true when it was the
// view's own notice.
bool windowViewNotice(Project *x, t_symbol *msg, void *sender, void *data);

}  // namespace zel::projects
