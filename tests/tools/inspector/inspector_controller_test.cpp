// The inspector windows: the builders' patcher, tab bar and layout, and the
// controllers that follow the selection of a real document window in the
// stand-alone window and in the window's sidebar, with their tabs, state,
// commands, preferences and lifetimes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "dataview/jdataview.h"
#include "dataview/jdataview_internal.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/support/json_fixture.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "tests/tools/inspector/inspector_controller_testing.h"
#include "uikit/jmenu_internal.h"
#include "zel/jpatcher_bulk.h"
#include "zel/host/method.h"
#include "zel/host/object_attr.h"
#include "zel/host/refpage_hooks.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_script.h"
#include "zel/obex.h"
#include "zel/console.h"
#include "zel/jwind.h"
#include "zel/preferences.h"
#include "zel/zel.h"

namespace zel::test::inspector {
namespace {

namespace zi = zel::inspector;
t_symbol *sym(const char *s) { return gensym(s); }

// The title's last character is written as UTF-8 bytes, and tests compare the whole title byte for
// byte.
const char *const kAll = "All \xE2\x96\xBE";

// Reads the count of customize requests kept by a test box. Each build of an inspector asks its
// first object once, so tests compare the count before and after to tell how many rebuilds took
// place. The cast is unchecked: the box must be a TestBox.
t_atom_long customizations(t_object *box) { return reinterpret_cast<TestBox *>(box)->longs[4]; }

// ---- the builders

using Builders = ControllerTest;

TEST_F(Builders, APatcherOf500By400LaysOutTabsLineAndInspector) {
  t_object *b = newBox("insptest");
  // Left, top, width and height. The width of 500 and height of 400 return in the layout checked
  // at the end.
  double r[4] = {100, 100, 500, 400};
  t_object *p = inspector_makepatcher(nullptr, r, sym("inspector"));
  ASSERT_NE(p, nullptr);
  extraPatchers.push_back(p);
  EXPECT_EQ(object_attr_getlong(p, sym("locked")), 1);
  EXPECT_EQ(object_attr_getlong(p, sym("enablehscroll")), 0);
  EXPECT_EQ(object_attr_getlong(p, sym("enablevscroll")), 0);
  EXPECT_STREQ(object_attr_getsym(p, sym("title"))->s_name, "inspector");
  EXPECT_STREQ(object_attr_getsym(p, sym("toolbarid"))->s_name, "inspector");
  t_atom a;
  atom_setobj(&a, b);
  t_jrgba fg{0, 0, 0, 1}, bg{1, 1, 1, 1};
  // The 30 is the height of the tab strip. The same number goes to the tab builder and to
  // inspector_resized, and the three must agree for the layout to fit.
  t_inspector *insp = inspector_makeinspector(&controller->ob, p, 1, &a, &fg, &bg, 30, 1, 0);
  ASSERT_NE(insp, nullptr);
  EXPECT_EQ(inspected(nullptr).size(), 0u);
  t_objectlist *l = jinspector_getinspectees(insp);
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->count, 1);
  EXPECT_EQ(l->members[0], b);
  EXPECT_STREQ(object_attr_getsym(insp, sym("varname"))->s_name, "insp");
  t_object *line = nullptr;
  t_object *tab = inspector_maketab(&controller->ob, p, insp, &line, nullptr, 30);
  ASSERT_NE(tab, nullptr);
  ASSERT_NE(line, nullptr);
  atom_setobj(&a, p);
  auto *view = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("patcherview"), 1, &a));
  shown.push_back(view);
  object_method(view, sym("vis"));
  object_attr_set_xywh(view, sym("rect"), 100, 100, 500, 400);
  settle();
  // With a strip of 30 the tabs take the top, the line is 2 high and starts at 30 - 1 = 29, so it
  // lies across the border, and the inspector gets the remaining 400 - 30 = 370.
  inspector_resized(p, insp, tab, line, 30);
  EXPECT_EQ(rectOf(tab), (std::vector<double>{0, 0, 500, 30}));
  EXPECT_EQ(rectOf(line), (std::vector<double>{0, 29, 500, 2}));
  EXPECT_EQ(rectOf(&insp->box.ob), (std::vector<double>{0, 30, 500, 370}));
}

TEST_F(Builders, TabNamesStayFourWhateverTheCommonName) {
  // A space, quotes and percent signs would split or change the name if it passed unquoted through
  // text that is parsed or used as a format. The tab count would then differ from four.
  const char *names[] = {"Common", "Common Tab", "Say \"when\"", "100%s %n"};
  for (const char *name : names) {
    SCOPED_TRACE(name);
    double r[4] = {0, 0, 400, 300};
    t_object *p = inspector_makepatcher(nullptr, r, sym("inspector"));
    extraPatchers.push_back(p);
    controller->commontab = sym(name);
    // The common name is taken from the controller, set just above. The inspector and the line may
    // both be null, since the tab bar can be made by itself.
    t_object *tab = inspector_maketab(&controller->ob, p, nullptr, nullptr, nullptr, 30);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tabNames(tab), (std::vector<std::string>{"Basic", name, "Recent", kAll}));
  }
}

TEST_F(Builders, ABoxThatCannotBeMadeIsReportedAndNull) {
  t_object *b = newBox("insptest");
  t_atom a;
  atom_setobj(&a, b);
  // Something that is no patcher cannot take the box.
  TestConsole console;
  t_inspector *insp = inspector_makeinspector(&controller->ob, &owner->ob, 1, &a, nullptr, nullptr, 30, 1, 0);
  EXPECT_EQ(insp, nullptr);
  // The queue is drained before the console is read, so a message that is posted through it has
  // arrived.
  drainMain();
  bool posted = false;
  for (const ConsoleLine &l : console.lines()) posted = posted || l.text.find("could not make inspector") != std::string::npos;
  EXPECT_TRUE(posted);
}

TEST_F(Builders, TheHandedOverAddressesServeOnlyTheBuiltBox) {
  t_object *b = newBox("insptest");
  double r[4] = {0, 0, 400, 300};
  t_object *p = inspector_makepatcher(nullptr, r, sym("inspector"));
  extraPatchers.push_back(p);
  t_atom a;
  atom_setobj(&a, b);
  ASSERT_NE(inspector_makeinspector(&controller->ob, p, 1, &a, nullptr, nullptr, 30, 1, 0), nullptr);
  // A box made afterwards from text naming the same address gets nothing.
  const std::string json = R"({"box": {"zelclass": "inspector", "patching_rect": [0, 0, 100, 100], "inspectees": [)" +
                           std::to_string((long long)(intptr_t)b) + "]}}";
  // The first inspector still lives in the same patcher and still shows the box. Its hand-over
  // must not be found a second time.
  auto *typed = reinterpret_cast<t_inspector *>(newObjectFromJson(p, json));
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(jinspector_getinspectees(typed)->count, 0);
}

