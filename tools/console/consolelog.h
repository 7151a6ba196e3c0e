// The console's copy of each line in the program log, written by a thread of
// its own so that a posting thread only copies the line into a buffer (no
// allocation, one short lock). Lines reach the log in the order they were
// handed over; none is dropped: when the buffer is full, the poster waits
// for the writer. Once stopped (the console's shut-down, the program's
// exit), or when no thread could be started, lines are written at once on
// the posting thread.
#pragma once

#include <cstddef>

namespace zel::console {

// Hands one line (length bytes of text, no trailing line break) to the log
// at that level (zellogger_log's levels). Any thread.
void consolelog_write(long level, const char *text, size_t length);

// Returns once every line handed over before the call has been written.
void consolelog_flush();

// Writes what waits, ends the writer and writes later lines at once.
void consolelog_stop();

}  // namespace zel::console
