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
#include "zel/zel_types.h"

extern "C" {

// The suppression switch ("testing_dialogsuppress"): while it is non-zero
// the suppressible dialogs show nothing and answer at once.
ZEL_API void jdialog_setsuppress(long on);
ZEL_API long jdialog_getsuppress(void);

// Open panel for one file whose type or suffix is in the list (null or
// empty: any file), starting in the folder initial (0: the user's home).
// 0 with name, path and type (the matching list entry) set when chosen; 1
// when cancelled; -1 while suppressed. The unused pointer is ignored.
ZEL_API short jdialog_getfile_filetypelist(char *name, short *path, t_filetypelist_entry *type,
                                           const t_filetypelist *list, short initial, void *unused,
                                           const char *prompt);
// Folder panel: 0 with the chosen folder's id in path; 1 when cancelled;
// -1 while suppressed.
ZEL_API short jdialog_choosefolder(short *path, short initial);
// Save panel: name is the default name in and the chosen name out. type is
// the selected entry in and the chosen file's entry out. With autoextension,
// a name without a suffix gets the selected type's first suffix. 0 when a
// name was chosen; -1 when cancelled or suppressed.
ZEL_API short jdialog_savefile_filetypelist(char *name, short *path, t_filetypelist_entry *type,
                                            const t_filetypelist *list, short initial,
                                            const char *defaultname, const char *prompt,
                                            short autoextension);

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
