// The calendar's boxes and pop-up in real patcher views under Xvfb: every
// class of the program registered, the store on a clock of the test's own,
// and a model object that answers the month grid from a table of day states.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "browser/learning/calendar.h"
#include "tests/dataview/uiboxes_testing.h"
#include "tests/support/temp_folder.h"

namespace zel::test::learning {

struct GridModel {
  t_object ob;
  std::map<std::tuple<long, long, long>, long> *states;
  std::vector<std::string> *log;  // "calendarmenu y-m-d", "menuresult n"
  bool giveMenu;
};

class CalendarUiTest : public zel::test::dataview::UiBoxesTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs before the program's classes are registered: a class registered
  // here stands in for the program's own of that name.
  virtual void beforeClasses() {}

  static uint64_t instant(int year, int month, int day, int hour = 12);
  static void setNow(uint64_t seconds);
  // Records an entry of a file made in the test's folder.
  void record(const std::string &name, const char *kind = "lesson", const char *type = "lesson");
  // The juce colour of a theme colour.
  static juce::Colour theme(const char *name);

  t_object *model();
  std::map<std::tuple<long, long, long>, long> states;
  std::vector<std::string> log;
  GridModel *model_ = nullptr;
  TempFolder folder;
};

}  // namespace zel::test::learning
