// Subscriptions: a client waits for a name, with or without a class, and is
// attached when an object registers under it (or at once, when one is there
// already). Subscriptions outlive the registrations they wait for. The
// tables are changed and walked under the registry lock, so a subscription
// made or dropped on one thread never meets a registration walking them on
// another; notifications are sent after the lock is let go.

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/object_register_internal.h"
#include "zel/object.h"
#include "zel/symbol.h"

namespace zel::registration {
namespace {

// Slots of a subscription entry's table of subscribers.
constexpr long kSubscriberSlots = 13;

struct t_subscription_entry {
  t_object ob;
  t_symbol *space;
  t_symbol *name;
  t_hashtab *subscribers;  // client -> subscriber record
};

struct t_subscriber {
  t_object ob;
  t_symbol *space;
  t_symbol *name;
  t_symbol *classname;  // null or empty: any class
  void *client;
};

t_hashtab *g_subscriptions = nullptr;  // _reg_object_subscription; lock() held

void *reg_object_subscription_entry_free(t_subscription_entry *x) {
  if (x->subscribers) freeobject(&x->subscribers->ob);
  x->subscribers = nullptr;
  return nullptr;
}

void *reg_object_subscription_entry_new(t_symbol *space, t_symbol *name);

t_class *entryClass() {
  static t_class *c =
      class_new("reg_object_subscription_entry", asMethod(reg_object_subscription_entry_new),
                asMethod(reg_object_subscription_entry_free), sizeof(t_subscription_entry), nullptr, atomtype_cant, 0);
  return c;
}

void *reg_object_subscription_entry_new(t_symbol *space, t_symbol *name) {
  auto *x = static_cast<t_subscription_entry *>(object_alloc(entryClass()));
  if (!x) return nullptr;
  x->space = space;
  x->name = name;
  x->subscribers = hashtab_new(kSubscriberSlots);
  if (!x->subscribers) {
    freeobject(&x->ob);
    return nullptr;
  }
  hashtab_flags(x->subscribers, ownflag_silent);
  return x;
}

void *reg_object_subscriber_free(t_subscriber *) { return nullptr; }
void *reg_object_subscriber_new(t_symbol *space, t_symbol *name, t_symbol *classname, void *client);

t_class *subscriberClass() {
  static t_class *c = class_new("reg_object_subscriber", asMethod(reg_object_subscriber_new),
                                asMethod(reg_object_subscriber_free), sizeof(t_subscriber), nullptr, atomtype_cant, 0);
  return c;
}

void *reg_object_subscriber_new(t_symbol *space, t_symbol *name, t_symbol *classname, void *client) {
  auto *x = static_cast<t_subscriber *>(object_alloc(subscriberClass()));
  if (!x) return nullptr;
  x->space = space;
  x->name = name;
  x->classname = classname;
  x->client = client;
  return x;
}

t_hashtab *lookupTable(t_hashtab *table, t_symbol *key) {
  t_object *found = nullptr;
  if (table) hashtab_lookup(table, key, &found);
  return reinterpret_cast<t_hashtab *>(found);
}

// The space's table of entries, made when `make`.
t_hashtab *spaceTable(t_symbol *space, bool make) {
  if (!g_subscriptions && make) g_subscriptions = hashtab_new(0);
  if (t_hashtab *table = lookupTable(g_subscriptions, space)) return table;
  if (!make || !g_subscriptions) return nullptr;
  t_hashtab *table = hashtab_new(0);
  if (table && hashtab_storeflags(g_subscriptions, space, &table->ob, 0) != 0) {
    freeobject(&table->ob);
    return nullptr;
  }
  return table;
}

// object_regob_subscription_entry_get (make) and _lookup.
t_subscription_entry *entryFor(t_symbol *space, t_symbol *name, bool make) {
  t_hashtab *table = spaceTable(space, make);
  if (auto *found = reinterpret_cast<t_subscription_entry *>(lookupTable(table, name))) return found;
  if (!make || !table) return nullptr;
  auto *entry = static_cast<t_subscription_entry *>(reg_object_subscription_entry_new(space, name));
  if (entry && hashtab_storeflags(table, name, &entry->ob, 0) != 0) {
    freeobject(&entry->ob);
    return nullptr;
  }
  return entry;
}

// object_regob_subscription_entry_delete: the entry and its subscribers.
void deleteEntry(t_subscription_entry *entry) { hashtab_delete(spaceTable(entry->space, false), entry->name); }

t_subscriber *subscriberOf(t_subscription_entry *entry, void *client) {
  return reinterpret_cast<t_subscriber *>(lookupTable(entry->subscribers, static_cast<t_symbol *>(client)));
}

void reg_object_subscriber_attach(t_subscriber *sub, t_reg_object *rec) {
  if (!sub->client || !rec->name || !rec->object) return;
  t_symbol *wanted = sub->classname;
  if (wanted && wanted != zel::classes::symEmpty() && wanted != object_classname(rec->object)) return;
  object_attach(sub->space, sub->name, sub->client);
}

t_symbol *orNobox(t_symbol *space) { return space ? space : zel::classes::symNobox(); }

}  // namespace

void registerSubscriptionClasses() {
  class_register(zel::classes::symNobox(), entryClass());
  class_register(zel::classes::symNobox(), subscriberClass());
}

bool attachSubscribers(t_symbol *space, t_symbol *name, t_reg_object *rec) {
  t_subscription_entry *entry = entryFor(space, name, false);
  if (!entry) return false;
  hashtab_funall(entry->subscribers, asMethod(+[](t_hashtab_entry *e, t_reg_object *r) {
                   reg_object_subscriber_attach(reinterpret_cast<t_subscriber *>(e->value), r);
                   return (void *)nullptr;
                 }),
                 rec);
  return true;
}

}  // namespace zel::registration

using namespace zel::registration;

extern "C" {

void *object_subscribe(t_symbol *space, t_symbol *name, t_symbol *classname, void *client) {
  if (!name || !client) return nullptr;
  space = orNobox(space);
  t_object *attached = nullptr;
  {
    std::lock_guard<std::recursive_mutex> hold(lock());
    t_subscription_entry *entry = entryFor(space, name, true);
    if (!entry || subscriberOf(entry, client)) return nullptr;
    auto *sub = static_cast<t_object *>(reg_object_subscriber_new(space, name, classname, client));
    if (!sub) return nullptr;
    if (hashtab_storeflags(entry->subscribers, static_cast<t_symbol *>(client), sub, 0) != 0) {
      freeobject(sub);
      return nullptr;
    }
    attached = static_cast<t_object *>(object_attach(space, name, client));
  }
  if (!attached) return nullptr;
  t_symbol *registeredName = nullptr;
  object_findregisteredbyptr(nullptr, &registeredName, attached);
  notifyOne(client, registeredName, ps_subscribe_attach, attached, attached);
  return attached;
}

t_zel_err object_unsubscribe(t_symbol *space, t_symbol *name, t_symbol *, void *client) {
  if (!name || !client) return -1;
  space = orNobox(space);
  std::lock_guard<std::recursive_mutex> hold(lock());
  t_subscription_entry *entry = entryFor(space, name, false);
  if (!entry || !subscriberOf(entry, client)) return -1;
  hashtab_delete(entry->subscribers, static_cast<t_symbol *>(client));
  object_detach(space, name, client);
  if (hashtab_getsize(entry->subscribers) == 0) deleteEntry(entry);
  return 0;
}

}  // extern "C"
