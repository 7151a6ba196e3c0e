// The patcher that holds an object: what the patcher stored under "#P" when
// it made the object, or for a box the patcher of the box's object. Kept
// with the patcher library, which sets the key, so that every unit above
// it asks downward.

#include "zel/class.h"
#include "zel/console.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object.h"

namespace {

t_object *patcherKey(t_object *x) {
  t_object *value = nullptr;
  return x && !object_isnogood(x) && object_obex_lookup(x, ps_pound_P, &value) == 0 ? value : nullptr;
}

bool isBox(t_object *x) {
  t_class *c = object_class(x);
  return object_classname(x) == ps_newobj || (c && (c->flags & CLASS_FLAG_UI));
}

}  // namespace

extern "C" t_object *object_patcher(t_object *x) {
  if (!x || object_isnogood(x)) return nullptr;
  if (t_object *patcher = patcherKey(x)) return patcher;
  return isBox(x) ? patcherKey(jbox_get_object(x)) : nullptr;
}
