// Kernel start-up and shut-down. Start-up runs a fixed list of steps, each
// logged at trace level before ("-> name()") and after ("<- name(): ms"),
// so a slow or hanging step shows in the log. No step reports failure to
// the caller: each reports its own, and start-up goes on.
// Also here: the target flags, quit tasks and the byte-order helpers.

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/eventcontext_internal.h"
#include "kernel/core/eventreporter_internal.h"
#include "kernel/core/globalsymbol_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/symbol_internal.h"
#include "kernel/core/target_flags_internal.h"
#include "kernel/sys/b64_internal.h"
#include "kernel/sys/defer_internal.h"
#include "kernel/sys/sched_internal.h"
#include "kernel/sys/systhread_internal.h"
#include "zel/charset.h"
#include "zel/class.h"
#include "zel/class_registration.h"
#include "zel/eventcontext.h"
#include "zel/fileformat.h"
#include "zel/itm.h"
#include "zel/jsonreader.h"
#include "zel/jsonwriter.h"
#include "zel/midi.h"
#include "zel/midifile.h"
#include "zel/msg_stack.h"
#include "zel/object.h"
#include "zel/path.h"
#include "zel/post.h"
#include "zel/proxy.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/systimer.h"
#include "zel/zel_core.h"
#include "zel/zellogger.h"
#include "zel_version.h"

namespace {

// Brings the kernel up by walking a constant table of named steps in order, and keeps a linked
// list of callbacks to run at quit. The command line has to be stored with zel_core_setarguments
// before zel_core_init, which hands it to logging ahead of the first step. zel_core_deinit stops
// the timer and logging but leaves the quit list alone; that list runs only when quittask_exec is
// called. The list is a plain pointer without a lock, so installing, removing and running tasks
// rely on callers that do not overlap.
constexpr long kTraceLevel = 0;

// A node is allocated by quittask_install and freed by unlinkTask or quittask_exec. The argument
// is only carried along and stays its owner's to free.
struct QuitTask {
  QuitTask *next;
  method fn;
  void *arg;
};
QuitTask *g_quitTasks = nullptr;
// The command line, for the log (zel_core_setarguments).
int g_argumentCount = 0;
// Borrowed, not copied: the array must stay valid until zel_core_init has passed it on.
const char *const *g_arguments = nullptr;

struct Step {
  const char *name;
  void (*run)();
};

void utilsInit() { ps_willfree; }

// The object-creation object: objects are made by sending it their class name.
void qnewInit() {
  t_symbol *name = ps_pound_N;
  // When the class is already registered, the object bound to the name is left as it is.
  if (class_findbyname(ps_nobox, name)) return;
  t_class *c = class_new("#N", nullptr, nullptr, sizeof(t_object), nullptr, atomtype_cant, 0);
  if (!c) return;
  run_class_registration(c);
  class_register(ps_nobox, c);
  name->s_thing = static_cast<t_object *>(object_alloc(c));
}

// These wrappers give calls that take arguments, such as systimer_start(0), the plain void() shape
// that Step::run holds.
void pathGetAppFileRef() { path_getappfileref(); }
void obexInit() { obex_init(); }
void charsetInit() { charset_init(); }
void eventcontextStartup() { zel::eventcontext::startup(); }
void eventcontextBegin() { eventcontext_begin(EVENTCONTEXT_CLASS_STARTUP, EVENTCONTEXT_CODE_NONE, 0, nullptr); }
void eventcontextEnd() { eventcontext_end(); }
void schedStart() { systimer_start(0); }

void syscryptoInit() {
  // Seeds the process-wide std::rand; a step that draws from it earlier in the table gets the
  // sequence of the default seed.
  std::srand((unsigned)std::time(nullptr));
  b64_publish();
}

// Order matters here. The steps from "sched_init" to "eventreporter_init" run inside the start-up
// event context, which is opened after eventcontext_startup and closed by "eventcontext_end"; the
// scheduler is initialised before its timer starts. The names serve the log only.
const Step kSteps[] = {
    {"path_getappfileref", pathGetAppFileRef},
    {"utils_init", utilsInit},
    {"defer_init", defer_init},
    {"obex_init", obexInit},
    {"qnew_init", qnewInit},
    {"globalsymbol_initclass", globalsymbol_initclass},
    {"charset_init", charsetInit},
    {"jsonreader_initclass", jsonreader_initclass},
    {"jsonwriter_initclass", jsonwriter_initclass},
    {"msg_stack_init", msg_stack_init},
    {"fileformat_init", fileformat_init},
    {"path_init", path_init},
    {"eventcontext_startup", eventcontextStartup},
    {"eventcontext_begin", eventcontextBegin},
    {"sched_init", sched_init},
    {"syscrypto_init", syscryptoInit},
    {"itm_initclass", itm_initclass},
    {"sysmidi_initclass", sysmidi_initclass},
    {"jmidifile_initclass", jmidifile_initclass},
    {"proxy_initclass", proxy_initclass},
    {"sched_start", schedStart},
    {"eventreporter_init", eventreporter_init},
    {"eventcontext_end", eventcontextEnd},
    {"jpatcher_kernel_syms_init", jpatcher_kernel_syms_init},
};

// For a step "sched_init" that takes 2.5 ms the log gets "-> sched_init()" and then "<-
// sched_init(): 2.500".
void runLogged(const Step &step) {
  double start = systimer_gettime();
  zellogger_log(nullptr, kTraceLevel, "-> %s(%s)", step.name, "");
  step.run();
  zellogger_log(nullptr, kTraceLevel, "<- %s(%s): %0.3f\n", step.name, "", systimer_gettime() - start);
}

// Removes at most one task, the most recently installed match. After installing (f, a) and then
// (f, b), quittask_remove(f) takes out b, while quittask_remove2(f, a) takes out a. Walking the
// links rather than the nodes lets the head be unlinked like any other.
bool unlinkTask(method fn, void *arg, bool matchArg) {
  for (QuitTask **at = &g_quitTasks; *at; at = &(*at)->next) {
    QuitTask *task = *at;
    if (task->fn != fn || (matchArg && task->arg != arg)) continue;
    *at = task->next;
    sysmem_freeptr(task);
    return true;
  }
  return false;
}

}  // namespace

