// See watchpoints_testing.h.
#include "tests/tools/watchpoints/watchpoints_testing.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/leastforms.h"
#include "app/zelapp_interfaces.h"
#include "kernel/files/files_testing.h"
#include "zel/application.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/platform_internal.h"
#include "kernel/sys/sched_internal.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"
#include "zel/host/msgdebug.h"
#include "zel/jpatcher_script.h"

namespace zel::test::watchpoints {

// Starts the kernel, the application object and the GUI once for the process, then gives each test
// a fresh patcher with one cord between two boxes. SetUp starts that world and empties queues and
// console before it builds the patcher; TearDown turns tracing off before it frees the patcher.
// Reading or clearing the console drains the queues first, so that output still waiting there is
// counted with the test that caused it.
void startWorld() {
  static bool started = [] {
    // Static, so the folder outlives this initializer: HOME and the executable's path point into
    // it for as long as the process runs.
    static TempFolder home;
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/data").c_str(), 1);
    setenv("ZEL_LOGGING", "disabled", 1);
    std::filesystem::create_directories(home.path() + "/app");
    std::ofstream(home.path() + "/app/Zel") << "";
    zel::files::platform::setExecutablePathForTest(home.path() + "/app/Zel");
    register_zelcore_interface();
    zel_core_init(ZEL_TARGET_EDITOR | 0x20);
    zel::files::path_reset_for_tests();
    path_initappname();
    path_getappfileref();
    path_init();
    jpatcher_initclass();
    parameter_init();
    zel_internals_init();
    ui::startGui();
    loadProgramColours();
    // The application object first, as the program's early start-up makes
    // it: the classes define their preferences on it.
    m_obj_init();
    jpatcher_api_init();
    return true;
  }();
  (void)started;
}

// Each loop ends when no handler ran, or after 1000 rounds, so a handler that keeps queueing
// itself cannot hang a test. The second loop takes what the GUI queued during the pump.
void drain() {
  for (int i = 0; i < 1000 && zel::sched::runMainHandlers(0); ++i) {
  }
  ui::pump(20);
  for (int i = 0; i < 1000 && zel::sched::runMainHandlers(0); ++i) {
  }
}

void setTracing(bool on) {
  t_object *app = gensym("zel")->s_thing;
  t_symbol *command = gensym(on ? "traceenable" : "tracedisable");
  // Without an application object, or with one that lacks the command, the trace flag is set
  // directly.
  if (app && zgetfn(app, command))
    object_method_typed(app, command, 0, nullptr, nullptr);
  else
    msg_debug_settrace(on ? 1 : 0);
}

std::vector<Row> consoleRows() {
  drain();
  std::vector<Row> out;
  auto *model = reinterpret_cast<zel::console::t_zelwindow *>(zel::console::zelwindow_global());
  if (!model || !model->state) return out;
  for (zel::console::Postrow *r : model->state->rows)
    out.push_back(Row{r->kind, r->object, r->badge, r->text ? r->text : ""});
  return out;
}

void clearConsole() {
  drain();
  if (t_object *m = zel::console::zelwindow_global())
    zel::console::zelwindow_clear(reinterpret_cast<zel::console::t_zelwindow *>(m));
}

void WatchpointTest::SetUp() {
  startWorld();
  drain();
  clearConsole();
  t_object *building = gensym("#P")->s_thing;
  // The symbol is empty while the patcher is made and gets its old value back before the first
  // assertion, which could leave the function early.
  gensym("#P")->s_thing = nullptr;
  patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  gensym("#P")->s_thing = building;
  ASSERT_NE(patcher, nullptr);
  source = objectBox("t b", 20, 20);
  destination = objectBox("print", 20, 120);
  ASSERT_NE(source, nullptr);
  ASSERT_NE(destination, nullptr);
  cord = connect(source, destination);
  ASSERT_NE(cord, nullptr);
}

void WatchpointTest::TearDown() {
  setTracing(false);
  // Null when a test has freed the patcher itself.
  if (patcher) freeobject(patcher);
  patcher = nullptr;
  drain();
  msg_debug_settrace(0);
  clearConsole();
}

t_object *WatchpointTest::objectBox(const char *text, double x, double y) {
  return newobject_sprintf(patcher, "@zelclass newobj @text \"%s\" @patching_rect %.1f %.1f 60 20", text, x, y);
}

t_object *WatchpointTest::connect(t_object *from, t_object *to) {
  return jpatcher_doconnectobj(patcher, from, 0, to, 0);
}

t_object *WatchpointTest::watch(t_object *c, t_atom_long id, t_atom_long flags) {
  // The attribute takes both numbers at once: {0, 1} asks for a watchpoint with a number of the
  // kernel's choosing, {0, 0} removes the cord's watchpoint.
  t_atom_long v[2] = {id, flags};
  object_attr_setlong_array(c, gensym("wiretap_info"), 2, v);
  return jpatchline_get_wiretap(c);
}

wt::t_wiretap *WatchpointTest::tap(t_object *c) { return wt::asWiretap(jpatchline_get_wiretap(c)); }

void *WatchpointTest::outletOf(t_object *box) { return outlet_nth(jbox_get_object(box), 0); }

}  // namespace zel::test::watchpoints
