// The quit request and the marking of windows as saved. Quitting asks every
// window first and goes on only when all of them closed; a relaunch asked
// for with a quit that did not happen is dropped.

#include <atomic>

#include "app/app_neighbours_internal.h"
#include "app/relaunch.h"
#include "app/runner.h"
#include "app/zelobj_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "content/workspace/zelworkspace.h"
#include "zel/alert.h"
#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel/host/msgdebug.h"
#include "zel/host/symbols.h"

namespace {

std::atomic<bool> g_quitting{false};

// The windows have agreed (or are not asked): the application quits.
void commitQuit() {
  zel::msgdebug::state().quitting.store(1);
  zelworkspace_notifywillquit(zelworkspace_getglobal());
  if (t_object *runner = ps_zelapplication->s_thing) {
    t_atom one;
    atom_setlong(&one, 1);
    typedmess(runner, ps_quit, 1, &one);
  }
}

// Step 3 of quitting: ask the windows, then commit or restore.
// True when every window closed and the quit went on.
bool askWindowsAndQuit(t_zelobj *app) {
  using namespace zel::app::neighbours;
  if (app) object_attr_setlong(app, ps_quitting, 1);
  zelworkspace_notifymightquit(zelworkspace_getglobal());
  t_class *windows = class_findbyname(ps_nobox, ps_jwind);
  t_object *closeall = windows ? class_getmethod_object(windows, ps_closeall) : nullptr;
  method fn = closeall ? method_object_getmethod(closeall) : nullptr;
  long refused = fn ? zel::invoke<long>(fn) : 0;
  if (refused) {
    if (app) object_attr_setlong(app, ps_quitting, 0);
    return false;
  }
  commitQuit();
  return true;
}

long cleanVisit(t_object *owner, void *) {
  wind_clean(owner);
  return 0;
}

t_object *patcherOf(t_object *owner) {
  auto *patcher = static_cast<t_object *>(object_attr_getobj(owner, ps_patcher));
  return patcher ? patcher : owner;
}

const char *documentName(t_object *patcher) {
  for (t_symbol *attr : {ps_filename, ps_title, ps_name})
    if (t_symbol *s = object_attr_getsym(patcher, attr); s && s->s_name[0]) return s->s_name;
  return "an untitled patcher";
}

// Leaves an edited patcher's changes in its crash-recovery log and says
// where; the caller counts the patchers it visited.
long keepEditsVisit(t_object *owner, void *count) {
  t_object *patcher = patcherOf(owner);
  if (!patcher || !object_attr_getlong(patcher, ps_dirty)) return 0;
  ++*static_cast<long *>(count);
  t_object *controller = jpatcher_get_controller(patcher);
  char log[MAX_PATH_CHARS];
  if (controller && jpatchercontroller_keeplogfile(controller, log, sizeof log))
    cpost("Zel: the unsaved changes of %s are kept in %s\n", documentName(patcher), log);
  else
    cpost("Zel: the unsaved changes of %s are lost: no crash-recovery log was written\n", documentName(patcher));
  return 0;
}

}  // namespace

namespace zel::app {

void quitWithoutQuestions(const char *why) {
  cpost("Zel: %s: quitting without saving\n", why);
  long edited = 0;
  zel::files::loader::iterateWindows(keepEditsVisit, &edited);
  if (edited == 0) cpost("Zel: no unsaved changes\n");
  wind_allclean();
  if (t_zelobj *app = instance()) object_attr_setlong(app, ps_quitting, 1);
  commitQuit();
}

}  // namespace zel::app

extern "C" {

void wind_quit(void) {
  if (g_quitting.exchange(true)) return;
  zel::msgdebug::State &debugger = zel::msgdebug::state();
  bool quits = false;
  if (debugger.inTraceLoop.load())
    advise_explain("Quitting is not possible now", "Before you can quit, you need to finish debugging", "OK", nullptr,
                   nullptr);
  else
    quits = askWindowsAndQuit(zel::app::instance());
  // A relaunch asked for with this quit must not wait for a later one.
  if (!quits) zel::app::relaunch::cancel();
  if (!debugger.quitting.load()) zelworkspace_notifyquitcancelled(zelworkspace_getglobal());
  g_quitting.store(false);
}

void wind_clean(t_object *window) {
  if (!window) return;
  // An owner that is itself the patcher (as "iterate" visits them) is
  // cleaned directly.
  auto *patcher = static_cast<t_object *>(object_attr_getobj(window, ps_patcher));
  object_attr_setlong(patcher ? patcher : window, ps_dirty, 0);
}

void wind_allclean(void) {
  zel::files::loader::iterateWindows(cleanVisit, nullptr);
}

}  // extern "C"
