/*
 * Gives the calendar tests a scratch home, a settable clock and helpers that record files and read
 * a day back as strings. SetUp does not open the store: a test first writes a calendar file if it
 * needs one, then calls calendar_init. Recording also needs loadRecents first. The clock is one
 * global, so setNow decides the day and time of whatever is recorded next.
 */
#include "tests/browser/learning/calendar_fixture.h"

#include <cstdio>

#include "browser/learning/calendar_testing.h"
#include "tests/support/scratch_kernel.h"
#include "zel/zel.h"

namespace zel::test::learning {
namespace {

uint64_t g_now = 0;
uint64_t clockNow() { return g_now; }

}  // namespace

void CalendarTest::SetUp() {
  startKernelInScratchHome(0x21);
  std::remove(calendarFile().c_str());
  setNow(at(2026, 3, 15));
  zel::learning::calendar_setclock(clockNow);
}

void CalendarTest::TearDown() {
  // Closing can still write unsaved entries, so it comes before the clock is taken away and the
  // file removed.
  zel::learning::calendar_close();
  zel::learning::calendar_setclock(nullptr);
  std::remove(calendarFile().c_str());
}

uint64_t CalendarTest::at(int year, int month, int day, int hour, int minute, int second) {
  const t_datetime d{year, month, day, hour, minute, second, 0};
  return systime_datetoseconds(&d);
}

void CalendarTest::setNow(uint64_t seconds) { g_now = seconds; }
uint64_t CalendarTest::now() { return g_now; }

void CalendarTest::loadRecents() {
  long count = 0;
  t_atom *atoms = nullptr;
  recent_getlist(&count, &atoms);
  // The list is handed over to the caller, who frees it.
  if (atoms) sysmem_freeptr(atoms);
}

std::string CalendarTest::calendarFile() {
  short path = 0;
  char text[MAX_PATH_CHARS] = "", native[MAX_PATH_CHARS] = "";
  // Without a preferences folder the path is empty.
  if (preferences_path(nullptr, 1, &path) != 0) return {};
  path_topathname(path, "", text);
  path_nameconform(text, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT);
  return std::string(native) + "/zelcalendar.json";
}

std::string CalendarTest::makeFile(const std::string &name) {
  folder.write(name, "{}");
  return folder.file(name);
}

void CalendarTest::record(const std::string &name, const char *kind, const char *type) {
  // An existing file is reused, so recording a name twice refers to the same path.
  const std::string file = folder.exists(name) ? folder.file(name) : makeFile(name);
  calendar_addevent(file.c_str(), ("Title of " + name).c_str(), gensym(type), gensym(kind));
}

std::vector<std::string> CalendarTest::day(long year, long month, long d) {
  std::vector<std::string> out;
  if (const auto *entries = zel::learning::calendar_dayentries(year, month, d))
    for (const t_datedevent *e : *entries) out.push_back(std::string(e->kind->s_name) + ":" + e->name);
  return out;
}

}  // namespace zel::test::learning
