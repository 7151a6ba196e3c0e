// Sorting by a column through the client's values, texts or own
// comparison, and type-ahead over the search column.
#include "tests/dataview/dataview_testing.h"

namespace zel::test::dataview {
namespace {

using Names = std::vector<std::string>;
t_symbol *S(const char *s) { return gensym(s); }

class Sorting : public DataViewTest {
 protected:
  // Rows with these texts and values in the first section, a "name" and a
  // numeric "value" column.
  t_object *table(const std::vector<std::pair<std::string, double>> &items) {
    t_object *v = newView();
    jdataview_addcolumn(v, S("name"), nullptr);
    // The numeric flag makes a sort on this column compare the numbers of the rows. The "name"
    // column stays textual.
    jcolumn_setnumeric(jdataview_addcolumn(v, S("value"), nullptr), 1);
    // Rows go in as listed, so the order of the items is the one that tests on equal entries
    // compare against.
    for (const auto &[t, n] : items) jdataview_addrow(v, row(t, n));
    return v;
  }
};

TEST_F(Sorting, NumericForwardsMaySwapEqualValuesBackwardsKeepsThem) {
  t_object *v = table({{"b", 2}, {"x1", 1}, {"x2", 1}, {"a", 3}});
  jdataview_sort(v, S("value"), 0);
  EXPECT_EQ(texts(v), (Names{"a", "b", "x1", "x2"})) << "backwards keeps equal values in order";
  jdataview_sort(v, S("value"), 1);
  const Names forwards = texts(v);
  // The first two places belong to "x1" and "x2", both with value 1, and their order is left open.
  // Only the rest is compared: "b" with 2 before "a" with 3.
  EXPECT_EQ(Names(forwards.begin() + 2, forwards.end()), (Names{"b", "a"}));
  EXPECT_EQ(jcolumn_getsortdirection(jdataview_getnamedcolumn(v, S("value"))), 1);
}

TEST_F(Sorting, TextualKeepsEqualTextsBothWaysWithoutCase) {
  // The three spellings of alpha count as equal and differ only in when they were added. They stay
  // in that order in both directions, so backwards is not simply the forwards list reversed.
  t_object *v = table({{"beta", 1}, {"Alpha", 2}, {"alpha", 3}, {"ALPHA", 4}});
  jdataview_sort(v, S("name"), 1);
  EXPECT_EQ(texts(v), (Names{"Alpha", "alpha", "ALPHA", "beta"}));
  jdataview_sort(v, S("name"), 0);
  EXPECT_EQ(texts(v), (Names{"beta", "Alpha", "alpha", "ALPHA"}));
  EXPECT_EQ(jcolumn_getsortdirection(jdataview_getnamedcolumn(v, S("name"))), 0);
}

TEST_F(Sorting, EverySectionSortsAndUnsortableOrUnknownColumnsChangeNothing) {
  t_object *v = table({{"c", 0}, {"a", 0}});
  t_jdv_section *two = jdataview_newsection(v, "two", nullptr, nullptr, 0, 1);
  jdataview_addrowtosection(v, two, row("z"));
  jdataview_addrowtosection(v, two, row("y"));
  // Two calls that must do nothing share one check: the first names a column marked unsortable,
  // the second a column that does not exist. Turning the flag on again below shows that the flag
  // alone held the first one back.
  jcolumn_setsortable(jdataview_getnamedcolumn(v, S("name")), 0);
  jdataview_sort(v, S("name"), 1);
  jdataview_sort(v, S("nosuch"), 1);
  EXPECT_EQ(texts(v), (Names{"c", "a"}));
  jcolumn_setsortable(jdataview_getnamedcolumn(v, S("name")), 1);
  jdataview_sort(v, S("name"), 1);
  EXPECT_EQ(texts(v), (Names{"a", "c"}));
  EXPECT_EQ(texts(v, two), (Names{"y", "z"})) << "closed sections sort too";
}

TEST_F(Sorting, AClientWithoutTheCustomSortMethodLeavesEverySectionAsItIs) {
  t_object *v = table({{"c", 0}, {"a", 0}});
  jdataview_addrowtosection(v, jdataview_newsection(v, "two", nullptr, nullptr, 1, 1), row("z"));
  // The client has no method of this name. The sort then gives up altogether and does not fall
  // back to comparing texts, which would have put "a" before "c".
  jcolumn_setcustomsort(jdataview_getnamedcolumn(v, S("name")), S("nosuchsort"));
  jdataview_sort(v, S("name"), 1);
  EXPECT_EQ(texts(v), (Names{"c", "a"}));
  // Searching backwards from position 0 can only match at the start of the line, so this tests for
  // a prefix. No "sortdata" line means that the client was not even told of the sort.
  for (const auto &l : log) EXPECT_EQ(l.rfind("sortdata", 0), std::string::npos) << l;
}

TEST_F(Sorting, TheCustomComparisonSortsBetweenTwoSortdataCallsPerSection) {
  t_object *v = table({{"c", 0}, {"a", 0}, {"b", 0}});
  // A section with a single row needs no comparing, yet it gets its own pair of "sortdata" calls.
  // Two sections therefore give two calls with the record and two with null.
  jdataview_addrowtosection(v, jdataview_newsection(v, "two", nullptr, nullptr, 1, 1), row("q"));
  t_jcolumn *c = jdataview_getnamedcolumn(v, S("name"));
  jcolumn_setcustomsort(c, gensym(kCustomSort));
  log.clear();
  jdataview_sort(v, S("name"), 1);
  EXPECT_EQ(texts(v), (Names{"a", "b", "c"}));
  EXPECT_EQ(logged("sortdata name record"), 2);
  EXPECT_EQ(logged("sortdata name null"), 2);
  // How many comparisons are made depends on the sorting algorithm, so the test asks only that the
  // client's own one was used.
  EXPECT_GT(logged("compare"), 0);
  // The sort record names the column while the client sorts.
  EXPECT_EQ(s_jdataview_psr.column, c);
  // The record is read after the sort has returned, so it keeps naming the last view and column
  // until another sort or the deletion of that column changes it.
  EXPECT_EQ(s_jdataview_psr.dataview, view(v));
}

TEST_F(Sorting, WithOverrideSortTheClientIsToldButTheRowsKeepTheirOrder) {
  t_object *v = table({{"c", 0}, {"a", 0}});
  jdataview_addrowtosection(v, jdataview_newsection(v, "two", nullptr, nullptr, 1, 1), row("q"));
  t_jcolumn *c = jdataview_getnamedcolumn(v, S("name"));
  jcolumn_setcustomsort(c, gensym(kCustomSort));
  // The client takes over the ordering, so the model makes no comparison of its own. The exact log
  // below has no "compare" line and shows each section's pair closed before the next one opens.
  jcolumn_setoverridesort(c, 1);
  log.clear();
  jdataview_sort(v, S("name"), 1);
  EXPECT_EQ(texts(v), (Names{"c", "a"}));
  EXPECT_EQ(log, (Names{"sortdata name record", "sortdata name null", "sortdata name record", "sortdata name null"}));
}

TEST_F(Sorting, ASortStartedWhileOneRunsIsRefused) {
  t_object *v = table({{"c", 0}, {"a", 0}, {"b", 0}});
  t_object *other = table({{"z", 0}, {"y", 0}});
  jcolumn_setcustomsort(jdataview_getnamedcolumn(v, S("name")), gensym(kCustomSort));
  // This tells the test client to start a sort of the second view from inside a callback of the
  // first one's sort.
  client->nestedSortView = other;
  // Emptying the console first makes the single line found later the refusal of the inner sort.
  console.take();
  jdataview_sort(v, S("name"), 1);
  client->nestedSortView = nullptr;
  auto lines = console.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "jdataview_sort: a sort is already running");
  EXPECT_EQ(texts(v), (Names{"a", "b", "c"})) << "the running sort ends as it began";
  EXPECT_EQ(texts(other), (Names{"z", "y"}));
  // The sort record is shared by all views. The refused sort must leave it alone, or the outer
  // sort would go on with the wrong view.
  EXPECT_EQ(s_jdataview_psr.dataview, view(v));
  jdataview_sort(other, S("name"), 1);
  EXPECT_EQ(texts(other), (Names{"y", "z"})) << "once it is over, sorting works again";
}

TEST_F(Sorting, ATextThatFillsTheBufferIsReadOnlyAsFarAsItsSize) {
  // Two rows carry the long text and one a short text. A read past the end of the buffer could
  // spoil the comparison; read within it, the long texts are equal and come after "a".
  t_object *v = table({{kFillsBuffer, 0}, {"a", 0}, {kFillsBuffer, 0}});
  jdataview_sort(v, S("name"), 1);
  EXPECT_EQ(texts(v), (Names{"a", kFillsBuffer, kFillsBuffer}));
  // After the sort, index 0 is "a", so index 1 is the first long row. The null entry ends the list
  // of rows.
  void *rowsOf[] = {indexmap_datafromindex(jdataview_getnthsection(v, 0)->rows, 1), nullptr};
  char *text = nullptr;
  char sep[] = "|";
  jdataview_gettextinrows(v, rowsOf, sep, &text);
  ASSERT_NE(text, nullptr);
  // Both columns give the same long text for the row, 511 characters each, joined by the separator
  // and closed by a carriage return. The buffer is allocated by the call and freed here.
  EXPECT_EQ(std::string(text), std::string(511, 'x') + "|" + std::string(511, 'x') + "\r");
  sysmem_freeptr(text);
  t_jcolumn *name = jdataview_getnamedcolumn(v, S("name"));
  jdataview_setsearchcolumn(v, name);
  DataViewComponent *comp = component(v);
  // The key function takes a writable text, so an array is used and not a literal.
  char typed[] = "x";
  jdataview_keynavigate(v, typed);
  EXPECT_EQ(comp->getNumSelectedRows(), 1);
}

TEST_F(Sorting, ASortColumnChosenBeforeAnyComponentSortsTheFirstComponentMade) {
  t_object *v = table({{"b", 0}, {"c", 0}, {"a", 0}});
  // The choice is kept in the view until a component can carry it out. Until then the sort column
  // reads 0 and the rows stay as added.
  jdataview_sortcolumn(v, S("name"), 0);
  EXPECT_EQ(texts(v), (Names{"b", "c", "a"})) << "nothing sorts without a component";
  EXPECT_EQ(jdataview_getsortcolumn(v), 0);
  // Creating the component applies the stored choice, and the 0 given above as direction makes it
  // backwards: c, b, a.
  DataViewComponent *comp = component(v);
  EXPECT_EQ(texts(v), (Names{"c", "b", "a"}));
  EXPECT_EQ(jdataview_getsortcolumn(v), jdataview_colname2id(v, S("name")));
  EXPECT_FALSE(comp->isSortedForwards());
  // With a component, the choice goes out at once and a resort repeats it.
  jdataview_sortcolumn(v, S("name"), 1);
  EXPECT_EQ(texts(v), (Names{"a", "b", "c"}));
  // A new row goes to the end whatever the sort order is. Only the resort, which repeats the last
  // column and direction, brings "0" to the front.
  jdataview_addrow(v, row("0"));
  jdataview_resort(v);
  EXPECT_EQ(texts(v).front(), "0");
}

TEST_F(Sorting, SortingAfterTheSortColumnWasDeletedChangesNothing) {
  t_object *v = table({{"b", 0}, {"a", 0}});
  DataViewComponent *comp = component(v);
  jdataview_sortcolumn(v, S("name"), 1);
  ASSERT_EQ(texts(v), (Names{"a", "b"}));
  // Deleting the column also clears it from the shared sort record and from the component. The
  // resort then has no column to repeat, the sort by name finds none, and "0" stays at the end
  // where it was added.
  jdataview_colname_delete(v, S("name"));
  EXPECT_EQ(s_jdataview_psr.column, nullptr);
  EXPECT_EQ(comp->getSortColumnId(), 0);
  jdataview_addrow(v, row("0"));
  jdataview_resort(v);
  jdataview_sort(v, S("name"), 1);
  EXPECT_EQ(texts(v), (Names{"a", "b", "0"}));
}

// ---- type-ahead

class TypeAhead : public DataViewTest {
 protected:
  void SetUp() override {
    DataViewTest::SetUp();
    v = newView();
    t_jcolumn *name = jdataview_addcolumn(v, S("name"), nullptr);
    jdataview_addcolumn(v, S("other"), nullptr);
    jdataview_setsearchcolumn(v, name);
    // The rows are added out of alphabetical order on purpose: "cherry" has list index 0, "apple"
    // 1 and "banana" 2, so a list position cannot be mistaken for an alphabetical one.
    for (const char *t : {"cherry", "apple", "banana"}) jdataview_addrow(v, row(t));
    comp = component(v);
  }
  // The text of the first component's selected row, "" for none.
  std::string selected() {
    // The result may be null, so both the array and its first entry are checked. The text is
    // copied out before the array is freed.
    void **sel = jdataview_getselectedrows(v);
    std::string out = sel && sel[0] ? static_cast<Row *>(sel[0])->text : "";
    sysmem_freeptr(sel);
    return out;
  }
  std::string type(const char *text) {
    // The copy gives the key function the writable text it needs. The whole text typed so far is
    // passed each time, not just the newest letter.
    std::string t = text;
    jdataview_keynavigate(v, t.data());
    return selected();
  }
  t_object *v = nullptr;
  DataViewComponent *comp = nullptr;
};

TEST_F(TypeAhead, TypedTextsSelectTheseRows) {
  // A first letter that some row has is enough to stay with that row: "az" gives "apple" although
  // no text begins that way, and "apple pie" is found though it is longer than the entry. Case is
  // ignored, as "CHE" shows.
  const struct {
    const char *typed, *expected;
  } cases[] = {
      {"b", "banana"}, {"bz", "banana"}, {"c", "cherry"}, {"ch", "cherry"}, {"CHE", "cherry"},
      {"bb", "banana"}, {"apple pie", "apple"}, {"B", "banana"}, {"az", "apple"},
      // Before every entry the first, after every entry the last.
      {"0", "apple"}, {"!", "apple"}, {"z", "cherry"}, {"~", "cherry"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.typed);
    // The null text keeps the cases apart, so each one is looked up as a burst of its own.
    jdataview_keynavigate(v, nullptr);
    EXPECT_EQ(type(k.typed), k.expected);
  }
}

TEST_F(TypeAhead, ALetterBetweenTwoFirstLettersSelectsTheFirstRowAfterIt) {
  // In alphabetical order the rows are apple, banana, cherry, dates, fig. Nothing starts with "e",
  // so the search goes on to "fig"; "z" lies past the end and takes the last entry, which is "fig"
  // again.
  jdataview_addrow(v, row("fig"));
  jdataview_addrow(v, row("dates"));
  const struct {
    const char *typed, *expected;
  } cases[] = {{"e", "fig"}, {"ez", "fig"}, {"d", "dates"}, {"z", "fig"}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.typed);
    jdataview_keynavigate(v, nullptr);
    EXPECT_EQ(type(k.typed), k.expected);
  }
}

