// The lesson window in the drawer of a real work patcher window: its boxes,
// layout, time read-out, step label, autostop, the transport buttons, the
// scrubber, the completion and what freeing the work patcher does.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "browser/learning/lessonwindow.h"
#include "patcherview/BoxComponent.h"
#include "tests/browser/learning/lesson_fixture.h"
#include "tests/support/lessons_shown.h"
#include "tests/support/shown_patchers.h"
#include "tests/support/ui_support.h"
#include "zel/zel.h"

namespace zel::test::learning {
namespace {

using zel::learning::lessonwindow_state;

// Shared base for the video lesson tests. The helpers drive the window synchronously, by ticks,
// commands and button notifications, so no test here waits for a timer or sends a real click to a
// transport button.
class LessonWindowTest : public LessonTest {
 protected:
  void SetUp() override {
    LessonTest::SetUp();
    // A test that wants another video registers the fake player again before it opens its lesson,
    // as AnUnreadableVideoCountsAsNone does. With this registration the tests see a video of
    // 600000 ms and 1920 x 1080.
    fakemovie_register({});
  }
  // Puts the stand-in player at a position and runs one tick.
  void at(t_lesson *l, double ms, bool playing) {
    // ASSERT_NE in a void helper returns from the helper alone, so after a failure here the
    // calling test still runs its next lines.
    FakeMovie *m = movieOf(l);
    ASSERT_NE(m, nullptr);
    // The position is kept as a fraction of the duration: 20000 ms of 600000 gives 0.0333. Writing
    // the fields directly leaves movieLog untouched, so the log holds just what the window itself
    // sends. The duration must not be 0.
    m->fraction = ms / m->duration;
    m->playing = playing;
    zel::learning::lessonwindow_tick_now(l->window);
  }
  static void command(t_lesson *l, const char *name) {
    t_atom rv;
    object_handlecommand(l->window, gensym(name), 0, nullptr, &rv);
  }
  // Tells the window a button was released, as the icon box does.
  static void release(t_lesson *l, const char *part) {
    t_object *box = zel::learning::lessonwindow_box(l->window, part);
    ASSERT_NE(box, nullptr) << part;
    // The notification goes out from the box's object without any hit test, so it arrives even
    // where the box ignores clicks. ALessonWithoutStepsShowsOnlyItsIntroduction depends on that to
    // test the window's own handling.
    object_notify(jbox_get_object(box), gensym("mouseup"), nullptr);
  }
};

TEST_F(LessonWindowTest, TimeReadOutAndMediaLayout) {
  using zel::learning::lessonwindow_medialayout;
  using zel::learning::lessonwindow_timetext;
  // Milliseconds are cut to whole seconds, not rounded: 75400 ms is 75 s, shown as 01:15, and
  // 3599999 ms stays at 59:59. Minutes run past 59 instead of turning into hours, so 3600000 ms
  // reads 60:00.
  EXPECT_EQ(lessonwindow_timetext(75400, 600000), "01:15 / 10:00");
  EXPECT_EQ(lessonwindow_timetext(0, 0), "00:00 / 00:00");
  EXPECT_EQ(lessonwindow_timetext(3599999, 3600000), "59:59 / 60:00");
  // W and H are the room, w and h the video's own size. At full width the first case is 250 * 1080
  // / 1920 = 140.625 high. The height is capped at H - 134: for H = 250 that is 116, and the width
  // follows as 1920 * 116 / 1080 = 206.2, cut to 206. Without a video the height is 250 * 800 /
  // 640 = 312.5, and when the cap applies, 300 - 134 = 166, the width stays 250.
  struct Case {
    double W, H, w, h;
    bool video;
    double width, height;
  } cases[] = {
      {250, 400, 1920, 1080, true, 250, 140.625},
      // Too tall for the room: the media shrinks and keeps its shape.
      {250, 250, 1920, 1080, true, (double)(long)(1920 * 116.0 / 1080), 116},
      // No video: the no-video size, and no NaN for a video of 0 x 0.
      {250, 1000, 0, 0, true, 250, 312.5},
      {250, 1000, 640, 800, false, 250, 312.5},
      {250, 300, 0, 0, false, 250, 166},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
    const t_rect r = lessonwindow_medialayout(c.W, c.H, c.w, c.h, c.video);
    EXPECT_DOUBLE_EQ(r.x, 0);
    EXPECT_DOUBLE_EQ(r.y, 36);
    EXPECT_DOUBLE_EQ(r.width, c.width);
    EXPECT_DOUBLE_EQ(r.height, c.height);
  }
}

TEST_F(LessonWindowTest, AVideoLessonOpensItsWorkPatcherWithTheWindowInTheDrawer) {
  // Created before the lesson opens, so that it catches the notice sent on opening.
  LessonsShown shown;
  // A stop of -1 leaves the end open; it is filled in from the player's duration, which the last
  // expectation of this test checks.
  t_lesson *l = showVideoLesson("video.zellesson", {{0, 20000}, {20000, 40000}, {40000, -1}});
  ASSERT_NE(l, nullptr);
  ASSERT_NE(l->workpatcher, nullptr);
  ASSERT_NE(l->window, nullptr);
  EXPECT_EQ(shown.names(), (std::vector<std::string>{"video.zellesson"}));
  t_object *p = l->workpatcher;
  // The work patcher carries no file name although it starts from a patcher file, so it is not
  // tied to that file. It must also begin unmodified and unlocked.
  EXPECT_EQ(object_attr_getsym(p, gensym("filename")), gensym(""));
  EXPECT_EQ(static_cast<t_symbol *>(object_method(p, gensym("getname"))), gensym("lesson Video"));
  EXPECT_EQ(object_attr_getlong(p, gensym("dirty")), 0);
  EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 0);
  double r[4] = {0, 0, 0, 0};
  jpatcher_get_defrect(p, r);
  const t_rect display = zel::learning::lesson_displayrect();
  // The window's rectangle is the display less 64 in each direction, at origin 0, 0.
  EXPECT_EQ(std::vector<double>(r, r + 4),
            (std::vector<double>{0, 0, display.width - 64, display.height - 64}));
  t_symbol *lessonName = nullptr;
  EXPECT_EQ(object_obex_lookupsym(p, gensym("lesson"), &lessonName), KERR_NONE);
  EXPECT_EQ(lessonName, gensym("video.zellesson"));
  // The window's view is in the work patcher's extension and in its drawer.
  t_object *stored = nullptr;
  // The patcher's stored view and the window's own view attribute must be the same object, not two
  // views of one patcher.
  EXPECT_EQ(object_obex_lookup(p, gensym("##lessonview##"), &stored), KERR_NONE);
  EXPECT_EQ(stored, object_attr_getobj(l->window, gensym("view")));
  EXPECT_EQ(object_attr_getobj(l->window, gensym("ownerpatcherview")), l->workview);
  t_atom_long drawer = 0;
  object_method(l->workview, gensym("getdrawerwidth"), &drawer);
  EXPECT_EQ(drawer, zel::learning::lesson_defaultdrawerwidth());
  // The default is 38 percent of the display's width, at most 500: a display 1280 wide gives 486,
  // one 1440 wide would give 547 and so gets 500.
  EXPECT_EQ(zel::learning::lesson_defaultdrawerwidth(), std::min<long>(500, (long)(display.width * 0.38)));
  // The window with its drawer stays on the display.
  juce::Component *c = nullptr;
  object_method(l->workview, gensym("getcomponent"), &c);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->getTopLevelComponent(), nullptr);
  const juce::Rectangle<int> w = c->getTopLevelComponent()->getScreenBounds();
  EXPECT_LE(w.getRight(), display.x + display.width) << w.toString();
  settle();
  ui::saveSnapshotIfAsked(*c->getTopLevelComponent(), "lesson_workpatcher");
  // Every box of a video lesson is there.
  for (const char *part : {"heading", "steplabel", "steptext", "scrubber", "range", "prev", "next", "play", "replay",
                           "media", "time"})
    EXPECT_NE(zel::learning::lessonwindow_box(l->window, part), nullptr) << part;
  EXPECT_EQ(movieOf(l)->name, gensym("v.webm"));
  // Status while open; showing again only brings it forward.
  t_atom_long status = -1;
  EXPECT_EQ(lesson_status(l, nullptr, &status), 0);
  // The status is 3 while the work patcher is open; it falls to 1 once the patcher is freed, as
  // FreeingTheWorkPatcherLetsTheLessonGo shows.
  EXPECT_EQ(status, 3);
  lesson_show(l);
  // The second lesson_show adds no further notice, so the count stays at the one from opening.
  EXPECT_EQ(shown.names().size(), 1u);
  // The introduction.
  const auto s = lessonwindow_state(l->window);
  EXPECT_TRUE(s.introduction);
  EXPECT_EQ(s.steplabel, "Click the \xE2\x96\xB6 Buton to Start the Lesson");
  EXPECT_EQ(s.steptext, "");
  EXPECT_DOUBLE_EQ(s.duration, 600000);
  // The open end becomes 600000 - 1, which keeps the last stop just inside the video.
  EXPECT_DOUBLE_EQ(l->steps[2].stop, 599999) << "the last step ends at duration - 1";
}

}  // namespace
}  // namespace zel::test::learning

