// The file browser panel beside a patcher window: opening and closing,
// layout, queries and tabs, rows, details, drags and the view switch.
#include <gtest/gtest.h>

#include "browser/views/patcherbrowser.h"
#include "browser/views/views_neighbours_internal.h"
#include "browser/views/viewhooks_testing.h"
#include "objects/message/message_internal.h"
#include "patcherframe/PatcherFrameClickScreenComponent.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherframe/PatcherToolbarComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/browser/views/panel_fixture.h"
#include "tests/support/ui_support.h"
#include "zel/host/method.h"
#include "zel/jmenu.h"
#include "zel/jpatcher.h"

namespace zel::test::views {
namespace {

using zel::views::patcherbrowser_count;
using zel::views::patcherbrowser_forview;

// The view is not checked for null, so pass one that is still open.
PatcherFrameComponent *frameOf(t_object *pv) { return zel::patcherview::asView(pv)->frame; }

// Reads the attribute from the object inside the box. A null box and an unset attribute both give
// an empty string, so a check for empty text does not prove that the box exists.
std::string text(t_object *box, const char *attr = "text") {
  t_symbol *s = box ? object_attr_getsym(jbox_get_object(box), gensym(attr)) : nullptr;
  return s ? s->s_name : "";
}

// Gives the first selected index, or -1 when nothing is selected. Passing a zero count and a null
// pointer makes the call allocate the atoms, which is why they are freed here.
long selectedOf(t_object *box) {
  long n = 0;
  t_atom *a = nullptr;
  long v = -1;
  if (object_attr_getvalueof(jbox_get_object(box), gensym("selected"), &n, &a) == KERR_NONE && n > 0)
    v = (long)atom_getlong(a);
  if (a) sysmem_freeptr(a);
  return v;
}

// Lists the boxes in the patcher's own order. The drag test compares the sizes before and after an
// insertion and takes the last entry as the new box.
std::vector<t_object *> boxesOf(t_object *p) {
  std::vector<t_object *> out;
  for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) out.push_back(b);
  return out;
}

bool same(const t_jrgba &a, const t_jrgba &b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// Sends the notification alone and leaves the field's own text as it was. The query follows after
// a wait, so call letResultsArrive before looking at the owner's log.
void type(t_patcherbrowser *p, const char *t) {
  // What the search field tells on every change the user makes.
  object_notify(jbox_get_object(p->searchfield), gensym("searchtext"), gensym(t));
}

// The command is a method of the host view with the same name as the category. Sending it once
// opens the panel and sending it again closes it, with the menu tick following both times.
TEST_F(PanelTest, TheCommandOpensOnePanelPerViewTicksItsItemAndClosesItAgain) {
  hostWindow();
  EXPECT_NE(zgetfn(host, gensym("browser_images")), nullptr);
  t_atom rv;
  object_method_typed(host, gensym("browser_images"), 0, nullptr, &rv);
  EXPECT_EQ(patcherbrowser_count(), 1);
  settle();
  t_patcherbrowser *p = patcherbrowser_forview(host);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(patcherbrowser_count(), 1);
  long state = -1;
  // The tick is checked only where the command has a state to report; otherwise the rest of the
  // test still counts.
  if (jmenu_command_getstate(gensym("browser_images"), &state) == KERR_NONE) EXPECT_EQ(state, 1);
  // A different category is asked for here, so the null shows that the limit is per view and not
  // per category.
  EXPECT_EQ(zel::views::patcherbrowser_open(host, gensym("browser_test")), nullptr) << "one panel per view";
  juce::Component *panel = panelView(p);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isShowing());
  EXPECT_EQ(panel->getParentComponent(), frameOf(host));
  object_method_typed(host, gensym("browser_images"), 0, nullptr, &rv);
  settle();
  EXPECT_EQ(patcherbrowser_forview(host), nullptr);
  EXPECT_EQ(patcherbrowser_count(), 0);
  if (jmenu_command_getstate(gensym("browser_images"), &state) == KERR_NONE) EXPECT_EQ(state, 0);
}

// The first click comes with menuopen set and must leave the panel alone; the same click with the
// flag cleared must free it. Anything the panel owned in the frame has to go too.
TEST_F(PanelTest, AClickOutsideFreesThePanelUnlessItsSubmenuIsOpen) {
  t_patcherbrowser *p = open("browser_test");
  ASSERT_NE(p, nullptr);
  PatcherFrameClickScreenComponent *screen = frameOf(host)->getClickScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->getOwner(), &p->ob);
  p->menuopen = 1;
  ui::click(*screen, {screen->getWidth() - 20, screen->getHeight() - 20});
  settle();
  ASSERT_EQ(patcherbrowser_forview(host), p) << "the sub-menu keeps it open";
  p->menuopen = 0;
  PatcherToolbarComponent *left = frameOf(host)->getLeftToolbar();
  // Taken while the panel is open, so the check at the end can expect exactly one hold less.
  const int held = left ? left->getHoldCount() : 0;
  ui::click(*screen, {screen->getWidth() - 20, screen->getHeight() - 20});
  // The panel still counts here, since freeing it inside the handler would destroy the click
  // screen that is still handling the click. The settle below runs the deferred free.
  EXPECT_EQ(patcherbrowser_count(), 1) << "freed after the click's handler, not in it";
  settle();
  EXPECT_EQ(patcherbrowser_count(), 0);
  EXPECT_EQ(frameOf(host)->getClickScreen(), nullptr) << "the click screen goes with it";
  if (left) EXPECT_EQ(left->getHoldCount(), held - 1) << "the left toolbar's hold count is lowered";
}

