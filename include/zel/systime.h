/* Wall-clock and monotonic time in the units the program stores, and local
   calendar dates.
   Stored seconds count from 1 January 1904 00:00 UTC (unsigned 64-bit);
   milliseconds since 1970 are signed 64-bit and also serve as the
   "juce time" values below. Local time uses one fixed offset from UTC for the
   conversions between UTC and local seconds (the zone's offset on
   31 December 2011), whatever the date. Every function may be called from
   any thread. */
#ifndef ZEL_SYSTIME_H
#define ZEL_SYSTIME_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* A local date and time: month 1 to 12, day 1 to 31, hour 0 to 23. */
typedef struct _datetime {
  int32_t year;
  int32_t month;
  int32_t day;
  int32_t hour;
  int32_t minute;
  int32_t second;
  int32_t millisecond;
} t_datetime;

/* sysdateformat_formatdatetime flag: "Today "/"Yesterday " for recent dates. */
enum { sysdateformat_relative = 0x10 };

/* Milliseconds since system start, monotonic, wrapping after ~49.7 days. */
ZEL_API uint32_t systime_ms(void);
/* Sixtieths of a second from the millisecond counter. */
ZEL_API uint32_t systime_ticks(void);
/* Milliseconds since 1970 (UTC), now. */
ZEL_API int64_t systime_datetime_milliseconds(void);
/* Seconds since 1904 (UTC), now. */
ZEL_API uint64_t systime_seconds(void);
/* systime_seconds() plus the fixed local offset. */
ZEL_API uint64_t systime_seconds_local(void);
ZEL_API uint64_t systime_seconds_to_localseconds(uint64_t seconds);
ZEL_API uint64_t systime_localseconds_to_seconds(uint64_t seconds);

/* Fills date with the current local date and time; null is ignored. */
ZEL_API void systime_datetime(t_datetime *date);
/* The local date of an instant in seconds since 1904; null is ignored. */
ZEL_API void systime_secondstodate(uint64_t seconds, t_datetime *date);
/* The instant of a local date in seconds since 1904 (milliseconds dropped).
   Fields out of range roll over (day 32 is the next month's first); 0 for
   null. */
ZEL_API uint64_t systime_datetoseconds(const t_datetime *date);
/* The instant of a local date in milliseconds since 1970; 0 for null. */
ZEL_API int64_t systime_datetime_to_jucetime(const t_datetime *date);
/* Local midnight of the day holding t (milliseconds since 1970). */
ZEL_API int64_t systime_jucetime_floor_days(int64_t t);

/* Reads "%d-%d-%d %d:%d:%d" (year, month, day, hour, minute, second) into
   date; fields the text does not hold, and millisecond, become 0. */
ZEL_API void sysdateformat_strftimetodatetime(const char *text, t_datetime *date);
/* Writes the display form of date into buffer as zero-terminated UTF-8, cut
   to fit size bytes: the locale's date and short time, or with
   sysdateformat_relative, "Today " or "Yesterday " and the time alone for
   dates of those days. spare is not read. */
ZEL_API void sysdateformat_formatdatetime(const t_datetime *date, long flags, void *spare,
                                          char *buffer, long size);
/* The first day of the week in the user's locale: 1 Sunday to 7 Saturday. */
ZEL_API long sysdateformat_getfirstweekday(void);

ZEL_END_DECLS

#endif
