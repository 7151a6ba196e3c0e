// The save-snippet client of the save-by-name bar: the name it proposes,
// the serial after a save, the reopening pause, the bar it opens in the
// patcher window and its "cleanup".
#include <gtest/gtest.h>

#include "browser/views/favoritesave.h"
#include "browser/views/favoritesave_testing.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherframe/SaveByNameComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/browser/views/views_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"
#include "zel/jmenu.h"
#include "zel/path.h"
#include "zel/zel.h"

namespace zel::test::views {
namespace {

// Exercises the class "favoritesave" by name, through object_new and object_method, over a
// photogrid box that SetUp makes. Without a view and a frame, a test sends the client the bar's
// messages itself; the last two tests let the bar of a real patcher window do so. The serial and
// the time of the last disappearance live outside the client, so they are put back around each
// test and outlast any one client. A client's life ends with "cleanup", sent directly or caused by
// the bar when its saver becomes null, and its pointer must not be used after that.
class FavoriteSave : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    favoritesave_initclass();
    // Serial 1, and a last disappearance at time 0: on the real clock that is so long ago that the
    // reopening pause cannot refuse the test's first client.
    favoritesave_setserialfortests(1, 0);
    grid = box(R"({"zelclass":"photogrid","patching_rect":[10,10,100,100]})");
    ASSERT_NE(grid, nullptr);
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT skips its own reset, and the clock function is shared,
    // so it would carry over into later tests.
    favoritesave_setclockfortests(nullptr);
    favoritesave_setserialfortests(1, 0);
    ViewsTest::TearDown();
  }
  // Makes a client over one box, the fixture's grid unless another is given. The result is null
  // when creation is refused, which the pause tests count on, so callers check it before use.
  t_object *client(t_object *view, PatcherFrameComponent *frame, t_object *first = nullptr) {
    t_atom a;
    atom_setobj(&a, first ? first : grid);
    return static_cast<t_object *>(object_new(gensym("nobox"), gensym("favoritesave"), view, frame,
                                              gensym("savesnippet"), 1L, &a));
  }
  // The string "gettext" hands over belongs to the caller, so it is copied and then freed. A text
  // left null becomes an empty string and fails the comparison.
  static std::string proposed(t_object *c) {
    char *text = nullptr;
    object_method(c, gensym("gettext"), &text);
    std::string out = text ? text : "";
    sysmem_freeptr(text);
    return out;
  }
  static juce::int64 now() { return juce::Time::currentTimeMillis(); }

  t_object *grid = nullptr;
};

