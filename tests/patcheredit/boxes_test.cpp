// New, removed and replaced boxes as edits on real patchers: placement
// flags, connection to the selection, undo and redo of making, removing
// and replacing boxes, and the refresh of saved boxes.

#include <filesystem>
#include <fstream>

#include "app/zelapp_interfaces.h"
#include "content/packages/packages_internal.h"
#include "content/packages/packagetable_testing.h"
#include "content/stores/stores_internal.h"
#include "content/stores/storetables_testing.h"
#include "patcheredit/jpatchercontroller_boxes.h"
#include "patcher/jpatcher_load_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "tests/patcheredit/edit_view_testing.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "tests/support/temp_folder.h"
#include "zel/jpatchline.h"
#include "zel/prototype.h"
#include "zel/fileformat.h"
#include "zel/binbuf.h"
#include "zel/msg_stack.h"

namespace {

using zel::test::EditTest;
using zel::test::EditView;
using zel::test::heardLine;

// An application object carrying the two preferences the edits read.
struct TestApp {
  // The header comes first, so a pointer to the whole struct also serves as a t_object pointer.
  // object_alloc's result is cast to TestApp, and &app->ob is what the "zel" symbol holds.
  t_object ob;
  // Backs the attribute "autoconnectusesmouseposition". With 1, the pointer's place over the
  // selected box decides whether the new box goes above or below it.
  long autoconnect;
  long loadbang;
};

// The function-local static registers the class on the first call only, and later fixtures get the
// same class back. The two attributes are plain offsets into TestApp, so a test changes a
// preference by writing the field.
t_class *testAppClass() {
  static t_class *c = [] {
    t_class *k = class_new("edittestapp", nullptr, nullptr, sizeof(TestApp), nullptr, 0);
    class_addattr(k, attr_offset_new("autoconnectusesmouseposition", gensym("long"), 0, nullptr, nullptr,
                                     offsetof(TestApp, autoconnect)));
    class_addattr(k, attr_offset_new("loadbangonpaste", gensym("long"), 0, nullptr, nullptr,
                                     offsetof(TestApp, loadbang)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// A box object counting the loadbangs it hears.
struct EdBang {
  t_object ob;
};

// Returned by reference, so that SetUp and the tests can reset the count by assignment. The
// counter outlives a test and would otherwise carry over.
long &bangsHeard() {
  static long n = 0;
  return n;
}

// The constructor has to be a plain function pointer and so cannot capture k; it looks the class
// up by name each time an object is made. Registration under "box" lets an object box with the
// text "edbang" create one.
t_class *edBangClass() {
  static t_class *c = [] {
    t_class *k = class_new("edbang", zel::asMethod(+[]() -> void * {
                             return object_alloc(class_findbyname(gensym("box"), gensym("edbang")));
                           }),
                           nullptr, sizeof(EdBang), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](EdBang *) { ++bangsHeard(); }), "loadbang", 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

class Boxes : public EditTest {
 protected:
  // The "zel" symbol's former value is kept before the test's application object takes its place,
  // so that TearDown can put it back.
  void SetUp() override {
    EditTest::SetUp();
    app = static_cast<TestApp *>(object_alloc(testAppClass()));
    wasApp = gensym("zel")->s_thing;
    gensym("zel")->s_thing = &app->ob;
    edBangClass();
    bangsHeard() = 0;
  }
  // The base class tears down while the views and the application object still exist. The symbol
  // gets its old value back before the object it pointed to is freed, so it does not dangle.
  void TearDown() override {
    EditTest::TearDown();
    for (EditView *v : views) freeobject(&v->ob);
    gensym("zel")->s_thing = wasApp;
    freeobject(&app->ob);
  }
  // The rectangle is the visible canvas, by default 1000 by 1000 from the origin. The fixture owns
  // the view and frees it in TearDown. Views made in one test write to the same log.
  EditView *viewFor(t_object *p, double x = 0, double y = 0, double w = 1000, double h = 1000) {
    views.push_back(zel::test::newEditView(x, y, w, h, &log));
    jpatchercontroller_setpatcherview(ctl(p), &views.back()->ob);
    return views.back();
  }
  // {"box": an "edcell" object box}; the atom owns the dictionary.
  static t_atom entry(const char *id, double x, double y, double w = 50, double h = 20,
                      const char *text = "edcell") {
    t_dictionary *b = dictionary_new();
    dictionary_appendsym(b, gensym("zelclass"), gensym("newobj"));
    dictionary_appendsym(b, gensym("text"), gensym(text));
    // A null id leaves the key out. The replacement and prototype tests need this: their new box
    // has to take over the id of the box it replaces.
    if (id) dictionary_appendsym(b, gensym("id"), gensym(id));
    t_atom r[4];
    atom_setfloat(r, x);
    atom_setfloat(r + 1, y);
    atom_setfloat(r + 2, w);
    atom_setfloat(r + 3, h);
    dictionary_appendatoms(b, gensym("patching_rect"), 4, r);
    t_dictionary *e = dictionary_new();
    dictionary_appenddictionary(e, gensym("box"), reinterpret_cast<t_object *>(b));
    t_atom a;
    atom_setobj(&a, e);
    return a;
  }
  // Uses up its entries: their dictionaries are freed once the call returns, so an entry cannot be
  // passed twice. The boxes made from them live on, and the controller's own result is handed
  // back.
  static long make(t_object *p, long flags, std::vector<t_atom> entries) {
    const long r = jpatchercontroller_newobjects(ctl(p), flags, (long)entries.size(), entries.data());
    for (t_atom &a : entries) freeobject(static_cast<t_object *>(atom_getobj(&a)));
    return r;
  }
  static long cordCount(t_object *p) {
    long n = 0;
    for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l)) ++n;
    return n;
  }
  // Looks for one exact cord, from outlet o of the first box to inlet i of the second. A cord
  // between the same boxes on other ports does not count.
  static bool connected(t_object *p, const char *a, long o, const char *b, long i) {
    return jpatcher_getpatchline(p, boxOf(p, a), o, boxOf(p, b), i) != nullptr;
  }
  static void undo(t_object *p) { jpatchercontroller_undo(ctl(p)); }
  static void redo(t_object *p) { jpatchercontroller_redo(ctl(p)); }
  // The ids come in the patcher's own box order, so comparing two results checks the order as well
  // as which boxes exist.
  static std::vector<std::string> ids(t_object *p) {
    std::vector<std::string> out;
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) out.push_back(jbox_get_id(b)->s_name);
    return out;
  }
  TestApp *app = nullptr;
  t_object *wasApp = nullptr;
  std::vector<EditView *> views;
  std::vector<std::string> log;
};

// ---- new objects and their flags ----

TEST_F(Boxes, TypedBoxFlagsSelectFrontFixAndRemember) {
  // An ASSERT that fails returns from the test body at once. The destructor still runs then, so
  // the text-field table is not left installed with its storage gone.
  struct ProgramTextLayout {
    zelapp_textfield table;
    ProgramTextLayout() { set_textfield_interface(&table); }
    ~ProgramTextLayout() { set_textfield_interface(nullptr); }
  } layout;  // what fitting measures the text with
  t_object *p = patcherOf({cell("a", 10, 10), cell("b", 300, 300)});
  EditView *v = viewFor(p);
  // Far too wide for its text, so fitting narrows it.
  ASSERT_EQ(make(p, 0x859, {entry("n", 100, 100, 400)}), 0);
  t_object *n = boxOf(p, "n");
  ASSERT_NE(n, nullptr);
  // The next checks read the flags' effects one by one: the box is last in the patcher's order, it
  // alone is selected in the view, and its text heads the recent objects. All this counts as one
  // undo step.
  EXPECT_EQ(jpatcher_get_lastobject(p), n);
  const double fitted = rectOf(p, "n")[2];
  EXPECT_GT(fitted, 10);
  EXPECT_LT(fitted, 200);
  ASSERT_EQ(v->selectedboxcount, 1);
  EXPECT_EQ(atom_getobj(v->selectedboxes), n);
  const std::vector<std::string> recent = zel::test::recentObjects();
  ASSERT_FALSE(recent.empty());
  EXPECT_EQ(recent[0], "edcell");
  EXPECT_EQ(undoCount(p), 1);
  undo(p);
  EXPECT_EQ(boxOf(p, "n"), nullptr);
  redo(p);
  ASSERT_NE(boxOf(p, "n"), nullptr);
  // 0x40, the placement flag used by the paste test below, is part of 0x859. It moves nothing
  // here, because (100, 100) already lies in the visible 1000 by 1000 canvas.
  EXPECT_EQ(rectOf(p, "n")[0], 100);
  EXPECT_EQ(rectOf(p, "n")[2], fitted) << "redo makes the box at its fitted width";
  EXPECT_EQ(jpatcher_get_lastobject(p), boxOf(p, "n"));
  // Without 0x8 the same box keeps the width it was given.
  make(p, 0x859 & ~0x8, {entry("wide", 100, 200, 400)});
  EXPECT_EQ(rectOf(p, "wide")[2], 400);
}

TEST_F(Boxes, AutoEditOpensTheOneNewObjectBox) {
  t_object *p = empty();
  viewFor(p);
  jpatchercontroller_setautoeditnextbox(ctl(p));
  make(p, 0x859, {entry("n", 100, 100)});
  EXPECT_TRUE(heardLine(log, "begineditbox n"));
  EXPECT_EQ(rec(p)->autoeditnextbox, 0);
  // Two boxes at once are not edited, and the flag is gone anyway.
  log.clear();
  jpatchercontroller_setautoeditnextbox(ctl(p));
  make(p, 0x10, {entry("x", 10, 10), entry("y", 10, 50)});
  EXPECT_FALSE(heardLine(log, "begineditbox x"));
  EXPECT_EQ(rec(p)->autoeditnextbox, 0);
}

// The view's presentation mode, not the entry, puts the box into presentation. The undo count of 1
// shows that setting the attribute is not a step of its own, and redo has to restore it along with
// the box.
TEST_F(Boxes, ABoxMadeInPresentationIsInItAsPartOfTheSameStep) {
  t_object *p = empty();
  EditView *v = viewFor(p);
  v->presentation = 1;
  make(p, 0x859, {entry("n", 100, 100)});
  EXPECT_NE(object_attr_getlong(boxOf(p, "n"), gensym("presentation")), 0);
  EXPECT_EQ(undoCount(p), 1);
  undo(p);
  EXPECT_EQ(boxOf(p, "n"), nullptr);
  redo(p);
  EXPECT_NE(object_attr_getlong(boxOf(p, "n"), gensym("presentation")), 0);
}

// The canvas covers x 200 to 600 and y 300 to 600, so a box at (5000, 5000) is out of sight. With
// offsets 30 and 45 it lands at 200 + 30 = 230 and 300 + 45 = 345.
TEST_F(Boxes, PasteOutsideTheVisibleCanvasLandsAtItsCornerPlusTheOffset) {
  t_object *p = empty();
  viewFor(p, 200, 300, 400, 300);
  rec(p)->pasteoffsetx = 30;
  rec(p)->pasteoffsety = 45;
  make(p, 0x40, {entry("n", 5000, 5000)});
  EXPECT_EQ(rectOf(p, "n")[0], 230);
  EXPECT_EQ(rectOf(p, "n")[1], 345);
  // An offset past x + width - 50 starts again at (15, 15).
  rec(p)->pasteoffsetx = 551;
  // The limit is 200 + 400 - 50 = 550, so 551 is just past it. Both offsets restart although only
  // x was set too far: 200 + 15 = 215 and 300 + 15 = 315.
  make(p, 0x40, {entry("m", 5000, 5000)});
  EXPECT_EQ(rectOf(p, "m")[0], 215);
  EXPECT_EQ(rectOf(p, "m")[1], 315);
  EXPECT_EQ(rec(p)->pasteoffsetx, 15);
  // A box already in view stays where it is.
  make(p, 0x40, {entry("k", 250, 350)});
  EXPECT_EQ(rectOf(p, "k")[0], 250);
}

// The three boxes cover x 100 to 250 without a gap, so getting past the first only runs into the
// next. The new box has to clear them all and ends 3 units beyond the last right edge, at 253.
TEST_F(Boxes, CollisionAvoidanceMovesPastTouchingBoxesOrGivesUp) {
  t_object *p = patcherOf({cell("r1", 100, 100, 50, 20), cell("r2", 150, 100, 50, 20), cell("r3", 200, 100, 50, 20)});
  viewFor(p);
  make(p, 0x20, {entry("n", 110, 105, 30, 10)});
  EXPECT_EQ(rectOf(p, "n")[0], 253);
  // A wall of more than 500 units: the box stays put.
  t_object *q = patcherOf({cell("w", 100, 100, 700, 20)});
  viewFor(q);
  // Clearing the wall would take the box from 110 to beyond 800, more than the 500 units allowed,
  // so it keeps its x even though it overlaps.
  make(q, 0x20, {entry("n", 110, 105, 30, 10)});
  EXPECT_EQ(rectOf(q, "n")[0], 110);
}

// The box at x 100 has width 0 and ends at 100, while the new box starts at 101. Stepping past
// that edge would not carry the test rectangle to the right, and the same box would be found
// again. The search has to stop there, leaving x at 101.
TEST_F(Boxes, CollisionAvoidanceEndsWhenABoxOfNoWidthDoesNotMoveTheTest) {
  // The colliding span's right edge lies left of the test rectangle.
  t_object *p = patcherOf({cell("z", 100, 100, 0, 20)});
  viewFor(p);
  make(p, 0x20, {entry("n", 101, 100, 30, 10)});
  EXPECT_EQ(rectOf(p, "n")[0], 101);
}

// ---- connecting to the selection ----

TEST_F(Boxes, ConnectsAboveOrBelowTheSelectedBoxByThePointer) {
  app->autoconnect = 1;
  t_object *p = patcherOf({cell("s", 100, 200, 50, 20)});
  EditView *v = viewFor(p);
  zel::test::selectBoxes(v, {boxOf(p, "s")});
  v->pointer[0] = 105;
  v->pointer[1] = 201;  // above the middle (210)
  // The entry's own position (0, 0) plays no part: x is taken from the selected box, and y is its
  // top less the assumed height 25 and the gap 10, which gives 165.
  make(p, 0x400, {entry("up", 0, 0, 50, 0)});
  EXPECT_TRUE(connected(p, "up", 0, "s", 0));
  // Height 0 counts as 25, and the gap is at most 10.
  EXPECT_EQ(rectOf(p, "up")[1], 200 - 25 - 10);
  EXPECT_EQ(rectOf(p, "up")[0], 100);
  // Selected again, so that the second box is joined to "s" whatever the first call left selected.
  // The pointer at 219 is below the middle at 210, so this box goes underneath: 200 + 20 + 10 =
  // 230.
  zel::test::selectBoxes(v, {boxOf(p, "s")});
  v->pointer[1] = 219;
  make(p, 0x400, {entry("down", 0, 0, 50, 20)});
  EXPECT_TRUE(connected(p, "s", 0, "down", 0));
  EXPECT_EQ(rectOf(p, "down")[1], 230);
  // One undo takes the box away with its cord.
  undo(p);
  EXPECT_EQ(boxOf(p, "down"), nullptr);
  // The first box and its cord belong to an earlier step, so the single undo must leave them
  // alone.
  EXPECT_TRUE(connected(p, "up", 0, "s", 0));
  EXPECT_EQ(cordCount(p), 1);
}

// The preference is not switched on here, so the entry's own place decides: y 300 is below the
// selected box at 200, and the cord runs from "s" down to the new box.
TEST_F(Boxes, ConnectsByPositionWithoutThePointerPreference) {
  t_object *p = patcherOf({cell("s", 100, 200, 50, 20)});
  EditView *v = viewFor(p);
  zel::test::selectBoxes(v, {boxOf(p, "s")});
  make(p, 0x400, {entry("below", 100, 300)});
  EXPECT_TRUE(connected(p, "s", 0, "below", 0));
}

// Here a cord is selected instead of a box. The edit takes that cord away and makes two in its
// place, both with its colour, so the old cord's pointer must not be used after the call.
TEST_F(Boxes, ANewBoxInsertedIntoTheSelectedCordSplitsItAndOneUndoJoinsIt) {
  t_object *p = patcherOf({cell("a", 100, 100, 50, 20), cell("d", 100, 300, 50, 20)});
  ASSERT_EQ(jpatcher_connectobj(p, boxOf(p, "a"), 0, boxOf(p, "d"), 0, 0, 0, 0), 0);
  t_object *cord = jpatcher_getpatchline(p, boxOf(p, "a"), 0, boxOf(p, "d"), 0);
  const t_jrgba red{1, 0, 0, 1};
  jpatchline_set_color(cord, &red);
  EditView *v = viewFor(p);
  zel::test::selectLines(v, {cord});
  make(p, 0x400, {entry("n", 100, 0)});
  EXPECT_FALSE(connected(p, "a", 0, "d", 0));
  ASSERT_TRUE(connected(p, "a", 0, "n", 0));
  ASSERT_TRUE(connected(p, "n", 0, "d", 0));
  for (t_object *l : {jpatcher_getpatchline(p, boxOf(p, "a"), 0, boxOf(p, "n"), 0),
                      jpatcher_getpatchline(p, boxOf(p, "n"), 0, boxOf(p, "d"), 0)}) {
    t_jrgba c{};
    jpatchline_get_color(l, &c);
    EXPECT_EQ(c.red, 1);
    EXPECT_EQ(c.green, 0);
  }
  // Halfway between, then distributed: the middle box's gaps are equal.
  const double top = rectOf(p, "a")[1] + 20, bottom = rectOf(p, "d")[1];
  // With "a" ending at 120 and "d" starting at 300, a box 20 high leaves 160 units to share. That
  // is 80 on each side and a y near 200; the tolerance of 1 allows for rounding.
  const double ny = rectOf(p, "n")[1];
  EXPECT_NEAR(ny - top, bottom - (ny + 20), 1);
  // The new box, the two new cords and the removal of the old one are a single step. If they were
  // recorded apart, one undo could leave "a" and "d" unconnected.
  ASSERT_EQ(undoCount(p), 1);
  undo(p);
  EXPECT_EQ(boxOf(p, "n"), nullptr);
  EXPECT_TRUE(connected(p, "a", 0, "d", 0));
  EXPECT_EQ(cordCount(p), 1);
}

// ---- removing ----

TEST_F(Boxes, RemovingABoxTheDebuggerHoldsIsRefused) {
  t_object *p = patcherOf({cell("a", 10, 10)});
  t_msg_stack *stack = msg_stack_current();
  // A frame on the message stack naming the object is what marks it as in use. It has to be popped
  // again before the test ends, and that happens ahead of the checks.
  ASSERT_NE(msg_stack_push(stack, objectOf(p, "a"), gensym("int"), 0, nullptr), nullptr);
  t_atom a = idAtom("a");
  // Drops what the console said so far, so that the message looked for at the end can only come
  // from the removal.
  console_.take();
  // The refusal also answers 0, the same as a removal that worked. Only the surviving box, the
  // empty undo stack and the console line tell the two apart.
  EXPECT_EQ(jpatchercontroller_removeobjects(ctl(p), 1, &a), 0);
  message_debug_pop_outlet(stack, nullptr);
  EXPECT_NE(boxOf(p, "a"), nullptr);
  EXPECT_EQ(undoCount(p), 0);
  EXPECT_TRUE(zel::test::consoleHas(console_, "removeobject: object in use by debugger"));
}

// Both cords go, including the one from "a", which itself stays: a cord cannot outlive either of
// its ends. Undo has to make the boxes first and then their cords, and put the boxes back at their
// old places in the order.
TEST_F(Boxes, UndoOfARemovalBringsBoxesBackWithCordsIdsAndOrder) {
  t_object *p = patcherOf({cell("a", 10, 10), cell("b", 10, 100), cell("c", 10, 200)});
  jpatcher_connectobj(p, boxOf(p, "a"), 0, boxOf(p, "b"), 0, 0, 0, 0);
  jpatcher_connectobj(p, boxOf(p, "b"), 0, boxOf(p, "c"), 0, 0, 0, 0);
  const std::vector<std::string> before = ids(p);
  t_atom two[2] = {idAtom("b"), idAtom("c")};
  EXPECT_EQ(jpatchercontroller_removeobjects(ctl(p), 2, two), 0);
  EXPECT_EQ(boxOf(p, "b"), nullptr);
  EXPECT_EQ(cordCount(p), 0);
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), "removeobjects");
  undo(p);
  EXPECT_EQ(ids(p), before);
  EXPECT_TRUE(connected(p, "a", 0, "b", 0));
  EXPECT_TRUE(connected(p, "b", 0, "c", 0));
  redo(p);
  EXPECT_EQ(ids(p), (std::vector<std::string>{"a"}));
}

// The direct calls below pass a flag, a dictionary and the ids of boxes. Here "3" stops after the
// flag, and "0 a" has a plain symbol after it. Each is refused with -1 before anything is
// recorded.
TEST_F(Boxes, BadArgumentsChangeNothing) {
  t_object *p = patcherOf({cell("a", 10, 10)});
  EXPECT_EQ(send(p, "newobjects", ""), -1);
  EXPECT_EQ(send(p, "removeobjects", ""), -1);
  EXPECT_EQ(send(p, "replace", ""), -1);
  EXPECT_EQ(send(p, "replace", "3"), -1);
  EXPECT_EQ(send(p, "replace", "0 a"), -1);
  EXPECT_EQ(undoCount(p), 0);
  EXPECT_NE(boxOf(p, "a"), nullptr);
}

// ---- refreshing ----

TEST_F(Boxes, RedoOfACreationBringsBackTheBoxAsItWasWhenUndone) {
  t_object *p = empty();
  make(p, 0x10, {entry("n", 10, 10)});
  // Changed outside any edit after it was made.
  const double moved[4] = {70, 80, 50, 20};
  // Set straight on the box, so the undo stack knows nothing of the move. Redo can bring back (70,
  // 80) only if undo saves the box's state at the moment it removes it; the creation's own record
  // still says (10, 10).
  object_attr_setdouble_array(boxOf(p, "n"), gensym("patching_rect"), 4, moved);
  undo(p);
  redo(p);
  EXPECT_EQ(rectOf(p, "n"), (std::vector<double>{70, 80, 50, 20}));
}

// A few boxes, and as many as a large paste's (whose records the editor
// makes apart from the rest): undo takes every box away, and redo brings
// each back in its order, with its id and its state when undone.
TEST_F(Boxes, EveryBoxOfAPasteComesBackThroughUndoAndRedo) {
  for (long count : {3L, 250L}) {
    SCOPED_TRACE(count);
    t_object *p = empty();
    std::vector<t_atom> entries;
    std::vector<std::string> made;
    for (long i = 0; i < count; ++i) {
      made.push_back("n" + std::to_string(i));
      // Lays the boxes out in rows of 20, spaced 60 across and 30 down. The last of 250 has i =
      // 249, column 9 and row 12, and so stands at (550, 370).
      entries.push_back(entry(made.back().c_str(), 10 + (double)(i % 20) * 60, 10 + (double)(i / 20) * 30));
    }
    make(p, 0x10, entries);
    ASSERT_EQ(ids(p).size(), (size_t)count);
    const std::vector<std::string> order = ids(p);
    const double moved[4] = {700, 800, 50, 20};
    // Moves one box outside any edit. After redo it must be at the new place while the last box is
    // still at its grid place, which shows that each saved state goes back to its own box.
    object_attr_setdouble_array(boxOf(p, "n1"), gensym("patching_rect"), 4, moved);
    undo(p);
    EXPECT_TRUE(ids(p).empty());
    redo(p);
    EXPECT_EQ(ids(p), order);
    EXPECT_EQ(rectOf(p, "n1"), (std::vector<double>{700, 800, 50, 20}));
    EXPECT_EQ(rectOf(p, made.back().c_str()),
              (std::vector<double>{10 + (double)((count - 1) % 20) * 60, 10 + (double)((count - 1) / 20) * 30, 50, 20}));
    // A second undo shows that redo left a step that can itself be undone.
    undo(p);
    EXPECT_TRUE(ids(p).empty());
  }
}

TEST_F(Boxes, RemoveWithRefreshFlagZeroSkipsTheRefresh) {
  t_object *p = empty();
  // A hand-made command whose undo removes without refreshing.
  make(p, 0x10, {entry("n", 10, 10)});
  // Index 0 is the newest step, here the only one. Its first undo invocation is the removal of the
  // box just made, which the next lines rewrite in place.
  auto *top = static_cast<zel::patcheredit::Command *>(linklist_getindex(mgr(p)->undostack, 0));
  auto *inv = static_cast<zel::patcheredit::Invocation *>(linklist_getindex(top->undo_invocations, 0));
  ASSERT_EQ(inv->message, gensym("removeobjects"));
  std::vector<t_atom> args(inv->arguments, inv->arguments + inv->argcount);
  t_atom zero;
  atom_setlong(&zero, 0);
  args.insert(args.begin(), zero);
  // The invocation's arguments are a sysmem block that is released with sysmem_freeptr, so the new
  // list is copied into such a block. The vector's own memory could not be handed over.
  t_atom *block = static_cast<t_atom *>(sysmem_newptr((long)(args.size() * sizeof(t_atom))));
  std::copy(args.begin(), args.end(), block);
  sysmem_freeptr(inv->arguments);
  inv->arguments = block;
  inv->argcount = (long)args.size();
  dropJson(top);
  const double moved[4] = {70, 80, 50, 20};
  object_attr_setdouble_array(boxOf(p, "n"), gensym("patching_rect"), 4, moved);
  // With the leading 0 this undo removes the box without saving its state. Redo then works from
  // the original creation record and puts the box at x 10, not at the 70 it was moved to.
  undo(p);
  redo(p);
  EXPECT_EQ(rectOf(p, "n")[0], 10);
}

// ---- replacing ----

TEST_F(Boxes, UndoOfAReplacementBringsTheOldBoxBackWithItsCords) {
  t_object *p = patcherOf({cell("a", 10, 10), cell("b", 10, 100), cell("c", 10, 200)});
  jpatcher_connectobj(p, boxOf(p, "a"), 0, boxOf(p, "b"), 0, 0, 0, 0);
  jpatcher_connectobj(p, boxOf(p, "b"), 0, boxOf(p, "c"), 0, 0, 0, 0);
  t_object *oldObject = objectOf(p, "b");
  t_atom e = entry(nullptr, 10, 100, 80, 20, "edcell 2");
  t_dictionary *replacement = dictionary_new();
  // The entry goes into the replacement dictionary and, unlike in make(), is not freed on its own.
  // Freeing the replacement after the call is the only release.
  dictionary_appendatoms(replacement, gensym("boxes"), 1, &e);
  t_atom b = idAtom("b");
  // The transaction gathers what the replacement does into one named step, so the single undo
  // below brings back the old box together with both cords.
  jpatchercontroller_begintransaction(ctl(p), "Replace");
  EXPECT_EQ(jpatchercontroller_replace(ctl(p), 0, replacement, 1, &b), 0);
  jpatchercontroller_endtransaction(ctl(p));
  freeobject(reinterpret_cast<t_object *>(replacement));
  ASSERT_NE(boxOf(p, "b"), nullptr);
  // The id stays "b", but the object behind it is a new one. Pointers taken before the replacement
  // must not be used afterwards.
  EXPECT_NE(objectOf(p, "b"), oldObject);
  EXPECT_EQ(rectOf(p, "b")[2], 80);
  EXPECT_TRUE(connected(p, "a", 0, "b", 0));
  EXPECT_TRUE(connected(p, "b", 0, "c", 0));
  undo(p);
  EXPECT_EQ(rectOf(p, "b")[2], 50);
  EXPECT_EQ(ids(p).size(), 3u);
  EXPECT_TRUE(connected(p, "a", 0, "b", 0));
  EXPECT_TRUE(connected(p, "b", 0, "c", 0));
  redo(p);
  EXPECT_EQ(rectOf(p, "b")[2], 80);
  EXPECT_TRUE(connected(p, "b", 0, "c", 0));
}

// The caller opens no transaction here, so the replacement has to group its own work: the count is
// 1, and one undo restores the old width of 50.
TEST_F(Boxes, AReplacementWithoutATransactionRecordsItsOwn) {
  t_object *p = patcherOf({cell("b", 10, 100)});
  t_atom e = entry(nullptr, 10, 100, 80, 20, "edcell 2");
  t_dictionary *replacement = dictionary_new();
  dictionary_appendatoms(replacement, gensym("boxes"), 1, &e);
  t_atom b = idAtom("b");
  jpatchercontroller_replace(ctl(p), 0, replacement, 1, &b);
  freeobject(reinterpret_cast<t_object *>(replacement));
  ASSERT_EQ(undoCount(p), 1);
  undo(p);
  EXPECT_EQ(rectOf(p, "b")[2], 50);
}

// ---- prototypes ----

// Prototypes of "edcell" in a package's "object-prototypes" folder, gathered
// by the content stores as at start-up.
class Prototypes : public Boxes {
 protected:
  void SetUp() override {
    Boxes::SetUp();
    // The package is the folder "pack" inside "roots". Its prototypes are sorted into one folder
    // for each object class, here "edcell", and package-info.json describes the package.
    std::filesystem::create_directories(folder_.file("roots/pack/object-prototypes/edcell"));
    std::ofstream(folder_.file("roots/pack/package-info.json"))
        << R"({"name":"pack","version":"1.0.0","os":{"linux":{"platform":["x64"]}}})";
    fileformat_add(gensym(".zelproto"), gensym("JSON"), 0, gensym("Zel object prototype"), nullptr);
  }
  // The prototype store and the package table outlive a test, so both are reset while the files
  // they were read from still exist. folder_ is destroyed only after TearDown.
  void TearDown() override {
    zel::stores::prototypeResetForTests();
    zel::packages::resetForTests();
    Boxes::TearDown();
  }
  // Writes a prototype file (the dictionary, else the message list of the
  // text in binary form, as old prototypes were kept) and gathers.
  void give(const char *file, t_dictionary *d, const char *text) {
    const std::string dir = folder_.file("roots/pack/object-prototypes/edcell");
    short path = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname(dir.c_str(), &path, name), 0);
    if (d) {
      ASSERT_EQ(dictionary_write(d, file, path), KERR_NONE);
    } else {
      t_binbuf *b = binbuf_new();
      char *t = const_cast<char *>(text);
      binbuf_text(b, &t, (t_atom_long)std::strlen(text));
      EXPECT_EQ(binbuf_write(b, file, path, 1), 0);
      freeobject(reinterpret_cast<t_object *>(b));
    }
    short roots = 0;
    ASSERT_EQ(path_frompathname(folder_.file("roots").c_str(), &roots, name), 0);
    // The order matters: the old package table is dropped, the new root is set, and the package
    // path is built from it. Only then are the prototypes gathered again, since they are found
    // through the packages.
    zel::packages::resetForTests();
    zel::packages::setRootsForTests(0, roots, 0);
    packages_path_build();
    zel::stores::prototypeResetForTests();
    prototype_init5();
  }
  // The newest step is at index 0. Check that the undo count is not zero before using the result.
  static zel::patcheredit::Command *topCommand(t_object *p) {
    return static_cast<zel::patcheredit::Command *>(linklist_getindex(mgr(p)->undostack, 0));
  }
  zel::test::TempFolder folder_;
};

