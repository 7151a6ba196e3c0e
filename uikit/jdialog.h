// The toolkit's file and folder panels over JUCE's FileChooser with its own
// browser component (the native path would start zenity or kdialog), and
// the switch that suppresses every dialog for tests. The shell's dialog
// functions (app/fileutils.cpp) call these with the settings they consumed;
// a panel only shows, waits and reports. Main thread only: each panel runs
// a modal loop and calls interface_editmenuoverride_enable with 1 and 0
// around its showing.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/filetypelist.h"
#include "zel/jdialog.h"
#include "zel/zel_types.h"

extern "C" {

// While a native panel shows, the edit menu's commands go to it (1 before
// showing, 0 after); the menus give it its effect.
ZEL_API void interface_editmenuoverride_enable(long on);

}  // extern "C"

namespace zel::uikit::dialogs {

// The title a panel shows for an empty prompt.
inline constexpr const char *kOpenTitle = "Open";
inline constexpr const char *kSaveTitle = "Save As";
inline constexpr const char *kFolderTitle = "Choose Folder";

// The suffix patterns ("*.zelpat;*.json") the panel filters by: each type's
// registered suffixes and each suffix entry; "*" for an empty list.
juce::String patternsOf(const t_filetypelist *list);

}  // namespace zel::uikit::dialogs
