// The toolkit's dialogs: alerts and text dialogs over JUCE's AlertWindow,
// the name-and-password dialog in a DialogWindow, and the file and folder
// panels over JUCE's FileChooser with its own browser component (the native
// path would start zenity or kdialog), and the switch that suppresses
// dialogs for tests. The dialog functions
// (fileutils.cpp, dialogs.cpp) call these with the settings they consumed;
// a panel only shows, waits and reports. Main thread only: each panel runs
// a modal loop and calls interface_editmenuoverride_enable with 1 and 0
// around its showing.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "zel/filetypelist.h"
#include "zel/jdialog.h"
#include "zel/zel_types.h"

extern "C" {

// While a native panel shows, the edit menu's commands go to it (1 before
// showing, 0 after); the menus give it its effect.
void interface_editmenuoverride_enable(long on);

}  // extern "C"

namespace zel::uikit::dialogs {

// While on, the edit commands stay enabled whatever window is in front.
bool editMenuOverride();

// The title a panel shows for an empty prompt.
inline constexpr const char *kOpenTitle = "Open";
inline constexpr const char *kSaveTitle = "Save As";
inline constexpr const char *kFolderTitle = "Choose Folder";

// The suffix patterns ("*.zelpat;*.json") the panel filters by: each type's
// registered suffixes and each suffix entry; "*" for an empty list.
juce::String patternsOf(const t_filetypelist *list);

/** The text dialog behind jdialog_showtext and jdialog_showtext_withtoggle;
    firstButton (null or empty: "OK", or "Yes" with the yes-no flags) names
    the first button. Not suppressed here. */
long showTextDialog(const char *message, const char *text, const char *checkTitle, long flags, char **out,
                    char *state, const char *firstButton);

/** The result list for the chosen files: each as a path id, a name and its
    type; a name too long for an entry is left out and reported once. Null
    when none fits. */
t_linklist *listOfChosen(const juce::Array<juce::File> &chosen);

/** Copies text into a buffer of size bytes (at least 1), cut at the last
    whole UTF-8 character that fits before the terminator. */
void copyUtf8Bounded(char *to, size_t size, const char *text);

/** A new kernel block holding the text as UTF-8 (the caller frees it with
    sysmem_freeptr); null when memory runs out. */
char *newTextBlock(const juce::String &text);

/** Overwrites the text's bytes with zeros, then empties it. */
void wipe(std::string &text);

/** The platform's alerts and panels, which the application installs at
    start-up; the toolkit's dialogs go through them. While none is
    installed the toolkit runs its own JUCE dialogs. Each function answers
    as the platform's function of the same shape does. */
struct PanelFunctions {
  long (*textDialog)(const char *message, const char *text, const char *checkTitle, long flags, char **outText,
                     char *state);
  short (*openFile)(const char *title, short initial, char *name, short *path, t_filetypelist_entry *entry,
                    const t_filetypelist *list, short folder);
  short (*openMultiple)(const char *title, short initial, t_linklist **list, void *unused, const t_fourcc *types,
                        long count, long flags);
  short (*saveFile)(void *view, char *name, long namesize, short *path, t_filetypelist_entry *entry,
                    const t_filetypelist *list, short initial, const char *defaultname, const char *title);
};
/** Installs the table (kept, not copied); null goes back to the toolkit's own. */
void installPanels(const PanelFunctions *table);
const PanelFunctions *installedPanels();

}  // namespace zel::uikit::dialogs
