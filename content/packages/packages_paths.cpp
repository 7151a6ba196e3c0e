// Kind folders of packages: the sub-path lists every part of the system asks
// for, the folder maps that say which package owns a folder, the packages'
// share of the search path (all folders of one kind before the next kind)
// and the class "packages" that hands the lists to scripts.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "content/packages/packages_internal.h"
#include "zel/host/symbols.h"

namespace zel::packages {

namespace {

// "snippets" first: mapped to their packages, never put on the search path.
constexpr const char *kKinds[] = {"snippets", "devices", "examples", "extensions", "externals", "patchers",
                                  "help", "interfaces", "java-classes", "jsextensions", "jsui", "media",
                                  "misc", "docs", "lessons", "clippings", "javascript", "code", "extras",
                                  "tours", "object-icons", "ad", nullptr};

// Folder ids travel as pointer-sized integers in the list's item slots. A negative id is
// sign-extended here and gets its value back when a reader casts it to short. The linear scan
// drops repeats, so a folder keeps the place of its first appearance.
void appendOnce(t_linklist *list, short folder) {
  void *value = reinterpret_cast<void *>(static_cast<t_ptr_int>(folder));
  const t_atom_long n = linklist_getsize(list);
  for (t_atom_long i = 0; i < n; ++i)
    if (linklist_getindex(list, i) == value) return;
  linklist_append(list, value);
}

// The sign of lead picks the case: a negative lead is itself the folder to put first, a positive
// one asks for the system's own folder of that kind, and 0 adds nothing. So -5 appends -5, while 1
// with "media" appends whatever folder path_sysnameinpath finds for "media".
void addLead(t_linklist *list, const char *kind, short lead) {
  if (lead < 0) {
    appendOnce(list, lead);
  } else if (lead > 0) {
    short found = 0;
    if (std::strcmp(kind, ".") == 0)
      found = path_getsupportpath();
    else if (path_sysnameinpath(kind, &found) != 0)
      found = 0;
    if (found) appendOnce(list, found);
  }
}

// The folder holding the kind: the package's own, else a translation's base.
short kindFolder(t_dictionary *info, const char *kind) {
  // For a translated package "vol" is the translation's folder and "basevol" the package's real
  // one, so a kind missing from the translation still comes from the base. Returns 0 when neither
  // has it.
  const short vol = volOf(info);
  if (short sub = subfolder(vol, kind)) return sub;
  t_atom_long base = 0;
  if (dictionary_getlong(info, ps_basevol, &base) == KERR_NONE && base && base != vol)
    return subfolder(static_cast<short>(base), kind);
  return 0;
}

t_symbol *ownerOf(short folder) {
  const auto it = state().folderOwner.find(folder);
  return it == state().folderOwner.end() ? nullptr : it->second;
}

// Reads the stored preference alone; a package without an entry, or whose entry lacks the key,
// counts as enabled.
long prefEnable(t_symbol *name) {
  t_object *entry = nullptr;
  t_atom_long enable = 1;
  if (dictionary_getdictionary(prefs(), name, &entry) == KERR_NONE && entry)
    dictionary_getdeflong(reinterpret_cast<t_dictionary *>(entry), ps_enable, &enable, 1);
  return (long)enable;
}

}  // namespace

// Steps over "snippets", which must stay first in kKinds for this and for the pointer test in
// buildSearchPaths.
const char *const *searchKinds() { return kKinds + 1; }

void recordFolder(short folder, t_symbol *package) {
  State &s = state();
  // The last package to record a folder owns it, while each package's list holds the folder once.
  s.folderOwner[folder] = package;
  std::vector<short> &mine = s.folders[package];
  if (std::find(mine.begin(), mine.end(), folder) == mine.end()) mine.push_back(folder);
}

void cachePaths(short folder, t_symbol *package, bool recursive) {
  recordFolder(folder, package);
  if (recursive) eachSubfolder(folder, [package](short sub) { recordFolder(sub, package); });
}

void uncachePaths(t_symbol *package) {
  State &s = state();
  const auto it = s.folders.find(package);
  if (it == s.folders.end()) return;
  for (short folder : it->second) {
    path_removepath(folder);
    const auto owner = s.folderOwner.find(folder);
    // The folder may have been recorded for another package since; that owner's entry must
    // survive.
    if (owner != s.folderOwner.end() && owner->second == package) s.folderOwner.erase(owner);
  }
  s.folders.erase(it);
}

void buildSearchPaths() {
  for (const char *const *kind = kKinds; *kind; ++kind) {
    // The "snippets" list is still built, because building it is what records those folders in the
    // maps; only the adding below is skipped.
    const bool snippets = kind == kKinds;
    t_linklist *list = packages_createsubpathlist(*kind, 0);
    if (!list) continue;
    const t_atom_long n = linklist_getsize(list);
    for (t_atom_long i = 0; i < n && !snippets; ++i) {
      const short folder = static_cast<short>(reinterpret_cast<t_ptr_int>(linklist_getindex(list, i)));
      // packages_createsubpathlist has just filled the owner map through cachePaths, so this
      // lookup depends on that call having come first.
      t_symbol *package = ownerOf(folder);
      if (!package || prefEnable(package) == 0) continue;
      t_symbol *logical = packages_getlogicalname(package);
      // A package going by another logical name enters the search path only while that other name
      // is enabled too.
      if (logical != package && !packages_getenable(logical)) continue;
      path_addpath(folder, 1, 0);
    }
    linklist_chuck(list);
  }
}

}  // namespace zel::packages

