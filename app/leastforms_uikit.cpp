// Least forms of the UI toolkit: temporary windows are hidden as the
// application hides them.

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

#include "app/ZelApplication.h"
#include "app/leastforms.h"

extern "C" {

void jwind_close_temporaries(void) { ZelApplication::hideAllTemporaryWindows(); }

}  // extern "C"
