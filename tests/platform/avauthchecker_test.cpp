// The permission calls on Linux: access granted and asked for, a request
// answered "granted" on the main thread after the call returns, and the
// refusal warning as an error bar in the stand-alone console.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/zelapp_interfaces.h"
#include "platform/avauthchecker_testing.h"
#include "platform/cocoa_utils.h"
#include "tests/support/ui_support.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/qelem.h"
#include "zel/zel.h"

namespace {

namespace ui = zel::test::ui;

// Runs the kernel's main queue, as the application's main-thread handler
// does between events.
bool drainUntil(const std::function<bool()> &done) {
  for (int i = 0; i < 100 && !done(); ++i) {
    sched_dequeue();
    ui::pump(10);
  }
  return done();
}

struct Listener {
  t_object ob;
  std::vector<long> *answers;
};
t_class *s_listener = nullptr;

void listenerAnswer(Listener *x, long granted) { x->answers->push_back(granted); }
void *listenerNew() { return object_alloc(s_listener); }

Listener *newListener(std::vector<long> &answers) {
  if (!s_listener) {
    s_listener = class_new("platformauthlistener", reinterpret_cast<method>(listenerNew), nullptr, sizeof(Listener),
                           nullptr, 0);
    class_addmethod(s_listener, reinterpret_cast<method>(listenerAnswer), "audiocaptureauth", atomtype_long, 0);
    class_register(ps_nobox, s_listener);
  }
  auto *x = static_cast<Listener *>(object_new(ps_nobox, gensym("platformauthlistener")));
  x->answers = &answers;
  return x;
}

TEST(PlatformAuthorization, LinuxGrantsAndTheRequestAnswersLaterOnTheMainThread) {
  ui::startGui();
  avauthchecker_init();
  avauthchecker_init();
  EXPECT_NE(class_findbyname(ps_nobox, gensym("avauthchecker")), nullptr);
  EXPECT_EQ(avauthchecker_hasaudioauthorization(), 1);
  EXPECT_EQ(avauthchecker_hasrequestedaudioauthorization(), 1);
  std::vector<long> answers;
  Listener *x = newListener(answers);
  avauthchecker_requestaudioauthorization(&x->ob);
  EXPECT_TRUE(answers.empty()) << "not inside the call";
  ASSERT_TRUE(drainUntil([&] { return !answers.empty(); }));
  EXPECT_EQ(answers, std::vector<long>{1});
  // Freed before the answer comes: nothing reaches it.
  avauthchecker_requestaudioauthorization(&x->ob);
  object_free(x);
  drainUntil([] { return false; });
  EXPECT_EQ(answers.size(), 1u);
  avauthchecker_requestaudioauthorization(nullptr);
  sched_dequeue();
}

// The application's hook opens the stand-alone console; here a patcher of
// the test's own stands in for the console's.
t_object *g_console = nullptr;
long g_consoleOpened = 0;
t_object *openConsole() {
  ++g_consoleOpened;
  return g_console;
}

TEST(PlatformAuthorization, TheWarningIsAnErrorBarInTheConsolePatcher) {
  ui::startGui();
  jpatcher_initclass();
  set_jpatcher_interface(&zelapp::jpatcher);
  g_console = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  ASSERT_NE(g_console, nullptr);
  zel::platform::avauth::setConsoleHook(openConsole);
  const long warnings = zel::platform::avauth::forTests().warnings;
  avauthchecker_warnaudiocapturedenied();
  EXPECT_EQ(g_consoleOpened, 1);
  EXPECT_EQ(zel::platform::avauth::forTests().warnings, warnings + 1);
  ASSERT_EQ(jpatcher_obtrusiveerror_count(g_console), 1);
  t_object *object = nullptr;
  const char *message = nullptr, *button = nullptr, *address = nullptr;
  t_symbol *key = nullptr;
  ASSERT_EQ(jpatcher_get_obtrusiveerror(g_console, 0, &object, &message, nullptr, nullptr, &button, &address, &key),
            0);
  EXPECT_STREQ(message, "audio capture not authorized");
  EXPECT_STREQ(button, "authorize");
  EXPECT_EQ(key, gensym("authaudiocapture"));
  EXPECT_TRUE(!address || !*address) << "no settings page on Linux";
  zel::platform::avauth::setConsoleHook(nullptr);
  object_free(g_console);
  g_console = nullptr;
}

}  // namespace
