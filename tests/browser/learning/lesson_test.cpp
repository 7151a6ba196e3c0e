// Lesson files read into lessons, the topic table, opening by name, showing
// (the calendar entry, the headmaster, the work patcher) and the status read
// back from the calendar.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "browser/learning/lessonwindow.h"
#include "tests/browser/learning/lesson_fixture.h"
#include "tests/support/lessons_shown.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "zel/zel.h"

namespace zel::test::learning {
namespace {

// One lesson file as JSON and the values its lesson must hold afterwards; steps is the expected
// step count, not the steps themselves.
struct FileCase {
  const char *label, *json;
  const char *title, *description;
  long level, sequence, estimated, minwidth, maxwidth, steps;
  const char *start, *movie, *html;
  bool hasvideo;
};

// Each row leaves out some keys to pin what a missing one becomes: empty text rather than null,
// and 0 for numbers. The "beginner" row shows that an unrecognised level also becomes 0, while a
// sequence of -1 is kept.
TEST_F(LessonTest, FilesReadWithTheirDefaults) {
  const FileCase cases[] = {
      {"empty", "{}", "", "", 0, 0, 0, 0, 0, 0, "", "", "", false},
      {"metadata only",
       R"({"metadata":{"title":"Cords","description":"Wire it up.","level":"advanced","sequence":4,
           "estimated_time":12,"minwidth":300,"maxwidth":420}})",
       "Cords", "Wire it up.", 2, 4, 12, 300, 420, 0, "", "", "", false},
      {"unknown level", R"({"metadata":{"level":"beginner","sequence":-1}})", "", "", 0, -1, 0, 0, 0, 0, "", "", "",
       false},
      {"intermediate", R"({"metadata":{"level":"intermediate"}})", "", "", 1, 0, 0, 0, 0, 0, "", "", "", false},
      {"files, video",
       R"({"files":{"start_patcher":"s.zelpat","end_patcher":"e.zelpat","movie":"m.webm"},"steps":[{"start":0}]})",
       "", "", 0, 0, 0, 0, 0, 1, "s.zelpat", "m.webm", "", true},
      {"web pages", R"({"files":{"html":"pages","htmlintro":"intro.html"},"steps":[{},{}]})", "", "", 0, 0, 0, 0, 0, 2,
       "", "", "pages", false},
      {"empty steps", R"({"steps":[]})", "", "", 0, 0, 0, 0, 0, 0, "", "", "", false},
  };
  int n = 0;
  for (const FileCase &c : cases) {
    SCOPED_TRACE(c.label);
    // The counter gives each case a file of its own (case0.zellesson, case1.zellesson and so on),
    // since the lessons already read stay open until tear-down.
    t_lesson *l = read("case" + std::to_string(n++) + ".zellesson", c.json);
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(l->title->s_name, c.title);
    EXPECT_STREQ(l->description, c.description);
    EXPECT_EQ(l->level, c.level);
    EXPECT_EQ(l->sequence, c.sequence);
    EXPECT_EQ(l->estimatedtime, c.estimated);
    EXPECT_EQ(l->minwidth, c.minwidth);
    EXPECT_EQ(l->maxwidth, c.maxwidth);
    EXPECT_EQ(l->stepcount, c.steps);
    EXPECT_STREQ(l->startpatcher->s_name, c.start);
    EXPECT_STREQ(l->movie->s_name, c.movie);
    EXPECT_STREQ(l->html->s_name, c.html);
    // In the rows above, the one that names a movie has video; the ones with web pages or no files
    // do not.
    EXPECT_EQ(l->hasvideo != 0, c.hasvideo);
    EXPECT_EQ(l->coverimage, nullptr);
    EXPECT_EQ(l->workpatcher, nullptr);
  }
}

