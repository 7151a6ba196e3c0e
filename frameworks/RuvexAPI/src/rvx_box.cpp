// The box side of engine objects: the extension store of a box class, the
// box's engine object and dump outlet, its extra inlets, and methods that
// run later at low priority. Invariant: a deferred call hears the inlet its
// message arrived at, whatever other messages came in meanwhile, and never
// reaches a box freed before it runs (the kernel drops queued calls of a
// freed target).
#include "rvx/rvx_box.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "rvx_box_internal.h"
#include "rvx_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/hashtab.h"
#include "zel/linklist.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/proxy.h"
#include "zel/symbol.h"

namespace {

template <typename F>
method asMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}
using DeferredFunction = void (*)(t_object *, t_symbol *, long, t_atom *);

std::mutex g_lock;
// The low-priority functions by box class and selector.
std::unordered_map<t_class *, std::unordered_map<t_symbol *, method>> g_deferred;

// The deferred call being run on this thread: its box and the inlet its
// message arrived at.
thread_local void *t_deferredBox = nullptr;
thread_local long t_deferredInlet = 0;

method deferredFunction(t_object *box, t_symbol *s) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto c = g_deferred.find(object_class(box));
  if (c == g_deferred.end()) return nullptr;
  auto f = c->second.find(s);
  return f == c->second.end() ? nullptr : f->second;
}

// The box's own function takes its own record type first: the call goes
// through the generic pointer, which clang's function-type check would flag.
#if defined(__clang__)
__attribute__((no_sanitize("function")))
#endif
void callDeferred(method fn, t_object *box, t_symbol *s, long count, t_atom *atoms) {
  reinterpret_cast<DeferredFunction>(reinterpret_cast<void (*)()>(fn))(box, s, count, atoms);
}

// Queued with the inlet as its first atom; the function hears the rest.
void runDeferred(t_object *box, t_symbol *s, short count, t_atom *atoms) {
  method fn = deferredFunction(box, s);
  if (!fn || count < 1 || !atoms) return;
  void *outerBox = t_deferredBox;
  const long outerInlet = t_deferredInlet;
  t_deferredBox = box;
  t_deferredInlet = (long)atom_getlong(atoms);
  callDeferred(fn, box, s, (long)count - 1, atoms + 1);
  t_deferredBox = outerBox;
  t_deferredInlet = outerInlet;
}

void arrive(t_object *box, t_symbol *s, long count, t_atom *atoms) {
  const long n = std::min<long>(std::max<long>(count, 0), SHRT_MAX - 1);
  std::vector<t_atom> queued((size_t)n + 1);
  atom_setlong(queued.data(), zel_rvx_obex_inletnumber_get(box));
  if (n && atoms) std::copy(atoms, atoms + n, queued.begin() + 1);
  defer_low(box, asMethod(runDeferred), s, (short)(n + 1), queued.data());
}

}  // namespace

extern "C" {

void zel_rvx_class_obex_setup(void *box_class, long offset) {
  if (box_class) class_obexoffset_set(static_cast<t_class *>(box_class), offset);
}

void *zel_rvx_obex_rvxob_get(void *box) {
  t_object *o = nullptr;
  if (!box || object_obex_lookup(box, gensym("rvxob"), &o) != KERR_NONE) return nullptr;
  return o;
}

t_zel_err zel_rvx_obex_dumpout_set(void *box, void *outlet) {
  if (!box) return KERR_BADPTR;
  // The outlet belongs to the box's object, not to its store.
  return object_obex_storeflags(box, gensym("dumpout"), static_cast<t_object *>(outlet), ownflag_data);
}

t_zel_err zel_rvx_obex_dumpout(void *box, t_symbol *s, long count, t_atom *atoms) {
  t_object *outlet = nullptr;
  if (!box || !s || object_obex_lookup(box, gensym("dumpout"), &outlet) != KERR_NONE || !outlet) return KERR_GENERIC;
  // The kernel answers what the outlet call gave back, not an error code.
  object_obex_dumpout(box, s, count, atoms);
  return KERR_NONE;
}

void *zel_rvx_obex_proxy_new(void *box, long n) {
  if (!box || n <= 0) return nullptr;
  // The box's store keeps the list (freed with the box); the list only
  // points at the proxies, which zel_rvx_object_free frees.
  t_object *list = nullptr;
  if (object_obex_lookup(box, gensym("rvxproxies"), &list) != KERR_NONE || !list) {
    t_linklist *made = linklist_new();
    if (!made) return nullptr;
    linklist_flags(made, ownflag_data);
    if (object_obex_store(box, gensym("rvxproxies"), reinterpret_cast<t_object *>(made)) != KERR_NONE) {
      object_free(made);
      return nullptr;
    }
    list = reinterpret_cast<t_object *>(made);
  }
  void *proxy = proxy_new(box, n, nullptr);
  if (proxy) linklist_append(reinterpret_cast<t_linklist *>(list), proxy);
  return proxy;
}

void *zel_rvx_object_alloc(void *box_class, const char *engine_class) {
  if (!box_class || !engine_class || !class_findbyname(rvx::spaceRuvex(), gensym(engine_class))) return nullptr;
  return object_alloc(static_cast<t_class *>(box_class));
}

void zel_rvx_object_free(void *box) {
  if (!box) return;
  rvx::mopForget(box);
  rvx::usurpForget(box);
  rvx::cordsForget(box);
  zel_rvx_obex_rvxob_set(static_cast<t_object *>(box), nullptr);
  zel_rvx_obex_dumpout_set(box, nullptr);
  t_object *list = nullptr;
  if (object_obex_lookup(box, gensym("rvxproxies"), &list) != KERR_NONE || !list) return;
  auto *proxies = reinterpret_cast<t_linklist *>(list);
  while (linklist_getsize(proxies) > 0) {
    void *proxy = linklist_getindex(proxies, 0);
    linklist_chuckindex(proxies, 0);
    if (proxy) proxy_delete(proxy);
  }
}

long zel_rvx_obex_inletnumber_get(void *box) {
  if (box && box == t_deferredBox) return t_deferredInlet;
  return box ? (long)proxy_getinlet(static_cast<t_object *>(box)) : 0;
}

t_zel_err zel_rvx_class_addmethod_defer_low(void *box_class, method fn, const char *selector) {
  auto *c = static_cast<t_class *>(box_class);
  if (!c || !fn || !selector) return KERR_BADPTR;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_deferred[c][gensym(selector)] = fn;
  }
  return class_addmethod(c, asMethod(arrive), selector, atomtype_gimme, 0);
}

}  // extern "C"
