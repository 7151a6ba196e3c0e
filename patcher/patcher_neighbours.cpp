// Least forms of the parts the patcher calls that are not built yet (see
// patcher_neighbours_internal.h).

#include "patcher/patcher_neighbours_internal.h"

#include "zel/atom.h"
#include "zel/class.h"
#include "zel/eventcontext.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/snapshot.h"
#include "zel/zel_core.h"

namespace zel::patcher::neighbours {
namespace {

using zel::asMethod;

void record(const char *what) { calls().push_back(what); }

// ---- the controller ----
struct Controller {
  t_object ob;
  t_object *patcher;
};

t_class *g_controllerClass = nullptr;

void noTransaction(Controller *) {}

}  // namespace

std::vector<std::string> &calls() {
  static std::vector<std::string> log;
  return log;
}

// ---- parameters and snapshots ----
t_object *snapshotlist_init(t_object *patcher, t_dictionary *d) {
  record("snapshotlist_init");
  t_symbol *types[] = {gensym("patcher"), gensym("list")};
  char autosave = (zel_target_flags_get() & ZEL_TARGET_HOSTEDITION) ? 1 : 0;
  return ::snapshotlist_setup(patcher, nullptr, nullptr, 2, types, d, autosave);
}

void snapshotlist_free(t_object *list) {
  if (!list) return;
  record("snapshotlist_free");
  ::snapshotlist_free(list);
}

void snapshotlist_deleteallsnapshots(t_object *list) {
  if (!list) return;
  record("snapshotlist_deleteallsnapshots");
  ::snapshotlist_deleteallsnapshots(list);
}

void snapshotlist_devalidate(t_object *list) {
  if (!list) return;
  record("snapshotlist_devalidate");
  ::snapshotlist_devalidate_snapshot(list);
}

// ---- UI toolkit ----
const char *untitledPrefix() { return "Untitled"; }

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

bool &imprint_setdefaults() {
  static bool on = false;
  return on;
}


}  // namespace zel::patcher::neighbours

namespace zel::patcher::neighbours {

// The snapshot list's calls, recorded as the patcher's tests read them.
void snapshotlist_setorigin(t_object *list, t_symbol *name) {
  if (!list) return;
  record("snapshotlist_setorigin");
  ::snapshotlist_rewriteorigin(list, name);
}
long snapshotlist_restoreinitial(t_object *list) {
  if (!list) return 0;
  record("snapshotlist_restoreinitial");
  return ::snapshotlist_initial_restore(list);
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
