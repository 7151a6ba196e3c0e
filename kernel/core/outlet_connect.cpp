// Connecting and disconnecting outlets, the checks that decide whether a
// connection is allowed, the "userconnect" notification of the objects
// upstream, and the look-through from an outlet inside a subpatcher to the
// outlets that feed its inlet. Links change under the owner's scheduler
// lock; deliveries read them without one (outlet_internal.h).

#include "kernel/core/outlet_internal.h"

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "kernel/sys/sched_internal.h"
#include "zel/critical.h"
#include "zel/inlet.h"
#include "zel/object.h"
#include "zel/post.h"
#include "zel/sched.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace {

using zel::invoke;
using zel::dispatch::isLive;
using zel::outlet::firstLink;
using zel::outlet::nextLink;

const char *text(const t_symbol *s) { return s ? s->s_name : ""; }

t_symbol *symCheckin() {
  return ps_checkin;
}

// A function found as egetfn finds it; nullfn counts as none.
method found(t_object *x, t_symbol *s) {
  method f = egetfn(x, s);
  return f == zel::asMethod(nullfn) ? nullptr : f;
}

const char *ownerClassName(t_object *x) {
  x = zel::outlet::receiverOwner(x);
  return x ? text(object_classname(x)) : "";
}

bool linked(t_outlet *x, void *receiver) {
  for (t_dll *l = firstLink(x); l; l = nextLink(l))
    if (l->receiver == receiver) return true;
  return false;
}

// zgetfn's answer, with nullfn standing for a missing one on a bad owner.
void userconnect(t_object *owner, t_outlet *source) {
  if (!owner) return;
  method f = zgetfn(owner, ps_userconnect);
  if (!isLive(owner)) f = zel::asMethod(nullfn);
  if (f) invoke(f, owner, source);
}

t_outlet *sourceOutlet(t_dll *record) { return reinterpret_cast<t_outlet *>(record->fn); }

bool singleValueType(const t_symbol *type) { return type == ps_bang || type == ps_int || type == ps_float; }

// A typed "bang", "int" or "float" outlet into an inlet of the same type
// calls the inlet's method on its target directly (what the inlet's own
// method would do), and into an untyped inlet before a plain proxy the
// proxy's hop with the proxy; inlet_to keeps the target up to date.
void bypassInlet(t_outlet *o, t_dll *l) {
  if (!singleValueType(o->type) || !zel::outlet::isInlet(l->receiver)) return;
  auto *i = reinterpret_cast<t_inlet *>(l->receiver);
  if (l->fn != getfn_shared(l->receiver, o->type)) return;
  if (i->selector == o->type) {
    l->fn = i->fn;
    l->callee = i->target;
  } else if (!i->selector && zel::outlet::plainProxy(i->target)) {
    l->fn = zel::outlet::proxyHop(o->type);
    l->callee = i->target;
  }
}

}  // namespace

namespace zel::outlet {

const uint32_t kNoReceiverVersion = 0;  // plus 1 never equals the "none yet" of 0

OwnerLock::OwnerLock(t_object *owner) {
  t_scheduler *s = zel::sched::soleGlobal();
  if (!s) s = scheduler_fromobject(owner);
  void *c = s ? (void *)s->s_critical : nullptr;
  if (!s || s->s_chained.load(std::memory_order_relaxed) || !c || c == (void *)-1) c = nullptr;
  critical_ = c;
  critical_enter(static_cast<t_critical>(critical_));
}

OwnerLock::~OwnerLock() { critical_exit(static_cast<t_critical>(critical_)); }

// Walks may read the link meanwhile: a proxy's hop is stored before its
// proxy and taken back after, so that a walk never calls the inlet's
// method with the proxy (the hop serves an inlet as the inlet does).
void followInlet(t_outlet *o, t_dll *l) {
  auto *i = reinterpret_cast<t_inlet *>(l->receiver);
  bool viaProxy = isProxyHop(l->fn);
  if (l->callee != l->receiver && !viaProxy) {
    __atomic_store_n(&l->callee, i->target, __ATOMIC_RELEASE);
    return;
  }
  if (!isOutlet(o) || !singleValueType(o->type)) return;
  if (!i->selector && plainProxy(i->target)) {
    __atomic_store_n(&l->fn, proxyHop(o->type), __ATOMIC_RELEASE);
    __atomic_store_n(&l->callee, i->target, __ATOMIC_RELEASE);
  } else if (viaProxy) {
    method f = getfn_shared(l->receiver, o->type);
    __atomic_store_n(&l->callee, l->receiver, __ATOMIC_RELEASE);
    __atomic_store_n(&l->fn, f ? f : zel::asMethod(nullfn), __ATOMIC_RELEASE);
  }
}

}  // namespace zel::outlet