// ---- following the selection

class Following : public ControllerTest {
 protected:
  // The base class comes first, since it provides the patcher, and the boxes are in place before
  // the document window opens on it. "a" and "c" share a class while "b" has another, which gives
  // both uniform and mixed selections. The marquee test depends on these positions.
  void SetUp() override {
    ControllerTest::SetUp();
    a = newobject_sprintf(patcher, "@zelclass insptest @patching_rect 40 40 100 30");
    b = newobject_sprintf(patcher, "@zelclass inspbasic4 @patching_rect 40 120 100 30");
    c = newobject_sprintf(patcher, "@zelclass insptest @patching_rect 200 40 100 30");
    document();
  }
  // The last argument chooses the window: 0 for the stand-alone one, 1 for the sidebar of the
  // view's window. Opening finishes on the queue, so the controller is read after draining.
  t_inspectorcontroller *openStandalone() {
    inspectorcontroller_open(doc, 0, 0);
    drainMain();
    return global();
  }
  t_inspectorcontroller *openSidebar() {
    inspectorcontroller_open(doc, 0, 1);
    drainMain();
    return sidebarOf(doc);
  }
  // Selects the attribute's row in the All view, as a click does.
  t_attreditor *pick(t_inspectorcontroller *x, const char *name) {
    // With nothing inspected the controller has no inspector box, so callers select a box first
    // and check the result for null.
    if (!x->inspector || !x->tab) return nullptr;
    // Tab 3 is the All view, so the row is found whatever tab was remembered before. Sending it
    // counts as choosing a tab: it also changes the stored preference and what is remembered for
    // the object.
    object_method(x->tab, ps_int, (void *)(t_ptr_int)3);
    settle();
    // The row is looked up after the tab change has settled, since the change can replace the
    // rows.
    t_attreditor *r = jinspector_getrow(x->inspector, sym(name));
    if (r) jdataview_selectrow(jinspector_getdataview(x->inspector), r, 1);
    settle();
    return r;
  }
  t_object *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(Following, TitlesForOneAndForMixedBoxes) {
  t_inspectorcontroller *g = openStandalone();
  t_inspectorcontroller *s = openSidebar();
  ASSERT_NE(g, nullptr);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(g, s);
  select(doc, {a});
  EXPECT_EQ(title(s), "insptest inspector");
  select(doc, {a, b});
  EXPECT_EQ(inspected(s), (std::vector<t_object *>{a, b}));
  // A mixed selection gets the short title in the sidebar, while the stand-alone window below
  // names it "multiple objects inspector".
  EXPECT_EQ(title(s), "inspector");
  // The stand-alone window follows the active window.
  activate(doc);
  EXPECT_EQ(inspected(g), (std::vector<t_object *>{a, b}));
  EXPECT_EQ(title(g), "multiple objects inspector");
}

TEST_F(Following, DeselectingShowsThePatcherOnlyWhereAsked) {
  t_inspectorcontroller *g = openStandalone();
  activate(doc);
  t_inspectorcontroller *s = openSidebar();
  select(doc, {a});
  select(doc, {});
  // The same empty selection gives two results: the stand-alone window falls back to the patcher,
  // while the sidebar shows nothing until its command turns that on.
  EXPECT_EQ(inspected(g), (std::vector<t_object *>{patcher}));
  EXPECT_EQ(inspected(s), (std::vector<t_object *>{}));
  // An empty sidebar has no inspector box at all, so code that uses this pointer must have
  // something inspected.
  EXPECT_EQ(s->inspector, nullptr);
  // The enabler runs before the check mark is read, because running it is what brings the
  // command's mark up to date. The pairs further down keep the same order.
  EXPECT_EQ(enabled(s, "sidebarpatcherinspector"), 1);
  EXPECT_EQ(checked("sidebarpatcherinspector"), 0);
  EXPECT_EQ(run(s, "sidebarpatcherinspector"), KERR_NONE);
  EXPECT_EQ(inspected(s), (std::vector<t_object *>{patcher}));
  EXPECT_EQ(enabled(s, "sidebarpatcherinspector"), 1);
  EXPECT_EQ(checked("sidebarpatcherinspector"), 1);
  // Its toolbar item shows only over a patcher.
  EXPECT_EQ((long)(t_ptr_int)object_method(s, sym("toolbarcommandvisible"), sym("sidebarpatcherinspector"), nullptr), 1);
  select(doc, {a});
  // The setting is still on here. The item hides because a box is inspected and not the patcher.
  EXPECT_EQ((long)(t_ptr_int)object_method(s, sym("toolbarcommandvisible"), sym("sidebarpatcherinspector"), nullptr), 0);
}

TEST_F(Following, AMarqueeDragRebuildsOnceAfterTheDrag) {
  t_inspectorcontroller *s = openSidebar();
  ASSERT_NE(s, nullptr);
  PatcherComponent *canvas = zel::patcherview::canvasOf(doc);
  ASSERT_NE(canvas, nullptr);
  const t_atom_long before = customizations(a);
  const auto left = juce::ModifierKeys::leftButtonModifier;
  ui::mouseMove(*canvas, {20, 20});
  ui::mouseDown(*canvas, {20, 20}, left);
  // Ten steps of 30 by 15 take the pointer from (20, 20) to (320, 170). That rectangle covers the
  // three boxes, whose furthest edges are at x = 300 and y = 150.
  for (int i = 1; i <= 10; ++i) ui::mouseMove(*canvas, {20 + 30 * i, 20 + 15 * i}, left);
  settle();
  // The button is still down, so the selection may change with the pointer but the inspector must
  // not be rebuilt yet.
  EXPECT_EQ(customizations(a), before);
  ui::mouseUp(*canvas, {320, 170});
  settle();
  std::vector<t_object *> got = inspected(s);
  // The order in which a marquee collects boxes is not under test, so both lists are sorted before
  // they are compared.
  std::sort(got.begin(), got.end());
  std::vector<t_object *> want{a, b, c};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
  // One more than before the drag: ten moves and the release together cost a single rebuild.
  EXPECT_EQ(customizations(a), before + 1);
}

TEST_F(Following, ASelectionInsideATransactionWaitsForItsEnd) {
  t_inspectorcontroller *s = openSidebar();
  select(doc, {b});
  jpatcher_notifybegintransaction(patcher, doc);
  select(doc, {a});
  // The view's selection is already "a", but the inspector still shows "b" because the transaction
  // is open. The matching end below releases the waiting check.
  EXPECT_EQ(inspected(s), (std::vector<t_object *>{b}));
  jpatcher_notifyendtransaction(patcher, doc);
  settle();
  EXPECT_EQ(inspected(s), (std::vector<t_object *>{a}));
}

TEST_F(Following, AForcedCheckKeepsOpenSectionsAndScroll) {
  t_inspectorcontroller *s = openSidebar();
  select(doc, {a});
  ASSERT_NE(s->inspector, nullptr);
  object_method(s->tab, ps_int, (void *)(t_ptr_int)3);
  settle();
  t_object *dv = jinspector_getdataview(s->inspector);
  // A category's section (the rows without one have no entry to keep).
  t_jdv_section *first = nullptr;
  for (t_atom_long i = 0, n = jdataview_numsections(dv); i < n && !first; ++i) {
    // The section must carry client data, which marks a category, and have rows in this view.
    // Otherwise closing it would prove nothing.
    t_jdv_section *sec = jdataview_getnthsection(dv, i);
    if (sec && sec->clientdata && jdataview_section_getnumrows(dv, sec) > 0) first = sec;
  }
  ASSERT_NE(first, nullptr);
  // The section is remembered by name, because the pointer belongs to the present data view and
  // the rebuild replaces it.
  t_symbol *closed = jdataview_section_getname(dv, first);
  jdataview_section_setopen(dv, first, 0);
  double v[4] = {0, 0, 0, 0};
  jdataview_getvertscrollvalues(dv, v, v + 1, v + 2, v + 3);
  jdataview_setvertscrollvalues(dv, 24, v[3]);
  settle();
  jdataview_getvertscrollvalues(dv, v, v + 1, v + 2, v + 3);
  // The position is read back after settling, so the later comparison uses what the view accepted
  // and not the 24 that was asked for.
  const double scrolled = v[2];
  t_inspector *old = s->inspector;
  const t_atom_long before = customizations(a);
  inspectorcontroller_forcecheckselection(s);
  settle();
  // The higher count proves that a rebuild took place. Without it the test would also pass if the
  // forced check did nothing.
  EXPECT_EQ(customizations(a), before + 1);
  ASSERT_NE(s->inspector, nullptr);
  (void)old;
  // The data view is fetched again, since the one used above went with the old inspector.
  dv = jinspector_getdataview(s->inspector);
  bool found = false;
  for (t_atom_long i = 0, n = jdataview_numsections(dv); i < n; ++i) {
    t_jdv_section *sec = jdataview_getnthsection(dv, i);
    if (sec && jdataview_section_getname(dv, sec) == closed) {
      found = true;
      EXPECT_EQ(jdataview_section_isopen(dv, sec), 0);
    }
  }
  EXPECT_TRUE(found);
  jdataview_getvertscrollvalues(dv, v, v + 1, v + 2, v + 3);
  EXPECT_EQ(v[2], scrolled);
}

TEST_F(Following, AValueEditInProgressEndsInsteadOfFollowingAnotherWindow) {
  t_inspectorcontroller *g = openStandalone();
  t_object *other = otherView();
  inspectorcontroller_activewindow(g, windowOf(doc));
  select(doc, {a});
  ASSERT_EQ(g->view, doc);
  ASSERT_NE(g->inspector, nullptr);
  t_attreditor *row = jinspector_getrow(g->inspector, sym("alpha"));
  ASSERT_NE(row, nullptr);
  // The begin message alone opens the edit, without a cell editor on screen, and sets "inchange"
  // to 1.
  object_method(g->inspector, sym("value_beginchange"), sym("value"), row);
  ASSERT_EQ(g->inspector->inchange, 1);
  // The first change of window is spent on ending the edit: "inchange" drops to 0 and the
  // controller stays on its document. The second one below moves it.
  inspectorcontroller_activewindow(g, windowOf(other));
  EXPECT_EQ(g->inspector->inchange, 0);
  EXPECT_EQ(g->view, doc);
  // Once ended, the next change of window is followed.
  inspectorcontroller_activewindow(g, windowOf(other));
  EXPECT_EQ(g->view, other);
}

TEST_F(Following, ToolWindowsAndColourPanelsAreNotFollowed) {
  t_inspectorcontroller *g = openStandalone();
  activate(doc);
  struct Case {
    const char *what;
    bool owned, panel, followed;
  };
  const Case cases[] = {
      {"a locked view with an owner", true, false, false},
      {"a view of a patcher with a colour panel", false, true, false},
      {"a plain document", false, false, true},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    activate(doc);
    ASSERT_EQ(g->view, doc);
    t_object *v = otherView(k.owned ? &owner->ob : nullptr, k.panel);
    // Making the new view may itself change what is followed, so the controller is put back on the
    // document first. The result then depends on the next call alone.
    inspectorcontroller_activewindow(g, windowOf(doc));
    inspectorcontroller_activewindow(g, windowOf(v));
    EXPECT_EQ(g->view == v, k.followed);
  }
}

// ---- tabs and state

// Box classes no other test shows, so that no tab is remembered for them.
t_object *freshBox(t_object *patcher, const char *cls) {
  // The class is registered on the first call for a name and reused afterwards, so two calls with
  // one name give two boxes of the same class. The tab test needs this to tell what is kept for
  // the box from what is kept for its class.
  if (!class_findbyname(sym("box"), sym(cls))) {
    // The plus sign turns the lambda into a plain function pointer. It can capture nothing, so it
    // finds its class again by the name it is called with.
    t_class *k = zi::boxClass(cls, zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
                                return zi::makeBox(class_findbyname(sym("box"), s), 0, argc, argv, nullptr);
                              }),
                              zel::asMethod(+[](t_jbox *x) { jbox_free(&x->ob); }), sizeof(TestBox), 0);
    zi::registerBox(k, 60, 20);
  }
  return newobject_sprintf(patcher, "@zelclass %s @patching_rect 300 200 60 20", cls);
}

