/*
 * Checks the clock, date conversion and date formatting calls, which count seconds from 1904 in
 * UTC. Tests that depend on the zone or locale set TZ or LC_ALL through EnvGuard, which puts the
 * old value back when the scope ends. Fixed dates are compared with tabulated seconds in both
 * directions; readings of the running clock are bracketed or retried, because time moves on
 * between calls. Formatting tests build their dates around today, since relative wording depends
 * on the current day.
 */
#include "zel/systime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include "kernel/sys/systime_internal.h"
#include "kernel/sys/systime_testing.h"

namespace {

// 66 years with 17 leap days make 24107 days, times 86400 seconds.
constexpr uint64_t k1904To1970 = 2082844800;

// Sets an environment variable for the life of the scope.
class EnvGuard {
 public:
  EnvGuard(const char *name, const char *value) : name_(name) {
    // Copied into a string before setenv runs, because the pointer from getenv may no longer be
    // valid after that.
    if (const char *old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
    apply();
  }
  ~EnvGuard() {
    // An empty optional means the variable was not set at all, which is different from being set
    // to an empty text; only then is it removed.
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
    apply();
  }
  EnvGuard(const EnvGuard &) = delete;
  EnvGuard &operator=(const EnvGuard &) = delete;

 private:
  // Must follow each change to the environment, in the constructor as well as the destructor.
  // tzset comes first so that the C library knows the new zone when the local offset is reset.
  static void apply() {
    tzset();
    zel::systime::resetLocalOffset();
  }
  // Only the pointer is kept, so the name must outlive the guard; callers pass literals.
  const char *name_;
  std::optional<std::string> old_;
};

bool sameDate(const t_datetime &a, const t_datetime &b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second && a.millisecond == b.millisecond;
}

std::string show(const t_datetime &d) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%d-%d-%d %d:%d:%d.%d", d.year, d.month, d.day, d.hour, d.minute,
                d.second, d.millisecond);
  return buf;
}

// The size passed on may be smaller than the buffer, to test cutting, but must not exceed 128.
// Filling with x leaves no stray zero byte, so the returned text ends only where the formatter put
// its terminator.
std::string format(const t_datetime &d, long flags, long size = 128) {
  char buf[128];
  std::memset(buf, 'x', sizeof buf);
  sysdateformat_formatdatetime(&d, flags, nullptr, buf, size);
  return buf;
}

// Today's local date (shifted by days) at 14:07:09.
t_datetime dayAt1407(int daysFromToday) {
  t_datetime today{};
  systime_datetime(&today);
  today.hour = 12;  // away from any midnight, whatever the zone
  today.minute = today.second = today.millisecond = 0;
  t_datetime d{};
  // A negative shift turns into a huge unsigned number, and the sum wraps round to the right
  // value: adding 2^64 - 86400 is the same as taking off one day. Starting from noon, an hour
  // gained or lost to daylight saving does not change the date.
  systime_secondstodate(systime_datetoseconds(&today) + int64_t(daysFromToday) * 86400, &d);
  d.hour = 14;
  d.minute = 7;
  d.second = 9;
  return d;
}

std::string mediumUsDate(const t_datetime &d) {
  static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Months count from 1, so January reads entry 0.
  return std::string(months[d.month - 1]) + " " + std::to_string(d.day) + ", " +
         std::to_string(d.year);
}

struct DateRow {
  t_datetime date;
  uint64_t utc;     // seconds since 1904 of the date read in UTC
  uint64_t berlin;  // ... read in Europe/Berlin
};

// Berlin is ahead of UTC, so its values are 3600 lower, or 7200 in summer time as on 30 April
// 2023. The first row is the lowest second there is, 0. 2000 has a leap day and 2100 has none: its
// 28 February and 1 March are 86400 apart. The 2038 row lies 2^31 seconds after 1970, and the 2100
// rows need more than 32 bits.
const DateRow kDates[] = {
    {{1904, 1, 1, 1, 0, 0, 0}, 3600, 0},
    {{1904, 2, 29, 12, 0, 0, 0}, 5140800, 5137200},
    {{1969, 12, 31, 23, 59, 59, 0}, 2082844799, 2082841199},
    {{1970, 1, 1, 0, 0, 0, 0}, 2082844800, 2082841200},
    {{1999, 12, 31, 23, 59, 59, 0}, 3029529599, 3029525999},
    {{2000, 2, 29, 0, 0, 0, 0}, 3034627200, 3034623600},
    {{2000, 3, 1, 0, 0, 0, 0}, 3034713600, 3034710000},
    {{2023, 1, 31, 8, 30, 0, 0}, 3757998600, 3757995000},
    {{2023, 4, 30, 23, 0, 0, 0}, 3765740400, 3765733200},
    {{2024, 2, 29, 14, 7, 9, 0}, 3792060429, 3792056829},
    {{2024, 12, 31, 23, 59, 59, 0}, 3818534399, 3818530799},
    {{2038, 1, 19, 3, 14, 8, 0}, 4230328448, 4230324848},
    {{2100, 2, 28, 6, 0, 0, 0}, 6190322400, 6190318800},
    {{2100, 3, 1, 6, 0, 0, 0}, 6190408800, 6190405200},
};

}  // namespace

