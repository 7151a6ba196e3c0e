// The environment, interface and service messages of "zel": the option
// values they set and the main-thread work behind the interface messages.
#pragma once

#include <cstdint>

#include "zel/zel.h"

namespace zel::app::environment {

// The values the messages set, with their values at start.
struct Options {
  int16_t defaultPatcherWidth = 600;
  int16_t defaultPatcherHeight = 400;
  t_atom_long maxBufferToImageSize = 4096;
  bool consoleOutOfWindowMenu = false;  // "zelinwmenu" 0
  bool dbEnable = false;                // read by nothing
};
Options &options();

// After the menu bar is built: takes the console command out of its menu
// when "zelinwmenu" asked so.
void menuBarBuilt();

// ---- main thread (zelobj_environment_ui.cpp)
// Hides or shows the menu bar of every top-level window.
void setMenuBarsHidden(bool hidden);
// Hides the pointer in every window until showCursor; each does nothing
// when the pointer already is so. The flag lives on the main thread only.
void hideCursor();
void showCursor();
bool cursorHidden();
// Redraws every window.
void refreshWindows();

}  // namespace zel::app::environment
