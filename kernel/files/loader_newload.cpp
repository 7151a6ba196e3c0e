// Objects made by class name: a loaded class, a class whose plug-in loads
// now, a legacy creator of the object-creation object, or a patcher file
// used as an object (an abstraction). A name that gives nothing is reported
// with a hint: the package that provides it, or that it is deprecated.

#include <cstdio>
#include <cstring>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_internal.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/loader_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/external.h"
#include "zel/filekind.h"
#include "zel/jsonreader.h"
#include "zel/linklist.h"
#include "zel/loader.h"
#include "zel/locatefile.h"
#include "zel/nametab.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/path.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"
#include "zel/zelpatcher_interface.h"

namespace {

using zel::files::fourcc;

// A one-shot preset from loader_setpath: the folder and type the next newload uses for its file. A
// path of 0 means no preset, and the file is then searched for.
short g_presetPath = 0;
t_fourcc g_presetType = 0;
// Owned here and freed when replaced or reset. The flag beside it records that a read was tried,
// not that it succeeded, so a missing file is not looked for again at each failed name.
t_dictionary *g_deprecated = nullptr;
bool g_deprecatedRead = false;

void clearPreset() {
  g_presetPath = 0;
  g_presetType = 0;
}

// The class was just found: made without a second look-up by name.
void *makeFromClass(t_class *c, short argc, t_atom *argv) { return zel::object::newTyped(c, argc, argv, 0); }

// The name with everything from its last "." removed.
void stripLastDot(const char *name, char *out, size_t size) {
  // Only the last dot counts: "a.b.c" becomes "a.b", and a name without a dot is kept whole. A
  // name longer than the buffer is truncated.
  std::snprintf(out, size, "%s", name);
  if (char *dot = std::strrchr(out, '.')) *dot = 0;
}

// The package list of the package server: a linklist of package
// dictionaries ("name", and "filelist" -> "externals", an array of names).
bool reportPackage(t_symbol *classname) {
  // The first package listing the name wins and ends the search. The comparison is case-sensitive,
  // unlike the class look-ups below.
  auto *packages = static_cast<t_linklist *>(zelpatcher_packages_getserverpackages());
  if (!packages) return false;
  for (long i = 0, n = (long)linklist_getsize(packages); i < n; ++i) {
    auto *package = static_cast<t_dictionary *>(linklist_getindex(packages, i));
    t_object *files = nullptr;
    t_object *externals = nullptr;
    if (!package || dictionary_getdictionary(package, ps_filelist, &files) != 0 || !files) continue;
    if (dictionary_getatomarray(reinterpret_cast<t_dictionary *>(files), ps_externals, &externals) != 0 ||
        !externals)
      continue;
    long count = 0;
    t_atom *names = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(externals), &count, &names);
    for (long k = 0; k < count; ++k) {
      char stripped[MAX_PATH_CHARS];
      stripLastDot(atom_getsym(&names[k])->s_name, stripped, sizeof stripped);
      if (std::strcmp(stripped, classname->s_name) != 0) continue;
      t_symbol *packageName = nullptr;
      dictionary_getsym(package, ps_name, &packageName);
      bug(str_tr("%s: object is available in the %s package"), classname->s_name,
          packageName ? packageName->s_name : "");
      return true;
    }
  }
  return false;
}

void reportDeprecated(t_symbol *classname) {
  // The table is read at the first name that reaches this point, so loads that succeed never pay
  // for it.
  if (!g_deprecatedRead) loader_initdeprecated();
  t_object *entry = nullptr;
  if (!g_deprecated || dictionary_getdictionary(g_deprecated, classname, &entry) != 0 || !entry) return;
  error(str_tr("%s is no longer supported"), classname->s_name);
  t_symbol *version = nullptr;
  if (dictionary_getsym(reinterpret_cast<t_dictionary *>(entry), ps_version, &version) == 0 && version)
    error("the last version containing %s is %s", classname->s_name, version->s_name);
}

// Returns null so that a caller can report and give up in one statement. The deprecation table is
// consulted only when no package offers the name.
void *noSuchObject(t_symbol *classname) {
  object_error(ps_pound_B->s_thing, "%s: %s", classname->s_name, str_tr("No such object"));
  if (!reportPackage(classname)) reportDeprecated(classname);
  return nullptr;
}

