// The program's alerts and the quit request. Every alert goes through the
// platform layer's wind_advise_impl. Texts are formatted into fixed buffers
// and cut at a UTF-8 character boundary when too long. The one waiting
// warning of another thread is guarded by a lock: any thread may raise it,
// the main thread shows and clears it.

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "app/app_neighbours_internal.h"
#include "app/relaunch.h"
#include "app/zelobj_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "platform/cocoa_utils.h"
#include "tools/workspace/zelworkspace.h"
#include "zel/alert.h"
#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel/host/msgdebug.h"
#include "zel/host/symbols.h"

namespace {

using zel::asMethod;

constexpr size_t kMessageBytes = 256;      // ouchstring, advise
constexpr size_t kSaveMessageBytes = 2048;  // wind_advise

std::atomic<bool> g_noSave{false}, g_noCancel{false};
std::atomic<bool> g_quitting{false};

std::mutex g_pendingLock;
char g_pending[kMessageBytes] = "";

// Drops a last character that the byte limit cut in two.
void cutAtCharacter(char *text) {
  size_t len = std::strlen(text);
  if (len == 0) return;
  size_t lead = len - 1;
  while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
  unsigned char c = static_cast<unsigned char>(text[lead]);
  size_t need = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (lead + need > len) text[lead] = 0;
}

void formatInto(char *out, size_t size, const char *fmt, va_list args) {
  if (!fmt) {
    *out = 0;
    return;
  }
  int n = std::vsnprintf(out, size, fmt, args);
  if (n >= (int)size) cutAtCharacter(out);
}

short show(const char *message, const char *explanation, const char *b1, const char *b2, const char *b3,
           bool e1 = true, bool e2 = true, bool e3 = true) {
  return wind_advise_impl(nullptr, message, explanation, b1, b2, b3, e1, e2, e3);
}

void deferredWarning(t_object *, t_symbol *, long, t_atom *) { warn_exec(); }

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

// The native window of a window object, when it has one.
void *nativeWindow(t_object *window) {
  method fn = window ? my_object_getmethod(window, ps_getsyswind) : nullptr;
  return fn ? zel::invoke(fn, window) : nullptr;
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

void ouchstring(const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  ouchstring_va(fmt, args);
  va_end(args);
}

void ouchstring_va(const char *fmt, va_list args) {
  char text[kMessageBytes];
  formatInto(text, sizeof text, fmt, args);
  if (systhread_ismainthread()) {
    show(text, "", "OK", nullptr, nullptr);
    return;
  }
  {
    std::lock_guard<std::mutex> hold(g_pendingLock);
    if (g_pending[0]) return;
    std::memcpy(g_pending, text, sizeof text);
  }
  defer(nullptr, asMethod(deferredWarning), nullptr, 0, nullptr);
}

void warn_exec(void) {
  char text[kMessageBytes];
  {
    std::lock_guard<std::mutex> hold(g_pendingLock);
    std::memcpy(text, g_pending, sizeof text);
  }
  show(text, "", "OK", nullptr, nullptr);
  std::lock_guard<std::mutex> hold(g_pendingLock);
  g_pending[0] = 0;
}

short advise(const char *fmt, ...) {
  char text[kMessageBytes];
  va_list args;
  va_start(args, fmt);
  formatInto(text, sizeof text, fmt, args);
  va_end(args);
  return show(text, "", "Yes", "No", "Cancel");
}

short advise_explain(const char *message, const char *explanation, const char *b1, const char *b2,
                     const char *b3) {
  return show(message, explanation, b1, b2, b3);
}

short wind_advise_explain(t_object *window, const char *message, const char *explanation, const char *b1,
                          const char *b2, const char *b3) {
  return wind_advise_impl(nativeWindow(window), message, explanation, b1, b2, b3, 1, 1, 1);
}

short wind_advise(t_object *window, const char *fmt, ...) {
  char text[kSaveMessageBytes];
  va_list args;
  va_start(args, fmt);
  formatInto(text, sizeof text, fmt, args);
  va_end(args);
  void *native = nativeWindow(window);
  bool save = !g_noSave.exchange(false), cancel = !g_noCancel.exchange(false);
  return wind_advise_impl(native, text, nullptr, "Save", "Cancel", "Don't Save", save, cancel, 1);
}

void wind_nosave(void) { g_noSave.store(true); }
void wind_nocancel(void) { g_noCancel.store(true); }
void wind_nocancel_clear(void) { g_noCancel.store(false); }

void wind_quit(void) {
  if (g_quitting.exchange(true)) return;
  zel::msgdebug::State &debugger = zel::msgdebug::state();
  bool quits = false;
  if (debugger.inTraceLoop.load())
    show("Quitting is not possible now", "Before you can quit, you need to finish debugging", "OK", nullptr,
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
