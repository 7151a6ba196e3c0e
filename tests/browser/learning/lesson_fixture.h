// Lessons in the program's world under Xvfb: every class registered, the
// calendar on a clock of the test's own, and a lessons folder (a temporary
// folder in the search path) to write lesson files and patchers into.
#pragma once

#include <string>

#include "browser/learning/lesson.h"
#include "tests/browser/learning/calendar_ui_fixture.h"
#include "tests/support/free_watch.h"

namespace zel::test::learning {

// A video player box standing in for "imovie" where a test drives the
// position itself: it answers what the lesson window asks and logs what it
// is told ("pos 0.25", "pause", "resume").
struct FakeMovie {
  t_jbox box;
  t_symbol *name;
  double duration, fraction, dim[2];
  long playing;
  std::vector<std::string> *log;
};
// What the next stand-in player starts with.
struct FakeMovieSetup {
  double duration = 600000, width = 1920, height = 1080;
};
void fakemovie_register(const FakeMovieSetup &setup);
// A "jweb" box that logs "url <address>" and "readfile <path>".
void fakeweb_register(std::vector<std::string> *log);

class LessonTest : public CalendarUiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file into the lessons folder.
  void put(const std::string &name, const std::string &text);
  // The lessons folder's path id.
  short folderPath() const;
  // Writes a lesson file and reads it (not shown); freed at tear-down.
  t_lesson *read(const std::string &name, const std::string &json);
  // A patcher file with no boxes.
  void putPatcher(const std::string &name);

  // "kind:name" of the calendar's entries on the day of an instant.
  static std::vector<std::string> entriesOn(uint64_t seconds);

  // The stand-in player of a lesson's window (null without one).
  static FakeMovie *movieOf(t_lesson *l);
  // A video lesson file with steps of these ranges (ms) and the start
  // patcher "start.zelpat", opened and shown.
  t_lesson *showVideoLesson(const std::string &name, const std::vector<std::pair<double, double>> &steps,
                            const std::string &extraMetadata = "");

  std::vector<t_lesson *> lessons;
  std::vector<std::string> movieLog;

 private:
  short previousDefault_ = 0;
};

}  // namespace zel::test::learning