TEST_F(Following, TheFirstTabComesFromTheObjectTheClassThePreferenceOrTheRows) {
  auto &settings = zi::controller::settings();
  t_inspectorcontroller *s = openSidebar();
  auto tabAfter = [&](t_object *box) {
    // The selection is emptied first, so that selecting the box is a change and its tab is chosen
    // anew. The -2 stands for a missing tab bar and cannot be mistaken for an index.
    select(doc, {});
    select(doc, {box});
    return s->tab ? object_attr_getlong(s->tab, sym("activetab")) : -2;
  };
  // Nothing remembered: Basic for a box that holds no other object.
  settings.lasttab = -1;
  EXPECT_EQ(tabAfter(freshBox(patcher, "insptabone")), 0);
  // The preference.
  settings.lasttab = 2;
  t_object *first = freshBox(patcher, "insptabtwo");
  EXPECT_EQ(tabAfter(first), 2);
  // A chosen tab is the preference and is kept for the box and its class.
  object_method(s->tab, ps_int, (void *)(t_ptr_int)3);
  settle();
  EXPECT_EQ(settings.lasttab, 3);
  // The preference is moved to 1 on purpose. The 3 expected for a second box of the class can then
  // come from the class's memory alone.
  settings.lasttab = 1;
  EXPECT_EQ(tabAfter(freshBox(patcher, "insptabtwo")), 3);
  EXPECT_STREQ(object_attr_getsym(s->tab, sym("activetabname"))->s_name, kAll);
  // The second box moves to tab 0, which changes the preference and the class's tab as well. The 3
  // still found for the first box must be its own.
  object_method(s->tab, ps_int, (void *)(t_ptr_int)0);
  settle();
  // The box's own tab wins over its class's.
  EXPECT_EQ(tabAfter(first), 3);
}