namespace zel::test::learning {
namespace {

// Starts each test with a lesson of three steps, open and still in its introduction. Steps count
// from 0 in the state but from 1 in the label, so step 0 reads "Step 1 / 3".
class LessonPlaying : public LessonWindowTest {
 protected:
  void SetUp() override {
    LessonWindowTest::SetUp();
    l = showVideoLesson("play.zellesson", {{0, 20000}, {20000, 40000}, {40000, -1}});
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->window, nullptr);
    ASSERT_NE(movieOf(l), nullptr);
    // Opening may already have sent messages to the player; clearing last lets each test compare
    // the whole log with what its own actions caused.
    movieLog.clear();
  }
  zel::learning::LessonWindowState state() const { return lessonwindow_state(l->window); }
  t_lesson *l = nullptr;
};

TEST_F(LessonPlaying, PlayLeavesTheIntroductionAndStepsAreCounted) {
  EXPECT_TRUE(state().introduction);
  release(l, "play");
  EXPECT_FALSE(state().introduction);
  EXPECT_TRUE(state().playing);
  // The player already stands at the start of the first step, so leaving the introduction sends a
  // resume and no position.
  EXPECT_EQ(movieLog, (std::vector<std::string>{"resume"}));
  EXPECT_EQ(state().steplabel, "Step 1 / 3");
  EXPECT_EQ(state().steptext, "Comment 1");
  // This lies beyond the first step's stop of 20000 ms, where autostop acts as well; the test
  // looks at the read-out alone.
  at(l, 75400, true);
  EXPECT_EQ(state().timetext, "01:15 / 10:00");
}

TEST_F(LessonPlaying, AutostopPausesAtEachStopAndPlayGoesOn) {
  release(l, "play");
  movieLog.clear();
  at(l, 10000, true);
  EXPECT_TRUE(movieLog.empty());
  // The stop itself counts as reached: 20000 ms, exactly the first step's stop, pauses the player.
  // The current step stays 0 until play is pressed again.
  at(l, 20000, true);
  EXPECT_EQ(movieLog, (std::vector<std::string>{"pause"}));
  EXPECT_FALSE(state().playing);
  EXPECT_EQ(state().step, 0);
  // Play at the stop moves on and plays the next step from its start.
  movieLog.clear();
  release(l, "play");
  EXPECT_EQ(state().step, 1);
  char pos[64];
  // The player gets its position as a fraction, logged in %g form: 20000 / 600000 is written as
  // 0.0333333. The move has to come before the resume, otherwise the player would run on from the
  // old place.
  std::snprintf(pos, sizeof pos, "pos %g", 20000.0 / 600000);
  EXPECT_EQ(movieLog, (std::vector<std::string>{pos, "resume"}));
}

TEST_F(LessonPlaying, TheLastStepStopsNearTheEnd) {
  release(l, "play");
  release(l, "next");
  release(l, "next");
  EXPECT_EQ(state().step, 2);
  movieLog.clear();
  // The last step's stop is 599999 ms, so 599950 is still short of it. A plain comparison with the
  // stop would not pause here; the tolerance near the end does.
  at(l, 599950, true);
  EXPECT_EQ(movieLog, (std::vector<std::string>{"pause"})) << "within 100 ms of the end";
}

TEST_F(LessonPlaying, WithoutAutostopThePlayerRunsOn) {
  release(l, "play");
  // The command toggles, so sending it a second time at the end of the test turns autostop on
  // again.
  command(l, "autostop");
  EXPECT_FALSE(state().autostop);
  movieLog.clear();
  at(l, 25000, true);
  // With autostop off the step follows the position: 25000 ms lies between 20000 and 40000, which
  // is step 1. No pause is sent although the stop of step 0 was passed.
  EXPECT_EQ(state().step, 1) << "the step of the position becomes current";
  EXPECT_EQ(std::count(movieLog.begin(), movieLog.end(), "pause"), 0);
  command(l, "autostop");
  EXPECT_TRUE(state().autostop);
}

TEST_F(LessonPlaying, PreviousRestartsOrGoesBack) {
  release(l, "play");
  release(l, "next");
  EXPECT_EQ(state().step, 1);
  // 10 s into a 20 s step: the step starts again.
  at(l, 30000, false);
  release(l, "prev");
  EXPECT_EQ(state().step, 1);
  EXPECT_DOUBLE_EQ(state().position, 20000);
  // 3 s in: the step before.
  at(l, 23000, false);
  release(l, "prev");
  EXPECT_EQ(state().step, 0);
  EXPECT_DOUBLE_EQ(state().position, 0);
  // At the first step's start nothing happens.
  release(l, "prev");
  EXPECT_EQ(state().step, 0);
}

TEST_F(LessonPlaying, NextDoesNotPlayAndReplayDoes) {
  // Next from the introduction of a video lesson goes straight to step 1, the second step. A web
  // lesson differs: there the first next shows step 0.
  release(l, "next");
  EXPECT_EQ(state().step, 1);
  EXPECT_EQ(std::count(movieLog.begin(), movieLog.end(), "resume"), 0);
  at(l, 30000, false);
  movieLog.clear();
  release(l, "replay");
  EXPECT_EQ(state().step, 1);
  // The resume must be the last message, after any move back to the step's start at 20000 ms.
  EXPECT_EQ(movieLog.back(), "resume");
  EXPECT_DOUBLE_EQ(state().position, 20000);
}

TEST_F(LessonPlaying, ScrubbingPausesOnlyWhatPlayed) {
  t_object *scrubber = jbox_get_object(zel::learning::lessonwindow_box(l->window, "scrubber"));
  ASSERT_NE(scrubber, nullptr);
  t_object *view = static_cast<t_object *>(object_attr_getobj(l->window, gensym("view")));
  t_rect r{0, 0, 0, 0};
  jbox_get_patching_rect(zel::learning::lessonwindow_box(l->window, "scrubber"), &r);
  auto mouse = [&](const char *msg, double fraction) {
    // The track is inset by 3.5 pixels at either end, so a fraction maps to 3.5 + fraction *
    // (width - 7). In a box 207 wide, 0.5 falls at x = 103.5.
    object_method(scrubber, gensym(msg), view, (void *)0, 3.5 + fraction * (r.width - 7), 5.0);
  };
  struct Case {
    bool playing;
    std::vector<std::string> log;
  } cases[] = {{true, {"pause", "pos 0.5", "pos 0.75", "pos 0.75", "resume"}},
               {false, {"pause", "pos 0.5", "pos 0.75", "pos 0.75"}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.playing);
    // Puts the player back to 0 ms with the wanted playing flag before each case, and the log is
    // cleared after that tick so that the tick's own messages don't count.
    at(l, 0, c.playing);
    movieLog.clear();
    mouse("mousedown", 0.5);
    mouse("mousedrag", 0.75);
    mouse("mouseup", 0.75);
    EXPECT_EQ(movieLog, c.log);
    EXPECT_EQ(movieOf(l)->playing != 0, c.playing);
    // 0.75 * 600000 is 450000 ms, beyond the last step's start at 40000, so the scrub also changes
    // the current step.
    EXPECT_EQ(state().step, 2) << "450 s is in the last step";
    EXPECT_DOUBLE_EQ(state().position, 450000);
  }
}

TEST_F(LessonPlaying, TheCompletionIsRecordedOnce) {
  // Made after SetUp has opened the lesson, so the one name expected below comes from the
  // completion and not from the opening.
  LessonsShown shown;
  // The clock moves after the lesson was opened, so the entry made on opening is not on this day
  // and the list starts empty.
  setNow(instant(2026, 6, 1));
  release(l, "play");
  release(l, "next");
  EXPECT_TRUE(entriesOn(instant(2026, 6, 1)).empty());
  release(l, "next");
  // Reaching the last step completes the lesson; its video need not play to the end. Leaving that
  // step and returning adds no second entry.
  EXPECT_TRUE(state().completed);
  EXPECT_EQ(entriesOn(instant(2026, 6, 1)), (std::vector<std::string>{"completed_lesson:Video"}));
  EXPECT_EQ(shown.names(), (std::vector<std::string>{"play.zellesson"}));
  release(l, "prev");
  release(l, "next");
  EXPECT_EQ(entriesOn(instant(2026, 6, 1)).size(), 1u);
}

TEST_F(LessonPlaying, CommandsAndCaption) {
  const char *text = nullptr;
  object_method(l->window, gensym("caption"), gensym("lessonbrowser"), (void *)1, &text);
  EXPECT_STREQ(text, "Hide Lesson");
  object_method(l->window, gensym("caption"), gensym("lessonbrowser"), (void *)0, &text);
  EXPECT_STREQ(text, "Show Lesson");
  // The pointer is reset first because the window writes a text just for commands it has a caption
  // for; for another name it must leave the null alone.
  text = nullptr;
  object_method(l->window, gensym("caption"), gensym("other"), (void *)0, &text);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(object_commandenabled(l->window, gensym("lesson_related")), 0);
  EXPECT_EQ(object_commandenabled(l->window, gensym("showanswer")), 1);
  EXPECT_EQ(object_commandenabled(l->window, gensym("autostop")), 1);
  // The answer opens once.
  ShownPatchers<> shownPatchers;
  command(l, "showanswer");
  ASSERT_EQ(shownPatchers.count(), 1);
  t_object *answer = shownPatchers.shown()[0];
  EXPECT_EQ(object_attr_getsym(answer, gensym("filename")), gensym("end.zelpat"));
  command(l, "showanswer");
  // Showing the answer again may list the same patcher twice, so the test compares identity and
  // not the count.
  for (t_object *p : shownPatchers.shown()) EXPECT_EQ(p, answer) << "opened once";
  freeobject(answer);
}

TEST_F(LessonPlaying, FreeingTheWorkPatcherLetsTheLessonGo) {
  LessonsShown shown;
  // Takes the window's address while the lesson still has it; after the free, l->window is null
  // and could no longer tell whether the object went away.
  FreeWatch window(l->window);
  freeobject(l->workpatcher);
  settle();
  // The lesson outlives its work patcher, so it must drop all three pointers or it would keep
  // addresses of freed objects. It also sends one notice, and its status returns to 1.
  EXPECT_EQ(l->workpatcher, nullptr);
  EXPECT_EQ(l->workview, nullptr);
  EXPECT_EQ(l->window, nullptr);
  EXPECT_TRUE(window.freed());
  EXPECT_EQ(shown.names(), (std::vector<std::string>{"play.zellesson"}));
  t_atom_long status = -1;
  lesson_status(l, nullptr, &status);
  EXPECT_EQ(status, 1);
}

TEST_F(LessonWindowTest, AOneStepLessonIsCompletedAtOnce) {
  // Set before opening, unlike in TheCompletionIsRecordedOnce, so the opening and the completion
  // fall on the same day and have to share one entry.
  setNow(instant(2026, 7, 1));
  t_lesson *l = showVideoLesson("one.zellesson", {{0, -1}});
  ASSERT_NE(l, nullptr);
  // The first step is also the last, so the lesson counts as completed without any button being
  // pressed.
  EXPECT_TRUE(lessonwindow_state(l->window).completed);
  EXPECT_EQ(entriesOn(instant(2026, 7, 1)), (std::vector<std::string>{"completed_lesson:Video"}))
      << "the day's entry of the lesson becomes its completion";
}

TEST_F(LessonWindowTest, ALessonWithoutStepsShowsOnlyItsIntroduction) {
  setNow(instant(2026, 7, 2));
  t_lesson *l = showVideoLesson("none.zellesson", {});
  ASSERT_NE(l, nullptr);
  ASSERT_NE(l->window, nullptr);
  for (const char *part : {"prev", "next", "replay", "play"}) {
    SCOPED_TRACE(part);
    t_object *o = jbox_get_object(zel::learning::lessonwindow_box(l->window, part));
    // Two barriers are tested: the boxes ignore clicks, and the window does nothing when a release
    // is notified all the same.
    EXPECT_EQ(object_attr_getlong(o, gensym("ignoreclick")), 1);
    release(l, part);
  }
  const auto s = lessonwindow_state(l->window);
  // With no steps there is no last step to reach, so the lesson must not count as completed. The
  // day's entry stays the plain one made on opening.
  EXPECT_FALSE(s.completed);
  EXPECT_EQ(s.steplabel, "Click the \xE2\x96\xB6 Buton to Start the Lesson");
  EXPECT_EQ(entriesOn(instant(2026, 7, 2)), (std::vector<std::string>{"lesson:Video"}));
}

TEST_F(LessonWindowTest, AnUnreadableVideoCountsAsNone) {
  // Replaces the registration made in SetUp and has to come before the lesson opens, because the
  // player is created then. The lesson sees a duration of 0.
  fakemovie_register({0, 0, 0});
  t_lesson *l = showVideoLesson("blank.zellesson", {{0, 1000}, {1000, -1}});
  ASSERT_NE(l, nullptr);
  ASSERT_NE(l->window, nullptr);
  movieLog.clear();
  release(l, "play");
  release(l, "next");
  const auto s = lessonwindow_state(l->window);
  EXPECT_EQ(s.duration, 0);
  EXPECT_TRUE(movieLog.empty()) << "no player messages without a video";
  t_rect r{0, 0, 0, 0};
  jbox_get_patching_rect(zel::learning::lessonwindow_box(l->window, "media"), &r);
  // Scaling by a video of 0 x 0 would divide zero by zero and give NaN for the box; the layout
  // must fall back to its size without a video.
  EXPECT_TRUE(std::isfinite(r.width) && std::isfinite(r.height));
  EXPECT_EQ(s.timetext, "00:00 / 00:00");
}

}  // namespace
}  // namespace zel::test::learning