TEST_F(PanelTest, ShrinkSetsTheWidthToOneOnceAndTheNextMouseUpFreesIt) {
  t_patcherbrowser *p = open("browser_test");
  ASSERT_NE(p, nullptr);
  zel::views::patcherbrowser_hideslideouts(host, 1);
  EXPECT_EQ(panelView(p)->getWidth(), 1);
  EXPECT_EQ(p->shrunk, 1);
  // Turning the click screen off and on again would bring it back for a normal panel. A shrunk one
  // must refuse, because it is just waiting for the mouse up that frees it.
  object_method(&p->ob, gensym("enableclickscreen"), (void *)0);
  object_method(&p->ob, gensym("enableclickscreen"), (void *)1);
  EXPECT_EQ(frameOf(host)->getClickScreen(), nullptr) << "a shrunk panel takes no click screen";
  object_method(&p->ob, gensym("mouseup"));
  settle();
  EXPECT_EQ(patcherbrowser_count(), 0);
}

TEST_F(PanelTest, TheHostViewsFreeFreesThePanelAfterTheNotification) {
  t_patcherbrowser *p = open("browser_test");
  ASSERT_NE(p, nullptr);
  closeView(host);
  // The view is gone, and open would reuse the old pointer if host still held it.
  host = nullptr;
  // Checked before settle, so the panel must already be gone when closing the view returns, unlike
  // after a click outside.
  EXPECT_EQ(patcherbrowser_count(), 0);
  settle();
  EXPECT_EQ(ownerLogged("close"), 1) << "the owner heard close once";
}

TEST_F(PanelTest, FreeingTheOwnPatcherClosesTheQueryAndTheOwnerAndUnticksTheCommand) {
  t_patcherbrowser *p = open("browser_images");
  ASSERT_NE(p, nullptr);
  // Counted before the patcher is freed, so an equal count at the end shows that the text sent
  // afterwards started no query.
  const long queries = ownerLogged("query");
  freeobject(p->patcher);
  type(p, "late");  // ignored: the panel is on its way out
  letResultsArrive();
  EXPECT_EQ(ownerLogged("close"), 1);
  EXPECT_EQ(ownerLogged("query"), queries) << "no query after closequery";
  EXPECT_EQ(patcherbrowser_count(), 0);
  long state = -1;
  if (jmenu_command_getstate(gensym("browser_images"), &state) == KERR_NONE) EXPECT_EQ(state, 0);
}

TEST_F(PanelTest, AChangeOfTheActiveWindowFreesThePanel) {
  // A stand-in of the application object with its "activewindow".
  struct App {
    // The header comes first so that the struct can be handled as a t_object.
    t_object ob;
    t_object *activewindow;
  };
  t_class *c = class_new("paneltest_app", nullptr, nullptr, sizeof(App), nullptr, 0);
  class_addattr(c, attr_offset_new("activewindow", gensym("object"), 0, nullptr, nullptr, offsetof(App, activewindow)));
  class_register(gensym("nobox"), c);
  auto *app = static_cast<App *>(object_alloc(c));
  object_register(gensym("nobox"), symbol_unique(), app);
  // The application object is looked up through this symbol, so it must be in place before the
  // panel opens or the panel has nothing to listen to.
  gensym("zel")->s_thing = &app->ob;
  t_patcherbrowser *p = open("browser_test");
  ASSERT_NE(p, nullptr);
  // The value itself doesn't matter; setting the attribute is the change that the panel hears.
  object_attr_setobj(app, gensym("activewindow"), &app->ob);
  settle();
  EXPECT_EQ(patcherbrowser_count(), 0);
  // The symbol is cleared before the object is freed, so that later tests don't find a dead
  // application object.
  gensym("zel")->s_thing = nullptr;
  object_unregister(app);
  freeobject(&app->ob);
}

