// A patcher follows the object defaults: it listens to the global defaults
// object and to its own (stored under "defaults"), and hands each changed
// default to itself and to the boxes of that class, unless its own defaults
// object shadows the global one.

#include <initializer_list>

#include "zel/class.h"
#include "zel/hashtab.h"
#include "zel/host/symbols.h"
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

t_object *ownDefaults(t_object *patcher) {
  t_object *own = nullptr;
  object_obex_lookup(patcher, ps_defaults, &own);
  return own;
}

// The object's class attribute has a user default.
bool takesDefault(t_object *x, t_symbol *attr) {
  t_object *a = x && attr ? class_attr_get(object_class(x), attr) : nullptr;
  return a && object_attr_get(a, ps_defaultname);
}

// A changed own default makes the patcher's overridden prototypes stale;
// they are made again on the next ask.
void forgetPrototypes(t_object *patcher) {
  t_object *cache = nullptr;
  if (object_obex_lookup(patcher, ps_overriddenprototypes, &cache) == 0 && cache)
    hashtab_clear(reinterpret_cast<t_hashtab *>(cache));
}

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
  if (msg == ps_defaultvaluechanged) {
    auto *change = static_cast<t_defaults_change *>(data);
    if (!change) return 1;
    if (own && sender == own) forgetPrototypes(patcher);
    // Its own default shadows the global one.
    if (own && sender != own && defaults_class_attr_get(own, change->classname, change->attrname)) return 1;
    if (object_classname(patcher) == change->classname && takesDefault(patcher, change->attrname))
      defaults_setdefaultvalue(patcher, change);
    jpatcher_box_updatedefaultvalue(patcher, change);
    return 1;
  }
  if (msg == ps_defaultupdatetransaction) {
    if (own && sender != own) return 1;
    if (own) forgetPrototypes(patcher);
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
