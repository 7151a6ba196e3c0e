// The activity calendar with ten years of activity: 3,650 days of five
// entries each, read from a generated "zelcalendar.json". Recording one more
// entry rewrites the whole file (about 4 MB); counting "last30days" visits
// sixteen day keys. Anchor: json_bench's write rate on the same machine.
// Goals: a recording within 50 ms, a range count within 50 us.
//
// Before -> after keeping the file's dictionary between saves (a recording
// replaces only its day's array): recording 149 -> 19 ms; the count 2.8 us.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/bench_support.h"
#include "browser/learning/calendar.h"

namespace {

constexpr int kDays = 3650, kPerDay = 5;

std::string scratchFolder() { return std::string(std::getenv("XDG_DATA_HOME")) + "/files"; }

std::string g_calendarFile;

// The calendar file of ten years before today, its entries naming five files.
void writeCalendar(const std::string &settings) {
  std::ofstream out(settings + "/zelcalendar.json");
  out << "{";
  const uint64_t now = systime_seconds();
  for (int d = 0; d < kDays; ++d) {
    t_datetime date{};
    systime_secondstodate(now - uint64_t(d) * 86400, &date);
    char key[32];
    std::snprintf(key, sizeof key, "%d-%02d-%02d", date.year, date.month, date.day);
    out << (d ? "," : "") << "\n\"" << key << "\": [";
    for (int k = 0; k < kPerDay; ++k)
      out << (k ? "," : "") << "{\"timestring\": \"" << systime_seconds_to_localseconds(now - uint64_t(d) * 86400)
          << "\", \"pathname\": \"" << scratchFolder() << "/lesson" << k << ".zellesson\", \"name\": \"Lesson " << k
          << "\", \"kind\": \"lesson\", \"type\": \"lesson\"}";
    out << "]";
  }
  out << "\n}\n";
}

void setUp() {
  static bool ready = [] {
    zel_bench::startKernel(0x21, "/tmp/zelbench-calendar-XXXXXX");
    std::string files = scratchFolder();
    std::system(("mkdir -p '" + files + "'").c_str());
    for (int k = 0; k < kPerDay; ++k) std::ofstream(files + "/lesson" + std::to_string(k) + ".zellesson") << "{}";
    short path = 0;
    char text[MAX_PATH_CHARS] = "", native[MAX_PATH_CHARS] = "";
    preferences_path(nullptr, 1, &path);
    path_topathname(path, "", text);
    path_nameconform(text, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT);
    writeCalendar(native);
    g_calendarFile = std::string(native) + "/zelcalendar.json";
    long count = 0;
    t_atom *atoms = nullptr;
    recent_getlist(&count, &atoms);
    if (atoms) sysmem_freeptr(atoms);
    calendar_init();
    return true;
  }();
  (void)ready;
}

void BM_CalendarAddEvent(benchmark::State &state) {
  setUp();
  const std::string file = scratchFolder() + "/lesson0.zellesson";
  for (auto _ : state) calendar_addevent(file.c_str(), "Lesson 0", gensym("lesson"), gensym("completed_lesson"));
  std::ifstream written(g_calendarFile, std::ios::binary | std::ios::ate);
  state.counters["file_MB"] = double(written.tellg()) / 1e6;
}
BENCHMARK(BM_CalendarAddEvent)->Unit(benchmark::kMillisecond);

void BM_CalendarCountLast30Days(benchmark::State &state) {
  setUp();
  t_calendar *store = zel::learning::calendar_get();
  long n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(n = calendar_numitemsinrange(store, gensym("last30days")));
  if (n != 16 * kPerDay) state.SkipWithError("the range does not count what the file holds");
}
BENCHMARK(BM_CalendarCountLast30Days)->Unit(benchmark::kMicrosecond);

}  // namespace
