// What the inspector shows: basic rows, row and category order, the five
// views with their filters, the text filter, the view remembered per class
// and per object, the category pop-up of the "All" tab, the recent lists
// and their file, and the state kept across rebuilds.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"
#include "tests/tools/inspector/inspector_testing.h"
#include "zel/host/object_attr.h"
#include "zel/path.h"
#include "zel/zel.h"

namespace zel::test::inspector {
namespace {

// Opens inspectors on boxes of small test classes and reads back which rows and sections their
// data view lists. A test makes a box, inspects it, picks a view by index and then asks for the
// names shown. Index 0 is looked up later as "Basic", 2 as "Recent" and 3 as "All", while 4 takes
// its category from the controller. The text filter and that category are set before the view is
// selected, and the names are read afterwards. The recent lists and remembered views are reached
// without an inspector, by class, by object or from a folder.
t_symbol *sym(const char *s) { return gensym(s); }
bool has(const std::vector<std::string> &v, const std::string &s) { return std::find(v.begin(), v.end(), s) != v.end(); }

using Views = InspectorTest;

// The five names expected are o1 to o3 plus varname and presentation. o4 stays out although o1 to
// o3 are in, so the class's own rows are cut to the room left.
TEST_F(Views, TwoBasicBoxAttributesLeaveRoomForThreeExclusiveRows) {
  t_inspector *x = inspect({newBox("inspbasic4")});
  ASSERT_NE(x, nullptr);
  jinspector_selectview(x, 0);
  const auto shown = shownNames(x);
  for (const char *n : {"o1", "o2", "o3", "varname", "presentation"}) EXPECT_TRUE(has(shown, n)) << n;
  for (const char *n : {"o4", "hidden", "annotation", "color"}) EXPECT_FALSE(has(shown, n)) << n;
}

// With o1 as the class's single own row, hidden, annotation and color move into the basic view.
// patching_rect still stays out, so the room is not filled with every common row.
TEST_F(Views, WithOneExclusiveRowTheCommonBoxRowsAreBasic) {
  t_inspector *x = inspect({newBox("inspbasic1")});
  ASSERT_NE(x, nullptr);
  jinspector_selectview(x, 0);
  const auto shown = shownNames(x);
  for (const char *n : {"o1", "hidden", "varname", "annotation", "color"}) EXPECT_TRUE(has(shown, n)) << n;
  EXPECT_FALSE(has(shown, "patching_rect"));
}

TEST_F(Views, VarnameIsBasicThoughNoObjectMarksIt) {
  t_object *b = newBox("insptest");
  // Checked first because a class that marked varname as basic itself would let the last
  // expectation pass without proving anything about the inspector.
  ASSERT_EQ(object_attr_attr_getlong(b, sym("varname"), sym("basic")), 0);
  t_inspector *x = inspect({b});
  ASSERT_NE(x, nullptr);
  jinspector_selectview(x, 0);
  EXPECT_TRUE(has(shownNames(x), "varname"));
}

TEST_F(Views, RowsSortByOrderThenLabelThenNegativeOrders) {
  t_inspector *x = inspect({newBox("insporder")});
  ASSERT_NE(x, nullptr);
  showInspector();
  jinspector_selectcategory(x, sym("ord"));
  // u2 stands before u1, which sorting by attribute name would not give: rows without a deciding
  // order go by label. The m rows, with negative orders, close the list.
  const std::vector<std::string> forwards{"p1", "p2", "u2", "u1", "m1", "m2"};
  EXPECT_EQ(sectionNames(x, "ord"), forwards);
  // Direction 0 mirrors the whole list, negative orders included, so m2 comes first and p1 last.
  jdataview_sort(dv(x), sym("name"), 0);
  EXPECT_EQ(sectionNames(x, "ord"), std::vector<std::string>(forwards.rbegin(), forwards.rend()));
}

TEST_F(Views, CategoriesBecomeSectionsInCategoryOrder) {
  t_inspector *x = inspect({newBox("insptest")});
  showInspector();
  jinspector_selectview(x, 3);
  std::vector<std::string> ours;
  // Other sections may stand among these four. Picking out ours keeps their relative order, so the
  // comparison tests order without depending on what else is listed.
  for (const std::string &t : sectionTitles(x))
    if (t == "a" || t == "b" || t == "c" || t == "z") ours.push_back(t);
  EXPECT_EQ(ours, (std::vector<std::string>{"a", "b", "c", "z"}));
  EXPECT_TRUE(has(sectionNames(x, "z"), "beta"));
  EXPECT_TRUE(has(sectionNames(x, "c"), "delta"));
}

TEST_F(Views, AnSvgCategoryIsTitledWithoutItsSuffix) {
  t_inspector *x = inspect({newBox("insporder")});
  showInspector();
  jinspector_selectview(x, 3);
  EXPECT_TRUE(has(sectionTitles(x), "shapes"));
  // The shortened title is also the name by which the section's rows are found.
  EXPECT_TRUE(has(sectionNames(x, "shapes"), "drawn"));
}

TEST_F(Views, TheFiltersOfTheViews) {
  t_object *b = newBox("insptest");
  t_inspector *x = inspect({b});
  showInspector();
  jinspector_selectview(x, 1);
  auto common = shownNames(x);
  EXPECT_TRUE(has(common, "patching_rect"));
  for (const char *n : {"ignoreclick", "varname", "hint", "annotation", "alpha"}) EXPECT_FALSE(has(common, n)) << n;
  // The last argument picks the list: 1 adds to the one shared by all boxes, which is read with a
  // null class, and 0 adds to the list of the box's own class.
  jinspector_addrecent(b, sym("patching_rect"), 1);
  jinspector_addrecent(b, sym("hidden"), 1);
  jinspector_addrecent(b, sym("alpha"), 0);
  jinspector_selectview(x, 2);
  auto recent = shownNames(x);
  std::sort(recent.begin(), recent.end());
  // Three attributes were added, two are shown: the view merges the shared and the class list but
  // leaves patching_rect out. The names were sorted first, so display order plays no part here.
  EXPECT_EQ(recent, (std::vector<std::string>{"alpha", "hidden"}));
  // "Color" gathers rows by their editor, not by a category of that name: zeta is in and alpha is
  // out, and each row found must have the rgba editor.
  controller->categoryview = sym("Color");
  jinspector_selectview(x, 4);
  auto colours = shownNames(x);
  EXPECT_TRUE(has(colours, "zeta"));
  EXPECT_FALSE(has(colours, "alpha"));
  for (const std::string &n : colours) EXPECT_EQ(object_attr_geteditortype(b, sym(n.c_str())), sym("rgba")) << n;
  controller->categoryview = sym("b");
  // View 4 is selected again after the category has changed. An ordinary category then gives
  // exactly one section, titled like the category.
  jinspector_selectview(x, 4);
  EXPECT_EQ(sectionTitles(x), std::vector<std::string>{"b"});
}

TEST_F(Views, ALowerCaseFilterFindsAnUpperCaseLabel) {
  t_inspector *x = inspect({newBox("insptest")});
  showInspector();
  jinspector_settextfilter(x, sym("capitals"));
  jinspector_selectview(x, 3);
  // The attribute name "casey" does not contain "capitals", so the match comes from the label.
  EXPECT_EQ(shownNames(x), std::vector<std::string>{"casey"});
  // A piece from the middle of a word is enough: "lph" finds alpha.
  jinspector_settextfilter(x, sym("lph"));
  jinspector_selectview(x, 3);
  EXPECT_EQ(shownNames(x), std::vector<std::string>{"alpha"});
}

TEST_F(Views, TheLastViewIsRememberedPerClassAndForOneObject) {
  t_object *one = newBox("insporder");
  t_inspector *x = inspect({one});
  jinspector_selectview(x, 3);
  EXPECT_EQ(jinspector_classtab_lookup(sym("insporder")), sym("All"));
  EXPECT_EQ(jinspector_objecttab_lookup(one), sym("All"));
  jinspector_selectview(x, 2);
  EXPECT_EQ(jinspector_objecttab_lookup(one), sym("Recent"));
  // With two objects inspected together the class still remembers the view, but neither object
  // gets an entry of its own, so the lookup for a gives null.
  t_object *a = newBox("inspbasic1"), *b = newBox("inspbasic1");
  t_inspector *two = inspect({a, b});
  jinspector_selectview(two, 0);
  EXPECT_EQ(jinspector_classtab_lookup(sym("inspbasic1")), sym("Basic"));
  EXPECT_EQ(jinspector_objecttab_lookup(a), nullptr);
}

// The pop-up closes itself here: what matters is whether it opened.
TEST_F(Views, ADragOnAllOpensTheCategoryPopupButNotRightAfterItClosed) {
  t_inspector *x = inspect({newBox("insptest")});
  showInspector();
  bool opened = false;
  // Posts a message that closes whatever menu is open and notes whether there was one. It has to
  // be posted before the drag, since it runs while the menu waits. It holds a reference to a
  // local, so each posted message must have run before the test returns.
  auto closeAndSee = [&opened] {
    juce::MessageManager::callAsync([&opened] {
      opened = juce::PopupMenu::dismissAllActiveMenus();
    });
  };
  closeAndSee();
  jinspector_tabdrag(x, nullptr, sym("Basic"), 0);
  // No menu opens on "Basic", so the posted message is still waiting. Pumping runs it here, before
  // it could close the menu of the next drag.
  ui::pump(20);
  EXPECT_FALSE(opened);
  closeAndSee();
  jinspector_tabdrag(x, nullptr, sym("All"), 0);
  // Nothing is pumped before this check: the message already ran inside the drag call, while the
  // menu was up.
  EXPECT_TRUE(opened);
  opened = false;
  closeAndSee();
  jinspector_tabdrag(x, nullptr, sym("All"), 0);
  ui::pump(20);
  EXPECT_FALSE(opened);
  // The end of the drag forgets the time: the next drag opens it again.
  jinspector_tabdrag(x, nullptr, nullptr, 0);
  closeAndSee();
  jinspector_tabdrag(x, nullptr, sym("All"), 0);
  EXPECT_TRUE(opened);
}

TEST_F(Views, RecentListsDropTheirOldest) {
  t_object *b = newBox("insptest");
  // The shared list holds four names, so the fifth pushes out a1 and leaves a2 to a5.
  for (const char *n : {"a1", "a2", "a3", "a4", "a5"}) jinspector_addrecent(b, sym(n), 1);
  EXPECT_FALSE(jinspector_isrecent(nullptr, sym("a1")));
  for (const char *n : {"a2", "a5"}) EXPECT_TRUE(jinspector_isrecent(nullptr, sym(n))) << n;
  // A class list holds ten names: after c1 to c11, c1 is gone and c2 is the oldest left.
  for (int i = 1; i <= 11; ++i) jinspector_addrecent(b, sym(("c" + std::to_string(i)).c_str()), 0);
  EXPECT_FALSE(jinspector_isrecent(sym("insptest"), sym("c1")));
  EXPECT_TRUE(jinspector_isrecent(sym("insptest"), sym("c2")));
  EXPECT_TRUE(jinspector_isrecent(sym("insptest"), sym("c11")));
  long n = 0;
  t_atom *a = nullptr;
  jinspector_getrecent(sym("insptest"), &n, &a);
  ASSERT_EQ(n, 10);
  // The newest name comes first. The array belongs to the caller, who frees it.
  EXPECT_EQ(atom_getsym(a), sym("c11"));
  sysmem_freeptr(a);
}

// Turns the temp folder into the path id that the save and load calls take, or 0 on failure. The
// added slash makes the whole path the folder part, with no file name behind it.
short folderOf(const TempFolder &t) {
  short id = 0;
  char name[MAX_FILENAME_CHARS];
  return path_frompathname((t.path() + "/").c_str(), &id, name) == 0 ? id : 0;
}

TEST_F(Views, RecentListsRoundTripThroughTheirFile) {
  TempFolder folder;
  const short path = folderOf(folder);
  ASSERT_NE(path, 0);
  t_object *b = newBox("insptest");
  for (const char *n : {"hidden", "patching_rect"}) jinspector_addrecent(b, sym(n), 1);
  for (const char *n : {"alpha", "beta"}) jinspector_addrecent(b, sym(n), 0);
  ASSERT_EQ(jinspector_saverecent(path), 0);
  EXPECT_NE(folder.read("inspector_recent.zelpref").find("jboxattr"), std::string::npos);
  // Emptying the lists in memory makes sure that what is read after loading came from the file.
  jinspector_clearrecent();
  EXPECT_FALSE(jinspector_isrecent(nullptr, sym("hidden")));
  ASSERT_EQ(jinspector_loadrecent(path), 0);
  long n = 0;
  t_atom *a = nullptr;
  jinspector_getrecent(nullptr, &n, &a);
  ASSERT_EQ(n, 2);
  // The newest-first order survives the file: patching_rect was added last and is again first.
  EXPECT_EQ(atom_getsym(a), sym("patching_rect"));
  sysmem_freeptr(a);
  jinspector_getrecent(sym("insptest"), &n, &a);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(atom_getsym(a), sym("beta"));
  sysmem_freeptr(a);
}

TEST_F(Views, AMissingFileGivesEmptyLists) {
  TempFolder folder;
  // An entry is added first so that loading is seen to replace the lists, not merely to leave
  // empty ones alone.
  jinspector_addrecent(newBox("insptest"), sym("hidden"), 1);
  ASSERT_EQ(jinspector_loadrecent(folderOf(folder)), 0);
  long n = -1;
  t_atom *a = nullptr;
  jinspector_getrecent(nullptr, &n, &a);
  EXPECT_EQ(n, 0);
}

// The file is outside input: what is no list of names is skipped and each
// list is cut to its limit.
TEST_F(Views, ABadRecentFileIsReadForWhatItHoldsOfNames) {
  TempFolder folder;
  std::string many;
  // Builds "n0" to "n14", fifteen names for a list that keeps ten.
  for (int i = 0; i < 15; ++i) many += std::string(i ? ", " : "") + "\"n" + std::to_string(i) + "\"";
  ASSERT_TRUE(folder.write("inspector_recent.zelpref",
                           R"({"jboxattr": ["b1", "b2", "b1", "b3", "b4", "b5", "b6"], "insptest": [)" + many +
                               R"(], "numbers": [1, 2], "mixed": ["ok", 3], "text": "one", "nested": {"a": ["x"]}})"));
  ASSERT_EQ(jinspector_loadrecent(folderOf(folder)), 0);
  long n = 0;
  t_atom *a = nullptr;
  jinspector_getrecent(nullptr, &n, &a);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(atom_getsym(a), sym("b1"));
  // The second b1 is dropped before the limit of four is applied. Had it counted, the fourth name
  // would be b3 and not b4.
  EXPECT_EQ(atom_getsym(a + 3), sym("b4"));
  sysmem_freeptr(a);
  jinspector_getrecent(sym("insptest"), &n, &a);
  EXPECT_EQ(n, 10);
  sysmem_freeptr(a);
  // One number among the names spoils its whole list, so "ok" in "mixed" is not kept. n starts at
  // -1 to show that the call itself writes the 0.
  for (const char *cls : {"numbers", "mixed", "text", "nested"}) {
    n = -1;
    a = nullptr;
    jinspector_getrecent(sym(cls), &n, &a);
    EXPECT_EQ(n, 0) << cls;
  }
}

TEST_F(Views, TheStateOfOneObjectRoundTrips) {
  t_object *b = newBox("insptest");
  t_inspector *x = inspect({b});
  showInspector();
  jinspector_settextfilter(x, sym("a"));
  jinspector_selectview(x, 3);
  t_jdv_section *first = nullptr;
  for (t_atom_long i = 0; i < jdataview_numsections(dv(x)); ++i)
    if (t_jdv_section *s = jdataview_getnthsection(dv(x), i); s && std::string(jdataview_section_getname(dv(x), s)->s_name) == "b")
      first = s;
  ASSERT_NE(first, nullptr);
  // Closing section b, the width 140 and sort direction 0 are the marks to be found again in the
  // second inspector.
  jdataview_section_setopen(dv(x), first, 0);
  jcolumn_setwidth(jdataview_getnamedcolumn(dv(x), sym("name")), 140);
  jdataview_sortcolumn(dv(x), sym("name"), 0);
  settle();
  t_dictionary *state = jinspector_getcachestate(x);
  ASSERT_NE(state, nullptr);
  t_symbol *filter = nullptr;
  dictionary_getsym(state, sym("filtertext"), &filter);
  EXPECT_EQ(filter, sym("a"));
  t_atom_long header = -1;
  dictionary_getlong(state, sym("headervisible"), &header);
  EXPECT_EQ(header, 1);

  t_inspector *again = inspect({b});
  settle();
  jinspector_selectview(again, 3);
  // The view is selected again after the restore, and the open and closed sections are applied
  // last, once that view's sections stand.
  jinspector_restorecachestate(again, state);
  jinspector_selectview(again, 3);
  jinspector_restoredisclosurestates(again);
  t_dictionary *back = jinspector_getcachestate(again);
  ASSERT_NE(back, nullptr);
  dictionary_getsym(back, sym("filtertext"), &filter);
  EXPECT_EQ(filter, sym("a"));
  t_object *widths = nullptr;
  // Widths are nested by column: "columnwidths", then "name", then "width". The inner dictionaries
  // are borrowed from the outer one and are not freed here.
  ASSERT_EQ(dictionary_getdictionary(back, sym("columnwidths"), &widths), 0);
  t_object *name = nullptr;
  ASSERT_EQ(dictionary_getdictionary(reinterpret_cast<t_dictionary *>(widths), sym("name"), &name), 0);
  t_atom_long width = 0;
  dictionary_getlong(reinterpret_cast<t_dictionary *>(name), sym("width"), &width);
  EXPECT_EQ(width, 140);
  t_symbol *sortcolumn = nullptr;
  t_atom_long direction = -1;
  dictionary_getsym(back, sym("sortcolumn"), &sortcolumn);
  dictionary_getlong(back, sym("sortdirection"), &direction);
  EXPECT_EQ(sortcolumn, sym("name"));
  EXPECT_EQ(direction, 0);
  t_object *states = nullptr, *all = nullptr;
  // Open and closed sections are kept per view name and then per section title, so b is looked up
  // under "All". The start value -1 makes a missing entry fail.
  ASSERT_EQ(dictionary_getdictionary(back, sym("disclosurestate"), &states), 0);
  ASSERT_EQ(dictionary_getdictionary(reinterpret_cast<t_dictionary *>(states), sym("All"), &all), 0);
  t_atom_long open = -1;
  dictionary_getlong(reinterpret_cast<t_dictionary *>(all), sym("b"), &open);
  EXPECT_EQ(open, 0);
  // The caller owns both state dictionaries. The first must live until the restore is done.
  freeobject(reinterpret_cast<t_object *>(state));
  freeobject(reinterpret_cast<t_object *>(back));
}

TEST_F(Views, SeveralObjectsKeepNoState) {
  t_inspector *x = inspect({newBox("insptest"), newBox("insptest")});
  EXPECT_EQ(jinspector_getcachestate(x), nullptr);
}

}  // namespace
}  // namespace zel::test::inspector
