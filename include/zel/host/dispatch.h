// What the patcher library and the application read of typed dispatch:
// the object the creation object made last (never included by plug-ins or
// by zel/zel.h).
#pragma once

#include <atomic>

#include "zel/class.h"
#include "zel/object_method.h"

namespace zel::dispatch {

// What the last constructor call through the creation object returned.
void *newest();
// Where that pointer lives (published as "g_zel_newest").
std::atomic<void *> *newestAddress();
// object_new_typed for a class its maker found before: a class registered
// under a name stays the name's answer, so it may be found once and kept.
// Null for a null class or one without a constructor.
void *newOfClass(t_class *c, long count, t_atom *atoms);

// Calls a plain (gimme) message by selector and answers the method's own
// result: the patcher's editing messages are plain so that old documents'
// "#P" lines reach them, and a typed call's result atom stays empty.
inline t_zel_err gimmeResult(void *x, t_symbol *s, long count, t_atom *atoms) {
  return (t_zel_err)(t_ptr_int)object_method(x, s, s, (void *)(t_ptr_int)count, atoms);
}

}  // namespace zel::dispatch
