// The file cache. The index lives in memory from the first call and is
// written whole to "cacheinfo.json" at each use, and once more from the
// main-thread queue after the pass (one "zelcache" object holds the clock
// that sets the queue element). An entry is valid for a source file only
// while the file's path and modification date are those recorded.

#include <cstring>

#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"
#include "zel/zelcache.h"

namespace {

constexpr const char *kIndexFile = "cacheinfo.json";

struct Zelcache {
  t_object ob;
  t_clock *clock;
  t_qelem *qelem;
};

// started turns true last in start(), after folder and index have been assigned, so entryOf can
// use index without testing it as long as start() has succeeded.
struct Cache {
  bool started = false;
  short folder = 0;
  t_dictionary *index = nullptr;
  Zelcache *object = nullptr;
};

Cache g_cache;

void writeIndex() {
  if (g_cache.folder && g_cache.index) dictionary_write(g_cache.index, kIndexFile, g_cache.folder);
}

void qelemWrite(Zelcache *) { writeIndex(); }
void clockTick(Zelcache *x) { qelem_set(x->qelem); }

void zelcacheFree(Zelcache *x) {
  if (x->clock) object_free(x->clock);
  if (x->qelem) qelem_free(x->qelem);
}

// The class is made and registered once, on the first call, through the static's initialiser.
// Clock and queue element both get the object as their argument, so the object has to outlive
// them; zelcacheFree releases both.
Zelcache *makeObject() {
  static t_class *c = [] {
    t_class *k = class_new("zelcache", nullptr, zel::asMethod(zelcacheFree), sizeof(Zelcache), nullptr, 0);
    class_register(ps_nobox, k);
    return k;
  }();
  auto *x = static_cast<Zelcache *>(object_alloc(c));
  if (!x) return nullptr;
  x->clock = clock_new(x, zel::asMethod(clockTick));
  x->qelem = qelem_new(x, zel::asMethod(qelemWrite));
  return x;
}

// A missing or unreadable index file gives an empty dictionary, so the cache starts afresh instead
// of failing.
t_dictionary *readIndex(short folder) {
  t_dictionary *d = nullptr;
  if (dictionary_read(kIndexFile, folder, &d) == KERR_NONE && d) return d;
  return dictionary_new();
}

// A failure leaves started false, so the next call tries again; the object from the failed try is
// kept and not made twice.
bool start() {
  if (g_cache.started) return true;
  if (!g_cache.object) g_cache.object = makeObject();
  short prefs = 0;
  if (preferences_path(nullptr, 1, &prefs) != 0 || !prefs) return false;
  short folder = 0;
  // The folder is created only when looking it up fails.
  if (path_getpath(prefs, "Cache", &folder) != 0 && path_createfolder(prefs, "Cache", &folder) != 0) return false;
  g_cache.folder = folder;
  g_cache.index = readIndex(folder);
  g_cache.started = true;
  return true;
}

t_dictionary *entryOf(const char *key) {
  t_object *entry = nullptr;
  if (!key || dictionary_getdictionary(g_cache.index, gensym(key), &entry) != KERR_NONE) return nullptr;
  return reinterpret_cast<t_dictionary *>(entry);
}

bool sourceOf(short folder, const char *filename, char *path, t_ptr_uint *modified) {
  return path_topathname(folder, filename, path) == 0 && path_getfilemoddate(filename, folder, modified) == 0;
}

}  // namespace

extern "C" {

short zelcache_getpath(void) { return start() ? g_cache.folder : 0; }

// Without a folder or file name only the access time is renewed; a path and date recorded earlier
// stay as they were.
void zelcache_usefile(const char *key, short folder, const char *filename) {
  if (!key || !start()) return;
  t_dictionary *entry = entryOf(key);
  const bool made = !entry;
  if (made && !(entry = dictionary_new())) return;
  dictionary_appendlong(entry, ps_last_accessed, static_cast<t_atom_long>(systime_seconds_local()));
  if (folder && filename && *filename) {
    char path[MAX_PATH_CHARS] = "";
    t_ptr_uint modified = 0;
    if (path_topathname(folder, filename, path) == 0) dictionary_appendstring(entry, ps_path, path);
    if (path_getfilemoddate(filename, folder, &modified) == 0)
      dictionary_appendlong(entry, ps_modified, static_cast<t_atom_long>(modified));
  }
  // A known entry already sits in the index and was changed in place; only a new one has to be
  // added.
  if (made) dictionary_appenddictionary(g_cache.index, gensym(key), reinterpret_cast<t_object *>(entry));
  writeIndex();
  if (g_cache.object && g_cache.object->clock) clock_delay(g_cache.object->clock, 0);
}

// With folder 0 the question is just whether the key is known. After zelcache_usefile("a", 0,
// nullptr) this gives 1 for folder 0, but 0 for a real folder, since no path or date was recorded.
long zelcache_checkfile(const char *key, short folder, const char *filename) {
  if (!start()) return 0;
  t_dictionary *entry = entryOf(key);
  if (!entry) return 0;
  if (!folder) return 1;
  const char *recorded = nullptr;
  t_atom_long modified = 0;
  if (dictionary_getstring(entry, ps_path, &recorded) != KERR_NONE || !recorded ||
      dictionary_getlong(entry, ps_modified, &modified) != KERR_NONE)
    return 0;
  char path[MAX_PATH_CHARS] = "";
  t_ptr_uint date = 0;
  if (!filename || !sourceOf(folder, filename, path, &date)) return 0;
  // The dates must be equal, so a source replaced by an older file is refused too.
  return static_cast<t_atom_long>(date) == modified && std::strcmp(path, recorded) == 0 ? 1 : 0;
}

}  // extern "C"
