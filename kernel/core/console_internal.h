// The least console: the line every console table hands on, until the
// console window exists. One entry serves the kernel's least-form table,
// the application's adapter (which forwards to it) and the tests' console
// (which keeps lines instead of writing them), so every one of them names
// lines and relays them the same way.
#pragma once

#include "zel/host/console.h"
#include "zel/zel_types.h"

namespace zel {


// Writes "name: text" to standard error (kind marks such as "error: " in
// front; the text alone without a name), only the text to the program log,
// then relays a kind-1 line to error_dispatch and a kind-0 line to
// post_dispatch, on the calling thread. Any thread; one write per line.
void console_postline(t_object *x, long kind, const char *text);

// Only the writing of console_postline: standard error and the log, for the
// console that keeps lines itself and relays them in its own order.
void console_writeline(long kind, const t_symbol *name, const char *text);


// Only the relay of console_postline (named as it names lines), for consoles
// that keep lines themselves instead of writing them (the tests' console).
void console_relay(t_object *x, long kind, const char *text);

}  // namespace zel
