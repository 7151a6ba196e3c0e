// A patcher's explicit dependency list, its cached dependency list, the
// writers of both and the patcher's "dependency" message.
#include "zel/host/patcherdependencies.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

#include "patcheredit/jpatcher_editor.h"
#include "patcheredit/jpatchercontroller.h"
#include "zel/collective.h"
#include "zel/fileformat.h"
#include "zel/hashtab.h"
#include "zel/host/symbols.h"
#include "zel/interface.h"
#include "zel/host/method.h"
#include "zel/locatefile.h"
#include "zel/obex.h"
#include "zel/path.h"
#include "zel/path_file.h"
#include "zel/projects.h"

namespace {

using zel::asMethod;

// Packs four characters into one 32-bit code, first character in the top byte: "fold" becomes
// 0x666F6C64. The casts to unsigned char keep a byte above 0x7F from being sign-extended into the
// bytes above it.
constexpr t_fourcc fourcc(const char *t) {
  return (t_fourcc)(((uint32_t)(unsigned char)t[0] << 24) | ((uint32_t)(unsigned char)t[1] << 16) |
                    ((uint32_t)(unsigned char)t[2] << 8) | (uint32_t)(unsigned char)t[3]);
}
constexpr t_fourcc kFolder = fourcc("fold");
constexpr t_fourcc kPlugin = fourcc("iLaX");
constexpr t_fourcc kCollective = fourcc("zl@c");
constexpr t_fourcc kApplication = fourcc("APPL");
constexpr uint32_t kBuildDialogKey = fourcc("cbld");
// Seconds from 1904 (the file layer's dates) to 1970.
constexpr t_ptr_uint kSecondsTo1970 = 2082844800u;

// Both keys name entries in the patcher's object store. The explicit list is what gets saved and
// restored; the cached list is built on demand and can be dropped at any moment without losing
// user data.
t_symbol *listKey() { return ps_pound_dependencies; }
t_symbol *cacheKey() { return ps_pound_dependencylist; }

// The explicit list: {name, type} pairs in an atom array the patcher's
// store owns and frees with it.
t_atomarray *explicitList(t_object *patcher) {
  t_object *o = nullptr;
  if (!patcher || object_obex_lookup(patcher, listKey(), &o) != KERR_NONE) return nullptr;
  return reinterpret_cast<t_atomarray *>(o);
}

// Deleting the store's entry is how a list is discarded here. Later lookups find nothing, so the
// explicit list reads as empty and the cached one is rebuilt when next asked for.
void dropStored(t_object *patcher, t_symbol *key) {
  if (!patcher) return;
  if (t_hashtab *store = object_obex_get(patcher)) hashtab_delete(store, key);
}

// A type without a known name gives ps_ and not null, so callers can append the symbol or read its
// s_name unchecked.
t_symbol *typeSymbol(t_fourcc type) {
  t_symbol *s = nullptr;
  fileformat_filetypetosym(type, &s);
  return s ? s : ps_;
}

// A non-null result switches both saving and restoring: the patcher writes no explicit list of its
// own, and entries read from a file go to the project.
t_object *projectOf(t_object *patcher) { return static_cast<t_object *>(object_attr_getobj(patcher, ps_project)); }

// The class name is checked before the cast, so an array element that holds some other object, or
// none, gives null and can be skipped.
t_dictionary *asDictionary(const t_atom *a) {
  auto *o = static_cast<t_object *>(atom_getobj(a));
  return o && object_classname(o) == ps_dictionary ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

// The project takes entries instead of the patcher: a folder by its path id,
// a file by its name and folder.
void handToProject(t_object *project, t_symbol *name, t_fourcc type) {
  // Path id 0 means that no folder was found; such an entry is dropped without a message, as is a
  // file the search path cannot locate.
  if (type == kFolder) {
    short folder = 0;
    if (path_nameinpath(name->s_name, 0, &folder) == 0 && folder)
      object_method(project, ps_addfolder, (void *)(t_ptr_int)folder);
    return;
  }
  // The search gets a writable copy because it may put the actual file name into the buffer. That
  // is why the project is given gensym(file) and not the symbol that came in.
  char file[MAX_PATH_CHARS];
  std::snprintf(file, sizeof file, "%s", name->s_name);
  short folder = 0;
  t_fourcc found = 0;
  if (locatefile_extended(file, &folder, &found, nullptr, 0) != 0) return;
  object_method(project, ps_add, gensym(file), (void *)(t_ptr_int)folder);
}

// An array of dictionaries the dictionary owns, written even when empty.
void appendArray(t_dictionary *d, const char *key, std::vector<t_atom> &entries) {
  // The dictionaries in the entries are used up by this call whatever happens: the array takes
  // them over through its free-children flag, or they are freed here when no array could be made.
  // Callers must not free them afterwards.
  t_atomarray *a = atomarray_new((long)entries.size(), entries.data());
  if (!a) {
    for (t_atom &e : entries) object_free(atom_getobj(&e));
    return;
  }
  atomarray_flags(a, ATOMARRAY_FLAG_FREECHILDREN);
  dictionary_appendatomarray(d, gensym(key), reinterpret_cast<t_object *>(a));
}

// ---- the cached list

t_object *cachedList(t_object *patcher) {
  t_object *o = nullptr;
  if (!patcher || object_obex_lookup(patcher, cacheKey(), &o) != KERR_NONE) return nullptr;
  return o;
}

// The list is an object reached by messages only, so its size and entries come back as untyped
// return values and are cast here, in one place.
long listSize(t_object *list) { return (long)(t_ptr_int)object_method(list, ps_getsize); }
t_object *listEntry(t_object *list, long i) {
  return static_cast<t_object *>(object_method(list, ps_getindex, (void *)(t_ptr_int)i));
}

// A snapshot of one dependency object's attributes, so that the code below reads each attribute
// once. The name is a borrowed symbol and nothing in the record needs freeing.
struct Record {
  t_symbol *name;
  t_fourcc type;
  long flags;
  short path;
};

Record recordOf(t_object *dep) {
  Record r{};
  r.name = object_attr_getsym(dep, ps_name);
  if (!r.name) r.name = ps_;
  r.type = (t_fourcc)object_attr_getlong(dep, ps_type);
  r.flags = (long)object_attr_getlong(dep, ps_flags);
  r.path = (short)object_attr_getlong(dep, ps_path);
  return r;
}

// Finding the name is not enough: the search must also end in the dependency's own folder. If a
// file of the same name in another folder is found first, this is false and the cache entry gets
// an explicit path.
bool foundByName(const Record &r) {
  char name[MAX_PATH_CHARS];
  std::snprintf(name, sizeof name, "%s", r.name->s_name);
  short folder = 0;
  t_fourcc type = 0;
  return locatefile_extended(name, &folder, &type, nullptr, 0) == 0 && folder == r.path;
}

bool startsWithSupportVolume(const char *text) { return strncasecmp(text, "TRV:/", 5) == 0; }

// One "dependency_cache" element, or null when the entry is left out.
t_dictionary *cacheEntry(t_object *patcher, const Record &r, long filter) {
  // With a filter, plug-ins and files of unknown type are left out unless the user listed them
  // explicitly. The caller adds the plug-ins that boxes really use by itself. The next test drops
  // an entry without a folder even when it is explicit.
  if (filter && !(r.flags & DEPENDENCY_FLAG_EXPLICIT) && (r.type == 0 || r.type == kPlugin)) return nullptr;
  if (r.path == 0) return nullptr;
  t_dictionary *e = dictionary_new();
  if (!e) return nullptr;
  dictionary_appendsym(e, ps_name, r.name);
  char text[MAX_PATH_CHARS] = "";
  // A file the search path finds by its name needs no path.
  if (r.path < 0 && !foundByName(r) && path_topathname(r.path, "", text) == 0 && text[0]) {
    char boot[MAX_PATH_CHARS] = "";
    // When the path cannot be turned into its portable form, the path as it came from the path id
    // is written instead.
    if (path_nameconform(text, boot, PATH_STYLE_ZEL, PATH_TYPE_PORTABLE) != 0)
      std::snprintf(boot, sizeof boot, "%s", text);
    dictionary_appendstring(e, ps_bootpath, boot);
    // The path relative to the patcher is an addition to the boot path. It needs a patcher that
    // has a folder itself, and it is omitted for files on the support volume, whose prefix is
    // compared ignoring case.
    const short own = (short)object_attr_getlong(patcher, ps_vol);
    char relative[MAX_PATH_CHARS] = "";
    if (own && !startsWithSupportVolume(boot) && path_torelativepath(own, text, relative) == 0 && relative[0])
      dictionary_appendstring(e, ps_patcherrelativepath, relative);
  }
  dictionary_appendsym(e, ps_type, typeSymbol(r.type));
  // Flags of 0 give "implicit" 1; either flag alone is enough to leave the key out. A reader
  // therefore has to take a missing key as "not implicit".
  if (!(r.flags & (DEPENDENCY_FLAG_EXPLICIT | DEPENDENCY_FLAG_FROMONLYFOLDER)))
    dictionary_appendlong(e, ps_implicit, 1);
  return e;
}

// The plug-in classes the boxes of the patcher and its subpatchers use,
// by the file name they would have ("<class>.zlo").
struct Externals {
  // A set, so a class used by many boxes, in however many subpatchers, yields one name.
  std::set<std::string> names;
};

t_class *usedClass(t_object *o) {
  t_class *c = object_class(o);
  if (!c) return nullptr;
  // An object standing for a client class counts as that class.
  if (class_attr_get(c, ps_clientclassname)) {
    // The client name is looked up in the "box" name space. If it is empty or no such class is
    // registered, the object counts as its own class.
    t_symbol *client = object_attr_getsym(o, ps_clientclassname);
    if (client && client->s_name[0])
      if (t_class *k = class_findbyname(ps_box, client)) return k;
  }
  return c;
}

// Tells whether a class comes from a separate file that has to be listed. Built-in classes have no
// path, and a class can opt out by setting either of the two properties to "yes".
bool standsAlone(t_class *c) {
  if (class_getpath(c) == 0) return false;  // built in
  t_symbol *yes = ps_yes;
  return class_getproperty(c, ps_trvfactoryexternal) != yes &&
         class_getproperty(c, ps_trvexcludefromcollectives) != yes;
}

// Called for each patcher of the traversal with the shared Externals as its argument. It looks
// only at the boxes directly in that patcher; the traversal supplies the subpatchers.
long visitExternals(t_object *patcher, void *arg) {
  auto *out = static_cast<Externals *>(arg);
  for (t_object *box = jpatcher_get_firstobject(patcher); box; box = jbox_get_nextobject(box)) {
    t_object *o = jbox_get_object(box);
    t_class *c = o ? usedClass(o) : nullptr;
    if (!c || !standsAlone(c)) continue;
    char file[MAX_FILENAME_CHARS];
    std::snprintf(file, sizeof file, "%s.%s", class_nameget(c)->s_name, "zlo");
    out->names.insert(file);
  }
  return 0;
}

// ---- the "dependency" message

void dumpExplicit(t_object *patcher) {
  post("patcher dependencies:");
  for (long i = 0, n = jpatcher_getnumdependencies(patcher); i < n; ++i) {
    t_symbol *name = nullptr;
    t_fourcc type = 0;
    if (jpatcher_getdependencyat(patcher, i, &name, &type) == 0 && name)
      post("  %s (%s)", name->s_name, typeSymbol(type)->s_name);
  }
}

// Goes through the cached list, so this message can create that list, or refresh it when the
// patcher is dirty, before anything is printed.
void dumpAll(t_object *patcher) {
  t_object *list = jpatcher_getdependencylist(patcher);
  if (!list) return;
  const long n = listSize(list);
  post("dependencies: %ld total\n", n);
  for (long i = 0; i < n; ++i) {
    t_object *dep = listEntry(list, i);
    if (!dep) continue;
    const Record r = recordOf(dep);
    post("  name=%s\n", r.name->s_name);
    post("    type=%lld\n", (long long)r.type);
    std::string flags = "    flags=";
    if (r.flags & DEPENDENCY_FLAG_EXPLICIT) flags += "DEPENDENCY_FLAG_EXPLICIT";
    if (r.flags & DEPENDENCY_FLAG_FROMONLYFOLDER) flags += ", DEPENDENCY_FLAG_FROMONLYFOLDER";
    post("%s\n", flags.c_str());
    t_ptr_uint modtime = 0, size = 0;
    dependency_getdatesandsize(dep, &modtime, &size);
    // The file date is unsigned, so subtracting from an earlier or zero date would wrap round to a
    // huge value; those become 0. A date of 2082844860 gives 60, one minute past the start of
    // 1970, which is then printed in local time.
    std::time_t unixTime = modtime > kSecondsTo1970 ? (std::time_t)(modtime - kSecondsTo1970) : 0;
    std::tm t{};
    localtime_r(&unixTime, &t);
    post("    diskfilemodtime=%.4d-%.2d-%.2d %.2d:%.2d:%.2d\n", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
         t.tm_min, t.tm_sec);
    post("    diskfilesize=%ld\n", (long)size);
    long ac = 0;
    t_atom *av = nullptr;
    std::string sources = "    sources=[";
    if (object_attr_getvalueof(dep, ps_sources, &ac, &av) == KERR_NONE) {
      for (long k = 0; k < ac; ++k) {
        t_symbol *s = atom_getsym(av + k);
        sources += s ? s->s_name : "";
        if (k + 1 < ac) sources += ", ";
      }
    }
    // The attribute call allocates the atoms and the caller has to free them, so this stands
    // outside the test of the result.
    if (av) sysmem_freeptr(av);
    post("%s]\n", sources.c_str());
  }
}

// Writes the collective beside the chosen file and puts it in place only
// when it is complete, so a failed build never leaves a broken file there.
void writeCollective(t_object *list, const char *name, short folder) {
  // For the name "song" the work file is ".song.building". It lies in the target's folder, so that
  // putting it in place needs no move between folders. A leftover of the same name is deleted
  // first.
  char temp[MAX_FILENAME_CHARS];
  std::snprintf(temp, sizeof temp, ".%s.building", name);
  path_deletefile(temp, folder);
  t_xpcoll *coll = nullptr;
  if (xpcoll_beginwrite(temp, folder, &coll) != 0 || !coll) return;
  object_method(list, ps_buildcollective, coll, (void *)(t_ptr_int)0);
  xpcoll_endwrite(coll);
  xpcoll_free(coll);
  t_fileinfo info;
  // An existing target is overwritten and the work file is then deleted in either case. Without a
  // target the work file is renamed, and it needs deleting only if that failed, since after a
  // successful rename nothing is left under its name.
  const bool exists = path_fileinfo(name, folder, &info) == 0;
  const short err = exists ? path_overwritefile(temp, folder, name, kCollective)
                           : path_renamefile(temp, folder, name);
  if (exists || err) path_deletefile(temp, folder);
  if (err) object_error(nullptr, "could not write %s", name);
}

// Works on a fresh list and not on the patcher's cached one. That list belongs to this function,
// so it is freed on every path after its creation, including a cancelled dialog.
void build(t_object *patcher) {
  t_object *list = dependencylist_new(patcher);
  if (!list) return;
  char name[MAX_FILENAME_CHARS] = "";
  if (t_symbol *title = jpatcher_get_name(patcher); title && title->s_name[0])
    std::snprintf(name, sizeof name, "%s", title->s_name);
  short folder = 0;
  t_fourcc type = kCollective;
  const t_fourcc types[] = {kCollective, kApplication};
  // These three settings prepare the save dialog and must come before the call that opens it.
  interface_dialog_setkey(kBuildDialogKey);
  interface_saveas_autoextension(true);
  interface_saveas_setselectedtype(kCollective);
  if (interface_saveasdialog_extended(name, &folder, &type, types, 2) == 0 && name[0])
    writeCollective(list, name, folder);
  object_free(list);
}

// Symbols are unique per text, so comparing pointers compares names. One name can be listed with
// several types; the earliest entry is the one found. The result is -1 when there is none.
long firstNamed(t_object *patcher, t_symbol *name) {
  for (long i = 0, n = jpatcher_getnumdependencies(patcher); i < n; ++i) {
    t_symbol *s = nullptr;
    if (jpatcher_getdependencyat(patcher, i, &s, nullptr) == 0 && s == name) return i;
  }
  return -1;
}

// The first atom chooses the action. Words that take an argument are tried only when a second atom
// is there, so "add" alone falls through to the second chain, matches nothing and is ignored.
void dependencyMessage(t_object *patcher, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || atom_gettype(argv) != atomtype_sym) return;
  const std::string word = atom_getsym(argv)->s_name;
  t_object *controller = jpatcher_get_controller(patcher);
  if (argc >= 2) {
    if (word == "add" && atom_gettype(argv + 1) == atomtype_sym) {
      char file[MAX_PATH_CHARS];
      std::snprintf(file, sizeof file, "%s", atom_getsym(argv + 1)->s_name);
      short folder = 0;
      t_fourcc type = 0;
      // A file that cannot be found is still added, with type 0, so a dependency can be listed
      // before its file exists.
      if (locatefile_extended(file, &folder, &type, nullptr, 0) != 0) type = 0;
      jpatchercontroller_adddependency(patcher, atom_getsym(argv + 1), typeSymbol(type));
      return;
    }
    if (word == "addfolder" && atom_gettype(argv + 1) == atomtype_sym) {
      jpatchercontroller_adddependency(patcher, atom_getsym(argv + 1), typeSymbol(kFolder));
      return;
    }
    if (word == "remove" && atom_gettype(argv + 1) == atomtype_sym) {
      jpatchercontroller_removedependencyat(controller, firstNamed(patcher, atom_getsym(argv + 1)));
      return;
    }
    if (word == "removeat") {
      jpatchercontroller_removedependencyat(controller, (long)atom_getlong(argv + 1));
      return;
    }
  }
  if (word == "dump") {
    dumpExplicit(patcher);
  } else if (word == "dumpall") {
    dumpAll(patcher);
  } else if (word == "cleardependencylist") {
    jpatcher_cleardependencylist(patcher);
  } else if (word == "build") {
    build(patcher);
  }
}

}  // namespace