TEST_F(Prototypes, ADictionaryPrototypeReplacesTheBoxInPlaceAsOneStep) {
  t_object *p = patcherOf({cell("a", 10, 10), cell("b", 100, 100), cell("c", 10, 200)});
  jpatcher_connectobj(p, boxOf(p, "a"), 0, boxOf(p, "b"), 0, 0, 0, 0);
  jpatcher_connectobj(p, boxOf(p, "b"), 0, boxOf(p, "c"), 0, 0, 0, 0);
  t_atom e = entry(nullptr, 0, 0, 120, 20, "edcell 2");
  t_dictionary *proto = dictionary_new();
  dictionary_appendatoms(proto, gensym("boxes"), 1, &e);
  give("wide.zelproto", proto, nullptr);
  freeobject(reinterpret_cast<t_object *>(proto));
  t_object *oldObject = objectOf(p, "b");
  // The answer is -1 although the box is replaced, and it is also -1 below where nothing happens,
  // so callers cannot read success from it. The checks look at the patcher instead.
  EXPECT_EQ(jpatchercontroller_applyboxprototype(ctl(p), boxOf(p, "b"), gensym("wide"), 0), -1);
  ASSERT_NE(boxOf(p, "b"), nullptr);
  EXPECT_NE(objectOf(p, "b"), oldObject);
  EXPECT_EQ(rectOf(p, "b"), (std::vector<double>{100, 100, 120, 20})) << "at the old place, the prototype's size";
  EXPECT_TRUE(connected(p, "a", 0, "b", 0));
  EXPECT_TRUE(connected(p, "b", 0, "c", 0));
  ASSERT_EQ(undoCount(p), 1);
  EXPECT_STREQ(topCommand(p)->name, "applyprototype (wide)");
  undo(p);
  EXPECT_EQ(rectOf(p, "b")[2], 50);
  EXPECT_TRUE(connected(p, "b", 0, "c", 0));
  redo(p);
  EXPECT_EQ(rectOf(p, "b")[2], 120);
}