// The top is 31 for a plain owner. A view switch adds 24 and an option area 28, so 31 + 24 = 55,
// 31 + 28 = 59, and both together give 83.
struct LayoutCase {
  const char *category;
  long detailsheight;
  double top;  // T
  bool viewSwitch;
};

class PanelLayout : public PanelTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(PanelLayout, PartsSitWhereTheOwnerAndTheSizeSay) {
  const LayoutCase k = GetParam();
  // This has to come before open, because the owner copies the height when the panel makes it.
  g_owner.detailsheight = k.detailsheight;
  t_patcherbrowser *p = open(k.category);
  ASSERT_NE(p, nullptr);
  const double W = panelView(p)->getWidth(), H = panelView(p)->getHeight(), D = (double)k.detailsheight;
  // M is the height left for the two lists. With details of 40 and a top of 31 it is H - 50 - 31;
  // without details the gap of 10 goes as well and it is H - 31.
  const double M = H - (D != 0 ? D + 10 : 0) - k.top;
  // A failed ASSERT in a lambda leaves the lambda and not the test, so the remaining parts are
  // still checked and one run reports all misplaced ones.
  auto expectRect = [&](t_object *b, double x, double y, double w, double h, const char *what) {
    ASSERT_NE(b, nullptr) << what;
    const t_rect r = rectOf(b);
    EXPECT_DOUBLE_EQ(r.x, x) << what;
    EXPECT_DOUBLE_EQ(r.y, y) << what;
    EXPECT_DOUBLE_EQ(r.width, w) << what;
    EXPECT_DOUBLE_EQ(r.height, h) << what;
  };
  expectRect(p->label, 5, 3, 70, 20, "label");
  // Starting at 94 with a width of W - 97, the field ends at W - 3. In the same way the filter
  // list ends at 5 + 115 = 120, just where the results begin.
  expectRect(p->searchfield, 94, 3, W - 97, 22, "search field");
  expectRect(p->filterlist, 5, k.top, 115, M, "filter list");
  expectRect(p->resultsbox, 120, k.top, W - 120, M, "results");
  if (D != 0) {
    expectRect(p->details, 5, H - D, W - 10, D, "details");
    expectRect(p->separator, 5, H - D - 1, W - 10, 1, "separator");
  } else {
    // Without details the two boxes still exist and are parked outside the view, so code that uses
    // them finds no null pointer.
    expectRect(p->details, -100, -100, 10, 10, "details out of sight");
    expectRect(p->separator, -100, -100, 1, 1, "separator out of sight");
  }
  EXPECT_EQ(p->hasviewswitch != 0, k.viewSwitch);
  if (k.viewSwitch) {
    // Each side is 120 wide: the labels end at 22 + 98 = 120 and 142 + 98 = 240, the right edges
    // of their click areas. The areas cover icon and label, so a click on either chooses the side.
    expectRect(p->switchlabels[0], 22, 31, 98, 24, "grid label");
    expectRect(p->switchlabels[1], 142, 31, 98, 24, "list label");
    expectRect(p->switchicons[0], 7, 36, 12, 12, "grid icon");
    expectRect(p->switchicons[1], 127, 36, 12, 12, "list icon");
    expectRect(p->switchareas[0], 0, 31, 120, 24, "grid area");
    expectRect(p->switchareas[1], 120, 31, 120, 24, "list area");
    EXPECT_EQ(text(p->switchlabels[0]), "View by Preview");
    EXPECT_EQ(text(p->switchlabels[1]), "View by Name");
  }
  // Comparing the two counts demands that every logged call had the expected top: 30 without the
  // view switch and 30 + 24 = 54 with it. One call at another height makes them differ.
  if (std::string(k.category).find("option") != std::string::npos ||
      std::string(k.category).find("both") != std::string::npos)
    EXPECT_EQ(ownerLogged(k.viewSwitch ? "option_layout 54" : "option_layout 30"), ownerLogged("option_layout"));
  EXPECT_EQ(text(p->label), "Tests");
  snapshot(host, (std::string("panel_layout_") + k.category).c_str());
}