TEST_F(Following, ViewNamesAndTheCommonTab) {
  t_inspectorcontroller *s = openSidebar();
  select(doc, {a});
  auto name = [&](t_ptr_int i) {
    return std::string(static_cast<t_symbol *>(object_method(s, sym("viewnameforindex"), (void *)i))->s_name);
  };
  EXPECT_EQ(name(0), "Basic");
  EXPECT_EQ(name(1), "Layout");
  EXPECT_EQ(name(3), kAll);
  // There are four tabs, and an index beyond them answers the common tab's name instead of
  // failing.
  EXPECT_EQ(name(7), "Layout");
  t_symbol *common = nullptr;
  object_method(s, sym("getcommontabname"), &common);
  ASSERT_NE(common, nullptr);
  EXPECT_STREQ(common->s_name, "Layout");
}

TEST_F(Following, AnObjectsStateComesBackWhenItIsInspectedAgain) {
  t_inspectorcontroller *s = openSidebar();
  select(doc, {a});
  object_method(s->tab, ps_int, (void *)(t_ptr_int)2);
  settle();
  // The search text is part of the state kept for the object, along with the tab.
  object_method(s, sym("performsearch"), sym("alp"));
  EXPECT_STREQ(jinspector_getviewname(s->inspector)->s_name, "Recent");
  select(doc, {b});
  // "b" is put on another tab, so the 2 seen after returning to "a" cannot be left over from "b"
  // or come from the preference.
  object_method(s->tab, ps_int, (void *)(t_ptr_int)0);
  settle();
  EXPECT_EQ(s->viewindex, 0);
  select(doc, {a});
  EXPECT_EQ(s->viewindex, 2);
  EXPECT_EQ(object_attr_getlong(s->tab, sym("activetab")), 2);
  EXPECT_STREQ(s->inspector->filtertext->s_name, "alp");
}

// ---- commands

TEST_F(Following, CommandsWithoutARowAreDisabled) {
  t_inspectorcontroller *s = openSidebar();
  select(doc, {a});
  const char *needRow[] = {"removeattr", "freeze",   "unfreeze", "copy",   "copyattribute",   "paste",
                           "attr_ref",   "revert",   "setdefault", "setnameddefault", "setfrozen",
                           "makeselectedattr", "cut"};
  for (const char *k : needRow) {
    SCOPED_TRACE(k);
    EXPECT_EQ(enabled(s, k), 0);
    // Running a disabled command answers an error instead of acting, so each command checks for
    // its row itself and does not rely on the menu.
    EXPECT_EQ(run(s, k), KERR_GENERIC);
  }
  for (const char *k : {"addattr", "attr_reveal", "showattrs", "showheader", "showattrdetails",
                        "sidebarpatcherinspector", "sidebarsearchbarenabler", "closesidebar"})
    EXPECT_EQ(enabled(s, k), 1) << k;
  // The stand-alone controller has no sidebar to close.
  EXPECT_EQ(enabled(global(), "closesidebar"), 0);
}

TEST_F(Following, AddedAttributesAreNumberedAndOnlyInstanceOnesRemoved) {
  t_inspectorcontroller *s = openSidebar();
  select(doc, {a});
  for (const char *name : {"untitled_attr_1", "untitled_attr_2", "untitled_attr_3"}) {
    // Each call takes the next free number. "a" starts without added attributes, so three calls
    // give 1, 2 and 3.
    EXPECT_EQ(run(s, "addattr"), KERR_NONE);
    EXPECT_TRUE(object_attr_instanceattr(a, sym(name))) << name;
  }
  // The rebuild after an added attribute runs from the queue, so rows are looked up after
  // draining.
  drainMain();
  ASSERT_NE(s->inspector, nullptr);
  ASSERT_NE(pick(s, "untitled_attr_2"), nullptr);
  EXPECT_EQ(enabled(s, "removeattr"), 1);
  EXPECT_EQ(run(s, "removeattr"), KERR_NONE);
  EXPECT_FALSE(object_attr_instanceattr(a, sym("untitled_attr_2")));
  drainMain();
  ASSERT_NE(pick(s, "alpha"), nullptr);
  // "alpha" belongs to the class, not to this one box, so the command is disabled even though a
  // row is selected.
  EXPECT_EQ(enabled(s, "removeattr"), 0);
}

TEST_F(Following, AnAttributeAddedWhileTheCellIsEditedRebuildsLater) {
  t_inspectorcontroller *s = openSidebar();
  select(doc, {a});
  t_attreditor *row = pick(s, "num");
  ASSERT_NE(row, nullptr);
  t_object *dv = jinspector_getdataview(s->inspector);
  // This edit has both the cell's editor and the begin message, as when a person types in the
  // cell.
  jdataview_editcell(dv, sym("value"), row);
  object_method(s->inspector, sym("value_beginchange"), sym("value"), row);
  t_inspector *during = s->inspector;
  EXPECT_EQ(run(s, "addattr"), KERR_NONE);
  // The box that runs the edit is still the inspector until the queue runs.
  EXPECT_EQ(s->inspector, during);
  // The new attribute already has its row in the old box, although the rebuild is still waiting in
  // the queue.
  EXPECT_NE(jinspector_getrow(during, sym("untitled_attr_1")), nullptr);
  drainMain();
  // From here the box is read from the controller again. "during" may have been freed while the
  // queue ran.
  ASSERT_NE(s->inspector, nullptr);
  EXPECT_NE(jinspector_getrow(s->inspector, sym("untitled_attr_1")), nullptr);
}