// The name is given without its extension and finds "old.pat". The message list makes a box at (0,
// 0), but the box takes the old one's x of 100, and the count of 1 shows that no extra box stays
// behind.
TEST_F(Prototypes, AnOldMessageListPrototypeGivesTheBoxItMakes) {
  t_object *p = patcherOf({cell("b", 100, 100)});
  give("old.pat", nullptr, "#P newex 0 0 90 0 edcell 3;");
  t_object *oldObject = objectOf(p, "b");
  EXPECT_EQ(jpatchercontroller_applyboxprototype(ctl(p), boxOf(p, "b"), gensym("old"), 0), -1);
  ASSERT_NE(boxOf(p, "b"), nullptr);
  EXPECT_NE(objectOf(p, "b"), oldObject);
  EXPECT_EQ(ids(p).size(), 1u);
  EXPECT_EQ(rectOf(p, "b")[0], 100);
  auto *text = static_cast<const char *>(object_method(jbox_get_textfield(boxOf(p, "b")), gensym("getptr")));
  EXPECT_STREQ(text, "edcell 3");
  ASSERT_EQ(undoCount(p), 1);
  undo(p);
  EXPECT_EQ(ids(p).size(), 1u);
  // Fetched afresh, because undo put another box in place and the earlier text pointer belonged to
  // the one it removed.
  text = static_cast<const char *>(object_method(jbox_get_textfield(boxOf(p, "b")), gensym("getptr")));
  EXPECT_STREQ(text, "edcell");
}

