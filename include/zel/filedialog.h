/* File dialogs: open a file of given types, save with a choice of types,
   choose a folder; one-shot settings for the next dialog (key, initial
   folder, prompt, message, selected type, automatic extension) and the
   dialog memory, which remembers per four-character key the folder a dialog
   ended in and keeps it across runs in "zeldialogpaths.txt". Every dialog
   answers 0 when the user confirmed and non-zero otherwise; while dialogs
   are suppressed for tests, 1 at once, touching no setting. Main thread. */
#ifndef ZEL_FILEDIALOG_H
#define ZEL_FILEDIALOG_H

#include "zel/filetypelist.h"
#include "zel/symbol.h"

ZEL_BEGIN_DECLS

/* Start-up: binds "dialog_setkey", reads the memory file. */
ZEL_API void fileutils_init(void);
/* Shut-down: writes the remembered folders of the confirmed dialogs. */
ZEL_API void fileutils_saveprefs(void);
/* Remembers folder (an absolute path text) under the key's first four
   characters, padded with blanks; nothing when the folder is not found. */
ZEL_API void fileutils_setdialogpath(t_symbol *key, t_symbol *folder);

/* ---- Settings of the next dialog ---- */
ZEL_API void dialog_setkey(uint32_t key);
ZEL_API void opendialog_pathset(short path);
/* Ignored unless force is non-zero or "setdlgtofilepath" is on. */
ZEL_API void saveasdialog_pathset(short path, short force);
ZEL_API void open_promptset(const char *text);
ZEL_API void open_messageset(const char *text);
ZEL_API void saveas_promptset(const char *text);
ZEL_API void saveas_messageset(const char *text);
ZEL_API void saveas_autoextension(short on);
ZEL_API void saveas_setselectedtype(t_fourcc type);
/* "setdlgtofilepath": whether saveasdialog_pathset without force counts
   (on at start). */
ZEL_API void fileutils_setdlgtofilepath(long on);
ZEL_API long fileutils_getdlgtofilepath(void);

/* ---- Dialogs ---- */
/* type: the type to select in, the chosen type out (0 for a suffix). */
ZEL_API short open_dialog(char *name, short *path, t_fourcc *type, const t_fourcc *types, short count);
ZEL_API short open_dialog_filetypelist(char *name, short *path, t_filetypelist_entry *type,
                                       const t_filetypelist *list);
/* name: default name in, chosen name out. With binary (may be null) the
   choice is "zelb" or "TEXT": 1 in selects "zelb"; out 2 for "zelb", else 0. */
ZEL_API short saveas_dialog(char *name, short *path, short *binary);
ZEL_API short saveasdialog_extended(char *name, short *path, t_fourcc *type, const t_fourcc *types,
                                    short count);
ZEL_API short saveasdialog_extended_filetypelist(char *name, short *path, t_filetypelist_entry *type,
                                                 const t_filetypelist *list);
ZEL_API short getfolder(short *path);

ZEL_END_DECLS

#endif
