// The model's notifications reaching a view in a window: box and cord
// views made and freed through the controller's edits and their undo, the
// view's clients told, and the guards and flags of the notifications.
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_boxes.h"
#include "tests/patcherview/view/view_testing.h"
#include "zel/jpatcher_lines.h"
#include "zel/object_register.h"
#include "zel/qelem.h"

namespace zel::test::view {
namespace {

// The tests edit through the controller because its edits can be undone and redone, which is how
// boxes and cords come and go here.
t_object *ctl(t_object *p) { return jpatcher_get_controller(p); }

// Tests of what a view does when its patcher changes. Some make real edits through the controller,
// others send the view a notification directly to reach a single branch. What the view's clients
// are told is counted by name with heardCount(), and those counts add up over a test.
class ViewNotify : public ViewTest {
 protected:
  // Shows the patcher and switches its view to editing. It settles afterwards, so work started by
  // the switch is not taken for an effect of the test's own step.
  t_patcherview *unlocked(t_object *p) {
    t_patcherview *v = shown(p);
    object_attr_setlong(&v->ob, gensym("locked"), 0);
    settle();
    return v;
  }
  // Runs the system queue, where the bounds updater waits.
  static void runQueue() { sysqelem_dequeue(); }
};

TEST_F(ViewNotify, ABoxMadeThroughTheControllerAppearsAndUndoAndRedoFollow) {
  t_object *p = patcher();
  t_patcherview *v = unlocked(p);
  // Attached before the edit, so that the notification about the new box is among those counted.
  client(v);
  ASSERT_EQ(v->canvas->getBoxViews().size(), 0u);
  t_dictionary *b = dictionary_new();
  dictionary_appendsym(b, gensym("zelclass"), gensym("pvbox"));
  dictionary_appendsym(b, gensym("id"), gensym("made"));
  t_atom r[4];
  // Gives 50, 50, 40, 40: left, top, width and height.
  for (int i = 0; i < 4; ++i) atom_setfloat(r + i, i < 2 ? 50 : 40);
  dictionary_appendatoms(b, gensym("patching_rect"), 4, r);
  t_dictionary *entry = dictionary_new();
  dictionary_appenddictionary(entry, gensym("box"), reinterpret_cast<t_object *>(b));
  t_atom e = obj(entry);
  jpatchercontroller_newobjects(ctl(p), 0x10, 1, &e);
  // Frees the outer dictionary alone, because the inner one belongs to it since the append. The
  // controller has made its box by now and needs neither.
  freeobject(reinterpret_cast<t_object *>(entry));
  settle();
  t_object *made = jpatcher_getboxfromid(p, gensym("made"));
  ASSERT_NE(made, nullptr);
  BoxComponent *view = v->canvas->boxComponentFromBox(made);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isShowing());
  // The view may be larger than the box's rectangle, so the test asks for containment and not for
  // equal bounds.
  EXPECT_TRUE(view->getBounds().contains(juce::Rectangle<int>(50, 50, 40, 40))) << view->getBounds().toString();
  EXPECT_EQ(heardCount("boxnotify_newobject"), 1);
  jpatchercontroller_undo(ctl(p));
  settle();
  EXPECT_EQ(jpatcher_getboxfromid(p, gensym("made")), nullptr);
  EXPECT_EQ(v->canvas->getBoxViews().size(), 0u);
  EXPECT_EQ(heardCount("boxnotify_freeobject"), 1);
  jpatchercontroller_redo(ctl(p));
  settle();
  // Looked up again by its id, since undo freed the first box and redo made another. The old
  // pointer must not be used.
  made = jpatcher_getboxfromid(p, gensym("made"));
  ASSERT_NE(made, nullptr);
  ASSERT_NE(v->canvas->boxComponentFromBox(made), nullptr);
  EXPECT_TRUE(v->canvas->boxComponentFromBox(made)->isShowing());
  // Two in all: one from the first creation and one from the redo.
  EXPECT_EQ(heardCount("boxnotify_newobject"), 2);
}

TEST_F(ViewNotify, BoxesRemovedThroughTheControllerLoseTheirViewsAndUndoMakesThemAgain) {
  t_object *p = patcher();
  t_object *a = box(p, 40, 40, 60, 30);
  t_patcherview *v = unlocked(p);
  client(v);
  ASSERT_NE(v->canvas->boxComponentFromBox(a), nullptr);
  t_atom at = obj(a);
  jpatchercontroller_removeobjects(ctl(p), 1, &at);
  settle();
  EXPECT_EQ(heardCount("boxnotify_freeobject"), 1);
  ASSERT_EQ(v->canvas->getBoxViews().size(), 0u);
  jpatchercontroller_undo(ctl(p));
  settle();
  EXPECT_EQ(heardCount("boxnotify_newobject"), 1);
  // The box made by undo is a new object and a is stale, so the test counts views and takes the
  // first instead of looking up a.
  ASSERT_EQ(v->canvas->getBoxViews().size(), 1u);
  EXPECT_TRUE(v->canvas->getBoxViews()[0]->isShowing());
  jpatchercontroller_redo(ctl(p));
  settle();
  EXPECT_EQ(v->canvas->getBoxViews().size(), 0u);
}

TEST_F(ViewNotify, CordsConnectedAndRemovedThroughTheControllerDoTheSame) {
  t_object *p = patcher();
  t_object *a = placeholder(p, 40, 40), *b = placeholder(p, 40, 160);
  t_patcherview *v = unlocked(p);
  client(v);
  jpatchercontroller_begintransaction_localized(ctl(p), gensym("connect"));
  jpatchercontroller_connectobjects(ctl(p), a, 0, b, 0, nullptr);
  jpatchercontroller_endtransaction(ctl(p));
  settle();
  // A cord is found by its two ends, here outlet 0 of a and inlet 0 of b.
  t_object *cord = jpatcher_getpatchline(p, a, 0, b, 0);
  ASSERT_NE(cord, nullptr);
  EXPECT_NE(v->canvas->lineComponentFromLine(cord), nullptr);
  EXPECT_EQ(heardCount("lineconnected"), 1);
  t_atom c = obj(cord);
  // From here the cord pointer is stale. The cord that undo brings back is reached through the
  // canvas's list of views.
  jpatchercontroller_removelines(ctl(p), 1, &c);
  settle();
  EXPECT_EQ(v->canvas->getCordViews().size(), 0u);
  EXPECT_EQ(heardCount("linedisconnected"), 1);
  jpatchercontroller_undo(ctl(p));
  settle();
  ASSERT_EQ(v->canvas->getCordViews().size(), 1u);
  EXPECT_TRUE(v->canvas->getCordViews()[0]->isShowing());
  // The first connection and the one made by undoing the removal.
  EXPECT_EQ(heardCount("lineconnected"), 2);
}

TEST_F(ViewNotify, BoxNotificationsWithoutABoxOrCanvasDoNothing) {
  t_object *p = patcher();
  t_object *a = box(p, 40, 40, 60, 30);
  t_patcherview *v = unlocked(p);
  client(v);
  object_method(&v->ob, gensym("boxnotify"), gensym("free"), nullptr);
  EXPECT_EQ(v->canvas->getBoxViews().size(), 1u);
  PatcherComponent *canvas = v->canvas;
  // Taken away for two messages to reach the branch for a view without a canvas. It is put back
  // before the checks, which read it, and before the teardown.
  v->canvas = nullptr;
  object_method(&v->ob, gensym("boxnotify"), gensym("free"), a);
  object_method(&v->ob, gensym("linenotify"), gensym("lineconnected"), a);
  v->canvas = canvas;
  EXPECT_EQ(v->canvas->getBoxViews().size(), 1u);
  EXPECT_EQ(heardCount("boxnotify_freeobject"), 0);
  EXPECT_EQ(heardCount("lineconnected"), 0);
}

TEST_F(ViewNotify, PatchingRectForABoxWithoutViewStillSchedulesAndTellsItsClients) {
  t_object *p = patcher();
  t_object *a = box(p, 40, 40, 60, 30);
  t_patcherview *v = unlocked(p);
  // Drops the box's view alone. The box itself stays in the patcher, which is the state this test
  // needs.
  v->canvas->boxnotify_free(a);
  ASSERT_EQ(v->canvas->boxComponentFromBox(a), nullptr);
  // Lets work left over from removing the view finish, so that the bounds update counted below
  // comes from the notification.
  settle();
  Client *c = client(v);
  object_detach_byptr(c, v);
  // The client now listens to the box and no longer to the view, because moved_or_resized is sent
  // out by the box.
  object_attach_byptr_register(c, a, gensym("nobox"));
  const int before = v->canvas->getBoundsUpdateCount();
  object_method(&v->ob, gensym("boxnotify"), gensym("patching_rect"), a);
  EXPECT_EQ(heardCount("moved_or_resized"), 1);
  // The notification merely schedules the bounds update; it happens when the system queue runs, so
  // the count is read after that.
  runQueue();
  EXPECT_GT(v->canvas->getBoundsUpdateCount(), before);
  // Puts the client back on the view, where client(v) had attached it, before the fixture is torn
  // down.
  object_detach_byptr(c, a);
  object_attach_byptr_register(c, v, gensym("nobox"));
}

TEST_F(ViewNotify, ViewVisibilityChangedForAnOrdinaryBoxKeepsTheSelection) {
  t_object *p = patcher();
  t_object *a = box(p, 40, 40, 60, 30);
  t_patcherview *v = unlocked(p);
  t_atom at = obj(a);
  v->canvas->setSelectedBoxes(1, &at);
  BoxComponent *view = v->canvas->boxComponentFromBox(a);
  // Attached after the selection is made, so that the selection's own notification is not counted
  // against the zero expected below.
  client(v);
  object_method(&v->ob, gensym("boxnotify"), gensym("viewvisibilitychanged"), a);
  // The same pointer as before means that the view was kept and not made anew, which would have
  // lost its selected state.
  EXPECT_EQ(v->canvas->boxComponentFromBox(a), view);
  EXPECT_TRUE(view->isSelected());
  EXPECT_EQ(heardCount("attr_modified selectedboxes"), 0);
}

TEST_F(ViewNotify, PatcherFreeFreesTheView) {
  t_object *p = patcher();
  t_patcherview *v = make(p, {sym("")});
  // The notification below frees the view, so the fixture has to let go of it first or it would be
  // freed twice.
  forget(v);
  // After the notification v may not be dereferenced. The watcher is a separate object that can
  // still tell whether the view went.
  t_object *watcher = objectdeletionwatcher_new(&v->ob);
  object_method(&v->ob, gensym("patchernotify"), gensym("free"), p);
  EXPECT_TRUE(objectdeletionwatcher_wasobjectdeleted(watcher));
  objectdeletionwatcher_free(watcher);
}

TEST_F(ViewNotify, AnAnimationEndSchedulesBoundsOnlyWhenSomeWerePutOff) {
  t_object *p = patcher();
  t_patcherview *v = unlocked(p);
  PatcherComponent *c = v->canvas;
  for (bool putOff : {false, true}) {
    // Empties the queue first, so that an update left from opening the view or from the pass
    // before is not counted in this one.
    runQueue();
    object_method(&v->ob, gensym("patchernotify"), gensym("jpatcheranimator_begin"), p);
    // An update asked for during an animation is not carried out but marked as pending. The other
    // pass asks for none, so its end has nothing to catch up on.
    if (putOff) c->doUpdateBounds(false);
    EXPECT_EQ(c->isBoundsPending(), putOff);
    const int before = c->getBoundsUpdateCount();
    object_method(&v->ob, gensym("patchernotify"), gensym("jpatcheranimator_end"), p);
    runQueue();
    EXPECT_EQ(c->getBoundsUpdateCount() > before, putOff) << putOff;
  }
}

TEST_F(ViewNotify, TransactionsWithoutAnyFrameDoNothing) {
  t_object *p = patcher();
  t_patcherview *v = make(p, {sym("")});
  // Shown in a window, and so framed, for comparison with v, which has no window. It belongs to a
  // patcher of its own.
  t_patcherview *w = shown(patcher());
  // (message, updates of the frameless view, of a framed one): a framed view
  // restarts its toolbars' timers on both and schedules an update at the end.
  const struct {
    const char *message;
    long frameless, framed;
  } rows[] = {{"begintransaction", 0, 0}, {"endtransaction", 0, 1}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.message);
    const auto before = v->commandupdates, framed = w->commandupdates;
    object_method(&v->ob, gensym("notify"), gensym("nobox"), gensym(row.message), p, nullptr);
    // Both views get the same message directly, with the same sender, so a difference in their
    // counts comes from the frame.
    object_method(&w->ob, gensym("notify"), gensym("nobox"), gensym(row.message), p, nullptr);
    EXPECT_EQ(v->commandupdates - before, row.frameless);
    EXPECT_EQ(w->commandupdates - framed, row.framed);
  }
}

