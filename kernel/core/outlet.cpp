// Outlets: the class (built on first use through the old-style steps), the
// creators, the owner's outlet list and its queries, enabling, monitors on
// single links, and freeing. The owner's list is changed by its owner's
// thread (creation and freeing happen while the owner is built or ended).

#include "kernel/core/outlet_internal.h"

#include "kernel/core/binbuf_internal.h"
#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/oldstyle_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "kernel/data/hashtab_internal.h"
#include "zel/hashtab.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

using zel::asMethod;
using zel::outlet::firstLink;
using zel::outlet::nextLink;

// The class, built on first use by obj_new.
t_messlist *s_outlet_class = nullptr;

// Run by obj_new when s_outlet_class is still null. Each message an outlet receives is handled by
// the matching send function, so a message sent to the outlet object goes out through its links.
void c_outlet() {
  c_new(ps_outlet, asMethod(outlet_free), sizeof(t_outlet), 1, 0);
  c_addmess(asMethod(outlet_bang), ps_bang, 0);
  c_addmess(asMethod(outlet_int), ps_int, atomtype_long, 0);
  c_addmess(asMethod(outlet_float), ps_float, atomtype_float, 0);
  c_addmess(asMethod(outlet_list), ps_list, atomtype_gimme, 0);
  c_addmess(asMethod(outlet_anything), ps_anything, atomtype_gimme, 0);
}

// Every creator comes through here. The outlet is not on its owner's list yet: atHead, append or
// outlet_insert_after puts it there. Null when obj_new gives nothing.
t_outlet *make(void *owner, t_symbol *type) {
  auto *x = static_cast<t_outlet *>(obj_new(&s_outlet_class, asMethod(c_outlet)));
  if (!x) return nullptr;
  x->owner = static_cast<t_object *>(owner);
  x->type = type;
  // Needs x->type, so it comes after it.
  zel::outlet::setRoad(x);
  x->sole.store(nullptr, std::memory_order_relaxed);
  return x;
}

}  // namespace

namespace zel::outlet {

// Precomputes the test sendValue makes per message. An enabled "int" outlet gets 0 for int, which
// selects the cached method, and ROAD_UNCACHED for bang and float. Must be called again whenever
// the type or the disabled flag changes.
void setRoad(t_outlet *x) {
  // The order must agree with the FixedSelector values, because sendValue indexes road with them.
  static t_symbol *const selectors[3] = {ps_bang, ps_int, ps_float};
  uint8_t disabled = (x->flags.load(std::memory_order_relaxed) & OUTLET_DISABLED) ? ROAD_DISABLED : 0;
  for (int k = 0; k < 3; ++k)
    x->road[k].store(disabled | (x->type == selectors[k] ? 0 : ROAD_UNCACHED), std::memory_order_relaxed);
}

// To be called after every change of the links or their monitors. The senders serve the sole link
// without reading its gate, so a monitored link must not be stored here; it is then reached by a
// walk, which does read the gate.
void setSole(t_outlet *x) {
  t_dll *l = firstLink(x);
  bool sole = l && !nextLink(l) && !(l->gate.load(std::memory_order_acquire) & LINK_MONITORED);
  x->sole.store(sole ? l : nullptr, std::memory_order_release);
}

}  // namespace zel::outlet

namespace {

// Gives the address of the head, so that callers can splice at the front as they do at any next
// pointer.
t_outlet **listHead(t_object *owner) { return reinterpret_cast<t_outlet **>(&owner->o_outlet); }

// Outlets made in turn end up reversed: after A, then B, the list is B, A and B has ordinal 0.
// Without an owner the outlet is on no list.
void *atHead(void *owner, t_symbol *type) {
  t_outlet *x = make(owner, type);
  if (x && owner) {
    x->next = *listHead(x->owner);
    *listHead(x->owner) = x;
  }
  return x;
}

void append(t_outlet *x, t_outlet **place) {
  while (*place) place = &(*place)->next;
  *place = x;
}

// Monitors are set by the owner's thread, which holds no walk of its own.
t_dll *findLink(void *x, void *receiver) {
  if (!x) return nullptr;
  for (t_dll *l = firstLink(static_cast<t_outlet *>(x)); l; l = nextLink(l))
    if (l->receiver == receiver) return l;
  return nullptr;
}

const char *className(t_object *x) {
  t_symbol *s = x ? object_classname(x) : nullptr;
  return s ? s->s_name : "";
}

}  // namespace

namespace zel::outlet {

// False for everything until the first outlet has built the class. Liveness is tested before the
// class is read from the object.
bool isOutlet(const void *x) {
  t_messlist *h = __atomic_load_n(&s_outlet_class, __ATOMIC_ACQUIRE);
  return x && h && zel::dispatch::isLive(x) &&
         zel::classes::fromObject(const_cast<void *>(x)) == reinterpret_cast<t_class *>(h[0].selector);
}

}  // namespace zel::outlet