namespace zel::test::learning {
namespace {

// Lessons that show pages instead of a movie. It builds on LessonTest directly, so
// LessonWindowTest's fake player is not registered here.
class WebLesson : public LessonTest {
 protected:
  // The fake page box gets the address of the pages vector and logs its loads there, so the vector
  // must outlive each page box.
  void beforeClasses() override { fakeweb_register(&pages); }
  // Writes a lesson and its pages into the test folder, then opens and shows it. The steps
  // argument is a JSON array pasted in as it is, so it must be valid JSON. Returns null if the
  // lesson doesn't open.
  t_lesson *showWeb(const std::string &steps) {
    putPatcher("start.zelpat");
    put("web.zellesson", R"({"metadata":{"title":"Pages"},"files":{"start_patcher":"start.zelpat","html":"html",)"
                         R"("htmlintro":"intro.html"},"steps":)" +
                             steps + "}");
    std::filesystem::create_directories(folder.file("html"));
    put("html/intro.html", "<p>intro</p>");
    put("html/one.html", "<p>one</p>");
    put("html/httpish.html", "<p>a file, not an address</p>");
    t_lesson *l = lesson_open("web.zellesson", folderPath(), 0);
    if (!l) return nullptr;
    lessons.push_back(l);
    lesson_show(l);
    settle();
    return l;
  }
  static void release(t_lesson *l, const char *part) {
    t_object *box = zel::learning::lessonwindow_box(l->window, part);
    ASSERT_NE(box, nullptr) << part;
    object_notify(jbox_get_object(box), gensym("mouseup"), nullptr);
  }
  std::string htmlFile(const std::string &name) {
    short path = 0;
    char full[MAX_PATH_CHARS] = "";
    // First resolves the html folder below the lesson's folder to a path id, then joins the file
    // name to it, which gives the full name in the form the log is compared with.
    path_getpath(folderPath(), "html", &path);
    path_topathname(path, name.c_str(), full);
    return full;
  }
  std::vector<std::string> pages;
};

TEST_F(WebLesson, PagesLoadAsAddressesOrFilesInsideTheFolder) {
  // The third, fourth and last names must load nothing: one climbs out of the folder, one is
  // absolute, and one contains ".." although it would normalise to a page that exists.
  // "httpish.html" begins like an address but is a file, so testing for "http" alone would not do.
  t_lesson *l = showWeb(R"([{"name":"one.html"},{"name":"https://example.org/two"},{"name":"../../etc/passwd"},)"
                        R"({"name":"/etc/passwd"},{"name":"httpish.html"},{"name":"sub/../one.html"}])");
  ASSERT_NE(l, nullptr);
  ASSERT_NE(l->window, nullptr);
  for (const char *part : {"heading", "steplabel", "steptext", "prev", "next", "media"})
    EXPECT_NE(zel::learning::lessonwindow_box(l->window, part), nullptr) << part;
  for (const char *part : {"scrubber", "range", "play", "replay", "time"})
    EXPECT_EQ(zel::learning::lessonwindow_box(l->window, part), nullptr) << part;
  // The introduction page at once.
  EXPECT_EQ(pages, (std::vector<std::string>{"readfile " + htmlFile("intro.html")}));
  pages.clear();
  // Next leaves the introduction and shows the first step's page.
  release(l, "next");
  EXPECT_FALSE(zel::learning::lessonwindow_state(l->window).introduction);
  EXPECT_EQ(pages, (std::vector<std::string>{"readfile " + htmlFile("one.html")}));
  // One entry for each next after the first step. An empty entry means that the step is reached
  // but its page is refused, with no message to the page box.
  const std::vector<std::vector<std::string>> want = {
      {"url https://example.org/two"}, {}, {}, {"readfile " + htmlFile("httpish.html")}, {}};
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    pages.clear();
    release(l, "next");
    EXPECT_EQ(pages, want[i]);
  }
  // Refused pages don't hold up the lesson: six releases lead through all six steps, to index 5.
  EXPECT_EQ(zel::learning::lessonwindow_state(l->window).step, 5);
}

}  // namespace
}  // namespace zel::test::learning

