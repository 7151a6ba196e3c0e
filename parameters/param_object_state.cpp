// Setting states: the kind-9 event contexts that tag a value change of a
// record with where it comes from. They live on the calling thread's
// context stack, so a thread sees only its own nesting; nothing allocates.

#include "parameters/param_object_internal.h"

namespace zel::parameters {

long param_begin_setting_state(t_param_object *x, long state, long notify) {
  long code = state >= 1 && state <= 4 ? kStateRestore + state : state <= 0 && state >= -1 ? kStateRestore
                                                                                            : kStateDefault;
  if (notify) code |= kNotifyBit;
  eventcontext_begin(EVENTCONTEXT_CLASS_PARAMETER, code, 0, &x->ob);
  return code;
}

void param_end_setting_state() { eventcontext_end(); }

t_eventcontext *param_get_setting_state(t_param_object *x) {
  for (t_eventcontext *c = eventcontext_get(); c; c = c->ec_previous)
    if (c->ec_class == EVENTCONTEXT_CLASS_PARAMETER && c->ec_object == &x->ob) return c;
  return nullptr;
}

long param_setting_state_code(t_param_object *x) {
  t_eventcontext *c = param_get_setting_state(x);
  return c ? (c->ec_code & 0xffff) : 0;
}

long param_get_notify_state(t_param_object *x) {
  t_eventcontext *c = param_get_setting_state(x);
  return c ? (c->ec_code & kNotifyBit ? 1 : 0) : 1;
}

}  // namespace zel::parameters