TEST(Systime, SecondsCountFrom1904) {
  const uint64_t before = uint64_t(std::time(nullptr)) + k1904To1970;
  const uint64_t s = systime_seconds();
  const uint64_t after = uint64_t(std::time(nullptr)) + k1904To1970;
  EXPECT_GE(s, before);
  // time() may read a coarse clock a few milliseconds behind.
  EXPECT_LE(s, after + 1);
}

TEST(Systime, MillisecondsSince1970AgreeWithSeconds) {
  // Read before the seconds, so the seconds can only be equal or later; the extra 1 allows for a
  // boundary between the two calls.
  const int64_t ms = systime_datetime_milliseconds();
  const uint64_t s = systime_seconds();
  EXPECT_GE(s - k1904To1970, uint64_t(ms / 1000));
  EXPECT_LE(s - k1904To1970, uint64_t(ms / 1000) + 1);
}

TEST(Systime, MillisecondCounterIsMonotonicAndTicksFollowIt) {
  const uint32_t a = systime_ms();
  const uint32_t ticks = systime_ticks();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const uint32_t b = systime_ms();
  // Unsigned subtraction stays right when the 32-bit counter wraps, which happens after about 49.7
  // days.
  EXPECT_GE(b - a, 29u);
  EXPECT_LT(b - a, 5000u);
  // Ticks run at 60 per second, or 0.06 per millisecond. They were read between a and b, so they
  // must lie between the two converted readings.
  EXPECT_GE(ticks, uint32_t(a * 0.06));
  EXPECT_LE(ticks, uint32_t(b * 0.06));
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const auto mono = uint32_t(uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000);
  // Checks order and distance at once: were b ahead of the clock, the difference would wrap to a
  // huge number.
  EXPECT_LE(mono - b, 1000u);
}

TEST(Systime, DatesRoundTripThroughSeconds) {
  for (const char *zone : {"UTC", "Europe/Berlin"}) {
    // Lives for one pass of the loop, so the first zone is undone before the second is set.
    EnvGuard tz("TZ", zone);
    for (const DateRow &row : kDates) {
      SCOPED_TRACE(std::string(zone) + " " + show(row.date));
      const uint64_t expected = std::string(zone) == "UTC" ? row.utc : row.berlin;
      EXPECT_EQ(systime_datetoseconds(&row.date), expected);
      t_datetime back{};
      systime_secondstodate(expected, &back);
      EXPECT_TRUE(sameDate(back, row.date)) << show(back);
    }
  }
}

