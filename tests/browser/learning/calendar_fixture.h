// The activity calendar with a clock of the test's own and a fresh
// preferences folder: files to record live in a temporary folder, the store
// is opened on the calendar file the test leaves there.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "browser/learning/calendar.h"
#include "tests/support/temp_folder.h"

namespace zel::test::learning {

class CalendarTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The local date and time as kernel seconds.
  static uint64_t at(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);
  // Sets the store's clock.
  static void setNow(uint64_t seconds);
  static uint64_t now();
  // Loads the recent files once, which lets the calendar record.
  static void loadRecents();
  // The calendar file's path in the preferences folder.
  static std::string calendarFile();
  // A file in the temporary folder, made, and its absolute path.
  std::string makeFile(const std::string &name);
  // Records a lesson (type "lesson") of one of the folder's files.
  void record(const std::string &name, const char *kind = "lesson", const char *type = "lesson");
  // The kinds and names of a day's entries, "kind:name" in list order.
  static std::vector<std::string> day(long year, long month, long d);

  TempFolder folder;
};

}  // namespace zel::test::learning