extern "C" {

void zel_core_setarguments(int count, const char *const *parameters) {
  // A null array forces the count to 0, so logging is not told of arguments that are not there.
  g_argumentCount = parameters ? count : 0;
  g_arguments = parameters;
}

void zel_core_init(uint32_t flags) {
  // Adds to the flags already set: 0x1 followed by a call with 0x4 gives 0x5.
  zel::core::g_targetFlags.fetch_or((long)flags);
  path_initappname();
  logging_init_withargs(g_argumentCount, g_arguments);
  cpost("Zel is starting: %s\n", ZEL_VERSION_TEXT);
  zel::systhread::markMainThread();
  mess_init();
  for (const Step &step : kSteps) runLogged(step);
}

void zel_core_deinit(void) {
  systimer_stop();
  // Posted before logging shuts down, so that the line can still be logged.
  cpost("Zel is quitting\n");
  logging_shutdown();
}

uint32_t zel_target_flags_get(void) { return (uint32_t)zel::core::targetFlags(); }

// New tasks go to the head, so they run in reverse order of installation. Duplicates are kept: a
// pair installed twice runs twice and needs two removals.
void quittask_install(method fn, void *arg) {
  auto *task = static_cast<QuitTask *>(sysmem_newptr(sizeof(QuitTask)));
  if (!task) return;  // the allocator has logged it; the task cannot be kept
  task->next = g_quitTasks;
  task->fn = fn;
  task->arg = arg;
  g_quitTasks = task;
}

void quittask_remove(method fn) { unlinkTask(fn, nullptr, false); }

void quittask_remove2(method fn, void *arg) { unlinkTask(fn, arg, true); }

void quittask_exec(void) {
  while (QuitTask *task = g_quitTasks) {
    // The task is unlinked and freed before its function runs, so the function may itself install
    // or remove tasks. One installed meanwhile runs next, as the loop ends only on an empty list.
    g_quitTasks = task->next;
    method fn = task->fn;
    void *arg = task->arg;
    sysmem_freeptr(task);
    if (fn) zel::invoke(fn, arg);
  }
}

// Reverses four bytes in place: 12 34 56 78 becomes 78 56 34 12. Working bytewise, it needs no
// alignment.
void byteorder_swap_pointer_32(void *p) {
  auto *b = static_cast<unsigned char *>(p);
  std::swap(b[0], b[3]);
  std::swap(b[1], b[2]);
}

void byteorder_swap_pointer_64(void *p) {
  auto *b = static_cast<unsigned char *>(p);
  for (int i = 0; i < 4; ++i) std::swap(b[i], b[7 - i]);
}

}  // extern "C"