extern "C" {

short outlet_docheck(void *x, void *receiver, char report) {
  auto *o = static_cast<t_outlet *>(x);
  auto *r = static_cast<t_object *>(receiver);
  if (!o || !r) return 1;
  if (linked(o, r)) {
    if (report) object_warn(r, "outlet_add: already in table");
    return 1;
  }
  if (!o->type) return 0;
  if (method checkin = found(r, symCheckin())) {
    if (!invoke<t_ptr_int>(checkin, r, o->type)) return 0;
    if (report) {
      object_error(o->owner, "can't connect (%s) to (%s)", ownerClassName(o->owner), ownerClassName(r));
      object_post(nullptr, "(doesn't match \"%s\")", text(o->type));
    }
    return 1;
  }
  if (found(r, o->type) || found(r, ps_anything)) return 0;
  if (o->type == ps_list || o->type == ps_float || o->type == ps_int) {
    if (zgetfn(r, ps_int) || zgetfn(r, ps_float)) return 0;
  }
  return 1;
}

short outlet_canadd(void *x, void *receiver) { return outlet_docheck(x, receiver, 0) == 0 ? 1 : 0; }

short outlet_add(void *x, void *receiver) {
  auto *o = static_cast<t_outlet *>(x);
  if (!o) return 1;
  zel::outlet::OwnerLock hold(o->owner);
  if (outlet_docheck(o, receiver, 1)) return 1;
  outlet_doadd(o, receiver);
  return 0;
}

long outlet_doadd(void *x, void *receiver) {
  auto *o = static_cast<t_outlet *>(x);
  auto *r = static_cast<t_object *>(receiver);
  auto *l = static_cast<t_dll *>(dll_new(o->connections.load(std::memory_order_relaxed)));
  if (!l) return 0;
  l->receiver = r;
  for (int k = 0; k < 4; ++k) {
    l->exactFn[k] = nullptr;
    l->exactVersion[k] = 0;
  }
  l->receiverVersion = &zel::outlet::kNoReceiverVersion;
  if (o->type) {
    method f = nullptr;
    if (isLive(r))
      f = getfn_shared(r, o->type);
    else
      bug("egetfn (%s): corrupt object", text(o->type));
    l->fn = f ? f : zel::asMethod(nullfn);
  }
  l->callee = r;
  bypassInlet(o, l);
  // Published last: a walk sees the link only once it is complete.
  o->connections.store(l, std::memory_order_release);
  zel::outlet::setSole(o);
  if (zel::outlet::isInlet(r)) inlet_notify(r, o, l);
  return 0;
}

void outlet_rm(void *x, void *receiver) {
  auto *o = static_cast<t_outlet *>(x);
  if (!o) return;
  zel::outlet::OwnerLock hold(o->owner);
  t_dll *l = firstLink(o);
  while (l && l->receiver != receiver) l = nextLink(l);
  if (!l) {
    bug("outlet_rm: wasn't in table");
    return;
  }
  if (zel::outlet::isInlet(receiver)) inlet_notify(receiver, o, nullptr);
  // Unlinked at once; the link keeps its next pointer for walks that hold
  // it and is freed once they ended.
  t_dll *next = l->next.load(std::memory_order_relaxed);
  if (o->connections.load(std::memory_order_relaxed) == l) o->connections.store(next, std::memory_order_release);
  if (next) next->prev = l->prev;
  if (l->prev) l->prev->next.store(next, std::memory_order_release);
  zel::outlet::setSole(o);
  zel::outlet::retire(l);
}

void outlet_notify(void *x) {
  auto *o = static_cast<t_outlet *>(x);
  if (!o) return;
  if (o->chained) {
    checkchain(o);
    return;
  }
  userconnect(o->owner, o);
}

void checkchain(void *x) {
  auto *o = static_cast<t_outlet *>(x);
  if (!o || !zel::outlet::isInlet(o->chained)) return;
  for (t_dll *s = reinterpret_cast<t_inlet *>(o->chained)->sources; s; s = s->next.load()) {
    t_outlet *src = sourceOutlet(s);
    if (!zel::outlet::isOutlet(src)) continue;
    if (src->chained)
      checkchain(src);
    else
      userconnect(src->owner, src);
  }
}

t_symbol *outlet_gets2(void *x, t_object **owner, long *ordinal) {
  auto *o = static_cast<t_outlet *>(x);
  if (!o) return nullptr;
  if (!o->chained) {
    if (ordinal) *ordinal = (long)outlet_ordinal(o);
    return o->type;
  }
  if (!zel::outlet::isInlet(o->chained)) return nullptr;
  for (t_dll *s = reinterpret_cast<t_inlet *>(o->chained)->sources; s; s = s->next.load()) {
    t_outlet *src = sourceOutlet(s);
    if (!zel::outlet::isOutlet(src)) continue;
    if (owner) *owner = src->owner;
    if (t_symbol *type = outlet_gets2(src, owner, ordinal)) return type;
  }
  return nullptr;
}

void outlet_gets2_nth(void *x, long n, t_object **owner, t_symbol **type, long *ordinal, long direct) {
  auto *o = static_cast<t_outlet *>(x);
  if (!o || (!o->chained && n != 0 && direct == 0)) return;
  while (o->chained) {
    if (!zel::outlet::isInlet(o->chained)) return;
    t_dll *s = reinterpret_cast<t_inlet *>(o->chained)->sources;
    for (long i = 0; s && i < n; ++i) s = s->next.load();
    while (s && !zel::outlet::isOutlet(sourceOutlet(s))) s = s->next.load();
    if (!s) return;
    o = sourceOutlet(s);
    if (owner) *owner = o->owner;
  }
  if (ordinal) *ordinal = (long)outlet_ordinal(o);
  if (type) *type = o->type;
}

}  // extern "C"
