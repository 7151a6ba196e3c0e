// "objectdeletionwatcher": attaches to an object and notes when its
// registration ends ("free"), so that its holder can tell whether the
// object is gone before touching it.

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/object.h"
#include "zel/object_register.h"
#include "zel/symbol.h"

namespace {

struct t_objectdeletionwatcher {
  t_object ob;
  t_object *watched;
  t_atom_long deleted;
};

void *watcherFree(t_objectdeletionwatcher *x) {
  if (!x->deleted && x->watched) object_detach_byptr(x, x->watched);
  return nullptr;
}

t_class *watcherClass() {
  static t_class *c = [] {
    t_class *k = class_new("objectdeletionwatcher", zel::asMethod(objectdeletionwatcher_new),
                           zel::asMethod(watcherFree), sizeof(t_objectdeletionwatcher), nullptr,
                           atomtype_cant, 0);
    if (k) {
      class_addmethod(k, zel::asMethod(objectdeletionwatcher_notify), "notify", atomtype_cant, 0);
      class_register(zel::classes::symNobox(), k);
    }
    return k;
  }();
  return c;
}

t_objectdeletionwatcher *cast(t_object *x) { return reinterpret_cast<t_objectdeletionwatcher *>(x); }

}  // namespace

extern "C" {

t_object *objectdeletionwatcher_new(t_object *x) {
  auto *w = static_cast<t_objectdeletionwatcher *>(object_alloc(watcherClass()));
  if (!w) return nullptr;
  w->watched = x;
  w->deleted = x ? 0 : 1;
  if (x) {
    t_symbol *space = object_namespace(x);
    if (space == ps_) space = ps_nobox;
    // A watcher that could not attach hears no "free": it must never detach
    // from (and so read) an object that may be gone by then.
    if (object_attach_byptr_register(w, x, space) != KERR_NONE) w->watched = nullptr;
  }
  return &w->ob;
}

// The class's destructor detaches; freeing the object runs it once.
void objectdeletionwatcher_free(t_object *watcher) {
  if (watcher) freeobject(watcher);
}

t_zel_err objectdeletionwatcher_notify(t_object *watcher, t_symbol *, t_symbol *message, void *, void *) {
  if (watcher && message == ps_free) cast(watcher)->deleted = 1;
  return 0;
}

long objectdeletionwatcher_wasobjectdeleted(t_object *watcher) {
  return watcher ? (long)cast(watcher)->deleted : 1;
}

}  // extern "C"
