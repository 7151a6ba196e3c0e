// Proxies: objects behind untyped inlets that call their owner's ordinary
// methods and record on the calling thread which inlet a message came in.
// The thread's active proxy and number live in one thread-local slot, so
// proxies of one object may be called on several threads at once.

#include <mutex>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/outlet_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "zel/inlet.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/proxy.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace {

using zel::asMethod;
using zel::outlet::g_proxyClass;
using zel::invoke;

// The head (owner, number, the epoch it was last found serving its owner
// under) is what the question reads, inline where it is asked.
struct t_proxy : zel::proxy::Head {
  t_atom_long *location;
  method intFn;
  method bangFn;
  method floatFn;
  method listFn;
  t_symbol *anythingMap;
  t_inlet *inlet;
};

// s_proxy_activeproxy and s_proxy_activeid in one initial-exec slot beside
// the outlet's thread record (zel/host/proxy.h): read on every proxy call
// without a call. The active proxy's number is the thread's inlet number,
// except while one of its owner's outlets delivers and the number 0 is
// handed over to the delivery.
using zel::proxy::activeWord;
using zel::proxy::kCounts;
inline void setActiveWord(uintptr_t w) { zel::outlet::t_slots.activeProxy = reinterpret_cast<void *>(w); }
inline t_proxy *activeProxy() { return reinterpret_cast<t_proxy *>(activeWord() & ~kCounts); }
inline t_atom_long activeId() { return activeWord() & kCounts ? activeProxy()->number : 0; }

std::once_flag g_proxyOnce;

t_symbol *symBang() {
  return ps_bang;
}

// True when the proxy is the target of one of the object's inlets.
bool walkServes(const t_proxy *p, t_object *x) {
  if (!x || zel::classes::fromObject(x)->short_header) return false;
  for (auto *i = static_cast<t_inlet *>(x->o_inlet); i; i = i->next)
    if (zel::outlet::isInlet(i) && i->target == &p->ob) return true;
  return false;
}

__attribute__((noinline)) bool servesAfterWalk(t_proxy *p, t_object *x) {
  uint64_t epoch = zel::outlet::inletEpoch();
  if (!walkServes(p, x)) return false;
  if (x == p->owner) __atomic_store_n(&p->servesOwnerAt, epoch, __ATOMIC_RELAXED);
  return true;
}

// The owner's answer stands while no inlet anywhere was made, freed or
// retargeted since it was found.
inline bool servesObject(t_proxy *p, t_object *x) {
  return p && (zel::proxy::servesOwner(p, x) || servesAfterWalk(p, x));
}

// Given the slot's word, so that the question keeps no pointer of its own.
__attribute__((noinline)) t_atom_long numberAfterWalk(uintptr_t w, t_object *x) {
  auto *p = reinterpret_cast<t_proxy *>(w - kCounts);
  return servesAfterWalk(p, x) ? p->number : 0;
}