TEST_F(Following, FreezeShowsItsCheckAndUnfreezeUndoesIt) {
  t_inspectorcontroller *s = openSidebar();
  select(doc, {a});
  ASSERT_NE(pick(s, "num"), nullptr);
  EXPECT_EQ(enabled(s, "freeze"), 1);
  EXPECT_EQ(checked("freeze"), 0);
  EXPECT_EQ(enabled(s, "unfreeze"), 0);
  EXPECT_EQ(run(s, "freeze"), KERR_NONE);
  EXPECT_TRUE(object_attr_frozen(a, sym("num")));
  EXPECT_EQ(enabled(s, "freeze"), 1);
  EXPECT_EQ(checked("freeze"), 1);
  EXPECT_EQ(enabled(s, "unfreeze"), 1);
  // The command works as a switch: chosen on a frozen attribute it unfreezes it. That is why it
  // stays enabled with its check mark on.
  EXPECT_EQ(run(s, "freeze"), KERR_NONE);
  EXPECT_FALSE(object_attr_frozen(a, sym("num")));
  // The attribute is frozen once more, so that "unfreeze" has something to undo.
  run(s, "freeze");
  EXPECT_EQ(run(s, "unfreeze"), KERR_NONE);
  EXPECT_FALSE(object_attr_frozen(a, sym("num")));
}

TEST_F(Following, ShowSettingsAreStored) {
  auto &settings = zi::controller::settings();
  t_inspectorcontroller *s = openSidebar();
  select(doc, {a});
  t_object *dv = jinspector_getdataview(s->inspector);
  EXPECT_EQ(jdataview_getcolumnheaderheight(dv), 0);
  EXPECT_EQ(checked("showheader") == 1, false);
  run(s, "showheader");
  EXPECT_EQ(jdataview_getcolumnheaderheight(dv), 24);
  EXPECT_EQ(settings.showheader, 1);
  // The mark belongs to the command and is brought up to date by its enabler, so the enabler runs
  // once after the change even though its answer is not needed.
  enabled(s, "showheader");
  EXPECT_EQ(checked("showheader"), 1);
  run(s, "showattrs");
  EXPECT_EQ(settings.showattrs, 1);
  EXPECT_EQ(jcolumn_getvisible(jdataview_getnamedcolumn(dv, sym("attrname"))), 1);
  enabled(s, "showattrs");
  EXPECT_EQ(checked("showattrs"), 1);
  // A new inspector box takes both settings.
  select(doc, {b});
  // Selecting another box built a new inspector, so its data view is fetched again. Height 24 and
  // the visible column show that both stored settings were applied to it.
  dv = jinspector_getdataview(s->inspector);
  EXPECT_EQ(jdataview_getcolumnheaderheight(dv), 24);
  EXPECT_EQ(jcolumn_getvisible(jdataview_getnamedcolumn(dv, sym("attrname"))), 1);
  run(s, "showattrs");
  EXPECT_EQ(settings.showattrs, 0);
}

TEST_F(Following, CopyRelabelsItsItemAndTheReferenceGoesToShowdoc) {
  t_inspectorcontroller *s = openSidebar();
  select(doc, {a});
  ASSERT_NE(pick(s, "alpha"), nullptr);
  _jcommand *copy = jcommand_lookup(sym("copy"));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->menus, nullptr);
  // Looks through the menus that hold the copy command and counts its items and those with
  // replaced text. It is true when there is at least one such item and none was left out, so an
  // empty menu cannot pass.
  auto relabelled = [&] {
    long items = 0, replaced = 0;
    for (_jmenu *m : *copy->menus)
      for (_jmenuitem *item : m->items ? *m->items : std::vector<_jmenuitem *>())
        if (item->command == copy) ++items, replaced += item->textreplaced ? 1 : 0;
    return items > 0 && replaced == items;
  };
  // Selecting the row does not change the item's text. Running the enabler on the next line does,
  // so this check must come first.
  EXPECT_FALSE(relabelled());
  EXPECT_EQ(enabled(s, "copy"), 1);
  // The Edit menu's Copy reads "Copy Attribute" while a row is selected.
  EXPECT_TRUE(relabelled());
  EXPECT_EQ(run(s, "attr_ref"), KERR_NONE);
  EXPECT_EQ(said("showdoc"), (std::vector<std::string>{"showdoc insptest.zelref.xml reference alpha"}));
  // A patcher shown for lack of a selection names the patcher's page.
  record.clear();
  run(s, "sidebarpatcherinspector");
  select(doc, {});
  ASSERT_NE(pick(s, "boxanimatetime"), nullptr);
  run(s, "attr_ref");
  EXPECT_EQ(said("showdoc"), (std::vector<std::string>{"showdoc patcher.zelref.xml reference boxanimatetime"}));
  // There is a selected row here too, but it is the patcher's, and the command is disabled for it.
  EXPECT_EQ(enabled(s, "makeselectedattr"), 0);
}

// The page an object names through the documentation's bound function;
// one that could name another folder is refused as before.
const char *g_boundPage = nullptr;
// Stands in for the documentation's function. When the test names no page it leaves the buffer as
// it got it, which is how an object says that it has no page of its own.
void boundRefpageFile(t_object *, void *, char *buffer) {
  if (g_boundPage) std::strcpy(buffer, g_boundPage);
}

TEST_F(Following, TheReferenceNamesThePageTheObjectNames) {
  t_symbol *hook = zel::refpagehooks::refpageFileSymbol();
  t_object *previous = hook->s_thing;
  // The function is bound through the symbol's object pointer, hence the casts. The symbol is
  // shared by the whole process, so the earlier binding is kept and put back at the end.
  hook->s_thing = reinterpret_cast<t_object *>(zel::asMethod(boundRefpageFile));
  t_inspectorcontroller *s = openSidebar();
  select(doc, {a});
  ASSERT_NE(pick(s, "alpha"), nullptr);
  struct Case {
    const char *page;
    std::vector<std::string> said;
  } cases[] = {
      {"insptest_page", {"showdoc insptest_page.zelref.xml reference alpha"}},
      // Naming nothing keeps the class name.
      {nullptr, {"showdoc insptest.zelref.xml reference alpha"}},
      {"../elsewhere", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.page ? c.page : "(none)");
    g_boundPage = c.page;
    record.clear();
    // The command reports success in the three cases, also when the name "../elsewhere" is
    // refused. The refusal shows only in the empty record.
    EXPECT_EQ(run(s, "attr_ref"), KERR_NONE);
    EXPECT_EQ(said("showdoc"), c.said);
  }
  g_boundPage = nullptr;
  hook->s_thing = previous;
}

TEST_F(Following, UndoGoesToTheFollowedView) {
  t_inspectorcontroller *s = openSidebar();
  select(doc, {a});
  // The sidebar must give the same answer as the view itself, whether or not there is something to
  // undo.
  EXPECT_EQ(enabled(s, "undo"), object_commandenabled(doc, sym("undo")));
  EXPECT_EQ(s->view, doc);
}