TEST_F(FavoriteSave, ProposesTheFirstBoxsClassAndTheSerialOfAtLeastThreeDigits) {
  const struct {
    t_atom_long serial;
    const char *name;
  } rows[] = {{1, "snippet-photogrid001"}, {42, "snippet-photogrid042"}, {1234, "snippet-photogrid1234"}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    // Serial and disappearance time are set anew for each row, so no row depends on what the
    // client before it left behind.
    favoritesave_setserialfortests(r.serial, 0);
    t_object *c = client(nullptr, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(proposed(c), r.name);
    object_method(c, gensym("cleanup"));
  }
}

// The number goes up with Return even though nothing is stored: 001 still stands after the focus
// loss and becomes 002 after Return. The typed name "mine" has no part in the next proposal.
TEST_F(FavoriteSave, AReturnInTheFieldRaisesTheSerialAndAFocusLossDoesNot) {
  t_object *c = client(nullptr, nullptr);
  ASSERT_NE(c, nullptr);
  object_method(c, gensym("savebynamefocuslost"), (void *)"mine");
  EXPECT_EQ(proposed(c), "snippet-photogrid001");
  object_method(c, gensym("savebynamereturnkey"), (void *)"mine");
  EXPECT_EQ(proposed(c), "snippet-photogrid002");
  // The snippet store keeps no id, so the browser link shows nothing.
  object_method(c, gensym("editclicked"));
  EXPECT_STREQ(static_cast<const char *>(object_method(c, gensym("savebynamedescriptionstring"))), "Save Snippet");
  // The snippet store saves nothing here: the bar must not say it did.
  EXPECT_STREQ(static_cast<const char *>(object_method(c, gensym("savebynamesuccessstring"))), "Save cancelled");
  object_method(c, gensym("cleanup"));
}

// The object in the box names the snippet if there is one, else the box does. A photogrid gives
// the same name both ways, so the second half takes a newobj box, whose object is of another class
// than the box.
TEST_F(FavoriteSave, ABoxWithoutObjectGivesItsOwnClassName) {
  // The box's object taken away for the while: the box alone names it.
  auto *b = reinterpret_cast<t_jbox *>(grid);
  // Clearing the box's pointer does not free the object. It is kept here so that the box has it
  // again before the fixture is torn down.
  t_object *held = b->object;
  b->object = nullptr;
  ASSERT_EQ(jbox_get_object(grid), nullptr);
  t_object *c = client(nullptr, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(proposed(c), "snippet-photogrid001");
  EXPECT_EQ(proposed(c), "snippet-photogrid001") << "asking again proposes the same name";
  object_method(c, gensym("cleanup"));
  b->object = held;
  // A box holding an object of another class is named by that class.
  t_object *boxed = box(R"({"zelclass":"newobj","patching_rect":[10,200,60,22],"text":"nosuchclassanywhere"})");
  ASSERT_NE(boxed, nullptr);
  ASSERT_NE(jbox_get_object(boxed), nullptr);
  c = client(nullptr, nullptr, boxed);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(proposed(c), std::string("snippet-") + object_classname(jbox_get_object(boxed))->s_name + "001");
  EXPECT_NE(proposed(c), "snippet-newobj001");
  object_method(c, gensym("cleanup"));
}

// The view hears "commandupdate" when the client is done.
struct CommandView {
  // First member, so a CommandView pointer and the pointer to its t_object are the same address.
  t_object ob;
  long updates;
};

TEST_F(FavoriteSave, CleanupClearsTheCommandsStateTellsTheViewAndFreesTheClient) {
  zel::test::TempFolder folder;
  ASSERT_TRUE(folder.write("zi.json", R"({"interface": {"commands": [{"message": "favsavetest", "label": "Save"}],
      "menus": [{"id": "favsavetestmenu", "commands": ["favsavetest"]}]}})"));
  short path = 0;
  char name[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_frompathname(folder.file("zi.json").c_str(), &path, name), 0);
  ASSERT_EQ(jmenu_interface_fromfile(name, path), 0);
  // Raised to 1 first, because a state that was 0 all along would prove nothing about "cleanup".
  ASSERT_EQ(jmenu_command_setstate(gensym("favsavetest"), 1), 0);
  // The static's initializer runs once per process, so repeating the test does not register the
  // class again.
  static t_class *listenerClass = [] {
    t_class *k = class_new("favsavetestview", nullptr, nullptr, sizeof(CommandView), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](CommandView *x) { ++x->updates; }), "commandupdate", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *view = static_cast<CommandView *>(object_alloc(listenerClass));
  view->updates = 0;
  t_atom a;
  atom_setobj(&a, grid);
  auto *c = static_cast<t_object *>(object_new(gensym("nobox"), gensym("favoritesave"), &view->ob, nullptr,
                                              gensym("favsavetest"), 1L, &a));
  ASSERT_NE(c, nullptr);
  t_symbol *cmd = nullptr;
  long count = 0;
  object_method(c, gensym("getcmd"), &cmd);
  object_method(c, gensym("getcount"), &count);
  EXPECT_EQ(cmd, gensym("favsavetest"));
  EXPECT_EQ(count, 1);
  // Made before "cleanup", since c dangles afterwards and the deletion can then be asked of the
  // watcher alone.
  t_object *watcher = objectdeletionwatcher_new(c);
  object_method(c, gensym("cleanup"));
  EXPECT_TRUE(objectdeletionwatcher_wasobjectdeleted(watcher));
  objectdeletionwatcher_free(watcher);
  // Neither state used here is -1, so a 0 below was written by the call.
  long state = -1;
  EXPECT_EQ(jmenu_command_getstate(gensym("favsavetest"), &state), 0);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(view->updates, 1);
  freeobject(&view->ob);
}

// Runs on the real clock, so the rows stay 100 ms clear of the limit: 900 leaves room for the time
// creation takes, and 1100 can only grow.
TEST_F(FavoriteSave, NoClientWithinASecondOfABarDisappearing) {
  const struct {
    juce::int64 ago;
    bool made;
  } rows[] = {{10, false}, {900, false}, {1100, true}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.ago);
    favoritesave_setserialfortests(1, (t_atom_long)(now() - r.ago));
    t_object *c = client(nullptr, nullptr);
    EXPECT_EQ(c != nullptr, r.made);
    if (c) object_method(c, gensym("cleanup"));
  }
}

