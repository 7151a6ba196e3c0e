/* The toolkit's dialogs: the two-button alert answered through a callback,
   text dialogs with an optional entry field and check box, the box-text
   editor, file and folder panels, the name-and-password dialog, and the
   switch that suppresses dialogs for tests. Main thread only. */
#ifndef ZEL_JDIALOG_H
#define ZEL_JDIALOG_H

#include "zel/filetypelist.h"
#include "zel/linklist.h"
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


/* ---- alerts and text dialogs ---- */

/* Text dialog flags. */
enum {
  JDIALOG_FLAG_PASSWORD = 0x02, /* the field hides what is typed */
  JDIALOG_FLAG_NOFIELD = 0x04,  /* no field: the text shows under the message */
  JDIALOG_FLAG_NOCANCEL = 0x08,
  JDIALOG_FLAG_YESNO = 0x10,    /* "Yes" and "No" instead of "OK" */
  JDIALOG_FLAG_CHECKBOX = 0x20,
  JDIALOG_FLAG_YESNOONLY = 0x40 /* "Yes" and "No" without Cancel */
};

typedef void (*t_jdialog_callback)(void *target, long result);

/* Opens an alert with two buttons and returns 0 at once; later cb gets 1
   for the first button, 0 for the second or when cancelled. outcomponent
   (may be null) gets the alert (a juce::Component) until it closes. */
ZEL_API long jdialog_show2button_async(void *target, const char *title, const char *message,
                                       const char *button1, const char *button2, t_jdialog_callback cb,
                                       void **outcomponent);
/* Cancels every modal component; each pending callback gets 0. */
ZEL_API void jdialog_cancel_async(void);
/* A modal text dialog: 1 for "OK" or "Yes" (with a field and outtext, a new
   copy of the text the caller frees with sysmem_freeptr), 0 for Cancel, 2
   for "No"; 0 while suppressed. */
ZEL_API long jdialog_showtext(const char *message, const char *text, long flags, char **outtext);
/* As jdialog_showtext with a check box titled checkboxtitle (flag 0x20 is
   added when one is given); *state (may be null) is its state in, 0 while
   it runs and 1 after when the box was ticked. */
ZEL_API long jdialog_showtext_withtoggle(const char *message, const char *text, const char *checkboxtitle,
                                         long flags, char **outtext, char *state);
/* The modal editor for the box's text beside its view (view: the given
   patcher view or the patcher's first). 0 when accepted, with a new copy of
   the text in outtext (freed with sysmem_freeptr); -1 when cancelled,
   suppressed or when the box has no view. */
ZEL_API long jdialog_boxeditorwindow(t_object *box, t_object *view, const char *title, const char *text,
                                     long flags, char **outtext);

/* ---- several files or folders ---- */

enum { JDIALOG_FILENAME_CHARS = 512 };

/* One entry of a result list: 520 bytes. */
typedef struct _jdialog_fileentry {
  short path;                          /* the folder's path id */
  char name[JDIALOG_FILENAME_CHARS];   /* at most 511 bytes and the terminator */
  t_fourcc type;                       /* "fold" for a folder */
} t_jdialog_fileentry;

/* Open panel for several files (no types) or, with types, for one item:
   folders when any type is "fold", files when any is not. 0 with *list a
   new read-only list owning its entries (the caller frees it with
   object_free), 1 when cancelled. Never suppressed. */
ZEL_API short jdialog_open_dialog_multi(t_linklist **list, short initial, const t_fourcc *types, short count);
/* As jdialog_open_dialog_multi for files and folders together. */
ZEL_API short jdialog_choosefilesandfolders(t_linklist **list, short initial);

/* ---- name and password ---- */

/* The name-and-password dialog over two caller buffers of 512 bytes each,
   read as the initial texts and written only when confirmed; remember (may
   be null) adds a "Remember Me" box. 1 when confirmed, else 0. */
ZEL_API long jdialog_getnameandpasswordandremember(char *name, char *password, char *remember);
ZEL_API long jdialog_getnameandpassword(char *name, char *password);

ZEL_END_DECLS

#endif
