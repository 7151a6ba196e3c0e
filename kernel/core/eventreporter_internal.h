// The event reporter's description of the current event context.
#pragma once

#include "zel/eventcontext.h"

namespace zel::eventcontext {

// The six atoms of the reporter's "event" message for the calling thread's
// current context; with none, posts "no event context" from the reporter.
void describe(t_object *reporter, t_atom out[6]);

}  // namespace zel::eventcontext