extern "C" {

void *outlet_new(void *owner, const char *type) { return atHead(owner, type ? gensym(type) : nullptr); }
void *c_outlet_new(void *owner, t_symbol *type) { return atHead(owner, type); }
void *bangout(void *owner) { return atHead(owner, ps_bang); }
void *intout(void *owner) { return atHead(owner, ps_int); }
void *floatout(void *owner) { return atHead(owner, ps_float); }
void *listout(void *owner) { return atHead(owner, ps_list); }

// Unlike the other creators, keeps the order of creation: the newest outlet gets the highest
// ordinal.
void *outlet_append(void *owner, void *, t_symbol *type) {
  t_outlet *x = make(owner, type);
  if (x && owner) append(x, listHead(x->owner));
  return x;
}

// A null after means the front. Otherwise after must be on the list of the same owner, since
// outlet_free looks for the outlet there.
void *outlet_insert_after(void *owner, void *, t_symbol *type, void *after) {
  if (!after) return atHead(owner, type);
  t_outlet *x = make(owner, type);
  if (!x) return nullptr;
  auto *a = static_cast<t_outlet *>(after);
  x->next = a->next;
  a->next = x;
  return x;
}

short outlet_connected(void *x, void *object) {
  if (!x || !object) return 0;
  zel::outlet::WalkGuard walk;
  for (t_dll *l = firstLink(static_cast<t_outlet *>(x)); l; l = nextLink(l)) {
    if (l->receiver == object) return 1;
    // An inlet counts as its owner, so object may be the receiver itself or the object behind the
    // inlet.
    if (zel::outlet::isInlet(l->receiver) && reinterpret_cast<t_inlet *>(l->receiver)->owner == object)
      return 1;
  }
  return 0;
}

void *outlet_get(void *x) {
  zel::outlet::WalkGuard walk;
  t_dll *l = x ? firstLink(static_cast<t_outlet *>(x)) : nullptr;
  return l ? l->receiver : nullptr;
}

// outlet_doadd publishes a new link as the head, so 0 is the latest connection; -1 when there is
// none.
t_atom_long outlet_getorder(void *x, void *receiver) {
  if (!x) return -1;
  zel::outlet::WalkGuard walk;
  t_atom_long i = 0;
  for (t_dll *l = firstLink(static_cast<t_outlet *>(x)); l; l = nextLink(l), ++i)
    if (l->receiver == receiver) return i;
  return -1;
}

long outlet_hasmultipleconnections(void *x) {
  zel::outlet::WalkGuard walk;
  t_dll *l = x ? firstLink(static_cast<t_outlet *>(x)) : nullptr;
  return l && nextLink(l) ? 1 : 0;
}

t_atom_long outlet_count(void *object) {
  if (!object) return 0;
  t_atom_long n = 0;
  for (t_outlet *o = *listHead(static_cast<t_object *>(object)); o; o = o->next) ++n;
  return n;
}

// Counts from 0: with three outlets, 2 gives the last and 3 gives null.
void *outlet_nth(void *object, t_atom_long n) {
  if (!object || n < 0) return nullptr;
  t_outlet *o = *listHead(static_cast<t_object *>(object));
  for (; o && n > 0; --n) o = o->next;
  return o;
}

t_atom_long outlet_ordinal(void *x) {
  auto *o = static_cast<t_outlet *>(x);
  if (!o || !o->owner) return 0;
  short n = 0;
  for (t_outlet *p = *listHead(o->owner); p && p != o; p = p->next) ++n;
  return n;
}

void outlet_enable(void *x, short on) {
  auto *o = static_cast<t_outlet *>(x);
  if (!o) return;
  if (on)
    o->flags.fetch_and((uint8_t)~OUTLET_DISABLED);
  else
    o->flags.fetch_or(OUTLET_DISABLED);
  // The single-value senders test road rather than flags on their short road, so it must follow
  // the flag at once.
  zel::outlet::setRoad(o);
}

void outlet_addmonitor(void *x, t_object *monitor, void *receiver, t_symbol *key, t_atom_ulong flags) {
  t_dll *l = findLink(x, receiver);
  if (!l) return;
  l->monitorflags = flags;
  // Drops what the link held under this key, so that a second call replaces the monitor.
  object_obex_chuck(l, key);
  object_obex_storeflags(l, key, monitor, 1);
  // Set after the monitor is stored: a walk that sees the mark also finds the flags and the
  // monitor.
  if (flags & 1) l->gate.fetch_or(LINK_MONITORED, std::memory_order_release);
  zel::outlet::setSole(static_cast<t_outlet *>(x));
}

void outlet_removemonitor(void *x, void *receiver, t_symbol *key, t_atom_ulong flags) {
  t_dll *l = findLink(x, receiver);
  if (!l) return;
  l->monitorflags &= ~flags;
  // Only bit 0 keeps the mark: flags of 3 less 2 leave 1 and the link stays monitored, while 3
  // less 1 leave 2 and the mark goes.
  if (!(l->monitorflags & 1)) l->gate.fetch_and((uint8_t)~LINK_MONITORED, std::memory_order_release);
  zel::outlet::setSole(static_cast<t_outlet *>(x));
  object_obex_chuck(l, key);
}

// Links go first, through outlet_rm, so that inlets are told while the outlet is still whole; then
// it leaves its owner's list.
void outlet_free(void *x) {
  auto *o = static_cast<t_outlet *>(x);
  while (t_dll *l = firstLink(o)) outlet_rm(o, l->receiver);
  if (o->owner) {
    t_outlet **place = listHead(o->owner);
    while (*place && *place != o) place = &(*place)->next;
    if (*place)
      *place = o->next;
    else
      bug("outlet: %s: didn't find it", className(o->owner));
  }
  // By now no link remains, and outlet_cache makes no cache for an outlet without connections.
  zel::outlet::freeCache(o);
}

void outlet_delete(void *x) {
  auto *o = static_cast<t_outlet *>(x);
  if (!o) return;
  if (o->owner) {
    t_object *patcher = nullptr, *box = nullptr;
    object_obex_lookup(o->owner, ps_pound_P, &patcher);
    object_obex_lookup(o->owner, ps_pound_B, &box);
    // The patcher removes the cords while the outlet still exists. An owner lacking either entry
    // skips this, and outlet_free drops the links.
    if (patcher && box)
      object_method_imp(patcher, ps_freelinesconnectedto, box, nullptr, o, nullptr, nullptr, nullptr,
                        nullptr, nullptr);
  }
  freeobject(reinterpret_cast<t_object *>(o));
}

}  // extern "C"