TEST_F(Following, PastingCopiedAttributesIsOneUndoableStep) {
  t_inspectorcontroller *s = openSidebar();
  // Source and target start at 7 and 2, so a paste that did nothing and an undo that did nothing
  // both show.
  object_attr_setlong(a, sym("alpha"), 7);
  object_attr_setlong(c, sym("alpha"), 2);
  select(doc, {a});
  ASSERT_NE(pick(s, "alpha"), nullptr);
  EXPECT_EQ(run(s, "copy"), KERR_NONE);
  select(doc, {c});
  ASSERT_NE(pick(s, "alpha"), nullptr);
  ASSERT_EQ(enabled(s, "paste"), 1);
  EXPECT_EQ(run(s, "paste"), KERR_NONE);
  EXPECT_EQ(object_attr_getlong(c, sym("alpha")), 7);
  // The paste opens a change on the inspector and must close it again. If it stayed open, later
  // selections would be treated as coming during an edit.
  EXPECT_EQ(s->inspector->inchange, 0);
  // Undo goes to the followed view and takes the whole paste back.
  ASSERT_EQ(enabled(s, "undo"), 1);
  EXPECT_EQ(run(s, "undo"), KERR_NONE);
  drainMain();
  EXPECT_EQ(object_attr_getlong(c, sym("alpha")), 2);
  EXPECT_EQ(run(s, "redo"), KERR_NONE);
  drainMain();
  EXPECT_EQ(object_attr_getlong(c, sym("alpha")), 7);
}

TEST_F(Following, RevertGoesBackToTheValueBeforeTheEdit) {
  t_inspectorcontroller *s = openSidebar();
  object_attr_setlong(a, sym("theta"), 4);
  select(doc, {a});
  t_attreditor *row = pick(s, "theta");
  ASSERT_NE(row, nullptr);
  // The row has not been edited yet, so there is nothing to go back to.
  EXPECT_EQ(enabled(s, "revert"), 0);
  t_atom v;
  atom_setlong(&v, 9);
  // These three messages make up one edit: begin keeps the old value 4, set writes 9 to the
  // object, and end closes the edit. Revert goes back to the 4 kept by the first, so leaving that
  // one out would leave it nothing to restore.
  object_method(s->inspector, sym("value_beginchange"), sym("value"), row);
  object_method(s->inspector, sym("value_setvalue"), sym("value"), row, (void *)(t_ptr_int)1, &v);
  object_method(s->inspector, sym("value_endchange"), sym("value"), row);
  ASSERT_EQ(object_attr_getlong(a, sym("theta")), 9);
  EXPECT_EQ(attreditor_changed(row), 1);
  EXPECT_EQ(enabled(s, "revert"), 1);
  EXPECT_EQ(run(s, "revert"), KERR_NONE);
  EXPECT_EQ(object_attr_getlong(a, sym("theta")), 4);
  EXPECT_EQ(attreditor_changed(row), 0);
  EXPECT_EQ(enabled(s, "revert"), 0);
  // "theta" has a class default and a prototype value: set to default.
  EXPECT_EQ(enabled(s, "setdefault"), 1);
  EXPECT_EQ(run(s, "setdefault"), KERR_NONE);
  // The 3 differs from the starting 4 and the edited 9, so it can only have come from the default.
  EXPECT_EQ(object_attr_getlong(a, sym("theta")), 3);
}

TEST_F(Following, MakingAnObjectForARowKeepsTheInspectorOnTheBox) {
  t_inspectorcontroller *s = openSidebar();
  select(doc, {a});
  ASSERT_NE(pick(s, "alpha"), nullptr);
  EXPECT_EQ(enabled(s, "makeselectedattr"), 1);
  EXPECT_EQ(run(s, "makeselectedattr"), KERR_NONE);
  settle();
  EXPECT_EQ(inspected(s), (std::vector<t_object *>{a}));
  long n = 0;
  t_atom *sel = nullptr;
  // The view answers its selected boxes in a newly allocated array, which the test frees. The
  // command made another object, but the selection is still the one box.
  object_attr_getvalueof(doc, ps_selectedboxes, &n, &sel);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atom_getobj(sel), a);
  sysmem_freeptr(sel);
}

TEST_F(Following, CloseSidebarClosesTheWindowsDrawer) {
  t_inspectorcontroller *s = openSidebar();
  select(doc, {a});
  t_patcherview *v = zel::patcherview::asView(doc);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->frame, nullptr);
  // The drawer's state is waited for while events run, because it need not have changed when the
  // command returns.
  EXPECT_TRUE(ui::pumpUntil([&] { return v->frame->isDrawerOpen(); }));
  EXPECT_EQ(run(s, "closesidebar"), KERR_NONE);
  EXPECT_TRUE(ui::pumpUntil([&] { return !v->frame->isDrawerOpen(); }));
}

// Window > Inspector opens the sidebar and, chosen again, closes it; the
// sidebar's close button (the command sent with its item's id) closes it too.
TEST_F(Following, TheInspectorCommandAndTheCloseButtonCloseTheSidebar) {
  select(doc, {a});
  t_patcherview *v = zel::patcherview::asView(doc);
  ASSERT_NE(v, nullptr);
  t_atom id, result;
  // The id is passed along as a menu item would pass it. The same number goes with both commands,
  // so it cannot be what tells opening from closing.
  atom_setlong(&id, 7);
  auto command = [&](const char *name) {
    atom_setlong(&result, 0);
    object_method_typed(doc, sym(name), 1, &id, &result);
    drainMain();
  };
  // Sent three times, the command opens, closes and opens again. The third time shows that closing
  // left the sidebar able to open.
  command("dialog");
  ASSERT_NE(v->frame, nullptr);
  EXPECT_TRUE(ui::pumpUntil([&] { return v->frame->isDrawerOpen(); }));
  command("dialog");
  EXPECT_TRUE(ui::pumpUntil([&] { return !v->frame->isDrawerOpen(); })) << "chosen again, it stays open";
  command("dialog");
  EXPECT_TRUE(ui::pumpUntil([&] { return v->frame->isDrawerOpen(); })) << "and opens once more";
  command("closesidebar");
  EXPECT_TRUE(ui::pumpUntil([&] { return !v->frame->isDrawerOpen(); })) << "the close button left it open";
}

TEST_F(Following, FreeingTheSidebarsPatcherTakesItOutOfTheTable) {
  t_inspectorcontroller *s = openSidebar();
  select(doc, {a});
  // The window is kept in a variable because the table is searched by window, and the search must
  // work after the patcher is gone.
  t_object *holder = windowOf(doc);
  ASSERT_EQ(inspectorcontroller_forholder(holder), s);
  freeobject(s->patcher);
  drainMain();
  // The controller goes with its patcher, so "s" must not be used from here on.
  EXPECT_EQ(inspectorcontroller_forholder(holder), nullptr);
}