// The last case repeats the plain owner with a height of 0, which takes the branch where details
// and separator are out of sight.
INSTANTIATE_TEST_SUITE_P(Owners, PanelLayout,
                         ::testing::Values(LayoutCase{"browser_test", 40, 31, false},
                                           LayoutCase{"browser_test_switch", 40, 55, true},
                                           LayoutCase{"browser_test_option", 40, 59, false},
                                           LayoutCase{"browser_test_both", 40, 83, true},
                                           LayoutCase{"browser_test", 0, 31, false}));

TEST_F(PanelTest, AQueryCarriesTextCategoryNameSpaceAndTheTabsExtraAndTheResultsFillTheList) {
  t_patcherbrowser *p = open("browser_test");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(g_owner.lastExtra, "category=All ") << "the first tab's options";
  ResultsComponent *list = resultsList(p);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->list().getModel()->getNumRows(), 4);
  type(p, "be");
  letResultsArrive();
  // The log is in call order, so its last line is the newest request, and here that must be the
  // query for the typed text.
  EXPECT_EQ(g_owner.log.back().rfind("query be", 0), 0u) << g_owner.log.back();
  EXPECT_EQ(p->classnamespace, gensym("box"));
  // The fixture's owner does not search by text, so the drop from four rows to one comes from this
  // line. The query that follows proves that the list reads the owner again.
  g_owner.rows = {"one.wav"};
  type(p, "one");
  letResultsArrive();
  EXPECT_EQ(list->list().getModel()->getNumRows(), 1) << "the results refresh the list";
}

// Index 0 of the switch parts is the grid side and index 1 the list side. The panel opens as a
// list with the plan's three tabs beside it, and choosing the grid removes the filter list
// altogether.
TEST_F(PanelTest, ListViewHasAFilterListAndTheGridSpansTheWidthWithout) {
  t_patcherbrowser *p = open("browser_test_switch");
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->filterlist, nullptr);
  ASSERT_NE(filterList(p), nullptr);
  EXPECT_EQ(filterList(p)->list().getModel()->getNumRows(), 3);
  t_object *gridArea = jbox_get_object(p->switchareas[0]);
  // The panel tells which side was clicked by the object passed along, so this has the effect of a
  // click on the grid area.
  object_method(&p->ob, gensym("clickscreen_mousedown"), gridArea);
  letResultsArrive();
  EXPECT_EQ(p->filterlist, nullptr);
  ASSERT_NE(p->resultsbox, nullptr);
  EXPECT_EQ(object_classname(jbox_get_object(p->resultsbox)), gensym("photogrid"));
  const t_rect r = rectOf(p->resultsbox);
  EXPECT_DOUBLE_EQ(r.x, 0);
  EXPECT_DOUBLE_EQ(r.width, panelView(p)->getWidth());
  EXPECT_EQ(ownerLogged("results_customize photogrid"), 1);
  // The grid can fill later than the results arrive, so this waits up to two seconds for its four
  // items. The component is fetched anew on each pass because it may not be there yet.
  ui::pumpUntil([&] { return grid(p) && grid(p)->content().items.size() == 4; }, 2000);
  ASSERT_NE(grid(p), nullptr);
  EXPECT_EQ(grid(p)->content().items.size(), 4u) << "the grid shows the results";
  t_jrgba shown{0, 0, 0, 0}, want{0, 0, 0, 0}, off;
  long n = 4;
  // The count of 4 and the pointer offer this array as the target, so the colour lands in c and
  // nothing has to be freed, unlike in selectedOf.
  t_atom c[4], *pc = c;
  object_attr_getvalueof(jbox_get_object(p->switchlabels[0]), gensym("textcolor"), &n, &pc);
  atoms_to_jrgba(n, pc, &shown);
  jcolor_getcolor(gensym("toolbar_active_unique"), &want, &off);
  EXPECT_TRUE(same(shown, want)) << "the chosen side's label takes the active colour";
  snapshot(host, "panel_grid");
}