using namespace zel::packages;

namespace {

// Takes a kind and an optional lead and answers with an array of path names. An empty list leaves
// rv untouched and still returns 0; a missing or non-symbol kind returns -1.
t_zel_err getsubpaths(t_object *, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_sym) return -1;
  const short lead = argc > 1 ? static_cast<short>(atom_getlong(argv + 1)) : 0;
  t_linklist *list = packages_createsubpathlist(atom_getsym(argv)->s_name, lead);
  const t_atom_long n = list ? linklist_getsize(list) : 0;
  if (n > 0 && rv) {
    std::vector<t_atom> names(static_cast<size_t>(n));
    for (t_atom_long i = 0; i < n; ++i) {
      char text[MAX_PATH_CHARS] = "";
      path_topathname(static_cast<short>(reinterpret_cast<t_ptr_int>(linklist_getindex(list, i))), "", text);
      atom_setsym(&names[static_cast<size_t>(i)], gensym(text));
    }
    atom_setobj(rv, atomarray_new(static_cast<long>(n), names.data()));
  }
  if (list) linklist_chuck(list);
  return 0;
}

// Value stored under the base name by addFilesOf: for "a.b.js" the file is "a.b.js" and the base
// "a.b", with the id of the folder it was found in.
struct FileRecord {
  t_symbol *file;
  t_symbol *base;
  t_ptr_int folder;
};

// The casts to unsigned char matter: tolower is undefined for negative char values.
int firstCharLess(const char *a, const char *b) {
  return std::tolower(static_cast<unsigned char>(*a)) < std::tolower(static_cast<unsigned char>(*b));
}

// Keeps the listing order among names of one first character.
void sortByFirstCharacter(t_dictionary *d) {
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(d, &n, &keys);
  std::vector<std::pair<t_symbol *, t_atom>> entries;
  for (long i = 0; i < n; ++i) {
    t_atom a{};
    dictionary_getatom(d, keys[i], &a);
    entries.emplace_back(keys[i], a);
  }
  // The keys are released before the dictionary changes; entries holds its own copy of each symbol
  // and atom.
  if (keys) dictionary_freekeys(d, n, keys);
  std::stable_sort(entries.begin(), entries.end(), [](const auto &x, const auto &y) {
    const auto *fx = static_cast<FileRecord *>(atom_getobj(&x.second));
    const auto *fy = static_cast<FileRecord *>(atom_getobj(&y.second));
    return firstCharLess(fx->file->s_name, fy->file->s_name);
  });
  // Taking each entry out and appending it again in sorted order makes the dictionary's own order
  // the sorted one. "alpha" and "Apple" tie on their first letter and stay as they were listed.
  for (auto &[key, a] : entries) {
    dictionary_chuckentry(d, key);
    dictionary_appendatom_flags(d, key, &a, 4);
  }
}

