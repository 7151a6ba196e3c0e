// The registry's record, lock and shared steps, for the registration files
// and for object lifetime (freeobject drops registrations through them).
//
// Notification walks take no lock. What they read (a registered object's
// record and its published client list) is only ever unlinked under the
// registry lock and handed to retire(), which frees it once every walk that
// began before the unlinking has ended.
#pragma once

#include <atomic>
#include <mutex>

#include "kernel/core/obex_internal.h"
#include "kernel/data/hashtab_internal.h"
#include "zel/host/method.h"
#include "zel/object_register.h"

struct t_mobex;

namespace zel::registration {

// Something unlinked from what walks read, waiting to be freed.
struct Retired {
  Retired *next;
  void (*release)(Retired *item);
};

struct ClientLink;
struct ClientList;

}  // namespace zel::registration

// The registration record ("reg_object"): the fields up to clientcount in
// their fixed order, then what only the registry uses.
struct t_reg_object {
  t_object ob;
  t_symbol *name;
  t_object *object;
  t_atom_long refcount;
  t_hashtab *clients;  // client -> its link, 13 slots, growing
  t_atom_long clientcount;
  // The clients in attach order as object_notify walks them. An attach
  // appends while there is room (a walk reads only the count it found at
  // its start); a full or stale-heavy list is replaced, never shrunk.
  std::atomic<zel::registration::ClientList *> published;
  // Links already detached but still in the published list, until the
  // next replacement; and how many.
  zel::registration::ClientLink *stale;
  t_atom_long stalecount;
  zel::registration::Retired retired;
};

namespace zel::registration {

// The one recursive lock of the registry (_reg_object_mutex).
std::recursive_mutex &lock();
// Makes the name-space table and the pointer map (kernel start-up).
t_zel_err init();

// While alive, nothing retired after it began is freed. Takes no lock.
class WalkScope {
 public:
  WalkScope();
  ~WalkScope();
  WalkScope(const WalkScope &) = delete;
  WalkScope &operator=(const WalkScope &) = delete;

 private:
  int parity_;
};

// Frees the item once the walks running now have ended (at once when none
// runs). The caller holds lock().
void retire(Retired *item);
// The number of items still waiting (tests).
long retiredCount();

// The space's name table, made when `make` (reg_object_namespace_fromsym);
// null for the empty symbol.
t_hashtab *nameTable(t_symbol *space, bool make);
// The record under the name, or null (object_findregistered_regob).
t_reg_object *findRecord(t_hashtab *table, t_symbol *name);
// The record behind an object's status block, or null; lock() held.
t_reg_object *recordOf(void *x);
// The space and name the object is registered under, never registering
// one marked to register on demand; false when it has none. The space may
// be skipped (null).
bool registeredName(void *x, t_symbol **space, t_symbol **name);
// Drops one registration reference without unregistering (never below 1).
t_zel_err decrementRegistered(void *x);
// Detaches an object that is being freed from every object it is attached to.
void detachFromServers(t_object *x);
// At unregistration: the clients stop hearing the object and lose it from
// their server lists. lock() held.
void dropClients(t_reg_object *rec);
// Frees the record's client links and lists (its walks have ended).
void freeClients(t_reg_object *rec);
// Attaches the waiting subscribers of (space, name) to a new registration;
// true when there were any. lock() held.
bool attachSubscribers(t_symbol *space, t_symbol *name, t_reg_object *rec);
// Calls the client's notify method; its result, or 0 without one.
t_zel_err notifyOne(void *client, t_symbol *name, t_symbol *message, void *sender, void *data);
// notifyWith for an object that has clients.
t_zel_err notifyClients(void *x, t_mobex *m, t_atom_ulong flags, t_symbol *message, void *data);
// object_notify for a living object whose status block is m (null for none),
// for a caller that has the block at hand. Every attribute write notifies:
// an object that hears only itself, or nobody, is served inline.
inline t_zel_err notifyWith(void *x, t_mobex *m, t_symbol *message, void *data) {
  if (!m) return 0;
  t_atom_ulong flags = m->flags.load();
  if (flags & OBEX_HASCLIENTS) return notifyClients(x, m, flags, message, data);
  if (!(flags & OBEX_NOTIFYSELF)) return 0;
  t_ptr_int cached = m->notify.load(std::memory_order_acquire);
  method fn = cached != kNotifyUnknown ? reinterpret_cast<method>(cached) : zel::obex::notifyMethod(x, m);
  if (fn) zel::invoke(fn, x, m->regname, message, x, data);
  return 0;
}

}  // namespace zel::registration

// The registration classes and the "refcount" attribute (kernel start-up).
void reg_object_init(void);
