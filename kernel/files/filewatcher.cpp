// "filewatcher": watches one folder (or one file through its folder) and
// sends its owner "filechanged" on the main thread a second after the last
// change of a burst. Events may come on any thread and only set the clock;
// the clock carries a queue element, so the update runs on the main thread.
// The events come from the "fseventwatcher" plug-in when it is installed,
// otherwise from the platform's folder subscription.

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/files/bundle_internal.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/filewatcher_internal.h"
#include "zel/host/files.h"
#include "zel/attribute.h"
#include "zel/object_attr.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"

namespace zel::files::filewatch {

namespace {

enum class Plugin { untried, available, unavailable };
Plugin g_plugin = Plugin::untried;

constexpr const char kPluginPath[] = "/extensions/zel/fseventwatcher.zlo";

t_filewatcher *cast(t_object *x) { return reinterpret_cast<t_filewatcher *>(x); }

// The plug-in's class registers itself; tried once per process.
void tryPlugin() {
  if (g_plugin != Plugin::untried) return;
  g_plugin = Plugin::unavailable;
  char text[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
  const short support = path_getsupportpath();
  if (!support || path_topathname(support, "", text) != 0) return;
  std::string full = std::string(text) + kPluginPath;
  if (full.size() >= MAX_PATH_CHARS || path_nameconform(full.c_str(), native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) != 0)
    return;
  zel::bundle::Bundle b;
  std::string why;
  if (!zel::bundle::open(native, b) || !zel::bundle::load(b, why)) return;
  auto init = reinterpret_cast<long (*)()>(zel::bundle::symbol(b, "fseventwatcher_initclass"));
  if (init && init() == 0) g_plugin = Plugin::available;
}

// Runs on the main thread from the clock's queue element. Sending
// "filechanged" is the last step: the owner may free this watcher.
void filewatcher_update(t_filewatcher *x) {
  if (x->path > 0) return;
  t_ptr_uint date = 0;
  if (x->name[0]) {
    path_getfilemoddate(x->name, x->path, &date);
    if (static_cast<t_atom_long>(date) == x->moddate) return;
  }
  x->moddate = static_cast<t_atom_long>(date);
  t_symbol *s = ps_filechanged;
  method m = object_getmethod(x->owner, s);
  if (!m || m == zel::asMethod(method_false)) {
    object_error(x->owner, "doesn't understand \"%s\"", s->s_name);
    return;
  }
  object_method(x->owner, s, x->name, reinterpret_cast<void *>(static_cast<intptr_t>(x->path)));
}

void *filewatcher_free(t_filewatcher *x) {
  if (x->started) filewatcher_stop(&x->ob);
  if (x->eventwatcher) object_free(x->eventwatcher);
  x->eventwatcher = nullptr;
  if (x->clock) object_free(x->clock);
  x->clock = nullptr;
  return nullptr;
}

bool startPlugin(t_filewatcher *x) {
  if (g_plugin != Plugin::available) return false;
  t_object *w = static_cast<t_object *>(object_new(zel::classes::symNobox(), ps_fseventwatcher));
  if (!w) return false;
  object_method(w, ps_setcallback, zel::asMethod(filewatcher_event), x);
  object_method(w, ps_setpath, reinterpret_cast<void *>(static_cast<intptr_t>(x->path)),
                reinterpret_cast<void *>(static_cast<intptr_t>(static_cast<unsigned char>(x->name[0]))));
  x->eventwatcher = w;
  return true;
}

// False when the folder cannot be referenced; a failed subscription still
// counts as started, only without events.
bool startSubscription(t_filewatcher *x) {
  t_fsref ref;
  if (const short r = path_tofsref(x->path, nullptr, &ref); r != 0) {
    object_error(x->owner, "filewatcher: %s: can't reference file, error %d", x->name, r);
    return false;
  }
  int err = 0;
  x->subscription = watch::subscribe(ref.fsr_path, filewatcher_event, x, &err);
  if (!x->subscription) object_error(x->owner, "filewatcher: %s: can't subscribe to file, error %d", x->name, err);
  x->started = 1;
  return true;
}

}  // namespace

void filewatcher_event(void *x) {
  auto *w = static_cast<t_filewatcher *>(x);
  clock_fdelay(w->clock, kDebounceMs);
}

void resetPluginStateForTests() { g_plugin = Plugin::untried; }

t_class *watcherClass() {
  static t_class *c = [] {
    t_class *k = class_new("filewatcher", nullptr, zel::asMethod(filewatcher_free), sizeof(t_filewatcher), nullptr,
                           0, 0);
    if (!k) return k;
    constexpr long opaque = attrflag_user_get_closed | attrflag_user_set_closed;
    class_addattr(k, attr_offset_new("path", ps_filepath, opaque, nullptr, nullptr,
                                     offsetof(t_filewatcher, path)));
    class_addattr(k, attr_offset_new("moddate", ps_atom_long, 0, nullptr, nullptr,
                                     offsetof(t_filewatcher, moddate)));
    class_addattr(k, attr_offset_new("started", ps_char, opaque, nullptr, nullptr,
                                     offsetof(t_filewatcher, started)));
    class_addmethod(k, zel::asMethod(filewatcher_start), "start", 0);
    class_addmethod(k, zel::asMethod(filewatcher_stop), "stop", 0);
    class_register(zel::classes::symNobox(), k);
    return k;
  }();
  return c;
}

void registerClasses() {
  watcherClass();
  registerManagerClasses();
}

}  // namespace zel::files::filewatch

using namespace zel::files::filewatch;

extern "C" {

t_object *filewatcher_new(t_object *owner, short path, const char *name) {
  registerClasses();
  short watched = path;
  const char *kept = name ? name : "";
  if (*kept && path_namesfolder(path, kept, 0)) {
    if (path_getpath(path, kept, &watched) != 0) {
      error("filewatcher_new: error in path_getpath(), fatal.\n");
      return nullptr;
    }
    kept = "";
  }
  auto *x = static_cast<t_filewatcher *>(object_alloc(watcherClass()));
  if (!x) return nullptr;
  x->owner = owner;
  x->path = watched;
  std::snprintf(x->name, sizeof x->name, "%s", kept);
  x->clock = clock_new(x, zel::asMethod(filewatcher_update));
  if (!x->clock) {
    object_free(x);
    return nullptr;
  }
  clock_set_mainthread(x->clock, 1);
  tryPlugin();
  return &x->ob;
}

t_zel_err filewatcher_start(t_object *ob) {
  t_filewatcher *x = cast(ob);
  if (!x || x->path > 0) return -1;
  if (x->name[0]) {
    t_ptr_uint date = 0;
    if (path_getfilemoddate(x->name, x->path, &date) != 0) return -1;
    x->moddate = static_cast<t_atom_long>(date);
  }
  if (x->started) filewatcher_stop(ob);
  if (startPlugin(x)) {
    x->started = 1;
    return 0;
  }
  return startSubscription(x) ? 0 : -1;
}

void filewatcher_stop(t_object *ob) {
  t_filewatcher *x = cast(ob);
  if (!x) return;
  if (x->eventwatcher) {
    object_free(x->eventwatcher);
    x->eventwatcher = nullptr;
  }
  // After this no event can set the clock again, so unsetting it is final.
  zel::files::watch::unsubscribe(x->subscription);
  x->subscription = nullptr;
  x->started = 0;
  clock_unset(x->clock);
}

}  // extern "C"

void zel::files::dropFolderWatches() { zel::files::watch::dropAllWatches(); }
