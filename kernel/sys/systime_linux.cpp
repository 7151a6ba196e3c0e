// System clocks, local calendar fields and locale date texts on Linux.
//
// The locale is the user's (LC_ALL, LC_TIME, LANG), read on each call with
// newlocale, so the process-wide locale is never changed. Linux locales have
// no "medium" or "short" styles; the date is the locale's month abbreviation,
// day and year in the order of its numeric date form, the time hours and
// minutes on the locale's 12- or 24-hour clock.

#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "kernel/sys/systime_internal.h"

namespace zel::systime {

namespace {

// glibc's _NL_TIME_WEEK_1STDAY is a date (yyyymmdd) stored in the pointer:
// a Sunday, 19971130, in nearly every locale, or this Monday.
constexpr long kMondayWeekStart = 19971201;

class UserLocale {
 public:
  UserLocale() {
    for (const char *name : {"", "C.UTF-8", "C"}) {
      loc_ = newlocale(LC_TIME_MASK, name, locale_t(0));
      if (loc_) break;
    }
  }
  ~UserLocale() {
    if (loc_) freelocale(loc_);
  }
  UserLocale(const UserLocale &) = delete;
  UserLocale &operator=(const UserLocale &) = delete;

  const char *info(nl_item item) const { return loc_ ? nl_langinfo_l(item, loc_) : ""; }
  size_t format(char *out, size_t size, const char *fmt, const std::tm &t) const {
    return loc_ ? strftime_l(out, size, fmt, &t, loc_) : strftime(out, size, fmt, &t);
  }

 private:
  locale_t loc_ = locale_t(0);
};

bool uses12HourClock(const UserLocale &loc) {
  const char *t = loc.info(T_FMT);
  return std::strstr(t, "%r") || std::strstr(t, "%I") || std::strstr(t, "%l");
}

// The medium date in the order of the locale's numeric date form.
const char *mediumDateFormat(const UserLocale &loc) {
  const std::string d = loc.info(D_FMT);
  const auto pos = [&d](const char *a, const char *b) {
    return std::min(d.find(a), d.find(b));
  };
  const size_t day = pos("%d", "%e"), month = pos("%m", "%b"), year = pos("%Y", "%y");
  if (year < day && year < month) return "%Y %b %-d";
  if (day < month) return "%-d %b %Y";
  return "%b %-d, %Y";
}

}  // namespace

uint64_t monotonicMilliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

int64_t wallClockMilliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool localFields(int64_t secondsSince1970, std::tm &fields) {
  const time_t t = time_t(secondsSince1970);
  if (localtime_r(&t, &fields)) return true;
  std::memset(&fields, 0, sizeof fields);
  return false;
}

int64_t localInstant(std::tm &fields) {
  fields.tm_isdst = -1;
  return int64_t(mktime(&fields));
}

void formatLocal(const std::tm &fields, bool withDate, char *out, size_t size) {
  if (!size) return;
  const UserLocale loc;
  const char *timeFormat = uses12HourClock(loc) ? "%-I:%M %p" : "%H:%M";
  std::string fmt = withDate ? std::string(mediumDateFormat(loc)) + " " + timeFormat : timeFormat;
  if (loc.format(out, size, fmt.c_str(), fields) == 0) out[0] = 0;
}

int localeFirstWeekday() {
  const UserLocale loc;
  const int first = static_cast<unsigned char>(loc.info(_NL_TIME_FIRST_WEEKDAY)[0]);
  const long weekStart = long(uint32_t(uintptr_t(loc.info(_NL_TIME_WEEK_1STDAY))));
  const int base = weekStart == kMondayWeekStart ? 1 : 0;
  if (first < 1 || first > 7) return 1;
  return (base + first - 1) % 7 + 1;
}

}  // namespace zel::systime
