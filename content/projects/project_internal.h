// The project object, its item records and the category table, shared by
// the files of the folder. Main thread only.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "zel/projects.h"
#include "zel/zel.h"

namespace zel::projects {

constexpr short kNoFolder = 0x7fff;  // a device project: no folder of its own
constexpr long kCategoryCount = 6;

// One item of a project.
struct Dataspec {
  t_symbol *name = nullptr;
  std::string kind;
  long toplevel = 0, explicit_ = 0, local = 0, unresolved = 0, locationChanged = 0;
  std::vector<Dataspec *> parents;  // items that use this one
  t_object *openDocument = nullptr;
  long reopen = 0;
  bool mark = false;
  short folder = 0;  // 0: found through the project's look-up
  t_object *embeddedPatcher = nullptr;
  std::string lowerName;
};

// One entry of the category table.
struct Catref {
  t_symbol *name;
  std::vector<t_symbol *> kinds;  // "other": the union of the others
};

// One search-path slot; only the own folder and the stored entries for now.
struct Pathslot {
  t_symbol *path = nullptr;
  t_symbol *label = nullptr;
  long recursive = 0, enabled = 1, includeincollective = 0;
  bool own = false;                // the project's own folder
  t_dictionary *entry = nullptr;   // as stored, kept for writing back
  bool resolved = false, relative = false;
  short folder = 0;
};

// The items of one category, in the order they were filed.
struct Category {
  std::vector<Dataspec *> items;
};

struct Project {
  t_object ob;
  t_symbol *name;
  short folder;
  uint64_t creationDate, modificationDate;
  std::vector<Pathslot> *slots;
  void *pathCache;
  char pathCacheStale;
  t_object *viewBox;
  std::vector<Category> *items;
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
Dataspec *initDataspec(t_symbol *name, const char *kind, long explicit_, long local, long toplevel,
                       short folder);
Dataspec *createDataspec(Project *x, t_symbol *name, const char *kind, long explicit_, long local,
                         long toplevel, short folder);
// Files the item; -1 (item not filed) when its kind has no category.
long addDataspec(Project *x, Dataspec *spec);
void freeDataspec(Project *x, Dataspec *spec);
void deleteDataspec(Project *x, Dataspec *spec, bool force);
// By name in one category (-1: any), exact first, then ignoring case.
Dataspec *findDataspec(Project *x, long category, t_symbol *name, bool caseless);
// fn gives 1 to remove, 2 to stop (the walk then answers -1).
long iterateSpecs(Project *x, long (*fn)(Project *, Dataspec *, void *), void *arg);
void clearItems(Project *x);
// The file as the project finds it (for now the kernel's search).
short locate(Project *x, char *name, short *path, t_fourcc *type, const t_fourcc *types, long count);

// ---- the class (project_class.cpp)
void openActionsRead(Project *x);
// Schedules writing the project file.
void scheduleSave(Project *x);
void saveNow(Project *x);
void scheduleViewUpdate(Project *x);
t_linklist *openProjects();
void appendOpen(Project *x);
bool isAlive(Project *x);

// ---- default folders (project_folders.cpp)
void resetDefaultFoldersForTests();

// ---- hooks the application sets
using InspectorHook = void (*)(t_object *target);
void setInspectorHook(InspectorHook hook);

}  // namespace zel::projects
