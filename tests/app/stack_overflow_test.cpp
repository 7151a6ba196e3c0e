// A feedback loop in a patcher under the application's patcher table: the
// stack guard stops it, the top-level patcher's outlets are disabled, the
// error goes up in that patcher, and dismissing it enables them again.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/zelapp_interfaces.h"
#include "tests/app/zel_app_testing.h"
#include "zel/zel.h"

namespace {

struct Looper {
  t_object ob;
  void *out;
  long calls;
};

t_class *looperClass() {
  static t_class *const c = [] {
    t_class *k = class_new("apptestlooper", nullptr, nullptr, sizeof(Looper), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Looper *x) {
                      ++x->calls;
                      outlet_bang(x->out);
                    }),
                    "bang", 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class StackOverflow : public zel::test::ZelApp {
 protected:
  void SetUp() override {
    ZelApp::SetUp();
    jpatcher_initclass();
    set_jpatcher_interface(&zelapp::jpatcher);
  }
  void TearDown() override {
    set_jpatcher_interface(nullptr);
    ZelApp::TearDown();
  }
};

TEST_F(StackOverflow, AFeedbackLoopDisablesTheTopPatcherAndShowsTheError) {
  auto *top = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(interface_jpatcher_get_toppatcher(top), top) << "a patcher without a parent is its own top";

  auto *loop = static_cast<Looper *>(object_alloc(looperClass()));
  ASSERT_NE(loop, nullptr);
  loop->out = outlet_new(loop, nullptr);
  outlet_add(loop->out, loop);
  object_obex_storeflags(loop, gensym("#P"), top, 2);  // placed, not owned

  object_method(&loop->ob, gensym("bang"));
  EXPECT_GT(loop->calls, 100);
  EXPECT_EQ(interface_jpatcher_get_outletsdisabled(top), 1);
  sched_dequeue();  // the error goes up on the main thread
  ASSERT_EQ(jpatcher_obtrusiveerror_count(top), 1);
  t_object *object = nullptr;
  const char *message = nullptr;
  jpatcher_get_obtrusiveerror(top, 0, &object, &message, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(object, &loop->ob);
  ASSERT_NE(message, nullptr);
  EXPECT_NE(std::strstr(message, "stack overflow"), nullptr) << message;

  // While disabled the loop goes nowhere.
  loop->calls = 0;
  object_method(&loop->ob, gensym("bang"));
  EXPECT_EQ(loop->calls, 1);

  jpatcher_clear_obtrusiveerror(top, 0);
  EXPECT_EQ(interface_jpatcher_get_outletsdisabled(top), 0) << "dismissing the error enables the outlets";

  outlet_delete(loop->out);
  freeobject(&loop->ob);
  freeobject(top);
}

}  // namespace
