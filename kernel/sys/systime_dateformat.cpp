// Date texts: reading "year-month-day hour:minute:second" and the display
// form of a date, with "Today " and "Yesterday " for recent days.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/sys/systime_internal.h"
#include "zel/systime.h"

namespace {

constexpr double kMillisPerDay = 86400000.0;
constexpr size_t kTextBytes = 256;  // far above any locale's date and time

// Whole days from the date's local midnight to today's: 0 today, 1
// yesterday, 2 for anything else (older, or in the future). Rounded, since a
// day with a daylight-saving change is 23 or 25 hours long.
int relativeDay(const t_datetime *date) {
  const int64_t today = systime_jucetime_floor_days(systime_datetime_milliseconds());
  const int64_t day = systime_jucetime_floor_days(systime_datetime_to_jucetime(date));
  const double d = std::round(double(today - day) / kMillisPerDay);
  return d >= 0 && d < 2 ? int(d) : 2;
}

}  // namespace

namespace zel::systime {

size_t copyCutUtf8(char *dst, size_t size, const char *src) {
  size_t n = std::strlen(src);
  if (n >= size) {
    n = size - 1;
    // Back off over continuation bytes so no character is split.
    while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(dst, src, n);
  dst[n] = 0;
  return n;
}

}  // namespace zel::systime

extern "C" {

void sysdateformat_strftimetodatetime(const char *text, t_datetime *date) {
  if (!text || !date) return;
  int fields[6] = {0, 0, 0, 0, 0, 0};
  std::sscanf(text, "%d-%d-%d %d:%d:%d", &fields[0], &fields[1], &fields[2], &fields[3],
              &fields[4], &fields[5]);
  *date = t_datetime{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], 0};
}

void sysdateformat_formatdatetime(const t_datetime *date, long flags, void *, char *buffer,
                                  long size) {
  if (!buffer || size <= 0) return;
  buffer[0] = 0;
  if (!date) return;
  const int r = (flags & sysdateformat_relative) ? relativeDay(date) : 2;

  std::tm fields{};
  zel::systime::localFields(zel::systime::floorDiv(systime_datetime_to_jucetime(date), 1000), fields);
  char text[kTextBytes];
  const char *prefix = r == 0 ? "Today " : r == 1 ? "Yesterday " : "";
  const size_t prefixBytes = std::strlen(prefix);
  std::memcpy(text, prefix, prefixBytes);
  zel::systime::formatLocal(fields, r == 2, text + prefixBytes, sizeof text - prefixBytes);
  zel::systime::copyCutUtf8(buffer, size_t(size), text);
}

long sysdateformat_getfirstweekday(void) { return zel::systime::localeFirstWeekday(); }

}  // extern "C"
