// Proxies: objects behind untyped inlets that call their owner's ordinary
// methods and record on the calling thread which inlet a message came in.
// The thread's active proxy and number are thread_local, so proxies of one
// object may be called on several threads at once.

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
using zel::invoke;

struct t_proxy {
  t_object ob;
  t_atom_long *location;
  t_object *owner;
  t_atom_long number;
  method intFn;
  method bangFn;
  method floatFn;
  method listFn;
  t_symbol *anythingMap;
  t_inlet *inlet;
};

// s_proxy_activeproxy and s_proxy_activeid. Initial-exec plain slots, as
// the outlet's thread record is: read on every proxy call without a call.
__thread t_proxy *t_active __attribute__((tls_model("initial-exec"))) = nullptr;
__thread t_atom_long t_activeId __attribute__((tls_model("initial-exec"))) = 0;

t_class *g_proxyClass = nullptr;
std::once_flag g_proxyOnce;

t_symbol *symBang() {
  return ps_bang;
}

// True when the proxy is the target of one of the object's inlets.
bool servesObject(const t_proxy *p, t_object *x) {
  if (!p || !x || zel::classes::fromObject(x)->short_header) return false;
  for (auto *i = static_cast<t_inlet *>(x->o_inlet); i; i = i->next)
    if (zel::outlet::isInlet(i) && i->target == &p->ob) return true;
  return false;
}

// Brackets one call of the owner: the location and the thread's active
// proxy hold this proxy while it runs and get their values back after.
class Active {
 public:
  explicit Active(t_proxy *p) : proxy_(p), outer_(t_active), outerId_(t_activeId) {
    if (p->location) {
      saved_ = *p->location;
      *p->location = p->number;
    }
    t_active = p;
    t_activeId = p->number;
    // Deliveries the owner makes meanwhile take the framed road, which
    // hands the proxy bookkeeping to the owner's outlets.
    if (zel::outlet::hasRecord()) {
      record_ = zel::outlet::t_record;
      fastLimit_ = record_->fastLimit;
      outerActive_ = record_->proxyActive;
      record_->proxyActive = true;
      zel::outlet::closeFastRoad(record_);
    }
  }
  ~Active() {
    t_active = outer_;
    t_activeId = outerId_;
    if (record_) {
      record_->fastLimit = fastLimit_;
      record_->proxyActive = outerActive_;
    } else if (zel::outlet::hasRecord()) {
      // The record was made during the call (and counted this proxy).
      zel::outlet::t_record->proxyActive = t_active != nullptr;
    }
    if (proxy_->location) *proxy_->location = saved_;
  }
  Active(const Active &) = delete;
  Active &operator=(const Active &) = delete;

 private:
  zel::outlet::ThreadRecord *record_ = nullptr;
  char *fastLimit_ = nullptr;
  bool outerActive_ = false;
  t_proxy *proxy_;
  t_proxy *outer_;
  t_atom_long outerId_;
  t_atom_long saved_ = 0;
};

void missing(t_proxy *p, t_symbol *s) { object_error(p->owner, "doesn't understand \"%s\"", s->s_name); }

t_proxy *attach(t_proxy *p, void *inlet) {
  if (!p) return nullptr;
  if (!inlet) {
    freeobject(&p->ob);
    return nullptr;
  }
  p->inlet = static_cast<t_inlet *>(inlet);
  return p;
}

}  // namespace

namespace zel::outlet {
bool proxyActive() { return t_active != nullptr; }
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
  if (o) {
    p->intFn = zgetfn(o, ps_int);
    p->bangFn = zgetfn(o, symBang());
    p->floatFn = zgetfn(o, ps_float);
    p->listFn = zgetfn(o, ps_list);
  }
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

t_atom_long proxy_getinlet(t_object *object) { return servesObject(t_active, object) ? t_activeId : 0; }

void *proxy_enteroutlet_formaster(t_object *owner) {
  if (!t_active || t_activeId == 0 || !servesObject(t_active, owner)) return nullptr;
  t_atom_long id = t_activeId;
  t_activeId = 0;
  return reinterpret_cast<void *>(id);
}

void proxy_exitoutlet_formaster(t_object *owner, void *value) {
  if (value && t_active && t_active->owner == owner) t_activeId = reinterpret_cast<t_atom_long>(value);
}

void proxy_bang(void *x) {
  auto *p = static_cast<t_proxy *>(x);
  Active hold(p);
  if (p->bangFn)
    invoke(p->bangFn, p->owner);
  else
    missing(p, symBang());
}

void proxy_int(void *x, t_atom_long value) {
  auto *p = static_cast<t_proxy *>(x);
  Active hold(p);
  if (p->intFn)
    invoke(p->intFn, p->owner, value);
  else
    missing(p, ps_int);
}

void proxy_float(void *x, double value) {
  auto *p = static_cast<t_proxy *>(x);
  Active hold(p);
  if (p->floatFn)
    invoke(p->floatFn, p->owner, value);
  else
    missing(p, ps_float);
}

void proxy_list(void *x, t_symbol *s, short count, t_atom *atoms) {
  auto *p = static_cast<t_proxy *>(x);
  Active hold(p);
  if (p->listFn)
    invoke(p->listFn, p->owner, s, (long)count, atoms);
  else
    typedmess(p->owner, s, count, atoms);
}

void proxy_anything(void *x, t_symbol *s, short count, t_atom *atoms) {
  auto *p = static_cast<t_proxy *>(x);
  Active hold(p);
  if (p->anythingMap)
    object_method_imp(p->owner, p->anythingMap, s, (void *)(t_ptr_int)count, atoms, nullptr, nullptr, nullptr,
                      nullptr, nullptr);
  else
    typedmess(p->owner, s, count, atoms);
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