#include "browser/learning/lessondesc.h"
#include "patcherview/JPopupHolderComponent.h"

namespace zel::test::learning {
namespace {

using zel::learning::lessondesc_panelsize;

TEST_F(LessonWindowTest, PanelSizes) {
  // The first member selects the kind of panel: -1 is the introduction, 1000 the completed panel,
  // and other values are steps counted from 1. The introduction adds 20 and 46 to the size given
  // last, so 200 x 120 becomes 220 x 166. A step panel is 220 wide and grows with its lines; the
  // completed panel here is 385 x 142.
  struct Case {
    long step, lines;
    double lineheight, pw, ph, width, height;
  } cases[] = {
      {2, 3, 14.6, 0, 0, 220, 92},    {1, 1, 14.4, 0, 0, 220, 60},   {-1, 0, 0, 0, 0, 20, 46},
      {-1, 0, 0, 200, 120, 220, 166}, {1000, 0, 0, 0, 0, 385, 142},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.step);
    const t_rect r = lessondesc_panelsize(c.step, c.lines, c.lineheight, c.pw, c.ph);
    EXPECT_DOUBLE_EQ(r.width, c.width);
    EXPECT_DOUBLE_EQ(r.height, c.height);
  }
}

// The window's step panel, by the panel's attribute.
t_object *panelOf(t_lesson *l) {
  // Null means either that the lesson has no window or that no panel is open; the tests use the
  // second meaning after closing a panel.
  return l && l->window ? lessonwindow_state(l->window).panel : nullptr;
}

TEST_F(LessonPlaying, StepPanelsFollowTheSteps) {
  t_object *panel = panelOf(l);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(object_attr_getlong(panel, gensym("step")), -1) << "the introduction panel";
  // A panel is not a component itself: the way leads from the panel to its view, to the view's
  // holder, and from there to the JUCE component whose screen bounds can be measured.
  JPopupHolderComponent *h = zel::patcherview::jpopupholder_component(
      static_cast<t_object *>(object_method(zel::learning::lessondesc_view(panel), gensym("getholder"))));
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->isVisible());
  ui::saveSnapshotIfAsked(*h, "lesson_intro_panel");
  release(l, "play");
  // Each change of step can bring another panel, so both the panel and its holder are fetched
  // anew; pointers from the step before must not be used again.
  panel = panelOf(l);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(object_attr_getlong(panel, gensym("step")), 1);
  h = zel::patcherview::jpopupholder_component(
      static_cast<t_object *>(object_method(zel::learning::lessondesc_view(panel), gensym("getholder"))));
  ASSERT_NE(h, nullptr);
  ui::saveSnapshotIfAsked(*h, "lesson_step_panel");
  // It stands by the owner view's right edge less the drawer, at the offset.
  juce::Component *owner = nullptr;
  object_method(l->workview, gensym("getcomponent"), &owner);
  ASSERT_NE(owner, nullptr);
  double r[4] = {0, 0, 0, 0};
  jpatcher_get_defrect(l->workpatcher, r);
  t_atom_long drawer = 0;
  object_method(l->workview, gensym("getdrawerwidth"), &drawer);
  // Entry 2 of the rectangle is the width. With the view at screen x 0, a width of 1216 and a
  // drawer of 486, the edge is at 730, and an offset of 20 puts the panel's right side at 750.
  const int ownerRight = owner->getScreenX() + (int)(r[2] - drawer);
  const t_pt origin = zel::learning::lessondesc_userorigin();
  EXPECT_EQ(h->getScreenBounds().getRight(), ownerRight + (int)origin.x);
  // Dragged 40 pixels left, the next step's panel stands 40 pixels further left.
  t_object *bg = zel::learning::lessondesc_box(panel, "background");
  ASSERT_NE(bg, nullptr);
  const juce::Point<int> start = h->getScreenBounds().getCentre();
  const int before = h->getScreenBounds().getRight();
  // The drag is measured from the mouse's place on the screen, as both messages carry the same
  // local point 5, 5. The mouse must therefore be placed before each message.
  juce::Desktop::getInstance().getMainMouseSource().setScreenPosition(start.toFloat());
  object_method(jbox_get_object(bg), gensym("mousedown"), nullptr, (void *)0, 5.0, 5.0);
  juce::Desktop::getInstance().getMainMouseSource().setScreenPosition(start.toFloat() - juce::Point<float>(40, 0));
  object_method(jbox_get_object(bg), gensym("mouseup"), nullptr, (void *)0, 5.0, 5.0);
  EXPECT_EQ(h->getScreenBounds().getRight(), before - 40);
  release(l, "next");
  panel = panelOf(l);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(object_attr_getlong(panel, gensym("step")), 2);
  h = zel::patcherview::jpopupholder_component(
      static_cast<t_object *>(object_method(zel::learning::lessondesc_view(panel), gensym("getholder"))));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->getScreenBounds().getRight(), before - 40);
  // The offset belongs to no single lesson and carries over from panel to panel, so the test sets
  // it back; otherwise later tests would find their panels shifted by 40 pixels.
  zel::learning::lessondesc_setuserorigin({20, 10});
}

