// The data view model: a new view, columns and their ids, setters and their
// notifications, rows and sections, suspension, the replay to a new
// component, column widths, deleting columns and freeing the view.
#include "tests/dataview/dataview_testing.h"

namespace zel::test::dataview {
namespace {

using Names = std::vector<std::string>;
// Equal text gives the same symbol pointer, so names in these tests are compared by address.
t_symbol *S(const char *s) { return gensym(s); }

using Model = DataViewTest;

TEST_F(Model, AViewMadeWithNoCallsHasOneEmptyDefaultSectionAndNoColumns) {
  t_object *v = newView();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(jdataview_numsections(v), 1);
  t_jdv_section *s = jdataview_getnthsection(v, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(jdataview_section_getname(v, s), S("default"));
  // The default section shows no header yet is open, so its rows appear as a plain list.
  EXPECT_EQ(jdataview_section_headervisible(v, s), 0);
  EXPECT_EQ(jdataview_section_isopen(v, s), 1);
  EXPECT_EQ(jdataview_getnumcolumns(v), 0);
  EXPECT_EQ(jdataview_getnumrows(v), 0);
  // One past the last section gives null.
  EXPECT_EQ(jdataview_getnthsection(v, 1), nullptr);
  EXPECT_EQ(jdataview_getheight(v), 18);
  EXPECT_EQ(jdataview_getfontsize(v), 14);
  EXPECT_EQ(jdataview_getcolumnheaderheight(v), 22);
}

TEST_F(Model, AColumnBeforeAMissingNameIsAppendedAndTheLastOfOneNameIsReachable) {
  t_object *v = newView();
  t_jcolumn *a = jdataview_addcolumn(v, S("a"), nullptr);
  t_jcolumn *b = jdataview_addcolumn(v, S("b"), S("nosuch"));
  // Goes in front of "a" and shifts the others, so the order becomes c, a, b.
  t_jcolumn *c = jdataview_addcolumn(v, S("c"), S("a"));
  EXPECT_EQ(jdataview_getnthcolumn(v, 0), c);
  EXPECT_EQ(jdataview_getnthcolumn(v, 1), a);
  EXPECT_EQ(jdataview_getnthcolumn(v, 2), b);
  t_jcolumn *b2 = jdataview_addcolumn(v, S("b"), nullptr);
  EXPECT_EQ(jdataview_getnumcolumns(v), 4);
  EXPECT_EQ(jdataview_getnthcolumn(v, 3), b2);
  // The newer column takes over the name, so look-ups by name reach b2 while b keeps its place and
  // its id.
  EXPECT_EQ(jdataview_getnamedcolumn(v, S("b")), b2);
  EXPECT_EQ(jdataview_colname2id(v, S("b")), b2->id);
  EXPECT_EQ(jdataview_colname2id(v, S("zz")), -1);
  EXPECT_EQ(jdataview_id2colname(v, b->id), S("b")) << "the first is still reachable by id";
  // Deleting the unreachable one leaves the name with the other.
  jdataview_deletecolumn(v, b);
  EXPECT_EQ(jdataview_getnamedcolumn(v, S("b")), b2);
  EXPECT_EQ(jdataview_getnumcolumns(v), 3);
}

TEST_F(Model, ColumnIdsCountAcrossViewsAndAreNeverReused) {
  t_object *v1 = newView(), *v2 = newView();
  t_jcolumn *a = jdataview_addcolumn(v1, S("a"), nullptr);
  // Copied now, because the column is gone after the deletion below.
  const int first = a->id;
  // Earlier tests in the same run may have used up ids, so just a lower bound holds here and the
  // later ids are compared with this one.
  EXPECT_GE(first, 1);
  t_jcolumn *b = jdataview_addcolumn(v2, S("a"), nullptr);
  EXPECT_EQ(b->id, first + 1);
  jdataview_colname_delete(v1, S("a"));
  t_jcolumn *c = jdataview_addcolumn(v1, S("a"), nullptr);
  // The second view used first + 1 and the deleted id is not handed out again, so the next is
  // first + 2.
  EXPECT_EQ(c->id, first + 2);
  EXPECT_EQ(jdataview_id2column(v1, first), nullptr);
}

TEST_F(Model, SettersNotifyOnlyWhenTheValueChanges) {
  t_object *v = newView();
  t_jcolumn *c = jdataview_addcolumn(v, S("a"), nullptr);
  DataViewComponent *comp = component(v);
  // A component hears the view's settings as soon as it is made; these are dropped so that only
  // the setters count.
  comp->forgetHeard();
  // A new column is 50 wide already, so this changes nothing.
  jcolumn_setwidth(c, 50);
  EXPECT_TRUE(comp->heard().empty());
  jcolumn_setwidth(c, 80);
  EXPECT_EQ(heardNames(comp), Names{"columnwidthchanged"});
  EXPECT_EQ(comp->heard()[0].second, c);
  comp->forgetHeard();
  jcolumn_setlabel(c, S("Alpha"));
  jcolumn_setlabel(c, S("Alpha"));
  jcolumn_setsortable(c, 1);
  jcolumn_setsortable(c, 0);
  jcolumn_setvisible(c, 1);
  jcolumn_setnumeric(c, 1);
  // Six calls, two notifications: the first label and sortable 0. The second label, sortable 1 and
  // visible 1 repeat what the column already has, and the numeric flag is not announced.
  EXPECT_EQ(heardNames(comp), (Names{"columnnamechanged", "sortablechanged"}));
  // The client hears what the component heard.
  EXPECT_EQ(logged("notify columnnamechanged"), 1);
}

TEST_F(Model, ACheckBoxColumnTakesItsMessageAsValueMessageAndIsNumeric) {
  t_object *v = newView();
  t_jcolumn *c = jdataview_addcolumn(v, S("on"), nullptr);
  // The return value is the new state: 1 with a message, 0 when null takes the check box away
  // again along with the value message and the numeric flag.
  EXPECT_EQ(jcolumn_setcheckbox(c, S("toggle")), 1);
  EXPECT_EQ(jcolumn_getnumeric(c), 1);
  EXPECT_EQ(c->valuemsg, S("toggle"));
  EXPECT_EQ(jcolumn_setcheckbox(c, nullptr), 0);
  EXPECT_EQ(jcolumn_getnumeric(c), 0);
  EXPECT_EQ(c->valuemsg, nullptr);
}

TEST_F(Model, InsertingPastTheEndAppendsAndAtZeroPutsTheRowFirst) {
  t_object *v = newView();
  Row *a = row("a"), *b = row("b"), *c = row("c"), *d = row("d");
  jdataview_addrow(v, a);
  jdataview_addrow(v, b);
  // An index beyond the two rows held puts c at the end; d then goes in at 0 and shifts all three.
  jdataview_insertrow(v, 99, c);
  jdataview_insertrow(v, 0, d);
  EXPECT_EQ(texts(v), (Names{"d", "a", "b", "c"}));
  EXPECT_EQ(jdataview_getnumrows(v), 4);
}

TEST_F(Model, RowOperationsOfSectionsAndTheirNotifications) {
  t_object *v = newView();
  DataViewComponent *comp = component(v);
  t_jdv_section *second = jdataview_newsection(v, "more", nullptr, nullptr, 1, 1);
  Row *a = row("a"), *b = row("b"), *c = row("c");
  void *ab[] = {a, b};
  comp->forgetHeard();
  jdataview_addrows(v, 2, ab);
  jdataview_addrowtosection(v, second, c);
  // Two rows added in one call make one notification, and the row for the second section makes the
  // other.
  EXPECT_EQ(heardNames(comp), (Names{"numrowschanged", "numrowschanged"}));
  // A row of another section is not deleted from the first, yet it tells.
  jdataview_deleterow(v, c);
  EXPECT_EQ(jdataview_section_getnumrows(v, second), 1);
  EXPECT_EQ(count(comp, "numrowschanged"), 3);
  t_jdv_section *where = nullptr;
  // The position counts within the row's own section, so c is 0 although two rows stand in the
  // section before.
  EXPECT_EQ(jdataview_row2id(v, c, &where), 0);
  EXPECT_EQ(where, second);
  // A row that no section holds: no section.
  Row *stray = row("stray");
  where = second;
  // The section was set beforehand, so the null below shows that a failed look-up clears it.
  EXPECT_EQ(jdataview_row2id(v, stray, &where), -1);
  EXPECT_EQ(where, nullptr);
  void *ba[] = {b, stray};
  // The stray row in the list is passed over and does not stop b from being deleted.
  jdataview_deleterows(v, 2, ba);
  EXPECT_EQ(texts(v), Names{"a"});
}

TEST_F(Model, ClearingThreeSectionsLeavesOnlyTheFirstEmpty) {
  t_object *v = newView();
  jdataview_addrow(v, row("a"));
  jdataview_addrowtosection(v, jdataview_newsection(v, "two", nullptr, nullptr, 1, 1), row("b"));
  jdataview_addrowtosection(v, jdataview_newsection(v, "three", nullptr, nullptr, 0, 1), row("c"));
  ASSERT_EQ(jdataview_numsections(v), 3);
  jdataview_clear(v);
  EXPECT_EQ(jdataview_numsections(v), 1);
  EXPECT_EQ(jdataview_getnumrows(v), 0);
  // The first section survives with its name and loses its rows; the other two are removed whole.
  EXPECT_EQ(jdataview_section_getname(v, jdataview_getnthsection(v, 0)), S("default"));
}

TEST_F(Model, SettingsWhileSuspendedReachNoComponentAndOneInitFollows) {
  t_object *v = newView();
  DataViewComponent *comp = component(v);
  comp->forgetHeard();
  // From here to the matching end call the component is told nothing, while the view itself takes
  // every change.
  jdataview_init_nonotify_begin(v);
  jdataview_setheight(v, 30);
  jdataview_setfontsize(v, 11);
  jdataview_addcolumn(v, S("a"), nullptr);
  jdataview_addrow(v, row("x"));
  EXPECT_TRUE(comp->heard().empty());
  EXPECT_EQ(jdataview_getheight(v), 30) << "the value is stored all the same";
  jdataview_init_nonotify_end(v);
  // Four changes are summed up in one message, on which the component has to read the view afresh.
  EXPECT_EQ(heardNames(comp), Names{"init"});
}

TEST_F(Model, ANewComponentHearsTheReplayEvenWhileSuspendedThenThePendingSort) {
  t_object *v = newView();
  jdataview_addcolumn(v, S("name"), nullptr);
  // No component exists yet, so the view keeps the sort for the first one that comes.
  jdataview_sortcolumn(v, S("name"), 1);
  jdataview_init_nonotify_begin(v);
  // Suspension holds back changes but not this replay. The sort comes last, after the component
  // has heard the other settings.
  DataViewComponent *comp = component(v);
  EXPECT_EQ(heardNames(comp), (Names{"rowheightchanged", "fontnamechanged", "fontsizechanged", "canselectchanged",
                                     "update", "keyfocuschanged", "borderchanged", "sortcolumn"}));
  EXPECT_EQ(jdataview_getsortcolumn(v), jdataview_colname2id(v, S("name")));
  // Consumed: the next component gets no sort.
  DataViewComponent *second = component(v);
  EXPECT_EQ(count(second, "sortcolumn"), 0);
  EXPECT_EQ(count(comp, "sortcolumn"), 1);
}

TEST_F(Model, ACharacterHeightViewTellsItsNewComponentsFirst) {
  t_object *v = newView();
  jdataview_setusecharheightfont(v, 1);
  DataViewComponent *comp = component(v);
  ASSERT_FALSE(comp->heard().empty());
  // The first place matters here, as the replay goes on with the row height and the fonts.
  EXPECT_EQ(comp->heard()[0].first, "usecharheight");
}

TEST_F(Model, RestoringWidthsHidesAtZeroAndShowsBeforeSettingAWidth) {
  t_object *v = newView();
  t_jcolumn *a = jdataview_addcolumn(v, S("a"), nullptr);
  t_jcolumn *b = jdataview_addcolumn_hidden(v, S("b"), nullptr);
  jcolumn_setmaxwidth(b, 200);  // the header keeps widths within the limits
  DataViewComponent *comp = component(v);
  comp->forgetHeard();
  t_dictionary *d = dictionary_new();
  // A width of 0 means hidden, "nosuch" has no column and is skipped without a message, and 120 is
  // for a column that is hidden now.
  dictionary_appendlong(d, S("a"), 0);
  dictionary_appendlong(d, S("nosuch"), 10);
  dictionary_appendlong(d, S("b"), 120);
  jdataview_restorecolumnwidths(v, d);
  // Restoring does not take the dictionary over, so the caller frees it.
  freeobject(reinterpret_cast<t_object *>(d));
  // One message for a, which is hidden, then two for b: it is shown first and gets its width
  // afterwards.
  EXPECT_EQ(heardNames(comp), (Names{"visibilitychanged", "visibilitychanged", "columnwidthchanged"}));
  EXPECT_EQ(comp->heard()[0].second, a);
  EXPECT_EQ(comp->heard()[1].second, b);
  EXPECT_EQ(jcolumn_getvisible(a), 0);
  EXPECT_EQ(jcolumn_getvisible(b), 1);
  EXPECT_EQ(jcolumn_getwidth(b), 120);

  t_dictionary *saved = nullptr;
  // Makes a new dictionary, which the caller has to free. A hidden column is saved as 0, so
  // restoring it hides the column again.
  jdataview_savecolumnwidths(v, &saved);
  ASSERT_NE(saved, nullptr);
  t_atom_long wa = -1, wb = -1;
  EXPECT_EQ(dictionary_getlong(saved, S("a"), &wa), 0);
  EXPECT_EQ(dictionary_getlong(saved, S("b"), &wb), 0);
  EXPECT_EQ(wa, 0) << "hidden";
  EXPECT_EQ(wb, 120);
  freeobject(reinterpret_cast<t_object *>(saved));
}

TEST_F(Model, DeletingAnUnknownColumnNamePostsAnError) {
  t_object *v = newView();
  // Empties the console, so the line found below can only come from the deletion.
  console.take();
  jdataview_colname_delete(v, S("ghost"));
  auto lines = console.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "jdataview: no column ghost to delete");
}

TEST_F(Model, ADeletedColumnIsForgottenAsSearchReturnAndPendingSortColumn) {
  t_object *v = newView();
  t_jcolumn *c = jdataview_addcolumn(v, S("name"), nullptr);
  // The view now refers to this column from three places, and all of them must let go when it is
  // deleted, or they would point at freed memory.
  jdataview_setsearchcolumn(v, c);
  jdataview_setreturnkeycolumn(v, c);
  jdataview_sortcolumn(v, S("name"), 0);
  // With no component to sort, the request is kept as a pointer to the column.
  ASSERT_EQ(view(v)->pendingsortcolumn, c);
  jdataview_colname_delete(v, S("name"));
  EXPECT_EQ(view(v)->searchcolumn, nullptr);
  EXPECT_EQ(view(v)->returnkeycolumn, nullptr);
  EXPECT_EQ(view(v)->pendingsortcolumn, nullptr);
  // A later component gets no sort for it, and typing finds nothing.
  DataViewComponent *comp = component(v);
  EXPECT_EQ(count(comp, "sortcolumn"), 0);
  jdataview_addrow(v, row("apple"));
  char typed[] = "a";
  jdataview_keynavigate(v, typed);
  // "apple" begins with the typed letter, but without a search column there is no text to match it
  // against.
  EXPECT_EQ(comp->getNumSelectedRows(), 0);
}

TEST_F(Model, TheComponentHearsADeletedColumnBeforeItGoes) {
  t_object *v = newView();
  t_jcolumn *a = jdataview_addcolumn(v, S("a"), nullptr);
  t_jcolumn *b = jdataview_addcolumn(v, S("b"), nullptr);
  DataViewComponent *comp = component(v);
  // Columns stand in the component in the view's order: b has index 1 and moves to 0 when a goes.
  EXPECT_EQ(comp->getColumnIdOfIndex(1), b->id);
  // Kept apart, as the column itself may not be read once it is deleted.
  const int ida = a->id;
  comp->forgetHeard();
  jdataview_deletecolumn(v, a);
  EXPECT_EQ(heardNames(comp), Names{"columndeleted"});
  EXPECT_EQ(comp->getColumnIdOfIndex(0), b->id);
  EXPECT_EQ(jdataview_id2column(v, ida), nullptr);
  EXPECT_EQ(jdataview_getnthcolumn(v, 0), b);
}

TEST_F(Model, FreeingAViewWithoutComponentsSendsNothing) {
  t_object *v = newView();
  jdataview_addcolumn(v, S("a"), nullptr);
  jdataview_addrowtosection(v, jdataview_newsection(v, "two", nullptr, nullptr, 1, 1), row("b"));
  DataViewComponent *comp = component(v);
  // Takes the component off the view. It outlives the view here, so it can still be asked what it
  // heard.
  jdataview_patcherinvis(v, comp->getPatcherView());
  comp->forgetHeard();
  log.clear();
  freeView(v);
  EXPECT_TRUE(comp->heard().empty());
  EXPECT_EQ(logged("notify wantfree"), 0);
}

// Here the component stays attached, so the two cases differ in the change mark alone.
TEST_F(Model, FreeingAViewSendsWantfreeOnlyWhileAChangeIsInProgress) {
  const struct {
    char inchange;
    long expected;
  } cases[] = {{0, 0}, {1, 1}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.inchange);
    t_object *v = newView();
    DataViewComponent *comp = component(v);
    // Sets the mark directly and does not run a real change.
    view(v)->inchange = k.inchange;
    comp->forgetHeard();
    freeView(v);
    EXPECT_EQ(count(comp, "wantfree"), k.expected);
  }
}

TEST_F(Model, SectionsOpenAndCloseCarryingTheSelection) {
  t_object *v = newView();
  Row *a = row("a"), *b = row("b");
  jdataview_addrow(v, a);
  t_jdv_section *two = jdataview_newsection(v, "two", nullptr, nullptr, 1, 1);
  jdataview_addrowtosection(v, two, b);
  DataViewComponent *comp = component(v);
  // Selects a row of the section that is about to close, so the selection has to go somewhere
  // else.
  jdataview_selectrow(v, b, 1);
  ASSERT_EQ(comp->getNumSelectedRows(), 1);
  comp->forgetHeard();
  jdataview_section_setopen(v, two, 1);
  EXPECT_TRUE(comp->heard().empty()) << "no change, nothing sent";
  jdataview_section_setopen(v, two, 0);
  EXPECT_EQ(heardNames(comp), Names{"numrowschanged"});
  // The array ends with a null pointer and belongs to the caller, who frees it.
  void **sel = jdataview_getselectedrows(v);
  ASSERT_NE(sel, nullptr);
  EXPECT_EQ(sel[0], a) << "the first list row, the closed section's row gone";
  EXPECT_EQ(sel[1], nullptr);
  sysmem_freeptr(sel);
  char *state = nullptr;
  jdataview_getsectionopenness(v, &state);
  ASSERT_NE(state, nullptr);
  // One byte for each section, 1 for open, then a closing zero: the default section is open and
  // "two" is closed. The length 3 is given because a zero in the middle would end a plain string.
  EXPECT_EQ(std::string(state, 3), std::string("\1\0\0", 3));
  state[1] = 1;
  // Opens "two" again from the edited bytes and leaves the first section open.
  jdataview_setsectionopenness(v, state);
  sysmem_freeptr(state);
  EXPECT_EQ(jdataview_section_isopen(v, two), 1);
}

TEST_F(Model, TextInRowsJoinsTheNonEmptyCellsOfEachRow) {
  t_object *v = newView();
  jdataview_addcolumn(v, S("a"), nullptr);
  jdataview_addcolumn(v, S("b"), nullptr);
  Row *x = row("x"), *empty = row("");
  // A null pointer ends the list, and a row may stand in it twice.
  void *rowsOf[] = {x, empty, x, nullptr};
  char *text = nullptr;
  char sep[] = ", ";
  jdataview_gettextinrows(v, rowsOf, sep, &text);
  ASSERT_NE(text, nullptr);
  // Both columns give "x", joined by the separator, and each row that has text ends with a
  // carriage return. The empty row adds neither, so the two rows follow each other directly.
  EXPECT_STREQ(text, "x, x\rx, x\r");
  // The text is allocated for the caller, who frees it.
  sysmem_freeptr(text);
  void *onlyEmpty[] = {empty, nullptr};
  char *untouched = nullptr;
  // No cell has text, so nothing is allocated and the out pointer stays null.
  jdataview_gettextinrows(v, onlyEmpty, sep, &untouched);
  EXPECT_EQ(untouched, nullptr);
}

}  // namespace
}  // namespace zel::test::dataview