// Brackets one call of the owner: the location and the thread's active
// proxy hold this proxy while it runs and get their values back after,
// also when the call throws. Deliveries the owner makes meanwhile take the
// framed road, which hands the proxy bookkeeping to the owner's outlets:
// the short road closes for the call and nothing opens it while a proxy is
// active. Few values live across the call, so that they stay in
// registers. Called from the short road (the hop of a proxy without a
// location), the state before is known: no proxy active and the short road
// open at the thread's limit; nothing is kept.
template <bool OnShortRoad, class Call>
inline void bracket(t_proxy *p, Call call) {
  using zel::outlet::t_slots;
  uintptr_t outer = OnShortRoad ? 0 : activeWord();
  char *fastLimit = OnShortRoad ? nullptr : t_slots.fastLimit;
  t_atom_long saved = 0;
  if (t_atom_long *at = OnShortRoad ? nullptr : p->location) {
    saved = *at;
    *at = p->number;
  }
  setActiveWord(reinterpret_cast<uintptr_t>(p) | kCounts);
  zel::outlet::closeFastRoad();
  auto restore = [&] {
    setActiveWord(outer);
    t_slots.fastLimit = OnShortRoad ? t_slots.limit : fastLimit;
    if (t_atom_long *at = OnShortRoad ? nullptr : p->location) *at = saved;
  };
  try {
    call();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

// In the place of an owner's missing "bang", "int" or "float" method, so
// that a proxy's call needs no test: each reports on behalf of the owner.
void missing(t_object *owner, t_symbol *s) { object_error(owner, "doesn't understand \"%s\"", s->s_name); }
void *reportBang(t_object *owner) {
  missing(owner, symBang());
  return nullptr;
}
void *reportInt(t_object *owner, t_atom_long) {
  missing(owner, ps_int);
  return nullptr;
}
void *reportFloat(t_object *owner, double) {
  missing(owner, ps_float);
  return nullptr;
}

// The owner's method for a selector as construction finds it, or the report.
method ownerMethod(t_object *owner, t_symbol *s, method report) {
  method f = owner ? zgetfn(owner, s) : nullptr;
  return f ? f : report;
}

t_proxy *attach(t_proxy *p, void *inlet) {
  if (!p) return nullptr;
  if (!inlet) {
    freeobject(&p->ob);
    return nullptr;
  }
  p->inlet = static_cast<t_inlet *>(inlet);
  return p;
}

// The owner's method for a single value (or the report) through the
// bracket.
template <bool OnShortRoad, typename... V>
void callOwner(t_proxy *p, method t_proxy::*fn, V... value) {
  bracket<OnShortRoad>(p, [=] { invoke(p->*fn, p->owner, value...); });
}

// A proxy with a location reached on the short road: the full bracket, out
// of line, so that the short road's hop keeps only what its own needs.
template <typename... V>
__attribute__((noinline)) void callLocated(t_proxy *p, method t_proxy::*fn, V... value) {
  callOwner<false>(p, fn, value...);
}

// The methods links cache for a proxy's inlet (outlet_internal.h). A proxy
// that is no longer plain (freed, or given methods of its own) is served as
// the inlet serves any other target: its method looked up by name. The
// link's callee was a live proxy when it was cached, so its magic word
// alone tells whether it still is one.
inline bool stillPlain(t_object *x) {
  t_class *proxies = g_proxyClass;
  return x->o_magic == OBJECT_MAGIC && zel::classes::fromObject(x) == proxies &&
         !(proxies->flags & CLASS_FLAG_OBJECT_METHOD);
}

template <typename... V>
__attribute__((noinline)) void byName(t_object *x, t_symbol *s, V... value) {
  invoke(getfn(x, s), x, value...);
}

template <bool OnShortRoad, typename... V>
inline void hop(t_object *x, method t_proxy::*fn, t_symbol *s, V... value) {
  if (__builtin_expect(!stillPlain(x), 0)) return byName(x, s, value...);
  auto *p = reinterpret_cast<t_proxy *>(x);
  if (!OnShortRoad) return callOwner<false>(p, fn, value...);
  if (p->location) return callLocated(p, fn, value...);
  callOwner<true>(p, fn, value...);
}

template <bool OnShortRoad>
void hopBang(t_object *x) { hop<OnShortRoad>(x, &t_proxy::bangFn, symBang()); }

template <bool OnShortRoad>
void hopInt(t_object *x, t_atom_long value) { hop<OnShortRoad>(x, &t_proxy::intFn, ps_int, value); }

template <bool OnShortRoad>
void hopFloat(t_object *x, double value) { hop<OnShortRoad>(x, &t_proxy::floatFn, ps_float, value); }

}  // namespace

namespace zel::outlet {
bool proxyActive() { return t_slots.activeProxy != nullptr; }
t_class *g_proxyClass = nullptr;

method proxyHop(t_symbol *type) {
  if (type == ps_bang) return asMethod(hopBang<true>);
  if (type == ps_int) return asMethod(hopInt<true>);
  if (type == ps_float) return asMethod(hopFloat<true>);
  return nullptr;
}

method framedMethod(method cached) {
  if (cached == asMethod(hopBang<true>)) return asMethod(hopBang<false>);
  if (cached == asMethod(hopInt<true>)) return asMethod(hopInt<false>);
  if (cached == asMethod(hopFloat<true>)) return asMethod(hopFloat<false>);
  return cached;
}
}  // namespace zel::outlet

extern "C" {

void proxy_initclass(void) {
  std::call_once(g_proxyOnce, [] {
    t_class *c = class_new("proxy", nullptr, asMethod(proxy_free), sizeof(t_proxy), nullptr, 0);
    if (!c) return;
    class_addmethod(c, asMethod(proxy_bang), "bang", 0);
    class_addmethod(c, asMethod(proxy_int), "int", atomtype_long, 0);
    class_addmethod(c, asMethod(proxy_float), "float", atomtype_float, 0);
    class_addmethod(c, asMethod(proxy_list), "list", atomtype_gimme, 0);
    class_addmethod(c, asMethod(proxy_anything), "anything", atomtype_gimme, 0);
    class_addmethod(c, asMethod(proxy_anythingmap), "anythingmap", atomtype_cant, 0);
    class_addmethod(c, asMethod(proxy_checkin), "checkin", atomtype_cant, 0);
    class_register(ps_nobox, c);
    g_proxyClass = c;
  });
}

void *proxy_construct(void *owner, t_atom_long number, t_atom_long *location) {
  proxy_initclass();
  auto *p = g_proxyClass ? static_cast<t_proxy *>(object_alloc(g_proxyClass)) : nullptr;
  if (!p) return nullptr;
  auto *o = static_cast<t_object *>(owner);
  p->owner = o;
  p->number = number;
  p->location = location;
  __atomic_store_n(&p->servesOwnerAt, 0, __ATOMIC_RELAXED);
  p->intFn = ownerMethod(o, ps_int, asMethod(reportInt));
  p->bangFn = ownerMethod(o, symBang(), asMethod(reportBang));
  p->floatFn = ownerMethod(o, ps_float, asMethod(reportFloat));
  if (o) p->listFn = zgetfn(o, ps_list);
  if (location) *location = 0;
  if (o && zel::dispatch::isLive(o)) zel::classes::fromObject(o)->flags |= CLASS_FLAG_PROXYMASTER;
  return p;
}

void *proxy_new(void *owner, t_atom_long number, t_atom_long *location) {
  auto *p = static_cast<t_proxy *>(proxy_construct(owner, number, location));
  return p ? attach(p, inlet4(owner, p, nullptr, nullptr)) : nullptr;
}

void *proxy_append(void *owner, t_atom_long number, t_atom_long *location) {
  auto *p = static_cast<t_proxy *>(proxy_construct(owner, number, location));
  return p ? attach(p, inlet_append(owner, p, nullptr, nullptr)) : nullptr;
}

void *proxy_insert(void *owner, t_atom_long number, t_atom_long *location, void *after) {
  auto *p = static_cast<t_proxy *>(proxy_construct(owner, number, location));
  void *afterInlet = after ? static_cast<t_proxy *>(after)->inlet : nullptr;
  return p ? attach(p, inlet_insert_after(owner, p, nullptr, nullptr, afterInlet)) : nullptr;
}

void *proxy_new_forinlet(void *owner, t_atom_long number, t_atom_long *location, void *inlet) {
  auto *p = static_cast<t_proxy *>(proxy_construct(owner, number, location));
  if (p && inlet) {
    p->inlet = static_cast<t_inlet *>(inlet);
    inlet_to(inlet, p);
  }
  return p;
}

void proxy_setinletptr(void *x, void *inlet) {
  auto *p = static_cast<t_proxy *>(x);
  if (!p) return;
  if (p->inlet) inlet_to(p->inlet, p->owner);
  p->inlet = static_cast<t_inlet *>(inlet);
  if (inlet) inlet_to(inlet, p);
}

void *proxy_getinletptr(void *x) { return x ? static_cast<t_proxy *>(x)->inlet : nullptr; }

void proxy_delete(void *x) {
  auto *p = static_cast<t_proxy *>(x);
  if (!p) return;
  if (p->inlet) inlet_delete(p->inlet);
  p->inlet = nullptr;
  freeobject(&p->ob);
}

void proxy_free(void *) {}

void proxy_anythingmap(void *x, t_symbol *s) {
  if (x) static_cast<t_proxy *>(x)->anythingMap = s;
}

// The owner's question: the word's answer, else the walk (given the slot's
// word, so that nothing else is kept for the rare road).
t_atom_long proxy_getinlet(t_object *object) {
  return zel::proxy::whichInlet(object, [object](uintptr_t w) { return numberAfterWalk(w, object); });
}

void *proxy_enteroutlet_formaster(t_object *owner) {
  t_proxy *p = activeProxy();
  if (!p || activeId() == 0 || !servesObject(p, owner)) return nullptr;
  t_atom_long id = p->number;
  setActiveWord(activeWord() & ~kCounts);
  return reinterpret_cast<void *>(id);
}

// The number handed over is the active proxy's own: the proxies called
// meanwhile gave the slot back as they found it.
void proxy_exitoutlet_formaster(t_object *owner, void *value) {
  if (value && activeProxy() && activeProxy()->owner == owner) setActiveWord(activeWord() | kCounts);
}

void proxy_bang(void *x) { callOwner<false>(static_cast<t_proxy *>(x), &t_proxy::bangFn); }

void proxy_int(void *x, t_atom_long value) { callOwner<false>(static_cast<t_proxy *>(x), &t_proxy::intFn, value); }

void proxy_float(void *x, double value) {
  callOwner<false>(static_cast<t_proxy *>(x), &t_proxy::floatFn, value);
}

void proxy_list(void *x, t_symbol *s, short count, t_atom *atoms) {
  auto *p = static_cast<t_proxy *>(x);
  bracket<false>(p, [=] {
    if (p->listFn)
      invoke(p->listFn, p->owner, s, (long)count, atoms);
    else
      typedmess(p->owner, s, count, atoms);
  });
}

void proxy_anything(void *x, t_symbol *s, short count, t_atom *atoms) {
  auto *p = static_cast<t_proxy *>(x);
  bracket<false>(p, [=] {
    if (p->anythingMap)
      object_method_imp(p->owner, p->anythingMap, s, (void *)(t_ptr_int)count, atoms, nullptr, nullptr, nullptr,
                        nullptr, nullptr);
    else
      typedmess(p->owner, s, count, atoms);
  });
}

long proxy_checkin(void *x, t_symbol *s) {
  auto *p = static_cast<t_proxy *>(x);
  auto none = [](method f) { return !f || f == zel::asMethod(nullfn); };
  if (!none(egetfn(p->owner, s)) || !none(egetfn(p->owner, ps_anything))) return 0;
  if (s == ps_list || s == ps_float || s == ps_int) {
    if (zgetfn(p->owner, ps_int) || zgetfn(p->owner, ps_float)) return 0;
  }
  return 1;
}

}  // extern "C"
