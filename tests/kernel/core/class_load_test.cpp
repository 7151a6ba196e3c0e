// Class-registration hooks and the class reference loader.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/class_internal.h"
#include "kernel/core/obex_internal.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace {

// The hooks are plain functions with no data of their own, so they log here. The log is cleared
// before each new group of calls.
std::vector<std::string> g_ran;

void hookA(t_class *c) { g_ran.push_back(std::string("A ") + c->name->s_name); }
void hookB(t_class *c) { g_ran.push_back(std::string("B ") + c->name->s_name); }

TEST(ClassRegistration, HooksRunInTheOrderAddedUnderTheirName) {
  ASSERT_EQ(obex_init(), KERR_NONE);
  g_ran.clear();
  register_class_registration_hook("hooked_one", hookA);
  register_class_registration_hook("hooked_one", hookB);
  // The same hook added twice under one name is kept twice, so A runs before and after B.
  register_class_registration_hook("hooked_one", hookA);
  register_class_registration_hook("hooked_jbox", hookB);
  t_class *c = class_new("hooked_one", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  run_class_registration(c);
  EXPECT_EQ(g_ran, (std::vector<std::string>{"A hooked_one", "B hooked_one", "A hooked_one"}));
  g_ran.clear();
  // The name passed in picks the hooks, but the hook still receives the class itself, so the log
  // reads "B hooked_one" and not "B hooked_jbox".
  run_class_registration_with_name(c, "hooked_jbox");
  EXPECT_EQ(g_ran, std::vector<std::string>{"B hooked_one"});
  g_ran.clear();
  run_class_registration_with_name(c, "no_hooks_here");
  run_class_registration(nullptr);
  EXPECT_TRUE(g_ran.empty());
  class_free(c);
}

// Records which class names the application was asked about.
class RefConsole : public zel::test::TestConsole {
 public:
  std::vector<t_symbol *> asked;
  // Returning null means no information was found; the test needs only the names and their order.
  t_object *object_refpage_get_class_info_fromclassname(t_symbol *name) override {
    asked.push_back(name);
    return nullptr;
  }
};

class ClassRefLoader : public zel::test::SchedTest {};

TEST_F(ClassRefLoader, ABurstIsHandledAThrottleAtATime) {
  RefConsole app;
  auto *loader = static_cast<t_object *>(class_ref_loader_new());
  ASSERT_NE(loader, nullptr);
  auto *view = reinterpret_cast<zel::classes::ClassRefLoader *>(loader);
  // The names go straight into the loader's list, with no class registered. Of the 150, the direct
  // call takes the first 100 and leaves 50, which the queue then handles.
  for (int i = 0; i < 150; ++i) linklist_append(view->names, gensym(("refburst_" + std::to_string(i)).c_str()));
  class_ref_loader_qfn(loader);
  ASSERT_EQ(app.asked.size(), 100u);
  EXPECT_EQ(app.asked.front(), gensym("refburst_0"));
  EXPECT_EQ(linklist_getsize(view->names), 50);
  zel::test::drainQueues();
  EXPECT_EQ(app.asked.size(), 150u) << "the element set itself again for the rest";
  EXPECT_EQ(app.asked.back(), gensym("refburst_149"));
  freeobject(loader);
}

TEST_F(ClassRefLoader, BoxClassesAreAskedAboutOnTheMainQueue) {
  RefConsole app;
  t_class *c = class_new("refloaded_box", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  ASSERT_EQ(class_register(gensym("box"), c), KERR_NONE);
  // The second class is registered in the other namespace as a counterexample: the final list must
  // hold the box class alone.
  t_class *n = class_new("refloaded_nobox", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  ASSERT_EQ(class_register(gensym("nobox"), n), KERR_NONE);
  EXPECT_TRUE(app.asked.empty()) << "nothing is asked before the queue runs";
  zel::test::drainQueues();
  EXPECT_EQ(app.asked, std::vector<t_symbol *>{gensym("refloaded_box")});
}

}  // namespace