void *newloadInternal(t_symbol *classname, short argc, t_atom *argv, bool patcherClass) {
  if (!classname) return nullptr;
  t_symbol *hashP = ps_pound_P;
  t_object *building = hashP->s_thing;
  // The destructor puts the binding back on every return path, so whatever making the object binds
  // there does not leak into the caller's patcher.
  struct Restore {
    t_symbol *s;
    t_object *was;
    ~Restore() { s->s_thing = was; }
  } restore{hashP, building};

  short found = 0;
  void *made = auxtable_search(&found, classname, argc, argv);
  // Found with a null object means the class exists but made nothing, or memory is low. Either way
  // the search stops without "No such object".
  if (found) return made;
  if (class_load(classname) == 0) {
    // A successful class_load is not taken as proof: if the class still is not found, the search
    // goes on to files.
    made = auxtable_search(&found, classname, argc, argv);
    if (found) return made;
  }

  char file[MAX_PATH_CHARS];
  std::snprintf(file, sizeof file, "%s", classname->s_name);
  const bool listed = nametab_filename(file, classname) != 0;
  if (listed && file[0]) {
    t_object *creator = ps_pound_N->s_thing;
    t_symbol *selector = gensym(file);
    // The creator's answer is final: a null from it is returned without a report.
    if (creator && zgetfn(creator, selector)) return typedmess(creator, selector, argc, argv);
  }
  if (!file[0]) return noSuchObject(classname);

  short path = 0;
  t_fourcc type = g_presetType;
  // With a preset path the search is skipped and the name is used as it stands.
  if (!g_presetPath) {
    t_fourcc types[16];
    short count = 0;
    typelist_make(types, 3, &count);
    if (locatefile_extended(file, &path, &type, types, count) != 0) {
      clearPreset();
      return noSuchObject(classname);
    }
  }
  const t_fourcc kBundle = fourcc("iLaX");
  // For an unlisted name that leads to a bundle, a class already known under the file's name is
  // used before the bundle is loaded.
  if (!listed && type == kBundle) {
    if ((made = auxtable_checkname(file, argc, argv))) return made;
  }
  if (g_presetPath) path = g_presetPath;
  // A preset type wins over the type found by the search, even when no path was preset.
  if (g_presetType) type = g_presetType;
  // Cleared before the file loads, since a patcher file can call newload for its own boxes and
  // they must not inherit the preset.
  clearPreset();
  if (type == kBundle) return extload(file, path, classname, argc, argv);
  t_symbol *kind = nullptr;
  // A text file recognised as a reference file shares the name but is not an object.
  if (type == fourcc("TEXT") && filekind_getname(file, path, &kind) == 0 && kind == ps_reffile)
    return noSuchObject(classname);
  made = intload_type(file, path, type, argc, argv);
  // A null here is reported as a missing object, whereas the result of extload above is returned
  // as it is.
  if (!made) return noSuchObject(classname);
  if (patcherClass && zel::files::loader::hasMethod(made, ps_setclass)) object_method(made, ps_setclass);
  return made;
}

}  // namespace

namespace zel::files::loader {

void resetNewloadForTests() {
  clearPreset();
  if (g_deprecated) freeobject(reinterpret_cast<t_object *>(g_deprecated));
  g_deprecated = nullptr;
  g_deprecatedRead = false;
}

}  // namespace zel::files::loader

extern "C" {

void loader_setpath(t_fourcc type, short path) {
  g_presetType = type;
  g_presetPath = path;
}

void *newload(t_symbol *classname, short argc, t_atom *argv) {
  void *made = newloadInternal(classname, argc, argv, true);
  // Needed for the early returns, such as an already loaded class, which leave the preset
  // untouched.
  clearPreset();
  return made;
}

// Under low memory it claims the name was found and returns null, which makes newloadInternal stop
// instead of loading more.
void *auxtable_search(short *found, t_symbol *classname, short argc, t_atom *argv) {
  if (zel::files::loader::memIsLow()) {
    if (found) *found = 1;
    return nullptr;
  }
  t_class *c = class_getifloaded_casefree(ps_box, classname);
  if (found) *found = c ? 1 : 0;
  return c ? makeFromClass(c, argc, argv) : nullptr;
}

// Null can mean either no such class or a class that made nothing; there is no found flag to tell
// them apart.
void *auxtable_checkname(const char *name, short argc, t_atom *argv) {
  if (!name) return nullptr;
  t_class *c = class_findbyname_casefree(ps_box, gensym(name));
  return c ? makeFromClass(c, argc, argv) : nullptr;
}

// Gives the class's own spelling of a name that may differ in case, or null when there is no such
// class.
t_symbol *auxtable_checksym(t_symbol *name) {
  t_class *c = name ? class_findbyname_casefree(ps_box, name) : nullptr;
  return c ? class_nameget(c) : nullptr;
}

void loader_initdeprecated(void) {
  // Raised before anything can fail, so reportDeprecated does not retry.
  g_deprecatedRead = true;
  char name[MAX_PATH_CHARS] = "zeldeprecated.json";
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) return;
  t_dictionary *doc = nullptr;
  if (dictionary_read(name, path, &doc) != 0 || !doc) return;
  t_object *table = nullptr;
  if (dictionary_getdictionary(doc, ps_deprecated, &table) == 0 && table) {
    // Keep the table and let the rest of the document go.
    dictionary_chuckentry(doc, ps_deprecated);
    // The old table goes only once a new one is in hand; a failed read leaves it in use.
    if (g_deprecated) freeobject(reinterpret_cast<t_object *>(g_deprecated));
    g_deprecated = reinterpret_cast<t_dictionary *>(table);
  }
  freeobject(reinterpret_cast<t_object *>(doc));
}

}  // extern "C"