TEST(InspectorTitles, OnlyTheFirstPercentSIsFilled) {
  struct Case {
    const char *format, *name, *expected;
  };
  // The third case shows that other percent signs pass through unchanged, so the format does not
  // go through a printf-style function. In the last one the inserted name contains "%s" itself and
  // is not filled again.
  const Case cases[] = {
      {"%s inspector", "comment", "comment inspector"},
      {"inspecteur de %s", "comment", "inspecteur de comment"},
      {"%n %s %d %s", "x", "%n x %d %s"},
      {"no name here", "x", "no name here"},
      {"%s", "100%s", "100%s"},
  };
  for (const Case &k : cases) EXPECT_EQ(zi::controller::fillFormat(k.format, k.name), k.expected) << k.format;
  // A long name is cut at a character boundary.
  std::string longName;
  // 400 characters of two bytes make 800 bytes, well over the limit. The result must stay under
  // 512 bytes but above 500, so cutting much more than needed fails too.
  for (int i = 0; i < 400; ++i) longName += "\xc3\xa9";
  const std::string t = zi::controller::fillFormat("%s inspector", longName.c_str());
  EXPECT_LT(t.size(), 512u);
  EXPECT_GT(t.size(), 500u);
  // A cut through the middle of a two-byte character would leave invalid UTF-8 here.
  EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(t.c_str(), (int)t.size()));
}

TEST_F(Following, AReferencePageNameThatCouldLeaveTheFolderIsRefused) {
  t_inspectorcontroller *s = openSidebar();
  // The class name becomes part of a file name, and this one holds a step to the parent folder.
  // The row is a rectangle that other boxes have too, so the name alone is the cause of the
  // refusal.
  t_object *odd = freshBox(patcher, "insp/../ref");
  ASSERT_NE(odd, nullptr);
  select(doc, {odd});
  ASSERT_NE(pick(s, "patching_rect"), nullptr);
  // The command still reports success; the refusal is seen from the empty record.
  EXPECT_EQ(run(s, "attr_ref"), KERR_NONE);
  EXPECT_TRUE(said("showdoc").empty());
}

TEST_F(Following, ClosingTheStandaloneWindowAndOpeningItAgain) {
  t_inspectorcontroller *g = openStandalone();
  ASSERT_NE(g->patcherview, nullptr);
  object_attr_set_xywh(g->patcherview, sym("rect"), 250, 240, 540, 420);
  settle();
  t_object *window = windowOf(g->patcherview);
  ASSERT_NE(window, nullptr);
  jwind_close(window);
  drainMain();
  // The controller outlives its window. Only its view pointer is cleared, and the window's size
  // was stored on closing, with the width at index 2.
  EXPECT_EQ(g->patcherview, nullptr);
  EXPECT_EQ(zi::controller::settings().rect[2], 540);
  // Selection changes while it is closed do no harm.
  inspectorcontroller_activewindow(g, windowOf(doc));
  select(doc, {a});
  g = openStandalone();
  ASSERT_NE(g->patcherview, nullptr);
  t_rect r{0, 0, 0, 0};
  patcherview_get_rect(g->patcherview, &r);
  EXPECT_EQ(r.width, 540);
  EXPECT_EQ(r.height, 420);
  EXPECT_EQ(inspected(g), (std::vector<t_object *>{a}));
}

// ---- preferences and lifetimes

TEST_F(Following, TheStandaloneWindowOpensAtTheSavedRectangleOrTheDefault) {
  auto &settings = zi::controller::settings();
  t_inspectorcontroller *g = openStandalone();
  ASSERT_NE(g->patcherview, nullptr);
  t_rect r{0, 0, 0, 0};
  patcherview_get_rect(g->patcherview, &r);
  // Nothing has been saved yet, so the window takes the default of 500 by 400.
  EXPECT_EQ(r.width, 500);
  EXPECT_EQ(r.height, 400);
  // Closing keeps the place; the next window opens there.
  object_attr_set_xywh(g->patcherview, sym("rect"), 240, 260, 520, 430);
  settle();
  // Here the patcher is freed directly instead of closing the window. The place must be stored on
  // this way out as well.
  freeobject(g->patcher);
  drainMain();
  EXPECT_EQ(g->patcher, nullptr);
  EXPECT_EQ(settings.rect[2], 520);
  EXPECT_EQ(settings.rect[3], 430);
  g = openStandalone();
  patcherview_get_rect(g->patcherview, &r);
  EXPECT_EQ(r.width, 520);
  EXPECT_EQ(r.height, 430);
}

TEST_F(Following, PreferencesReadAndWriteTheSettings) {
  auto &settings = zi::controller::settings();
  // Numbers are sent as floats even for settings that are whole numbers, so the setter has to
  // convert them.
  auto write = [](const char *key, std::vector<double> values) {
    std::vector<t_atom> atoms(values.size());
    for (size_t i = 0; i < values.size(); ++i) atom_setfloat(&atoms[i], values[i]);
    return zi::controller::preferenceSet(key, (long)atoms.size(), atoms.data());
  };
  // Copies the values out and frees the array it was given. A failed read gives an empty list,
  // which differs from any value written here.
  auto read = [](const char *key) {
    long n = 0;
    t_atom *a = nullptr;
    std::vector<double> out;
    if (zi::controller::preferenceGet(key, &n, &a) == KERR_NONE && a)
      for (long i = 0; i < n; ++i) out.push_back(atom_getfloat(a + i));
    if (a) sysmem_freeptr(a);
    return out;
  };
  EXPECT_EQ(write("inspectorwindow_rect", {210, 220, 530, 440}), KERR_NONE);
  EXPECT_EQ(read("inspectorwindow_rect"), (std::vector<double>{210, 220, 530, 440}));
  EXPECT_EQ(settings.rect[2], 530);
  struct Case {
    const char *key;
    std::vector<double> value;
    bool taken;
  };
  const Case cases[] = {
      {"inspectorwindow_rect", {5, 5, 5, 5}, false},
      {"inspectorwindow_rect", {1, 2, 3}, false},
      {"inspector_tab", {3}, true},
      {"inspector_tab", {9}, false},
      {"inspector_showattrs", {1}, true},
      {"inspector_showcolumnheader", {1}, true},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.key);
    // The value before the write is kept, since a refused write must leave it in place: tab 9 is
    // refused and the 3 written just before it stays.
    const std::vector<double> before = read(k.key);
    EXPECT_EQ(write(k.key, k.value) == KERR_NONE, k.taken);
    EXPECT_EQ(read(k.key), k.taken ? k.value : before);
  }
  EXPECT_EQ(settings.lasttab, 3);
  EXPECT_EQ(settings.showattrs, 1);
  EXPECT_EQ(settings.showheader, 1);
  // The stand-alone window opens at the saved place.
  t_inspectorcontroller *g = openStandalone();
  t_rect r{0, 0, 0, 0};
  patcherview_get_rect(g->patcherview, &r);
  // The refused rectangles came after the good one, so 530 by 440 also shows that they left no
  // trace in the window's place.
  EXPECT_EQ(r.width, 530);
  EXPECT_EQ(r.height, 440);
}

