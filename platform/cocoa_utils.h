// The platform services the application shell calls by name: key and mouse
// state (any thread; each answers 0 or 1), the modal alerts and the file
// panels (main thread). Not part of the host API.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zel/atomarray.h"
#include "zel/dictionary.h"
#include "zel/filetypelist.h"
#include "zel/geometry.h"
#include "zel/linklist.h"

namespace juce {
class PopupMenu;
}

extern "C" {

int cocoa_utils_optiondown(void);
int cocoa_utils_cmddown(void);
int cocoa_utils_shiftdown(void);
int cocoa_utils_alphalockdown(void);
int cocoa_utils_ctrldown(void);
// 1 only while Command and period are down and this process is in front.
int cocoa_utils_cmdperioddown(void);
// The key of a virtual key code; codes outside the table answer 0.
int cocoa_utils_keydown(short key);
int cocoa_utils_leftmousebuttondown(void);

// 1 when the system prefers scroll bars that stay visible or cannot tell
// (always on Linux), 0 when it prefers overlay bars.
int cocoa_utils_getscrollbarpreference(void);
// Hide and show the mouse pointer in every window of the program (main
// thread; paired).
void cocoa_utils_hidecursor(void);
void cocoa_utils_showcursor(void);

// The user's languages: the spine hands down LANGUAGE, LC_ALL, LC_MESSAGES
// and LANG as the process was started with (null: unset). The preferred
// language's code (the first that is set; "en" for C, POSIX or nothing) and
// English name as new cleared blocks the caller frees (sysmem_freeptr); the
// English name of an ISO-639-1 code, or null when the table has none.
void cocoa_utils_setlanguagesettings(const char *language, const char *lcAll, const char *lcMessages,
                                     const char *lang);
void cocoa_utils_getpreferredlanguage(char **code, char **name);
void cocoa_utils_getnameforlanguagecode(const char *code, char **name);

// The alert: a message (required), an explanation or null, the first
// button's title and the second's and third's or null (left out), and one
// enabled flag per button. 1 first, 3 second, 2 third (without a third
// button any answer but the first is 3); 0 for a null message, showing
// nothing. A given native window makes no difference on Linux.
short wind_advise_impl(void *window, const char *message, const char *explanation, const char *b1,
                       const char *b2, const char *b3, char enable1, char enable2, char enable3);

// The text-entry alert. Flags: 0x02 the field hides what is typed; 0x04 no
// field, the text shows under the message; 0x08 no Cancel; 0x10 Yes, No and
// Cancel; 0x20 a check box titled checkTitle; 0x40 Yes and No only. 1 for
// OK or Yes (with a field, *outText a new block with the typed text, freed
// with sysmem_freeptr; else null), 2 for No, 0 for Cancel. *state (may be
// null) is the check box's state in, 0 while the alert shows, and its final
// state out.
long cocoa_utils_textdialog(const char *message, const char *text, const char *checkTitle, long flags,
                            char **outText, char *state);

// One item: a file whose name the types allow, or a folder when folder is
// non-zero; name holds MAX_FILENAME_CHARS bytes. 0 with its name and path id written and *type (in and out) the
// matching type, 0 when it matched a suffix, unchanged when nothing
// matched; 1 on cancel, the outputs left as they were.
short cocoa_utils_openfiledialog(const char *title, short initial, char *name, short *path, t_fourcc *type,
                                 const t_fourcc *types, long count, short folder);
// The same over a ready list; entry (may be null) gets the matching entry.
short cocoa_utils_openfiledialog_filetypelist(const char *title, short initial, char *name, short *path,
                                              t_filetypelist_entry *entry, const t_filetypelist *list,
                                              short folder);
// Several items (flags: 1 files, 2 folders, 4 several). *list is null, or
// after a choice a new read-only list owning one t_jdialog_fileentry per
// item (path id, name, type from the suffix; a folder its own id, no name
// and "fold"); freed with object_free. 0; 1 on cancel. The fourth argument
// is ignored.
short cocoa_utils_openmultiplefiledialog(const char *title, short initial, t_linklist **list, void *unused,
                                         const t_fourcc *types, long count, long flags);

// The save dialog with its pop-up of the list's types, titled by title
// (null or empty: "Save As"). name holds namesize
// bytes and gets the chosen name; path its folder's id; entry the 16-byte
// entry of the chosen type (zeroed first). An existing file is replaced
// only when the user says so. 0; -1 on cancel or when the name does not
// fit, nothing written. No view is needed on Linux.
short cocoa_utils_savedialog_filetypelist(void *view, char *name, long namesize, short *path,
                                          t_filetypelist_entry *entry, const t_filetypelist *list, short initial,
                                          const char *defaultname, const char *title);

// ---- windows: a window's "view" is its peer's native handle (the X window)

// The view of the window right behind the view's window, front to back;
// null when it is the back-most or not a listed window.
void *cocoa_utils_nextwindow(void *view);
// The view of the window right in front; from the front-most it wraps to
// the back-most; null for a window not listed.
void *cocoa_utils_prevwindow(void *view);
// The front-most and back-most window's view; null without windows.
void *cocoa_utils_topwindow(void);
void *cocoa_utils_bottomwindow(void);
// Toggles the maximised state of the view's window.
void cocoa_utils_zoom(void *view);
// Minimises every top-level window.
void cocoa_utils_miniaturizeall(void);
// No system Windows menu, menu bar or dock on Linux: both do nothing.
void cocoa_utils_updatewindowsmenu(void);
void cocoa_utils_showmenubar(long show);
void cocoa_utils_editmenustatus(void);

// ---- the clipboard: a count that rises with every change of the
// CLIPBOARD selection, by this program or any other X client.
t_atom_long cocoa_utils_pasteboardchangenumber(void);

// ---- native views: counted, with a white background and a place for an
// embedded browser's host. A new view goes at the end of the current
// message-loop pass unless retained; retain answers the view.
void *cocoa_utils_new_autoreleased_nsview(void);
void *cocoa_utils_retain(void *view);
void cocoa_utils_release(void *view);

// ---- relaunch: 0 with "quit" sent to "zel" (the relaunch runs after the
// shut-down); -1 when the program installed no way to relaunch.
long cocoa_utils_relaunchzel(void);
// The application's relaunch mark, installed at start-up: 0 when marked.
void cocoa_utils_setrelaunchhook(long (*mark)(void));

// ---- system information
// The kernel release as binary-coded decimal 0xMMmmpp; 0 without one.
long cocoa_utils_get_sysv(void);
void cocoa_utils_get_sysvers(t_atom_long *major, t_atom_long *minor, t_atom_long *patch);
t_symbol *cocoa_utils_get_systemversion(void);
long cocoa_utils_get_pid(void);
t_symbol *cocoa_utils_get_processname(void);
t_atom_long cocoa_utils_get_processorcount(void);
t_atom_long cocoa_utils_get_physicalmemory(void);
t_symbol *cocoa_utils_get_hostname(void);
// One string object per argument in an array that frees them; null
// without arguments.
t_atomarray *cocoa_utils_get_arguments(void);
// Each variable's value parsed into atoms under its name; null for an
// empty environment.
t_dictionary *cocoa_utils_get_environment(void);

// ---- microphone and camera: Linux asks no permission, so access is
// always granted and was always asked for.
void avauthchecker_init(void);
long avauthchecker_hasaudioauthorization(void);
long avauthchecker_hasrequestedaudioauthorization(void);
// The object (may be null) gets "audiocaptureauth" 1 on the main thread
// after the call returns.
void avauthchecker_requestaudioauthorization(t_object *x);
// The console window with an obtrusive error bar.
void avauthchecker_warnaudiocapturedenied(void);

// ---- the colour panel (main thread). init makes the panel on first use
// and sets the receiver (null clears it), which hears "colorchanged" with a
// t_jrgba pointer for each user change and "panelclosing". show and
// setcolor do nothing before the first init; setcolor nothing while a
// change is being delivered.
void cocoa_utils_colorpanel_init(t_object *receiver);
void cocoa_utils_colorpanel_show(const t_jrgba *colour, long showalpha);
void cocoa_utils_colorpanel_setcolor(const t_jrgba *colour);

// ---- the font panel (main thread): shows and hides it, answers whether
// it shows, and puts a selection into it: the name (an unknown one falls
// back to the default font, then to the face standing for "Lucida
// Grande"), its colour, whether only fixed-width faces may be chosen, and
// the size. The multiple flag makes no difference here.
void cocoa_utils_fontpanel_show(long show);
long cocoa_utils_fontpanel_isvisible(void);
void cocoa_utils_fontpanel_setselection(const char *fontname, t_jrgba colour, char fixedwidthonly, char multiple,
                                        double size);

}  // extern "C"

