// The life of the preferences: defaults, the start-up read, the watcher
// that saves after changes, and the last save. The watcher is attached to
// the owner ("zel") and sets one queue element when a saved attribute
// changes, so any number of changes within one main-queue pass lead to one
// write, always on the main thread. The dictionary of the start-up read
// lives until shut-down.

#include <type_traits>

#include "preferences/preferences_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::prefs {
namespace {

using zel::asMethod;

// The host edition leaves its settings to the host.
constexpr uint32_t kHostEdition = 0x08;

struct Watcher {
  t_object ob;
  t_qelem *q;
};

t_class *g_watcherClass = nullptr;
Watcher *g_watcher = nullptr;
t_dictionary *g_fileRead = nullptr;

void watcherSave(Watcher *) { preferences_savenow(); }

void *watcherNew() {
  auto *x = static_cast<Watcher *>(object_alloc(g_watcherClass));
  if (!x) return nullptr;
  x->q = qelem_new(x, asMethod(watcherSave));
  if (t_object *app = owner()) object_attach_byptr(x, app);
  return x;
}

void watcherFree(Watcher *x) {
  if (t_object *app = owner()) object_detach_byptr(x, app);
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

void setIfPresent(t_object *x, const char *key, const t_atom &value) {
  t_atom v = value;
  if (object_attr_get(x, gensym(key))) object_attr_setvalueof(x, gensym(key), 1, &v);
}

void freeFileRead() {
  if (g_fileRead) object_free(g_fileRead);
  g_fileRead = nullptr;
}

}  // namespace

t_dictionary *startupPreferences() { return g_fileRead; }

void readAtStartup() {
  t_object *x = owner();
  short path = settingsFolder();
  if (!x || !path) return;
  freeFileRead();
  t_dictionary *keyed = nullptr;
  if (preferences_restore(x, kFileName, ps_preferences, path, &g_fileRead, &keyed) != 0) preferences_defaults();
  // Lookups answer from the keyed dictionary; the file dictionary holds it.
  tellClients(PREFERENCES_CLIENT_READ, path);
  registerWatcher();
  if (!g_watcher) g_watcher = static_cast<Watcher *>(object_new(ps_nobox, ps_preferences_watcher));
}

}  // namespace zel::prefs

using namespace zel::prefs;

extern "C" {

void preferences_defaults(void) {
  t_object *x = owner();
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

void preferences_savenow(void) {
  t_object *x = owner();
  short path = settingsFolder();
  if (!x || !path) return;
  t_handle text = nullptr;
  if (preferences_savetohandle(x, ps_preferences, &text, 0) == KERR_NONE && text) {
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

}  // extern "C"
