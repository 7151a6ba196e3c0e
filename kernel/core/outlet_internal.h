// The outlet, link and inlet records (shared with the host layers), and what
// the kernel's outlet, inlet and proxy files tell each other.
#pragma once

#include "kernel/core/class_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "zel/host/outlet.h"
#include "zel/host/proxy.h"

namespace zel::outlet {

// The inlet epoch (zel/host/proxy.h) moves on.
inline void inletsChanged() { __atomic_fetch_add(&g_inletEpoch, 1, __ATOMIC_ACQ_REL); }

// The proxy class, null until made (proxy.cpp).
extern t_class *g_proxyClass;

// A live proxy with only its class's methods: its "bang", "int" and "float"
// are the proxy's own, with no look-up. (Until the proxy class is made no
// live object's class equals it.)
inline bool plainProxy(const void *target) {
  t_class *proxies = g_proxyClass;
  return zel::dispatch::isLive(target) && zel::classes::fromObject(const_cast<void *>(target)) == proxies &&
         !(proxies->flags & CLASS_FLAG_OBJECT_METHOD);
}

// The method a link of a typed "bang", "int" or "float" outlet caches for an
// untyped inlet before a plain proxy, called with the proxy (null for other
// types). It runs the proxy's call on the short road, where no proxy is
// active and the short road is open; the framed road calls framedMethod's
// answer for it instead, which keeps and restores what it changes. Both
// serve a proxy that is no longer plain as the inlet would.
method proxyHop(t_symbol *type);
method framedMethod(method cached);
inline bool isProxyHop(method cached) { return framedMethod(cached) != cached; }

// A link into an inlet whose target changed: its cached method and callee
// follow (the outlet is the link's sender).
void followInlet(t_outlet *o, t_dll *l);

}  // namespace zel::outlet
