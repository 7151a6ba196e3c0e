// The application's steps of the preferences' life: the early read of the
// one setting the browser engine needs before anything starts, and the
// start-up read, after the patcher library's declarations (so their saved
// values come back with their types). The store (preferences/) keeps
// the rest. Also the template names the "default_template" preference
// offers, found in the application's template folders.

#include <algorithm>
#include <string>
#include <vector>

#include "app/app_neighbours_internal.h"
#include "app/preferences_internal.h"
#include "app/translation_internal.h"
#include "zel/jclue.h"
#include "zel/host/preferences.h"
#include "zel/host/symbols.h"

namespace {

void appendTemplates(short folder, const std::vector<t_fourcc> &types, std::vector<std::string> &names) {
  t_folderstate *state = path_openfolder(folder);
  if (!state) return;
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(state, &type, name, 0)) {
    if (std::find(types.begin(), types.end(), type) == types.end()) continue;
    cpost("appending file %s\n", name);
    std::string base = name;
    size_t dot = base.rfind('.');
    names.push_back(dot == std::string::npos ? base : base.substr(0, dot));
  }
  path_closefolder(state);
}

}  // namespace

extern "C" {

void preferences_preload(void) {
  translation_initpreferences();
  t_dictionary *read = nullptr;
  if (preferences_readdictionary(zel::prefs::kFileName, &read) != KERR_NONE || !read) return;
  t_object *sub = nullptr;
  t_atom port;
  if (dictionary_getdictionary(read, ps_preferences, &sub) == KERR_NONE && sub &&
      dictionary_getatom(reinterpret_cast<t_dictionary *>(sub), ps_jwebremotedebuggingport, &port) ==
          KERR_NONE &&
      atom_gettype(&port) == atomtype_long)
    zel::app::prefs::engineDebuggingPort(atom_getlong(&port));
  object_free(read);
}

void preferences_startup(void) {
  // Defined before the file is read, so the saved values come back with
  // their types and the start-up finds "cluewindow_startup".
  jclue_definepreferences();
  zel::prefs::readAtStartup();
}

void templates_getfilenames(long *count, t_symbol ***names) {
  if (count) *count = 0;
  if (names) *names = nullptr;
  if (!count || !names) return;
  std::vector<std::string> found;
  t_fourcc kinds[16] = {};
  short kindCount = 0;
  typelist_make(kinds, 1, &kindCount);
  const std::vector<t_fourcc> types(kinds, kinds + std::min<short>(kindCount, 16));
  for (short folder : zel::app::neighbours::templateFolders()) appendTemplates(folder, types, found);
  if (found.empty()) return;
  std::sort(found.begin(), found.end());
  auto *out = static_cast<t_symbol **>(sysmem_newptr((long)((found.size() + 1) * sizeof(t_symbol *))));
  if (!out) return;
  out[0] = gensym(str_tr("<none>"));
  for (size_t i = 0; i < found.size(); ++i) out[i + 1] = gensym(found[i].c_str());
  *names = out;
  *count = (long)found.size() + 1;
}

}  // extern "C"
