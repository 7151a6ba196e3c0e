// The calendar control: the current month as a tiny grid of 2 x 3 pixel
// cells with today marked, which opens and closes the activity calendar of
// the window.
#pragma once

#include "patcherframe/ToolbarControlComponent.h"

class ToolbarCalendarComponent : public ToolbarControlComponent {
 public:
  using ToolbarControlComponent::ToolbarControlComponent;

  /** The column of day 1: the month's first weekday F (0 Sunday), one to
      the left when the week starts on Monday (userFirst 2). */
  static int firstColumn(long firstWeekday, long userFirst);
  /** Draws the month with today (a day of it, or 0 for none) marked. */
  void drawMonth(juce::Graphics &g, int year, int month, int today, long userFirst);

  void mouseDown(const juce::MouseEvent &e) override;
  void paint(juce::Graphics &g) override;

 private:
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarCalendarComponent)
};
