// User gestures: one record per thread under a single thread key, with the
// subscribers to call when it ends.

#include "zel/usergesture.h"

#include <mutex>

#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/sysmem.h"
#include "zel/systhread.h"

namespace {

struct Subscriber {
  void (*fn)(void *);
  void *data;
};

struct Gesture {
  t_atom_long token;
  t_linklist *subscribers;
};

t_systhread_key gestureKey() {
  static t_systhread_key key = [] {
    t_systhread_key k = 0;
    systhread_key_create(&k, nullptr);
    return k;
  }();
  return key;
}

Gesture *current() { return static_cast<Gesture *>(systhread_getspecific(gestureKey())); }

long usergesture_subscribercompare(void *a, void *b) {
  auto *x = static_cast<Subscriber *>(a), *y = static_cast<Subscriber *>(b);
  return x->fn == y->fn && x->data == y->data;
}

void usergesture_end_subscriber(Subscriber *s) {
  if (s && s->fn) s->fn(s->data);
}

}  // namespace

extern "C" {

void *usergesture_begin(t_atom_long token) {
  // An earlier gesture left open is ended properly, not lost.
  if (current()) usergesture_end();
  auto *g = static_cast<Gesture *>(sysmem_newptrclear(sizeof(Gesture)));
  if (!g) return nullptr;
  g->token = token;
  systhread_setspecific(gestureKey(), g);
  return g;
}

void usergesture_end(void) {
  Gesture *g = current();
  if (g) {
    // Taken off the thread first: a subscriber that opens or ends a gesture
    // does not see this one.
    systhread_setspecific(gestureKey(), nullptr);
    if (g->subscribers) {
      t_atom_long n = linklist_getsize(g->subscribers);
      for (t_atom_long i = 0; i < n; ++i)
        usergesture_end_subscriber(static_cast<Subscriber *>(linklist_getindex(g->subscribers, (long)i)));
      object_free(g->subscribers);
    }
    sysmem_freeptr(g);
  }
  systhread_setspecific(gestureKey(), nullptr);
}

long usergesture_isopen(t_atom_long token) {
  Gesture *g = current();
  return g && g->token == token ? 1 : 0;
}

long usergesture_add_trelo_undo_subscriber(void (*fn)(void *data), void *data) {
  Gesture *g = current();
  if (!g) return 0;
  if (!g->subscribers) {
    g->subscribers = linklist_new();
    if (!g->subscribers) return 0;
    linklist_flags(g->subscribers, ownflag_memory);
  }
  Subscriber probe = {fn, data};
  void *found = nullptr;
  if (linklist_findfirst(g->subscribers, &found, usergesture_subscribercompare, &probe) >= 0 && found) return 0;
  auto *s = static_cast<Subscriber *>(sysmem_newptr(sizeof(Subscriber)));
  if (!s) return 0;
  *s = probe;
  linklist_append(g->subscribers, s);
  return 1;
}

}  // extern "C"
