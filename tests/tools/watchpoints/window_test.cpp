// The Watchpoints window as a person uses it: where it opens, a row per
// watchpoint read through its data view, the action and number menus and
// what their choices do (undoable through the watched patcher's editing
// controller), the history's text window, the saved column widths and the
// window's place, and the number cell's circles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <juce_gui_extra/juce_gui_extra.h>

#include "dataview/jdataview.h"
#include "patcheredit/jpatchercontroller.h"
#include "tests/support/ui_support.h"
#include "tests/tools/watchpoints/watchpoints_testing.h"
#include "zel/host/method.h"
#include "zel/host/msgdebug.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_surface.h"
#include "zel/jpatchercontroller.h"
#include "zel/patcherview.h"
#include "zel/preferences.h"

namespace zel::test::watchpoints {
namespace {

namespace ui = zel::test::ui;

// Sends the viewer its cell messages by name instead of clicking, and compares the answers with
// the cords, their watchpoints and the controller's undo names. A test sets watchpoints, calls
// show(), and takes row pointers from rows(); these are the handles that cell(), menu() and
// choose() pass back to the viewer. Some choices only queue their work, so a drain comes between
// such a choice and the check of its effect. The last tests count the number cell's paints, or
// paint it into an image and read the pixels.
t_symbol *sym(const char *s) { return gensym(s); }

class WatchpointsWindow : public WatchpointTest {
 protected:
  // The window closes first, while the watched patcher and its cords still exist; the base class
  // frees those afterwards.
  void TearDown() override {
    closeWindowPatcher();
    WatchpointTest::TearDown();
  }
  // Frees the window's patcher: the controller goes with it.
  static void closeWindowPatcher() {
    if (t_object *p = wt::windowPatcher()) freeobject(p);
    drain();
  }
  // Answers null when there is no window patcher or it has no view, so callers assert on the
  // result before they use the viewer. The pump gives a new window time to settle and paint.
  t_object *show() {
    tapcontroller_show();
    drain();
    t_object *p = wt::windowPatcher();
    t_object *view = p ? jpatcher_get_firstview(p) : nullptr;
    if (view) ui::pump(100);
    return view;
  }
  static t_object *viewer() { return wt::currentViewer(); }
  static t_object *dv() { return wt::viewerDataview(viewer()); }
  // The array belongs to the caller and is freed here, but the row pointers in it stay the data
  // view's. They go stale when their watchpoint is removed.
  static std::vector<void *> rows() {
    std::vector<void *> out;
    t_atom_long n = 0;
    void **all = jdataview_section_getallrows(dv(), jdataview_getnthsection(dv(), 0), &n);
    for (t_atom_long i = 0; all && i < n; ++i) out.push_back(all[i]);
    sysmem_freeptr(all);
    return out;
  }
  static std::string cell(const char *column, void *row) {
    // Starts empty, so a row for which the viewer writes nothing reads as "". The size is cast to
    // pointer width because the untyped call passes its arguments that way.
    char text[512] = "";
    object_method(viewer(), sym("getcelltext"), sym(column), row, text, (void *)(t_ptr_int)sizeof text);
    return text;
  }
  static std::vector<std::string> column(const char *name) {
    std::vector<std::string> out;
    for (void *r : rows()) out.push_back(cell(name, r));
    return out;
  }
  struct Menu {
    std::vector<std::string> items;
    std::vector<bool> enabled;
    t_atom_long ticked = -1;
  };
  static Menu menu(const char *column, void *row) {
    Menu m;
    t_atom items[32];
    // Goes in as the room in items and comes back as the number of items filled.
    t_atom_long count = 32;
    char *enabled = nullptr;
    object_method(viewer(), sym("getcellmenu"), sym(column), row, &count, items, &enabled, &m.ticked);
    for (t_atom_long i = 0; i < count; ++i) {
      m.items.push_back(atom_getsym(&items[i])->s_name);
      // A null array means that every item is enabled.
      m.enabled.push_back(!enabled || enabled[i]);
    }
    sysmem_freeptr(enabled);
    return m;
  }
  static t_atom_long actionValue(void *row) {
    t_atom a;
    t_atom_long n = 1;
    object_method(viewer(), sym("getcellvalue"), sym("action"), row, &n, &a);
    // -1 is no item's index, so a missing value cannot pass for "none", which is 0.
    return n == 1 ? atom_getlong(&a) : -1;
  }
  // The message name comes from the column: "action" gives "action_setvalue". The item is the menu
  // index counted from 0, separators included, and the 1 is the number of atoms.
  static void choose(const char *column, void *row, t_atom_long item) {
    t_atom a;
    atom_setlong(&a, item);
    const std::string msg = std::string(column) + "_setvalue";
    object_method(viewer(), sym(msg.c_str()), sym(column), row, (void *)1, &a);
  }
  t_object *controller() { return jpatcher_get_controller(patcher); }
};

TEST_F(WatchpointsWindow, OpensAtItsPlaceWithTheViewerFillingIt) {
  t_object *view = show();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(viewer(), nullptr);
  t_rect r{};
  ASSERT_EQ(patcherview_get_rect(view, &r), KERR_NONE);
  // 300, 100, 380 and 400 are also what the place preference's test writes back when it ends, so
  // this test holds in whichever order they run.
  EXPECT_EQ(r.x, 300);
  EXPECT_EQ(r.y, 100);
  t_rect box{};
  jbox_get_patching_rect(viewer(), &box);
  EXPECT_EQ(box.x, 0);
  EXPECT_EQ(box.y, 0);
  EXPECT_EQ(box.width, 380);
  EXPECT_EQ(box.height, 400);
  EXPECT_EQ(jpatcher_get_title(wt::windowPatcher()), sym("Watchpoints"));
  EXPECT_EQ(object_attr_getlong(wt::windowPatcher(), sym("locked")), 1);
  // The columns in order.
  std::vector<std::string> names;
  for (t_atom_long i = 0; i < jdataview_getnumcolumns(dv()); ++i)
    names.push_back(jcolumn_getname(jdataview_getnthcolumn(dv(), i))->s_name);
  EXPECT_EQ(names, (std::vector<std::string>{"number", "action", "classname", "patchername", "value", "count",
                                             "history"}));
}

TEST_F(WatchpointsWindow, AViewerMadeLaterListsEveryWatchpointAndNewOnesJoin) {
  object_attr_setsym(patcher, sym("title"), sym("synth"));
  t_object *c2 = connect(source, objectBox("print", 120, 120));
  watch(cord, 2, 1);
  watch(c2, 1, 5);
  ASSERT_NE(show(), nullptr);
  // The rows stand in order of number, not of creation: cord was watched first, but its 2 comes
  // after c2's 1.
  EXPECT_EQ(column("number"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(column("action"), (std::vector<std::string>{"print", "watch"}));
  const std::string sender = object_classname(jbox_get_object(source))->s_name;
  EXPECT_EQ(column("classname"), (std::vector<std::string>{sender, sender}));
  EXPECT_EQ(column("patchername"), (std::vector<std::string>{"synth", "synth"}));
  setTracing(true);
  for (int i = 1; i <= 5; ++i) outlet_int(outletOf(source), i);
  EXPECT_EQ(column("value"), (std::vector<std::string>{"5", "5"}));
  EXPECT_EQ(column("count"), (std::vector<std::string>{"5", "5"}));
  // The latest value, 5, has its own column. The history cell shows the three before it, newest
  // first, so the 1 no longer appears.
  EXPECT_EQ(column("history"), (std::vector<std::string>{"4 3 2", "4 3 2"}));
  // One more cord's watchpoint gets its row at once; one removed leaves.
  t_object *c3 = connect(source, objectBox("print", 220, 120));
  // Id 0 leaves the choice of number to the kernel; with 1 and 2 taken the new watchpoint becomes
  // 3.
  watch(c3, 0, 1);
  EXPECT_EQ(rows().size(), 3u);
  t_atom_long none[2] = {0, 0};
  object_attr_setlong_array(c2, sym("wiretap_info"), 2, none);
  // The remaining watchpoints keep their numbers when 1 goes; nothing moves up to fill the gap.
  EXPECT_EQ(column("number"), (std::vector<std::string>{"2", "3"}));
}

TEST_F(WatchpointsWindow, TheActionMenuShowsAndSetsTheFlagsAsOneUndoableStep) {
  watch(cord, 1, 1);
  ASSERT_NE(show(), nullptr);
  void *row = rows().at(0);
  Menu m = menu("action", row);
  EXPECT_EQ(m.items, (std::vector<std::string>{"none", "watch", "break", "break/watch", "print"}));
  EXPECT_EQ(m.ticked, 1);
  // A menu index is not a flags value: item 4, "print", stores flags 5, and reading the cell turns
  // 5 back into item 4.
  choose("action", row, 4);
  EXPECT_EQ(tap(cord)->flags, 5u);
  EXPECT_EQ(actionValue(row), 4);
  t_atom_long info[2] = {0, 0};
  object_attr_getlong_array(cord, sym("wiretap_info"), 2, info);
  EXPECT_EQ(info[1], 5);
  ASSERT_NE(controller(), nullptr);
  EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "Modify Watchpoint");
  jpatchercontroller_undo(controller());
  drain();
  EXPECT_EQ(tap(cord)->flags, 1u);
  // Flags that no item names show as "none".
  watch(cord, 1, 4);
  // Flags 4 lacks the 1 that "print" also needs (4 + 1 = 5), so it matches no item and falls back
  // to index 0.
  EXPECT_EQ(actionValue(rows().at(0)), 0);
  EXPECT_EQ(cell("action", rows().at(0)), "none");
}

TEST_F(WatchpointsWindow, TheNumberMenuFollowsTheHistoryAndTheDebugger) {
  watch(cord, 1, 1);
  ASSERT_NE(show(), nullptr);
  void *row = rows().at(0);
  Menu empty = menu("number", row);
  EXPECT_EQ(empty.items, (std::vector<std::string>{"Remove Watchpoint", "Show in Patcher", "Reset Count", "-",
                                                   "Disable History", "Clear History",
                                                   "Open History in Text Window"}));
  // The separator at index 3 is disabled but still counts, which puts the history items at 4, 5
  // and 6. The last two are off because no value is held yet.
  EXPECT_EQ(empty.enabled, (std::vector<bool>{true, true, true, false, true, false, false}));
  setTracing(true);
  outlet_int(outletOf(source), 1);
  outlet_int(outletOf(source), 2);
  Menu held = menu("number", row);
  EXPECT_TRUE(held.enabled[5]);
  EXPECT_TRUE(held.enabled[6]);
  choose("number", row, 4);
  EXPECT_EQ(menu("number", row).items[4], "Enable History");
  outlet_int(outletOf(source), 3);
  // The 3 arrives while history is off, so only 1 and 2 are held. Turning history off keeps what
  // was there; only item 5 empties it.
  EXPECT_EQ(tap(cord)->history->count, 2);
  choose("number", row, 5);
  EXPECT_EQ(tap(cord)->history->count, 0);
  choose("number", row, 2);
  EXPECT_EQ(cell("count", row), "0");
  // While the debugger holds a trace, the watchpoint cannot be removed.
  zel::msgdebug::state().inTraceLoop.store(1);
  EXPECT_FALSE(menu("number", row).enabled[0]);
  // Chosen although disabled, to show that the handler refuses by itself and does not rely on the
  // menu.
  choose("number", row, 0);
  // Cleared before the drain: a removal that had been queued in spite of the trace would run now
  // and bring the count to 0.
  zel::msgdebug::state().inTraceLoop.store(0);
  drain();
  EXPECT_EQ(wiretap_count(), 1);
}

TEST_F(WatchpointsWindow, RemoveRunsLaterAsOneUndoableStep) {
  watch(cord, 3, 1);
  ASSERT_NE(show(), nullptr);
  choose("number", rows().at(0), 0);
  // The choice has only queued the removal, so the watchpoint is still there until the drain.
  EXPECT_EQ(wiretap_count(), 1);
  drain();
  EXPECT_EQ(wiretap_count(), 0);
  EXPECT_EQ(jpatchline_get_wiretap(cord), nullptr);
  EXPECT_TRUE(rows().empty());
  ASSERT_NE(controller(), nullptr);
  EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "Remove Watchpoint");
  jpatchercontroller_undo(controller());
  drain();
  ASSERT_EQ(wiretap_count(), 1);
  // Undo brings back the old number 3 instead of giving out a new one, which would be 1 on an
  // empty list.
  EXPECT_EQ(wiretap_get_id(jpatchline_get_wiretap(cord)), 3);
}

TEST_F(WatchpointsWindow, ARemoveWhoseCordWentMeanwhileDoesNothing) {
  t_object *c2 = connect(source, objectBox("print", 120, 120));
  watch(cord, 1, 1);
  watch(c2, 2, 1);
  ASSERT_NE(show(), nullptr);
  // Queues a removal meant for cord's watchpoint, which no longer exists when the queue runs.
  choose("number", rows().at(0), 0);
  // The cord goes in the same pass, before the queue runs.
  object_free(cord);
  cord = nullptr;
  // Freeing the cord took its watchpoint along. The same count after the drain shows that the
  // queued removal did not fall on c2's instead.
  EXPECT_EQ(wiretap_count(), 1);
  drain();
  EXPECT_EQ(wiretap_count(), 1);
  EXPECT_EQ(wiretap_get_id(jpatchline_get_wiretap(c2)), 2);
}

TEST_F(WatchpointsWindow, AChoiceFromAMenuWhoseWatchpointWentDoesNothing) {
  t_object *far = objectBox("print", 120, 120);
  t_object *c2 = connect(source, far);
  watch(cord, 1, 1);
  watch(c2, 2, 1);
  ASSERT_NE(show(), nullptr);
  // Kept past the life of its row on purpose. From the free below on it is only a value that
  // matches no row.
  void *stale = rows().at(1);
  // The box goes while its row's menu is open: the cord and its watchpoint
  // go with it, and the row with them.
  object_free(far);
  drain();
  ASSERT_EQ(rows().size(), 1u);
  // Every item of the number menu but the separator at 3. Cord's watchpoint must come through them
  // all with its flags unchanged.
  for (t_atom_long item : {0, 1, 2, 4, 5, 6}) choose("number", stale, item);
  choose("action", stale, 4);
  drain();
  EXPECT_EQ(wiretap_count(), 1);
  EXPECT_EQ(tap(cord)->flags, 1u);
  EXPECT_EQ(cell("value", stale), "");
}

TEST_F(WatchpointsWindow, RowsFollowTheirPatchersAndANewWindowListsTheWatchpointsAgain) {
  watch(cord, 1, 1);
  ASSERT_NE(show(), nullptr);
  ASSERT_EQ(rows().size(), 1u);
  // The window goes while the watchpoint stays: a new window lists it.
  closeWindowPatcher();
  // The viewer is a box of the window's patcher, so freeing that patcher leaves no current viewer.
  EXPECT_EQ(viewer(), nullptr);
  ASSERT_NE(show(), nullptr);
  EXPECT_EQ(column("number"), (std::vector<std::string>{"1"}));
  // The watched patcher goes: its watchpoints and their rows go with it.
  freeobject(patcher);
  // Keeps TearDown from freeing the patcher a second time.
  patcher = nullptr;
  drain();
  EXPECT_EQ(wiretap_count(), 0);
  EXPECT_TRUE(rows().empty());
}

// Answers the first top-level window with exactly this name, or null. The pointer is borrowed from
// JUCE's list and is good only while the window lives.
juce::TopLevelWindow *windowNamed(const juce::String &name) {
  for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
    if (auto *w = juce::TopLevelWindow::getTopLevelWindow(i); w && w->getName() == name) return w;
  return nullptr;
}

// Searches depth first, the component itself before its children, and answers the first editor
// found or null.
juce::CodeEditorComponent *editorIn(juce::Component &c) {
  if (auto *e = dynamic_cast<juce::CodeEditorComponent *>(&c)) return e;
  for (auto *child : c.getChildren())
    if (auto *e = editorIn(*child)) return e;
  return nullptr;
}

TEST_F(WatchpointsWindow, OpenHistoryShowsItInATextWindow) {
  watch(cord, 1, 1);
  ASSERT_NE(show(), nullptr);
  void *row = rows().at(0);
  const std::string sender = object_classname(jbox_get_object(source))->s_name;
  const juce::String title = juce::String("Wiretap History (") + sender + ")";
  choose("number", row, 6);  // nothing held: no window
  drain();
  EXPECT_EQ(windowNamed(title), nullptr);
  setTracing(true);
  outlet_int(outletOf(source), 4);
  outlet_anything(outletOf(source), sym("set"), 0, nullptr);
  choose("number", row, 6);
  drain();
  // The text window may appear only after further GUI messages, so this waits for it instead of
  // relying on the drain.
  ASSERT_TRUE(ui::pumpUntil([&] { return windowNamed(title) != nullptr; }));
  juce::TopLevelWindow *w = windowNamed(title);
  juce::CodeEditorComponent *editor = editorIn(*w);
  ASSERT_NE(editor, nullptr);
  // The text window lists the oldest first, unlike the history cell, and includes the latest
  // message. A message without arguments shows as its name alone.
  EXPECT_EQ(editor->getDocument().getAllContent().toStdString(), "4 set");
  // The test closes the text window itself, as freeing the Watchpoints window's patcher in
  // TearDown is not what ends it.
  delete w;
  drain();
}

TEST_F(WatchpointsWindow, ShowInPatcherOpensTheWatchedPatcher) {
  watch(cord, 1, 1);
  ASSERT_NE(show(), nullptr);
  // The watched patcher has no view yet, so the one found at the end can only come from the menu
  // choice.
  ASSERT_EQ(jpatcher_get_firstview(patcher), nullptr);
  choose("number", rows().at(0), 1);
  drain();
  EXPECT_NE(jpatcher_get_firstview(patcher), nullptr);
}

TEST_F(WatchpointsWindow, ColumnWidthsAreSavedWhenTheViewClosesAndReadBackAsOutsideInput) {
  t_object *view = show();
  ASSERT_NE(view, nullptr);
  jcolumn_setwidth(jdataview_getnamedcolumn(dv(), sym("value")), 120);
  // Freeing the view is what writes the widths; the window's patcher stays until
  // closeWindowPatcher below.
  freeobject(view);
  drain();
  t_dictionary *saved = nullptr;
  ASSERT_EQ(preferences_readdictionary("tapwindow.zelpref", &saved), KERR_NONE);
  t_atom_long width = 0;
  EXPECT_EQ(dictionary_getlong(saved, sym("value"), &width), KERR_NONE);
  EXPECT_EQ(width, 120);
  freeobject(reinterpret_cast<t_object *>(saved));
  closeWindowPatcher();
  // A hand-edited file: a word is skipped, a negative width hides.
  t_dictionary *edited = dictionary_new();
  dictionary_appendsym(edited, sym("value"), sym("wide"));
  dictionary_appendlong(edited, sym("count"), -5);
  dictionary_appendlong(edited, sym("history"), 80);
  // Replaces the file that held 120, so the widths read next come from these three entries alone.
  ASSERT_EQ(preferences_writedictionary(edited, "tapwindow.zelpref"), KERR_NONE);
  freeobject(reinterpret_cast<t_object *>(edited));
  ASSERT_NE(show(), nullptr);
  t_dictionary *now = nullptr;
  // Given a null pointer, this makes a dictionary, which the test frees at the end.
  jdataview_savecolumnwidths(dv(), &now);
  ASSERT_NE(now, nullptr);
  t_atom_long value = -1, count = -1, history = -1;
  dictionary_getlong(now, sym("value"), &value);
  dictionary_getlong(now, sym("count"), &count);
  dictionary_getlong(now, sym("history"), &history);
  // The word is ignored and the column keeps its own 75, not the 120 saved earlier. The -5 becomes
  // 0, a hidden column, and 80 is taken as it is.
  EXPECT_EQ(value, 75);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(history, 80);
  freeobject(reinterpret_cast<t_object *>(now));
}

TEST_F(WatchpointsWindow, ThePlacePreferenceFollowsTheWindowAndPlacesTheNextOne) {
  t_object *app = sym("zel")->s_thing;
  ASSERT_NE(app, nullptr);
  auto rect = [&] {
    long n = 0;
    t_atom *a = nullptr;
    std::vector<double> out;
    // With no atoms passed in, the call allocates them, and the lambda frees them after copying.
    // On failure the list stays empty, which the size check further down catches.
    if (object_attr_getvalueof(app, sym("tapwindow_rect"), &n, &a) == KERR_NONE)
      for (long i = 0; i < n; ++i) out.push_back(atom_getfloat(a + i));
    sysmem_freeptr(a);
    return out;
  };
  t_atom place[4];
  const double wanted[4] = {40, 60, 320, 240};
  for (int i = 0; i < 4; ++i) atom_setfloat(place + i, wanted[i]);
  ASSERT_EQ(object_attr_setvalueof(app, sym("tapwindow_rect"), 4, place), KERR_NONE);
  EXPECT_EQ(rect(), (std::vector<double>{40, 60, 320, 240}));
  t_object *view = show();
  ASSERT_NE(view, nullptr);
  t_rect r{};
  patcherview_get_rect(view, &r);
  EXPECT_EQ(r.x, 40);
  EXPECT_EQ(r.y, 60);
  // Closing keeps the window's place.
  const t_rect moved{70, 80, r.width, r.height};
  // Only x and y change. The window is closed before the preference is read again, so 70 and 80
  // show that the place outlives it.
  patcherview_set_rect(view, &moved);
  drain();
  closeWindowPatcher();
  const std::vector<double> kept = rect();
  ASSERT_EQ(kept.size(), 4u);
  EXPECT_EQ(kept[0], 70);
  EXPECT_EQ(kept[1], 80);
  const double reset[4] = {300, 100, 380, 400};
  for (int i = 0; i < 4; ++i) atom_setfloat(place + i, reset[i]);
  // The application object outlives the test, so without this the next window would open at 70,
  // 80.
  object_attr_setvalueof(app, sym("tapwindow_rect"), 4, place);
}

// Counts the number cell's paints, then paints as the viewer does.
method g_numberPaint = nullptr;
// Global because the counting method is a plain function pointer and cannot capture anything.
int g_numberPaints = 0;
// Takes the same parameters as the viewer's own method and hands them all on, so the cell still
// paints normally while it is counted.
void countedNumberPaint(t_object *x, t_object *view, t_symbol *col, void *row, long selected, long index,
                        double width, double height) {
  ++g_numberPaints;
  zel::invoke<void>(g_numberPaint, x, view, col, row, selected, index, width, height);
}

TEST_F(WatchpointsWindow, TracingOnOrOffRepaintsTheRows) {
  watch(cord, 1, 3);
  ASSERT_NE(show(), nullptr);
  // Lets the paints of opening finish, so that the count of 0 below is about an idle window.
  ui::pump(300);
  t_class *k = object_class(viewer());
  // Saved before it is replaced: the counting method calls it, and the end of the test puts it
  // back.
  g_numberPaint = zgetfn(viewer(), sym("number_paint"));
  ASSERT_NE(g_numberPaint, nullptr);
  class_addmethod(k, zel::asMethod(countedNumberPaint), "number_paint", atomtype_cant, 0);
  // Nothing changes: nothing repaints.
  g_numberPaints = 0;
  ui::pump(300);
  EXPECT_EQ(g_numberPaints, 0);
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    g_numberPaints = 0;
    setTracing(on);
    drain();
    // An expectation, not an assertion: a failure here must not leave the test before the class
    // gets its own method back.
    EXPECT_TRUE(ui::pumpUntil([] { return g_numberPaints > 0; }, 2000));
  }
  // The method sits on the class, not on this viewer, so without this later tests would still
  // paint through the counter.
  class_addmethod(k, g_numberPaint, "number_paint", atomtype_cant, 0);
}

// The number cell painted into an image of its size.
struct Painted {
  // The surface is not freed with the struct; whoever calls paintNumber destroys it.
  t_jsurface *surface;
  t_jrgba at(int x, int y) const {
    t_jrgba c{};
    jgraphics_image_surface_get_pixel(surface, x, y, &c);
    return c;
  }
};

Painted paintNumber(t_object *view, void *row) {
  Painted p{jgraphics_image_surface_create(0, 22, 21)};
  t_jgraphics *g = jgraphics_create(p.surface);
  patcherview_set_jgraphics(view, g);
  method m = object_method_direct_getmethod(wt::currentViewer(), sym("number_paint"));
  // The arguments are written as long and double to fit the method's selected, index, width and
  // height, which an untyped call would not convert.
  zel::invoke<void>(m, wt::currentViewer(), view, sym("number"), row, 0L, 0L, 22.0, 21.0);
  // The view only borrows the context, so it must let go of it before the context is destroyed.
  patcherview_set_jgraphics(view, nullptr);
  jgraphics_destroy(g);
  return p;
}

::testing::AssertionResult near(const t_jrgba &got, double r, double g, double b, double a = 1.0) {
  // About 5 steps of 255, enough for the rounding of 8-bit pixels but much less than the gaps
  // between the colours compared.
  const double tol = 0.02;
  if (std::fabs(got.red - r) < tol && std::fabs(got.green - g) < tol && std::fabs(got.blue - b) < tol &&
      std::fabs(got.alpha - a) < tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got.red << " " << got.green << " " << got.blue << " " << got.alpha;
}

TEST_F(WatchpointsWindow, TheNumberCellsCirclesShowTheFlags) {
  t_object *c2 = connect(source, objectBox("print", 120, 120));
  t_object *c3 = connect(source, objectBox("print", 220, 120));
  t_object *c4 = connect(source, objectBox("print", 320, 120));
  // Rows are in order of number, so r[0] to r[3] have flags 5, 1, 2 and 3. Flags 3 shows the same
  // orange ring as 1; its break part appears only in the inner circle.
  watch(cord, 1, 5);
  watch(c2, 2, 1);
  watch(c3, 3, 2);
  watch(c4, 4, 3);
  t_object *view = show();
  ASSERT_NE(view, nullptr);
  const std::vector<void *> r = rows();
  ASSERT_EQ(r.size(), 4u);
  struct Case {
    size_t row;
    double red, green, blue;
  };
  // Sampled at the ring between the inner circle and the edge (x 4, y 10).
  for (const Case &k : {Case{0, 0.3725, 0.6784, 0.8235}, Case{1, 0.9216, 0.6314, 0.3451},
                        Case{2, 0.8667, 0.2745, 0.3216}, Case{3, 0.9216, 0.6314, 0.3451}}) {
    SCOPED_TRACE(k.row);
    Painted p = paintNumber(view, r[k.row]);
    EXPECT_TRUE(near(p.at(4, 10), k.red, k.green, k.blue));
    jgraphics_surface_destroy(p.surface);
  }
  // Without the watch and break bits the circle is grey; the id is white
  // while any flag is set and black at 0.
  struct Ink {
    t_atom_long flags;
    bool white;
  };
  for (const Ink &k : {Ink{4, true}, Ink{0, false}}) {
    SCOPED_TRACE(k.flags);
    // Same number, new flags: the watchpoint keeps its row, so r[3] can be painted again.
    watch(c4, 4, k.flags);
    Painted p = paintNumber(view, r[3]);
    EXPECT_TRUE(near(p.at(4, 10), 0.8, 0.8588, 0.8));
    double lightest = 0, darkest = 1;
    // The area covers the digit. The grey around it has red 0.8, so white ink must lift the
    // lightest pixel above 0.95, while black ink pulls the darkest below 0.4 and leaves nothing
    // above 0.85.
    for (int y = 4; y < 17; ++y)
      for (int x = 7; x < 15; ++x) {
        lightest = std::max(lightest, p.at(x, y).red);
        darkest = std::min(darkest, p.at(x, y).red);
      }
    if (k.white) {
      EXPECT_GT(lightest, 0.95);
    } else {
      EXPECT_LT(darkest, 0.4);
      EXPECT_LT(lightest, 0.85);
    }
    jgraphics_surface_destroy(p.surface);
  }
  // The inner circle of flags 3: full while tracing, faded while not.
  watch(c4, 4, 3);
  auto inner = [&] {
    Painted p = paintNumber(view, r[3]);
    // Left of the digit, inside the inner circle (centre 10.5 less 5, 9 across).
    const t_jrgba c = p.at(7, 8);
    jgraphics_surface_destroy(p.surface);
    return c;
  };
  setTracing(false);
  const t_jrgba off = inner();
  setTracing(true);
  const t_jrgba on = inner();
  // Green tells the two states apart: 0.2745 while tracing against 0.68 * 0.2745 + 0.32 * 0.6314 =
  // 0.389 while not. Red moves only from 0.867 to 0.884, which is within the tolerance.
  EXPECT_TRUE(near(on, 0.8667, 0.2745, 0.3216));
  // 0.68 of the break colour over the orange ring.
  EXPECT_TRUE(near(off, 0.68 * 0.8667 + 0.32 * 0.9216, 0.68 * 0.2745 + 0.32 * 0.6314, 0.68 * 0.3216 + 0.32 * 0.3451));
  // The whole window, for looking at.
  if (auto *top = juce::TopLevelWindow::getActiveTopLevelWindow()) ui::saveSnapshotIfAsked(*top, "watchpoints");
  // Keeps the window on screen for the given number of milliseconds; without the variable the test
  // ends at once.
  if (const char *hold = std::getenv("ZEL_WATCHPOINTS_HOLD_MS")) ui::pump(std::atoi(hold));
}

}  // namespace
}  // namespace zel::test::watchpoints
