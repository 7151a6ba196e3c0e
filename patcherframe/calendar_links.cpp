// The calls of the activity calendar (see zel/host/calendar_links.h), and the
// civil month arithmetic that both the frame and the calendar's grid use.
#include "zel/host/calendar_links.h"

#include <utility>

namespace zel::patcherframe::calendar {
namespace {

// Null until calls are set; the functions below then answer 0 or use the civil calendar.
const CalendarCalls *g_calls = nullptr;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long daysFromCivil(long y, long m, long d) {
  // January and February count as the end of the previous year, which puts the leap day last.
  y -= m <= 2;
  // Division cuts toward zero, so negative years are shifted first: -1 becomes -400 / 400 = -1,
  // and yoe stays within 0 to 399.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the year is 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 -
  // 719468 gives 0.
  return era * 146097 + doe - 719468;
}

long monthLength(long y, long m) {
  static const long lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : lengths[(m - 1) % 12];
}

}  // namespace

// Returns the calls set before, so a caller can put them back.
const CalendarCalls *set_calendar_calls(const CalendarCalls *calls) { return std::exchange(g_calls, calls); }

long calendarwindow_show(t_object *view) { return g_calls ? g_calls->calendarwindow_show(view) : 0; }

long calendarwindow_isshowing(t_object *view) { return g_calls ? g_calls->calendarwindow_isshowing(view) : 0; }

long calendar_todayisspecial() { return g_calls ? g_calls->calendar_todayisspecial() : 0; }

void calendargrid_firstdayofmonth(long year, long month, long *firstweekday, long *previouslength, long *length) {
  if (g_calls)
    g_calls->calendargrid_firstdayofmonth(year, month, firstweekday, previouslength, length);
  else
    civil_firstdayofmonth(year, month, firstweekday, previouslength, length);
}

void civil_firstdayofmonth(long year, long month, long *firstweekday, long *previouslength, long *length) {
  // A month out of range is taken as January of the same year.
  if (month < 1 || month > 12) month = 1;
  // 1970-01-01 was a Thursday (4).
  const long days = daysFromCivil(year, month, 1);
  // The remainder is negative before 1970, hence the + 7: 1969-12-01 is day -31, remainder -3, and
  // 8 % 7 = 1, a Monday.
  if (firstweekday) *firstweekday = ((days % 7) + 7 + 4) % 7;
  if (previouslength) *previouslength = month == 1 ? 31 : monthLength(year, month - 1);
  if (length) *length = monthLength(year, month);
}

}  // namespace zel::patcherframe::calendar