TEST_F(PanelTest, TypingSavesTheTabAndReopeningRestoresTabSubcategoryAndText) {
  t_patcherbrowser *p = open("browser_test");
  ASSERT_NE(p, nullptr);
  object_method(&p->ob, gensym("filtertab_itemselected"), (void *)1);  // no pending: subcategory 0
  // The pending value is taken up by the next tab selection. Choosing tab 1 with it set to 1 gives
  // Loops with Bass, the second of the two subcategories.
  p->pendingsubcategory = 1;
  object_method(&p->ob, gensym("filtertab_itemselected"), (void *)1);
  type(p, "kick");
  letResultsArrive();
  EXPECT_EQ(g_owner.lastExtra, "category=Loops subcategory=Bass ");
  object_method_typed(host, gensym("browser_test"), 0, nullptr, nullptr);
  freeobject(&p->ob);
  settle();
  // Emptied before reopening, so the last line checked at the end must come from the new panel and
  // not from the one just freed.
  g_owner.log.clear();
  p = open("browser_test");
  ASSERT_NE(p, nullptr);
  // Both the panel's own copy and the visible field must come back. With only one restored, the
  // query and what the user sees would disagree.
  EXPECT_EQ(p->searchtext, gensym("kick"));
  EXPECT_EQ(text(p->searchfield), "kick");
  EXPECT_EQ(p->subcategory, 1);
  EXPECT_EQ(selectedOf(p->filterlist), 1);
  EXPECT_EQ(g_owner.lastExtra, "category=Loops subcategory=Bass ");
  EXPECT_EQ(g_owner.log.back(), "query kick");
}

// A saved tab and its saved subcategory are checked separately on reopening. Tab 1 still exists
// and stays selected, while subcategory 1 no longer does and falls back to 0.
TEST_F(PanelTest, ASavedSubcategoryThatIsGoneRestoresSubcategoryZero) {
  t_patcherbrowser *p = open("browser_test");
  ASSERT_NE(p, nullptr);
  p->pendingsubcategory = 1;
  object_method(&p->ob, gensym("filtertab_itemselected"), (void *)1);
  freeobject(&p->ob);
  settle();
  // Changed between the two panels, since the owner is asked for its tabs again when the second
  // one opens.
  g_owner.tabsHaveSubs = false;
  p = open("browser_test");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(selectedOf(p->filterlist), 1);
  EXPECT_EQ(p->subcategory, 0);
  EXPECT_EQ(g_owner.lastExtra, "category=Loops ");
}

TEST_F(PanelTest, ATabsSubmenuListsItsSubcategoriesAndTheChoiceSelectsOne) {
  t_patcherbrowser *p = open("browser_test");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> items;
  bool openDuring = false;
  // The hook takes the place of the real popup, which would wait for a user. It records the items
  // and the panel's menuopen flag while the menu counts as open, then returns the chosen item's
  // id.
  zel::views::setMenuHook([&](const juce::PopupMenu &menu, juce::Point<int>) {
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
      items.push_back(std::to_string(it.getItem().itemID) + " " + it.getItem().text.toStdString());
    openDuring = p->menuopen != 0;
    // Menu ids start at 1, so id 2 is Bass and becomes subcategory 1.
    return 2;
  });
  long n = -1;
  object_method(&p->ob, gensym("filtertab_itemsubmenucount"), (void *)1, &n);
  EXPECT_EQ(n, 2);
  double rect[4] = {10, 20, 115, 22};
  object_method(&p->ob, gensym("filtertab_itemsubmenupopup"), (void *)1, rect);
  EXPECT_EQ(items, (std::vector<std::string>{"1 Drums", "2 Bass"}));
  // Together these two checks show that the flag is set just for the time of the menu. It is what
  // keeps an outside click from freeing the panel, so leaving it set would keep the panel open.
  EXPECT_TRUE(openDuring);
  EXPECT_EQ(p->menuopen, 0);
  EXPECT_EQ(p->subcategory, 1);
  EXPECT_EQ(selectedOf(p->filterlist), 1);
  letResultsArrive();
  EXPECT_EQ(g_owner.lastExtra, "category=Loops subcategory=Bass ");
  char *label = nullptr;
  char mustfree = 0;
  // The chosen tab's label takes the subcategory's name after its own, "Loops Bass", while tab 2
  // below stays plain "Hits". The text is allocated for the caller, hence the frees.
  object_method(&p->ob, gensym("filtertab_getitem"), (void *)1, (void *)1, &label, nullptr, nullptr, &mustfree);
  ASSERT_NE(label, nullptr);
  EXPECT_STREQ(label, "Loops Bass");
  EXPECT_EQ(mustfree, 1);
  sysmem_freeptr(label);
  object_method(&p->ob, gensym("filtertab_getitem"), (void *)2, (void *)0, &label, nullptr, nullptr, &mustfree);
  EXPECT_STREQ(label, "Hits");
  sysmem_freeptr(label);
}