// A number is taken as milliseconds. Text is read as minutes, seconds and hundredths: "1:30:50" is
// 60000 + 30000 + 500 = 90500.
TEST_F(LessonTest, StepTimesAndStops) {
  t_lesson *l = read("times.zellesson", R"({"files":{"movie":"m.webm"},"steps":[
      {"start":1500,"description":"one","comment":"first"},
      {"start":2500.5,"stop":"1:30:50"},
      {"start":"1:30:50"},
      {"start":"soon","stop":[1,2]},
      {"description":"last"}]})");
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->stepcount, 5);
  // Start and stop of each step. The first has no stop and takes the next start, 2500.5; the
  // second keeps its own. The third also takes the next start, which is 0 because "soon" is no
  // time. The array given as a stop reads as 0. The last step has no follower, so its missing stop
  // becomes -1.
  const double want[5][2] = {{1500, 2500.5}, {2500.5, 90500}, {90500, 0}, {0, 0}, {0, -1}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(l->steps[i].start, want[i][0]);
    EXPECT_DOUBLE_EQ(l->steps[i].stop, want[i][1]);
  }
  EXPECT_STREQ(l->steps[0].description, "one");
  EXPECT_STREQ(l->steps[0].comment, "first");
  EXPECT_STREQ(l->steps[1].comment, "");
  EXPECT_STREQ(l->steps[4].description, "last");
  EXPECT_EQ(l->steps[0].name, gensym("")) << "a video lesson's steps have no pages";
}

// With "html" in place of a movie the step names are kept as pages; a step without one gets the
// empty symbol, not null. Symbols are unique per text, so comparing pointers compares names.
TEST_F(LessonTest, WebStepsKeepTheirPages) {
  t_lesson *l = read("web.zellesson", R"({"files":{"html":"pages"},"steps":[{"name":"a.html"},{}]})");
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->stepcount, 2);
  EXPECT_EQ(l->steps[0].name, gensym("a.html"));
  EXPECT_EQ(l->steps[1].name, gensym(""));
}

// Two lessons share "audio" and have one topic each of their own, so that freeing one lesson can
// be told apart from dropping a topic altogether.
TEST_F(LessonTest, TopicsAreFiledSortedAndLeftWhenFreed) {
  t_lesson *a = read("a.zellesson", R"({"metadata":{"topics":["zebra","audio"]}})");
  t_lesson *b = read("b.zellesson", R"({"metadata":{"topics":["audio","midi"]}})");
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(lesson_hastopic(a, gensym("zebra")));
  EXPECT_TRUE(lesson_hastopic(b, gensym("audio")));
  EXPECT_FALSE(lesson_hastopic(a, gensym("midi")));
  EXPECT_FALSE(lesson_hastopic(b, gensym("nothing")));
  long count = 0;
  t_symbol **topics = nullptr;
  lesson_gettopics(&count, &topics);
  std::vector<std::string> names;
  for (long i = 0; i < count; ++i) names.push_back(topics[i]->s_name);
  // The array belongs to the caller; the symbols in it do not and are left alone.
  if (topics) sysmem_freeptr(topics);
  // Other tests' lessons may have left topics behind: look at ours in order.
  std::vector<std::string> ours;
  for (const std::string &s : names)
    if (s == "audio" || s == "midi" || s == "zebra") ours.push_back(s);
  EXPECT_EQ(ours, (std::vector<std::string>{"audio", "midi", "zebra"}));
  // The order must hold for the whole table, including topics that other tests left.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // Taken out of the list before it is freed, or TearDown would go through a dangling pointer.
  lessons.erase(std::find(lessons.begin(), lessons.end(), a));
  freeobject(&a->ob);
  // The shared topic must survive for the lesson that is still there.
  EXPECT_TRUE(lesson_hastopic(b, gensym("audio")));
  // A lesson made after the free may land at the old address, where a leftover "zebra" entry would
  // show up.
  t_lesson *c = read("c.zellesson", "{}");
  EXPECT_FALSE(lesson_hastopic(c, gensym("zebra")));
}

