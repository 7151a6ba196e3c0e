// A patcher follows the object defaults: it listens to the global defaults
// object and to its own (stored under "defaults"), and hands each changed
// default to itself and to the boxes of that class, unless its own defaults
// object shadows the global one.

#include <initializer_list>

#include "zel/class.h"
#include "zel/class_registration.h"
#include "zel/hashtab.h"
#include "zel/object.h"
#include "zel/defaults.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object_method.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"
#include "zel/symbol.h"

namespace {

t_symbol *sym(const char *text) { return gensym(text); }

t_object *ownDefaults(t_object *patcher) {
  t_object *own = nullptr;
  object_obex_lookup(patcher, sym("defaults"), &own);
  return own;
}

// The object's class attribute has a user default.
bool takesDefault(t_object *x, t_symbol *attr) {
  t_object *a = x && attr ? class_attr_get(object_class(x), attr) : nullptr;
  return a && object_attr_get(a, sym("defaultname"));
}

// The patcher's cache of overridden prototypes, class name -> dictionary.
t_hashtab *prototypeCache(t_object *patcher, bool create) {
  t_object *found = nullptr;
  object_obex_lookup(patcher, sym("__overriddenprototypes__"), &found);
  if (found || !create) return reinterpret_cast<t_hashtab *>(found);
  t_hashtab *made = hashtab_new(0);
  if (made && object_obex_store(patcher, sym("__overriddenprototypes__"), reinterpret_cast<t_object *>(made)) != 0) {
    freeobject(reinterpret_cast<t_object *>(made));
    return nullptr;
  }
  return made;
}

// New boxes of a patcher with its own defaults take their first values
// from them; null sends them to the class's own prototype.
void *getOverriddenPrototype(t_object *patcher, t_class *c) {
  t_object *own = ownDefaults(patcher);
  if (!own || !c) return nullptr;
  t_hashtab *cache = prototypeCache(patcher, true);
  t_object *d = nullptr;
  if (cache && hashtab_lookup(cache, class_nameget(c), &d) == 0 && d) return d;
  d = static_cast<t_object *>(object_method(own, sym("createoverriddenprototype"), c));
  if (d && cache) hashtab_store(cache, class_nameget(c), d);
  return d;
}

// A changed own default makes the cached prototype of its class stale.
void forgetPrototype(t_object *patcher, t_symbol *classname) {
  t_hashtab *cache = prototypeCache(patcher, false);
  if (!cache) return;
  if (classname)
    hashtab_delete(cache, classname);
  else
    hashtab_clear(cache);
}

void addPatcherMethods(t_class *c) {
  class_addmethod(c, reinterpret_cast<method>(reinterpret_cast<void (*)()>(getOverriddenPrototype)),
                  "getoverriddenprototype", atomtype_cant, 0);
}

struct HookInstaller {
  HookInstaller() { register_class_registration_hook("jpatcher", addPatcherMethods); }
} g_installer;

}  // namespace

extern "C" {

void jpatcher_box_updatedefaultvalue(t_object *patcher, t_defaults_change *change) {
  if (!patcher || !change) return;
  for (t_object *box = jpatcher_get_firstobject(patcher); box; box = jbox_get_nextobject(box)) {
    t_object *x = jbox_get_object(box);
    for (t_object *o : {box, x == box ? nullptr : x})
      if (o && object_classname(o) == change->classname && takesDefault(o, change->attrname))
        defaults_setdefaultvalue(o, change);
  }
}

void jpatcher_defaults_attach(t_object *patcher) {
  if (!patcher) return;
  if (t_object *global = defaults_getinstance()) object_attach_byptr(patcher, global);
  if (t_object *own = ownDefaults(patcher)) object_attach_byptr(patcher, own);
}

void jpatcher_defaults_detach(t_object *patcher) {
  if (!patcher) return;
  if (t_object *global = defaults_getinstance()) object_detach_byptr(patcher, global);
  if (t_object *own = ownDefaults(patcher)) object_detach_byptr(patcher, own);
}

long jpatcher_defaults_notify(t_object *patcher, t_symbol *msg, t_object *sender, void *data) {
  if (!patcher || !msg) return 0;
  t_object *own = ownDefaults(patcher);
  if (msg == sym("defaultvaluechanged")) {
    auto *change = static_cast<t_defaults_change *>(data);
    if (!change) return 1;
    if (own && sender == own) forgetPrototype(patcher, change->classname);
    // Its own default shadows the global one.
    if (own && sender != own && defaults_class_attr_get(own, change->classname, change->attrname)) return 1;
    if (object_classname(patcher) == change->classname && takesDefault(patcher, change->attrname))
      defaults_setdefaultvalue(patcher, change);
    jpatcher_box_updatedefaultvalue(patcher, change);
    return 1;
  }
  if (msg == sym("defaultupdatetransaction")) {
    if (own && sender != own) return 1;
    if (own) forgetPrototype(patcher, nullptr);
    defaults_update_transaction_object_apply(sender, patcher);
    for (t_object *box = jpatcher_get_firstobject(patcher); box; box = jbox_get_nextobject(box)) {
      defaults_update_transaction_object_apply(sender, box);
      t_object *x = jbox_get_object(box);
      if (x && x != box) defaults_update_transaction_object_apply(sender, x);
    }
    return 1;
  }
  return 0;
}

}  // extern "C"
