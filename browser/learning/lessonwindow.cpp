// See lessonwindow.h. The window attaches to the work patcher, its own view
// and its buttons; it detaches from all of them before it is freed, so no
// notification reaches a freed window. A lesson with no steps shows its
// introduction with every step control disabled.
#include "browser/learning/lessonwindow.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "browser/learning/boxtext_internal.h"
#include "browser/learning/uibox_internal.h"
#include "browser/learning/calendar.h"
#include "browser/learning/lessondesc.h"
#include "dataview/uiboxes.h"
#include "uikit/theme.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/clock.h"
#include "zel/dictionary.h"
#include "zel/defer.h"
#include "zel/dictionary_access.h"
#include "zel/host/jgraphics.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jcolor.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_color.h"
#include "zel/jgraphics_path.h"
#include "zel/jmenu.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_script.h"
#include "zel/linklist.h"
#include "zel/loader.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/outlet.h"
#include "zel/path.h"
#include "zel/patcherview.h"
#include "zel/qelem.h"
#include "zel/symbol.h"
#include "zel/translation.h"

// Runs a lesson beside its work patcher, in a patcher with a video or web page, step controls and
// texts, plus the floating step panel. lessonwindow_new makes boxes and view; then a clock sets a
// qelem every 100 ms, and qfn polls the video and handles the end of a step. Clicks reach
// windowNotify, whose handlers change step, position or playing and call updateForStep to bring
// labels, buttons, range and panel in line. The lesson is borrowed and may go first, so x->lesson
// can turn null. Freeing the work patcher frees the window.
struct t_lessonwindow {
  t_object ob;
  // Not owned. lessonwindow_lessonfreed sets it to null; the window then stays open, but its
  // buttons and scrubber do nothing.
  t_lesson *lesson;
  t_object *patcher, *view;
  double rect[4];
  t_object *holder;
  // Boxes of x->patcher. A page lesson makes no scrubber, range, play, replay or time box; these
  // stay null, and the helpers below skip them.
  t_object *heading, *range, *scrubber, *prev, *next, *play, *replay, *media, *steplabel, *steptext, *time;
  // Counted from 0, while the step label and the panel count from 1.
  t_atom_long step;
  char autostop;
  // Milliseconds. The media box deals in fractions of the duration, so seek divides by it and
  // readPlayState multiplies.
  double position, duration;
  // lastplaying is the state last shown. Storing 255 forces a refresh: whether char is signed or
  // not, the stored value equals neither 0 nor 1.
  char playing, lastplaying;
  double lastposition;
  // completed is set once the last step has been recorded, so one window records it once.
  // resumeafterscrub remembers over a drag whether the video was playing.
  char resumeafterscrub, completed, introduction;
  t_object *workpatcher, *ownerview;
  t_clock *clock;
  t_qelem *qelem;
  t_object *panel;
  char freeing;
  // The texts last given to the boxes, kept so that lessonwindow_state can report them. They are
  // made in windowNew and deleted in windowFree.
  std::string *steplabeltext, *steptexttext, *timetext;
};

struct t_scrubber {
  t_jbox box;
  // The thumb's place from 0 to 1 and not a time; the duration is known to the lesson window only.
  double value;
};