TEST_F(PanelTest, UpdatingTheTabsKeepsTheIndexWhileItExistsElseTakesZero) {
  t_patcherbrowser *p = open("browser_test");
  ASSERT_NE(p, nullptr);
  object_attr_setlong(jbox_get_object(p->filterlist), gensym("selected"), 2);
  settle();
  // With four tabs index 2 is still valid and is kept. With two tabs the indexes end at 1, so the
  // selection goes back to 0.
  g_owner.tabs = 4;
  object_method(&p->ob, gensym("updatefiltertabs"));
  EXPECT_EQ(selectedOf(p->filterlist), 2);
  g_owner.tabs = 2;
  object_method(&p->ob, gensym("updatefiltertabs"));
  EXPECT_EQ(selectedOf(p->filterlist), 0);
  EXPECT_EQ(filterList(p)->list().getModel()->getNumRows(), 2);
}

TEST_F(PanelTest, OpenqueryHandsTheEncodedSearchToTheUnifiedBrowser) {
  // Static because the constructor below must be a plain function pointer and so can't capture a
  // local. The class also stays registered after the test, so the list it writes to has to last as
  // long.
  static std::vector<std::string> made;
  made.clear();
  if (!class_findbyname(gensym("nobox"), gensym("unibrowser"))) {
    // Records its symbol arguments, each followed by "|", and returns null, so no browser object
    // is made.
    t_class *c = class_new("unibrowser", zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                             std::string line;
                             for (long i = 0; i < argc; ++i) line += std::string(atom_getsym(argv + i)->s_name) + "|";
                             made.push_back(line);
                             return nullptr;
                           }),
                           nullptr, sizeof(t_object), nullptr, atomtype_gimme, 0);
    class_register(gensym("nobox"), c);
  }
  t_patcherbrowser *p = open("browser_test");
  ASSERT_NE(p, nullptr);
  type(p, "a b");
  object_notify(jbox_get_object(p->searchfield), gensym("openquery"), nullptr);
  EXPECT_TRUE(made.empty()) << "deferred";
  settle();
  ASSERT_EQ(made.size(), 1u);
  // The owner's omnistring "kind:test" and the typed "a b" are joined with a space and then
  // encoded: the colon becomes %3A and each space %20. The second argument is "file".
  EXPECT_EQ(made[0], "#browse/kind%3Atest%20a%20b|file|");
}

TEST_F(PanelTest, RowsTakeTheThemeColoursAndTheDetailsOfTheRowUnderThePointer) {
  t_patcherbrowser *p = open("browser_test");
  ASSERT_NE(p, nullptr);
  t_jrgba want[4], bg, sel, txt;
  const char *ids[] = {"patcherbrowser_results_lightrowbg", "patcherbrowser_results_darkrowbg",
                       "patcherbrowser_results_selected", "patcherbrowser_results_textcolor"};
  for (int i = 0; i < 4; ++i) {
    t_jrgba off;
    jcolor_getcolor(gensym(ids[i]), &want[i], &off);
  }
  // Row 0 takes the light background and row 1 the dark one, so the row number picks the matching
  // entry of want directly.
  for (long row : {0L, 1L}) {
    object_method(&p->ob, gensym("results_itemcolors"), (void *)row, (void *)1, &bg, &sel, &txt);
    EXPECT_TRUE(same(bg, want[row])) << row;
    EXPECT_TRUE(same(sel, want[2]));
    EXPECT_TRUE(same(txt, want[3]));
  }
  object_method(&p->ob, gensym("results_itemcolors"), (void *)2, (void *)0, &bg, &sel, &txt);
  // A row that isn't selected gets a fully transparent selection colour, so nothing is drawn over
  // its background.
  EXPECT_EQ(sel.alpha, 0);
  ResultsComponent *list = resultsList(p);
  ASSERT_NE(list, nullptr);
  const juce::Rectangle<int> row1 = list->list().getRowPosition(1, true);
  ui::mouseMove(list->list(), row1.getCentre());
  settle();
  // One request for one hover: asking again while the pointer stays on the same row would raise
  // this count.
  EXPECT_EQ(ownerLogged("makedetails beta.wav"), 1);
  EXPECT_NE(text(p->details).find("beta.wav"), std::string::npos) << text(p->details);
  snapshot(host, "panel_list");
  // An index of -1 means that no row is under the pointer, and the details must empty rather than
  // keep the last row's text.
  object_method(&p->ob, gensym("results_itemselected"), (void *)-1);
  EXPECT_EQ(text(p->details), "");
}

