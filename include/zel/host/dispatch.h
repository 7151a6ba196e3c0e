// What the patcher library and the application read of typed dispatch:
// the object the creation object made last (never included by plug-ins or
// by zel/zel.h).
#pragma once

#include <atomic>

#include "zel/class.h"

namespace zel::dispatch {

// What the last constructor call through the creation object returned.
void *newest();
// Where that pointer lives (published as "g_zel_newest").
std::atomic<void *> *newestAddress();
// object_new_typed for a class its maker found before: a class registered
// under a name stays the name's answer, so it may be found once and kept.
// Null for a null class or one without a constructor.
void *newOfClass(t_class *c, long count, t_atom *atoms);

}  // namespace zel::dispatch