TEST_F(Following, FreeingTheFollowedViewFreesTheSidebarControllerAndEmptiesTheGlobal) {
  t_inspectorcontroller *g = openStandalone();
  activate(doc);
  t_inspectorcontroller *s = openSidebar();
  ASSERT_NE(s, nullptr);
  // Taken before the view is closed, because the window cannot be asked for afterwards.
  t_object *holder = windowOf(doc);
  select(doc, {a});
  EXPECT_EQ(inspected(g), (std::vector<t_object *>{a}));
  closeView(doc);
  // The view is gone after closing, so the fixture's pointer is cleared and no longer used.
  doc = nullptr;
  drainMain();
  EXPECT_EQ(inspectorcontroller_forholder(holder), nullptr);
  // The two controllers end differently: the sidebar's is freed with its view, while the global
  // one stays, with no view and nothing inspected. "s" must not be touched after this point.
  EXPECT_EQ(g->view, nullptr);
  EXPECT_EQ(inspected(g), (std::vector<t_object *>{}));
}

// ---- the patcher view's messages

TEST_F(Following, TheViewsInspectorMessageShowsTheBoxInTheSidebar) {
  t_atom box;
  atom_setobj(&box, a);
  t_atom result;
  atom_setlong(&result, 0);
  // The box is passed as an argument and nothing is selected beforehand, so what the sidebar shows
  // comes from the message.
  object_method_typed(doc, sym("inspector"), 1, &box, &result);
  drainMain();
  t_inspectorcontroller *s = sidebarOf(doc);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(inspected(s), (std::vector<t_object *>{a}));
  ASSERT_NE(s->patcherview, nullptr);
  EXPECT_TRUE(patcherview_get_visible(s->patcherview));
  juce::Component *drawn = nullptr;
  object_method(s->patcherview, sym("getcomponent"), &drawn);
  ASSERT_NE(drawn, nullptr);
  EXPECT_TRUE(ui::pumpUntil([&] { return drawn->isShowing(); }));
  // Sharing the top-level component with the canvas proves that the sidebar is drawn inside the
  // document window and not in a window of its own.
  EXPECT_EQ(drawn->getTopLevelComponent(), zel::patcherview::canvasOf(doc)->getTopLevelComponent());
  // The "dialog" command of a window view opens the same sidebar.
  EXPECT_EQ(object_commandenabled(doc, sym("dialog")), 1);
  ui::saveSnapshotIfAsked(*drawn->getTopLevelComponent(), "inspector_sidebar");
}

// A patcher without a window: inspecting one of its objects opens it and
// shows the object's box in the new window's sidebar.
TEST_F(ControllerTest, InspectingAnObjectOfAClosedPatcherOpensItsWindow) {
  t_object *box = newobject_sprintf(patcher, "@zelclass insptest @patching_rect 40 40 100 30");
  ASSERT_NE(box, nullptr);
  // This test uses the plain fixture because the other one opens a document window during set-up,
  // and here the patcher must start without a view.
  ASSERT_EQ(jpatcher_get_firstview(patcher), nullptr);
  // The call takes the object inside the box, while the inspector lists the box itself, as checked
  // below.
  t_object *held = jbox_get_object(box);
  object_inspect(1, &held);
  drainMain();
  t_object *view = jpatcher_get_firstview(patcher);
  ASSERT_NE(view, nullptr);
  shown.push_back(view);
  t_inspectorcontroller *s = sidebarOf(view);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(inspected(s), (std::vector<t_object *>{box}));
  ASSERT_NE(s->patcherview, nullptr);
  EXPECT_TRUE(patcherview_get_visible(s->patcherview));
}

TEST_F(Following, TheDialogCommandOpensTheSidebarOfADocumentWindow) {
  select(doc, {a});
  ASSERT_EQ(object_commandenabled(doc, sym("dialog")), 1);
  t_atom result;
  atom_setlong(&result, 0);
  object_method_typed(doc, sym("dialog"), 0, nullptr, &result);
  drainMain();
  t_inspectorcontroller *s = sidebarOf(doc);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(inspected(s), (std::vector<t_object *>{a}));
  ASSERT_NE(s->patcherview, nullptr);
  EXPECT_TRUE(patcherview_get_visible(s->patcherview));
  // The document's command must leave the stand-alone window closed. This is checked before the
  // same command goes to the sidebar's own view, which does open it.
  EXPECT_EQ(global()->patcherview, nullptr);
  // From an inspector's own view it opens the stand-alone window.
  object_method_typed(s->patcherview, sym("dialog"), 0, nullptr, &result);
  drainMain();
  EXPECT_NE(global()->patcherview, nullptr);
}

// What a person sees: the stand-alone window with its rows, and the
// sidebar with its tab bar over the document. ZEL_UI_HOLD_MS keeps both up
// for a look at the screen.
TEST_F(Following, BothWindowsShowTabsAndRows) {
  t_inspectorcontroller *s = openSidebar();
  select(doc, {a});
  t_inspectorcontroller *g = openStandalone();
  // The stand-alone controller is told by hand which window is active, so the test does not depend
  // on the desktop giving the document the focus.
  inspectorcontroller_activewindow(g, windowOf(doc));
  ASSERT_NE(g->inspector, nullptr);
  ASSERT_NE(s->inspector, nullptr);
  // The All view is chosen on the stand-alone window so that it has enough rows, whatever tab was
  // remembered.
  object_method(g->tab, ps_int, (void *)(t_ptr_int)3);
  settle();
  for (t_inspectorcontroller *x : {g, s}) {
    juce::Component *top = nullptr;
    object_method(x->patcherview, sym("getcomponent"), &top);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(ui::pumpUntil([&] { return top->isShowing(); }));
    EXPECT_GT(jdataview_getnumrows(jinspector_getdataview(x->inspector)), 3);
  }
  juce::Component *standalone = nullptr;
  object_method(g->patcherview, sym("getcomponent"), &standalone);
  ui::saveSnapshotIfAsked(*standalone->getTopLevelComponent(), "inspector_standalone");
  juce::Component *canvas = zel::patcherview::canvasOf(doc);
  ui::saveSnapshotIfAsked(*canvas->getTopLevelComponent(), "inspector_sidebar_window");
  // Without the variable the test ends at once. Its value is read as milliseconds, and events keep
  // running meanwhile, so the windows stay usable.
  if (const char *ms = std::getenv("ZEL_UI_HOLD_MS")) ui::pump(std::atoi(ms));
}

}  // namespace
}  // namespace zel::test::inspector
