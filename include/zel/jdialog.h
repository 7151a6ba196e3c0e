/* The toolkit's file and folder panels and the switch that suppresses every
   dialog for tests. Main thread only. */
#ifndef ZEL_JDIALOG_H
#define ZEL_JDIALOG_H

#include "zel/filetypelist.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The suppression switch ("testing_dialogsuppress"): while it is non-zero
   the suppressible dialogs show nothing and answer at once. */
ZEL_API void jdialog_setsuppress(long on);
ZEL_API long jdialog_getsuppress(void);
/* Open panel for one file whose type or suffix is in the list (null or
   empty: any file), starting in the folder initial (0: the user's home).
   0 with name, path and type (the matching list entry) set when chosen; 1
   when cancelled; -1 while suppressed. The unused pointer is ignored. */
ZEL_API short jdialog_getfile_filetypelist(char *name, short *path, t_filetypelist_entry *type,
                                           const t_filetypelist *list, short initial, void *unused,
                                           const char *prompt);
/* Folder panel: 0 with the chosen folder's id in path; 1 when cancelled;
   -1 while suppressed. */
ZEL_API short jdialog_choosefolder(short *path, short initial);
/* Save panel: name is the default name in and the chosen name out. type is
   the selected entry in and the chosen file's entry out. With autoextension,
   a name without a suffix gets the selected type's first suffix. 0 when a
   name was chosen; -1 when cancelled or suppressed. */
ZEL_API short jdialog_savefile_filetypelist(char *name, short *path, t_filetypelist_entry *type,
                                            const t_filetypelist *list, short initial,
                                            const char *defaultname, const char *prompt,
                                            short autoextension);

ZEL_END_DECLS

#endif
