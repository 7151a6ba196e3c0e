// The platform services the application shell calls by name: key and mouse
// state (any thread; each answers 0 or 1), the modal alerts and the file
// panels (main thread). Not part of the host API.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zel/filetypelist.h"
#include "zel/linklist.h"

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

// The user's languages: the spine hands down LANGUAGE and LANG as the
// process was started with (null: unset). The preferred language's code
// ("de"; "en" when nothing is set) and English name as new texts the caller
// frees (sysmem_freeptr); the English name of an ISO-639-1 code, or null
// when the table has none.
void cocoa_utils_setlanguagesettings(const char *language, const char *lang);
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

}  // extern "C"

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