namespace {

using zel::asMethod;

t_class *g_class = nullptr, *g_scrubber = nullptr;
t_symbol *const kExtensionKey = gensym("##lessonview##");

using zel::learning::boxtext::format;
using zel::learning::boxtext::quoted;
using zel::uikit::themeRgba;

bool ok(t_object *o) { return o && !object_isnogood(o); }
t_object *objOf(t_object *box) { return ok(box) ? jbox_get_object(box) : nullptr; }
// The class check before the cast lets the public functions take null or another kind of object
// and do nothing.
t_lessonwindow *asWindow(t_object *o) {
  return o && object_classname(o) == gensym("lessonwindow") ? reinterpret_cast<t_lessonwindow *>(o) : nullptr;
}

// Also false while the duration is 0, as when the movie reports none. seek divides by the duration
// and relies on this test.
bool hasVideo(t_lessonwindow *x) { return x->lesson && x->lesson->hasvideo && ok(x->media) && x->duration > 0; }
long stepCount(t_lessonwindow *x) { return x->lesson ? (long)x->lesson->stepcount : 0; }
// Null for a lesson without steps, after the lesson has gone, or when the step is out of range;
// callers must test it.
lesson_step *current(t_lessonwindow *x) {
  return x->step >= 0 && x->step < stepCount(x) ? &x->lesson->steps[x->step] : nullptr;
}

void place(t_object *box, double l, double t, double w, double h) {
  if (!ok(box)) return;
  const t_rect r{l, t, w, h};
  jbox_set_patching_rect(box, &r);
}

void sendSym(t_object *box, const char *msg, t_symbol *s) {
  t_object *o = objOf(box);
  if (!o) return;
  t_atom a;
  atom_setsym(&a, s);
  object_method_typed(o, gensym(msg), 1, &a, nullptr);
}

void sendFloat(t_object *box, const char *msg, double v) {
  t_object *o = objOf(box);
  if (!o) return;
  t_atom a;
  atom_setfloat(&a, v);
  object_method_typed(o, gensym(msg), 1, &a, nullptr);
}

void sendLong(t_object *box, const char *msg, long v) {
  t_object *o = objOf(box);
  if (!o) return;
  t_atom a;
  atom_setlong(&a, v);
  object_method_typed(o, gensym(msg), 1, &a, nullptr);
}

void sendBang(t_object *box, const char *msg) {
  if (t_object *o = objOf(box)) object_method_typed(o, gensym(msg), 0, nullptr, nullptr);
}

// The copy is taken before the box is looked up, so the reported text is right even when the box
// is missing.
void setText(t_object *box, const std::string &text, std::string *keep) {
  if (keep) *keep = text;
  t_object *o = objOf(box);
  if (!o) return;
  t_atom a;
  atom_setsym(&a, gensym(text.c_str()));
  object_method_typed(o, ps_set, 1, &a, nullptr);
}

// Recolours one colour of the box's picture: flag 0 replaces white, anything else black. The
// message takes eight numbers, the old colour first and then the new one.
void remap(t_object *box, int flag, const char *colour) {
  t_object *o = objOf(box);
  if (!o) return;
  t_atom a[8];
  const double from = flag ? 0 : 1;
  const t_jrgba replace{from, from, from, 1}, to = themeRgba(colour);
  jrgba_to_atoms(&replace, a);
  jrgba_to_atoms(&to, a + 4);
  object_method_typed(o, gensym("remap_off"), 8, a, nullptr);
}

void videoMessage(t_lessonwindow *x, const char *msg) {
  if (hasVideo(x)) sendBang(x->media, msg);
}

// "pos" takes a fraction: 30000 ms in a video of 120000 ms is sent as 0.25.
void seek(t_lessonwindow *x, double ms) {
  if (hasVideo(x)) sendFloat(x->media, "pos", ms / x->duration);
}

// ---- pages ----

bool safePageName(const char *name) {
  if (!name || !name[0] || name[0] == '/' || name[0] == '~') return false;
  // A colon would allow a drive letter or a URL scheme, and a backslash would be a separator that
  // the split at '/' below doesn't see.
  if (std::strchr(name, ':') || std::strchr(name, '\\')) return false;
  // No part of the name may step out of the folder.
  std::string s(name);
  size_t start = 0;
  // Checks each part between slashes, so "a/../b" is refused while "a..b" passes. The <= lets the
  // empty part after a closing slash be compared too; std::string accepts a start equal to its
  // size.
  while (start <= s.size()) {
    size_t end = s.find('/', start);
    if (end == std::string::npos) end = s.size();
    if (s.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// Shows a page of a lesson without video: a web address goes straight to the web box, anything
// else is read from the lesson's page folder. On a failure it returns and the page shown before
// stays.
void loadPage(t_lessonwindow *x, t_symbol *page) {
  if (!x->lesson || !ok(x->media) || x->lesson->hasvideo || !page || page == ps_) return;
  const char *name = page->s_name;
  if (!std::strncmp(name, "http://", 7) || !std::strncmp(name, "https://", 8)) {
    sendSym(x->media, "url", page);
    return;
  }
  // Anything else is a file that must stay inside the lesson's page folder.
  if (!safePageName(name)) return;
  t_lesson *l = x->lesson;
  // 0 means not looked up yet. The folder found is kept in the lesson, so later pages skip the
  // lookup.
  if (!l->htmlpath) {
    short out = 0;
    if (l->html == ps_ || path_getpath(l->path, l->html->s_name, &out) != 0) return;
    l->htmlpath = out;
  }
  char full[MAX_PATH_CHARS] = "";
  if (path_topathname(l->htmlpath, name, full) != 0) return;
  sendSym(x->media, "readfile", gensym(full));
}

// ---- showing ----

void updatePlayColor(t_lessonwindow *x) {
  // Highlights the play button when pressing it is the natural next move: the video is stopped,
  // this is not the last step, and the position is at the step's end or at the very start of the
  // first step.
  lesson_step *s = current(x);
  const bool stepEnd = s && !x->playing && x->step < stepCount(x) - 1 &&
                       ((x->step == 0 && x->position == s->start) || x->position >= s->stop);
  remap(x->play, 0, stepEnd ? "lesson_play" : "patcherbrowser_results_textcolor");
  sendLong(x->play, "pulsate", x->introduction ? 1 : 0);
}

// Touches the button and the owner view's "audiomute" only when the state differs from the one
// last shown. Callers that need a refresh regardless set lastplaying to 255 first.
void updatePlayState(t_lessonwindow *x) {
  if (x->playing == x->lastplaying) return;
  if (t_object *o = objOf(x->play)) object_attr_setsym(o, ps_filename, gensym(x->playing ? "roundpause.svg" : "roundplay.svg"));
  if (ok(x->ownerview)) object_method(x->ownerview, gensym("audiomute"), (void *)(t_atom_long)x->playing);
  x->lastplaying = x->playing;
  updatePlayColor(x);
}

void updateTime(t_lessonwindow *x) {
  if (x->position == x->lastposition) return;
  setText(x->time, zel::learning::lessonwindow_timetext(x->position, x->duration), x->timetext);
  // The scrubber's "set" sends no notification, so this does not come back through scrub as if the
  // user had dragged.
  if (x->duration > 0) sendFloat(x->scrubber, ps_set->s_name, x->position / x->duration);
  x->lastposition = x->position;
}

// Takes position and playing from the media box, replacing what the button handlers assumed.
// Without a usable video both become 0.
void readPlayState(t_lessonwindow *x) {
  x->playing = 0;
  if (!hasVideo(x)) {
    x->position = 0;
    return;
  }
  t_object *o = objOf(x->media);
  long playing = 0;
  double fraction = 0, spare = 0;
  object_method(o, gensym("getplaystate"), &playing, &fraction, &spare);
  x->position = fraction * x->duration;
  x->playing = playing ? 1 : 0;
}

// A disabled control ignores clicks and takes the row background's colour, so it fades out without
// being hidden.
void setEnabled(t_object *box, bool on) {
  if (t_object *o = objOf(box)) object_attr_setlong(o, gensym("ignoreclick"), on ? 0 : 1);
  remap(box, 0, on ? "patcherbrowser_results_textcolor" : "patcherbrowser_results_lightrowbg");
}

// Shows the step panel for a number: -1, 1000 or the step from 1. A panel already showing that
// number is kept, so frequent calls cause no flicker. One the user has closed left x->panel null,
// so the next call makes it again.
void makePanel(t_lessonwindow *x, long number, const char *text) {
  if (!x->lesson || !x->lesson->hasvideo || !ok(x->ownerview)) return;
  if (x->panel && object_attr_getlong(x->panel, gensym("step")) == number) return;
  if (x->panel) {
    t_object *old = x->panel;
    x->panel = nullptr;
    // Detached first, so that windowNotify gets no free message from a panel being replaced.
    object_detach_byptr(x, old);
    freeobject(old);
  }
  if (!class_findbyname(ps_nobox, gensym("lessondesc"))) return;
  double r[4] = {0, 0, 0, 0};
  if (ok(x->workpatcher)) jpatcher_get_defrect(x->workpatcher, r);
  t_atom_long drawer = 0;
  object_method(x->ownerview, gensym("getdrawerwidth"), &drawer);
  t_atom a[5];
  atom_setobj(a, x->ownerview);
  atom_setobj(a + 1, x);
  atom_setlong(a + 2, number);
  atom_setsym(a + 3, gensym(text));
  // The width left beside the drawer: 1000 with a drawer of 300 gives 700. The panel places itself
  // against this edge.
  atom_setlong(a + 4, (t_atom_long)(r[2] - drawer));
  x->panel = static_cast<t_object *>(object_new_typed(ps_nobox, gensym("lessondesc"), 5, a));
  if (x->panel) object_attach_byptr(x, x->panel);
}

// Brings everything visible in line with step, position, playing and introduction. It changes no
// step itself, so handlers call it after changing state, and again after a seek or resume has
// changed position or playing.
void updateForStep(t_lessonwindow *x) {
  if (x->freeing || !x->lesson) return;
  const long count = stepCount(x);
  lesson_step *s = current(x);
  if (x->introduction || !s) {
    const std::string word = gensym_tr("Click the %s Buton to Start the Lesson")->s_name;
    char buf[512];
    std::snprintf(buf, sizeof buf, word.c_str(), "\xE2\x96\xB6");
    setText(x->steplabel, buf, x->steplabeltext);
  } else {
    char buf[512];
    std::snprintf(buf, sizeof buf, gensym_tr("Step %ld / %ld")->s_name, (long)x->step + 1, count);
    setText(x->steplabel, buf, x->steplabeltext);
  }
  long wanted = (long)x->step + 1;
  const char *text = s ? s->description : "";
  if (x->introduction && x->step == 0) {
    wanted = -1;
    text = "";
  } else if (count > 0 && x->step == count - 1 && x->position > x->duration - 100) {
    // Reached on the last step within 100 ms of the end: in a video of 60000 ms, from just past
    // 59900. The margin is one clock interval, since a poll may not hit the exact end.
    wanted = 1000;
    text = "";
  }
  makePanel(x, wanted, text);
  // Arriving at the last step counts as completing the lesson, not playing it to its end. The flag
  // keeps later calls from adding the calendar event again.
  if (count > 0 && x->step == count - 1 && !x->completed && x->lesson) {
    char full[MAX_PATH_CHARS] = "";
    path_toabsoluteplatformpath(x->lesson->path, x->lesson->filename->s_name, full, 0);
    calendar_addevent(full, x->lesson->title->s_name, gensym("lesson"), gensym("completed_lesson"));
    object_notify(lesson_getheadmaster(), gensym("lesson_status_changed"), x->lesson);
    x->completed = 1;
  }
  setText(x->steptext, x->introduction || !s ? std::string() : std::string(s->comment), x->steptexttext);
  // On the first step the button stays usable once the position is past the start, because it can
  // then restart the step.
  setEnabled(x->prev, count > 0 && !(x->step == 0 && !(s && x->position > s->start)));
  // During the introduction the first step is still ahead, so the limit is one higher: with a
  // single step, 0 < 1 enables the button, and after the introduction 0 < 0 disables it.
  const long last = x->introduction ? count : count - 1;
  setEnabled(x->next, count > 0 && x->step < last);
  setEnabled(x->replay, count > 0);
  setEnabled(x->play, count > 0 || !x->lesson->hasvideo);
  if (s && x->duration > 0 && ok(x->range)) {
    t_atom a[2];
    // The range slider is made with a size of 200, so times are scaled to that: a step from 15000
    // to 30000 ms of 60000 becomes 50 to 100.
    atom_setfloat(a, s->start / x->duration * 200);
    atom_setfloat(a + 1, s->stop / x->duration * 200);
    if (t_object *o = objOf(x->range)) object_method_typed(o, ps_list, 2, a, nullptr);
  }
  // Forces updatePlayState through, since the play button's colour also depends on step and
  // introduction, which may have changed while playing did not.
  x->lastplaying = 255;
  updatePlayState(x);
  updateTime(x);
}

void deferredUpdate(t_lessonwindow *x, t_symbol *, long, t_atom *) { updateForStep(x); }

// Goes to the start of the current step: a page lesson loads the step's page, a video seeks and
// resumes only if play is set. Position and playing are set here at once, so updateForStep need
// not wait for the next poll.
void startStep(t_lessonwindow *x, bool play) {
  lesson_step *s = current(x);
  if (!s) return;
  if (!x->lesson->hasvideo) {
    loadPage(x, s->name);
    return;
  }
  if (hasVideo(x)) x->position = s->start;
  seek(x, s->start);
  if (play) {
    videoMessage(x, "resume");
    x->playing = 1;
  }
}

// A step holds its start but not its stop: with steps 0 to 10000 and 10000 to 25000, position
// 10000 belongs to the second. A position in a gap or past the last stop keeps the current step.
long stepAt(t_lessonwindow *x, double position) {
  for (long i = 0; i < stepCount(x); ++i)
    if (x->lesson->steps[i].start <= position && position < x->lesson->steps[i].stop) return i;
  return x->step;
}

// Acts while playing when the step's stop, or the last 100 ms of the video, is reached. With
// autostop it pauses there and the step stays; otherwise the step follows the position and the
// video runs on.
void checkAutostop(t_lessonwindow *x) {
  lesson_step *s = current(x);
  if (!x->playing || !s) return;
  if (!(x->position >= s->stop || x->position >= x->duration - 100)) return;
  if (x->autostop && hasVideo(x)) {
    videoMessage(x, "pause");
  } else {
    x->step = stepAt(x, x->position);
    seek(x, x->position);
    updateForStep(x);
  }
  // Polled again because the messages above may have changed the state that was read before them.
  readPlayState(x);
  updatePlayState(x);
  updateTime(x);
  updateForStep(x);
}

// The order counts: checkAutostop decides from the position and playing state that readPlayState
// has just fetched.
void qfn(t_lessonwindow *x) {
  if (x->freeing) return;
  readPlayState(x);
  updatePlayState(x);
  updateTime(x);
  checkAutostop(x);
}

// Only sets the clock again and triggers the qelem; polling the video and updating boxes is left
// to qfn.
void tick(t_lessonwindow *x) {
  if (x->freeing) return;
  clock_fdelay(x->clock, 100);
  qelem_set(x->qelem);
}

// ---- buttons ----

void prevStep(t_lessonwindow *x) {
  // Past a quarter of the step it restarts the step, before that it goes one back. In a step from
  // 10000 to 30000 the limit is 15000, so 16000 restarts and 12000 goes back. Early in the first
  // step it does nothing.
  lesson_step *s = current(x);
  if (s && x->position - s->start > (s->stop - s->start) / 4) {
    // restart this step
  } else if (x->step > 0) {
    --x->step;
  } else {
    return;
  }
  updateForStep(x);
  lesson_step *now = current(x);
  if (!now) return;
  if (!x->lesson->hasvideo) {
    loadPage(x, now->name);
  } else if (hasVideo(x)) {
    x->position = now->start;
    seek(x, now->start);
  }
  updateForStep(x);
}

// Ends the introduction, then goes on or toggles. At or past the step's stop the next step is
// started; on the last step there is none, so that step plays again from its start. Elsewhere play
// and pause alternate.
void playPause(t_lessonwindow *x) {
  x->introduction = 0;
  lesson_step *s = current(x);
  if (!s) {
    updateForStep(x);
    return;
  }
  if (x->lesson->hasvideo && x->position >= s->stop) {
    if (x->step < stepCount(x) - 1) ++x->step;
    updateForStep(x);
    startStep(x, true);
  } else {
    const bool was = x->playing;
    x->playing = was ? 0 : 1;
    if (x->lesson->hasvideo)
      videoMessage(x, was ? "pause" : "resume");
    else
      loadPage(x, s->name);
  }
  updateForStep(x);
}

void nextStep(t_lessonwindow *x) {
  // The introduction of a page lesson is a page of its own, so the first click must lead to step
  // 0; advancing here would skip it.
  if (!x->lesson->hasvideo && x->introduction) {
    x->introduction = 0;
  } else if (x->step < stepCount(x) - 1) {
    ++x->step;
  }
  updateForStep(x);
  startStep(x, false);
  updateForStep(x);
}

void replayStep(t_lessonwindow *x) {
  // Also turns away a lesson without steps, where the count is 0.
  if (x->step >= stepCount(x)) return;
  x->introduction = 0;
  updateForStep(x);
  startStep(x, true);
  updateForStep(x);
}

// Follows the scrubber: mouse down pauses the video and remembers whether it played, each event
// seeks and picks the step under the position, and mouse up resumes if needed. Being paused also
// keeps checkAutostop from reacting to step ends crossed on the way.
void scrub(t_lessonwindow *x, t_symbol *msg) {
  if (!hasVideo(x)) return;
  if (msg == ps_mousedown) {
    x->resumeafterscrub = x->playing;
    videoMessage(x, "pause");
    x->playing = 0;
  }
  double value = 0;
  if (t_object *o = objOf(x->scrubber)) object_method(o, gensym("getvalue"), &value);
  x->position = value * x->duration;
  x->step = stepAt(x, x->position);
  sendFloat(x->media, "pos", value);
  updateForStep(x);
  if (msg == ps_mouseup && x->resumeafterscrub) {
    videoMessage(x, "resume");
    x->playing = 1;
  }
}

// ---- layout ----

void layout(t_lessonwindow *x) {
  // Stacks the boxes from the top: heading, media, labels, controls, step text. It runs again when
  // the view's rectangle or visibility changes. In a window 600 high with media of 466, the labels
  // are at 502, the controls at 526 and the text at 576 with 24 left for it.
  if (!ok(x->view)) return;
  t_rect r{0, 0, 0, 0};
  patcherview_get_rect(x->view, &r);
  const double W = r.width, H = r.height;
  x->rect[0] = r.x, x->rect[1] = r.y, x->rect[2] = W, x->rect[3] = H;
  double vw = 0, vh = 0;
  if (hasVideo(x)) {
    double dim[2] = {0, 0};
    if (object_attr_getdouble_array(objOf(x->media), gensym("moviedim"), 2, dim) == 2) vw = dim[0], vh = dim[1];
  }
  const t_rect m = zel::learning::lessonwindow_medialayout(W, H, vw, vh, hasVideo(x));
  place(x->heading, 0, 0, W, 36);
  place(x->media, m.x, m.y, m.width, m.height);
  const double Y = m.height + 36;
  place(x->steplabel, 0, Y, W / 2, 24);
  place(x->time, W / 2, Y, W / 2, 24);
  const double Z = Y + 24;
  place(x->range, 100, Z + 8, W - 200, 27);
  place(x->scrubber, 100, Z + 8, W - 200, 27);
  place(x->prev, 14.5, Z + 11, 21, 21);
  place(x->next, W - 85.5, Z + 11, 21, 21);
  place(x->replay, W - 35.5, Z + 11, 21, 21);
  place(x->play, 50, Z, 42, 42);
  place(x->steptext, 0, Z + 50, W, H - (Z + 50));
}

// ---- making ----

t_object *makePatcher() {
  const t_jrgba bg = themeRgba("browser_background");
  t_dictionary *d = dictionary_sprintf(
      "@defrect %.6f %.6f %.6f %.6f @title Lesson @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @noedit 1 "
      "@toolbarid lessonwindow",
      600.0, 100.0, 250.0, 600.0, bg.red, bg.green, bg.blue, bg.alpha);
  if (!d) return nullptr;
  t_atom a;
  atom_setobj(&a, d);
  auto *p = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 1, &a));
  freeobject(reinterpret_cast<t_object *>(d));
  if (!p) return nullptr;
  object_attr_setlong(p, ps_locked, 1);
  object_attr_setlong(p, gensym("enablehscroll"), 0);
  object_attr_setlong(p, gensym("enablevscroll"), 0);
  return p;
}

t_object *make(t_lessonwindow *x, const std::string &text) {
  t_object *b = newobject_sprintf(x->patcher, "%s", text.c_str());
  return ok(b) ? b : nullptr;
}

void attach(t_lessonwindow *x, t_object *box) {
  if (t_object *o = objOf(box)) object_attach_byptr(x, o);
}

// Boxes are made off the visible area and get their places from layout. Which ones exist depends
// on hasvideo, so code using them must allow for null.
void makeObjects(t_lessonwindow *x) {
  const char *sys = systemfontname();
  const std::string font = quoted(sys && sys[0] ? sys : "Arial");
  const std::string heading =
      format("@zelclass comment @patching_rect -100 -100 1 1 @fontsize 14 @fontname %s @text \"\"", font.c_str());
  const std::string small =
      format("@zelclass comment @patching_rect -100 -100 1 1 @fontsize 12 @fontname %s @text \"\"", font.c_str());
  x->heading = make(x, heading);
  if (x->heading) jcolor_linkcolor(x->heading, ps_zelwindow_posttext, ps_textcolor);
  x->steplabel = make(x, small);
  if (x->steplabel) jcolor_linkcolor(x->steplabel, ps_zelwindow_posttext, ps_textcolor);
  x->steptext = make(x, small);
  if (x->steptext) jcolor_linkcolor(x->steptext, gensym("toolbar_enabled_off"), ps_textcolor);
  if (x->lesson->hasvideo) {
    x->scrubber = make(x, "@zelclass scrubber @patching_rect -100 -100 10 10");
    attach(x, x->scrubber);
    const t_jrgba range = themeRgba("lesson_range");
    // The slider shares the scrubber's rectangle and only shows the step's extent; ignoreclick
    // keeps it from taking the scrubber's mouse.
    x->range = make(x, format("@zelclass rslider @bgcolor 0 0 0 0 @color %.2f %.2f %.2f %.2f @patching_rect -100 -100 "
                              "1 1 @ignoreclick 1 @min 0 @size 200 @hint \"Scrub Video\"",
                              range.red, range.green, range.blue, range.alpha));
    x->prev = make(x, "@zelclass svgcolor @draggable 0 @filename rewind.svg @patching_rect -100 -100 1 1 @hint "
                      "\"Previous Step\"");
    x->next = make(x, "@zelclass svgcolor @draggable 0 @filename ffwd.svg @patching_rect -100 -100 1 1 @hint "
                      "\"Next Step\"");
    x->play = make(x, "@zelclass svgcolor  @draggable 0 @filename roundplay.svg @patching_rect -100 -100 1 1 @hint "
                      "\"Play / Pause\"");
    x->replay = make(x, "@zelclass svgcolor  @draggable 0 @filename replay.svg @patching_rect -100 -100 1 1 @hint "
                        "Replay");
    // The file name is one value of the box's dictionary, whatever it holds.
    if (t_dictionary *d = dictionary_sprintf("@zelclass imovie @patching_rect -100 -100 10 10 @border 0 @autofit 1")) {
      dictionary_appendsym(d, gensym("name"), x->lesson->movie);
      t_object *b = newobject_fromdictionary(x->patcher, d);
      x->media = ok(b) ? b : nullptr;
      freeobject(reinterpret_cast<t_object *>(d));
    }
    x->time = make(x, format("@zelclass comment @patching_rect -100 -100 1 1 @fontsize 12 @fontname %s @text \"\" "
                             "@textcolor 1 1 1 1 @textjustification 2",
                             font.c_str()));
  } else {
    x->prev = make(x, "@zelclass svgcolor @draggable 0 @filename backarrow.svg @patching_rect -100 -100 1 1 @hint "
                      "\"Previous Step\"");
    x->next = make(x, "@zelclass svgcolor @draggable 0 @filename fwdarrow.svg @patching_rect -100 -100 1 1 @hint "
                      "\"Next Step\"");
    x->media = make(x, "@zelclass jweb @patching_rect -100 -100 10 10");
  }
  // Only attached objects reach windowNotify; boxes not made for this kind of lesson are null and
  // skipped.
  for (t_object *b : {x->prev, x->next, x->play, x->replay}) attach(x, b);
  if (!x->lesson->hasvideo) loadPage(x, x->lesson->htmlintro);
}

// The work patcher's extension names the window's view without owning it:
// the name goes before the view does.
void forgetViewName(t_lessonwindow *x) {
  t_object *stored = nullptr;
  // Compared before removing, so that a view which another window stored under the same key stays.
  if (x->view && ok(x->workpatcher) && object_obex_lookup(x->workpatcher, kExtensionKey, &stored) == KERR_NONE &&
      stored == x->view)
    object_obex_chuck(x->workpatcher, kExtensionKey);
}

// Makes the window's view, replacing an old one. The old view's name must leave the work patcher
// before x->view is cleared, because forgetViewName compares with it. The attachment brings the
// rectangle changes that drive layout.
void makePatcherview(t_lessonwindow *x, long embedded) {
  if (x->view) {
    forgetViewName(x);
    t_object *old = x->view;
    x->view = nullptr;
    object_detach_byptr(x, old);
    freeobject(old);
  }
  t_atom a[2];
  atom_setobj(a, x->patcher);
  atom_setsym(a + 1, ps_);
  auto *v = static_cast<t_object *>(object_new_typed(ps_nobox, ps_patcherview, embedded ? 2 : 1, a));
  if (!v) return;
  x->view = v;
  object_attach_byptr_register(x, v, ps_nobox);
  object_attr_setobj(v, ps_owner, x);
  if (ok(x->workpatcher)) object_obex_storeflags(x->workpatcher, kExtensionKey, v, ownflag_data);
}

void start(t_lessonwindow *x) {
  clock_fdelay(x->clock, 0);
  // A page lesson keeps this stand-by value, which hasVideo ignores. For a video, a duration that
  // is negative, not finite or missing becomes 0, and hasVideo is then false.
  x->duration = 100;
  if (x->lesson->hasvideo && ok(x->media)) {
    double d = 0;
    object_method(objOf(x->media), gensym("getdurationms"), &d);
    x->duration = d > 0 && std::isfinite(d) ? d : 0;
  }
  x->lastplaying = 255;
  x->lastposition = -1;
  // A stop of -1 on the last step means up to the end, known only now: a video of 60000 ms gives
  // 59999. It is written into the lesson itself and so outlasts this window.
  if (stepCount(x) > 0 && x->lesson->steps[stepCount(x) - 1].stop == -1)
    x->lesson->steps[stepCount(x) - 1].stop = x->duration - 1;
  readPlayState(x);
  updatePlayState(x);
  updateTime(x);
}

void initializeContent(t_lessonwindow *x) {
  setText(x->heading, x->lesson->description, nullptr);
  remap(x->replay, 0, "patcherbrowser_results_textcolor");
  remap(x->play, 0, "lesson_button_background");
  x->step = 0;
  // The first full update, with the step panel, runs from the queue and not while the window is
  // being made. updateForStep tests for a window being freed or a lesson gone by then.
  defer_low(x, asMethod(deferredUpdate), nullptr, 0, nullptr);
}

void *windowNew() {
  auto *x = static_cast<t_lessonwindow *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->steplabeltext = new std::string;
  x->steptexttext = new std::string;
  x->timetext = new std::string;
  object_register(ps_nobox, symbol_unique(), x);
  return x;
}

// Cuts the ties to the work patcher: the stored view name, the attachment and the caption. The
// caption owner is cleared only if it is still this window, so a later owner keeps it.
void forgetWork(t_lessonwindow *x) {
  forgetViewName(x);
  if (ok(x->workpatcher)) object_detach_byptr(x, x->workpatcher);
  if (ok(x->ownerview)) {
    if (object_attr_getobj(x->ownerview, ps_captionowner) == x) object_attr_setobj(x->ownerview, ps_captionowner, nullptr);
  }
  x->workpatcher = x->ownerview = nullptr;
}

// The order matters. The clock stops first, so no tick sets a freed qelem; the buttons are
// detached while their boxes exist; forgetWork runs while x->view is still set, since it compares
// the stored name with it; the view goes before its patcher.
void windowFree(t_lessonwindow *x) {
  x->freeing = 1;
  if (x->clock) {
    clock_unset(x->clock);
    freeobject(reinterpret_cast<t_object *>(x->clock));
  }
  x->clock = nullptr;
  if (x->qelem) qelem_free(x->qelem);
  x->qelem = nullptr;
  if (t_object *p = x->panel) {
    x->panel = nullptr;
    object_detach_byptr(x, p);
    freeobject(p);
  }
  for (t_object *b : {x->prev, x->next, x->play, x->replay, x->scrubber})
    if (t_object *o = objOf(b)) object_detach_byptr(x, o);
  forgetWork(x);
  if (t_object *v = x->view) {
    x->view = nullptr;
    object_detach_byptr(x, v);
    freeobject(v);
  }
  if (t_object *p = x->patcher) {
    x->patcher = nullptr;
    freeobject(p);
  }
  // Cleared only if the lesson still names this window and not one opened since.
  if (x->lesson && x->lesson->window == &x->ob) x->lesson->window = nullptr;
  delete x->steplabeltext;
  delete x->steptexttext;
  delete x->timetext;
  object_unregister(x);
}

t_symbol *attrName(void *data) {
  return data ? static_cast<t_symbol *>(object_method(static_cast<t_object *>(data), ps_getname)) : nullptr;
}

t_zel_err windowNotify(t_lessonwindow *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (x->freeing) return KERR_NONE;
  auto *from = static_cast<t_object *>(sender);
  if (from == x->workpatcher && msg == ps_free) {
    if (ok(x->view)) object_detach_byptr(x, x->view);
    t_lesson *l = x->lesson;
    if (l) {
      // Cleared before the headmaster is told, so that whoever hears the change finds the lesson
      // without a work patcher.
      l->workpatcher = l->workview = l->window = nullptr;
      object_notify(lesson_getheadmaster(), gensym("lesson_status_changed"), l);
    }
    // The work patcher is on its way out; with these null, forgetWork in windowFree leaves it
    // alone. After the free below x is gone, hence the immediate return.
    x->workpatcher = x->ownerview = nullptr;
    freeobject(&x->ob);
    return KERR_NONE;
  }
  if (from == x->panel && msg == ps_free) {
    x->panel = nullptr;
    return KERR_NONE;
  }
  if (from == x->view) {
    if (msg == ps_free) {
      forgetViewName(x);
      x->view = nullptr;
    } else if (msg == ps_attr_modified) {
      t_symbol *a = attrName(data);
      if (a == ps_rect || a == ps_visible) layout(x);
    }
    return KERR_NONE;
  }
  // The button handlers below use x->lesson without testing it and rely on this line.
  if (!x->lesson) return KERR_NONE;
  if (from == objOf(x->scrubber)) {
    if (msg == ps_mousedown || msg == ps_mousedrag || msg == ps_mouseup) scrub(x, msg);
    return KERR_NONE;
  }
  // Buttons act on mouse up, while the scrubber above also needs mouse down and drag.
  if (msg != ps_mouseup) return KERR_NONE;
  if (from == objOf(x->prev))
    prevStep(x);
  else if (from == objOf(x->play))
    playPause(x);
  else if (from == objOf(x->next))
    nextStep(x);
  else if (from == objOf(x->replay))
    replayStep(x);
  return KERR_NONE;
}

t_atom_long updatecommand(t_lessonwindow *x, t_symbol *s, t_atom_long *handled) {
  if (handled) *handled = 1;
  return object_commandenabled(x, s);
}

void caption(t_lessonwindow *, t_symbol *command, t_atom_long state, const char **out) {
  if (!out || command != gensym("lessonbrowser")) return;
  *out = gensym_tr(state ? "Hide Lesson" : "Show Lesson")->s_name;
}

t_zel_err autostopCommand(t_lessonwindow *x, t_symbol *, long, t_atom *, t_atom *rv) {
  x->autostop = x->autostop ? 0 : 1;
  if (rv) atom_setlong(rv, 1);
  return KERR_NONE;
}
// Sets the command's check mark from autostop; the command itself stays enabled.
long autostopEnable(t_lessonwindow *x, t_symbol *s) {
  jmenu_command_setstate(s, x->autostop);
  return 1;
}
t_zel_err relatedCommand(t_lessonwindow *, t_symbol *, long, t_atom *, t_atom *) { return KERR_NONE; }
long relatedEnable(t_lessonwindow *, t_symbol *) { return 0; }
// Opens the lesson's end patcher by name. The name is cut to 511 characters by the buffer, and a
// lesson without one opens nothing.
t_zel_err showanswerCommand(t_lessonwindow *x, t_symbol *, long, t_atom *, t_atom *rv) {
  if (x->lesson && x->lesson->endpatcher != ps_) {
    char name[512];
    std::snprintf(name, sizeof name, "%s", x->lesson->endpatcher->s_name);
    nameload_unique(name, 0, nullptr, 1, 1);
  }
  if (rv) atom_setlong(rv, 1);
  return KERR_NONE;
}
long showanswerEnable(t_lessonwindow *x, t_symbol *) { return x->lesson && x->lesson->endpatcher != ps_ ? 1 : 0; }

void *getView(t_lessonwindow *x) { return x->view; }

// ---- scrubber ----

void *scrubberNew(t_symbol *, long argc, t_atom *argv) {
  return zel::learning::uibox::make<t_scrubber>(g_scrubber, argc, argv);
}

void scrubberFree(t_scrubber *x) { jbox_free(&x->box.ob); }

t_rect boxRect(t_scrubber *x, t_object *view) { return zel::learning::uibox::rectIn(&x->box.ob, view); }

void scrubberMouse(t_scrubber *x, t_symbol *msg, t_object *view, double px) {
  const t_rect r = boxRect(x, view);
  const double span = r.width - 7;
  x->value = span > 0 ? std::clamp((px - 3.5) / span, 0.0, 1.0) : 0;
  // The value must be set before this, because scrub asks for it with "getvalue" while handling
  // the notification.
  object_notify(x, msg, nullptr);
  jbox_redraw(&x->box.ob);
}

t_atom_long scrubberDown(t_scrubber *x, t_object *view, long, double px, double) {
  scrubberMouse(x, ps_mousedown, view, px);
  return 1;
}
t_atom_long scrubberDrag(t_scrubber *x, t_object *view, long, double px, double) {
  scrubberMouse(x, ps_mousedrag, view, px);
  return 1;
}
t_atom_long scrubberUp(t_scrubber *x, t_object *view, long, double px, double) {
  scrubberMouse(x, ps_mouseup, view, px);
  return 1;
}
void scrubberGetvalue(t_scrubber *x, double *out) {
  if (out) *out = x->value;
}
// Sets the thumb from the program's side without notifying. A value that is not finite becomes 0,
// since clamp would let a NaN through.
void scrubberSet(t_scrubber *x, double v) {
  x->value = std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0;
  jbox_redraw(&x->box.ob);
}
void scrubberPaint(t_scrubber *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  const t_rect r = boxRect(x, view);
  const t_jrgba white{1, 1, 1, 1};
  jgraphics_set_source_jrgba(g, &white);
  // Uses the same travel as the mouse: at 0.5 in a box 207 wide the circle starts at 100 and is
  // centred at 103.5.
  jgraphics_ellipse(g, (r.width - 7) * x->value, r.height / 2 - 3.5, 7, 7);
  jgraphics_fill(g);
}

void scrubberInitclass() {
  if (g_scrubber) return;
  t_class *c = class_new("scrubber", asMethod(scrubberNew), asMethod(scrubberFree), sizeof(t_scrubber), nullptr,
                         atomtype_gimme, 0);
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(scrubberDown, "mousedown");
  cant(scrubberDrag, "mousedrag");
  cant(scrubberUp, "mouseup");
  cant(scrubberPaint, "paint");
  // Called directly with a pointer to fill in, while "set" below is typed with a float because
  // sendFloat sends it as an atom.
  cant(scrubberGetvalue, "getvalue");
  cant(jbox_notify, "notify");
  class_addmethod(c, asMethod(scrubberSet), "set", atomtype_float, 0);
  uibox_setdefaultsize(c, 200, 10);
  class_register(ps_box, c);
  g_scrubber = c;
}

}  // namespace

namespace zel::learning {

// Minutes and seconds, cut and not rounded: 83500 and 125000 ms give "01:23 / 02:05". There are no
// hours, so one hour reads 60:00; negative or not finite times read 00:00.
std::string lessonwindow_timetext(double position, double duration) {
  auto part = [](double ms, int &m, int &s) {
    const long total = ms > 0 && std::isfinite(ms) ? (long)(ms / 1000) : 0;
    m = (int)(total / 60);
    s = (int)(total % 60);
  };
  int pm, ps, dm, ds;
  part(position, pm, ps);
  part(duration, dm, ds);
  return format("%.2d:%.2d / %.2d:%.2d", pm, ps, dm, ds);
}

// Fits the media to the width, then to the height if less than 98 would remain below. For a 640 x
// 360 video at width 400 the height is 225; in a window 600 high that stands. At 300 only 39 would
// remain, so the height becomes 300 - 134 = 166 and the width 295. A page counts as 640 x 800 and
// keeps the full width.
t_rect lessonwindow_medialayout(double W, double H, double vw, double vh, bool video) {
  if (!video || vw <= 0 || vh <= 0) {
    vw = 640, vh = 800;
    video = false;
  }
  double M = vh * W / vw, V = W;
  if (H - (36 + M) < 98) {
    M = H - 134;
    if (video) V = vw * M / vh;
  }
  return {0, 36, (double)(long)V, M};
}

// A copy of the window's state; another kind of object gives the default values.
LessonWindowState lessonwindow_state(t_object *window) {
  LessonWindowState s{};
  t_lessonwindow *x = asWindow(window);
  if (!x) return s;
  s.step = (long)x->step;
  s.position = x->position;
  s.duration = x->duration;
  s.playing = x->playing;
  s.introduction = x->introduction;
  s.completed = x->completed;
  s.autostop = x->autostop;
  s.steplabel = *x->steplabeltext;
  s.steptext = *x->steptexttext;
  s.timetext = *x->timetext;
  s.panel = x->panel;
  return s;
}

t_object *lessonwindow_box(t_object *window, const char *part) {
  t_lessonwindow *x = asWindow(window);
  if (!x || !part) return nullptr;
  const std::pair<const char *, t_object *> parts[] = {
      {"heading", x->heading}, {"steplabel", x->steplabel}, {"steptext", x->steptext}, {"scrubber", x->scrubber},
      {"range", x->range},     {"prev", x->prev},           {"next", x->next},         {"play", x->play},
      {"replay", x->replay},   {"media", x->media},         {"time", x->time}};
  for (auto &p : parts)
    if (!std::strcmp(p.first, part)) return p.second;
  return nullptr;
}

// Does one poll at once, without waiting for the clock.
void lessonwindow_tick_now(t_object *window) {
  if (t_lessonwindow *x = asWindow(window)) qfn(x);
}

}  // namespace zel::learning

extern "C" {

// Registers the window and the classes it builds on, the scrubber box and the step panel.
// lessonwindow_new calls it each time, and calls after the first return at once.
void lessonwindow_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("lessonwindow", asMethod(windowNew), asMethod(windowFree), sizeof(t_lessonwindow), nullptr,
                         atomtype_cant, 0);
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(windowNotify, "notify");
  cant(updatecommand, "updatecommand");
  cant(makePatcherview, "makepatcherview");
  cant(caption, "caption");
  class_addcommand(c, asMethod(autostopCommand), asMethod(autostopEnable), nullptr, "autostop");
  class_addcommand(c, asMethod(relatedCommand), asMethod(relatedEnable), nullptr, "lesson_related");
  class_addcommand(c, asMethod(showanswerCommand), asMethod(showanswerEnable), nullptr, "showanswer");
  class_addattr(c, attr_offset_new("view", ps_object, 0, nullptr, nullptr,
                                   (long)offsetof(t_lessonwindow, view)));
  class_addattr(c, attr_offset_new("ownerpatcherview", ps_object, 0, nullptr, nullptr,
                                   (long)offsetof(t_lessonwindow, ownerview)));
  class_register(ps_nobox, c);
  g_class = c;
  scrubberInitclass();
  lessondesc_initclass();
}

// Makes a window for a lesson, embedded when an owner view is given and otherwise in a window of
// its own. The work patcher must be known before makePatcherview, which stores the view's name in
// it. Null if there is no lesson or the patcher can't be made.
t_object *lessonwindow_new(t_lesson *lesson, t_object *ownerview) {
  if (!lesson) return nullptr;
  lessonwindow_initclass();
  auto *x = static_cast<t_lessonwindow *>(windowNew());
  if (!x) return nullptr;
  x->lesson = lesson;
  x->autostop = 1;
  x->clock = clock_new(x, asMethod(tick));
  x->qelem = qelem_new(x, asMethod(qfn));
  x->completed = 0;
  x->introduction = 1;
  x->lastplaying = 255;
  x->lastposition = -1;
  x->workpatcher = ownerview ? patcherview_get_patcher(ownerview) : nullptr;
  if (x->workpatcher) object_attach_byptr_register(x, x->workpatcher, ps_nobox);
  x->patcher = makePatcher();
  x->ownerview = ownerview;
  if (!x->patcher) {
    // windowFree copes with a half-made window, as it tests each part before freeing it.
    freeobject(&x->ob);
    return nullptr;
  }
  makeObjects(x);
  if (ownerview) {
    makePatcherview(x, 1);
    x->holder = static_cast<t_object *>(object_method(ownerview, gensym("getholder")));
    // Makes this window the one whose caption method words the "lessonbrowser" command as "Hide
    // Lesson" or "Show Lesson".
    object_attr_setobj(ownerview, ps_captionowner, x);
  } else {
    makePatcherview(x, 0);
    object_method(x->patcher, ps_vis);
  }
  layout(x);
  start(x);
  initializeContent(x);
  return &x->ob;
}

void lessonwindow_lessonfreed(t_object *window) {
  t_lessonwindow *x = asWindow(window);
  if (!x) return;
  x->lesson = nullptr;
}

// Clearing the dirty flag first marks the work as having nothing to save, so the user's changes
// are dropped. Closing can free the work patcher and with it this window, so a caller must not use
// the window afterwards.
void lessonwindow_closeworkpatcher(t_object *window) {
  t_lessonwindow *x = asWindow(window);
  if (!x || !ok(x->workpatcher)) return;
  jpatcher_set_dirty(x->workpatcher, 0);
  object_method(x->workpatcher, gensym("wclose"));
}

void lessonwindow_saveworkpatcher(t_object *window) {
  t_lessonwindow *x = asWindow(window);
  if (x && ok(x->ownerview)) object_method(x->ownerview, gensym("windsaveas"));
}

// Starts again from time 0 and the first step. The position is reset before updateForStep, which
// would otherwise still see the end of the video and could keep the completed panel.
void lessonwindow_replaylessonvideo(t_object *window) {
  t_lessonwindow *x = asWindow(window);
  if (!x || !x->lesson) return;
  x->introduction = 0;
  x->step = 0;
  x->position = 0;
  seek(x, 0);
  videoMessage(x, "resume");
  x->playing = 1;
  updateForStep(x);
}

}  // extern "C"