TEST_F(LessonPlaying, TheCompletedPanelSavesClosesAndReplays) {
  release(l, "play");
  release(l, "next");
  release(l, "next");
  // Brings the last step to its stop, so that the completed panel, marked by step 1000, is the one
  // open.
  at(l, 599950, true);
  t_object *panel = panelOf(l);
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(object_attr_getlong(panel, gensym("step")), 1000);
  for (const char *part : {"save", "close", "replay", "closebutton"})
    EXPECT_NE(zel::learning::lessondesc_box(panel, part), nullptr) << part;
  JPopupHolderComponent *h = zel::patcherview::jpopupholder_component(
      static_cast<t_object *>(object_method(zel::learning::lessondesc_view(panel), gensym("getholder"))));
  ASSERT_NE(h, nullptr);
  ui::saveSnapshotIfAsked(*h, "lesson_completed_panel");
  // Replay starts the lesson again from 0 ms, playing.
  movieLog.clear();
  // Panel buttons act on "mousedown", while the transport buttons in the drawer act on "mouseup".
  object_notify(jbox_get_object(zel::learning::lessondesc_box(panel, "replay")), gensym("mousedown"), nullptr);
  EXPECT_EQ(lessonwindow_state(l->window).step, 0);
  EXPECT_EQ(movieLog, (std::vector<std::string>{"pos 0", "resume"}));
  // The close button frees the panel and leaves the work patcher open.
  panel = panelOf(l);
  ASSERT_NE(panel, nullptr);
  object_notify(jbox_get_object(zel::learning::lessondesc_box(panel, "closebutton")), gensym("mousedown"), nullptr);
  settle();
  EXPECT_EQ(panelOf(l), nullptr);
  EXPECT_NE(l->workpatcher, nullptr);
}

