// The calendar control: the month grid, today's mark and the click that
// toggles the calendar pop-up, through the calendar's table of calls (a
// table of the test's own records the requests).
#include "patcherframe/ToolbarCalendarComponent.h"
#include "tests/patcherframe/control_testing.h"
#include "zel/host/calendar_links.h"
#include "zel/jcolor.h"

namespace zel::test::frame {
namespace {

namespace calendar = zel::patcherframe::calendar;

// Checks the calendar control at three levels: the civil month arithmetic, the painted grid, and
// the click that asks for the pop-up. A table of calls made here replaces the installed one; it
// records each request and takes its answer about today from g_todayIsSpecial. The table is shared
// by the whole process, so whoever installs it keeps the previous one and puts it back, and clears
// the two globals it used. The grid tests pass the date to drawMonth themselves, so the real day
// doesn't affect them.
long g_todayIsSpecial = 0;
std::vector<t_object *> g_showRequests;

// The entries are matched by position: show, is showing, today is special, first day of month. The
// lambdas capture nothing, which is why their state is global. The last entry is the real civil
// function, so painted months have true dates.
const calendar::CalendarCalls kRecordingCalls = {
    [](t_object *view) {
      g_showRequests.push_back(view);
      return 1L;
    },
    [](t_object *) { return 0L; },
    [] { return g_todayIsSpecial; },
    calendar::civil_firstdayofmonth,
};

TEST(CalendarLinks, WithoutTheTableNoPopUpOpensAndTodayIsOrdinary) {
  // Null removes the table. The functions must then answer 0 by themselves, except the month
  // arithmetic, which still works.
  const calendar::CalendarCalls *before = calendar::set_calendar_calls(nullptr);
  EXPECT_EQ(calendar::calendarwindow_show(nullptr), 0);
  EXPECT_EQ(calendar::calendarwindow_isshowing(nullptr), 0);
  EXPECT_EQ(calendar::calendar_todayisspecial(), 0);
  // Starting at -1, which is no valid answer, shows whether the call wrote its results.
  long first = -1, previous = -1, length = -1;
  calendar::calendargrid_firstdayofmonth(2026, 3, &first, &previous, &length);
  EXPECT_EQ(first, 0) << "the civil calendar: 1 March 2026 is a Sunday";
  EXPECT_EQ(length, 31);
  calendar::set_calendar_calls(&kRecordingCalls);
  EXPECT_EQ(calendar::calendarwindow_show(nullptr), 1) << "the table answers";
  calendar::set_calendar_calls(before);
  // The call just answered by the table also recorded its null view; a later test must not find
  // it.
  g_showRequests.clear();
}

TEST(CalendarGrid, TheMonthsFirstWeekdayAndLengthsComeFromTheCivilCalendar) {
  struct Row {
    long year, month, first, previous, length;
  };
  // Years beyond any table too: 2026 and 2100 (not a leap year).
  for (const Row r : {Row{2026, 3, 0, 28, 31}, Row{2024, 2, 4, 31, 29}, Row{2025, 6, 0, 31, 30},
                      Row{2023, 1, 0, 31, 31}, Row{2100, 2, 1, 31, 28}, Row{2000, 3, 3, 29, 31},
                      Row{2026, 12, 2, 30, 31}}) {
    SCOPED_TRACE(testing::Message() << r.year << "-" << r.month);
    long first = -1, previous = -1, length = -1;
    calendar::civil_firstdayofmonth(r.year, r.month, &first, &previous, &length);
    EXPECT_EQ(first, r.first);
    EXPECT_EQ(previous, r.previous);
    EXPECT_EQ(length, r.length);
  }
}

class ToolbarCalendar : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    before = calendar::set_calendar_calls(&kRecordingCalls);
  }
  // The previous table is back in place before the base class does its own cleanup.
  void TearDown() override {
    calendar::set_calendar_calls(before);
    g_todayIsSpecial = 0;
    g_showRequests.clear();
    ControlTest::TearDown();
  }
  const calendar::CalendarCalls *before = nullptr;
  // Paints on a cleared, transparent image, so alpha 0 means that nothing was drawn there. A today
  // of 0 marks no day; userFirst is 1 for Sunday and 2 for Monday.
  static juce::Image month(ToolbarCalendarComponent &c, int year, int m, int today, long userFirst) {
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    c.drawMonth(g, year, m, today, userFirst);
    return image;
  }
  // The pixel of a cell of column c and row r.
  static juce::Colour cell(const juce::Image &image, int c, int r) {
    // The top left pixel of the cell. In an image of 34 by 34, column 6 of row 0 is at (7 + 18,
    // 8), that is (25, 8).
    return image.getPixelAt(image.getWidth() / 2 - 10 + 3 * c, image.getHeight() / 2 - 9 + 4 * r);
  }
};

