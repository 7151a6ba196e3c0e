// What the application hands the platform layer at start-up: the toolkit's
// popups through the platform popup, the relaunch mark, the way to the
// stand-alone console, and the font tools' refresh after a refused font.
#pragma once

namespace zel::app {
void installPlatformHooks();
}