// A global, because a lambda that captures nothing can still read it and so converts to a plain
// function pointer.
t_atom_long g_testNow = 0;

// The limit itself counts as passed: after a disappearance at 50000 a client is refused at 50999
// and made at 51000.
TEST_F(FavoriteSave, TheReopeningPauseIsOneSecondToTheMillisecond) {
  favoritesave_setclockfortests(+[] { return g_testNow; });
  const struct {
    t_atom_long after;
    bool made;
  } rows[] = {{0, false}, {999, false}, {1000, true}, {1001, true}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.after);
    favoritesave_setserialfortests(1, 50000);
    g_testNow = 50000 + r.after;
    t_object *c = client(nullptr, nullptr);
    EXPECT_EQ(c != nullptr, r.made);
    if (c) object_method(c, gensym("cleanup"));
  }
  favoritesave_setclockfortests(nullptr);
}

TEST_F(FavoriteSave, TheDisappearanceTheBarReportsHoldsTheNextClientBack) {
  t_object *c = client(nullptr, nullptr);
  ASSERT_NE(c, nullptr);
  // The time travels as the pointer argument's own value, not as the address of a variable. It
  // outlives this client's "cleanup", which is why the next creation gives null.
  object_method(c, gensym("disappeartime"), (void *)(t_ptr_int)now());
  object_method(c, gensym("cleanup"));
  EXPECT_EQ(client(nullptr, nullptr), nullptr);
}

// Creating the client is enough to open the bar: when object_new returns, the frame has one, with
// the client as its saver and the proposal in its field.
TEST_F(FavoriteSave, OpensTheWindowsBarWithTheProposedNameAndCleanupFreesIt) {
  t_object *pv = show();
  PatcherFrameComponent *frame = zel::patcherview::asView(pv)->frame;
  ASSERT_NE(frame, nullptr);
  t_object *c = client(pv, frame);
  ASSERT_NE(c, nullptr);
  SaveByNameComponent *bar = frame->getSaveByNameComponent();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getSaver(), c);
  EXPECT_EQ(bar->getTextField().getEditor().getText(), "snippet-photogrid001");
  EXPECT_EQ(bar->textForPhase(), "Save Snippet");
  t_object *watcher = objectdeletionwatcher_new(c);
  bar->setSaver(nullptr);  // the bar done with it: "cleanup"
  EXPECT_TRUE(objectdeletionwatcher_wasobjectdeleted(watcher));
  objectdeletionwatcher_free(watcher);
}

TEST_F(FavoriteSave, AfterReturnTheBarSaysTheSaveDidNotHappen) {
  t_object *pv = show();
  PatcherFrameComponent *frame = zel::patcherview::asView(pv)->frame;
  ASSERT_NE(frame, nullptr);
  t_object *c = client(pv, frame);
  ASSERT_NE(c, nullptr);
  SaveByNameComponent *bar = frame->getSaveByNameComponent();
  ASSERT_NE(bar, nullptr);
  juce::TextEditor &field = bar->getTextField().getEditor();
  field.setText("mine", true);
  field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
  // Lets the message loop work off what the key press queued before the bar's phase is read.
  ui::pump(30);
  EXPECT_TRUE(bar->isFinished());
  EXPECT_EQ(bar->textForPhase(), "Save cancelled") << "the snippet store saved nothing";
  t_object *watcher = objectdeletionwatcher_new(c);
  bar->setSaver(nullptr);
  EXPECT_TRUE(objectdeletionwatcher_wasobjectdeleted(watcher));
  objectdeletionwatcher_free(watcher);
}

}  // namespace
}  // namespace zel::test::views
