// The global event notifier: one instance of a class without methods of its
// own, bound to "##eventnotifier##". Objects that want the application's key
// events attach to it; the application's key handlers notify it and the
// notification reaches every attached object.

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/eventcontext.h"
#include "zel/object.h"
#include "zel/symbol.h"

namespace {

t_class *g_notifierClass = nullptr;
t_object *g_notifier = nullptr;

t_symbol *binding() {
  return ps_hasheventnotifier;
}

void makeClass() {
  t_class *c = class_new("##global_eventnotifier##", zel::asMethod(global_eventnotifier_new),
                         zel::asMethod(global_eventnotifier_free), sizeof(t_object), nullptr,
                         atomtype_cant, 0);
  if (!c) return;
  class_register(zel::classes::symNobox(), c);
  g_notifierClass = c;
}

}  // namespace

extern "C" {

long global_eventnotifier_init(void) {
  if (g_notifierClass && g_notifier && binding()->s_thing == g_notifier) return 1;
  if (!g_notifierClass) makeClass();
  if (!g_notifierClass || g_notifier) return 0;
  g_notifier = global_eventnotifier_new();
  if (!g_notifier) return 0;
  binding()->s_thing = g_notifier;
  return 1;
}

t_object *global_eventnotifier_new(void) {
  return g_notifierClass ? static_cast<t_object *>(object_alloc(g_notifierClass)) : nullptr;
}

void global_eventnotifier_free(t_object *) {}

}  // extern "C"
