// What the model does through its components: selection, coalesced and
// deferred redraws, enabling, the delayed cell edit, scrolling and scroll
// values, and the client look-ups (text colour, clue, font panel).
#include <map>
#include <thread>

#include "tests/dataview/dataview_testing.h"
#include "uikit/clue_testing.h"

namespace zel::test::dataview {
namespace {

using Names = std::vector<std::string>;
t_symbol *S(const char *s) { return gensym(s); }

// The model starts with three rows, "a", "b" and "c", and no component, so each test decides when
// the first component appears and what was set before that.
class Through : public DataViewTest {
 protected:
  void SetUp() override {
    DataViewTest::SetUp();
    v = newView();
    jdataview_addcolumn(v, S("name"), nullptr);
    // One expression makes the row, files it under its text and adds it, so tests can name a row
    // without keeping pointers.
    for (const char *t : {"a", "b", "c"}) jdataview_addrow(v, r[std::string(t)] = row(t));
  }
  // The selection comes back as an array closed by a null entry, or as null when there is none,
  // and the caller has to free it. The texts follow the list order: selecting "c" and then "b"
  // reads as "bc". A null view means the first one.
  std::string selectedIn(t_object *pv) {
    void **sel = jdataview_getselectedrowsforview(v, pv);
    std::string out;
    for (void **p = sel; p && *p; ++p) out += static_cast<Row *>(*p)->text;
    sysmem_freeptr(sel);
    return out;
  }
  t_object *v = nullptr;
  std::map<std::string, Row *> r;
};

TEST_F(Through, WithoutAComponentQueriesAnswerEmptyAndTouchNothing) {
  EXPECT_EQ(jdataview_getselectedrows(v), nullptr);
  EXPECT_EQ(jdataview_selectedrowcount(v), 0);
  EXPECT_EQ(jdataview_has_selection(v), 0);
  EXPECT_EQ(jdataview_getallrows(v), nullptr);
  EXPECT_EQ(jdataview_iscelltextselected(v, 1), 0);
  // Four sevens add up to 28, so one sum checks that no output was given a new value.
  double a = 7, b = 7, c = 7, d = 7;
  EXPECT_EQ(jdataview_getvertscrollvalues(v, &a, &b, &c, &d), -1);
  EXPECT_EQ(jdataview_gethorizscrollvalues(v, &a, &b, &c, &d), -1);
  EXPECT_EQ(a + b + c + d, 28) << "outputs untouched";
  // With no component there is nowhere to hold a selection. The select call has no effect, the
  // delete finds nothing selected, and all three rows remain.
  jdataview_selectrow(v, r["a"], 1);
  jdataview_deleteselectedrows(v);
  EXPECT_EQ(jdataview_getnumrows(v), 3);
}

TEST_F(Through, SelectingRowsCellsAndANullRow) {
  DataViewComponent *comp = component(v);
  jdataview_selectrow(v, r["b"], 1);
  EXPECT_EQ(selectedIn(nullptr), "b");
  // A last argument of 0 asks to add to the selection. The view still allows one row at this
  // point, so "c" replaces "b"; once several are allowed, the same kind of call gives "bc".
  jdataview_selectrow(v, r["c"], 0);
  EXPECT_EQ(selectedIn(nullptr), "c") << "one row at a time unless the view selects several";
  jdataview_setcanselectmultiple(v, 1);
  jdataview_selectrow(v, r["b"], 0);
  EXPECT_EQ(selectedIn(nullptr), "bc");
  jdataview_selectrow(v, nullptr, 0);
  EXPECT_EQ(selectedIn(nullptr), "a") << "a null row selects the first list row alone";
  // The selections above may have told the client things too. Clearing the log makes the count of
  // 1 belong to selectcell alone.
  log.clear();
  jdataview_selectcell(v, S("name"), r["c"]);
  EXPECT_EQ(selectedIn(nullptr), "c");
  EXPECT_EQ(logged("selected name c"), 1);
  EXPECT_EQ(comp->heard().back().first, "selectcell");
  EXPECT_EQ(jdataview_selectedrowcount(v), 1);
  EXPECT_EQ(jdataview_has_selection(v), 1);
}

TEST_F(Through, AMissingRowActsOnNoRow) {
  DataViewComponent *comp = component(v);
  // The fixture creates this row, but it is never added to the view, so no section can resolve it
  // to a position.
  Row *stray = row("stray");
  jdataview_selectrow(v, r["b"], 1);
  // Both records are emptied after "b" is selected, so whatever turns up later must come from the
  // calls on the stray row.
  comp->forgetHeard();
  log.clear();
  jdataview_selectrow(v, stray, 1);
  jdataview_selectcell(v, S("name"), stray);
  jdataview_enablerow(v, stray, 0);
  jdataview_enablecell(v, S("name"), stray, 0);
  jdataview_showrow(v, stray);
  jdataview_forcecellvisible(v, S("name"), stray);
  jdataview_redrawrow(v, stray);
  jdataview_redrawcell(v, S("name"), stray);
  jdataview_editcell(v, S("name"), stray);
  // An edit request is delayed by 300 ms, so checking at once would prove nothing. Polling 400 ms
  // ahead gives a wrongly accepted edit the time to arrive.
  double now = 0;
  clock_getftime(&now);
  sched_takepoll(1, now + 400);
  drain();
  EXPECT_EQ(selectedIn(nullptr), "b");
  EXPECT_EQ(heardNames(comp), Names{});
  EXPECT_EQ(logged("selected name stray"), 0);
}

TEST_F(Through, DeletingTheSelectedRowsOfOneViewClearsOnlyThatSelection) {
  DataViewComponent *one = component(v);
  DataViewComponent *two = component(v);
  t_object *pv1 = one->getPatcherView(), *pv2 = two->getPatcherView();
  jdataview_selectcellinview(v, pv1, S("name"), r["a"]);
  jdataview_selectcellinview(v, pv2, S("name"), r["c"]);
  // "selectcell" selects in every component; put the two selections back.
  one->selectRowInSection(jdataview_getnthsection(v, 0), 0, true);
  // The two components now differ: the first has list row 0, "a", and the second list row 2, "c".
  two->selectRowInSection(jdataview_getnthsection(v, 0), 2, true);
  // The selection of the second view decides which row goes, but the row leaves the shared model.
  // Both views therefore lose "c", while the first keeps "a" selected.
  jdataview_deleteselectedrowsforview(v, pv2);
  EXPECT_EQ(texts(v), (Names{"a", "b"}));
  EXPECT_EQ(jdataview_selectedrowcountforview(v, pv2), 0);
  EXPECT_EQ(selectedIn(pv1), "a");
  EXPECT_EQ(jdataview_selectedrowcountforview(v, nullptr), 1) << "null is the first view";
}

TEST_F(Through, CellRedrawsBeforeTheNextQueuePassGiveOneCellschanged) {
  DataViewComponent *comp = component(v);
  comp->forgetHeard();
  // Five requests for one cell, and one with neither column nor row, wait for the same queue pass
  // and collapse into a single message.
  for (int i = 0; i < 5; ++i) jdataview_redrawcell(v, S("name"), r["b"]);
  jdataview_redrawcell(v, nullptr, nullptr);
  EXPECT_TRUE(comp->heard().empty()) << "not at once";
  drain();
  EXPECT_EQ(heardNames(comp), Names{"cellschanged"});
}

TEST_F(Through, ACellOfAClosedSectionDrawsNothing) {
  // The fifth argument, 0, creates the section closed, so its row is in the model but has no place
  // on screen.
  t_jdv_section *closed = jdataview_newsection(v, "closed", nullptr, nullptr, 0, 1);
  Row *hidden = row("hidden");
  jdataview_addrowtosection(v, closed, hidden);
  DataViewComponent *comp = component(v);
  comp->forgetHeard();
  jdataview_redrawcell(v, S("name"), hidden);
  drain();
  EXPECT_TRUE(comp->heard().empty());
  // The empty column name redraws all the same.
  jdataview_redrawcell(v, S(""), hidden);
  drain();
  EXPECT_EQ(heardNames(comp), Names{"cellschanged"});
}

TEST_F(Through, RowAndColumnRedraws) {
  DataViewComponent *comp = component(v);
  comp->forgetHeard();
  jdataview_redrawrow(v, r["c"]);
  ASSERT_EQ(heardNames(comp), Names{"rowchanged"}) << "on the main thread: at once";
  // A null row and an empty column name both ask for a full redraw. These wait for the queue and
  // merge, so the drain brings one "cellschanged" and not two.
  jdataview_redrawrow(v, nullptr);
  jdataview_redrawcolumn(v, S(""));
  EXPECT_EQ(heardNames(comp), Names{"rowchanged"});
  drain();
  EXPECT_EQ(heardNames(comp), (Names{"rowchanged", "cellschanged"}));
  // No drain stands between these calls and the check, so their messages arrive at once, unlike
  // the one for the empty column name above.
  jdataview_redrawcolumn(v, S("name"));
  jdataview_redrawcolumn(v, S("nosuch"));
  EXPECT_EQ(heardNames(comp), (Names{"rowchanged", "cellschanged", "columnchanged", "cellschanged"}));
}

TEST_F(Through, ARowRedrawFromAnotherThreadArrivesOnTheMainThread) {
  DataViewComponent *comp = component(v);
  comp->forgetHeard();
  std::thread other([&] { jdataview_redrawrow(v, r["b"]); });
  // Joining first makes sure that the call has returned. An empty list afterwards shows that the
  // component was not touched from the other thread and that the request waits for the main
  // thread's queue.
  other.join();
  EXPECT_TRUE(comp->heard().empty());
  drain();
  EXPECT_EQ(heardNames(comp), Names{"rowchanged"});
}

TEST_F(Through, EnablingARowOrCellAndShowingARow) {
  DataViewComponent *comp = component(v);
  comp->forgetHeard();
  // Each change of the enabled state is followed by a redraw message, of the row for a row and of
  // the cells for a cell. Showing a row only scrolls, here to list index 2.
  jdataview_enablerow(v, r["b"], 0);
  jdataview_enablecell(v, S("name"), r["c"], 1);
  jdataview_showrow(v, r["c"]);
  EXPECT_EQ(heardNames(comp), (Names{"rowenabled", "rowchanged", "cellenabled", "cellschanged", "showrow"}));
  EXPECT_EQ(comp->lastScrolledRow(), 2);
}

TEST_F(Through, ACellEditArrivesThreeHundredMillisecondsLater) {
  DataViewComponent *comp = component(v);
  comp->forgetHeard();
  double now = 0;
  // The time is read before the request, so the polls at 250 and 310 ms fall on either side of the
  // 300 ms delay. A drain follows each poll so that work the clock put on the queue has run before
  // the count.
  clock_getftime(&now);
  jdataview_editcell(v, S("name"), r["b"]);
  drain();
  EXPECT_EQ(count(comp, "editcell"), 0) << "not at once";
  sched_takepoll(1, now + 250);
  drain();
  EXPECT_EQ(count(comp, "editcell"), 0);
  sched_takepoll(1, now + 310);
  drain();
  EXPECT_EQ(count(comp, "editcell"), 1);
}

TEST_F(Through, ACellEditNeverReachesAViewFreedMeanwhile) {
  DataViewComponent *comp = component(v);
  comp->forgetHeard();
  double now = 0;
  clock_getftime(&now);
  jdataview_editcell(v, S("name"), r["b"]);
  // The view goes away while its edit is still pending. The poll at 400 ms then passes the moment
  // at which the edit would have come due.
  freeView(v);
  sched_takepoll(1, now + 400);
  drain();
  EXPECT_EQ(count(comp, "editcell"), 0);
}

TEST_F(Through, ScrollValuesComeFromTheFirstComponentAndGoToEvery) {
  DataViewComponent *one = component(v);
  DataViewComponent *two = component(v);
  jdataview_setvertscrollvalues(v, 10, 40);
  double a = 0, b = 0, start = 0, size = 0;
  EXPECT_EQ(jdataview_getvertscrollvalues(v, &a, &b, &start, &size), 0);
  // Three rows of 18 units each make the range end at 54.
  EXPECT_EQ(b, 3 * 18.0);
  EXPECT_EQ(start, 10);
  EXPECT_EQ(size, 40);
  double values[4];
  // The array has the same order as the four outputs above, so index 2 is the start. The second
  // component reports 10 as well, which shows that the setter reached both.
  two->getScrollValues(true, values);
  EXPECT_EQ(values[2], 10);
  // Only the first component moves, to 5, while the second stays at 10. The getter's answer
  // therefore tells which one it reads.
  one->setVisibleRange(true, 5, 40);
  EXPECT_EQ(jdataview_getvertscrollvalues(v, &a, &b, &start, &size), 0);
  EXPECT_EQ(start, 5) << "read from the first";
}

TEST_F(Through, ScrollBarsSetBeforeAnyComponentApplyToLaterOnes) {
  // The view remembers the two flags until a component exists to take them. The first flag is the
  // bar that isScrollBarShown(true) asks about, the second the one for false.
  EXPECT_EQ(jdataview_setscrollvisible(v, 0, 1), 0);
  DataViewComponent *comp = component(v);
  EXPECT_FALSE(comp->isScrollBarShown(true));
  EXPECT_TRUE(comp->isScrollBarShown(false));
  jdataview_setscrollvisible(v, 1, 0);
  EXPECT_TRUE(comp->isScrollBarShown(true));
  EXPECT_FALSE(comp->isScrollBarShown(false));
}

TEST_F(Through, ScrollingToASectionSetsTheProportionOfItsHeader) {
  t_jdv_section *two = jdataview_newsection(v, "two", nullptr, nullptr, 1, 1);
  // The list now has 24 lines: the 3 rows of the first section, one header, and these 20. The
  // header stands at index 3.
  for (int i = 0; i < 20; ++i) jdataview_addrowtosection(v, two, row("x" + std::to_string(i)));
  DataViewComponent *comp = component(v);
  comp->setSize(300, 22 + 18 * 4);  // four rows on screen of 24
  jdataview_scrolltosection(v, two);
  EXPECT_DOUBLE_EQ(comp->verticalPosition(), 3.0 / (24 - 4));
  jdataview_scrolltotop(v);
  EXPECT_DOUBLE_EQ(comp->verticalPosition(), 0);
}

TEST_F(Through, TheCellTextColourIsTheThemesUnlessTheClientSaysOtherwise) {
  t_jcolumn *c = jdataview_getnamedcolumn(v, S("name"));
  t_jrgba theme{}, got{};
  jcolor_getcolor(S("zelwindow_posttext"), &theme, nullptr);
  jdataview_getcelltextcolor(v, S("name"), r["a"], &got);
  EXPECT_EQ(jrgba_compare(&theme, &got), 1);
  jcolumn_setcelltextcolormsg(c, S("textcolor"));
  // The message named on the column now lets the client answer for this cell, and the pure red
  // differs from the theme colour compared before.
  jdataview_getcelltextcolor(v, S("name"), r["a"], &got);
  EXPECT_EQ(got.red, 1);
  EXPECT_EQ(got.green, 0);
  jdataview_getcelltextcolor(v, S("name"), nullptr, &got);
  EXPECT_EQ(jrgba_compare(&theme, &got), 1) << "no row: the theme's";
}

TEST_F(Through, EnteringACellShowsTheClientsClue) {
  t_jcolumn *c = jdataview_getnamedcolumn(v, S("name"));
  // The clue display is shared by all views, so it is emptied first; otherwise a clue left by an
  // earlier test could be taken for this one's.
  zel::uikit::links::jclue_clear();
  jdataview_cellenter(v, S("name"), r["a"], 1, 1);
  EXPECT_EQ(zel::uikit::links::clueShown().first, "") << "no clue message";
  jcolumn_setcellcluemsg(c, S("clue"));
  // The client builds its clue from the row, so the title is the row's text, "a", and the value 4
  // shows up as "value 4".
  r["a"]->value = 4;
  jdataview_cellenter(v, S("name"), r["a"], 1, 1);
  EXPECT_EQ(zel::uikit::links::clueShown(), std::make_pair(std::string("a"), std::string("value 4")));
  // A clue message: its title and text come from the Clue table.
  zel::uikit::links::setClueMessage(S("a"), S("value -1"), S("Title"), S("Text"));
  // With -1 the client answers "a" and "value -1", exactly the pair entered in the table above, so
  // the table's title and text replace both.
  r["a"]->value = -1;
  jdataview_cellenter(v, S("name"), r["a"], 1, 1);
  EXPECT_EQ(zel::uikit::links::clueShown(), std::make_pair(std::string("Title"), std::string("Text")));
}

TEST_F(Through, TheFontPanelGetsTheClientsTargets) {
  t_object *panel = newFontPanel(&log);
  // The panel becomes the shared instance for the two calls below. It is taken out again before it
  // is freed, so that no pointer to a dead panel stays behind.
  zel::dataview::links::setFontPanelInstance(panel);
  jdataview_updatefontpanelforclient(v, 0);
  // The second argument decides whether the panel is also brought up. Both calls set the targets,
  // but only this one shows it, hence two "set" lines and one "show".
  jdataview_updatefontpanelforclient(v, 1);
  zel::dataview::links::setFontPanelInstance(nullptr);
  freeobject(panel);
  EXPECT_EQ(logged("panel set 1 targets third"), 2);
  EXPECT_EQ(logged("panel show"), 1);
}

}  // namespace
}  // namespace zel::test::dataview
