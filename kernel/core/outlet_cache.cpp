// The message cache of each outlet: the last message that passed it (at
// most 10 atoms), which the probe of a patch cord shows. Guarded by one
// lock (s_outlet_lock); the listener is told after the lock is released,
// with a copy of the atoms.

#include <atomic>
#include <cstring>
#include <mutex>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/outlet_send_internal.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

constexpr t_atom_long kCachedAtoms = 10;

std::mutex s_outlet_lock;

void copyAtoms(t_atom *to, const t_atom *from, t_atom_long n) {
  if (n > 0) std::memcpy(to, from, (size_t)n * sizeof(t_atom));
}

// The cached atoms: the one-atom place for one, else the block.
const t_atom *cached(const t_outlet_cache *c) { return c->count == 1 ? &c->atom : c->block; }

// The outlet's cache, made cleared on first need; null without memory.
// Under s_outlet_lock.
t_outlet_cache *cacheOf(t_outlet *x) {
  if (!x->cache) x->cache = static_cast<t_outlet_cache *>(sysmem_newptrclear(sizeof(t_outlet_cache)));
  return x->cache;
}

}  // namespace

namespace zel::outlet {

std::atomic<char> g_outlet_cache{0};  // the preference "eventprobing"

void setCacheListener(t_outlet *x, t_object *listener) {
  std::lock_guard<std::mutex> hold(s_outlet_lock);
  if (t_outlet_cache *c = listener ? cacheOf(x) : x->cache) c->listener = listener;
}

void dropCacheListener(t_outlet *x, t_object *listener) {
  std::lock_guard<std::mutex> hold(s_outlet_lock);
  if (t_outlet_cache *c = x->cache; c && c->listener == listener) c->listener = nullptr;
}

void freeCache(t_outlet *x) {
  if (t_outlet_cache *c = x->cache) {
    sysmem_freeptr(c->block);
    sysmem_freeptr(c);
    x->cache = nullptr;
  }
}

// Mirrored in the delivery word, so that a delivery leaves the short road
// only while the cache may want its message.
void setEventProbing(bool on) {
  g_outlet_cache.store(on ? 1 : 0, std::memory_order_relaxed);
  if (on)
    __atomic_fetch_or(&g_deliveryWord, kEventProbing, __ATOMIC_SEQ_CST);
  else
    __atomic_fetch_and(&g_deliveryWord, ~kEventProbing, __ATOMIC_SEQ_CST);
}

}  // namespace zel::outlet

extern "C" {

void outlet_cache(void *outlet, t_symbol *s, t_atom_long count, t_atom *atoms) {
  auto *x = static_cast<t_outlet *>(outlet);
  if (!x || !x->connections.load(std::memory_order_relaxed)) return;
  t_atom local[kCachedAtoms];
  t_object *listener = nullptr;
  t_atom_long n = count < 0 || !atoms ? 0 : count;
  {
    std::lock_guard<std::mutex> hold(s_outlet_lock);
    ++x->counter;
    if (n > kCachedAtoms) {
      x->flags.fetch_or(OUTLET_TRUNCATED);
      n = kCachedAtoms;
    } else {
      x->flags.fetch_and((uint8_t)~OUTLET_TRUNCATED);
    }
    t_outlet_cache *c = cacheOf(x);
    if (!c) return;
    c->selector = s;
    if (n <= 1) {
      if (n == 1)
        c->atom = atoms[0];
      else
        c->atom.a_type = atomtype_nothing;
      sysmem_freeptr(c->block);
      c->block = nullptr;
      c->count = n;
    } else {
      if (!c->block || c->count != n) {
        // A block that cannot be had leaves the cache empty, not stale.
        sysmem_freeptr(c->block);
        c->block = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)(n * (t_atom_long)sizeof(t_atom))));
      }
      if (c->block) {
        copyAtoms(c->block, atoms, n);
        c->count = n;
      } else {
        c->count = 0;
        n = 0;
      }
    }
    listener = c->listener;
    if (listener) copyAtoms(local, cached(c), n);
  }
  if (listener)
    object_method_imp(listener, ps_setdata, s, (void *)(t_ptr_int)n, local, nullptr, nullptr, nullptr,
                      nullptr, nullptr);
}

long outlet_cache_getdata(void *outlet, t_symbol **s, t_atom_long *count, t_atom **atoms, t_atom_long *counter) {
  auto *x = static_cast<t_outlet *>(outlet);
  if (!x) return 0;
  long truncated = x->flags.load(std::memory_order_relaxed) & OUTLET_TRUNCATED;
  if (!s || !count || !atoms) return truncated;
  std::lock_guard<std::mutex> hold(s_outlet_lock);
  const t_outlet_cache *c = x->cache;
  *s = c ? c->selector : nullptr;
  t_atom_long have = c ? c->count : 0;
  if (*count > 0 && *atoms) {
    if (*count > have) *count = have;
    if (c) copyAtoms(*atoms, cached(c), *count);
  } else {
    *count = have;
    *atoms = have > 0 ? static_cast<t_atom *>(sysmem_newptr((t_ptr_size)(have * (t_atom_long)sizeof(t_atom))))
                      : nullptr;
    if (*atoms)
      copyAtoms(*atoms, cached(c), have);
    else
      *count = 0;
  }
  if (counter) *counter = x->counter;
  return truncated;
}

void outlet_cache_clear(void *outlet) {
  auto *x = static_cast<t_outlet *>(outlet);
  if (!x) return;
  std::lock_guard<std::mutex> hold(s_outlet_lock);
  t_outlet_cache *c = x->cache;
  if (!c) return;
  if (c->block) {
    sysmem_freeptr(c->block);
    c->block = nullptr;
    c->count = 0;
  }
  c->atom.a_type = atomtype_nothing;
  c->selector = nullptr;
}

}  // extern "C"
