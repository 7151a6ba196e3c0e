// The package table: the roots scanned in order (factory, application,
// install folder), each package's "package-info.json" checked against this
// platform, one entry per name (the lowest domain wins, a later copy of the
// same domain replaces an earlier one, the user's chosen domain wins), the
// table sorted by name without case at the end of every build.

#include <sys/utsname.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "content/packages/packages_internal.h"
#include "content/packages/packagetable_testing.h"
#include "zel/host/patcher_neighbours.h"
#include "zel/host/files.h"
#include "zel/host/symbols.h"
#include "zel/semver.h"

namespace zel::packages {

namespace {

// Every build seeds these names before scanning, so they are in the table even without a folder.
// The match is exact, but scanFolder first adopts the table's spelling, so a folder "zel" ends up
// as "Zel".
constexpr const char *kCoreNames[] = {"Zel", "Tov", "Ruvex", "Zel for Trelo", "Kel"};
constexpr const char *kInfoFile = "package-info.json";
// Key looked up in the descriptor's "os" section.
constexpr const char *kPlatform = "linux";

std::string lower(const char *s) {
  std::string out = s ? s : "";
  for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool isCoreName(t_symbol *name) {
  for (const char *core : kCoreNames)
    if (name && std::strcmp(name->s_name, core) == 0) return true;
  return false;
}

// Both the factory and the application root give kCore to core names and kFactory to the rest.
// Root 0, which addTranslationOnly passes, gives kOther.
long domainOf(t_symbol *name, short root) {
  State &s = state();
  if (root && (root == s.factoryRoot || root == s.appRoot)) return isCoreName(name) ? kCore : kFactory;
  if (root && root == s.installRoot) return kInstalled;
  return kOther;
}

t_symbol *keyIgnoringCase(t_symbol *name) {
  t_dictionary *table = state().infos;
  if (!table || !name) return nullptr;
  // An exact match wins over one that differs in case; among several of the latter the first in
  // table order is taken.
  if (dictionary_hasentry(table, name)) return name;
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(table, &n, &keys);
  t_symbol *found = nullptr;
  const std::string want = lower(name->s_name);
  for (long i = 0; i < n && !found; ++i)
    if (lower(keys[i]->s_name) == want) found = keys[i];
  if (keys) dictionary_freekeys(table, n, keys);
  return found;
}

// The running kernel's release, read as major.minor.patch.
t_semver systemVersion() {
  t_semver v{};
  utsname u{};
  // If uname fails the version stays zero, and verifyVersions then refuses a package whose minimum
  // has a major number above 0.
  if (uname(&u) != 0) return v;
  std::string core;
  // Stops at the first character that is neither digit nor dot: "6.8.0-45-generic" becomes
  // "6.8.0".
  for (const char *p = u.release; *p && (std::isdigit(static_cast<unsigned char>(*p)) || *p == '.'); ++p)
    core += *p;
  int dots = 0;
  std::string three;
  for (char c : core) {
    if (c == '.' && ++dots == 3) break;
    three += c;
  }
  semver_parse_version(three.c_str(), &v);
  return v;
}

bool hasSymbol(t_dictionary *d, t_symbol *key, t_symbol *want) {
  long n = 0;
  t_atom *atoms = nullptr;
  if (dictionary_getatoms(d, key, &n, &atoms) != KERR_NONE) return false;
  for (long i = 0; i < n; ++i)
    if (atom_getsym(atoms + i) == want) return true;
  return false;
}

// A descriptor without an "os" section runs anywhere; one that has the section must name this
// platform in it.
bool verifyVersions(t_symbol *name, t_dictionary *info) {
  t_object *os = nullptr;
  if (dictionary_getdictionary(info, ps_os, &os) != KERR_NONE || !os) return true;
  t_object *platform = nullptr;
  auto *osd = reinterpret_cast<t_dictionary *>(os);
  if (dictionary_getdictionary(osd, gensym(kPlatform), &platform) != KERR_NONE || !platform) {
    object_warn(nullptr, "Could not load package '%s', unsupported platform '%s'.", name->s_name, kPlatform);
    return false;
  }
  auto *pd = reinterpret_cast<t_dictionary *>(platform);
  t_atom minimum{};
  if (dictionary_getatom(pd, ps_min_version, &minimum) == KERR_NONE) {
    const char *text = atom_getsym(&minimum)->s_name;
    char number[64];
    // The minimum may be written as a number: 6.5 is turned into the text "6.5" and parsed like a
    // string.
    if (minimum.a_type != atomtype_sym) {
      std::snprintf(number, sizeof number, "%g", atom_getfloat(&minimum));
      text = number;
    }
    t_semver want{};
    // "none", text that does not parse and a major of 0 all mean no minimum. On a 6.8.0 kernel a
    // minimum of "6.10" is refused and "6.5" is accepted.
    if (std::strcmp(text, "none") != 0 && semver_parse(text, &want) == 0 && want.major != 0 &&
        semver_compare(want, systemVersion()) > 0) {
      semver_free(&want);
      object_warn(nullptr, "Could not load package '%s', OS version unsupported.", name->s_name);
      return false;
    }
    semver_free(&want);
  }
  // The architecture is checked only when the key is there; one matching entry in its list is
  // enough.
  if (dictionary_hasentry(pd, ps_platform) && !hasSymbol(pd, ps_platform, ps_x64)) {
    object_warn(nullptr, "Could not load package '%s', %s architecture unsupported.", name->s_name, "64-bit");
    return false;
  }
  return true;
}

// The caller owns the result; null stands for a descriptor that is missing or cannot be read.
t_dictionary *readInfo(short folder) {
  t_dictionary *d = nullptr;
  if (dictionary_read(kInfoFile, folder, &d) != KERR_NONE) return nullptr;
  return d;
}

long longOf(t_dictionary *d, const char *key, long def = 0) {
  t_atom_long v = def;
  dictionary_getdeflong(d, gensym(key), &v, def);
  return (long)v;
}

const char *versionOf(t_dictionary *d) {
  const char *text = nullptr;
  if (!d || dictionary_getstring(d, ps_version, &text) != KERR_NONE) return nullptr;
  // An empty version counts as none, which factoryCopyNewer and packages_cloneinfo rely on.
  return text && *text ? text : nullptr;
}

// The factory copy is newer than the new info.
bool factoryCopyNewer(t_symbol *name, t_dictionary *info) {
  State &s = state();
  if (s.factoryRoot == kNoRoot) return false;
  const short folder = subfolder(s.factoryRoot, name->s_name);
  t_dictionary *factory = folder ? readInfo(folder) : nullptr;
  if (!factory) return false;
  const char *theirs = versionOf(factory), *ours = versionOf(info);
  bool newer = false;
  // A version beats no version. With both present, factory "1.2.0" against "1.1.9" is newer; equal
  // versions, or one that does not parse, are not.
  if (theirs && !ours) {
    newer = true;
  } else if (theirs && ours) {
    t_semver a{}, b{};
    if (semver_parse(theirs, &a) == 0 && semver_parse(ours, &b) == 0) newer = semver_compare(b, a) < 0;
    semver_free(&a);
    semver_free(&b);
  }
  // Freed only after the comparison, because theirs was read from this dictionary.
  object_free(factory);
  return newer;
}

void stamp(t_symbol *name, t_dictionary *info, long d) {
  // Packages of the factory and application roots are marked 1; others keep what their descriptor
  // says, or 0.
  dictionary_appendlong(info, ps_trvinstall, d == kCore || d == kFactory ? 1 : longOf(info, "trvinstall"));
  dictionary_appendlong(info, ps_domain, d);
  dictionary_appendlong(info, ps_removable, d == kInstalled ? 1 : 0);
  // A snapshot taken at build time; packages_createsubpathlist asks packages_getenable again
  // instead of reading it.
  dictionary_appendlong(info, ps_enable, packages_getenable(name));
  dictionary_appendsym(info, ps_type, ps_package);
}

// Takes over info: it either enters the table or is freed here, so callers must not touch it
// afterwards.
void appendInfo(t_symbol *name, t_dictionary *info, short root) {
  t_dictionary *table = state().infos;
  const long d = domainOf(name, root);
  stamp(name, info, d);
  const long chosen = packages_getactivedomain(name);
  t_dictionary *existing = infoOf(name);
  if (!existing) {
    dictionary_appendlong(info, ps_domains, d);
    dictionary_appenddictionary(table, name, reinterpret_cast<t_object *>(info));
    return;
  }
  // The mask gathers each domain in which the name was found, whichever copy wins: a factory copy
  // (32) and an installed one (4) give 36.
  const long domains = longOf(existing, "domains") | d;
  const long e = longOf(existing, "domain", 0);
  // The existing entry stays when the factory has a newer version than a copy from elsewhere, or
  // when its domain is lower and the new one is not the chosen one. A core entry (1) outlasts an
  // installed copy (4) unless 4 is chosen, while an installed copy replaces a factory entry (32)
  // because 32 < 4 is false. Equal domains fall through to replacement.
  const bool keep = (d != kCore && d != kFactory && factoryCopyNewer(name, info)) ||
                    (dictionary_hasentry(existing, ps_domain) && d != chosen && e < d);
  if (keep) {
    dictionary_appendlong(existing, ps_domains, domains);
    object_free(info);
    return;
  }
  // The merged mask was computed beforehand because existing must not be used once its entry is
  // deleted below.
  dictionary_appendlong(info, ps_domains, domains);
  dictionary_deleteentry(table, name);
  dictionary_appenddictionary(table, name, reinterpret_cast<t_object *>(info));
}

void addLocation(t_dictionary *info, short folder, const char *pathKey, const char *volKey) {
  char text[MAX_PATH_CHARS];
  if (path_topathname(folder, "", text) == 0) dictionary_appendstring(info, gensym(pathKey), text);
  // The folder id is stored even when no path text could be made; volOf and the lookups built on
  // it need only the id.
  dictionary_appendlong(info, gensym(volKey), folder);
}

// The name a package goes by: its descriptor's, when usable.
t_symbol *packageName(t_dictionary *info, const char *folderName) {
  const char *given = nullptr;
  if (!info || dictionary_getstring(info, ps_name, &given) != KERR_NONE || !given) return gensym(folderName);
  if (!plainFolderName(given)) {
    cpost("packages: package name (%s) cannot name a folder, using folder name (%s)\n", given, folderName);
    // The descriptor is corrected as well, so sortName sees the same name as the table key.
    dictionary_appendsym(info, ps_name, gensym(folderName));
    return gensym(folderName);
  }
  // A difference in case alone passes without a message, and the descriptor's spelling is used.
  if (lower(given) != lower(folderName))
    cpost("packages: package name (%s) is different from folder name (%s)\n", given, folderName);
  return gensym(given);
}

void scanFolder(short root, short folder, const char *folderName) {
  t_dictionary *info = readInfo(folder);
  t_symbol *name = packageName(info, folderName);
  if (info) {
    t_dictionary *same = infoOf(name);
    if (same && longOf(same, "domain") == domainOf(name, root))
      cpost("packages: package of the same name (%s) is already installed\n", name->s_name);
  }
  // Adopting the spelling already in the table keeps "Foo" and "foo" from becoming two entries.
  if (t_symbol *key = keyIgnoringCase(name)) name = key;
  t_object *translated = nullptr;
  State &s = state();
  if (s.translations && dictionary_getdictionary(s.translations, name, &translated) == KERR_NONE && translated) {
    if (info) object_free(info);
    // A clone is needed because translations outlives each build, while appendInfo or a failed
    // check may free what it is given. The clone keeps the translation's own "path" and "vol"; the
    // scanned folder is added as its base.
    info = dictionary_clone(reinterpret_cast<t_dictionary *>(translated));
    addLocation(info, folder, "basepath", "basevol");
  } else {
    if (!info) {
      t_object *old = nullptr;
      if (dictionary_getdictionary(s.infos, name, &old) == KERR_NONE && old) {
        // A folder without a descriptor takes over the entry already made for its name, such as a
        // seeded core one. It is chucked rather than deleted so the dictionary survives, and it
        // must leave the table, or appendInfo would meet it as both the existing and the new info.
        dictionary_chuckentry(s.infos, name);
        info = reinterpret_cast<t_dictionary *>(old);
      } else {
        info = dictionary_new();
        dictionary_appendsym(info, ps_name, name);
      }
    }
    addLocation(info, folder, "path", "vol");
  }
  if (verifyVersions(name, info))
    appendInfo(name, info, root);
  else
    object_free(info);
}

void scanRoot(short root) {
  t_folderstate *f = path_openfolder(root);
  if (!f) return;
  std::vector<std::pair<std::string, short>> found;
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(f, &type, name, 0)) {
    short sub = 0;
    if (type == zel::files::fourcc("fold") && path_getpath(root, name, &sub) == 0 && sub)
      found.emplace_back(name, sub);
  }
  // The listing is finished and closed before any package is read, so scanFolder never runs with
  // the root still open.
  path_closefolder(f);
  for (const auto &[n, sub] : found) scanFolder(root, sub, n.c_str());
}

void addTranslationOnly() {
  State &s = state();
  if (!s.translations) return;
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(s.translations, &n, &keys);
  for (long i = 0; i < n; ++i) {
    t_object *t = nullptr;
    // Only translations whose package was not found in the roots get here, which is why this runs
    // after the scan. They enter under kOther, with the translation's folder as their own.
    if (infoOf(keys[i]) || dictionary_getdictionary(s.translations, keys[i], &t) != KERR_NONE || !t) continue;
    appendInfo(keys[i], dictionary_clone(reinterpret_cast<t_dictionary *>(t)), 0);
  }
  if (keys) dictionary_freekeys(s.translations, n, keys);
}

std::string sortName(t_dictionary *info) {
  const char *n = nullptr;
  if (!info || dictionary_getstring(info, ps_name, &n) != KERR_NONE || !n) return "";
  return lower(n);
}

// Re-appends every entry in name order; an entry without a name first.
void sortTable() {
  t_dictionary *table = state().infos;
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(table, &n, &keys);
  std::vector<std::pair<std::string, t_symbol *>> order;
  // The order is worked out in full before the table is touched. It matters beyond display:
  // packages_createsubpathlist walks the table, so this order decides which package's folders come
  // first within a kind.
  for (long i = 0; i < n; ++i) order.emplace_back(sortName(infoOf(keys[i])), keys[i]);
  if (keys) dictionary_freekeys(table, n, keys);
  std::stable_sort(order.begin(), order.end(), [](auto &a, auto &b) { return a.first < b.first; });
  for (auto &[ignored, key] : order) {
    t_object *info = nullptr;
    dictionary_getdictionary(table, key, &info);
    // Chucked, not deleted, since the same info goes straight back in.
    dictionary_chuckentry(table, key);
    dictionary_appenddictionary(table, key, info);
  }
}

}  // namespace

bool plainFolderName(const char *name) {
  if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  // Both slash directions are refused, and the length must leave room for the closing null in a
  // MAX_FILENAME_CHARS buffer.
  return std::strpbrk(name, "/\\") == nullptr && std::strlen(name) < MAX_FILENAME_CHARS;
}

State &state() {
  static State s;
  return s;
}

bool inert() {
  const State &s = state();
  return zel::patcher::neighbours::safemode() || s.postponed || s.unitTestMode;
}

// The table keeps ownership; the pointer is good only until the entry is replaced or the next
// build frees the old table.
t_dictionary *infoOf(t_symbol *name) {
  t_object *info = nullptr;
  if (!state().infos || !name || dictionary_getdictionary(state().infos, name, &info) != KERR_NONE) return nullptr;
  return reinterpret_cast<t_dictionary *>(info);
}

// 0 also covers an entry with no folder, such as a seeded core name, and callers skip it on that
// account.
short volOf(t_dictionary *info) { return info ? static_cast<short>(longOf(info, "vol")) : 0; }

short subfolder(short folder, const char *name) {
  short sub = 0;
  // Folder 0 and kNoRoot both answer 0, so lookups can be chained and unresolved roots passed in
  // without a check.
  return folder && folder != kNoRoot && name && path_getpath(folder, name, &sub) == 0 ? sub : 0;
}

void initPaths() {
  State &s = state();
  // The inert test comes before the flag is set, so a call made while start-up is postponed does
  // not use up the one resolution.
  if (s.rootsInitialised || inert()) return;
  s.rootsInitialised = true;
  classInit();
  auto resolve = [](const char *text) -> short {
    short id = 0;
    char name[MAX_PATH_CHARS] = "";
    // A leftover file name means the text did not resolve to a folder alone, and counts as no
    // root.
    return path_frompathname(text, &id, name) == 0 && !name[0] ? id : kNoRoot;
  };
  s.factoryRoot = resolve("TRV:/packages/");
  s.appRoot = resolve("./packages/");
  const short user = path_userzelfolder();
  s.installRoot = user ? subfolder(user, "Packages") : 0;
  if (!s.installRoot) s.installRoot = kNoRoot;
  // Two roots can resolve to the same folder; listing it once keeps its packages from being
  // scanned twice.
  for (short r : {s.factoryRoot, s.appRoot, s.installRoot})
    if (r != kNoRoot && std::find(s.roots.begin(), s.roots.end(), r) == s.roots.end()) s.roots.push_back(r);
  if (!s.watcher) makeWatcher();
}

short makeInstallRoot() {
  State &s = state();
  if (s.installRoot != kNoRoot) return s.installRoot;
  const short user = zel::files::path_makeuserzelfolder();
  short made = 0;
  // On failure installRoot stays kNoRoot, so a later call tries again.
  if (!user || path_createfolder(user, "Packages", &made) != 0 || !made) return 0;
  s.installRoot = made;
  // Appended last, which keeps the scan order of factory, application, install.
  if (std::find(s.roots.begin(), s.roots.end(), made) == s.roots.end()) s.roots.push_back(made);
  return made;
}

void setRootsForTests(short factory, short application, short install) {
  State &s = state();
  s.factoryRoot = factory ? factory : kNoRoot;
  s.appRoot = application ? application : kNoRoot;
  s.installRoot = install ? install : kNoRoot;
  s.roots.clear();
  for (short r : {s.factoryRoot, s.appRoot, s.installRoot})
    if (r != kNoRoot) s.roots.push_back(r);
  // Keeps a later initPaths from replacing these roots with the real ones.
  s.rootsInitialised = true;
  classInit();
  if (!s.watcher) makeWatcher();
}

void setUnitTestMode(bool on) { state().unitTestMode = on; }

void resetForTests() {
  State &s = state();
  waitForBackups();
  freeWatcher();
  resetExtrasForTests();
  // State has no destructor that releases these, so they must be freed before the assignment below
  // overwrites the pointers.
  if (s.infos) object_free(s.infos);
  if (s.prefs) object_free(s.prefs);
  if (s.translations) object_free(s.translations);
  if (s.extrasFolders) linklist_chuck(s.extrasFolders);
  t_object *object = s.packagesObject;
  s = State();
  s.packagesObject = object;
  ps_hashpackages_registerquoxtargets->s_thing = nullptr;
}

void buildTable() {
  State &s = state();
  t_dictionary *old = s.infos;
  // The new table has to be in place before the first append, because appendInfo and infoOf reach
  // it through the state.
  s.infos = dictionary_new();
  for (const char *core : kCoreNames) {
    t_dictionary *info = dictionary_new();
    dictionary_appendsym(info, ps_name, gensym(core));
    dictionary_appendlong(info, ps_extensible, 1);
    // Without a factory root the application root stands in. If both are missing, kNoRoot is
    // passed and still equals factoryRoot, so domainOf answers kCore.
    appendInfo(gensym(core), info, s.factoryRoot == kNoRoot ? s.appRoot : s.factoryRoot);
  }
  for (short root : s.roots) scanRoot(root);
  addTranslationOnly();
  // A removed name is taken out again at every build, even if its folder is still found by the
  // scan.
  for (t_symbol *name : s.removed) dictionary_deleteentry(s.infos, name);
  if (old) object_free(old);
  sortTable();
}

}  // namespace zel::packages

