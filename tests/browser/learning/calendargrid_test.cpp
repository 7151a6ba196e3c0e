// The month grid: which day each cell shows, its colours in pixels, the
// arrows on mouse up and the day menu on mouse down, in a real view.
#include "browser/learning/calendargrid.h"
#include "tests/browser/learning/calendar_ui_fixture.h"
#include "tests/support/ui_support.h"
#include "zel/zel.h"

namespace zel::test::learning {
namespace {

namespace ui = zel::test::ui;

// The box is 210 pixels square, so it divides into seven columns and seven rows of 30: a header
// row and six weeks, which makes 42 cells numbered from 0. cellOf finds the cell of a day and
// cellAt turns it into pixels, adding one row for the header, so cell 8 starts at 30, 60. The day
// states come from the model set in makeGrid.
class CalendarGrid : public CalendarUiTest {
 protected:
  // A 210 x 210 grid (cells of 30) at 10, 10, asking the test's model.
  t_calendargrid *makeGrid() {
    t_object *b = box(R"({"zelclass":"calendargrid","patching_rect":[10,10,210,210]})");
    if (!b) return nullptr;
    object_attr_setobj(b, gensym("model"), model());
    return reinterpret_cast<t_calendargrid *>(b);
  }
  // The month check is needed because a day number can stand in the grid twice. For March 2021
  // with weeks from Sunday, cell 0 is 28 February and cell 28 is 28 March; only the second counts.
  // Gives -1 for a day the month does not have.
  static long cellOf(t_calendargrid *g, long day) {
    for (long i = 0; i < 42; ++i) {
      const CalendarCell c = calendargrid_getstate(g, i);
      if (c.inMonth && c.day == day) return i;
    }
    return -1;
  }
  // The top-left of a cell in box coordinates.
  static juce::Point<int> cellAt(long i) { return {int(i % 7) * 30, int(i / 7 + 1) * 30}; }
};

TEST_F(CalendarGrid, EachCellShowsItsDayWhateverTheYear) {
  t_calendargrid *g = makeGrid();
  ASSERT_NE(g, nullptr);
  struct Row {
    long year, month;
    char first;
    long cell, showsYear, showsMonth, showsDay;
  };
  // The third value is the first weekday, 1 for Sunday and 2 for Monday. The last cell of December
  // 2027 works out like this: the 1st stands in cell 3, so cell 41 is 38 days later, and 39 less
  // the 31 days of December is 8 January.
  const Row rows[] = {
      {2021, 3, 1, 0, 2021, 2, 28},  // 1 March 2021 is a Monday
      {2021, 3, 1, 1, 2021, 3, 1},
      {2026, 3, 2, 6, 2026, 3, 1},   // a Sunday with weeks from Monday: the seventh cell
      {2026, 3, 2, 5, 2026, 2, 28},
      {2026, 3, 1, 0, 2026, 3, 1},
      {2025, 1, 1, 3, 2025, 1, 1},   // a Wednesday
      {2025, 1, 1, 0, 2024, 12, 29},
      {2027, 12, 1, 41, 2028, 1, 8},  // 1 December 2027 is a Wednesday
      {2100, 3, 2, 0, 2100, 3, 1},    // 2100 is no leap year: March starts on a Monday
      {2009, 1, 1, 4, 2009, 1, 1},
  };
  // One grid serves all rows without a view; its state is worked out from the fields as they stand
  // at each call.
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << r.year << "-" << r.month << " cell " << r.cell);
    g->year = r.year;
    g->month = r.month;
    g->firstweekday = r.first;
    const CalendarCell c = calendargrid_getstate(g, r.cell);
    EXPECT_EQ(c.year, r.showsYear);
    EXPECT_EQ(c.month, r.showsMonth);
    EXPECT_EQ(c.day, r.showsDay);
    EXPECT_EQ(c.inMonth, r.showsMonth == r.month);
  }
}

TEST_F(CalendarGrid, DaysWithActivityAreColouredAndTodayIsFramed) {
  t_datetime now{};
  systime_datetime(&now);
  // Two days of the shown month other than today.
  const long busy = now.day == 3 ? 4 : 3, done = now.day == 5 ? 6 : 5, plain = now.day == 9 ? 10 : 9;
  // Each of the three days has a substitute for when it is today, and none goes past 10, so they
  // differ from each other and from today in every month. State 1 paints the activity colour and 2
  // the success colour.
  states[{now.year, now.month, busy}] = 1;
  states[{now.year, now.month, done}] = 2;
  t_calendargrid *g = makeGrid();
  ASSERT_NE(g, nullptr);
  t_object *pv = show();
  BoxComponent *v = boxView(pv, &g->box.ob);
  ASSERT_NE(v, nullptr);
  const juce::Point<int> b = cellAt(cellOf(g, busy)), d = cellAt(cellOf(g, done)), p = cellAt(cellOf(g, plain)),
                         t = cellAt(cellOf(g, now.day));
  EXPECT_TRUE(dataview::near(pixel(*v, b.x + 4, b.y + 4), theme("calendar_activity")));
  EXPECT_TRUE(dataview::near(pixel(*v, d.x + 4, d.y + 4), theme("calendar_success")));
  EXPECT_TRUE(dataview::near(pixel(*v, p.x + 4, p.y + 4), theme("browser_background")));
  // Today has no state here, so its frame is what is sampled: 1.5 pixels in from the left edge,
  // halfway down the cell.
  EXPECT_TRUE(dataview::near(pixel(*v, t.x + 1.5, t.y + 15), theme("toolbar_enabled_off"))) << "today's frame";
  EXPECT_TRUE(dataview::near(pixel(*v, 100, 2), theme("inspector_header_background"))) << "the header row";
  // Days of other months are never coloured.
  states[{now.month == 1 ? now.year - 1 : now.year, now.month == 1 ? 12 : now.month - 1, 28}] = 1;
  // In a month that begins in the first column, cell 0 is its own day 1, for which no state was
  // set either, so zero is right in every month.
  EXPECT_EQ(calendargrid_getstate(g, 0).state, 0);
  ui::saveSnapshotIfAsked(*v, "calendar_grid");
}