TEST_F(LessonTest, AnUnreadableFileGivesNoLessonAndSaysSo) {
  // Made before the files are opened, so that it is listening when the messages are posted.
  TestConsole console;
  put("broken.zellesson", "{ this is not json");
  // One file exists but does not parse, the other does not exist. Both give null and the same
  // wording, and each posts one line, in the order of the calls.
  EXPECT_EQ(lesson_open("broken.zellesson", folderPath(), 1), nullptr);
  EXPECT_EQ(lesson_open("missing.zellesson", folderPath(), 0), nullptr);
  std::vector<std::string> texts;
  for (const ConsoleLine &l : console.lines()) texts.push_back(l.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"lesson broken.zellesson: can't open", "lesson missing.zellesson: can't open"}));
}

// The message goes to the "zel" object as a script would send it. Bad arguments must do nothing
// and post nothing; a good name must open, show and record the lesson.
TEST_F(LessonTest, OpenlessonFindsTheNameInTheSearchPath) {
  put("found.zellesson", R"({"metadata":{"title":"Found"}})");
  setNow(instant(2026, 4, 1));
  TestConsole console;
  LessonsShown shown;
  // The object may already exist from an earlier test in the same process, so it is created when
  // the symbol is unbound.
  if (!gensym("zel")->s_thing) m_obj_init();
  t_object *zel = gensym("zel")->s_thing;
  ASSERT_NE(zel, nullptr);
  // Sends the arguments as they are, so an empty list is the message without an argument.
  auto send = [&](std::vector<t_atom> args) { object_method_typed(zel, gensym("openlesson"), (long)args.size(), args.data(), nullptr); };
  t_atom a;
  // Three sends that must be ignored: a name not in the search path, a number in place of a name,
  // and nothing at all.
  atom_setsym(&a, gensym("nowhere.zellesson"));
  send({a});
  atom_setlong(&a, 3);
  send({a});
  send({});
  EXPECT_TRUE(shown.names().empty());
  // The streamed text is evaluated when the check fails, that is, when there is a first line to
  // read.
  EXPECT_TRUE(console.lines().empty()) << console.lines().front().text;
  atom_setsym(&a, gensym("found.zellesson"));
  // Found because SetUp made the lessons folder the default path; the message carries a bare file
  // name.
  send({a});
  EXPECT_EQ(shown.names(), (std::vector<std::string>{"found.zellesson"}));
  // The calendar entry carries the title from the metadata, while the notification above carries
  // the file name.
  EXPECT_EQ(entriesOn(instant(2026, 4, 1)), (std::vector<std::string>{"lesson:Found"}));
}

// A missing start patcher leaves the lesson without work patcher and window, yet the calendar
// entry and the notification must still be made.
TEST_F(LessonTest, ShowingWithoutAStartPatcherStillRecordsAndNotifies) {
  t_lesson *l = read("nostart.zellesson", R"({"metadata":{"title":"Alone"},"files":{"start_patcher":"nothere.zelpat"}})");
  ASSERT_NE(l, nullptr);
  LessonsShown shown;
  // Set before the lesson is shown, because the entry is filed on the clock's current day.
  setNow(instant(2026, 4, 2));
  lesson_show(l);
  EXPECT_EQ(l->workpatcher, nullptr);
  EXPECT_EQ(l->window, nullptr);
  EXPECT_EQ(shown.names(), (std::vector<std::string>{"nostart.zellesson"}));
  EXPECT_EQ(entriesOn(instant(2026, 4, 2)), (std::vector<std::string>{"lesson:Alone"}));
}

