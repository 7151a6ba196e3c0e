// Transactions of the editing controller: nesting, merging of a repeated
// transaction, serial numbers and the changed state, names, and what is
// refused.

#include "kernel/sys/systimer_internal.h"
#include "kernel/sys/systimer_testing.h"
#include "patcheredit/editlinks_testing.h"
#include "tests/patcheredit/patcheredit_testing.h"

namespace {

using zel::test::EditTest;

// The lambda runs while globals are initialised, before main, so the environment is registered
// before the test run starts. GoogleTest takes ownership of the pointer, so nothing here deletes
// it; the bool exists only to give the call a place to run.
const bool g_env = [] {
  ::testing::AddGlobalTestEnvironment(new zel::test::EditEnvironment());
  return true;
}();

class Controller : public EditTest {};

TEST_F(Controller, PatcherHasARealController) {
  t_object *p = empty();
  ASSERT_NE(rec(p), nullptr);
  EXPECT_EQ(rec(p)->patcher, p);
}

// Two begins need two ends: after the first end one level is still open, so the undo stack stays
// empty and insidetransaction answers 1; the second end closes the outermost level and pushes a
// single command named "Move".
TEST_F(Controller, NestedBeginsPushOneCommandAtTheOutermostEnd) {
  t_object *p = patcherOf({cell("a", 10, 10)});
  EXPECT_EQ(jpatchercontroller_begintransaction(ctl(p), "Move"), 0);
  EXPECT_EQ(jpatchercontroller_begintransaction(ctl(p), "Move"), 0);
  // A real edit is needed between the begins and ends, because a transaction that recorded no
  // change pushes no command and the count of 1 below would fail.
  setrect(p, "a", 20, 20, 50, 20);
  EXPECT_EQ(jpatchercontroller_endtransaction(ctl(p)), 0);
  EXPECT_EQ(undoCount(p), 0);
  EXPECT_EQ(jpatchercontroller_insidetransaction(ctl(p)), 1);
  EXPECT_EQ(jpatchercontroller_endtransaction(ctl(p)), 0);
  EXPECT_EQ(undoCount(p), 1);
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), "Move");
  EXPECT_EQ(jpatchercontroller_insidetransaction(ctl(p)), 0);
}

TEST_F(Controller, EndOrCancelWithoutTransactionIsRefused) {
  t_object *p = empty();
  EXPECT_EQ(jpatchercontroller_endtransaction(ctl(p)), -1);
  EXPECT_EQ(jpatchercontroller_canceltransaction(ctl(p), 0), -1);
  jpatchercontroller_begintransaction(ctl(p), "x");
  // The first cancel closes the one open level, so the second finds nothing open and is refused
  // like the calls before the begin.
  EXPECT_EQ(jpatchercontroller_canceltransaction(ctl(p), 0), 0);
  EXPECT_EQ(jpatchercontroller_canceltransaction(ctl(p), 0), -1);
}

TEST_F(Controller, EmptyOrUndoOnlyTransactionLeavesEverythingAlone) {
  t_object *p = patcherOf({cell("a", 10, 10)});
  push(p, "first");
  const double before = rec(p)->lastendtime;
  // The undo leaves one redo step as a sensitive probe: pushing any command would drop the redo
  // stack, so a redo count still at 1 shows that nothing was pushed.
  jpatchercontroller_undo(ctl(p));
  ASSERT_EQ(redoCount(p), 1);
  // Read after the undo, since the undo moves the top serial number and may change this answer by
  // itself.
  const long dirty = jpatchercontroller_haschanges(ctl(p));
  // An edit that fails records nothing; one that saves only old state.
  jpatchercontroller_begintransaction(ctl(p), "nothing");
  EXPECT_EQ(send(p, "setattr", "fontsize 0"), -1);
  t_atom a = idAtom("a");
  // This puts old rectangles into the open command without any matching change, so the end finds
  // undo data but nothing done and must not make a step of it.
  jpatchercontroller_dosaveboxrects(ctl(p), nullptr, gensym("patching_rect"), 1, &a);
  jpatchercontroller_endtransaction(ctl(p));
  EXPECT_EQ(undoCount(p), 0);
  EXPECT_EQ(redoCount(p), 1);
  EXPECT_EQ(rec(p)->lastendtime, before);
  EXPECT_EQ(jpatchercontroller_haschanges(ctl(p)), dirty);
}

