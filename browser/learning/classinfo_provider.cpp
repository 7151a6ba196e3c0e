// The one class-information provider: a cache of class information by
// class and eight cached collections. Nothing fills them in this system;
// invalidation empties them all the same.

#include <new>

#include "browser/learning/learning_testing.h"
#include "browser/learning/refpage.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::learning {

// Called last by object_refpage_init and undone first by object_refpage_free, so the provider is
// released only after the hooks are unbound.
void bindRefpageHooks();
void unbindRefpageHooks();

namespace {

constexpr int kCollections = 8;

// Owns its cache and whatever sits in the collection slots: a slot's object is freed when another
// replaces it or when the provider is invalidated. A null slot is empty.
struct t_classinfo_provider {
  t_object ob;
  t_hashtab *cache;
  t_object *watched;
  t_object *collections[kCollections];
};

t_class *s_class = nullptr;
t_classinfo_provider *s_provider = nullptr;

void *providerNew() {
  auto *x = static_cast<t_classinfo_provider *>(object_alloc(s_class));
  if (!x) return nullptr;
  // The cache owns (and frees) what it holds.
  x->cache = hashtab_new(0);
  x->watched = nullptr;
  for (t_object *&c : x->collections) c = nullptr;
  return x;
}

// Invalidation has to come before the cache is freed, because it clears the table through x->cache
// and frees the collections.
void providerFree(t_classinfo_provider *x) {
  if (x->watched) object_detach_byptr(x, x->watched);
  x->watched = nullptr;
  classinfo_provider_invalidate(&x->ob);
  if (x->cache) object_free(x->cache);
  x->cache = nullptr;
}

void deferredInvalidate(t_classinfo_provider *x, t_symbol *, long, t_atom *) { classinfo_provider_invalidate(&x->ob); }

// Only an update without data empties the caches; one that carries data is ignored.
void providerNotify(t_classinfo_provider *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == ps_free) {
    if (sender && sender == x->watched) {
      object_detach_byptr(x, x->watched);
      x->watched = nullptr;
    }
  } else if (msg == ps_update && !data) {
    // Later, never inside the sender's own notification.
    defer_low(x, asMethod(deferredInvalidate), nullptr, 0, nullptr);
  }
}

}  // namespace

long classinfo_provider_cachecount(t_object *provider) {
  auto *x = reinterpret_cast<t_classinfo_provider *>(provider);
  return x && x->cache ? static_cast<long>(hashtab_getsize(x->cache)) : 0;
}

// Each comparison adds 0 or 1, so the result is the number of occupied slots, from 0 to 8.
long classinfo_provider_collectioncount(t_object *provider) {
  auto *x = reinterpret_cast<t_classinfo_provider *>(provider);
  long n = 0;
  if (x)
    for (t_object *c : x->collections) n += c != nullptr;
  return n;
}

// Stores either part on its own: a slot outside 0 to 7, such as -1, leaves the collections alone
// and still caches info. A stored collection belongs to the provider from then on.
void classinfo_provider_fill(t_object *provider, t_symbol *classname, t_object *info, long slot, t_object *collection) {
  auto *x = reinterpret_cast<t_classinfo_provider *>(provider);
  if (!x) return;
  if (classname && info) hashtab_store(x->cache, classname, info);
  if (slot >= 0 && slot < kCollections && collection) {
    if (x->collections[slot]) object_free(x->collections[slot]);
    x->collections[slot] = collection;
  }
}

}  // namespace zel::learning

using namespace zel::learning;
using zel::asMethod;

extern "C" {

// Empties the provider but keeps it and its table usable. Slots are nulled after freeing, so a
// second call in a row finds nothing to free.
void classinfo_provider_invalidate(t_object *provider) {
  auto *x = reinterpret_cast<t_classinfo_provider *>(provider);
  if (!x) return;
  if (x->cache) hashtab_clear(x->cache);
  for (t_object *&c : x->collections) {
    if (c) object_free(c);
    c = nullptr;
  }
}

t_object *classinfo_provider_get(void) { return s_provider ? &s_provider->ob : nullptr; }

void object_refpage_init(void) {
  if (!s_class) {
    t_class *c = class_new("classinfo_provider", asMethod(providerNew), asMethod(providerFree),
                           sizeof(t_classinfo_provider), nullptr, 0);
    class_addmethod(c, asMethod(providerNotify), "notify", atomtype_cant, 0);
    class_register(ps_nobox, c);
    // Must be set before providerNew runs below, which allocates from s_class.
    s_class = c;
  }
  if (!s_provider) s_provider = static_cast<t_classinfo_provider *>(providerNew());
  bindRefpageHooks();
}

// s_class stays registered, so a later object_refpage_init skips the registration and only makes a
// new provider.
void object_refpage_free(void) {
  unbindRefpageHooks();
  if (s_provider) object_free(s_provider);
  s_provider = nullptr;
  if (t_object *app = ps_zel->s_thing) object_method_typed(app, gensym("killjargon"), 0, nullptr, nullptr);
}

}  // extern "C"
