// Attaching clients to registered objects and notifying them. Under the
// registry lock a record keeps its clients in a table (client -> link) and
// each client keeps the objects it is attached to; after every change the
// record appends to the list of its links it publishes (or, when that is
// full or mostly detached links, publishes a fresh one), so attaching and
// detaching take constant time however many clients. object_notify
// walks the published list it finds when it starts, without a lock, and
// skips links detached meanwhile, so every client attached throughout a
// notification hears it exactly once, whatever the clients (or other
// threads) attach and detach while it runs.

#include <new>

#include "kernel/core/class_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/object_register_internal.h"
#include "kernel/core/symbol_internal.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::registration {

struct ClientLink {
  Retired retired;  // first, so a retired item is its link
  void *client;
  std::atomic<bool> attached;
  ClientLink *nextStale;
};

struct ClientList {
  Retired retired;  // first, so a retired item is its list
  t_atom_long room;
  std::atomic<t_atom_long> count;  // written after the link it admits
  ClientLink *links[1];  // room of them
};

namespace {

using zel::obex::status;

// Client-table sizes a record's table grows through as clients attach,
// and the client counts that trigger each step.
constexpr long kClientSlots[] = {13, 131, 1381};
constexpr t_atom_long kClientGrowthAt[] = {200, 2000};

bool debugOn() { return g_zel_debug.load(std::memory_order_relaxed) != 0; }

void releaseBlock(Retired *item) { sysmem_freeptr(item); }

ClientLink *newLink(void *client) {
  auto *link = static_cast<ClientLink *>(sysmem_newptrclear(sizeof(ClientLink)));
  if (!link) return nullptr;
  link->retired.release = releaseBlock;
  link->client = client;
  new (&link->attached) std::atomic<bool>(true);
  return link;
}

ClientLink *linkOf(t_hashtab_entry *entry) { return reinterpret_cast<ClientLink *>(entry->value); }

ClientList *newList(t_atom_long room) {
  if (room < 1) room = 1;
  size_t bytes = sizeof(ClientList) + (size_t)(room - 1) * sizeof(ClientLink *);
  auto *list = static_cast<ClientList *>(sysmem_newptrclear((t_ptr_size)bytes));
  if (!list) return nullptr;
  list->retired.release = releaseBlock;
  list->room = room;
  new (&list->count) std::atomic<t_atom_long>(0);
  return list;
}

// Replaces the published list with one of the attached links in their
// order, plus `extra`, with room to grow; false (and the old list kept)
// when it cannot be made.
bool publish(t_reg_object *rec, ClientLink *extra) {
  ClientList *old = rec->published.load();
  const t_atom_long had = old ? old->count.load() : 0;
  ClientList *list = newList(2 * (had - rec->stalecount + 1) + 4);
  if (!list) return false;
  t_atom_long n = 0;
  for (t_atom_long i = 0; i < had && n < list->room; ++i)
    if (old->links[i]->attached.load()) list->links[n++] = old->links[i];
  if (extra && n < list->room) list->links[n++] = extra;
  list->count.store(n);
  rec->published.exchange(list);
  if (old) retire(&old->retired);
  while (ClientLink *stale = rec->stale) {
    rec->stale = stale->nextStale;
    retire(&stale->retired);
  }
  rec->stalecount = 0;
  return true;
}

// Adds a link to the published list: in place while there is room.
bool admit(t_reg_object *rec, ClientLink *link) {
  ClientList *list = rec->published.load();
  const t_atom_long n = list ? list->count.load() : 0;
  if (list && n < list->room) {
    list->links[n] = link;
    list->count.store(n + 1, std::memory_order_release);
    return true;
  }
  return publish(rec, link);
}

// A detached link stays in the published list, skipped, until the list is
// replaced once detached links outnumber attached ones.
void letGoLink(t_reg_object *rec, ClientLink *link) {
  link->attached.store(false);
  link->nextStale = rec->stale;
  rec->stale = link;
  ++rec->stalecount;
  if (rec->stalecount > rec->clientcount + 16) publish(rec, nullptr);
}

// Adds a server to the client's list of them; false when that cannot be done.
bool addServer(void *client, t_object *server) {
  t_mobex *m = zel::obex::ensure(client) ? status(client) : nullptr;
  if (!m) return false;
  if (m->servercount == 0) {
    m->servers = server;
  } else if (m->servercount == 1) {
    t_linklist *list = linklist_new();
    if (!list) return false;
    linklist_flags(list, ownflag_data);
    linklist_append(list, m->servers);
    if (linklist_append(list, server) < 0) {
      linklist_chuck(list);
      return false;
    }
    m->servers = list;
  } else if (linklist_append(static_cast<t_linklist *>(m->servers), server) < 0) {
    return false;
  }
  ++m->servercount;
  return true;
}

void removeServer(void *client, t_object *server) {
  t_mobex *m = status(client);
  if (!m || m->servercount == 0) return;
  if (m->servercount == 1) {
    if (m->servers == server) {
      m->servers = nullptr;
      m->servercount = 0;
    }
    return;
  }
  auto *list = static_cast<t_linklist *>(m->servers);
  if (linklist_chuckobject(list, server) != 0) return;
  if (--m->servercount == 1) {
    m->servers = linklist_getindex(list, 0);
    linklist_chuck(list);
  }
}

// Grows a record's client table as its clients multiply.
void growClients(t_reg_object *rec) {
  t_hashtab *table = rec->clients;
  if (rec->clientcount > kClientGrowthAt[1] && table->slotcount <= kClientSlots[1] &&
      table->slotcount > kClientSlots[0])
    hashtab_setslotcount(table, kClientSlots[2]);
  else if (rec->clientcount > kClientGrowthAt[0] && table->slotcount <= kClientSlots[0])
    hashtab_setslotcount(table, kClientSlots[1]);
}

bool makeClientTable(t_reg_object *rec) {
  if (rec->clients) return true;
  rec->clients = hashtab_new(kClientSlots[0]);
  if (!rec->clients) return false;
  hashtab_flags(rec->clients, ownflag_data | ownflag_silent);
  return true;
}

t_object *attachLocked(t_reg_object *rec, void *client) {
  t_object *x = rec->object;
  auto *key = static_cast<t_symbol *>(client);
  t_object *present = nullptr;
  if (hashtab_lookup(rec->clients, key, &present) == 0) {
    if (debugOn()) object_post(x, "object_attach: object %p is already attached to object %p", client, (void *)x);
    return x;
  }
  growClients(rec);
  if (!addServer(client, x)) return nullptr;
  ClientLink *link = newLink(client);
  if (link && hashtab_storeflags(rec->clients, key, reinterpret_cast<t_object *>(link), ownflag_data) == 0) {
    if (admit(rec, link)) {
      ++rec->clientcount;
      return x;
    }
    hashtab_chuckkey(rec->clients, key);
  }
  sysmem_freeptr(link);
  removeServer(client, x);
  return nullptr;
}

t_reg_object *recordAt(t_symbol *space, t_symbol *name) {
  return findRecord(nameTable(space ? space : zel::classes::symNobox(), true), name);
}

}  // namespace

