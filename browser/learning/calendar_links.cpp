// The calendar's calls handed to the frame's calendar control below it (see
// zel/host/calendar_links.h), at program load.

#include "browser/learning/calendar.h"
#include "browser/learning/calendargrid.h"
#include "browser/learning/calendarwindow.h"
#include "zel/host/calendar_links.h"

namespace {

const zel::patcherframe::calendar::CalendarCalls kCalls = {calendarwindow_show, calendarwindow_isshowing,
                                                           calendar_todayisspecial, calendargrid_firstdayofmonth};

const bool g_handedOver = [] {
  zel::patcherframe::calendar::set_calendar_calls(&kCalls);
  return true;
}();

}  // namespace
