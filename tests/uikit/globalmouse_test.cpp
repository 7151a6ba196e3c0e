// The global mouse poller: listeners told at once, then only when the
// pointer moves or a modifier changes; "mousedrag" while a button is down;
// removal during a walk; the poller's lifetime.
#include "zel/globalmouse.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/ui_support.h"
#include "uikit/globalmouse_testing.h"
#include "kernel/core/object_method_internal.h"
#include "zel/zel.h"

namespace {

namespace ui = zel::test::ui;

struct Call {
  std::string selector;
  t_object *view;
  double x, y;
  long modifiers;
};

// make() casts the memory object_alloc returns to this type without running a C++ constructor, so
// the fields are pointers to a vector and a hook that live in the test body. The t_object must
// stay first, because a Listener * is handed over as a t_object *.
struct Listener {
  t_object ob;
  std::vector<Call> *calls;
  std::function<void()> *onCall;
};

void record(Listener *x, const char *selector, t_object *view, t_pt pt, long modifiers) {
  // The call is stored before the hook runs, so it is on record even when the hook removes this
  // listener. Both the pointer and the std::function are checked: a hook may be given while still
  // empty, and calling an empty one would throw.
  x->calls->push_back({selector, view, pt.x, pt.y, modifiers});
  if (x->onCall && *x->onCall) (*x->onCall)();
}
void mousemove(Listener *x, t_object *view, t_pt pt, long modifiers) { record(x, "mousemove", view, pt, modifiers); }
void mousedrag(Listener *x, t_object *view, t_pt pt, long modifiers) { record(x, "mousedrag", view, pt, modifiers); }

t_class *listenerClass() {
  static t_class *c = [] {
    t_class *k = class_new("uikit_test_mouselistener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, zel::asMethod(mousemove), "mousemove", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(mousedrag), "mousedrag", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class GlobalMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::startGui();
    jmouse_setposition_global(200, 300);
    ui::pump(30);
  }
  void TearDown() override {
    // Runs after the test body, so the vectors and hooks the listeners point to are already gone:
    // nothing may be pumped before the removals. Listeners a test has removed are still in made_,
    // which does no harm because a second removal does nothing.
    for (Listener *l : made_) {
      globalmouse_removelistener((t_object *)l);
      object_free(l);
    }
  }
  Listener *make(std::vector<Call> &calls, std::function<void()> *onCall = nullptr) {
    auto *l = (Listener *)object_alloc(listenerClass());
    l->calls = &calls;
    l->onCall = onCall;
    made_.push_back(l);
    return l;
  }
  std::vector<Listener *> made_;
};

TEST_F(GlobalMouse, ToldAtOnceThenOnlyWhenThePointerMoves) {
  std::vector<Call> calls;
  Listener *l = make(calls);
  globalmouse_addlistener((t_object *)l);
  // No pump comes between the add and this check, so the first message has to be sent from inside
  // globalmouse_addlistener, with the position SetUp set.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].selector, "mousemove");
  EXPECT_EQ(calls[0].view, nullptr);
  EXPECT_EQ(calls[0].x, 200.0);
  EXPECT_EQ(calls[0].y, 300.0);
  EXPECT_EQ(calls[0].modifiers, 0);

  ui::pump(150);
  EXPECT_EQ(calls.size(), 1u) << "told again although nothing changed";

  juce::Desktop::setMousePosition({250, 310});
  ASSERT_TRUE(ui::pumpUntil([&] { return calls.size() >= 2; }));
  EXPECT_EQ(calls.back().selector, "mousemove");
  EXPECT_EQ(calls.back().x, 250.0);
  EXPECT_EQ(calls.back().y, 310.0);
}

TEST_F(GlobalMouse, ButtonDownGivesMouseDrag) {
  // The program has a window, whose peer answers the real-time modifiers.
  juce::Component window;
  ui::showOnDesktop(window, {1000, 600, 100, 100});
  std::vector<Call> calls;
  // The add itself sends a mousemove, so the wait below is for a second call, made after the
  // button went down.
  globalmouse_addlistener((t_object *)make(calls));
  ui::xtestButton(1, true);
  ASSERT_TRUE(ui::pumpUntil([&] { return calls.size() >= 2; }));
  EXPECT_EQ(calls.back().selector, "mousedrag");
  EXPECT_EQ(calls.back().modifiers & 16, 16);
  ui::xtestButton(1, false);
  // The last entry stays a mousedrag until a poll sees the button up. The release also keeps the
  // button from staying down for the next test.
  ASSERT_TRUE(ui::pumpUntil([&] { return calls.back().selector == "mousemove"; }));
}

TEST_F(GlobalMouse, AddingTwiceKeepsOneRecord) {
  std::vector<Call> calls;
  Listener *l = make(calls);
  globalmouse_addlistener((t_object *)l);
  globalmouse_addlistener((t_object *)l);
  EXPECT_EQ(calls.size(), 1u);
  juce::Desktop::setMousePosition({260, 320});
  ASSERT_TRUE(ui::pumpUntil([&] { return calls.size() >= 2; }));
  // A duplicate record would send its own message for the same move; this gives it time to arrive
  // before the exact count is checked.
  ui::pump(60);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(GlobalMouse, NewestToldFirstAndRemovalDuringTheWalkIsSafe) {
  std::vector<Call> first, second;
  std::function<void()> removeBoth;
  Listener *a = make(first);
  Listener *b = make(second, &removeBoth);
  globalmouse_addlistener((t_object *)a);
  // b is told here while removeBoth is still empty, so record() skips the hook. The clears below
  // drop these first messages, leaving those the move causes.
  globalmouse_addlistener((t_object *)b);
  first.clear();
  second.clear();
  // b is told first and removes itself and a: a is not told, and the
  // poller goes once the walk is over.
  removeBoth = [&] {
    globalmouse_removelistener((t_object *)b);
    globalmouse_removelistener((t_object *)a);
  };
  juce::Desktop::setMousePosition({270, 330});
  ASSERT_TRUE(ui::pumpUntil([&] { return !second.empty(); }));
  ui::pump(60);
  EXPECT_EQ(second.size(), 1u);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(zel::uikit::globalmouse::instance(), nullptr);
}

TEST_F(GlobalMouse, LastRemovalDeletesThePollerAndTheNextAddMakesANewOne) {
  std::vector<Call> calls;
  Listener *l = make(calls);
  EXPECT_EQ(zel::uikit::globalmouse::instance(), nullptr);
  globalmouse_addlistener((t_object *)l);
  EXPECT_NE(zel::uikit::globalmouse::instance(), nullptr);
  globalmouse_removelistener((t_object *)l);
  EXPECT_EQ(zel::uikit::globalmouse::instance(), nullptr);
  // Removing one that is not registered does nothing.
  globalmouse_removelistener((t_object *)l);
  // The pointer has not been moved since the first add, yet the count below must be 1: a new
  // poller tells its listener at once, whatever the old one last reported.
  calls.clear();
  globalmouse_addlistener((t_object *)l);
  EXPECT_NE(zel::uikit::globalmouse::instance(), nullptr);
  EXPECT_EQ(calls.size(), 1u);
}

}  // namespace