t_reg_object *recordOf(void *x) {
  t_mobex *m = status(x);
  return m ? static_cast<t_reg_object *>(m->regobj.load()) : nullptr;
}

t_zel_err notifyOne(void *client, t_symbol *name, t_symbol *message, void *sender, void *data) {
  method fn = object_obex_notify_get(client);
  return fn ? (t_zel_err)(t_ptr_int)invoke(fn, client, name, message, sender, data) : 0;
}

void dropClients(t_reg_object *rec) {
  if (ClientList *list = rec->published.load())
    for (t_atom_long i = 0, n = list->count.load(); i < n; ++i) list->links[i]->attached.store(false);
  if (!rec->clients) return;
  hashtab_funall(rec->clients, asMethod(+[](t_hashtab_entry *entry, t_object *server) {
                   removeServer(linkOf(entry)->client, server);
                   return (void *)nullptr;
                 }),
                 rec->object);
}

void freeClients(t_reg_object *rec) {
  if (rec->clients) {
    hashtab_funall(rec->clients, asMethod(+[](t_hashtab_entry *entry, void *) {
                     sysmem_freeptr(linkOf(entry));
                     return (void *)nullptr;
                   }),
                   nullptr);
    hashtab_chuck(rec->clients);
    rec->clients = nullptr;
  }
  while (ClientLink *stale = rec->stale) {
    rec->stale = stale->nextStale;
    sysmem_freeptr(stale);
  }
  sysmem_freeptr(rec->published.exchange(nullptr));
}

void detachFromServers(t_object *x) {
  // Most objects never attached to a server; one being freed attaches to
  // none meanwhile, so its count is read without the lock first.
  t_mobex *m = status(x);
  if (!m || __atomic_load_n(&m->servercount, __ATOMIC_ACQUIRE) == 0) return;
  std::lock_guard<std::recursive_mutex> hold(lock());
  m = status(x);
  if (!m) return;
  // Each server is visited once: one that cannot be detached by name is
  // taken off the list directly, and the walk ends when neither shortens it.
  while (m->servercount > 0) {
    auto *server = static_cast<t_object *>(
        m->servercount == 1 ? m->servers : linklist_getindex(static_cast<t_linklist *>(m->servers), 0));
    t_atom_long before = m->servercount;
    t_symbol *space = nullptr, *name = nullptr;
    if (object_findregisteredbyptr(&space, &name, server) == 0) object_detach(space, name, x);
    if (m->servercount == before) removeServer(x, server);
    if (m->servercount == before) break;
  }
}

}  // namespace zel::registration

