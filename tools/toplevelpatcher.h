// The patchers the tool windows show (the console, the colour pop-up): made
// from a dictionary as top-level patchers, locked and without scroll bars.
#pragma once

#include "zel/zel_types.h"

struct _dictionary;

namespace zel::tools {

// A new patcher from d (the caller keeps d), or null. It is never the child
// of whichever patcher "#P" was left bound to by the last load or box.
t_object *toplevelpatcher_new(struct _dictionary *d);

}  // namespace zel::tools
