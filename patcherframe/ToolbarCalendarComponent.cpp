/*
 * Paints a month as small rectangles and forwards plain clicks to the control object. paint reads
 * the clock and the first-weekday setting each time and hands them to drawMonth, so no date is
 * kept between paints. The cell colour tells whether the calendar window is showing for the
 * current view, which is why a click ends with a repaint.
 */
#include "patcherframe/ToolbarCalendarComponent.h"

#include "uikit/theme.h"
#include "zel/host/calendar_links.h"
#include "zel/host/symbols.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/systime.h"

using zel::uikit::themeColour;

namespace {

constexpr int kColumns = 7, kRows = 6;

}  // namespace

int ToolbarCalendarComponent::firstColumn(long firstWeekday, long userFirst) {
  // With userFirst 2 the weekday moves one column left and Sunday wraps round: 0 becomes 6, 3
  // becomes 2.
  if (userFirst != 2) return (int)firstWeekday;
  return firstWeekday - 1 < 0 ? 6 : (int)firstWeekday - 1;
}

void ToolbarCalendarComponent::drawMonth(juce::Graphics &g, int year, int month, int today, long userFirst) {
  using namespace zel::patcherframe::calendar;
  long first = 0, previous = 0, length = 0;
  calendargrid_firstdayofmonth(year, month, &first, &previous, &length);
  juce::Colour on, off;
  getEnabledColors(on, off);
  const juce::Colour cell = calendarwindow_isshowing(getCurrentPatcherView()) ? on : off;
  juce::Colour marked = cell.withAlpha(0.8f);
  if (windowLooksActive()) {
    const long special = calendar_todayisspecial();
    if (special == 2) marked = themeColour("calendar_success", juce::Colours::black);
    if (special == 1) marked = themeColour("lesson_step_circle", juce::Colours::black);
  }
  const int column0 = firstColumn(first, userFirst);
  for (int day = 1; day <= length; ++day) {
    // Days count on from column0: with column0 6, day 31 has k = 36, so column 1 of row 5, the
    // last row.
    const int k = column0 + day - 1, c = k % kColumns, r = k / kColumns;
    if (r >= kRows) break;
    g.setColour(day == today ? marked : cell);
    // Steps of 3 and 4 pixels leave a one-pixel gap around the 2 x 3 cells.
    g.fillRect(getWidth() / 2 - 10 + 3 * c, getHeight() / 2 - 9 + 4 * r, 2, 3);
  }
}

void ToolbarCalendarComponent::paint(juce::Graphics &g) {
  const juce::Time now = juce::Time::getCurrentTime();
  // juce::Time counts months from 0, hence the + 1.
  drawMonth(g, now.getYear(), now.getMonth() + 1, now.getDayOfMonth(), sysdateformat_getfirstweekday());
}

void ToolbarCalendarComponent::mouseDown(const juce::MouseEvent &e) {
  if (e.mods.isRightButtonDown() || e.mods.isAltDown() ||
      (e.mods.getRawFlags() & juce::ModifierKeys::superModifier) != 0)
    return;
  if (control_) object_method(control_, ps_clicked);
  repaint();
}
