// System time in the program's stored units, and local calendar dates.
//
// Seconds since 1904 are the 1970 seconds plus 2082844800. Calendar fields
// follow the conventions of JUCE's Time: the constructor's fields roll over
// as mktime normalises them, month 0-based inside and 1-based in a
// t_datetime. The local offset used between UTC and local seconds is fixed:
// the zone's offset on 31 December 2011, so stored local seconds never jump
// at a daylight-saving change.

#include "zel/systime.h"

#include <atomic>
#include <climits>

#include "kernel/sys/systime_internal.h"
#include "kernel/sys/systime_testing.h"

namespace {

constexpr int64_t kSeconds1904To1970 = 2082844800;
constexpr double kTicksPerMillisecond = 0.06;  // sixtieths of a second
// 2011-12-31 00:00:00 UTC in seconds since 1970: the date whose zone offset
// is taken as the fixed local offset.
constexpr int64_t kOffsetReferenceUtc = 1325289600;
constexpr int64_t kOffsetUnknown = INT64_MIN;

std::atomic<int64_t> g_localOffset{kOffsetUnknown};

using zel::systime::floorDiv;

int clampToInt(int64_t v) { return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : int(v); }

int64_t localOffset() {
  int64_t offset = g_localOffset.load(std::memory_order_relaxed);
  if (offset != kOffsetUnknown) return offset;
  std::tm t{};
  t.tm_year = 2011 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 31;
  offset = kOffsetReferenceUtc - zel::systime::localInstant(t);
  g_localOffset.store(offset, std::memory_order_relaxed);
  return offset;
}

void fillDate(int64_t secondsSince1970, int32_t millisecond, t_datetime *date) {
  std::tm t{};
  zel::systime::localFields(secondsSince1970, t);
  date->year = t.tm_year + 1900;
  date->month = t.tm_mon + 1;
  date->day = t.tm_mday;
  date->hour = t.tm_hour;
  date->minute = t.tm_min;
  date->second = t.tm_sec;
  date->millisecond = millisecond;
}

// seconds * 1000 + millis, held at the int64 limits for absurd years.
int64_t toMillis(int64_t seconds, int64_t millis) {
  int64_t out;
  if (__builtin_mul_overflow(seconds, 1000, &out) || __builtin_add_overflow(out, millis, &out))
    return seconds < 0 ? INT64_MIN : INT64_MAX;
  return out;
}

}  // namespace

namespace zel::systime {

void resetLocalOffset() { g_localOffset.store(kOffsetUnknown, std::memory_order_relaxed); }

}  // namespace zel::systime

extern "C" {

uint32_t systime_ms(void) { return uint32_t(zel::systime::monotonicMilliseconds()); }

uint32_t systime_ticks(void) { return uint32_t(double(systime_ms()) * kTicksPerMillisecond); }

int64_t systime_datetime_milliseconds(void) { return zel::systime::wallClockMilliseconds(); }

uint64_t systime_seconds(void) {
  return uint64_t(systime_datetime_milliseconds() / 1000 + kSeconds1904To1970);
}

uint64_t systime_seconds_local(void) { return systime_seconds_to_localseconds(systime_seconds()); }

uint64_t systime_seconds_to_localseconds(uint64_t seconds) {
  return seconds + uint64_t(localOffset());
}

uint64_t systime_localseconds_to_seconds(uint64_t seconds) {
  return seconds - uint64_t(localOffset());
}

void systime_datetime(t_datetime *date) {
  if (!date) return;
  const int64_t now = systime_datetime_milliseconds();
  const int64_t seconds = floorDiv(now, 1000);
  fillDate(seconds, int32_t(now - seconds * 1000), date);
}

void systime_secondstodate(uint64_t seconds, t_datetime *date) {
  // In seconds, not milliseconds, so that no stored value can overflow.
  if (date) fillDate(int64_t(seconds - uint64_t(kSeconds1904To1970)), 0, date);
}

int64_t systime_datetime_to_jucetime(const t_datetime *date) {
  if (!date) return 0;
  std::tm t{};
  t.tm_year = clampToInt(int64_t(date->year) - 1900);
  t.tm_mon = clampToInt(int64_t(date->month) - 1);
  t.tm_mday = date->day;
  t.tm_hour = date->hour;
  t.tm_min = date->minute;
  t.tm_sec = date->second;
  return toMillis(zel::systime::localInstant(t), date->millisecond);
}

uint64_t systime_datetoseconds(const t_datetime *date) {
  if (!date) return 0;
  return uint64_t(systime_datetime_to_jucetime(date) / 1000 + kSeconds1904To1970);
}

int64_t systime_jucetime_floor_days(int64_t t) {
  std::tm fields{};
  zel::systime::localFields(floorDiv(t, 1000), fields);
  fields.tm_hour = fields.tm_min = fields.tm_sec = 0;
  return toMillis(zel::systime::localInstant(fields), 0);
}

}  // extern "C"