void addFilesOf(short folder, const char *kind, const char *extension, t_dictionary *d) {
  t_folderstate *f = path_openfolder(folder);
  if (!f) return;
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(f, &type, name, 0)) {
    const char *dot = std::strrchr(name, '.');
    // The extension is compared with its dot and with case, so ".js" matches "a.b.js" but not
    // "a.JS".
    if (!dot || std::strcmp(dot, extension) != 0) continue;
    t_symbol *base = gensym(std::string(name, static_cast<size_t>(dot - name)).c_str());
    // Folders arrive in list order, so a file in the lead folder hides one of the same base name
    // in a package, and an earlier package hides a later one.
    if (dictionary_hasentry(d, base)) {
      object_warn(nullptr, "multiple %s files named '%s', only the first one will be used", kind, base->s_name);
      continue;
    }
    auto *record = static_cast<FileRecord *>(sysmem_newptr(sizeof(FileRecord)));
    if (!record) continue;
    *record = {gensym(name), base, folder};
    t_atom a{};
    atom_setobj(&a, record);
    dictionary_appendatom_flags(d, base, &a, 4);
  }
  path_closefolder(f);
}

}  // namespace

namespace zel::packages {

void classInit() {
  State &s = state();
  // resetForTests carries this object over, so one instance serves the whole process.
  if (s.packagesObject) return;
  static t_class *c = [] {
    t_class *k = class_new("packages", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k, reinterpret_cast<method>(getsubpaths), "getsubpaths", atomtype_gimmeback, 0);
    class_register(ps_nobox, k);
    return k;
  }();
  s.packagesObject = static_cast<t_object *>(object_alloc(c));
}

}  // namespace zel::packages

extern "C" {

// The caller owns the list and must chuck it. Null means only that no list could be made; inert
// packages, a null kind or a table not yet built give an empty list.
t_linklist *packages_createsubpathlist(const char *kind, short lead) {
  t_linklist *list = linklist_new();
  if (!list) return nullptr;
  linklist_flags(list, ownflag_reference);
  State &s = state();
  if (!kind || inert() || !s.infos) return list;
  addLead(list, kind, lead);
  // The kind "." stands for the package folder itself.
  const bool self = std::strcmp(kind, ".") == 0;
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(s.infos, &n, &keys);
  for (long i = 0; i < n; ++i) {
    t_dictionary *info = infoOf(keys[i]);
    if (!info || !packages_getenable(keys[i]) || !volOf(info)) continue;
    const short folder = self ? volOf(info) : kindFolder(info, kind);
    if (!folder) continue;
    appendOnce(list, folder);
    // Each query also refreshes the folder maps: a kind folder is recorded with everything below
    // it, a package's root by itself. Lead folders are not recorded here.
    cachePaths(folder, keys[i], !self);
  }
  if (keys) dictionary_freekeys(s.infos, n, keys);
  return list;
}

long packages_getsubpathcontents(const char *kind, const char *extension, short lead, t_linklist **list,
                                 t_dictionary **contents) {
  t_linklist *folders = packages_createsubpathlist(kind, lead);
  t_dictionary *d = dictionary_new();
  const t_atom_long n = folders ? linklist_getsize(folders) : 0;
  // Without an extension no files are gathered, but the folder list is still handed out.
  for (t_atom_long i = 0; i < n && extension && d; ++i)
    addFilesOf(static_cast<short>(reinterpret_cast<t_ptr_int>(linklist_getindex(folders, i))), kind, extension, d);
  if (d) sortByFirstCharacter(d);
  // A result the caller asks for becomes the caller's; one it passes null for is released here.
  if (list)
    *list = folders;
  else if (folders)
    linklist_chuck(folders);
  if (contents)
    *contents = d;
  else if (d)
    object_free(d);
  return 0;
}

const char *const *packages_getsearchpaths(void) { return searchKinds(); }

}  // extern "C"
