// What time values need of setclocks: the setclock bound to a name.
#pragma once

#include "zel/setclock.h"

namespace zel::setclock {

// Makes and registers the box class "setclock" (once).
void initClass();

// The setclock bound to the name (its owner for a second setclock of the
// name), or null when the name is empty or bound to something else.
t_setclock *named(t_symbol *name);

}  // namespace zel::setclock
