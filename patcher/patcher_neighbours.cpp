// Least forms of the parts the patcher calls that are not built yet (see
// patcher_neighbours_internal.h).

#include "patcher/patcher_neighbours_internal.h"

#include "zel/atom.h"
#include "zel/class.h"
#include "zel/eventcontext.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/zel_core.h"

namespace zel::patcher::neighbours {
namespace {

using zel::asMethod;

// ---- the controller ----
struct Controller {
  t_object ob;
  t_object *patcher;
};

t_class *g_controllerClass = nullptr;

void noTransaction(Controller *) {}

}  // namespace

// ---- patcher editing ----
t_object *controller_new(t_object *patcher) {
  // The editing layer registers the real class at start-up.
  t_class *real = class_findbyname(ps_nobox, ps_jpatchercontroller);
  if (real && real != g_controllerClass) {
    t_atom a;
    atom_setobj(&a, patcher);
    return static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatchercontroller, 1, &a));
  }
  if (!g_controllerClass) {
    g_controllerClass = class_new("jpatchercontroller", nullptr, nullptr, sizeof(Controller), nullptr, 0);
    for (const char *name : {"begintransaction", "canceltransaction", "endtransaction"})
      class_addmethod(g_controllerClass, asMethod(noTransaction), name, atomtype_cant, 0);
    class_register(ps_nobox, g_controllerClass);
  }
  auto *c = static_cast<Controller *>(object_alloc(g_controllerClass));
  if (c) c->patcher = patcher;
  return c ? &c->ob : nullptr;
}

// ---- patcher model, other share ----
bool &safemode() {
  static bool on = false;
  return on;
}

// least form until the kernel keeps a load serial
t_atom_long loadserial() {
  static t_atom_long outside = 0;
  t_atom_long id = 0;
  for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous)
    if (ec->ec_class == EVENTCONTEXT_CLASS_LOADING) id = ec->ec_id;
  return id ? id : -(++outside);
}

}  // namespace zel::patcher::neighbours