TEST_F(Controller, MergeReopensTheLastCommandWithinTheWindow) {
  // One row per attempt to reopen the "Color" command: the name of the second transaction, the
  // clock advance since the first, whether merging was asked for, and the undo depth expected at
  // the end. Depth 1 means merged. The rows change one condition at a time, and they place the
  // limit above 150 and no higher than 200.
  struct Case {
    const char *name;
    double after;
    bool ask;
    long commands;
  };
  const Case cases[] = {
      {"Color", 150, true, 1},
      {"Color", 200, true, 2},
      {"Other", 150, true, 2},
      {"Color", 150, false, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.after) + (c.ask ? " asked" : ""));
    t_object *p = patcherOf({cell("a", 10, 10)});
    zel::systimer::holdClockForTests(10000);
    jpatchercontroller_begintransaction(ctl(p), "Color");
    setrect(p, "a", 20, 20, 50, 20);
    jpatchercontroller_endtransaction(ctl(p));
    // An edit undone at once leaves a redo step and "Color" on top.
    push(p, "Undone");
    // The undone push has already used serial number 2, so the transaction that follows gets 3
    // whether it merges or not, and the redo step must vanish in both cases.
    jpatchercontroller_undo(ctl(p));
    ASSERT_EQ(redoCount(p), 1);
    zel::systimer::holdClockForTests(10000 + c.after);
    if (c.ask) jpatchercontroller_coalesce_next_transaction(ctl(p));
    jpatchercontroller_begintransaction(ctl(p), c.name);
    // The request to merge is used up by the next begin, even when the name or the elapsed time
    // then prevents the merge; otherwise it would apply to some later transaction.
    EXPECT_EQ(rec(p)->coalescenext, 0);
    setrect(p, "a", 30, 30, 50, 20);
    jpatchercontroller_endtransaction(ctl(p));
    EXPECT_EQ(undoCount(p), c.commands);
    EXPECT_EQ(serialAt(mgr(p)->undostack, 0), 3);
    EXPECT_EQ(redoCount(p), 0);
    // The merged command undoes to the state before the first change.
    jpatchercontroller_undo(ctl(p));
    // The rectangle went from 10 to 20 to 30. A merged command undoes both moves and gives 10; two
    // separate commands undo just the last move and give 20.
    EXPECT_EQ(rectOf(p, "a")[0], c.commands == 1 ? 10 : 20);
  }
  // The held clock outlives this test's objects, so it is let go for the tests that run
  // afterwards.
  zel::systimer::releaseClockForTests();
}

TEST_F(Controller, SerialNumbersGrowAndRedoStackIsDroppedByAPush) {
  t_object *p = empty();
  push(p, "one");
  push(p, "two");
  push(p, "three");
  // Index 0 is the top of the stack, so the newest command is read there and the oldest of the
  // three at index 2.
  EXPECT_EQ(serialAt(mgr(p)->undostack, 0), 3);
  EXPECT_EQ(serialAt(mgr(p)->undostack, 2), 1);
  jpatchercontroller_undo(ctl(p));
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(redoCount(p), 2);
  push(p, "four");
  // The two undos do not give their numbers back: with "two" and "three" on the redo stack, "four"
  // gets 4 rather than 2, so a serial number identifies one state of the patcher.
  EXPECT_EQ(serialAt(mgr(p)->undostack, 0), 4);
  EXPECT_EQ(redoCount(p), 0);
  jpatchercontroller_undo(ctl(p));
  jpatchercontroller_redo(ctl(p));
  // Undo and redo move the same command between the stacks, so it returns with the number it had.
  EXPECT_EQ(serialAt(mgr(p)->undostack, 0), 4);
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), "four");
}

TEST_F(Controller, ChangedExactlyWhenTopSerialDiffersFromSaved) {
  t_object *p = empty();
  EXPECT_EQ(jpatchercontroller_haschanges(ctl(p)), 0);
  push(p, "one");
  push(p, "two");
  EXPECT_EQ(jpatchercontroller_haschanges(ctl(p)), 1);
  // The saved number is set to 1 while the top is 2. One undo brings the top to 1, which matches;
  // a second empties the stack, which differs again; the redo puts 1 back on top.
  jpatchercontroller_setsavedserialnumber(ctl(p), 1);
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(jpatchercontroller_haschanges(ctl(p)), 0);
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(jpatchercontroller_haschanges(ctl(p)), 1);
  jpatchercontroller_redo(ctl(p));
  EXPECT_EQ(jpatchercontroller_haschanges(ctl(p)), 0);
}

