// "calendargrid": the month grid of the calendar pop-up. A header row with
// the month's title and two arrows, then six weeks of seven days; days with
// recorded activity are coloured and open their model's day menu. The model
// (the calendar window) answers "getdaystate", "calendarmenu" and
// "menuresult". Main thread only.
#pragma once

#include "zel/jbox.h"

struct t_calendargrid {
  t_jbox box;
  double color[4], elementcolor[4], bgcolor[4];  // stored only: painting uses theme colours
  t_object *model;
  long year, month;            // shown
  long todayyear, todaymonth;  // when made: the grid never goes past them
  char firstweekday;           // 2 Monday, anything else Sunday
  long highlighted;            // the cell whose menu is open, -1 none
  char menushown;
  double prevrect[4], nextrect[4];
  char prevenabled, nextenabled;
};

// What one of the 42 cells shows.
struct CalendarCell {
  long year, month, day;
  bool inMonth;
  bool today;
  long state;  // 0 for days of other months
};

// The earliest month the arrows reach.
constexpr long kCalendarFirstYear = 2009;

extern "C" void calendargrid_initclass(void);
extern "C" void calendargrid_firstdayofmonth(long year, long month, long *firstweekday, long *previouslength,
                                             long *length);

CalendarCell calendargrid_getstate(const t_calendargrid *x, long cell);
// Moves the shown month by one, within January 2009 and the month made in.
void calendargrid_step(t_calendargrid *x, long by);
