// Closing and hiding a patcher's window views: the save question and its
// three answers, how a view may close when another window shows the same
// patcher, closing the whole patcher or the view alone, hiding on the
// window's request, the default rectangle kept by hiding, and the window's
// command target on activation.
#include <filesystem>
#include <fstream>

#include "patcheredit/jpatchercontroller.h"
#include "platform/alert_internal.h"
#include "tests/patcherview/view/view_testing.h"
#include "tests/support/temp_folder.h"
#include "uikit/jwind_internal.h"
#include "zel/jwind.h"
#include "zel/loader.h"

namespace zel::test::view {
namespace {

// No number in this text contains the digits 200, so a test that moves the box to x 200 can tell
// from finding "200" in the file whether the edit was written. Keep that true when changing the
// rectangles.
const char *const kDocument =
    R"({"patcher":{"rect":[100,100,400,300],"boxes":[{"box":{"id":"obj-1","zelclass":"pvbox",)"
    R"("patching_rect":[20,20,60,22]}}],"lines":[]}})";

// Tells whether an object was freed, without touching it afterwards.
class Watch {
 public:
  // The watcher has to be made while the object is still alive. It is an object of its own, which
  // Watch owns and frees, so freed() works after the watched one is gone.
  explicit Watch(t_object *o) : w_(objectdeletionwatcher_new(o)) {}
  ~Watch() { object_free(w_); }
  bool freed() const { return objectdeletionwatcher_wasobjectdeleted(w_) != 0; }

 private:
  t_object *w_;
};

class Closing : public ViewTest {
 protected:
  void TearDown() override {
    // The hook set by answerAlerts captures this fixture, so it is taken out before the fixture
    // goes away.
    zel::platform::setAlertHook({});
    ViewTest::TearDown();
  }
  // The document from its file, not kept by the fixture: a test that does
  // not close it frees it.
  t_object *openFile() {
    // Written anew on every call, so a row that saved over the file does not affect the next one.
    // A failing write or folder lookup gives null, which callers assert against.
    if (!folder.write(file, kDocument)) return nullptr;
    short path = 0;
    char name[MAX_FILENAME_CHARS] = "";
    if (path_frompathname(folder.path().c_str(), &path, name) != 0) return nullptr;
    return static_cast<t_object *>(fileload(file.c_str(), path));
  }
  static void move(t_object *p, double x) {
    t_atom a;
    atom_setsym(&a, gensym("obj-1"));
    const double r[4] = {x, 20, 60, 22};
    jpatchercontroller_setboxrect(jpatcher_get_controller(p), 1, &a, gensym("patching_rect"), r);
  }
  void answerAlerts(int button) {
    zel::platform::setAlertHook([this, button](const zel::platform::AlertRequest &r) {
      asked.push_back(r.message);
      return button;
    });
  }
  static short okclose(t_patcherview *v) {
    // No test expects -1, so a message that writes no answer cannot pass for 0.
    short answer = -1;
    char text[64] = "";
    object_method(&v->ob, gensym("okclose"), text, &answer);
    return answer;
  }

