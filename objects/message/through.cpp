// The bus (see through.h). Lock rules: the name table lock guards binding,
// finding and the last detach of a main bus; a main bus's groups lock
// guards its groups vector (read while delivering, written to add or remove
// a group); a group's pending lock guards only its pending slot. A thread
// delivering over a bus holds its read lock while downstream code runs, so
// anything that would wait for the write lock on that thread is put off:
// an emptied group is retired and freed by the last delivery's end.

#include "objects/message/through.h"

#include <mutex>
#include <new>
#include <vector>

#include "objects/message/message_internal.h"
#include "zel/host/lockhold.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/sched.h"
#include "zel/host/symbols.h"

namespace zel::message {

struct SendData {
  std::atomic<int32_t> refs;
  t_symbol *s;
  long count;
  t_atom *atoms;
  t_through_completion done;
  void *arg;
};

struct ValueBlock {
  std::atomic<int32_t> refs;
  long count;
  t_atom atoms[1];
};

namespace {

using Groups = std::vector<t_through *>;
using PendingList = std::vector<SendData *>;
// The scoped lock hold.
using zel::sys::RwHold;

t_class *g_class = nullptr;
std::mutex g_names;
std::mutex g_makeLock;

// The buses this thread is delivering over, innermost last. Past the
// stack's size every bus counts as being delivered over, which only puts
// group removals off.
constexpr int kDeliveryStack = 64;
struct Delivering {
  t_through *bus[kDeliveryStack];
  int depth;
};
thread_local Delivering t_delivering;

bool deliveringOver(t_through *bus) {
  const Delivering &d = t_delivering;
  if (d.depth > kDeliveryStack) return true;
  for (int i = 0; i < d.depth; ++i)
    if (d.bus[i] == bus) return true;
  return false;
}

Groups *groupsOf(t_through *bus) { return static_cast<Groups *>(bus->groups.load(std::memory_order_acquire)); }

// ---- queued deliveries

SendData *sendDataNew(t_symbol *s, long count, const t_atom *atoms, t_through_completion done, void *arg) {
  auto *d = new (std::nothrow) SendData;
  if (!d) return nullptr;
  d->atoms = count > 0 ? static_cast<t_atom *>(sysmem_newptr(count * (long)sizeof(t_atom))) : nullptr;
  if (count > 0 && !d->atoms) {
    delete d;
    return nullptr;
  }
  for (long i = 0; i < count; ++i) d->atoms[i] = atoms[i];
  d->refs.store(1);
  d->s = s;
  d->count = count;
  d->done = done;
  d->arg = arg;
  return d;
}

void sendDataRelease(SendData *d) {
  if (d->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  sysmem_freeptr(d->atoms);
  t_through_completion done = d->done;
  void *arg = d->arg;
  delete d;
  if (done) done(arg);
}

void releasePending(PendingList *list) {
  if (!list) return;
  for (SendData *d : *list) sendDataRelease(d);
  delete list;
}

// ---- delivery

void sendit(t_through *x, t_symbol *s, long count, t_atom *atoms) {
  if (!outlet_get(x->outlet)) return;
  if (s == ps_bang)
    zel::outlet::sendBang(x->outlet);
  else if (s == ps_int)
    zel::outlet::sendInt(x->outlet, count > 0 ? atom_getlong(atoms) : 0);
  else if (s == ps_float)
    zel::outlet::sendFloat(x->outlet, count > 0 ? atom_getfloat(atoms) : 0.0);
  else if (s == ps_list)
    outlet_list(x->outlet, nullptr, (short)count, atoms);
  else
    outlet_anything(x->outlet, s, (short)count, atoms);
}

void sendPending(t_through *g) {
  critical_enter(g->pendingLock);
  auto *list = static_cast<PendingList *>(g->pending);
  g->pending = nullptr;
  critical_exit(g->pendingLock);
  if (!list) return;
  for (SendData *d : *list) sendit(g, d->s, d->count, d->atoms);
  releasePending(list);
}

bool servedAtOnce(t_scheduler *sender, t_scheduler *group) {
  if (!sender || !group || sender == group) return true;
  return sender->s_chained.load(std::memory_order_relaxed) && group->s_chained.load(std::memory_order_relaxed);
}

struct Send {
  t_scheduler *sender;
  long flags;
  t_symbol *s;
  long count;
  t_atom *atoms;
  t_through_completion done;
  void *arg;
  SendData *queued;
};

void queue(t_through *g, Send &m) {
  if (!m.queued) m.queued = sendDataNew(m.s, m.count, m.atoms, m.done, m.arg);
  if (m.queued) {
    m.queued->refs.fetch_add(1, std::memory_order_relaxed);
    critical_enter(g->pendingLock);
    auto *list = static_cast<PendingList *>(g->pending);
    if (!list) list = new (std::nothrow) PendingList;
    bool kept = false;
    if (list) {
      try {
        list->push_back(m.queued);
        kept = true;
      } catch (const std::bad_alloc &) {
      }
      g->pending = list;
    }
    critical_exit(g->pendingLock);
    if (!kept) sendDataRelease(m.queued);
  }
  double senderTime = 0, groupTime = 0;
  scheduler_gettime(m.sender, &senderTime);
  scheduler_gettime(g->scheduler, &groupTime);
  clock_fdelay(g->clock, senderTime - groupTime);
}

void serve(t_through *x, Send &m) {
  if (servedAtOnce(m.sender, x->scheduler))
    sendit(x, m.s, m.count, m.atoms);
  else if (!(m.flags & 1))
    queue(x, m);
}

// ---- groups

t_through *findGroupNolock(t_through *bus, t_scheduler *s) {
  Groups *groups = groupsOf(bus);
  if (!groups) return nullptr;
  for (t_through *g : *groups)
    if (g->scheduler == s) return g;
  return nullptr;
}

t_through *busAlloc(t_symbol *name, t_scheduler *s) {
  auto *x = static_cast<t_through *>(object_alloc(g_class));
  if (!x) return nullptr;
  new (&x->refcount) std::atomic<int32_t>(0);
  new (&x->valueLock) std::atomic<bool>(false);
  new (&x->destinations) std::atomic<int32_t>(0);
  new (&x->retired) std::atomic<bool>(false);
  new (&x->groups) std::atomic<void *>(nullptr);
  x->outlet = outlet_new(x, nullptr);
  x->name = name;
  x->scheduler = s;
  critical_new(&x->pendingLock);
  if (s) x->clock = clock_new_withscheduler(x, asMethod(sendPending), s);
  return x;
}

bool makeGroupLock(t_through *bus) {
  std::lock_guard<std::mutex> hold(g_makeLock);
  if (!bus->groupLock && systhread_rwlock_new(&bus->groupLock, 1) != 0) return false;
  if (!groupsOf(bus)) bus->groups.store(new (std::nothrow) Groups, std::memory_order_release);
  return groupsOf(bus) != nullptr;
}

// Frees every group that has no destinations left; waits for the
// deliveries under way on other threads.
void sweep(t_through *bus) {
  Groups emptied;
  {
    RwHold writing(bus->groupLock, RwHold::Write);
    bus->retired.store(false);
    Groups *groups = groupsOf(bus);
    for (auto it = groups->begin(); it != groups->end();) {
      if ((*it)->destinations.load() == 0) {
        emptied.push_back(*it);
        it = groups->erase(it);
      } else {
        ++it;
      }
    }
  }
  for (t_through *g : emptied) freeobject(&g->ob);
}

// Marks the bus as delivered over by this thread for the scope's life; the
// outermost end frees the groups retired meanwhile.
class DeliveryScope {
 public:
  explicit DeliveryScope(t_through *bus) : bus_(bus) {
    Delivering &d = t_delivering;
    if (d.depth < kDeliveryStack) d.bus[d.depth] = bus;
    ++d.depth;
  }
  ~DeliveryScope() {
    --t_delivering.depth;
    if (bus_->retired.load(std::memory_order_relaxed) && !deliveringOver(bus_)) sweep(bus_);
  }
  DeliveryScope(const DeliveryScope &) = delete;
  DeliveryScope &operator=(const DeliveryScope &) = delete;

 private:
  t_through *bus_;
};

// ---- stored value

void valueLock(t_through *x) {
  while (x->valueLock.exchange(true, std::memory_order_acquire)) {
  }
}
void valueUnlock(t_through *x) { x->valueLock.store(false, std::memory_order_release); }

void valueRelease(ValueBlock *b) {
  if (b && b->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) sysmem_freeptr(b);
}

void throughFree(t_through *x) {
  if (x->clock) freeobject(reinterpret_cast<t_object *>(x->clock));
  valueRelease(x->value);
  if (x->name && x->name->s_thing == &x->ob) x->name->s_thing = nullptr;
  if (Groups *groups = groupsOf(x)) {
    Groups left;
    {
      RwHold writing(x->groupLock, RwHold::Write);
      left.swap(*groups);
    }
    // Groups still listed were retired empty, or outlive their bus.
    for (t_through *g : left)
      if (g->destinations.load() == 0) freeobject(&g->ob);
    delete groups;
  }
  if (x->groupLock) systhread_rwlock_free(x->groupLock);
  releasePending(static_cast<PendingList *>(x->pending));
  critical_free(x->pendingLock);
}

// ---- methods of the bus object

void throughSend(t_through *x, t_symbol *s, long count, t_atom *atoms) {
  through_scheduler_sendit_extended(x, scheduler_get(), nullptr, 0, s, count, atoms, nullptr, nullptr);
}
void throughBang(t_through *x) { throughSend(x, ps_bang, 0, nullptr); }
void throughInt(t_through *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  throughSend(x, ps_int, 1, &a);
}
void throughFloat(t_through *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  throughSend(x, ps_float, 1, &a);
}
void throughList(t_through *x, t_symbol *, long count, t_atom *atoms) { throughSend(x, ps_list, count, atoms); }
long throughDblclick(t_through *) { return 0; }

}  // namespace

t_through *through_find(t_symbol *name) {
  if (!name || !g_class) return nullptr;
  t_object *thing = name->s_thing;
  if (!thing || thing->o_magic != OBJECT_MAGIC || object_class(thing) != g_class) return nullptr;
  return reinterpret_cast<t_through *>(thing);
}

t_through *through_new(t_symbol *name) {
  if (!name || !g_class) return nullptr;
  std::lock_guard<std::mutex> hold(g_names);
  if (name->s_thing) {
    t_through *bus = through_find(name);
    if (!bus) {
      object_error(nullptr, "%s: already exists", name->s_name);
      return nullptr;
    }
    bus->refcount.fetch_add(1, std::memory_order_acq_rel);
    return bus;
  }
  t_through *bus = busAlloc(name, nullptr);
  if (!bus) return nullptr;
  name->s_thing = &bus->ob;
  bus->refcount.store(1);
  return bus;
}

void through_detach(t_through *bus) {
  if (!bus) return;
  {
    std::lock_guard<std::mutex> hold(g_names);
    if (bus->refcount.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (bus->name->s_thing == &bus->ob) bus->name->s_thing = nullptr;
  }
  freeobject(&bus->ob);
}

long through_add(t_through *bus, t_scheduler *s, void *destination) {
  if (!bus) {
    bug("through_add: peer is NULL!");
    return 0;
  }
  if (!s) {
    outlet_add(bus->outlet, destination);
    return 0;
  }
  if (!groupsOf(bus) && !makeGroupLock(bus)) return -1;
  t_through *g = nullptr;
  {
    RwHold reading(bus->groupLock, RwHold::Read);
    g = findGroupNolock(bus, s);
    if (g) g->destinations.fetch_add(1);
  }
  if (!g) {
    t_through *made = busAlloc(bus->name, s);
    if (!made) return -1;
    if (systhread_rwlock_trywrlock(bus->groupLock) != 0) {
      freeobject(&made->ob);
      return -1;
    }
    g = findGroupNolock(bus, s);
    bool added = false;
    if (!g) {
      try {
        groupsOf(bus)->push_back(made);
        g = made;
        added = true;
      } catch (const std::bad_alloc &) {
      }
    }
    if (g) g->destinations.fetch_add(1);
    systhread_rwlock_wrunlock(bus->groupLock);
    if (!added) freeobject(&made->ob);
    if (!g) return -1;
  }
  outlet_add(g->outlet, destination);
  return 0;
}

void through_rm(t_through *bus, t_scheduler *s, void *destination) {
  if (!bus) return;
  if (!s) {
    outlet_rm(bus->outlet, destination);
    return;
  }
  if (!groupsOf(bus)) return;
  long left = -1;
  {
    RwHold reading(bus->groupLock, RwHold::Read);
    if (t_through *g = findGroupNolock(bus, s)) {
      outlet_rm(g->outlet, destination);
      left = g->destinations.fetch_sub(1) - 1;
    }
  }
  if (left != 0) return;
  if (deliveringOver(bus))
    bus->retired.store(true);
  else
    sweep(bus);
}

void through_scheduler_sendit_extended(t_through *bus, t_scheduler *sender, t_object *device, long flags,
                                       t_symbol *s, long count, t_atom *atoms, t_through_completion done,
                                       void *arg) {
  if (!bus) {
    if (done) done(arg);
    return;
  }
  Send m{systhread_ismainthread() ? nullptr : sender, flags, s, count, atoms, done, arg, nullptr};
  {
    DeliveryScope scope(bus);
    serve(bus, m);
    if (Groups *groups = groupsOf(bus)) {
      RwHold reading(bus->groupLock, RwHold::Read);
      for (size_t i = 0; i < groups->size(); ++i) serve((*groups)[i], m);
    }
  }
  if (device) object_method(device, ps_handlesend, bus->name, s, (void *)count, atoms);
  if (m.queued)
    sendDataRelease(m.queued);
  else if (done)
    done(arg);
}

void through_scheduler_sendit(t_through *bus, t_scheduler *sender, t_object *device, long flags, t_symbol *s,
                              long count, t_atom *atoms) {
  through_scheduler_sendit_extended(bus, sender, device, flags, s, count, atoms, nullptr, nullptr);
}

void through_withoutlet(t_through *bus, t_scheduler *s, void (*use)(void *outlet, void *arg), void *arg) {
  if (!bus) return;
  DeliveryScope scope(bus);
  if (!groupsOf(bus)) {
    use(bus->outlet, arg);
    return;
  }
  RwHold reading(bus->groupLock, RwHold::Read);
  t_through *g = findGroupNolock(bus, s);
  use(g ? g->outlet : bus->outlet, arg);
}

void through_store(t_through *bus, long count, const t_atom *atoms) {
  ValueBlock *b = nullptr;
  if (count > 0) {
    b = static_cast<ValueBlock *>(sysmem_newptr((long)sizeof(ValueBlock) + (count - 1) * (long)sizeof(t_atom)));
    if (!b) return;
    new (&b->refs) std::atomic<int32_t>(1);
    b->count = count;
    for (long i = 0; i < count; ++i) b->atoms[i] = atoms[i];
  }
  valueLock(bus);
  ValueBlock *old = bus->value;
  bus->value = b;
  valueUnlock(bus);
  valueRelease(old);
}

void through_withvalue(t_through *bus, void (*use)(long count, t_atom *atoms, void *arg), void *arg) {
  valueLock(bus);
  ValueBlock *b = bus->value;
  if (b) b->refs.fetch_add(1, std::memory_order_relaxed);
  valueUnlock(bus);
  if (b)
    use(b->count, b->atoms, arg);
  else
    use(0, nullptr, arg);
  valueRelease(b);
}

void through_initclass() {
  t_class *c = class_new("through", nullptr, asMethod(throughFree), sizeof(t_through), nullptr, 0);
  if (!c) return;
  class_addmethod(c, asMethod(throughBang), "bang", 0);
  class_addmethod(c, asMethod(throughInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(throughFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(throughList), "list", atomtype_gimme, 0);
  class_addmethod(c, asMethod(throughSend), "anything", atomtype_gimme, 0);
  class_addmethod(c, asMethod(throughDblclick), "dblclick", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_class = c;
}

}  // namespace zel::message
