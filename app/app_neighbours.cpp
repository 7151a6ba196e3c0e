// The least forms of app_neighbours_internal.h.

#include "app/app_neighbours_internal.h"

#include <algorithm>
#include <utility>

#include "app/zelobj_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::app::neighbours {
namespace {

using zel::asMethod;

WindowStandIn g_windows;
void *jwindNew() { return nullptr; }
long jwindCloseall() {
  g_windows.closeallCalls.fetch_add(1);
  return g_windows.closeallAnswer.load();
}
// Visits the owners from the last to the first until one answers non-zero.
void jwindIterate(method visit, void *arg) {
  if (!visit) return;
  std::vector<t_object *> owners = g_windows.owners;
  for (auto it = owners.rbegin(); it != owners.rend(); ++it)
    if (zel::invoke<long>(visit, *it, arg)) return;
}

}  // namespace

void registerWindowClass() {
  if (class_findbyname(ps_nobox, ps_jwind)) return;
  t_class *c = class_new("jwind", asMethod(jwindNew), nullptr, sizeof(t_object), nullptr, 0);
  if (!c) return;
  class_addmethod(c, asMethod(jwindCloseall), "closeall", atomtype_cant, 0);
  class_addmethod(c, asMethod(jwindIterate), "iterate", atomtype_cant, 0);
  class_register(ps_nobox, c);
}

WindowStandIn &windows() { return g_windows; }

void packagemanager_show(t_symbol *) {}

}  // namespace zel::app::neighbours
