// freebang, savebang, closebang and active in patchers: what each sends when
// its patcher is freed or saved, when views of the patcher come, hide and
// go, and on a double click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/message/internals.h"
#include "objects/message/message_internal.h"
#include "tests/patcher/patcher_testing.h"

namespace zel::test {
namespace {

const auto *const g_env =
    ::testing::AddGlobalTestEnvironment(new KernelEnvironment(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2));

// "<tag> <selector> [n]" for every message a tap hears, and how many boxes
// the tapped patcher held at that moment.
std::vector<std::string> &heard() {
  static std::vector<std::string> log;
  return log;
}

// The t_object has to stay the first member, since the kernel's object pointer is cast straight to
// Tap.
struct Tap {
  t_object ob;
  t_symbol *tag;
  // Null unless the tap was asked to count; when set, the patcher still has to be valid at the
  // moment of the bang.
  t_object *patcher;
};

t_class *tapClass() {
  // A function-local static builds and registers the class once, however many tests create taps.
  static t_class *c = [] {
    t_class *k = class_new("lifetest_tap", nullptr, nullptr, sizeof(Tap), nullptr, 0);
    // The unary plus turns the captureless lambda into a plain function pointer for asMethod.
    class_addmethod(k, zel::asMethod(+[](Tap *x) {
                      std::string line = std::string(x->tag->s_name) + " bang";
                      // Counting inside the bang records the state at that moment; a count taken
                      // after the free would come too late.
                      if (x->patcher) line += " with " + std::to_string((long)jpatcher_get_count(x->patcher));
                      heard().push_back(line);
                    }),
                    "bang", 0);
    class_addmethod(k, zel::asMethod(+[](Tap *x, t_atom_long n) {
                      heard().push_back(std::string(x->tag->s_name) + " int " + std::to_string((long)n));
                    }),
                    "int", atomtype_long, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// A stand-in view: the patcher's views list gives "firstview", and each
// view's "nextview" is read from here; "visible" tells its followers.
struct FakeView {
  t_object ob;
  t_object *next;
  t_atom_long visible;
};

t_class *fakeViewClass() {
  static t_class *c = [] {
    t_class *k = class_new("lifetest_view", nullptr, nullptr, sizeof(FakeView), nullptr, 0);
    // The attribute reads the field by offset, so the chain can be changed by assigning next
    // directly.
    class_addattr(k, attr_offset_new("nextview", gensym("object"), 0, nullptr, nullptr, offsetof(FakeView, next)));
    class_addattr(k, attr_offset_new("visible", gensym("long"), 0, nullptr, nullptr, offsetof(FakeView, visible)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class Lifecycle : public PatcherTest {
 protected:
  void SetUp() override {
    PatcherTest::SetUp();
    // SetUp runs for each test, but the classes should be registered once per process, which the
    // static initializer ensures.
    static bool registered = [] {
      zel::message::freebang_initclass();
      zel::message::savebang_initclass();
      zel::message::closebang_initclass();
      zel::message::active_initclass();
      return true;
    }();
    (void)registered;
    // The log outlives each test, and anything a tap heard during the previous teardown would
    // still be in it.
    heard().clear();
  }
  void TearDown() override {
    // Runs while the views and taps still exist, so a message sent during the base teardown still
    // has a live target.
    PatcherTest::TearDown();
    // Frees each view still listed, so a test that frees one itself has to remove it from
    // fakeViews_ first or it would be freed twice.
    for (t_object *v : fakeViews_) {
      object_unregister(v);
      freeobject(v);
    }
    for (Tap *t : taps_) freeobject(&t->ob);
  }
  // Plugs a tap into outlet 0 of the object of the box with the id.
  Tap *tap(t_object *patcher, const char *id, const char *tag, bool count = false) {
    t_object *box = jpatcher_getboxfromid(patcher, gensym(id));
    // Callers ignore the null result, so a wrong id shows up as missing messages rather than as a
    // crash here.
    if (!box) return nullptr;
    auto *t = static_cast<Tap *>(object_alloc(tapClass()));
    t->tag = gensym(tag);
    t->patcher = count ? patcher : nullptr;
    outlet_add(outlet_nth(jbox_get_object(box), 0), &t->ob);
    taps_.push_back(t);
    return t;
  }
  t_object *fakeView(t_object *patcher) {
    auto *v = static_cast<FakeView *>(object_alloc(fakeViewClass()));
    // Set directly because nothing follows the view yet; later changes go through the attribute so
    // that followers are told.
    v->visible = 1;
    // Views are registered objects, so that others can attach to them.
    object_register(gensym("nobox"), symbol_unique(), v);
    fakeViews_.push_back(&v->ob);
    // The newest view is last: the one before points on to it.
    if (t_object *first = jpatcher_get_firstview(patcher)) {
      // Walks to the tail: with A -> B in place, a new C is stored in B's next.
      auto *last = reinterpret_cast<FakeView *>(first);
      while (last->next) last = reinterpret_cast<FakeView *>(last->next);
      last->next = &v->ob;
    }
    jpatcher_linkview(patcher, &v->ob);
    return &v->ob;
  }
  // Bypasses the view before announcing its removal: unlinking B from A -> B -> C leaves A -> C.
  // The view itself stays alive and in fakeViews_, so TearDown still frees it.
  void unlink(t_object *patcher, t_object *view) {
    for (t_object *v : fakeViews_)
      if (reinterpret_cast<FakeView *>(v)->next == view) reinterpret_cast<FakeView *>(v)->next =
          reinterpret_cast<FakeView *>(view)->next;
    jpatcher_unlinkview(patcher, view);
  }
  t_object *object(t_object *patcher, const char *id) {
    return jbox_get_object(jpatcher_getboxfromid(patcher, gensym(id)));
  }
  void freePatcher(t_object *p) {
    // Leaves owned_ first, so that the list holds no pointer to a freed patcher.
    owned_.erase(std::remove(owned_.begin(), owned_.end(), p), owned_.end());
    freeobject(p);
  }
  std::vector<t_object *> fakeViews_;
  std::vector<Tap *> taps_;
};

// Only one of the two freebangs is tapped; "with 2" shows that neither box was gone when it fired.
TEST_F(Lifecycle, FreebangBangsBeforeItsPatcherFreesItsBoxes) {
  t_object *p = make(doc(box("newobj", "freebang", "obj-1") + "," + box("newobj", "freebang", "obj-2")));
  ASSERT_NE(p, nullptr);
  tap(p, "obj-1", "f", true);
  freePatcher(p);
  EXPECT_EQ(heard(), (std::vector<std::string>{"f bang with 2"}));
}

TEST_F(Lifecycle, SavebangBangsWhenItsPatcherIsWritten) {
  t_object *p = make(doc(box("newobj", "savebang", "obj-1")));
  ASSERT_NE(p, nullptr);
  tap(p, "obj-1", "s");
  // Starts empty as the destination of the save; the test needs only the side effect, so the
  // contents are never looked at.
  t_handle h = sysmem_newhandle(0);
  EXPECT_EQ(jpatcher_dosavetohandle(p, &h), KERR_NONE);
  sysmem_freehandle(h);
  EXPECT_EQ(heard(), (std::vector<std::string>{"s bang"}));
}

TEST_F(Lifecycle, DoubleClickRetriggersAndSaysSo) {
  t_object *p = make(doc(box("newobj", "freebang", "f") + "," + box("newobj", "savebang", "s") + "," +
                         box("newobj", "closebang", "c")));
  ASSERT_NE(p, nullptr);
  // Each id doubles as the tap's tag, so the expected line is the id followed by " bang".
  for (const char *id : {"f", "s", "c"}) {
    SCOPED_TRACE(id);
    heard().clear();
    tap(p, id, id);
    t_object *o = object(p, id);
    ASSERT_NE(o, nullptr);
    object_method(o, gensym("dblclick"));
    EXPECT_EQ(heard(), (std::vector<std::string>{std::string(id) + " bang"}));
    // The label belongs to the method's own record in the class, not to the object, so it is read
    // from there.
    t_object *record = class_getmethod_object(object_class(o), gensym("dblclick"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(object_attr_getsym(record, gensym("label")), gensym("Retrigger"));
    char text[512] = "";
    object_method(o, gensym("assist"), nullptr, (void *)1, (void *)0, text);
    // The buffer starts as "", so an assist method that wrote nothing would fail here too.
    EXPECT_EQ(text[0], ' ');
  }
}

TEST_F(Lifecycle, ActiveSendsOneOrZero) {
  t_object *p = make(doc(box("newobj", "active", "a")));
  ASSERT_NE(p, nullptr);
  tap(p, "a", "a");
  // Nonzero values, negative ones included, become 1. The final 1 follows -3, which also gave 1,
  // so a repeated state is sent again.
  for (long n : {5L, 0L, -3L, 1L}) object_method(object(p, "a"), gensym("int"), (void *)(t_ptr_int)n);
  EXPECT_EQ(heard(), (std::vector<std::string>{"a int 1", "a int 0", "a int 1", "a int 1"}));
}

TEST_F(Lifecycle, ClosingTheTopWindowBangsOnceWhenThePatcherGoes) {
  t_object *p = make(doc(box("newobj", "closebang", "c")));
  ASSERT_NE(p, nullptr);
  t_object *first = fakeView(p);
  // Sent by hand once the view is linked, and before the tap is plugged in, so only what follows
  // is logged.
  object_method(object(p, "c"), gensym("loadbang"));
  tap(p, "c", "c");
  unlink(p, first);
  EXPECT_TRUE(heard().empty()) << "the first view of a top-level patcher going is not the close";
  freePatcher(p);
  EXPECT_EQ(heard(), (std::vector<std::string>{"c bang"}));
}

// Hiding and closing count separately: the second view bangs when hidden, stays quiet when shown
// again, and bangs once more when unlinked.
TEST_F(Lifecycle, ASecondViewBangsWhenHiddenAndWhenClosed) {
  t_object *p = make(doc(box("newobj", "closebang", "c")));
  ASSERT_NE(p, nullptr);
  fakeView(p);
  tap(p, "c", "c");
  t_object *second = fakeView(p);  // followed from the patcher's "linkview"
  object_attr_setlong(second, gensym("visible"), 0);
  EXPECT_EQ(heard(), (std::vector<std::string>{"c bang"}));
  object_attr_setlong(second, gensym("visible"), 1);
  EXPECT_EQ(heard().size(), 1u);
  unlink(p, second);
  EXPECT_EQ(heard(), (std::vector<std::string>{"c bang", "c bang"}));
  // A view freed while followed tells the object, which lets go of it.
  t_object *third = fakeView(p);
  heard().clear();
  // The test frees this view itself, so it leaves the list before TearDown could free it again.
  // Unlinking still works, because the loop needs only the view before it in the list.
  fakeViews_.erase(std::remove(fakeViews_.begin(), fakeViews_.end(), third), fakeViews_.end());
  unlink(p, third);
  object_unregister(third);
  freeobject(third);
  // One bang in total: unlinking and then freeing the same view must not count as two closings.
  EXPECT_EQ(heard(), (std::vector<std::string>{"c bang"}));
}

// Here the first view going does count as a close, unlike in a top-level patcher, while freeing
// the parent sends nothing.
TEST_F(Lifecycle, ASubpatcherWindowClosingBangsButTheTopGoingDoesNot) {
  const std::string sub =
      box("newobj", "p sub", "sub", R"(,"patcher":{"boxes":[)" + box("newobj", "closebang", "c") + "]}");
  t_object *top = make(doc(sub));
  ASSERT_NE(top, nullptr);
  // The object inside the "p sub" box is the inner patcher itself, so views and taps can be
  // attached to it directly.
  t_object *inner = jbox_get_object(jpatcher_getboxfromid(top, gensym("sub")));
  ASSERT_NE(inner, nullptr);
  fakeView(top);
  t_object *subView = fakeView(inner);
  tap(inner, "c", "c");
  unlink(inner, subView);
  EXPECT_EQ(heard(), (std::vector<std::string>{"c bang"}));
  heard().clear();
  freePatcher(top);
  EXPECT_TRUE(heard().empty());
}

TEST_F(Lifecycle, AFreedClosebangIsToldNothingMore) {
  t_object *p = make(doc(box("newobj", "closebang", "c")));
  ASSERT_NE(p, nullptr);
  fakeView(p);
  t_object *second = fakeView(p);
  tap(p, "c", "c");
  // Deletes the object while the second view is still linked; hiding and unlinking that view
  // afterwards would reach a freed object if it were still attached. The tap stays alive, so a
  // stray bang would be logged.
  jpatcher_deleteobj(p, jpatcher_getboxfromid(p, gensym("c")));
  object_attr_setlong(second, gensym("visible"), 0);
  unlink(p, second);
  EXPECT_TRUE(heard().empty());
}

}  // namespace
}  // namespace zel::test