// Each pair goes through the same conversion and must meet at one value, for example day 0 of
// March 2024 and 29 February. UTC keeps daylight saving changes out of the comparison.
TEST(Systime, OutOfRangeFieldsRollOver) {
  EnvGuard tz("TZ", "UTC");
  struct Row {
    t_datetime given, same;
  };
  const Row rows[] = {
      {{2023, 2, 29, 0, 0, 0, 0}, {2023, 3, 1, 0, 0, 0, 0}},
      {{2024, 3, 0, 0, 0, 0, 0}, {2024, 2, 29, 0, 0, 0, 0}},
      {{2023, 13, 1, 0, 0, 0, 0}, {2024, 1, 1, 0, 0, 0, 0}},
      {{2023, 0, 15, 0, 0, 0, 0}, {2022, 12, 15, 0, 0, 0, 0}},
      {{2023, 4, 31, 0, 0, 0, 0}, {2023, 5, 1, 0, 0, 0, 0}},
      {{2023, 12, 31, 24, 0, 0, 0}, {2024, 1, 1, 0, 0, 0, 0}},
      {{2023, 6, 1, 0, 0, -1, 0}, {2023, 5, 31, 23, 59, 59, 0}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(show(row.given));
    EXPECT_EQ(systime_datetoseconds(&row.given), systime_datetoseconds(&row.same));
  }
}

// The plain offset ignores daylight saving: Berlin adds 3600 in July as well, although its clocks
// are then 7200 ahead.
TEST(Systime, LocalOffsetIsTheZonesWinterOffsetAllYear) {
  const uint64_t summer = 3802680000;  // 2024-07-01 12:00 UTC
  struct Row {
    const char *zone;
    int64_t offset;
  };
  const Row rows[] = {{"UTC", 0}, {"Europe/Berlin", 3600}, {"America/New_York", -18000},
                      {"Asia/Kolkata", 19800}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.zone);
    EnvGuard tz("TZ", row.zone);
    // Offsets west of UTC wrap below zero, so New York gives 2^64 - 18000. The cast on the
    // expected side wraps the same way.
    EXPECT_EQ(systime_seconds_to_localseconds(0), uint64_t(row.offset));
    EXPECT_EQ(systime_seconds_to_localseconds(summer), summer + row.offset);
    EXPECT_EQ(systime_localseconds_to_seconds(summer + row.offset), summer);
    const uint64_t s = systime_seconds();
    const uint64_t local = systime_seconds_local();
    EXPECT_GE(local - s, uint64_t(row.offset));
    // One second more is allowed, since the clock may tick between the two readings.
    EXPECT_LE(local - s, uint64_t(row.offset + 1));
  }
}

TEST(Systime, DateConversionsFollowDaylightSavingOfTheDay) {
  EnvGuard tz("TZ", "Europe/Berlin");
  t_datetime d{};
  systime_secondstodate(3802680000, &d);  // 2024-07-01 12:00 UTC
  // Date conversion uses the rule for the day itself, here two hours, where the fixed winter
  // offset would give 13.
  EXPECT_EQ(d.hour, 14);
  EXPECT_EQ(systime_datetoseconds(&d), 3802680000u);
}

TEST(Systime, CurrentDateMatchesCurrentSeconds) {
  // The comparison counts only if the second is the same before and after reading the date.
  // Otherwise it starts over, and it fails after three tries.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const uint64_t s = systime_seconds();
    t_datetime now{}, fromSeconds{};
    systime_datetime(&now);
    if (systime_seconds() != s) continue;  // a second boundary passed
    systime_secondstodate(s, &fromSeconds);
    EXPECT_GE(now.millisecond, 0);
    EXPECT_LT(now.millisecond, 1000);
    // The date made from whole seconds carries no milliseconds, so they are cleared before
    // comparing.
    now.millisecond = 0;
    EXPECT_TRUE(sameDate(now, fromSeconds)) << show(now) << " vs " << show(fromSeconds);
    return;
  }
  FAIL() << "clock kept crossing second boundaries";
}

TEST(Systime, JuceTimeAndLocalMidnight) {
  const t_datetime date{2024, 3, 5, 14, 7, 9, 250};
  {
    EnvGuard tz("TZ", "UTC");
    EXPECT_EQ(systime_datetime_to_jucetime(&date), 1709647629250);
    // 14:07:09.250 is 50829250 ms into the day; taking that off leaves midnight.
    EXPECT_EQ(systime_jucetime_floor_days(1709647629250), 1709596800000);
    // Half a second before 1970 still lies on 31 December 1969.
    EXPECT_EQ(systime_jucetime_floor_days(-500), -86400000);
  }
  {
    EnvGuard tz("TZ", "Europe/Berlin");
    EXPECT_EQ(systime_datetime_to_jucetime(&date), 1709647629250 - 3600000);
    // Berlin's midnight comes an hour before that of UTC, so the floor is 3600000 ms lower.
    EXPECT_EQ(systime_jucetime_floor_days(1709647629250), 1709596800000 - 3600000);
  }
  EXPECT_EQ(systime_datetime_to_jucetime(nullptr), 0);
  EXPECT_EQ(systime_datetoseconds(nullptr), 0u);
}

