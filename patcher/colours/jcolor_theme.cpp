// Theme and colour files: a colour file defines every colour (create mode),
// a theme overwrites their values (update mode). Themes are discovered in
// the "themes" folder of "interfaces" and of the packages.

#include <cstring>
#include <string>
#include <vector>

#include "patcher/colours/jcolor_internal.h"
#include "zel/zelcore_interface.h"
#include "zel/atom.h"
#include "zel/dictionary_access.h"
#include "zel/host/symbols.h"
#include "zel/linklist.h"
#include "zel/path.h"
#include "zel/path_folder.h"
#include "zel/sysmem.h"

namespace zel::colours {
namespace {

// Finds the theme files, remembers the name of the current theme and loads theme and colour files
// into the colour table. jcolor_initthemes fills the list behind themes(), which themeNames and
// jcolor_theme_getenumstring read, then loads the default theme and defines the preferences. Both
// loading calls go through loadFile and differ in its create argument.
struct Theme {
  t_symbol *name;
  short path;
  t_symbol *file;
};

std::vector<Theme> &themes() {
  static std::vector<Theme> list;
  return list;
}

t_symbol *g_current = nullptr;

t_zel_err loadFile(const char *filename, short path, long flags, long create) {
  t_dictionary *d = nullptr;
  const t_zel_err err = dictionary_read(filename, path, &d);
  if (err != KERR_NONE) return err;
  if (!d) return KERR_GENERIC;
  bool found = false;
  t_object *colors = nullptr;
  if (dictionary_getatomarray(d, ps_colors, &colors) == KERR_NONE && colors) {
    found = true;
    long n = 0;
    t_atom *a = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(colors), &n, &a);
    // An entry that is not a dictionary is passed over and the rest of the file still counts.
    for (long i = 0; i < n; ++i)
      if (atomisdictionary(a + i)) jcolor_fromdictionary(static_cast<t_dictionary *>(atom_getobj(a + i)), create);
  }
  if (flags & 2) {
    t_object *defaults = nullptr;
    found = dictionary_getdictionary(d, ps_styledefaults, &defaults) == KERR_NONE && defaults;
    if (found) style_defaultcolors_fromdictionary(reinterpret_cast<t_dictionary *>(defaults));
  }
  freeobject(reinterpret_cast<t_object *>(d));
  return found ? KERR_NONE : KERR_GENERIC;
}

void scanThemes(short interfaces) {
  short folder = 0;
  if (!interfaces || path_getpath(interfaces, "themes", &folder) != 0 || !folder) return;
  t_folderstate *state = path_openfolder(folder);
  if (!state) return;
  char name[MAX_FILENAME_CHARS];
  while (path_foldernextfile(state, nullptr, name, 0)) {
    if (!std::strstr(name, ".zeltheme")) continue;
    std::string base = name;
    // Cuts at the last dot, so "dark.blue.zeltheme" gives the name "dark.blue". The test above
    // ensures there is a dot to find.
    base = base.substr(0, base.rfind('.'));
    themes().push_back({gensym(base.c_str()), folder, gensym(name)});
  }
  path_closefolder(state);
}

}  // namespace

std::vector<t_symbol *> themeNames() {
  std::vector<t_symbol *> names;
  for (const Theme &t : themes()) names.push_back(t.name);
  return names;
}

}  // namespace zel::colours

using namespace zel::colours;

extern "C" {

t_zel_err jcolor_loadtheme(const char *filename, short path, long flags) { return loadFile(filename, path, flags, 0); }

t_zel_err jcolor_interface_fromfile(const char *filename, short path) { return loadFile(filename, path, 2, 1); }

void jcolor_initthemes(short interfaces) {
  themecolor_initclass();
  // Without this, a second call would list the themes twice.
  themes().clear();
  scanThemes(interfaces);
  // The list elements are folder ids stored as pointer values, so they are cast to short and not
  // dereferenced.
  if (t_linklist *packages = reinterpret_cast<t_linklist *>(zelcore_packages_createsubpathlist("interfaces", 0))) {
    for (long i = 0; i < linklist_getsize(packages); ++i)
      scanThemes(static_cast<short>(reinterpret_cast<t_ptr_int>(linklist_getindex(packages, i))));
    freeobject(reinterpret_cast<t_object *>(packages));
  }
  // Set before the preferences are defined, so that a theme name their setter stores is not
  // overwritten here.
  g_current = ps_default;
  short folder = 0;
  if (interfaces && path_getpath(interfaces, "themes", &folder) == 0 && folder)
    jcolor_loadtheme("default.zeltheme", folder, 2);
  // Comes last because the preference offers the names that the scans above collected.
  jcolor_theme_initpreferences();
}

void jcolor_theme_getenumstring(char **out) {
  if (!out) return;
  *out = nullptr;
  if (themes().empty()) return;
  // The names are joined with single spaces: "default" and "dark" give "default dark", 12
  // characters in a block of 13 bytes. The block passes to the caller, as nothing here keeps it.
  std::string joined;
  for (const Theme &t : themes()) joined += (joined.empty() ? "" : " ") + std::string(t.name->s_name);
  *out = static_cast<char *>(sysmem_newptr((t_ptr_size)joined.size() + 1));
  if (*out) std::memcpy(*out, joined.c_str(), joined.size() + 1);
}

// Falls back to ps_default, so the answer is usable before jcolor_initthemes has run.
t_symbol *jcolor_gettheme(void) { return g_current ? g_current : ps_default; }

// Records the name only; null leaves the current one in place.
void jcolor_settheme(t_symbol *name) {
  if (name) g_current = name;
}

}  // extern "C"