// ---- popup menus. The native menu of a toolkit menu: titles cut at a
// case-insensitive "<end>", separators, headers as disabled items,
// sub-menus, ticks and enabled flags as given. The caller owns the result.
juce::PopupMenu *cocoa_utils_convert_juce_to_nsmenu(const juce::PopupMenu &menu);
// Shows the menu at the mouse until it closes, as outermost events, with
// each highlighted item's command hint; the chosen id (also in *result when
// given), 0 when dismissed.
long cocoa_utils_popup(juce::PopupMenu *menu, void *view, long, long, t_atom_long *result, long);
// Nothing to do on Linux: the popup answers the chosen id itself.
void cocoa_utils_setpopupaction(juce::PopupMenu *menu, void *target);

// The wildcard patterns of a type list ("*.txt,*.text"); empty for an empty
// or null list.
void cocoa_utils_typelist_topatterns(const t_filetypelist *list, std::string &patterns);

// Runs an open panel over the pattern text (flags as above); the full paths
// of the chosen items when confirmed, else nothing.
std::optional<std::vector<std::string>> cocoa_utils_do_openfiledialog_withpatterns(const char *title, short initial,
                                                                                  const std::string &patterns,
                                                                                  long flags);
// Reads a panel's answer: the first item's name and path id, and the entry
// of the list it matches. 0; 1 without an answer, nothing written.
short cocoa_utils_openfiledialog_impl(const std::optional<std::vector<std::string>> &answer, char *name,
                                      short *path, t_filetypelist_entry *entry, const t_filetypelist *list);
short cocoa_utils_savedialog_impl(void *view, char *name, long namesize, short *path, t_filetypelist_entry *entry,
                                  const t_filetypelist *list, short initial, const char *defaultname,
                                  const char *title);
