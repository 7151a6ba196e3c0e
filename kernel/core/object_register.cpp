// Registration of objects under names, attachment of clients and
// notification. One recursive lock guards the name tables, the records,
// the client tables and the server lists; object_notify takes none and walks
// a client table with the walk guard of its slot lists, so a client may
// detach itself while it is being notified.
//
// A first form: subscriptions to names not yet registered, single-symbol
// names ("obj:<space>:<name>"), the pool of released unique names, unique
// name variants and the debug trace lines come with the full registry.

#include "kernel/core/object_register_internal.h"

#include <cstring>

#include "kernel/core/class_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/obex_internal.h"
#include "zel/symbol.h"
#include "zel/hashtab.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"

namespace zel::registration {
namespace {

using zel::invoke;
using zel::obex::status;

// Name-table sizes by space, and the client-table sizes a registered
// object's table grows through as clients attach.
constexpr long kLargeSpaceSlots = 10007;  // "box", "nobox"
constexpr long kMediumSpaceSlots = 1999;  // "ruvex", "dictionary"
constexpr long kSmallSpaceSlots = 257;
constexpr long kClientSlots[] = {13, 131, 1381};
constexpr t_atom_long kClientGrowthAt[] = {200, 2000};

struct t_reg_object {
  t_object ob;
  t_symbol *name;
  t_object *object;
  t_atom_long refcount;
  t_hashtab *clients;
  t_atom_long clientcount;
};

std::recursive_mutex g_lock;
t_hashtab *g_spaces = nullptr;  // _reg_object_namespace

t_symbol *sym(const char *text) { return gensym(text); }

bool valid(const void *x) {
  auto *ob = static_cast<const t_object *>(x);
  return ob && ob->o_messlist && ob->o_magic == OBJECT_MAGIC;
}

void *recordFree(t_reg_object *x) {
  if (x->clients) hashtab_chuck(x->clients);
  x->clients = nullptr;
  return nullptr;
}

t_class *recordClass() {
  static t_class *c = class_new("reg_object", nullptr, asMethod(recordFree), sizeof(t_reg_object), nullptr,
                                atomtype_cant, 0);
  return c;
}

// The space's name table; made on first use (look-ups included) when `make`.
t_hashtab *nameTable(t_symbol *space, bool make) {
  if (!g_spaces || !space || space == zel::classes::symEmpty()) return nullptr;
  t_object *found = nullptr;
  if (hashtab_lookup(g_spaces, space, &found) == 0 && found) return reinterpret_cast<t_hashtab *>(found);
  if (!make) return nullptr;
  long slots = kSmallSpaceSlots;
  if (space == sym("box") || space == sym("nobox")) slots = kLargeSpaceSlots;
  if (space == sym("ruvex") || space == sym("dictionary")) slots = kMediumSpaceSlots;
  t_hashtab *table = hashtab_new(slots);
  if (table) hashtab_storeflags(g_spaces, space, reinterpret_cast<t_object *>(table), 0);
  return table;
}

t_reg_object *record(t_hashtab *table, t_symbol *name) {
  t_object *found = nullptr;
  if (!table || !name) return nullptr;
  hashtab_lookup(table, name, &found);
  return reinterpret_cast<t_reg_object *>(found);
}

t_reg_object *recordOf(t_symbol *space, t_symbol *name) {
  if (!space) space = zel::classes::symNobox();
  return record(nameTable(space, true), name);
}

void retain(t_object *x) {
  if (t_mobex *m = status(x)) m->retain.fetch_add(1, std::memory_order_acq_rel);
}

// A client's list of the registered objects it is attached to.
void addServer(void *client, t_object *server) {
  t_mobex *m = static_cast<t_hashtab *>(object_obex_enforce(client)) ? status(client) : nullptr;
  if (!m) return;
  if (m->servercount == 0) {
    m->servers = server;
  } else if (m->servercount == 1) {
    t_linklist *list = linklist_new();
    if (!list) return;
    linklist_flags(list, ownflag_data);
    linklist_append(list, m->servers);
    linklist_append(list, server);
    m->servers = list;
  } else {
    linklist_append(static_cast<t_linklist *>(m->servers), server);
  }
  ++m->servercount;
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

// Grows a registered object's client table as its clients multiply.
void growClients(t_reg_object *rec) {
  auto *table = rec->clients;
  if (rec->clientcount > kClientGrowthAt[1] && table->slotcount <= kClientSlots[1] &&
      table->slotcount > kClientSlots[0])
    hashtab_setslotcount(table, kClientSlots[2]);
  else if (rec->clientcount > kClientGrowthAt[0] && table->slotcount <= kClientSlots[0])
    hashtab_setslotcount(table, kClientSlots[1]);
}

void callNotify(void *client, t_symbol *name, t_symbol *message, void *sender, void *data) {
  if (method fn = object_obex_notify_get(client)) invoke(fn, client, name, message, sender, data);
}

struct Notification {
  t_symbol *name;
  t_symbol *message;
  void *sender;
  void *data;
};

void *notifyClient(t_hashtab_entry *entry, Notification *n) {
  if (entry->value) callNotify(entry->value, n->name, n->message, n->sender, n->data);
  return nullptr;
}

void *removeFromServers(t_hashtab_entry *entry, t_object *server) {
  if (entry->value) removeServer(entry->value, server);
  return nullptr;
}

// Steps 4-7 of registration, under the lock: the name is taken by another
// object, or a new record is made. `held`: the object keeps an old name.
void *enter(t_hashtab *table, t_symbol *space, t_symbol *name, t_object *x, bool held) {
  if (t_reg_object *taken = record(table, name)) {
    if (!taken->object) {
      ++taken->refcount;
      return nullptr;
    }
    if (object_classname(taken->object) != object_classname(x)) {
      if (!held) freeobject(x);
      return nullptr;
    }
    if (taken->object != x && !held) freeobject(x);
    retain(taken->object);
    ++taken->refcount;
    return taken->object;
  }
  if (held) {
    x = static_cast<t_object *>(object_method(x, sym("newcopy")));
    if (!x) return nullptr;
  }
  auto *rec = static_cast<t_reg_object *>(object_alloc(recordClass()));
  if (!rec) return x;
  rec->name = name;
  rec->object = x;
  rec->refcount = 1;
  t_mobex *m = status(x);
  if (!m) error("reg_object_new: no mobex for %s", name->s_name);
  hashtab_storeflags(table, name, &rec->ob, 0);
  if (m) {
    m->regobj = rec;
    m->regspace = space;
    m->regname = name;
    m->flags.fetch_or(OBEX_REGISTERED);
  }
  return x;
}

}  // namespace

std::recursive_mutex &lock() { return g_lock; }

t_zel_err init() {
  g_spaces = hashtab_new(0);
  if (!g_spaces) {
    error("couldn't make registered object namespace");
    return KERR_GENERIC;
  }
  class_register(zel::classes::symNobox(), recordClass());
  sym("subscribe_attach");
  sym("subscribe_detach");
  return KERR_NONE;
}

t_zel_err decrementRegistered(void *x) {
  t_mobex *m = status(x);
  if (!m || !(m->flags & OBEX_REGISTERED)) return 0;
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  t_reg_object *rec = record(nameTable(m->regspace, false), m->regname);
  if (rec && rec->refcount > 1) --rec->refcount;
  return 0;
}

void detachFromServers(t_object *x) {
  t_mobex *m = status(x);
  if (!m) return;
  // Each server is visited once: one that cannot be detached by name is
  // taken off the list directly, so the walk always ends.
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
using zel::asMethod;

extern "C" {

void *object_register(t_symbol *space, t_symbol *name, void *x) {
  if (!x) return nullptr;
  if (!object_obex_enforce(x)) cpost("trying to register object, but no obex pointer\n");
  if (name == zel::classes::symEmpty()) {
    object_unregister(x);
    return x;
  }
  if (!name) name = symbol_unique();
  if (!space) space = zel::classes::symNobox();
  if (std::strncmp(name->s_name, "obj:", 4) == 0) {
    error("object_register: trying to register object using single symbol registered object syntax %s",
          name->s_name);
    return x;
  }
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  t_hashtab *table = nameTable(space, true);
  if (!table) return nullptr;
  t_mobex *m = status(x);
  if (m && (m->flags & OBEX_BEINGFREED)) return nullptr;
  bool held = false;
  if (m && (m->flags & OBEX_REGISTERED)) {
    if (m->regspace != space) {
      error("object_register: object already registered in %s, cannot reregister in %s",
            m->regspace->s_name, space->s_name);
      return nullptr;
    }
    if (m->regname == name) {
      retain(static_cast<t_object *>(x));
      if (t_reg_object *rec = record(table, name)) ++rec->refcount;
      return x;
    }
    held = object_unregister(x) == -1;
  }
  return enter(table, space, name, static_cast<t_object *>(x), held);
}

t_zel_err object_unregister(void *x) {
  if (!valid(x)) return 0;
  t_mobex *m = status(x);
  bool going = !m || m->retain.load() <= 0;
  if (m && (m->flags & OBEX_REGISTERED) && m->regspace && m->regname) {
    std::unique_lock<std::recursive_mutex> hold(g_lock);
    t_symbol *name = m->regname;
    t_hashtab *table = nameTable(m->regspace, false);
    if (t_reg_object *rec = record(table, name)) {
      if (rec->refcount < 2)
        --rec->refcount;
      else if (m->retain.fetch_sub(1, std::memory_order_acq_rel) - 1 > 0)
        decrementRegistered(x);
      if (rec->refcount > 0) return -1;
      hold.unlock();
      object_notify(x, sym("free"), nullptr);
      hold.lock();
      if (record(table, name) == rec && rec->object == x) {
        if ((m->flags & OBEX_HASCLIENTS) && rec->clients)
          hashtab_funall(rec->clients, asMethod(removeFromServers), x);
        m->flags.fetch_and(~(t_atom_ulong)OBEX_REGISTERED);
        m->regobj = nullptr;
        m->regspace = m->regname = nullptr;
        hashtab_delete(table, name);
      }
      return 0;
    }
  }
  if (going && m && (m->flags & OBEX_NOTIFYSELF)) callNotify(x, m->regname, sym("free"), x, nullptr);
  return 0;
}

void *object_findregistered(t_symbol *space, t_symbol *name) {
  if (!name || name == zel::classes::symEmpty()) return nullptr;
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  t_reg_object *rec = recordOf(space, name);
  return rec ? rec->object : nullptr;
}

t_zel_err object_findregisteredbyptr(t_symbol **space, t_symbol **name, void *x) {
  if (!name || !valid(x)) return -1;
  t_mobex *m = status(x);
  if (!m || !m->regname || (space && !m->regspace)) return -1;
  *name = m->regname;
  if (space) *space = m->regspace;
  return 0;
}

void *object_attach(t_symbol *space, t_symbol *name, void *client) {
  if (!client) return nullptr;
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  t_reg_object *rec = recordOf(space, name);
  if (!rec || !rec->object) return nullptr;
  t_object *x = rec->object;
  t_mobex *m = status(x);
  if (client == x) {
    if (m) m->flags.fetch_or(OBEX_NOTIFYSELF);
    return x;
  }
  if (m) m->flags.fetch_or(OBEX_HASCLIENTS);
  if (!rec->clients && !(rec->clients = hashtab_new(kClientSlots[0]))) return nullptr;
  auto *key = static_cast<t_symbol *>(client);
  t_object *present = nullptr;
  if (hashtab_lookup(rec->clients, key, &present) == 0) return x;
  growClients(rec);
  if (hashtab_storeflags(rec->clients, key, static_cast<t_object *>(client), 0) != 0) return nullptr;
  ++rec->clientcount;
  addServer(client, x);
  return x;
}

t_zel_err object_detach(t_symbol *space, t_symbol *name, void *client) {
  if (!client) return -1;
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  t_reg_object *rec = recordOf(space, name);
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
  if (hashtab_chuckkey(rec->clients, static_cast<t_symbol *>(client)) != 0) return 0;
  if (rec->clientcount > 0) --rec->clientcount;
  if (rec->clientcount == 0 && m) m->flags.fetch_and(~(t_atom_ulong)OBEX_HASCLIENTS);
  removeServer(client, x);
  return 0;
}

t_zel_err object_attach_byptr(void *client, void *registered) {
  t_symbol *space = nullptr, *name = nullptr;
  if (object_findregisteredbyptr(&space, &name, registered) != 0) {
    error("object_attach_byptr: %s is not registered. trying to attach %s",
          object_classname(registered)->s_name, object_classname(client)->s_name);
    return -1;
  }
  return object_attach(space, name, client) ? 0 : -1;
}

t_zel_err object_detach_byptr(void *client, void *registered) {
  t_symbol *space = nullptr, *name = nullptr;
  if (object_findregisteredbyptr(&space, &name, registered) != 0) return -1;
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
  if (!valid(x)) return -1;
  t_mobex *m = status(x);
  if (!m) return 0;
  t_atom_ulong flags = m->flags.load(std::memory_order_acquire);
  if (flags & OBEX_NOTIFYSELF) callNotify(x, m->regname, message, x, data);
  auto *rec = static_cast<t_reg_object *>(m->regobj);
  if ((flags & OBEX_HASCLIENTS) && rec && rec->clients) {
    Notification n{m->regname, message, x, data};
    hashtab_funall(rec->clients, asMethod(notifyClient), &n);
  }
  return 0;
}

t_zel_err object_obex_autostimulate_set(void *x, long flag) {
  if (!object_obex_enforce(x)) return -1;
  t_mobex *m = status(x);
  if (flag)
    m->flags.fetch_or(OBEX_NOTIFYSELF);
  else
    m->flags.fetch_and(~(t_atom_ulong)OBEX_NOTIFYSELF);
  return 0;
}

}  // extern "C"
