// Showing patchers through the real patcher view: one view however often a
// patcher is shown (each showing notifying "vis"), a subpatcher without a
// visible view finding its parent's, the view for a box, and the window
// rectangle read through the view's holder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcher/jpatcher_load_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcherview/patcherview_internal.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "zel/zel.h"

namespace zel::test {
namespace {

namespace ui = zel::test::ui;

// A view beside the real one that records the notices the patcher sends.
struct Listener {
  // The header has to come first, so that a Listener and its t_object share one address and the
  // casts hold.
  t_object ob;
  // Points into the running test and isn't owned. Null means that notices are no longer recorded.
  std::vector<std::string> *heard;
};

// Registered once per process by the static's initialiser. The class has no constructor, as
// listen() allocates the object and fills it in itself.
t_class *listenerClass() {
  static t_class *c = [] {
    t_class *k = class_new("pvlistener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Listener *x, t_symbol *msg, t_object *) {
                      if (x->heard) x->heard->push_back(msg->s_name);
                    }),
                    "patchernotify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class PatcherViews : public ::testing::Test {
 protected:
  void SetUp() override {
    startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, [] {
      zel_patcher_early_init();
      zel_patcher_init();
      zel_patcher_internals_init();
    });
    ui::startGui();
    jwind_initclass();
    patcherview_initjuce();
    zel::patcherview::patcherview_initclass();
    listenerClass();
  }
  void TearDown() override {
    // The vectors are locals of the test body and are gone by now, while freeing the patchers
    // below may still send notices. The pointers are cleared first so that nothing is written
    // through them.
    for (Listener *l : listeners_) l->heard = nullptr;
    // A patcher frees its views: the box views go before their patchers.
    for (t_object *v : boxviews_) freeobject(v);
    // Later patchers go first. One that a test or another patcher has already freed is caught by
    // object_isnogood and not freed twice.
    for (auto it = patchers_.rbegin(); it != patchers_.rend(); ++it)
      if (!object_isnogood(*it)) freeobject(*it);
    // The listeners are linked into their patchers' view lists, so they have to live until those
    // patchers are gone.
    for (Listener *l : listeners_) freeobject(&l->ob);
    settle();
  }
  static void settle() {
    ui::pump(40);
    // Runs until sched_idledequeue returns non-zero, for 100 rounds at the most, so a queue that
    // stays busy can't hang the test.
    for (int i = 0; i < 100 && !sched_idledequeue(); ++i) sched_dequeue();
    ui::pump(5);
  }
  t_object *load(const std::string &json) {
    // The symbol is a global binding. It is cleared before the load so that no object left there
    // is picked up, and after it so that this patcher isn't left there for the next load.
    gensym("#P")->s_thing = nullptr;
    t_object *p = jpatcher_load_frombuffer(nullptr, 0, json.c_str(), (long)json.size(), 0, nullptr);
    gensym("#P")->s_thing = nullptr;
    // Null after a failed load is not noted, so TearDown meets real objects only.
    if (p) patchers_.push_back(p);
    return p;
  }
  // A top patcher holding the subpatcher "sub".
  t_object *withSubpatcher(t_object **sub) {
    // The subpatcher is found through its box's "varname", so the name here and the one in the
    // lookup below must agree. A failed load gives null for both patchers. Only the top one is
    // noted for TearDown.
    t_object *p = load(R"({"patcher":{"boxes":[{"box":{"zelclass":"newobj","text":"p sub","id":"obj-1",)"
                       R"("varname":"sub","patching_rect":[10,10,60,22],"patcher":{"boxes":[]}}}]}})");
    *sub = p ? jbox_get_object(jpatcher_getnamedbox(p, gensym("sub"))) : nullptr;
    return p;
  }
  // Linking the listener as a view is what makes the patcher send it "patchernotify". The patcher
  // has to be alive here, and TearDown frees the listener.
  Listener *listen(t_object *patcher, std::vector<std::string> *heard) {
    auto *l = static_cast<Listener *>(object_alloc(listenerClass()));
    l->heard = heard;
    listeners_.push_back(l);
    jpatcher_linkview(patcher, &l->ob);
    return l;
  }
  static std::vector<t_object *> patcherviews(t_object *p) {
    std::vector<t_object *> out;
    auto *x = zel::patcher::asPatcher(p);
    for (long i = 0; x && x->views; ++i) {
      auto *v = static_cast<t_object *>(linklist_getindex(x->views, i));
      if (!v) break;
      // The view list also holds the listeners, so views are told apart by class name; otherwise a
      // listener would count as a second view.
      if (object_classname(v) == gensym("patcherview")) out.push_back(v);
    }
    return out;
  }
  static long count(const std::vector<std::string> &heard, const char *what) {
    long n = 0;
    for (const std::string &h : heard) n += h == what;
    return n;
  }

