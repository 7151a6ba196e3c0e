// Least forms of what the frame uses of parts not built yet: the
// controller's transaction query, the insert-object keys of commands, the
// drag text of toolbar items and the activity calendar. The real ones
// replace these in place.
#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherframe/PatcherToolbarComponent.h"
#include "zel/zel_types.h"

class PatcherFrameComponent;
struct _jtoolbaritem;

namespace zel::patcherframe {

// The animation the toolbars and bars slide with.
void slideTo(juce::Component &c, juce::Rectangle<int> bounds, int milliseconds);

// Whether the nearest top-level window counts as active for toolbars and
// the divider: active, the active non-floating window, or floating.
bool windowLooksActive(const juce::Component &c);

// least form until the editing controller exports it: no transaction.
bool controllerInsideTransaction(t_object *controller);

// The insert-object key of a command's message (the application's key
// command table), null for none; tests may replace the lookup.
using InsertObjectLookup = t_symbol *(*)(t_symbol *message);
t_symbol *interfaceLookupInsertObj(t_symbol *message);
void setInsertObjectLookup(InsertObjectLookup lookup);

// least forms until the activity calendar lands: no pop-up (a show is
// recorded and answers 1, and nothing is ever showing), today is an
// ordinary day unless a test says otherwise, and the month's first weekday
// (0 Sunday) and lengths come from the civil calendar for any year.
long calendarwindow_show(t_object *view);
long calendarwindow_isshowing(t_object *view);
long calendar_todayisspecial();
void calendargrid_firstdayofmonth(long year, long month, long *firstweekday, long *previouslength, long *length);
std::vector<t_object *> &calendarShowRequests();
void setTodayIsSpecial(long state);

}  // namespace zel::patcherframe