TEST_F(PanelTest, ARowWithoutKindIsNeitherDraggedNorInsertedAndOthersCarryTheirDragger) {
  zel::message::messagebox_initclass();  // the box a file's drop makes
  t_patcherbrowser *p = open("browser_test");
  ASSERT_NE(p, nullptr);
  // The host starts locked, and a locked view takes no drops, so it is unlocked for the insertions
  // and locked again for the last check.
  object_attr_setlong(host, gensym("locked"), 0);
  t_object *d = nullptr;
  object_method(&p->ob, gensym("results_getdrag"), (void *)2, &d);
  EXPECT_EQ(d, nullptr) << "nokind.wav";
  // The size before the attempts serves all later checks: the row without a kind must leave it
  // unchanged, and the double click on row 0 must raise it by one.
  const size_t before = boxesOf(patcher).size();
  object_method(&p->ob, gensym("results_itemdblclick"), (void *)2);
  EXPECT_EQ(boxesOf(patcher).size(), before);
  object_method(&p->ob, gensym("results_getdrag"), (void *)1, &d);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(object_attr_getsym(d, gensym("dragrole")), gensym("file"));
  t_symbol *dragname = nullptr;
  // The name comes from the owner's getname, which puts "drag:" before the file name. That shows
  // the dragger asks the owner instead of using the row's text.
  object_method(d, gensym("getname"), &dragname);
  EXPECT_EQ(dragname, gensym("drag:beta.wav"));
  // A drag of the row carries that name as its item string.
  _jdrag *drag = jdrag_new();
  jdrag_addsource(drag, d, 0);
  EXPECT_STREQ(jdrag_getitemstring(drag, 0, 0, 256), "drag:beta.wav");
  jdrag_new();
  ResultsComponent *list = resultsList(p);
  ASSERT_NE(list, nullptr);
  const juce::Rectangle<int> row0 = list->list().getRowPosition(0, true);
  // Two clicks at the same point in quick succession count as a double click.
  ui::click(list->list(), row0.getCentre());
  ui::click(list->list(), row0.getCentre());
  settle();
  // The host patcher takes the row as a drop: a file's default is a message
  // box reading it, placed at the middle of the host view.
  ASSERT_EQ(boxesOf(patcher).size(), before + 1) << "the double click inserts the row";
  t_object *box = boxesOf(patcher).back();
  EXPECT_EQ(jbox_get_zelclass(box), gensym("message"));
  t_object *tf = jbox_get_textfield(box);
  char *chars = nullptr;
  long size = 0;
  if (tf) object_method(tf, gensym("gettextptr"), &chars, &size);
  EXPECT_EQ(std::string(chars ? chars : ""), "read drag:alpha.wav");
  t_rect view{}, placed = rectOf(box);
  patcherview_get_rect(host, &view);
  // The box's corner goes to the middle of the view: a view 600 wide would put x at 300, with 1
  // allowed for rounding.
  EXPECT_NEAR(placed.x, view.width * 0.5, 1.0);
  EXPECT_NEAR(placed.y, view.height * 0.5, 1.0);
  // A locked host view takes nothing.
  object_attr_setlong(host, gensym("locked"), 1);
  ui::click(list->list(), row0.getCentre());
  ui::click(list->list(), row0.getCentre());
  settle();
  EXPECT_EQ(boxesOf(patcher).size(), before + 1);
}

TEST_F(PanelTest, SwitchingListAndGridKeepsTheSelectedRowsOnceTheNewResultsArrived) {
  t_patcherbrowser *p = open("browser_test_switch");
  ASSERT_NE(p, nullptr);
  t_atom rows[2];
  // Rows 1 and 3 leave a gap between them, so restoring a single range or just the first row would
  // fail the check at the end.
  atom_setlong(rows, 1);
  atom_setlong(rows + 1, 3);
  object_attr_setvalueof(jbox_get_object(p->resultsbox), gensym("selected"), 2, rows);
  object_method(&p->ob, gensym("clickscreen_mousedown"), jbox_get_object(p->switchareas[0]));
  // The new box has no rows yet, so selecting at once would be lost. The panel holds the selection
  // until the results arrive, and the field returning to null is the sign that it was applied.
  EXPECT_NE(p->savedselection, nullptr) << "kept until the grid has its results";
  letResultsArrive();
  ui::pumpUntil([&] { return p->savedselection == nullptr; }, 2000);
  object_method(&p->ob, gensym("clickscreen_mousedown"), jbox_get_object(p->switchareas[1]));
  letResultsArrive();
  ui::pumpUntil([&] { return p->savedselection == nullptr; }, 2000);
  // The count covers both switches, so going to the grid must not have sent a close of its own.
  EXPECT_EQ(ownerLogged("close"), 1) << "choosing the list closes the owner's grid state";
  ResultsComponent *list = resultsList(p);
  ASSERT_NE(list, nullptr);
  const juce::SparseSet<int> s = list->list().getSelectedRows();
  ASSERT_EQ(s.size(), 2);
  EXPECT_EQ(s[0], 1);
  EXPECT_EQ(s[1], 3);
}

}  // namespace
}  // namespace zel::test::views