// Each entry takes two atoms, so an array of 6 atoms holds 3 dependencies.
long jpatcher_getnumdependencies(t_object *patcher) {
  t_atomarray *a = explicitList(patcher);
  return a ? static_cast<long>(atomarray_getsize(a) / 2) : 0;
}

// Both outputs are cleared before any test, so they are defined even on failure, and either
// pointer may be null. With 6 atoms, index 2 needs atom 5 and succeeds; index 3 would need atom 7
// and gives -1.
long jpatcher_getdependencyat(t_object *patcher, long index, t_symbol **name, t_fourcc *type) {
  if (name) *name = nullptr;
  if (type) *type = 0;
  t_atomarray *a = explicitList(patcher);
  long n = 0;
  t_atom *av = nullptr;
  if (!a || index < 0 || atomarray_getatoms(a, &n, &av) != KERR_NONE || 2 * index + 1 >= n) return -1;
  if (name) *name = atom_getsym(av + 2 * index);
  if (type) *type = (t_fourcc)atom_getlong(av + 2 * index + 1);
  return 0;
}

long jpatcher_adddependency(t_object *patcher, t_symbol *name, t_fourcc type) {
  if (!patcher || !name) return -1;
  t_atomarray *a = explicitList(patcher);
  long n = 0;
  t_atom *av = nullptr;
  if (a) atomarray_getatoms(a, &n, &av);
  // A new type of 0 matches any stored type, so an untyped entry is refused once the name is
  // listed. The reverse does not hold: after an untyped entry, the same name with a known type is
  // added as a second one.
  for (long i = 0; i + 1 < n; i += 2)
    if (atom_getsym(av + i) == name && (type == 0 || (t_fourcc)atom_getlong(av + i + 1) == type)) return -1;
  // The array is made only when the first entry is accepted. From the store call on it belongs to
  // the patcher, so it must not be freed here.
  if (!a) {
    a = atomarray_new(0, nullptr);
    if (!a) return -1;
    object_obex_store(patcher, listKey(), reinterpret_cast<t_object *>(a));
  }
  t_atom pair[2];
  atom_setsym(pair, name);
  atom_setlong(pair + 1, (t_atom_long)type);
  atomarray_appendatoms(a, 2, pair);
  // Comes after the append so that an open editor reads the list with the new entry in it.
  jpatcher_updatedependencies(patcher);
  return 0;
}

