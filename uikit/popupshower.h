// What shows the toolkit's popups (jm_popup) when no test handler answers:
// the application puts the platform popup here at start-up; unset, JUCE's
// menu shows at the mouse.
#pragma once

#include "uikit/ZelMenuModel.h"

void jm_setpopupshower(JmPopupHandler shower);