namespace zel::test::views {
namespace {

// SetUp registers no fixture owner for this category, so this runs the application's own audio
// owner. It shows that an owner can do without the filter list and put boxes of its own into the
// panel's patcher.
TEST_F(PanelTest, TheAudioOwnerPlacesItsSliderAndCheckBoxWhereTheTabsWouldBe) {
  t_patcherbrowser *p = open("browser_audio");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->filterlist, nullptr) << "the owner lays out its own controls";
  std::vector<std::string> classes;
  // Collects the class names of all boxes in the panel's patcher, so the checks don't depend on
  // the order in which the owner creates them.
  for (t_object *b : boxesOf(p->patcher)) classes.push_back(object_classname(jbox_get_object(b))->s_name);
  EXPECT_NE(std::find(classes.begin(), classes.end(), "rslider"), classes.end());
  EXPECT_NE(std::find(classes.begin(), classes.end(), "radiogroup"), classes.end());
  EXPECT_EQ(text(p->label), "Audio");
  snapshot(host, "panel_audio");
}

}  // namespace
}  // namespace zel::test::views

namespace zel::test::views {
namespace {

TEST_F(PanelTest, ADatabaseUpdateReloadsTheTabsAndQueriesAgain) {
  t_patcherbrowser *p = open("browser_test");
  ASSERT_NE(p, nullptr);
  // This system's file database gives no listener: a stand-in takes its place.
  t_class *c = class_new("paneltest_dblistener", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_register(gensym("nobox"), c);
  t_object *listener = static_cast<t_object *>(object_alloc(c));
  // Attaching makes the panel a client of the listener, so it receives what the listener sends.
  // The field set below lets the panel recognise the sender, so both steps are needed.
  object_attach_byptr_register(&p->ob, listener, gensym("nobox"));
  p->dblistener = listener;
  object_attr_setlong(jbox_get_object(p->filterlist), gensym("selected"), 2);
  // Lets the query for the newly selected tab finish before the log is cleared. Otherwise it could
  // be counted with the single query expected from the update.
  letResultsArrive();
  // The selected tab 2 disappears with this, so the update has to reload the tabs before it
  // queries. The options must then be those of tab 0, All.
  g_owner.tabs = 2;
  g_owner.log.clear();
  object_notify(listener, gensym("update"), nullptr);
  letResultsArrive();
  EXPECT_EQ(filterList(p)->list().getModel()->getNumRows(), 2);
  EXPECT_EQ(selectedOf(p->filterlist), 0) << "tab 2 is gone";
  EXPECT_EQ(ownerLogged("query"), 1);
  EXPECT_EQ(g_owner.lastExtra, "category=All ");
  freeobject(listener);
  // The panel must drop its pointer when the listener goes, or it would later use a freed object.
  EXPECT_EQ(p->dblistener, nullptr) << "the listener's free is heard";
}

TEST_F(PanelTest, DetailsActionsGoToTheOwnerAndRowsLendTheirMetadata) {
  t_patcherbrowser *p = open("browser_test");
  ASSERT_NE(p, nullptr);
  t_dictionary *into = dictionary_new();
  // The row's metadata is added to a dictionary that the test made and still owns, which is why
  // the test frees it afterwards.
  object_method(&p->ob, gensym("results_addmetadata"), (void *)1, into);
  t_symbol *origin = nullptr;
  dictionary_getsym(into, gensym("origin"), &origin);
  EXPECT_EQ(origin, gensym("fixture"));
  freeobject(reinterpret_cast<t_object *>(into));
  t_atom a[2];
  atom_setsym(a, gensym("help"));
  atom_setsym(a + 1, gensym("zel.metro"));
  // The first atom names the owner's method and the rest are its arguments, so two atoms arrive as
  // "help" with one argument.
  object_method_typed(&p->ob, gensym("detailsaction"), 2, a, nullptr);
  EXPECT_EQ(ownerLogged("help 1 zel.metro"), 1);
  // With four rows index 99 lies far past the end, and the panel must answer null before it asks
  // the owner, whose nthresult does not check the index.
  EXPECT_EQ(object_method(&p->ob, gensym("getnthresult"), (void *)99), nullptr);
}

}  // namespace
}  // namespace zel::test::views
