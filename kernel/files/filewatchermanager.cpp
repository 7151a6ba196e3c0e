// "filewatchermanager" and "filewatcherclient": clients of one file (same
// path id and name) share one manager and its watcher. A notification runs
// over the client list; clients made meanwhile wait in the pending list and
// join when it ends, and a manager whose last client left during it is
// freed only then. Main thread only.

#include <cstdio>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/files/filewatcher_internal.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

namespace zel::files::filewatch {

namespace {

// Carries one file's change notice from a single watcher to the clients that asked for that file.
// clientNew looks the key up in the manager table and makes a manager on a miss; the watcher runs
// once a client sends "start". Its "filechanged" then goes to the manager, from there to the
// clients and from each client to its owner. A non-null pending list also marks that a
// notification is running: clientNew and clientFree test it to decide where a client goes and who
// frees the manager.
constexpr size_t kKeyChars = 767;

// Holds managers as references, so managerFree must take its own entry out. managerClass makes the
// table and has to run before clientNew looks anything up.
t_hashtab *g_managers = nullptr;

void *word(t_atom_long v) { return reinterpret_cast<void *>(static_cast<intptr_t>(v)); }

void managerStart(t_filewatchermanager *m) {
  // A flag, not a count: a second start does nothing, and one client's stop ends the watching for
  // the whole file. It stays 0 after a failed start, so the next start tries again.
  if (!m->started) m->started = filewatcher_start(m->watcher) == 0 ? 1 : 0;
}

void managerStop(t_filewatchermanager *m) {
  if (!m->started) return;
  filewatcher_stop(m->watcher);
  m->started = 0;
}

void *managerFree(t_filewatchermanager *m) {
  linklist_chuck(m->clients);
  m->clients = nullptr;
  managerStop(m);
  if (m->watcher) object_free(m->watcher);
  m->watcher = nullptr;
  // The key is still null when managerNew gives up before the table took the manager; there is
  // then no entry to remove.
  if (m->key) hashtab_chuckkey(g_managers, m->key);
  return nullptr;
}

void managerNotify(t_filewatchermanager *m) {
  // Until pending is null again, new clients stay out of the list being walked, and clientFree
  // leaves an emptied manager alone.
  m->pending = linklist_new();
  linklist_flags(m->pending, ownflag_reference);
  linklist_methodall(m->clients, ps_filechanged);
  while (linklist_getsize(m->pending) > 0) {
    void *client = linklist_getindex(m->pending, 0);
    linklist_chuckindex(m->pending, 0);
    linklist_append(m->clients, client);
  }
  linklist_chuck(m->pending);
  m->pending = nullptr;
  // Has to be the last step: it may free the manager together with the watcher whose update is
  // making this call.
  if (linklist_getsize(m->clients) <= 0) object_free(m);
}

// The manager's "filechanged", from its watcher (arguments unused).
void managerFilechanged(t_filewatchermanager *m) { managerNotify(m); }

t_class *managerClass() {
  static t_class *c = [] {
    t_class *k = class_new("filewatchermanager", nullptr, zel::asMethod(managerFree),
                           sizeof(t_filewatchermanager), nullptr, 0, 0);
    if (!k) return k;
    class_addmethod(k, zel::asMethod(managerFilechanged), "filechanged", atomtype_cant, 0);
    class_register(zel::classes::symNobox(), k);
    g_managers = hashtab_new(0);
    if (g_managers) hashtab_flags(g_managers, ownflag_reference);
    return k;
  }();
  return c;
}

t_filewatchermanager *managerNew(short path, const char *name, t_symbol *key) {
  auto *m = static_cast<t_filewatchermanager *>(object_alloc(managerClass()));
  if (!m) return nullptr;
  m->clients = linklist_new();
  if (m->clients) linklist_flags(m->clients, ownflag_reference);
  m->watcher = filewatcher_new(&m->ob, path, name);
  if (!m->clients || !m->watcher || hashtab_store(g_managers, key, &m->ob) != 0) {
    object_free(m);
    return nullptr;
  }
  m->key = key;
  return m;
}

void *clientNew(t_object *owner, void *path, const char *name);

void *clientFree(t_filewatcherclient *x) {
  t_filewatchermanager *m = x->manager;
  if (!m) return nullptr;
  // A client made during a notification is still in pending only, so both lists are searched
  // before it goes.
  linklist_chuckobject(m->clients, x);
  if (m->pending) {
    linklist_chuckobject(m->pending, x);
    return nullptr;  // the notification frees the manager if need be
  }
  if (linklist_getsize(m->clients) <= 0) object_free(m);
  return nullptr;
}

void clientStart(t_filewatcherclient *x) { managerStart(x->manager); }
void clientStop(t_filewatcherclient *x) { managerStop(x->manager); }

void clientNotifyOthers(t_filewatcherclient *x) {
  // Silences this client's own clientFilechanged while the others are told at once, without the
  // debounce. Later notices from the watcher reach it again.
  x->notifying = 1;
  managerNotify(x->manager);
  x->notifying = 0;
}

void *clientMatchKey(t_filewatcherclient *x, void *path, const char *name) {
  const short p = static_cast<short>(reinterpret_cast<intptr_t>(path));
  return word(managerKey(p, name) == x->manager->key ? 1 : 0);
}

void clientFilechanged(t_filewatcherclient *x) {
  if (!x->notifying) object_method(x->owner, ps_filechanged);
}

t_class *clientClass() {
  static t_class *c = [] {
    t_class *k = class_new("filewatcherclient", zel::asMethod(clientNew), zel::asMethod(clientFree),
                           sizeof(t_filewatcherclient), nullptr, atomtype_cant, 0);
    if (!k) return k;
    class_addmethod(k, zel::asMethod(clientStart), "start", 0);
    class_addmethod(k, zel::asMethod(clientStop), "stop", 0);
    class_addmethod(k, zel::asMethod(clientNotifyOthers), "notifyotherclients", 0);
    class_addmethod(k, zel::asMethod(clientMatchKey), "matchkeyforpath", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(clientFilechanged), "filechanged", 0);
    class_register(zel::classes::symNobox(), k);
    return k;
  }();
  return c;
}

void *clientNew(t_object *owner, void *path, const char *name) {
  const short p = static_cast<short>(reinterpret_cast<intptr_t>(path));
  if (!name) name = "";
  t_symbol *key = managerKey(p, name);
  t_object *found = nullptr;
  auto *m = hashtab_lookup(g_managers, key, &found) == 0 ? reinterpret_cast<t_filewatchermanager *>(found)
                                                          : managerNew(p, name, key);
  if (!m) return nullptr;
  auto *x = static_cast<t_filewatcherclient *>(object_alloc(clientClass()));
  if (!x) {
    // A manager just made for this client would otherwise stay in the table with no client to free
    // it.
    if (linklist_getsize(m->clients) <= 0 && !m->pending) object_free(m);
    return nullptr;
  }
  x->owner = owner;
  x->manager = m;
  // A client that joins during a notification is not told of that change, only of later ones.
  linklist_append(m->pending ? m->pending : m->clients, x);
  return x;
}

}  // namespace

void registerManagerClasses() {
  managerClass();
  clientClass();
}

t_symbol *managerKey(short path, const char *name) {
  char key[kKeyChars + 1];
  // Path id -3 with "a.txt" gives "-3-a.txt", and a null name gives "-3-". gensym returns one
  // symbol per text, so keys can be compared as pointers.
  std::snprintf(key, sizeof key, "%ld-%s", static_cast<long>(path), name ? name : "");
  return gensym(key);
}

}  // namespace zel::files::filewatch

extern "C" t_object *filewatcherclient_new(t_object *owner, short path, const char *name) {
  zel::files::filewatch::registerClasses();
  return static_cast<t_object *>(object_new(zel::classes::symNobox(), ps_filewatcherclient, owner,
                                            reinterpret_cast<void *>(static_cast<intptr_t>(path)), name));
}