TEST_F(ToolbarCalendar, AMonthStartingOnSundayWithMondayFirstStartsInTheLastColumnAndNeedsSixRows) {
  ToolbarCalendarComponent c(nullptr, nullptr, nullptr);
  c.setSize(34, 34);
  // The weekday counts from 0 but the user's first day from 1: Sunday is 0 against Monday's 2, so
  // 0 - (2 - 1) wraps round to 6.
  EXPECT_EQ(ToolbarCalendarComponent::firstColumn(0, 2), 6);
  EXPECT_EQ(ToolbarCalendarComponent::firstColumn(3, 2), 2);
  EXPECT_EQ(ToolbarCalendarComponent::firstColumn(0, 1), 0);
  // March 2026: 31 days from a Sunday.
  const juce::Image monday = month(c, 2026, 3, 0, 2);
  const juce::Colour ink = colours::disabledInactive;  // outside any window
  EXPECT_EQ(cell(monday, 6, 0), ink) << "day 1";
  EXPECT_EQ(cell(monday, 5, 0).getAlpha(), 0) << "no cell before day 1";
  // Six empty cells and 31 days make 37, more than the 35 of five rows. Day 30 has index 6 + 29 =
  // 35, which is row 5, column 0.
  EXPECT_EQ(cell(monday, 0, 5), ink) << "day 30 in the sixth row";
  EXPECT_EQ(cell(monday, 1, 5), ink) << "day 31";
  EXPECT_EQ(cell(monday, 2, 5).getAlpha(), 0) << "no cell after the last day";
  const juce::Image sunday = month(c, 2026, 3, 0, 1);
  EXPECT_EQ(cell(sunday, 0, 0), ink) << "Sunday first: day 1 in the first column";
  EXPECT_EQ(cell(sunday, 0, 5).getAlpha(), 0) << "five rows are enough then";
  // The cells are 2 x 3 pixels, 3 and 4 apart.
  EXPECT_EQ(sunday.getPixelAt(34 / 2 - 10 + 1, 34 / 2 - 9 + 2), ink);
  EXPECT_EQ(sunday.getPixelAt(34 / 2 - 10 + 2, 34 / 2 - 9), juce::Colour()) << "a column apart";
  EXPECT_EQ(sunday.getPixelAt(34 / 2 - 10, 34 / 2 - 9 + 3), juce::Colour()) << "a row apart";
}

TEST_F(ToolbarCalendar, TodayIsTheCellColourAtEightyPercentOrTheSpecialDaysColour) {
  openWindow("ctlcal");
  auto *c = controlOf<ToolbarCalendarComponent>(frame->getBottomToolbar(), "ctl_calendar");
  ASSERT_NE(c, nullptr);
  const juce::Image plain = month(*c, 2026, 3, 3, 1);
  EXPECT_EQ(cell(plain, 0, 0), colours::off) << "an active window: the off colour";
  // 80 percent of 255 is 204. With Sunday first, March 3 has index 2, so it is the third cell of
  // the top row.
  EXPECT_NEAR(cell(plain, 2, 0).getAlpha(), 204, 2) << "today, March 3";
  const juce::Colour today = cell(plain, 2, 0);
  // Multiplying by alpha and dividing again loses up to a step or two in each channel, hence the
  // tolerance.
  EXPECT_NEAR(today.getRed(), colours::off.getRed(), 2) << "the off colour, stored premultiplied";
  EXPECT_NEAR(today.getBlue(), colours::off.getBlue(), 2);
  const juce::Colour success(0xff10e010), step(0xffe010e0);
  for (auto [name, k] : {std::pair<const char *, juce::Colour>{"calendar_success", success}, {"lesson_step_circle", step}}) {
    const t_jrgba a{k.getFloatRed(), k.getFloatGreen(), k.getFloatBlue(), 1.0};
    jcolor_new(gensym(name), &a, nullptr, 0, nullptr, nullptr, nullptr);
  }
  // 2 selects "calendar_success" and 1 "lesson_step_circle", both at full opacity instead of the
  // 80 percent of an ordinary today.
  g_todayIsSpecial = 2;
  EXPECT_EQ(cell(month(*c, 2026, 3, 3, 1), 2, 0), success);
  g_todayIsSpecial = 1;
  EXPECT_EQ(cell(month(*c, 2026, 3, 3, 1), 2, 0), step);
}

TEST_F(ToolbarCalendar, AClickTogglesTheCalendarOfTheItemsViewAndModifiersDoNothing) {
  openWindow("ctlcal");
  auto *c = controlOf<ToolbarCalendarComponent>(frame->getBottomToolbar(), "ctl_calendar");
  ASSERT_NE(c, nullptr);
  auto &requests = g_showRequests;
  requests.clear();
  const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
  for (const juce::ModifierKeys mods : {juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier),
                                        left.withFlags(juce::ModifierKeys::altModifier),
                                        left.withFlags(juce::ModifierKeys::superModifier)}) {
    juce::ModifierKeys::currentModifiers = mods.withoutMouseButtons();
    ui::click(*c, c->getLocalBounds().getCentre(), mods);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
  }
  EXPECT_TRUE(requests.empty());
  ui::click(*c, c->getLocalBounds().getCentre());
  // Exactly one request, carrying the object of the view that holds the toolbar.
  EXPECT_EQ(requests, (std::vector<t_object *>{&view->ob}));
  // The click answers what the calendar answers.
  EXPECT_EQ((t_atom_long)object_method(c->getControlObject(), gensym("clicked")), 1) << "the pop-up's answer";
}

}  // namespace
}  // namespace zel::test::frame
