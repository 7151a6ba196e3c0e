// What the frame's calendar control asks of the activity calendar above it:
// the calendar hands its calls over at program load
// (browser/learning/calendar_links.cpp). Until then no pop-up opens (a show
// answers 0 and nothing is ever showing), today is an ordinary day (0) and
// the month arithmetic is the civil calendar's. Main thread only.
#pragma once

#include "zel/zel_types.h"

namespace zel::patcherframe::calendar {

struct CalendarCalls {
  long (*calendarwindow_show)(t_object *view);
  long (*calendarwindow_isshowing)(t_object *view);
  long (*calendar_todayisspecial)();
  void (*calendargrid_firstdayofmonth)(long year, long month, long *firstweekday, long *previouslength, long *length);
};
// Answers the table it replaces (tests put it back).
const CalendarCalls *set_calendar_calls(const CalendarCalls *calls);

long calendarwindow_show(t_object *view);
long calendarwindow_isshowing(t_object *view);
long calendar_todayisspecial();
void calendargrid_firstdayofmonth(long year, long month, long *firstweekday, long *previouslength, long *length);

// The proleptic Gregorian calendar for any year: the weekday of the month's
// first day (0 Sunday to 6 Saturday), the previous month's length (31 before
// January) and the month's. A month outside 1 to 12 is taken as January;
// null outputs are skipped.
void civil_firstdayofmonth(long year, long month, long *firstweekday, long *previouslength, long *length);

}  // namespace zel::patcherframe::calendar