void jpatcher_cleardependencies(t_object *patcher) { dropStored(patcher, listKey()); }

// An empty list leaves no key in the dictionary, and restoring takes a missing key to mean an
// empty list. The two functions have to keep agreeing on this.
t_zel_err jpatcher_savedependencies(t_object *patcher, t_object *dict) {
  auto *d = reinterpret_cast<t_dictionary *>(dict);
  const long n = jpatcher_getnumdependencies(patcher);
  if (!patcher || !d || n == 0 || projectOf(patcher)) return KERR_NONE;
  std::vector<t_atom> entries;
  for (long i = 0; i < n; ++i) {
    t_symbol *name = nullptr;
    t_fourcc type = 0;
    if (jpatcher_getdependencyat(patcher, i, &name, &type) != 0 || !name) continue;
    t_dictionary *e = dictionary_new();
    if (!e) continue;
    dictionary_appendsym(e, ps_name, name);
    dictionary_appendsym(e, ps_type, typeSymbol(type));
    entries.emplace_back();
    atom_setobj(&entries.back(), e);
  }
  appendArray(d, "dependencies", entries);
  return KERR_NONE;
}

// Without readable entries the explicit list is cleared. Otherwise each entry goes either to the
// project or to the patcher, and elements that are not dictionaries or have no name are skipped.
t_zel_err jpatcher_restoredependencies(t_object *patcher, t_object *dict) {
  if (!patcher) return KERR_NONE;
  auto *d = reinterpret_cast<t_dictionary *>(dict);
  long n = 0;
  t_atom *av = nullptr;
  if (!d || !dictionary_hasentry(d, ps_dependencies) || dictionary_getatoms(d, ps_dependencies, &n, &av) != KERR_NONE) {
    jpatcher_cleardependencies(patcher);
    return KERR_NONE;
  }
  t_object *project = projectOf(patcher);
  for (long i = 0; i < n; ++i) {
    t_dictionary *e = asDictionary(av + i);
    if (!e) continue;
    t_symbol *name = nullptr, *typesym = nullptr;
    if (dictionary_getsym(e, ps_name, &name) != KERR_NONE || !name) continue;
    // The type stays 0, meaning unknown, when the entry has no type text.
    t_fourcc type = 0;
    if (dictionary_getsym(e, ps_type, &typesym) == KERR_NONE && typesym && typesym->s_name[0])
      fileformat_symtofiletype(typesym, &type);
    if (project)
      handToProject(project, name, type);
    else
      jpatcher_adddependency(patcher, name, type);
  }
  // Sent once after the loop, so the project updates for the whole batch and not for each entry.
  if (project) object_method(project, ps_update);
  return KERR_NONE;
}