// Three lessons cover the three results: no entry at all, opened on two days, and opened on two
// days and then completed.
TEST_F(LessonTest, StatusComesFromTheCalendar) {
  t_lesson *never = read("never.zellesson", "{}");
  t_lesson *done = read("done.zellesson", R"({"metadata":{"title":"Done"}})");
  t_lesson *begun = read("begun.zellesson", R"({"metadata":{"title":"Begun"}})");
  ASSERT_TRUE(never && done && begun);
  t_datetime date{};
  // Starts at -1 so that the 0 expected below proves the call wrote it, even when it reports no
  // entry.
  t_atom_long status = -1;
  EXPECT_EQ(lesson_status(never, &date, &status), 0);
  EXPECT_EQ(status, 0);
  const uint64_t first = instant(2026, 5, 3), second = instant(2026, 5, 9);
  setNow(first);
  lesson_show(done);
  lesson_show(begun);
  setNow(second);
  lesson_show(done);
  lesson_show(begun);
  // Filed under the lesson's full file path while the clock still stands at the second day, so the
  // completion falls on the 9th.
  calendar_addevent(folder.file("done.zellesson").c_str(), "Done", gensym("lesson"), gensym("completed_lesson"));
  EXPECT_EQ(lesson_status(done, &date, &status), 1);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(date.year, 2026);
  EXPECT_EQ(date.month, 5);
  EXPECT_EQ(date.day, 9) << "the completion's day";
  // This one was opened on the 3rd and again on the 9th without completion; the earlier day is
  // reported with status 1.
  EXPECT_EQ(lesson_status(begun, &date, &status), 1);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(date.day, 3) << "the first day it was opened";
}

// Statuses outside 0 to 3, such as 7 and -1, fall back to the colour of a lesson not yet begun.
TEST_F(LessonTest, StatusColours) {
  const std::pair<t_atom_long, const char *> cases[] = {{0, "lesson_todo"},        {1, "lesson_step_circle"},
                                                        {2, "calendar_success"},   {3, "lesson_inprogress"},
                                                        {7, "lesson_todo"},        {-1, "lesson_todo"}};
  for (auto [status, name] : cases) {
    SCOPED_TRACE(status);
    t_jrgba got{}, want{};
    lesson_colorforstate(status, &got);
    // The wanted colour is looked up by name rather than written out, so the case holds whatever
    // theme is loaded.
    jcolor_getcolor(gensym(name), &want, nullptr);
    EXPECT_EQ(std::vector<double>({got.red, got.green, got.blue, got.alpha}),
              std::vector<double>({want.red, want.green, want.blue, want.alpha}));
  }
  // The theme file names every colour a lesson is drawn with.
  const std::string file = std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/../../resources/interfaces/zelcolors.json";
  short path = 0;
  char name[MAX_FILENAME_CHARS] = "";
  // Splits the full name into a folder id and a bare file name, the pair the theme loader takes.
  ASSERT_EQ(path_frompathname(file.c_str(), &path, name), 0);
  ASSERT_EQ(jcolor_interface_fromfile(name, path), KERR_NONE);
  for (const char *id : {"lesson_todo", "lesson_inprogress", "lesson_play", "lesson_step_circle", "lesson_range"})
    EXPECT_NE(jcolor_lookup(gensym(id)), nullptr) << id;
}

// The limit counts bytes, not characters, and covers the prefix and the space as well as the
// title.
TEST_F(LessonTest, NamesAreCutAtACharacterBoundary) {
  using zel::learning::lesson_patchername;
  EXPECT_EQ(lesson_patchername("lesson", "Cords", 511), "lesson Cords");
  // "é" is two bytes: a cut inside it backs off to before it.
  EXPECT_EQ(lesson_patchername("ab", "c\xC3\xA9", 5), "ab c");
  // "ab " takes three bytes, "c" one and the accented letter two: six in all, so a limit of 6
  // keeps everything where 5 had to drop the letter.
  EXPECT_EQ(lesson_patchername("ab", "c\xC3\xA9", 6), "ab c\xC3\xA9");
  // The symbol is three bytes long and two of them fit within 5, so all of it goes and the space
  // after the prefix stays.
  EXPECT_EQ(lesson_patchername("ab", "\xE2\x96\xB6z", 5), "ab ");
  const std::string title(600, 'x');
  // The full name would be 607 bytes. With one-byte characters there is nothing to back off from,
  // so the result is exactly as long as the limit.
  EXPECT_EQ(lesson_patchername("lesson", title.c_str(), 511).size(), 511u);
}

}  // namespace
}  // namespace zel::test::learning
