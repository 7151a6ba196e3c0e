// The platform side of system time and dates (systime_linux.cpp). Not part
// of the host API; its test seam is systime_testing.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace zel::systime {

// Milliseconds of the monotonic clock (since boot on Linux).
uint64_t monotonicMilliseconds();
// Milliseconds since 1970 of the wall clock.
int64_t wallClockMilliseconds();
// The local calendar fields of an instant; false (fields zeroed) when the
// instant lies outside what the system can express.
bool localFields(int64_t secondsSince1970, std::tm &fields);
// The instant of local calendar fields, normalising out-of-range fields and
// choosing daylight saving as the zone does then; -1 when unrepresentable.
int64_t localInstant(std::tm &fields);
// The display text of local fields in the user's locale: the short time,
// preceded by the medium date when withDate. Always zero-terminated.
void formatLocal(const std::tm &fields, bool withDate, char *out, size_t size);
// The locale's first weekday, 1 Sunday to 7 Saturday.
int localeFirstWeekday();

// a / b rounded down (b > 0): the second holding a millisecond instant.
inline int64_t floorDiv(int64_t a, int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

// Copies src into dst (size bytes, size > 0) zero-terminated, cutting at a
// UTF-8 character boundary when it does not fit; the bytes copied.
size_t copyCutUtf8(char *dst, size_t size, const char *src);

}  // namespace zel::systime