// The result stays the property of the patcher's store: callers must not free it, and it is gone
// after jpatcher_cleardependencylist. A cached list is refreshed only while the patcher is dirty.
// If no list can be made, nothing is stored and the next call tries again.
t_object *jpatcher_getdependencylist(t_object *patcher) {
  if (!patcher) return nullptr;
  if (t_object *list = cachedList(patcher)) {
    if (jpatcher_editor_isdirty(patcher)) object_method(list, ps_refresh);
    return list;
  }
  t_object *list = dependencylist_new(patcher);
  if (list) object_obex_store(patcher, cacheKey(), list);
  return list;
}

void jpatcher_cleardependencylist(t_object *patcher) { dropStored(patcher, cacheKey()); }

// Only a top-level patcher writes the cache; for a subpatcher the dictionary is left untouched.
// Entries are gathered by name first, from the dependency list and then from the boxes, and turned
// into an array at the end.
t_zel_err jpatcher_doappenddependencycachetodictionary(t_object *patcher, t_object *dict, long filter) {
  auto *d = reinterpret_cast<t_dictionary *>(dict);
  if (!patcher || !d || jpatcher_get_parentpatcher(patcher)) return KERR_NONE;
  // Sorted by name; a later entry of a name replaces an earlier one.
  std::map<std::string, t_dictionary *> byName;
  // Takes over the dictionary it is given. On a repeated name the earlier dictionary is freed
  // before its place is reused, so the map holds exactly one owned dictionary per name.
  auto keep = [&byName](const std::string &name, t_dictionary *e) {
    auto [it, added] = byName.emplace(name, e);
    if (!added) {
      object_free(it->second);
      it->second = e;
    }
  };
  if (t_object *list = jpatcher_getdependencylist(patcher)) {
    for (long i = 0, n = listSize(list); i < n; ++i) {
      t_object *dep = listEntry(list, i);
      if (!dep) continue;
      const Record r = recordOf(dep);
      if (t_dictionary *e = cacheEntry(patcher, r, filter)) keep(r.name->s_name, e);
    }
  }
  t_symbol *space = object_attr_getsym(patcher, ps_classnamespace);
  // Plug-ins are gathered only for patchers in the ordinary "box" name space, which a missing or
  // empty attribute also stands for.
  if (!space || space == ps_ || space == ps_box) {
    Externals found;
    jpatcher_traverse_flags(patcher, visitExternals, &found, nullptr, 0);
    // Running after the list lets these entries win: if the list already gave one for "foo.zlo",
    // it is replaced by this plain one with only a name and a type.
    for (const std::string &file : found.names) {
      t_dictionary *e = dictionary_new();
      if (!e) continue;
      dictionary_appendsym(e, ps_name, gensym(file.c_str()));
      dictionary_appendsym(e, ps_type, typeSymbol(kPlugin));
      keep(file, e);
    }
  }
  std::vector<t_atom> entries;
  entries.reserve(byName.size());
  for (auto &[name, e] : byName) {
    entries.emplace_back();
    atom_setobj(&entries.back(), e);
  }
  // The old entry goes first so that writing into the same dictionary again replaces the cache.
  // The new array is then written even when it has no elements.
  dictionary_deleteentry(d, ps_dependency_cache);
  appendArray(d, "dependency_cache", entries);
  return KERR_NONE;
}

// Does nothing when no editor is stored with the patcher, so code that changes the list can call
// it without checking.
void jpatcher_updatedependencies(t_object *patcher) {
  t_object *editor = nullptr;
  if (patcher && object_obex_lookup(patcher, ps_dependencies_editor, &editor) == KERR_NONE && editor)
    object_method(editor, ps_updatedependencies);
}

void jpatcher_register_dependencies(t_class *c) {
  if (!c) return;
  class_addmethod(c, asMethod(dependencyMessage), "dependency", atomtype_gimme, 0);
  class_addmethod(c, asMethod(jpatcher_updatedependencies), "updatedependencies", 0);
  // Registered as "cant", so it can be called from code but not typed as a message; its result is
  // an object pointer.
  class_addmethod(c, asMethod(jpatcher_getdependencylist), "getdependencylist", atomtype_cant, 0);
}
