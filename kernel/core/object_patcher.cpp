// An object's top-level patcher, and the recovery from a stack overflow:
// the top-level patcher's outlets are disabled and an error listener puts
// up an error in it and posts one console line on the main thread;
// dismissing the error frees the listener, which enables the outlets again. The patcher itself is reached
// only through the patcher service table.

#include <mutex>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/outlet_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "zel/class.h"
#include "zel/interface.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/post.h"
#include "zel/qelem.h"
#include "zel/symbol.h"

namespace {

using zel::asMethod;

struct t_outlet_error_listener {
  t_object ob;
  t_object *patcher;
  t_object *object;
  t_qelem *qelem;
};

// Check and disable as one step: two threads that overflow in the same
// patcher at once make one listener.
std::mutex g_disableLock;

t_class *listenerClass() {
  static t_class *const c = [] {
    t_class *k = class_new("outlet_error_listener", asMethod(outlet_error_listener_new),
                           asMethod(outlet_error_listener_free), sizeof(t_outlet_error_listener), nullptr,
                           atomtype_cant, 0);
    if (!k) return k;
    class_addmethod(k, asMethod(outlet_error_listener_errordismissed), "errordismissed", atomtype_cant, 0);
    class_register(ps_nobox, k);
    return k;
  }();
  return c;
}

// The far end of the first connection of the object's first outlet; the
// owner of an inlet or outlet standing there.
t_object *downstream(t_object *x) {
  if (!zel::dispatch::isLive(x) || zel::classes::fromObject(x)->short_header) return nullptr;
  auto *o = static_cast<t_outlet *>(x->o_outlet);
  t_dll *l = o ? zel::outlet::firstLink(o) : nullptr;
  t_object *r = l ? l->receiver : nullptr;
  if (zel::outlet::isInlet(r)) return reinterpret_cast<t_inlet *>(r)->owner;
  if (zel::outlet::isOutlet(r)) return reinterpret_cast<t_outlet *>(r)->owner;
  return r;
}

}  // namespace

extern "C" {

t_object *object_top_patcher(t_object *x) {
  if (!zel::dispatch::isLive(x)) return nullptr;
  t_object *patcher = nullptr;
  if (object_obex_lookup(x, ps_pound_P, &patcher) != KERR_NONE || !patcher)
    patcher = object_classname(x) == ps_jpatcher ? x : nullptr;
  return patcher ? interface_jpatcher_get_toppatcher(patcher) : nullptr;
}

t_object *object_top_patcher_with_fallback(t_object *x) {
  if (t_object *top = object_top_patcher(x)) return top;
  return object_top_patcher(downstream(x));
}

long object_patcher_outletsdisabled(t_object *x) {
  t_object *top = x ? object_top_patcher_with_fallback(x) : nullptr;
  return top && interface_jpatcher_get_outletsdisabled(top) ? 1 : 0;
}

void object_patcher_disableoutlets(t_object *x) {
  t_object *top = x ? object_top_patcher_with_fallback(x) : nullptr;
  if (!top) return;
  {
    std::lock_guard<std::mutex> hold(g_disableLock);
    if (interface_jpatcher_get_outletsdisabled(top)) return;
    interface_jpatcher_set_outletsdisabled(top, 1);
    zel::outlet::insideOverflow().fetch_add(1);
  }
  outlet_error_listener_new(x);
}

t_object *outlet_error_listener_new(t_object *x) {
  t_class *c = listenerClass();
  auto *l = c ? static_cast<t_outlet_error_listener *>(object_alloc(c)) : nullptr;
  if (!l) return nullptr;
  l->object = x;
  l->patcher = object_top_patcher_with_fallback(x);
  l->qelem = qelem_new(l, asMethod(outlet_error_listener_putuperror));
  if (l->qelem) qelem_set(l->qelem);
  return &l->ob;
}

void outlet_error_listener_free(t_object *listener) {
  auto *l = reinterpret_cast<t_outlet_error_listener *>(listener);
  if (l->patcher) interface_jpatcher_set_outletsdisabled(l->patcher, 0);
  zel::outlet::insideOverflow().fetch_sub(1);
  if (l->qelem) qelem_free(l->qelem);
  l->qelem = nullptr;
}

void outlet_error_listener_errordismissed(t_object *listener) {
  if (zel::dispatch::isLive(listener)) freeobject(listener);
}

void outlet_error_listener_putuperror(t_object *listener) {
  auto *l = reinterpret_cast<t_outlet_error_listener *>(listener);
  // The console says it too: the patcher's error bar may be hidden behind
  // another error or the patcher may have no window.
  object_error(zel::dispatch::isLive(l->object) ? l->object : nullptr,
               "stack overflow: the outlets of its top-level patcher are disabled until the patcher's error is "
               "cleared");
  interface_jpatcher_error_obtrusive_owner(l->patcher, l->object,
                                           "stack overflow -- outlets are disabled until this message is cleared",
                                           listener, 0, nullptr, nullptr, nullptr);
}

}  // extern "C"