  TempFolder folder;
  const std::string file = "closing.zelpat";
  std::vector<std::string> asked;
};

TEST_F(Closing, ADirtyWindowAsksAndFollowsTheAnswer) {
  struct Row {
    const char *name;
    int button;  // Save, Cancel, Don't Save
    bool closes;
    bool written;
  } rows[] = {{"Save", 1, true, true}, {"Cancel", 2, false, false}, {"Don't Save", 3, true, false}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    asked.clear();
    t_object *p = openFile();
    ASSERT_NE(p, nullptr);
    t_patcherview *v = make(p);
    object_method(&v->ob, gensym("vis"));
    settle();
    move(p, 200);
    ASSERT_EQ(object_attr_getlong(&v->ob, gensym("dirty")), 1);
    answerAlerts(row.button);
    // Made before the close: for Save and Don't Save the patcher is gone afterwards and p must not
    // be used.
    Watch patcher(p);
    jwind_close(v->window);
    settle();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Save changes to closing.zelpat before closing?");
    EXPECT_EQ(patcher.freed(), row.closes);
    const bool written = folder.read(file).find("200") != std::string::npos;
    EXPECT_EQ(written, row.written) << folder.read(file);
    if (patcher.freed()) {
      forget(v);
    } else {
      EXPECT_EQ(object_attr_getlong(p, gensym("dirty")), 1) << "the edits stay";
      forget(v);
      // Cancel left the patcher alive, and the fixture does not keep it, so the row frees it.
      freeobject(p);
    }
  }
}

TEST_F(Closing, ACleanWindowClosesWithoutAsking) {
  t_object *p = openFile();
  ASSERT_NE(p, nullptr);
  t_patcherview *v = make(p);
  object_method(&v->ob, gensym("vis"));
  settle();
  // Cancel is the telling answer: a question asked here would be recorded and would also keep the
  // patcher alive, so both checks below would fail.
  answerAlerts(2);
  Watch patcher(p);
  jwind_close(v->window);
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(patcher.freed()) << "the only view of a top-level patcher takes the patcher with it";
  forget(v);
}

TEST_F(Closing, OkcloseAnswersThreeWhileAnotherWindowShowsThePatcher) {
  t_object *p = patcher();
  t_patcherview *a = shown(p);
  // View a answers 0 while it is alone and 3 once b exists, and b answers 3 as well: the number of
  // window views decides, not which was shown first.
  EXPECT_EQ(okclose(a), 0);
  t_patcherview *b = shown(p);
  ASSERT_EQ(object_attr_getlong(p, gensym("numwindowviews")), 2);
  EXPECT_EQ(okclose(a), 3);
  EXPECT_EQ(okclose(b), 3);
}

TEST_F(Closing, HidewindowFreesOneOfTwoViewsAndOnlyHidesTheLast) {
  t_object *p = patcher();
  t_patcherview *a = shown(p);
  t_patcherview *b = shown(p);
  Watch first(&a->ob);
  object_method(&a->ob, gensym("hidewindow"));
  EXPECT_TRUE(first.freed());
  forget(a);
  Watch second(&b->ob);
  object_method(&b->ob, gensym("hidewindow"));
  // The last view survives, so b may still be read here, unlike a above.
  EXPECT_FALSE(second.freed());
  EXPECT_EQ(b->visible, 0);
}

TEST_F(Closing, HidingKeepsTheDefaultRectangleUnlessItIsTheOnlyWindowView) {
  t_object *p = patcher();
  const double start[4] = {10, 20, 300, 200};
  jpatcher_set_defrect(p, start);
  t_patcherview *a = shown(p);
  t_patcherview *b = shown(p);
  object_method(&a->ob, gensym("invis"));
  double rect[4] = {};
  jpatcher_get_defrect(p, rect);
  EXPECT_EQ(std::vector<double>(rect, rect + 4), std::vector<double>(start, start + 4));

  object_method(&a->ob, gensym("vis"));
  settle();
  object_method(&a->ob, gensym("invis"));  // b is now the only window view
  // Read before hiding, while b is still shown; hiding must store exactly this rectangle.
  t_rect save{};
  patcherview_getsaverect(&b->ob, &save);
  object_method(&b->ob, gensym("invis"));
  jpatcher_get_defrect(p, rect);
  EXPECT_EQ(std::vector<double>(rect, rect + 4), (std::vector<double>{save.x, save.y, save.width, save.height}));
}

TEST_F(Closing, ActivatingAViewDeactivatesTheWindowsEarlierCommandTarget) {
  t_object *p = patcher();
  t_patcherview *a = shown(p);
  t_patcherview *b = make(p);
  object_method(&b->ob, gensym("activate"), (void *)1);
  ASSERT_EQ(b->active, 1);
  object_attr_setobj(a->window, gensym("commandtarget"), &b->ob);
  // Written straight to the field, so no activation code runs and the window's command target
  // stays b until the message below.
  a->active = 0;
  // The argument is -1, yet the field must end as 1, the same as for an argument of 1.
  object_method(&a->ob, gensym("activate"), (void *)(intptr_t)-1);
  EXPECT_EQ(a->active, 1);
  EXPECT_EQ(b->active, 0);
  EXPECT_EQ(object_attr_getobj(a->window, gensym("commandtarget")), &a->ob);
}

}  // namespace
}  // namespace zel::test::view
