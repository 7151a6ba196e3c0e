// The life of the preferences: defaults, the early read, the start-up
// read, the watcher that saves after changes, and the last save. The
// watcher is attached to "zel" and sets one queue element when a saved
// attribute changes, so any number of changes within one main-queue pass
// lead to one write, always on the main thread. The dictionary of the
// start-up read lives until shut-down.

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "app/app_neighbours_internal.h"
#include "app/preferences_internal.h"
#include "app/translation_internal.h"
#include "app/zelobj_internal.h"
#include "zel/jclue.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::app::prefs {
namespace {

using zel::asMethod;

constexpr const char *kFileName = "zelpreferences.zelpref";
// The host edition leaves its settings to the host.
constexpr uint32_t kHostEdition = 0x08;

struct Watcher {
  t_object ob;
  t_qelem *q;
};

t_class *g_watcherClass = nullptr;
Watcher *g_watcher = nullptr;
t_dictionary *g_fileRead = nullptr;

short settingsFolder() {
  short path = 0;
  return preferences_path(nullptr, 1, &path) == 0 ? path : 0;
}

void watcherSave(Watcher *) { preferences_savenow(); }

void *watcherNew() {
  auto *x = static_cast<Watcher *>(object_alloc(g_watcherClass));
  if (!x) return nullptr;
  x->q = qelem_new(x, asMethod(watcherSave));
  if (t_zelobj *app = instance()) object_attach_byptr(x, app);
  return x;
}

void watcherFree(Watcher *x) {
  if (t_zelobj *app = instance()) object_detach_byptr(x, app);
  if (x->q) qelem_free(x->q);
}

void watcherNotify(Watcher *x, t_symbol *, t_symbol *msg, void *, void *data) {
  if (msg != ps_attr_modified || !data) return;
  auto *attr = static_cast<t_object *>(data);
  if (object_attr_get(attr, ps_save) && object_attr_getlong(attr, ps_save)) qelem_set(x->q);
}

void registerWatcher() {
  if (g_watcherClass) return;
  t_class *c = class_new("preferences_watcher", asMethod(watcherNew), asMethod(watcherFree), sizeof(Watcher),
                         nullptr, 0);
  class_addmethod(c, asMethod(watcherNotify), "notify", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_watcherClass = c;
}

void setIfPresent(t_zelobj *x, const char *key, const t_atom &value) {
  t_atom v = value;
  if (object_attr_get(x, gensym(key))) object_attr_setvalueof(x, gensym(key), 1, &v);
}

void freeFileRead() {
  if (g_fileRead) object_free(g_fileRead);
  g_fileRead = nullptr;
}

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

t_dictionary *startupPreferences() { return g_fileRead; }

}  // namespace zel::app::prefs

using namespace zel::app::prefs;

extern "C" {

void preferences_defaults(void) {
  t_zelobj *x = zel::app::instance();
  if (!x) return;
  auto atomOf = [](auto v) {
    t_atom a;
    using V = decltype(v);
    if constexpr (std::is_same_v<V, const char *>)
      atom_setsym(&a, gensym(v));
    else if constexpr (std::is_floating_point_v<V>)
      atom_setfloat(&a, v);
    else
      atom_setlong(&a, v);
    return a;
  };
  object_attr_setlong(x, ps_export_dpi, 72);
  object_attr_setsym(x, ps_videoengine, ps_avf);
  object_attr_setsym(x, ps_gfxengine, ps_glcore);
  object_attr_setsym(x, ps_defaultglcontext, ps_);
  object_attr_setlong(x, ps_wiggletime, 350);
  object_attr_setfloat(x, ps_wheelzoomfactor, 75);
  object_attr_setlong(x, ps_vstscanmode, 0);
  setIfPresent(x, "default_fontname", atomOf("Arial"));
  setIfPresent(x, "default_fontsize", atomOf(12.0));
  setIfPresent(x, "system_fontname", atomOf("Lato Regular"));
  setIfPresent(x, "fallback_fontname", atomOf(""));
  setIfPresent(x, "twobytesourcemode", atomOf("Autodetect"));
}

void preferences_preload(void) {
  translation_initpreferences();
  short path = settingsFolder();
  if (!path) return;
  t_dictionary *read = nullptr;
  if (dictionary_read(kFileName, path, &read) != KERR_NONE || !read) return;
  t_object *sub = nullptr;
  t_atom port;
  if (dictionary_getdictionary(read, ps_preferences, &sub) == KERR_NONE && sub &&
      dictionary_getatom(reinterpret_cast<t_dictionary *>(sub), ps_jwebremotedebuggingport, &port) ==
          KERR_NONE &&
      atom_gettype(&port) == atomtype_long)
    engineDebuggingPort(atom_getlong(&port));
  object_free(read);
}

void preferences_startup(void) {
  // Defined before the file is read, so the saved values come back with
  // their types and the start-up finds "cluewindow_startup".
  jclue_definepreferences();
  t_zelobj *x = zel::app::instance();
  short path = settingsFolder();
  if (!x || !path) return;
  freeFileRead();
  t_dictionary *keyed = nullptr;
  if (preferences_restore(&x->ob, kFileName, ps_preferences, path, &g_fileRead, &keyed) != 0)
    preferences_defaults();
  // Lookups answer from the keyed dictionary; the file dictionary holds it.
  tellClients(PREFERENCES_CLIENT_READ, path);
  registerWatcher();
  if (!g_watcher) g_watcher = static_cast<Watcher *>(object_new(ps_nobox, ps_preferences_watcher));
}

void preferences_savenow(void) {
  t_zelobj *x = zel::app::instance();
  short path = settingsFolder();
  if (!x || !path) return;
  t_handle text = nullptr;
  if (preferences_savetohandle(&x->ob, ps_preferences, &text, 0) == KERR_NONE && text) {
    writeText(text, kFileName, path);
    sysmem_freehandle(text);
  }
  tellClients(PREFERENCES_CLIENT_SAVED, path);
}

void preferences_shutdown(void) {
  if (g_watcher) object_free(g_watcher);
  g_watcher = nullptr;
  if (!(zel_target_flags_get() & kHostEdition)) preferences_savenow();
  freeFileRead();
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