TEST_F(TypeAhead, AFoundRowIsSelectedScrolledToAndToldToTheClient) {
  // SetUp may already have written to the log, so it is emptied to let the count cover this one
  // search.
  log.clear();
  EXPECT_EQ(type("b"), "banana");
  EXPECT_EQ(logged("selected name banana"), 1);
  // The index is that of the list, where "banana" was added third. Searching by text does not
  // reorder the rows.
  EXPECT_EQ(comp->lastScrolledRow(), 2);
  EXPECT_EQ(comp->lastScrolledColumn(), jdataview_colname2id(v, S("name"))) << "two columns: the column too";
  ASSERT_FALSE(comp->heard().empty());
  EXPECT_EQ(comp->heard().back().first, "selectcell");
}

TEST_F(TypeAhead, AnEmptyTextOnlyDropsTheCacheSoNewRowsAreSeenAfterAPause) {
  EXPECT_EQ(type("a"), "apple");
  jdataview_addrow(v, row("avocado"));
  // The first key built the cache from three rows, of which only "apple" begins with "a". The
  // second text is looked up in that same cache, so it lands on "apple" again.
  EXPECT_EQ(type("av"), "apple") << "the cache of this burst does not know the new row";
  char empty[] = "";
  jdataview_keynavigate(v, empty);
  EXPECT_EQ(view(v)->navcache, nullptr);
  EXPECT_EQ(selected(), "apple") << "the selection stays";
  // With the cache gone, this search builds a new one that includes the added row, and the same
  // text now finds "avocado".
  EXPECT_EQ(type("av"), "avocado");
}

TEST_F(TypeAhead, RowsOfClosedSectionsAreNeverFound) {
  t_jdv_section *closed = jdataview_newsection(v, "closed", nullptr, nullptr, 0, 1);
  jdataview_addrowtosection(v, closed, row("zucchini"));
  // If the closed row were in the cache, "zu" would match "zucchini". Without it the text lies
  // past every entry, so the last open one, "cherry", is taken.
  EXPECT_EQ(type("zu"), "cherry");
}

TEST_F(TypeAhead, WithoutASearchColumnNothingIsSelected) {
  jdataview_setsearchcolumn(v, nullptr);
  EXPECT_EQ(type("b"), "");
  // Without a column to read from, the search stops before it builds a cache, so nothing is left
  // behind for a later burst to use.
  EXPECT_EQ(view(v)->navcache, nullptr);
}

}  // namespace
}  // namespace zel::test::dataview