TEST(Systime, ReadsDateText) {
  struct Row {
    const char *text;
    t_datetime expected;
  };
  const Row rows[] = {
      {"2024-03-05 14:07:09", {2024, 3, 5, 14, 7, 9, 0}},
      {"1999-12-31 23:59", {1999, 12, 31, 23, 59, 0, 0}},
      {"2024-03-05", {2024, 3, 5, 0, 0, 0, 0}},
      {"", {0, 0, 0, 0, 0, 0, 0}},
      {"not a date", {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    // Every field starts at 7, so those the text does not supply must be written as 0 and not
    // merely left alone.
    t_datetime d{7, 7, 7, 7, 7, 7, 7};
    sysdateformat_strftimetodatetime(row.text, &d);
    EXPECT_TRUE(sameDate(d, row.expected)) << show(d);
  }
  // No expectation follows: the call only has to return.
  sysdateformat_strftimetodatetime(nullptr, nullptr);
}

TEST(Systime, FormatsRecentDatesRelativeAndOthersInFull) {
  EnvGuard tz("TZ", "UTC");
  // LC_ALL overrides the other locale variables, so the 12-hour clock does not depend on the
  // machine's settings.
  EnvGuard lc("LC_ALL", "en_US.UTF-8");
  const t_datetime today = dayAt1407(0), yesterday = dayAt1407(-1);
  const t_datetime twoDaysAgo = dayAt1407(-2), tomorrow = dayAt1407(1);

  EXPECT_EQ(format(today, sysdateformat_relative), "Today 2:07 PM");
  EXPECT_EQ(format(yesterday, sysdateformat_relative), "Yesterday 2:07 PM");
  EXPECT_EQ(format(twoDaysAgo, sysdateformat_relative), mediumUsDate(twoDaysAgo) + " 2:07 PM");
  // Only today and yesterday have words of their own; a date in the future is written in full even
  // with the relative flag.
  EXPECT_EQ(format(tomorrow, sysdateformat_relative), mediumUsDate(tomorrow) + " 2:07 PM");
  EXPECT_EQ(format(today, 0), mediumUsDate(today) + " 2:07 PM");
  EXPECT_EQ(format({2024, 3, 5, 14, 7, 9, 0}, 0), "Mar 5, 2024 2:07 PM");
}

TEST(Systime, FormatFollowsTheLocalesClock) {
  EnvGuard tz("TZ", "UTC");
  EnvGuard lc("LC_ALL", "C");
  EXPECT_EQ(format({2024, 3, 5, 14, 7, 9, 0}, 0), "Mar 5, 2024 14:07");
  EXPECT_EQ(format(dayAt1407(0), sysdateformat_relative), "Today 14:07");
}

TEST(Systime, FormatIsCutToTheBuffer) {
  EnvGuard tz("TZ", "UTC");
  EnvGuard lc("LC_ALL", "en_US.UTF-8");
  const t_datetime today = dayAt1407(0);
  // The size includes the terminator: 8 bytes hold the seven characters of "Today 2". At size 1
  // only the terminator fits, and at size 0 nothing may be written.
  EXPECT_EQ(format(today, sysdateformat_relative, 8), "Today 2");
  EXPECT_EQ(format(today, sysdateformat_relative, 4), "Tod");
  EXPECT_EQ(format(today, sysdateformat_relative, 1), "");
  char untouched[4] = "abc";
  sysdateformat_formatdatetime(&today, 0, nullptr, untouched, 0);
  EXPECT_STREQ(untouched, "abc");
  // A null date with room in the buffer gives an empty text, so the old "abc" must not remain.
  sysdateformat_formatdatetime(nullptr, 0, nullptr, untouched, sizeof untouched);
  EXPECT_STREQ(untouched, "");
}

TEST(Systime, CutNeverSplitsACharacter) {
  struct Row {
    size_t size;
    const char *expected;
  };
  // The second character takes the two bytes C3 BC. Size 3 leaves room for just one of them beside
  // Z and the terminator, so it is dropped whole; size 4 holds both. The complete text is 7 bytes
  // and needs size 8.
  const Row rows[] = {{1, ""}, {2, "Z"}, {3, "Z"}, {4, "Z\xC3\xBC"}, {8, "Z\xC3\xBCrich"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.size);
    char out[16];
    zel::systime::copyCutUtf8(out, row.size, "Z\xC3\xBCrich");
    EXPECT_STREQ(out, row.expected);
  }
}

TEST(Systime, FirstWeekdayOfTheLocale) {
  for (const char *locale : {"en_US.UTF-8", "C", "no_such_locale"}) {
    SCOPED_TRACE(locale);
    EnvGuard lc("LC_ALL", locale);
    // A locale name that does not exist must give an answer too, the same 1.
    EXPECT_EQ(sysdateformat_getfirstweekday(), 1);  // Sunday in each
  }
}
