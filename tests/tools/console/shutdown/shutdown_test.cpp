// The console's life in a program of its own: the first post of all comes
// from a worker thread, and after shut-down posts reach only the log and
// standard error.

#include <thread>

#include "tests/support/log_capture.h"
#include "tests/tools/console/console_testing.h"
#include "tools/console/consolelog.h"

namespace zel::test {

namespace {

class BareEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("HOME", home_.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home_.path() + "/data").c_str(), 1);
    zel_core_init(0x21);
    zelcore_set_interface(&zelapp::zelcore);
  }

 private:
  TempFolder home_;
};

auto *const g_environment = testing::AddGlobalTestEnvironment(new BareEnvironment);

}  // namespace

// One test: the order of these steps is the console's life.
TEST(ConsoleLife, FirstPostFromWorkerThenShutdown) {
  ASSERT_EQ(zel::console::zelwindow_global(), nullptr);
  // No console window can show it yet: the terminal gets a copy.
  testing::internal::CaptureStderr();
  std::thread worker([] { object_poststring(nullptr, 0, 7, "from a worker"); });
  worker.join();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("from a worker\n"), std::string::npos);
  t_zelwindow *model = globalModel();
  ASSERT_NE(model, nullptr);
  // The class is registered on the main thread, when its queue runs.
  EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("zelwindow")), nullptr);
  drainMain();
  EXPECT_NE(class_findbyname(gensym("nobox"), gensym("zelwindow")), nullptr);
  EXPECT_NE(class_findbyname(gensym("nobox"), gensym("searchrow")), nullptr);
  ASSERT_EQ(model->state->rows.size(), 1u);
  EXPECT_STREQ(model->state->rows[0]->text, "from a worker");

  // Once the console can show lines, they reach the log through its writer
  // and no longer the terminal; shut-down writes them before any later line.
  zel::console::consolelog_flush();
  LogCapture log;
  testing::internal::CaptureStderr();
  object_post(nullptr, "shown on main");
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("shown on main"), std::string::npos);

  zel::console::zelwindow_shutdown();
  EXPECT_EQ(zel::console::zelwindow_global(), nullptr);
  EXPECT_EQ(gensym("__zelwindow__")->s_thing, nullptr);
  testing::internal::CaptureStderr();
  std::thread late([] { object_poststring(nullptr, 1, 7, "late from a worker"); });
  late.join();
  object_post(nullptr, "late on main");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("error: late from a worker\n"), std::string::npos) << err;
  EXPECT_NE(err.find("late on main\n"), std::string::npos) << err;
  zel::console::zelwindow_initclass();
  drainMain();
  EXPECT_EQ(zel::console::zelwindow_global(), nullptr);
  EXPECT_EQ(log.take(), "shown on main\nlate from a worker\nlate on main\n");
}

}  // namespace zel::test