TEST_F(LessonPlaying, CloseLeavesWithoutAskingToSave) {
  // Without a change in the patcher there would be nothing to ask about, and the test would pass
  // whatever closing does.
  jpatcher_set_dirty(l->workpatcher, 1);
  t_object *p = l->workpatcher;
  juce::Component *c = nullptr;
  object_method(l->workview, gensym("getcomponent"), &c);
  ASSERT_NE(c, nullptr);
  // A SafePointer turns null when its component is deleted, so the last expectation holds for a
  // window that is hidden as well as for one that is gone.
  juce::Component::SafePointer<juce::Component> top(c->getTopLevelComponent());
  ASSERT_TRUE(top && top->isShowing());
  lessonwindow_closeworkpatcher(l->window);
  settle();
  // Its window closes without a question: nothing is left to save.
  EXPECT_TRUE(!l->workpatcher || object_attr_getlong(p, gensym("dirty")) == 0);
  EXPECT_TRUE(!top || !top->isShowing());
}

}  // namespace
}  // namespace zel::test::learning

namespace zel::test::learning {
namespace {

// The drawer starts at the default width; a minimum larger than the room
// beside the view raises it, a maximum smaller than the room lowers it, and
// the window with its drawer stays on the display.
TEST_F(LessonWindowTest, DrawerWidthsFollowTheLessonsLimits) {
  const t_rect display = zel::learning::lesson_displayrect();
  // The work patcher's view is wider than 300, so the room beside it is
  // less than the display less 300, and more than 40.
  const long wide = (long)display.width - 300;
  // A limit counts just where it binds: a minimum of 20 is below the room and a maximum of twice
  // the display is above it, so both leave the default. On a display 1440 wide the binding minimum
  // is 1140.
  struct Case {
    std::string metadata;
    long want;
  } cases[] = {
      {"", zel::learning::lesson_defaultdrawerwidth()},
      {",\"minwidth\":" + std::to_string(wide), wide},
      {",\"minwidth\":20", zel::learning::lesson_defaultdrawerwidth()},
      {",\"maxwidth\":40", 40},
      {",\"maxwidth\":" + std::to_string((long)display.width * 2), zel::learning::lesson_defaultdrawerwidth()},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.metadata);
    // Each case writes a lesson file of its own name, so no case meets a lesson opened by an
    // earlier one.
    t_lesson *l = showVideoLesson("w" + std::to_string(n++) + ".zellesson", {{0, -1}}, c.metadata);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->workview, nullptr);
    t_atom_long drawer = 0;
    object_method(l->workview, gensym("getdrawerwidth"), &drawer);
    EXPECT_EQ(drawer, c.want);
    juce::Component *v = nullptr;
    object_method(l->workview, gensym("getcomponent"), &v);
    ASSERT_NE(v, nullptr);
    EXPECT_LE(v->getTopLevelComponent()->getScreenBounds().getRight(), display.x + display.width);
    // Closes this case's window before the next lesson opens its own.
    freeobject(l->workpatcher);
    settle();
  }
}

}  // namespace
}  // namespace zel::test::learning