using namespace zel::packages;

extern "C" {

void packages_path_build(void) {
  if (inert()) return;
  initPaths();
  buildTable();
  State &s = state();
  // The maps are emptied first because buildSearchPaths refills them through
  // packages_createsubpathlist; folders of packages that are gone would otherwise keep their
  // owner.
  s.folderOwner.clear();
  s.folders.clear();
  s.logicalNames.clear();
  buildSearchPaths();
  s.logicalNames.clear();
  ++s.rebuilds;
}

long packages_suspend_startup(void) {
  // Postponing is possible only before packages_startup has run past its inert check.
  if (state().started) return -1;
  state().postponed = true;
  return 0;
}

void packages_resume_startup(void) {
  // Must come first, or both calls below would return at once as inert. Start-up then precedes the
  // build so that the scan sees the result of the deferred operations.
  state().postponed = false;
  packages_startup();
  packages_path_build();
}

t_symbol *packages_verifypackagename(t_symbol *name) {
  t_symbol *key = keyIgnoringCase(name);
  // An unknown name gives ps_, not null.
  return key ? key : ps_;
}

short packages_getpackagepath(const char *name) {
  if (!name) return 0;
  // Needs the exact spelling of the table key; a name without a folder in the table is looked up
  // among the project's packages.
  if (short vol = volOf(infoOf(gensym(name)))) return vol;
  return interface_project_getpackagepath(name);
}

short packages_getpackagepath_caseinsensitive(const char *name) {
  if (!name) return 0;
  if (short vol = volOf(infoOf(keyIgnoringCase(gensym(name))))) return vol;
  return interface_project_getpackagepath(name);
}

t_dictionary *packages_cloneinfo(long flags) {
  t_dictionary *table = state().infos;
  if (!table) return dictionary_new();
  // The caller owns the result in each case: the full table copied when flags is 0, otherwise a
  // dictionary of name to version.
  if (!flags) return dictionary_clone(table);
  t_dictionary *out = dictionary_new();
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(table, &n, &keys);
  for (long i = 0; i < n; ++i) {
    t_dictionary *info = infoOf(keys[i]);
    const char *version = versionOf(info);
    // Leaves out shipped packages without a version, such as a seeded core entry. An installed
    // package without one is still listed, with an empty version.
    if (!version && longOf(info, "trvinstall") == 1 && longOf(info, "removable") == 0) continue;
    dictionary_appendsym(out, keys[i], gensym(version ? version : ""));
  }
  if (keys) dictionary_freekeys(table, n, keys);
  return out;
}

long packages_hasupdates(void) { return state().updateCount != 0; }
void *packages_getserverpackages(void) { return nullptr; }
void packages_handlesupportfolder(short) {}

void packages_settranslation(t_symbol *name, short folder) {
  State &s = state();
  // The first translation stays for the rest of the run. A call whose folder has no "packages"
  // sub-folder sets nothing, so a later call can still succeed.
  if (s.translations) return;
  const short packagesFolder = subfolder(folder, "packages");
  if (!packagesFolder) return;
  s.translationName = name;
  s.translationFolder = packagesFolder;
  s.translations = dictionary_new();
  t_folderstate *f = path_openfolder(packagesFolder);
  if (!f) return;
  char entry[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(f, &type, entry, 0)) {
    const short sub = type == zel::files::fourcc("fold") ? subfolder(packagesFolder, entry) : 0;
    if (!sub) continue;
    t_dictionary *info = readInfo(sub);
    if (!info) {
      info = dictionary_new();
      dictionary_appendsym(info, ps_name, gensym(entry));
    }
    addLocation(info, sub, "path", "vol");
    // Keyed by the folder's name, not the descriptor's. scanFolder looks translations up by
    // package name, so the folder must be named after the package it translates.
    dictionary_appenddictionary(s.translations, gensym(entry), reinterpret_cast<t_object *>(info));
  }
  path_closefolder(f);
}

}  // extern "C"