TEST_F(Controller, UndoAndRedoAreRefusedWhileATransactionIsOpen) {
  t_object *p = patcherOf({cell("a", 10, 10)});
  // Made outside any transaction, this edit becomes a step of its own, which gives the refused
  // undo below something it could have undone.
  setrect(p, "a", 40, 10, 50, 20);
  jpatchercontroller_begintransaction(ctl(p), "open");
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(rectOf(p, "a")[0], 40);
  EXPECT_EQ(undoCount(p), 1);
  // A cancel with 0 closes the transaction without touching the earlier step, so the same undo
  // call now works and the rectangle goes back to 10.
  jpatchercontroller_canceltransaction(ctl(p), 0);
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(rectOf(p, "a")[0], 10);
  jpatchercontroller_begintransaction(ctl(p), "open");
  jpatchercontroller_redo(ctl(p));
  EXPECT_EQ(rectOf(p, "a")[0], 10);
  jpatchercontroller_endtransaction(ctl(p));
}

// The two edits save 10 and then 20 as old positions. Replayed in reverse they set 20 and then 10;
// in recording order the box would end at 20. The cancelled command goes to neither stack.
TEST_F(Controller, CancelWithRollbackUndoesInReverseOrder) {
  t_object *p = patcherOf({cell("a", 10, 10)});
  jpatchercontroller_begintransaction(ctl(p), "drag");
  setrect(p, "a", 20, 10, 50, 20);
  setrect(p, "a", 30, 10, 50, 20);
  jpatchercontroller_canceltransaction(ctl(p), 1);
  EXPECT_EQ(rectOf(p, "a")[0], 10);
  EXPECT_EQ(undoCount(p), 0);
  EXPECT_EQ(redoCount(p), 0);
}

// An object that counts its freeing, carried by a recorded invocation.
long &freedTokens() {
  static long n = 0;
  return n;
}

// The class is registered once, on first use, and its free method raises the counter, so a test
// can see whether the owner of a token released it.
t_object *newToken() {
  static t_class *c = [] {
    t_class *k = class_new("edtoken", nullptr, zel::asMethod(+[](t_object *) { ++freedTokens(); }), sizeof(t_object),
                           nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

TEST_F(Controller, FreeingWithAnOpenTransactionFreesTheCommand) {
  t_object *p = patcherOf({cell("a", 10, 10)});
  jpatchercontroller_begintransaction(ctl(p), "open");
  setrect(p, "a", 20, 10, 50, 20);
  t_atom token;
  atom_setobj(&token, newToken());
  // The token travels as an argument of an invocation in the open command, so it is freed only if
  // freeing the patcher frees the command, its invocations and the objects they carry.
  linklist_append(rec(p)->opencommand->do_invocations, invocation_new(nullptr, gensym("none"), 1, &token));
  freedTokens() = 0;
  // Taken while the transaction is open, so the suspension it holds is included and freeing the
  // patcher must give back exactly one.
  const long suspended = zel::files::loadbang::suspensionCount();
  freeobject(p);
  // The patcher was freed by hand above; dropping it from the fixture's list keeps the teardown
  // from freeing it a second time.
  owned_.clear();
  EXPECT_EQ(freedTokens(), 1);
  EXPECT_EQ(zel::files::loadbang::suspensionCount(), suspended - 1);
}

TEST_F(Controller, NamesFromTablesAndEmptyStacks) {
  t_object *p = empty();
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), "");
  EXPECT_STREQ(jpatchercontroller_topredoname(ctl(p)), "");
  EXPECT_EQ(jpatchercontroller_topundocategory(ctl(p)), gensym(""));
  EXPECT_EQ(jpatchercontroller_topredocategory(ctl(p)), gensym(""));
  jpatchercontroller_begintransaction_localized(ctl(p), gensym("nosuchkey"));
  // A key that has no translation serves as the name itself.
  EXPECT_STREQ(rec(p)->opencommand->name, "nosuchkey");
  EXPECT_EQ(jpatchercontroller_renametransaction_localized(ctl(p), gensym("renamed")), 0);
  EXPECT_STREQ(rec(p)->opencommand->name, "renamed");
  jpatchercontroller_canceltransaction(ctl(p), 0);
  EXPECT_EQ(jpatchercontroller_renametransaction_localized(ctl(p), gensym("renamed")), -1);
  zel::patcheredit::links::setLabel(gensym("align_left"), "Align Left");
  jpatchercontroller_begintransaction_submenu_command(ctl(p), gensym("nosuchmenu"), gensym("align_left"));
  // The submenu form joins the menu title and the item label with a space. The unknown menu
  // contributes an empty title, which leaves the leading space.
  EXPECT_STREQ(rec(p)->opencommand->name, " Align Left");
  jpatchercontroller_canceltransaction(ctl(p), 0);
  jpatchercontroller_begintransaction_command(ctl(p), gensym("nosuchcommand"));
  EXPECT_STREQ(rec(p)->opencommand->name, "");
  jpatchercontroller_canceltransaction(ctl(p), 0);
  // A null label withdraws the one set above, so it does not carry over to other tests.
  zel::patcheredit::links::setLabel(gensym("align_left"), nullptr);
}

TEST_F(Controller, WrapperNestsAndDiscards) {
  t_object *p = patcherOf({cell("a", 10, 10)});
  EXPECT_EQ(jpatchercontroller_wrapper_begin(ctl(p), "boxgroup_delete_wrapper"), 0);
  setrect(p, "a", 20, 10, 50, 20);
  EXPECT_EQ(jpatchercontroller_wrapper_end(ctl(p), 0), 0);
  EXPECT_EQ(undoCount(p), 1);
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), "boxgroup_delete_wrapper");
  jpatchercontroller_wrapper_begin(ctl(p), "k");
  setrect(p, "a", 30, 10, 50, 20);
  // Ending with 1 discards the command, so the count stays at the 1 left by the first wrapper.
  EXPECT_EQ(jpatchercontroller_wrapper_end(ctl(p), 1), 0);
  EXPECT_EQ(undoCount(p), 1);
  // Unlike endtransaction, which answers -1 here, an end of a wrapper that is not open answers 0
  // and changes nothing.
  EXPECT_EQ(jpatchercontroller_wrapper_end(ctl(p), 1), 0);
  EXPECT_EQ(jpatchercontroller_insidetransaction(ctl(p)), 0);
}

