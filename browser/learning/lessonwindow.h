// The lesson window: the player of one open lesson, a small patcher of its
// own shown in the work patcher window's sidebar drawer. It follows the
// video's position (or shows a web-page lesson's pages), moves from step to
// step, pauses at each step's end and records the completion in the
// activity calendar. Its clock fires on the scheduler; everything else runs
// on the main thread.
#pragma once

#include <string>

#include "browser/learning/lesson.h"

struct t_lessonwindow;

extern "C" {

void lessonwindow_initclass(void);
t_object *lessonwindow_new(t_lesson *lesson, t_object *ownerview);
// The lesson is going away: the window forgets it.
void lessonwindow_lessonfreed(t_object *window);
void lessonwindow_closeworkpatcher(t_object *window);
void lessonwindow_saveworkpatcher(t_object *window);
void lessonwindow_replaylessonvideo(t_object *window);

}  // extern "C"

namespace zel::learning {

// What the window shows and plays, for tests and the step panel.
struct LessonWindowState {
  long step;
  double position, duration;
  bool playing, introduction, completed, autostop;
  std::string steplabel, steptext, timetext;
  t_object *panel;  // the open step panel, or null
};
LessonWindowState lessonwindow_state(t_object *window);
// The box of a part: "heading", "steplabel", "steptext", "scrubber", "range",
// "prev", "next", "play", "replay", "media", "time".
t_object *lessonwindow_box(t_object *window, const char *part);
// Runs one tick at once (what the clock does every 100 ms).
void lessonwindow_tick_now(t_object *window);
// The time read-out for a position and a duration, both in ms.
std::string lessonwindow_timetext(double position, double duration);
// The media rectangle of a view of w x h with a video of vw x vh (0 x 0 for
// none): x, y, width, height.
t_rect lessonwindow_medialayout(double w, double h, double vw, double vh, bool video);

}  // namespace zel::learning
