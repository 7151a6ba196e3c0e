// What the patcher library and the application read of typed dispatch:
// the object the creation object made last (never included by plug-ins or
// by zel/zel.h).
#pragma once

#include <atomic>

namespace zel::dispatch {

// What the last constructor call through the creation object returned.
void *newest();
// Where that pointer lives (published as "g_zel_newest").
std::atomic<void *> *newestAddress();

}  // namespace zel::dispatch