TEST_F(ViewNotify, ConsoleUpdatesKeepTheBadgeFlags) {
  t_patcherview *v = make(patcher(), {sym("")});
  // Returns how many command updates a single console notification caused. The number travels in
  // the pointer-sized data argument.
  auto send = [&](long what) {
    const auto before = v->commandupdates;
    object_method(&v->ob, gensym("notify"), gensym("nobox"), gensym("zelwindow_updated"), nullptr,
                  (void *)(t_ptr_int)what);
    return v->commandupdates - before;
  };
  // (value, rows, errors, warnings, command updates)
  const struct {
    long what;
    char rows, errors, warnings;
    long updates;
  } rows[] = {{-1, 1, 1, 0, 1}, {5, 1, 0, 0, 0}, {-2, 1, 0, 1, 1}, {0, 0, 0, 0, 1},
              {0, 0, 0, 0, 0},  {7, 1, 0, 0, 1}, {8, 1, 0, 0, 0}};
  // The rows share one view, so each result depends on the flags left by the row before. After -1,
  // the value 5 drops the error flag without an update because the rows flag was already set.
  // After 0, the value 7 sets the rows flag again and causes one. The second 0 changes nothing.
  for (const auto &row : rows) {
    EXPECT_EQ(send(row.what), row.updates) << row.what;
    EXPECT_EQ(v->consolebadge[0], row.rows) << row.what;
    EXPECT_EQ(v->consolebadge[1], row.errors) << row.what;
    EXPECT_EQ(v->consolebadge[2], row.warnings) << row.what;
  }
}

TEST_F(ViewNotify, SelectionChangesScheduleACommandUpdate) {
  t_object *p = patcher();
  t_object *a = box(p, 40, 40, 60, 30);
  t_patcherview *v = unlocked(p);
  const auto before = v->commandupdates;
  t_atom at = obj(a);
  v->canvas->setSelectedBoxes(1, &at);
  // Exactly one: a single selection change must not schedule the update twice.
  EXPECT_EQ(v->commandupdates, before + 1);
}

}  // namespace
}  // namespace zel::test::view