namespace zel::test::learning {
namespace {

// The video's file name is one value of the player's dictionary: "@" and
// quotes in it set nothing else.
TEST_F(LessonWindowTest, AVideoNameIsNeverReadAsAttributes) {
  putPatcher("start.zelpat");
  // The backslashes belong to the JSON, so the name really contains quotes. If it were parsed as
  // attribute text, "@moviedim 1 1" would set the player's size to 1 x 1; the dimensions tested
  // below show that it did not.
  put("odd.zellesson", R"({"files":{"start_patcher":"start.zelpat","movie":"a @moviedim 1 1 \"b\".webm"},)"
                       R"("steps":[{"start":0}]})");
  t_lesson *l = lesson_open("odd.zellesson", folderPath(), 0);
  ASSERT_NE(l, nullptr);
  lessons.push_back(l);
  lesson_show(l);
  settle();
  FakeMovie *m = movieOf(l);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->name->s_name, "a @moviedim 1 1 \"b\".webm");
  EXPECT_DOUBLE_EQ(m->dim[0], 1920);
  EXPECT_DOUBLE_EQ(m->dim[1], 1080);
}

}  // namespace
}  // namespace zel::test::learning

namespace zel::test::learning {
namespace {

// A lesson opened from a folder outside the search path finds its start
// patcher beside itself.
TEST_F(LessonWindowTest, AStartPatcherBesideTheLessonIsFound) {
  std::filesystem::create_directories(folder.file("elsewhere"));
  put("elsewhere/beside.zelpat", R"({ "patcher" : { "rect" : [ 40, 40, 600, 400 ], "boxes" : [ ], "lines" : [ ] } })");
  put("elsewhere/beside.zellesson", R"({"files":{"start_patcher":"beside.zelpat","movie":"v.webm"},"steps":[{}]})");
  short sub = 0;
  ASSERT_EQ(path_getpath(folderPath(), "elsewhere", &sub), 0);
  char name[MAX_PATH_CHARS] = "beside.zelpat";
  short where = 0;
  t_fourcc type = 0;
  // A result other than 0 means not found. This is the precondition of the test: if the search
  // path led to the patcher, opening it would prove nothing about the lesson's own folder.
  ASSERT_NE(locatefile_extended(name, &where, &type, nullptr, 0), 0) << "not in the search path";
  // The subfolder's path id goes in with the name, which is how the lesson knows the folder in
  // which its start patcher lies.
  t_lesson *l = lesson_open("beside.zellesson", sub, 0);
  ASSERT_NE(l, nullptr);
  lessons.push_back(l);
  lesson_show(l);
  settle();
  EXPECT_NE(l->workpatcher, nullptr);
  EXPECT_NE(l->window, nullptr);
}

}  // namespace
}  // namespace zel::test::learning