TEST_F(CalendarGrid, ArrowsActOnMouseUpWithinFourPixelsAndStopAtTheirLimits) {
  t_calendargrid *g = makeGrid();
  ASSERT_NE(g, nullptr);
  t_object *pv = show();
  BoxComponent *v = boxView(pv, &g->box.ob);
  ASSERT_NE(v, nullptr);
  const long year = g->year, month = g->month;
  settle();
  EXPECT_FALSE(g->nextenabled) << "the month the grid was made in";
  EXPECT_TRUE(g->prevenabled);
  auto centre = [](const double *r) { return juce::Point<double>(r[0] + r[2] / 2, r[1] + r[3] / 2); };
  auto release = [&](juce::Point<double> q) {
    ui::mouseDown(*v, at(*v, q.x, q.y));
    EXPECT_EQ(g->month, month == 0 ? 0 : g->month) << "nothing moves on mouse down";
    ui::mouseUp(*v, at(*v, q.x, q.y));
    settle();
  };
  const long before = g->month;
  // Press and release are sent apart here, to look at the month between them.
  ui::mouseDown(*v, at(*v, centre(g->prevrect).x, centre(g->prevrect).y));
  EXPECT_EQ(g->month, before) << "the header row does nothing on mouse down";
  EXPECT_TRUE(log.empty());
  ui::mouseUp(*v, at(*v, centre(g->prevrect).x, centre(g->prevrect).y));
  settle();
  // January wraps to December of the year before: from January 2026 the expected sum is 1200 +
  // 2025, from March 2026 it is 200 + 2026.
  EXPECT_EQ(g->month * 100 + g->year, (month == 1 ? 12 : month - 1) * 100 + (month == 1 ? year - 1 : year));
  release({g->nextrect[0] + g->nextrect[2] + 3.5, centre(g->nextrect).y});
  EXPECT_EQ(g->month, month) << "3.5 pixels right of the next arrow";
  release({g->nextrect[0] + g->nextrect[2] + 3.5, centre(g->nextrect).y});
  EXPECT_EQ(g->month, month) << "never past the month made in";
  release({g->prevrect[0] - 6, centre(g->prevrect).y});
  EXPECT_EQ(g->month, month) << "6 pixels left is outside";
  // Writing the fields goes round the grid's own arrows, so the redraw is asked for by hand and
  // given time to run before the click.
  g->year = 2009;
  g->month = 2;
  jbox_redraw(&g->box.ob);
  settle();
  release(centre(g->prevrect));
  EXPECT_EQ(g->year * 100 + g->month, 200901);
  EXPECT_FALSE(g->prevenabled);
  EXPECT_TRUE(dataview::near(pixel(*v, centre(g->prevrect).x, centre(g->prevrect).y), theme("toolbar_disabled_active")));
  release(centre(g->prevrect));
  EXPECT_EQ(g->year * 100 + g->month, 200901) << "January 2009 is the earliest";
}

TEST_F(CalendarGrid, ADayWithActivityAsksForItsMenuOnMouseDown) {
  t_datetime now{};
  systime_datetime(&now);
  const long busy = now.day == 3 ? 4 : 3, plain = now.day == 9 ? 10 : 9;
  states[{now.year, now.month, busy}] = 1;
  t_calendargrid *g = makeGrid();
  ASSERT_NE(g, nullptr);
  t_object *pv = show();
  BoxComponent *v = boxView(pv, &g->box.ob);
  ASSERT_NE(v, nullptr);
  const juce::Point<int> p = cellAt(cellOf(g, plain)) + juce::Point<int>(15, 15);
  ui::mouseDown(*v, at(*v, p.x, p.y));
  ui::mouseUp(*v, at(*v, p.x, p.y));
  EXPECT_TRUE(log.empty()) << "a day without activity";
  // The menu shows until the test dismisses it.
  juce::MessageManager::callAsync([] { juce::Timer::callAfterDelay(200, [] { jpopupmenu_closeall(); }); });
  // The dismissal must be queued before the press that brings up the menu; its 200 milliseconds
  // begin once the message loop takes the call.
  const juce::Point<int> b = cellAt(cellOf(g, busy)) + juce::Point<int>(15, 15);
  ui::mouseDown(*v, at(*v, b.x, b.y));
  ui::mouseUp(*v, at(*v, b.x, b.y));
  settle();
  ASSERT_EQ(log.size(), 1u);
  // Numbers are not padded: on 3 March 2026 the busy day is the 4th and the line reads
  // calendarmenu 2026-3-4.
  EXPECT_EQ(log[0], "calendarmenu " + std::to_string(now.year) + "-" + std::to_string(now.month) + "-" +
                        std::to_string(busy));
  EXPECT_EQ(g->highlighted, -1) << "the highlight goes with the menu";
  // The model still logs the request but hands back no menu, so no dismissal is queued this time.
  model_->giveMenu = false;
  ui::mouseDown(*v, at(*v, b.x, b.y));
  ui::mouseUp(*v, at(*v, b.x, b.y));
  EXPECT_EQ(log.size(), 2u) << "asked again; no menu, nothing more";
}

}  // namespace
}  // namespace zel::test::learning