using namespace zel::registration;
using zel::obex::status;

extern "C" {

void *object_attach(t_symbol *space, t_symbol *name, void *client) {
  if (!client) return nullptr;
  std::lock_guard<std::recursive_mutex> hold(lock());
  t_reg_object *rec = recordAt(space, name);
  if (!rec || !rec->object) return nullptr;
  t_object *x = rec->object;
  t_mobex *m = status(x);
  if (client == x) {
    if (m) m->flags.fetch_or(OBEX_NOTIFYSELF);
    return x;
  }
  if (m) m->flags.fetch_or(OBEX_HASCLIENTS);
  if (!makeClientTable(rec)) return nullptr;
  return attachLocked(rec, client);
}

t_zel_err object_detach(t_symbol *space, t_symbol *name, void *client) {
  if (!client) return -1;
  std::lock_guard<std::recursive_mutex> hold(lock());
  t_reg_object *rec = recordAt(space, name);
  if (!rec || !rec->object) return -1;
  t_object *x = rec->object;
  t_mobex *m = status(x);
  if (client == x) {
    if (m) m->flags.fetch_and(~(t_atom_ulong)OBEX_NOTIFYSELF);
    return 0;
  }
  if (!rec->clients) {
    if (m) m->flags.fetch_and(~(t_atom_ulong)OBEX_HASCLIENTS);
    return -1;
  }
  auto *key = static_cast<t_symbol *>(client);
  t_object *found = nullptr;
  if (hashtab_lookup(rec->clients, key, &found) != 0) {
    if (debugOn()) object_post(x, "object_detach: object %p wasn't attached to object %p", client, (void *)x);
    return 0;
  }
  hashtab_chuckkey(rec->clients, key);
  if (rec->clientcount > 0) --rec->clientcount;
  if (rec->clientcount == 0 && m) m->flags.fetch_and(~(t_atom_ulong)OBEX_HASCLIENTS);
  letGoLink(rec, reinterpret_cast<ClientLink *>(found));
  removeServer(client, x);
  return 0;
}

t_zel_err object_attach_byptr(void *client, void *registered) {
  t_symbol *space = nullptr, *name = nullptr;
  if (object_findregisteredbyptr(&space, &name, registered) != 0) {
    error("object_attach_byptr: %s is not registered. trying to attach %s", object_classname(registered)->s_name,
          object_classname(client)->s_name);
    return -1;
  }
  return object_attach(space, name, client) ? 0 : -1;
}

t_zel_err object_detach_byptr(void *client, void *registered) {
  t_symbol *space = nullptr, *name = nullptr;
  // An object not registered yet has no clients to detach.
  if (!registeredName(registered, &space, &name)) return -1;
  object_detach(space, name, client);
  return 0;
}

t_zel_err object_attach_byptr_register(void *client, void *registered, t_symbol *space) {
  t_symbol *found = nullptr, *name = nullptr;
  if (object_findregisteredbyptr(&found, &name, registered) != 0) {
    if (object_register(space, symbol_unique(), registered) != registered) return -1;
    if (object_findregisteredbyptr(&found, &name, registered) != 0) return -1;
  }
  return object_attach(found, name, client) ? 0 : -1;
}

t_zel_err object_notify(void *x, t_symbol *message, void *data) {
  auto *ob = static_cast<t_object *>(x);
  if (!ob || !ob->o_messlist || ob->o_magic != OBJECT_MAGIC) return -1;
  return notifyWith(x, status(x), message, data);
}

t_zel_err object_obex_autostimulate_set(void *x, long flag) {
  if (!zel::obex::ensure(x)) return -1;
  t_mobex *m = status(x);
  if (flag)
    m->flags.fetch_or(OBEX_NOTIFYSELF);
  else
    m->flags.fetch_and(~(t_atom_ulong)OBEX_NOTIFYSELF);
  return 0;
}

}  // extern "C"

t_zel_err zel::registration::notifyClients(void *x, t_mobex *m, t_atom_ulong flags, t_symbol *message, void *data) {
  t_symbol *name = m->regname;
  // The list is taken before the first call: a notified object may free
  // the sender, status block and all.
  WalkScope walk;
  auto *rec = static_cast<t_reg_object *>(m->regobj.load());
  ClientList *list = rec ? rec->published.load() : nullptr;
  if (flags & OBEX_NOTIFYSELF) notifyOne(x, name, message, x, data);
  if (!list) return 0;
  const t_atom_long count = list->count.load(std::memory_order_acquire);
  for (t_atom_long i = 0; i < count; ++i) {
    ClientLink *link = list->links[i];
    if (link->attached.load()) notifyOne(link->client, name, message, x, data);
  }
  return 0;
}