  std::vector<t_object *> patchers_;
  std::vector<t_object *> boxviews_;
  std::vector<Listener *> listeners_;
  TestConsole console_;
};

TEST_F(PatcherViews, ShowingTwiceMakesOneViewAndNotifiesVisEachTime) {
  t_object *p = load("");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> heard;
  // Linked before the first showing, so that both showings are heard and the count of "vis" comes
  // to 2.
  listen(p, &heard);
  t_object *first = jpatcher_vis_imp(p, 1);
  settle();
  ASSERT_NE(patcherviews(p).size(), 0u);
  EXPECT_EQ(patcherviews(p).size(), 1u);
  EXPECT_EQ(object_attr_getlong(patcherviews(p)[0], gensym("viewownswindow")), 1);
  jpatcher_vis_imp(p, 0);
  settle();
  EXPECT_EQ(patcherviews(p).size(), 1u) << "the second showing makes no view";
  EXPECT_EQ(count(heard, "vis"), 2);
  // The listener is in the view list too, so the patcher's first view need not be the patcherview;
  // the result is therefore compared with jpatcher_getfirstview.
  EXPECT_EQ(first, jpatcher_getfirstview(p)) << "the first view is returned";
  EXPECT_EQ(object_attr_getlong(patcherviews(p)[0], gensym("visible")), 1);
}

TEST_F(PatcherViews, ASubpatcherWithoutAVisibleViewFindsItsParentsWithFlag4) {
  t_object *sub = nullptr;
  t_object *top = withSubpatcher(&sub);
  ASSERT_TRUE(top && sub);
  EXPECT_EQ(jpatcher_getview(sub, 5), nullptr) << "nothing shown yet";
  jpatcher_vis_imp(top, 0);
  settle();
  ASSERT_EQ(patcherviews(top).size(), 1u);
  t_object *shown = patcherviews(top)[0];
  EXPECT_EQ(jpatcher_getview(sub, 1), nullptr) << "without flag 4 only its own views count";
  // 5 is flag 4 together with flag 1. Flag 4 alone gives the same view, so it is the one that
  // climbs to the parent.
  EXPECT_EQ(jpatcher_getview(sub, 5), shown);
  EXPECT_EQ(jpatcher_getview(sub, 4), shown);
  // Once the subpatcher is shown itself its own view answers.
  jpatcher_vis_imp(sub, 0);
  settle();
  ASSERT_EQ(patcherviews(sub).size(), 1u);
  // The parent's view is still there, but with the same flags the subpatcher's own view now comes
  // first.
  EXPECT_EQ(jpatcher_getview(sub, 5), patcherviews(sub)[0]);
}

TEST_F(PatcherViews, TheBoxViewIsAWindowlessViewOfThePatcher) {
  t_object *p = load("");
  ASSERT_NE(p, nullptr);
  auto *v = static_cast<t_object *>(object_method(p, gensym("getboxview")));
  ASSERT_NE(v, nullptr);
  // Noted before the checks below, so that it is freed in TearDown, ahead of its patcher, even
  // when one of them fails.
  boxviews_.push_back(v);
  EXPECT_EQ(object_classname(v), gensym("patcherview"));
  EXPECT_EQ(object_attr_getobj(v, gensym("patcher")), p);
  EXPECT_EQ(object_attr_getlong(v, gensym("viewownswindow")), 0);
  EXPECT_EQ(object_method(v, gensym("getholder")), nullptr);
  // Without a holder the window rectangle is the patcher's own.
  double r[4] = {-1, -1, -1, -1};
  ASSERT_EQ(jpatcher_getrect_imp(p, r, 0), 0);
  EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{0, 0, 640, 480}));
  long windows = 0;
  // The callback counts into the long it is given. A view without a window of its own adds
  // nothing; the shown view in the next test brings the count to 1.
  jpatcher_checkviewclass_cb(v, &windows);
  EXPECT_EQ(windows, 0);
}

TEST_F(PatcherViews, TheWindowRectangleComesFromTheShownViewsHolder) {
  t_object *p = load(R"({"patcher":{"rect":[40,50,300,200]}})");
  ASSERT_NE(p, nullptr);
  jpatcher_vis_imp(p, 0);
  settle();
  ASSERT_EQ(patcherviews(p).size(), 1u);
  t_object *v = patcherviews(p)[0];
  ASSERT_NE(object_method(v, gensym("getholder")), nullptr);
  double fromView[4] = {0, 0, 0, 0};
  t_rect r{};
  ASSERT_EQ(object_attr_get_rect(v, gensym("rect"), &r), KERR_NONE);
  ASSERT_EQ(jpatcher_getrect_imp(p, fromView, 0), 0);
  // Compared with the view's own "rect" and not with the 40, 50, 300, 200 of the file, as the
  // window system may place or size a window differently.
  EXPECT_EQ(std::vector<double>(fromView, fromView + 4), (std::vector<double>{r.x, r.y, r.width, r.height}));
  long windows = 0;
  jpatcher_checkviewclass_cb(v, &windows);
  EXPECT_EQ(windows, 1);
  EXPECT_EQ(jpatcher_canbevisible(p), 1);
}

TEST_F(PatcherViews, LockdownLocksTheShownViewsAndForbidsEditingBelow) {
  t_object *sub = nullptr;
  t_object *top = withSubpatcher(&sub);
  ASSERT_TRUE(top && sub);
  jpatcher_vis_imp(top, 0);
  settle();
  ASSERT_EQ(patcherviews(top).size(), 1u);
  t_object *v = patcherviews(top)[0];
  // Unlocked first, so that the lock seen after "lockdown" is a change made by it and not the
  // state the view already had.
  object_attr_setlong(v, gensym("locked"), 0);
  ASSERT_EQ(object_attr_getlong(v, gensym("locked")), 0);
  object_method(top, gensym("lockdown"));
  settle();
  EXPECT_EQ(object_attr_getlong(v, gensym("locked")), 1) << "the view is locked";
  // The field is a char. Where char is signed, a stored 255 reads as -1 and would never equal 255,
  // so without the cast this check could not fail.
  EXPECT_NE((unsigned char)zel::patcher::asPatcher(top)->locked, 255) << "the views take the lock, not the record";
  EXPECT_EQ(zel::patcher::asPatcher(top)->noedit, 1);
  // The subpatcher was never shown, so the ban on editing reaches it through the patchers and not
  // through a view.
  EXPECT_EQ(zel::patcher::asPatcher(sub)->noedit, 1);
}

}  // namespace
}  // namespace zel::test
