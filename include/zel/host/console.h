// What the console window shares with the kernel's least console: how lines
// are named, written to standard error and logged, and the argument-list
// post (never included by plug-ins or by zel/zel.h).
#pragma once

#include <cstdarg>
#include <cstddef>

#include "zel/zel_types.h"

namespace zel {

// A console line holds at most this many bytes with its terminator.
constexpr size_t kPostLineBytes = 2048;

// The name the console shows for a line's source: the object's "postname"
// answer, else its class name ("jpatcher" shows as "patcher"); null when x
// is null or not a living object.
t_symbol *console_postname(t_object *x);

// Only the standard-error half of console_writeline, for a console that
// writes its log copy elsewhere.
void console_writestderr(long kind, const t_symbol *name, const char *text);

// The log level of a line of that kind: errors and bugs at 4, warnings at 3,
// everything else at 2.
long console_loglevel(long kind);

}  // namespace zel

// A formatted console line of the given kind (passed on unchanged) from the
// object (may be null).
void object_post_va(t_object *x, long kind, const char *fmt, va_list args);

namespace zel::logging {

// True while the default log is the plain standard-error stand-in used
// before set-up, so writers that also print there can skip the log.
bool writesToStandardError();

}  // namespace zel::logging
