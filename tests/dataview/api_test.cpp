// The data view's exported interface, one table per family: each row names
// the function, calls it with its arguments, and checks its answer and the
// notification a listed component hears. Also the answers at the edges:
// no component, an index past the end, empty texts, a null message.
#include <cstring>
#include <functional>

#include "dataview/jdatatest.h"
#include "tests/dataview/dataview_testing.h"
#include "tests/support/json_fixture.h"
#include "zel/jdataview.h"

namespace zel::test::dataview {
namespace {

// Calls the data view's functions on real views and checks both what they answer and what a
// listening component hears. The three tables go through Api::run, which builds a new view for
// each row, so a row does not see changes an earlier one made to its view. A row's lambda pairs a
// setter with a getter or a field read, because the table compares a single number. The later
// tests build their own views for what a table cannot show: untouched outputs, several related
// fields, copied text and box sizes.
t_symbol *S(const char *s) { return gensym(s); }

// One row of a family's table: the call (answering what it returned, as a
// number) and what the component hears last; "" when it hears nothing.
struct Call {
  // Used for the failure messages alone, so it may carry a remark such as "(count)" after the
  // name.
  const char *function;
  // Flags, counts, pointer comparisons and sizes are all brought to double to share one type. They
  // are compared exactly, which works for fractions such as 11.5 and 12.5 because a double holds
  // them without rounding.
  std::function<double(t_object *view, t_jcolumn *column)> call;
  double answer;
  const char *notification;
};

class Api : public DataViewTest {
 protected:
  // Runs each row on a fresh view with one column "a" and a listed
  // component.
  void run(const std::vector<Call> &table) {
    for (const Call &row : table) {
      t_object *v = newView();
      t_jcolumn *a = jdataview_addcolumn(v, S("a"), nullptr);
      // The this-> is needed because the loop variable row hides the fixture's function of that
      // name.
      jdataview_addrow(v, this->row("r1"));
      DataViewComponent *c = component(v);
      // The column and row are added before the component exists, and what it heard while being
      // attached is dropped here. What remains after the call therefore comes from the call.
      c->forgetHeard();
      const double got = row.call(v, a);
      // Draining has to come before the heard list is read, so that work the call left pending is
      // counted too.
      drain();
      EXPECT_EQ(got, row.answer) << row.function;
      // The test for an empty list guards back(), which is undefined on an empty container. The
      // name found is used for the failure messages alone.
      const std::string last = c->heard().empty() ? "" : c->heard().back().first;
      // A named notification has to be heard at least once, in any position, so a call may send
      // others as well. An empty name is stricter: the component must have heard nothing at all.
      if (*row.notification)
        EXPECT_GE(count(c, row.notification), 1) << row.function << " (last heard: " << last << ")";
      else
        EXPECT_TRUE(c->heard().empty()) << row.function << " notified " << last;
      freeView(v);
    }
  }
};

// Several settings are flags that turn a non-zero argument into 1: 7 for key focus, 5 for copying
// and 3 for the right-hand auto size all read back as 1. The last three rows expect silence, so a
// component is not told of scroll visibility, grid or auto size changes.
TEST_F(Api, LookAndBehaviourSettings) {
  // Its red part is 1, the number the two row colour entries read back. The lambdas hold it by
  // reference, which is fine because run finishes before this function returns.
  t_jrgba red{1, 0, 0, 1};
  run({
      {"jdataview_setheight", [](t_object *v, t_jcolumn *) { jdataview_setheight(v, 25); return jdataview_getheight(v); }, 25, "rowheightchanged"},
      {"jdataview_setcolumnheaderheight", [](t_object *v, t_jcolumn *) { jdataview_setcolumnheaderheight(v, 30); return jdataview_getcolumnheaderheight(v); }, 30, "columnheaderheightchanged"},
      {"jdataview_setfontname", [](t_object *v, t_jcolumn *) { jdataview_setfontname(v, S("Mono")); return (double)(jdataview_getfontname(v) == S("Mono")); }, 1, "fontnamechanged"},
      {"jdataview_setfontsize", [](t_object *v, t_jcolumn *) { jdataview_setfontsize(v, 11.5); return jdataview_getfontsize(v); }, 11.5, "fontsizechanged"},
      {"jdataview_setrowcolor1", [&](t_object *v, t_jcolumn *) { jdataview_setrowcolor1(v, &red); return view(v)->rowcolor1.red; }, 1, "rowcolorchanged"},
      {"jdataview_setrowcolor2", [&](t_object *v, t_jcolumn *) { jdataview_setrowcolor2(v, &red); return view(v)->rowcolor2.red; }, 1, "rowcolorchanged"},
      {"jdataview_setbordercolor", [&](t_object *v, t_jcolumn *) { jdataview_setbordercolor(v, &red); return (double)view(v)->bordercolorset; }, 1, "borderchanged"},
      {"jdataview_setborderthickness", [](t_object *v, t_jcolumn *) { jdataview_setborderthickness(v, 2); return (double)view(v)->borderthickness; }, 2, "borderchanged"},
      {"jdataview_setkeyfocusable", [](t_object *v, t_jcolumn *) { jdataview_setkeyfocusable(v, 7); return (double)view(v)->keyfocusable; }, 1, "keyfocuschanged"},
      {"jdataview_setcancopy", [](t_object *v, t_jcolumn *) { jdataview_setcancopy(v, 5); return (double)jdataview_getcancopy(v); }, 1, "cancopychanged"},
      {"jdataview_setcanpaste", [](t_object *v, t_jcolumn *) { jdataview_setcanpaste(v, 1); return (double)jdataview_getcanpaste(v); }, 1, "canpastechanged"},
      {"jdataview_setscrollvisible", [](t_object *v, t_jcolumn *) { return (double)jdataview_setscrollvisible(v, 1, 0); }, 0, ""},
      {"jdataview_setdrawgrid", [](t_object *v, t_jcolumn *) { jdataview_setdrawgrid(v, 1); return (double)view(v)->drawgrid; }, 1, ""},
      {"jdataview_setautosizeright", [](t_object *v, t_jcolumn *) { jdataview_setautosizeright(v, 3); return (double)view(v)->autosizeright; }, 1, ""},
  });
}

// The column setters take no view, yet the view's component hears them, so a column has to know
// which view it belongs to. Adding a hidden column sends a different notification from adding a
// visible one, and both width limits share one.
TEST_F(Api, ColumnsAndColumnSettings) {
  // Column "a" from run is the sole column at the start, so deleting it leaves 0. That lambda does
  // not touch the column after the delete. The jcolumn_update row shows that the symbol passed in
  // is itself what the component hears.
  run({
      {"jdataview_addcolumn", [](t_object *v, t_jcolumn *) { return (double)jcolumn_getvisible(jdataview_addcolumn(v, S("b"), nullptr)); }, 1, "columnadded"},
      {"jdataview_addcolumn_hidden", [](t_object *v, t_jcolumn *) { return (double)jcolumn_getvisible(jdataview_addcolumn_hidden(v, S("b"), nullptr)); }, 0, "columnadded_hidden"},
      {"jdataview_deletecolumn", [](t_object *v, t_jcolumn *a) { jdataview_deletecolumn(v, a); return (double)jdataview_getnumcolumns(v); }, 0, "columndeleted"},
      {"jdataview_colname2id (unknown)", [](t_object *v, t_jcolumn *) { return (double)jdataview_colname2id(v, S("zz")); }, -1, ""},
      {"jcolumn_setlabel", [](t_object *, t_jcolumn *a) { jcolumn_setlabel(a, S("A")); return (double)(a->label == S("A")); }, 1, "columnnamechanged"},
      {"jcolumn_setwidth", [](t_object *, t_jcolumn *a) { jcolumn_setwidth(a, 77); return (double)jcolumn_getwidth(a); }, 77, "columnwidthchanged"},
      {"jcolumn_setmaxwidth", [](t_object *, t_jcolumn *a) { jcolumn_setmaxwidth(a, 300); return (double)a->maxwidth; }, 300, "columnminmaxchanged"},
      {"jcolumn_setminwidth", [](t_object *, t_jcolumn *a) { jcolumn_setminwidth(a, 3); return (double)a->minwidth; }, 3, "columnminmaxchanged"},
      {"jcolumn_setvisible", [](t_object *, t_jcolumn *a) { jcolumn_setvisible(a, 0); return (double)jcolumn_getvisible(a); }, 0, "visibilitychanged"},
      {"jcolumn_setsortable", [](t_object *, t_jcolumn *a) { jcolumn_setsortable(a, 0); return (double)a->sortable; }, 0, "sortablechanged"},
      {"jcolumn_setdraggable", [](t_object *, t_jcolumn *a) { jcolumn_setdraggable(a, 0); return (double)a->draggable; }, 0, "draggablechanged"},
      {"jcolumn_sethideable", [](t_object *, t_jcolumn *a) { jcolumn_sethideable(a, 1); return (double)a->hideable; }, 1, "hideablechanged"},
      {"jcolumn_update", [](t_object *, t_jcolumn *a) { jcolumn_update(a, S("showallcolumns")); return 0.0; }, 0, "showallcolumns"},
      {"jcolumn_setindentspacing", [](t_object *, t_jcolumn *a) { return jcolumn_setindentspacing(a, 12.5); }, 12.5, ""},
      {"jcolumn_setcheckbox", [](t_object *, t_jcolumn *a) { return (double)jcolumn_setcheckbox(a, S("check")); }, 1, ""},
  });
}

// Some answers are less obvious. Deleting a row the view does not hold leaves the count at 1 but
// still sends numrowschanged. Clearing a view that was given a second section leaves one section.
// Asking for the section at index count, one past the last, gives null.
TEST_F(Api, SectionsRowsSelectionAndSorting) {
  // In these lambdas rows.back() is the row made last, which is the "r1" that run has just added.
  // It has to be that one, since the calls act on a row the view holds.
  run({
      {"jdataview_addrow", [this](t_object *v, t_jcolumn *) { jdataview_addrow(v, row("r2")); return (double)jdataview_getnumrows(v); }, 2, "numrowschanged"},
      {"jdataview_deleterow (not held)", [this](t_object *v, t_jcolumn *) { jdataview_deleterow(v, row("x")); return (double)jdataview_getnumrows(v); }, 1, "numrowschanged"},
      {"jdataview_clear", [](t_object *v, t_jcolumn *) { jdataview_newsection(v, "b", nullptr, nullptr, 1, 1); jdataview_clear(v); return (double)jdataview_numsections(v); }, 1, "numrowschanged"},
      {"jdataview_section_setopen", [](t_object *v, t_jcolumn *) { jdataview_section_setopen(v, jdataview_getnthsection(v, 0), 0); return (double)jdataview_section_isopen(v, jdataview_getnthsection(v, 0)); }, 0, "numrowschanged"},
      {"jdataview_section_setheadervisible", [](t_object *v, t_jcolumn *) { jdataview_section_setheadervisible(v, jdataview_getnthsection(v, 0), 1); return (double)jdataview_section_headervisible(v, jdataview_getnthsection(v, 0)); }, 1, ""},
      {"jdataview_getnthsection (count)", [](t_object *v, t_jcolumn *) { return (double)(jdataview_getnthsection(v, jdataview_numsections(v)) == nullptr); }, 1, ""},
      {"jdataview_selectcell", [this](t_object *v, t_jcolumn *) { jdataview_selectcell(v, S("a"), &rows.back()); return (double)jdataview_selectedrowcount(v); }, 1, "selectcell"},
      {"jdataview_enablerow", [this](t_object *v, t_jcolumn *) { jdataview_enablerow(v, &rows.back(), 0); return 0.0; }, 0, "rowchanged"},
      {"jdataview_showrow", [this](t_object *v, t_jcolumn *) { jdataview_showrow(v, &rows.back()); return 0.0; }, 0, "showrow"},
      {"jdataview_resort", [](t_object *v, t_jcolumn *) { jdataview_resort(v); return 0.0; }, 0, "resort"},
      {"jdataview_sortcolumn", [](t_object *v, t_jcolumn *a) { jdataview_sortcolumn(v, S("a"), 0); return (double)jcolumn_getsortdirection(a); }, 0, "sortcolumn"},
      {"jdataview_getvertscrollvalues (shown)", [](t_object *v, t_jcolumn *) { double d[4]; return (double)jdataview_getvertscrollvalues(v, d, d + 1, d + 2, d + 3); }, 0, ""},
  });
}

// What a view without a component answers.
TEST_F(Api, WithoutAComponentReadersAnswerNothingAndLeaveTheirOutputs) {
  t_object *v = newView();
  jdataview_addcolumn(v, S("a"), nullptr);
  Row *r = row("r");
  jdataview_addrow(v, r);
  // The value -7 marks outputs that were not written; the loop below checks that both failing
  // calls left the four numbers alone.
  double out[4] = {-7, -7, -7, -7};
  // With a component the same call answers 0, as the last row of the table above expects. Here -1
  // tells the caller that the outputs hold nothing of use.
  EXPECT_EQ(jdataview_getvertscrollvalues(v, out, out + 1, out + 2, out + 3), -1);
  EXPECT_EQ(jdataview_gethorizscrollvalues(v, out, out + 1, out + 2, out + 3), -1);
  for (double d : out) EXPECT_EQ(d, -7);
  EXPECT_EQ(jdataview_getsortcolumn(v), 0);
  EXPECT_EQ(jdataview_selectedrowcount(v), 0);
  // The count pointer may be null here.
  EXPECT_EQ(jdataview_getselectedrowsforview(v, nullptr), nullptr);
  t_atom_long n = -3;
  EXPECT_EQ(jdataview_section_getallrows(v, jdataview_getnthsection(v, 0), &n), nullptr);
  EXPECT_EQ(jdataview_iscelltextselected(v, 1), 0);
}

TEST_F(Api, ColumnVisibilityByNameIsKeptForOldCallersOnly) {
  t_object *v = newView();
  t_jcolumn *h = jdataview_addcolumn_hidden(v, S("h"), nullptr);
  // The answer by name is 1 whatever the column's state, so it cannot be used to find out whether
  // a column is shown; jcolumn_getvisible on the column itself can.
  EXPECT_EQ(jdataview_colname_getvisible(v, S("h")), 1) << "a hidden column";
  EXPECT_EQ(jdataview_colname_getvisible(v, S("nosuch")), 1) << "an unknown name";
  jdataview_colname_setvisible(v, S("h"), 1);
  // The set by name was ignored: the column still reports hidden through its own getter.
  EXPECT_EQ(jcolumn_getvisible(h), 0) << "changes nothing";
}

TEST_F(Api, TextInRowsIsOneLinePerRowOrNothing) {
  t_object *v = newView();
  jdataview_addcolumn(v, S("a"), nullptr);
  jdataview_addcolumn(v, S("b"), nullptr);
  Row *empty = row(""), *full = row("x"), *other = row("yz");
  // Row lists end with a null pointer, as no count is passed.
  void *blank[] = {empty, nullptr};
  // A marker that is not dereferenced. When no row has text the function leaves the output alone,
  // so a caller has to give the pointer a known value first.
  char *text = reinterpret_cast<char *>(0x1);
  jdataview_gettextinrows(v, blank, const_cast<char *>(","), &text);
  EXPECT_EQ(text, reinterpret_cast<char *>(0x1)) << "nothing written";
  void *both[] = {full, empty, other, nullptr};
  text = nullptr;
  jdataview_gettextinrows(v, both, const_cast<char *>(","), &text);
  ASSERT_NE(text, nullptr);
  // Both columns show the row's own text, so "x" becomes "x,x". The empty row adds no line, not
  // even a bare separator. A carriage return ends each line, the last one included.
  EXPECT_STREQ(text, "x,x\ryz,yz\r");
  // The text was allocated for the caller, who frees it.
  sysmem_freeptr(text);
}

TEST_F(Api, ACheckBoxWithANullMessageClearsItsFlagsAndMessage) {
  t_object *v = newView();
  t_jcolumn *c = jdataview_addcolumn(v, S("c"), nullptr);
  // Turning the check box on also makes the column numeric and stores the message, so the three
  // fields change together. The return value is the new state of the flag.
  EXPECT_EQ(jcolumn_setcheckbox(c, S("check")), 1);
  EXPECT_EQ(c->checkbox, 1);
  EXPECT_EQ(c->numeric, 1);
  EXPECT_EQ(c->valuemsg, S("check"));
  // Null is the way to turn it off: the same three fields go back, and the answer is 0.
  EXPECT_EQ(jcolumn_setcheckbox(c, nullptr), 0);
  EXPECT_EQ(c->checkbox, 0);
  EXPECT_EQ(c->numeric, 0);
  EXPECT_EQ(c->valuemsg, nullptr);
}

TEST_F(Api, ContainerSizeChangeFollowsTheEdgesItIsAskedTo) {
  jdatatest_initclass();
  t_object *patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  ASSERT_NE(patcher, nullptr);
  struct Case {
    int right, bottom;
    double width, height;  // the box's size after
  };
  // The box starts at 10,20 with size 100 by 50 in a container of 400 by 300. Following the right
  // edge gives 400 - 10 = 390 for the width, and following the bottom edge gives 300 - 20 = 280
  // for the height. An edge not asked for keeps its old size.
  const Case cases[] = {{0, 0, 100, 50}, {1, 0, 390, 50}, {0, 1, 100, 280}, {1, 1, 390, 280}};
  for (const Case &k : cases) {
    // A new box for each case, since the call resizes the one it is given and the next case must
    // start from 100 by 50 again.
    t_object *box = newObjectFromJson(patcher, R"({"box":{"zelclass":"fcb","patching_rect":[10,20,100,50]}})");
    ASSERT_NE(box, nullptr);
    // Marks for outputs that were not written.
    double w = -1, h = -1;
    EXPECT_EQ(jdataview_containersizechange(box, &w, &h, k.right, k.bottom, 400, 300), 1);
    t_rect r{};
    jbox_get_patching_rect(box, &r);
    EXPECT_EQ(r.width, k.width) << k.right << k.bottom;
    EXPECT_EQ(r.height, k.height) << k.right << k.bottom;
    // The new size is reported just for an edge that is followed; otherwise the caller's value
    // stays, here -1.
    EXPECT_EQ(w, k.right ? k.width : -1);
    EXPECT_EQ(h, k.bottom ? k.height : -1);
    freeobject(box);
  }
  // A null box is accepted, with null outputs too, and still answers 1. The answer therefore does
  // not tell whether something was resized.
  EXPECT_EQ(jdataview_containersizechange(nullptr, nullptr, nullptr, 1, 1, 10, 10), 1);
  // Freed after the loop, because the boxes were created in this patcher.
  freeobject(patcher);
}

}  // namespace
}  // namespace zel::test::dataview
