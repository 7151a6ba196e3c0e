// What the frame uses of parts not built yet, each in its least form
// (patcherframe_neighbours.cpp); the real ones replace these in place.
//
//   activity calendar      no pop-up, an ordinary today, the civil calendar
#pragma once

#include <vector>

#include "zel/zel_types.h"

namespace zel::patcherframe {

// least forms until the activity calendar lands: no pop-up (a show is
// recorded and answers 0, none shown, and nothing is ever showing), today is an
// ordinary day unless a test says otherwise, and the month's first weekday
// (0 Sunday) and lengths come from the civil calendar for any year.
long calendarwindow_show(t_object *view);
long calendarwindow_isshowing(t_object *view);
long calendar_todayisspecial();
void calendargrid_firstdayofmonth(long year, long month, long *firstweekday, long *previouslength, long *length);
std::vector<t_object *> &calendarShowRequests();
void setTodayIsSpecial(long state);

}  // namespace zel::patcherframe
