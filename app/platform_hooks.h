// What the application hands the platform layer at start-up: the toolkit's
// popups through the platform popup, the relaunch mark, and the way to the
// stand-alone console.
#pragma once

namespace zel::app {
void installPlatformHooks();
}