TEST_F(Controller, AFreedBoxLosesItsPendingLoadbang) {
  t_object *p = patcherOf({cell("a", 10, 10), cell("b", 10, 40)});
  t_atom boxes[2];
  atom_setobj(&boxes[0], boxOf(p, "a"));
  atom_setobj(&boxes[1], boxOf(p, "b"));
  rec(p)->pendingloadbangs = atomarray_new(2, boxes);
  // The notice is sent by hand while box "a" still exists. Its slot is set to null rather than
  // removed, so the array keeps its length of 2 and "b" keeps its index.
  jpatchercontroller_notify(ctl(p), gensym("nobox"), gensym("free"), boxOf(p, "a"), nullptr);
  long n = 0;
  t_atom *atoms = nullptr;
  atomarray_getatoms(rec(p)->pendingloadbangs, &n, &atoms);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(atom_getobj(&atoms[0]), nullptr);
  EXPECT_EQ(atom_getobj(&atoms[1]), boxOf(p, "b"));
  jpatchercontroller_begintransaction(ctl(p), "x");
  // Even an empty transaction uses up the pending list when it ends.
  jpatchercontroller_endtransaction(ctl(p));
  EXPECT_EQ(rec(p)->pendingloadbangs, nullptr);
}

TEST_F(Controller, FixwidthWithoutTheMethodKeepsTheWidthAndRecords) {
  t_object *p = patcherOf({cell("a", 10, 10, 80, 20)});
  EXPECT_EQ(send(p, "fixwidth", "patching_rect a"), 0);
  EXPECT_EQ(rectOf(p, "a")[2], 80);
  // The step is recorded although the width stays at 80, whereas the call below names no box and
  // so records nothing.
  EXPECT_EQ(undoCount(p), 1);
  EXPECT_EQ(send(p, "fixwidth", "patching_rect"), 0);
  EXPECT_EQ(undoCount(p), 1);
}

TEST_F(Controller, ViewsHearTransactions) {
  // The notices reach what is attached to each view (a view attaches to
  // itself), through object_notify.
  struct Listener {
    // The object header has to come first, because object_alloc hands back the block as a
    // t_object. The list is held through a pointer since no C++ constructor runs on that block.
    t_object ob;
    std::vector<std::string> *heard;
  };
  static t_class *listenerClass = [] {
    t_class *k = class_new("ctltest_listener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Listener *x, t_symbol *, t_symbol *msg, void *, void *) {
                      x->heard->push_back(msg->s_name);
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  std::vector<std::string> heard, told;
  t_object *p = patcherOf({cell("a", 10, 10)});
  t_object *v = &view(p, &heard)->ob;
  auto *listener = static_cast<Listener *>(object_alloc(listenerClass));
  listener->heard = &told;
  ASSERT_EQ(object_attach_byptr_register(listener, v, gensym("nobox")), KERR_NONE);
  // No transaction is open, so this edit opens and closes its own, and the listener should hear
  // both notices.
  setrect(p, "a", 20, 10, 50, 20);
  EXPECT_NE(std::find(told.begin(), told.end(), "begintransaction"), told.end());
  EXPECT_NE(std::find(told.begin(), told.end(), "endtransaction"), told.end());
  // The listener is detached before the view is unregistered and the listener freed, so the view
  // is not left with a pointer to a freed object.
  object_detach_byptr(listener, v);
  object_unregister(v);
  freeobject(&listener->ob);
}

}  // namespace
