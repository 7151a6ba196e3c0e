// The simple preferences: one dictionary of remembered choices, read at
// start-up and written back after stores. The watcher listens to the
// dictionary's entry table and sets one queue element per store, so the
// stores of one main-queue pass lead to one write on the main thread; a
// write still pending at shut-down is made there, so a store just before
// quitting is not lost.

#include <atomic>

#include "zel/host/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/preferences.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace {

using zel::asMethod;

constexpr const char *kFileName = "zelsimplepreferences.json";

struct SimpleWatcher {
  t_object ob;
  t_qelem *q;
};

t_class *g_class = nullptr;
t_dictionary *g_dictionary = nullptr;
SimpleWatcher *g_watcher = nullptr;
std::atomic<bool> g_pending{false};

void writeNow(SimpleWatcher *) {
  g_pending.store(false);
  if (g_dictionary) preferences_writedictionary(g_dictionary, kFileName);
}

void watcherNotify(SimpleWatcher *x, t_symbol *, t_symbol *msg, void *, void *) {
  if (msg != ps_hashtab_entry_new) return;
  g_pending.store(true);
  qelem_set(x->q);
}

// The entry table must be registered before anything can attach to it.
t_hashtab *watchedTable(t_dictionary *d) {
  t_hashtab *table = zel::dictionary::tableOf(d);
  if (!table) return nullptr;
  t_symbol *space = nullptr, *name = nullptr;
  if (object_findregisteredbyptr(&space, &name, table) != KERR_NONE)
    object_register(ps_nobox, symbol_unique(), table);
  return table;
}

void *watcherNew(t_dictionary *d) {
  auto *x = static_cast<SimpleWatcher *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->q = qelem_new(x, asMethod(writeNow));
  if (t_hashtab *table = d ? watchedTable(d) : nullptr) object_attach_byptr(x, table);
  return x;
}

void watcherFree(SimpleWatcher *x) {
  if (g_dictionary && g_dictionary->table) object_detach_byptr(x, g_dictionary->table);
  if (x->q) qelem_free(x->q);
}

void registerClass() {
  if (g_class) return;
  t_class *c = class_new("simpleprefs_watcher", asMethod(watcherNew), asMethod(watcherFree), sizeof(SimpleWatcher),
                         nullptr, atomtype_cant, 0);
  class_addmethod(c, asMethod(watcherNotify), "notify", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_class = c;
}

}  // namespace

namespace zel::prefs {

void resetSimplePreferences() {
  if (g_watcher) object_free(g_watcher);
  g_watcher = nullptr;
  if (g_dictionary) object_free(g_dictionary);
  g_dictionary = nullptr;
  g_pending.store(false);
}

}  // namespace zel::prefs

extern "C" {

void simpleprefs_init(void) {
  if (g_dictionary) return;
  registerClass();
  if (preferences_readdictionary(kFileName, &g_dictionary) != KERR_NONE || !g_dictionary) {
    g_dictionary = dictionary_new();
    if (!g_dictionary) return;
  }
  g_watcher = static_cast<SimpleWatcher *>(object_new(ps_nobox, ps_simpleprefs_watcher, g_dictionary));
}

t_dictionary *simpleprefs_dictionary(void) { return g_dictionary; }

void simpleprefs_shutdown(void) {
  if (!g_pending.load() || !g_watcher) return;
  qelem_unset(g_watcher->q);
  writeNow(g_watcher);
}

}  // extern "C"