// Two ways to end up with no box: a name with no file, and a file holding an empty message list.
// In both the old object stays, nothing is recorded, and no command is left open to swallow later
// edits.
TEST_F(Prototypes, WithoutAPrototypeOrAnyBoxFromItNothingHappens) {
  t_object *p = patcherOf({cell("b", 100, 100)});
  give("empty.pat", nullptr, "");
  t_object *oldObject = objectOf(p, "b");
  for (const char *name : {"nosuchprototype", "empty"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(jpatchercontroller_applyboxprototype(ctl(p), boxOf(p, "b"), gensym(name), 0), -1);
    EXPECT_EQ(objectOf(p, "b"), oldObject);
    EXPECT_EQ(undoCount(p), 0);
    EXPECT_EQ(rec(p)->opencommand, nullptr);
  }
}

TEST_F(Boxes, CreateObjectAnswersTheNewBox) {
  t_object *p = empty();
  t_atom e = entry("made", 5, 5);
  t_object *inner = nullptr;
  // createobject takes the inner box dictionary, not the {"box": ...} wrapper that newobjects
  // takes. The inner one still belongs to the wrapper, so only the wrapper is freed, and only
  // after the call.
  dictionary_getdictionary(static_cast<t_dictionary *>(atom_getobj(&e)), gensym("box"), &inner);
  t_object *box = jpatchercontroller_createobject(ctl(p), reinterpret_cast<t_dictionary *>(inner), 0x10);
  EXPECT_EQ(box, boxOf(p, "made"));
  // The patcher's list of new objects, from which the made box could be read, must be empty again
  // when the call returns.
  EXPECT_EQ(jpatcher_getnewobjectssize(p), 0);
  freeobject(static_cast<t_object *>(atom_getobj(&e)));
}

// Loadbangs are held until the transaction ends, so that a box does not act while its paste is
// still under way. The third row frees the box in between: the pending list must forget it, or the
// end would send to a dead object.
TEST_F(Boxes, PastedBoxesHearLoadbangWhenTheStepEndsIfThePreferenceAsks) {
  struct Row {
    long preference;
    bool freedBeforeTheEnd;
    long heardInside, heardAfter;
  };
  for (const Row &row : {Row{0, false, 0, 0}, Row{1, false, 0, 1}, Row{1, true, 0, 0}}) {
    SCOPED_TRACE(row.preference * 10 + row.freedBeforeTheEnd);
    bangsHeard() = 0;
    app->loadbang = row.preference;
    t_object *p = empty();
    jpatchercontroller_begintransaction(ctl(p), "paste");
    ASSERT_EQ(make(p, 0x10, {entry("n", 10, 10, 50, 20, "edbang")}), 0);
    ASSERT_NE(boxOf(p, "n"), nullptr);
    if (row.freedBeforeTheEnd) jpatcher_deleteobj(p, boxOf(p, "n"));
    EXPECT_EQ(bangsHeard(), row.heardInside);
    jpatchercontroller_endtransaction(ctl(p));
    EXPECT_EQ(bangsHeard(), row.heardAfter);
    EXPECT_EQ(rec(p)->pendingloadbangs, nullptr);
  }
}

}  // namespace
