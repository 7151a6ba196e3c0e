/* Text preference files: small message-list text files in the settings
   folder, one message per line ("zel", a selector and its arguments, ended
   by ";"), written line by line and read back by running them.

   Reading runs only the messages registered with textpreferences_allow (a
   receiver symbol and a selector); any other message in such a file is
   refused with a console error and never sent, so a file left in the
   settings folder cannot drive arbitrary objects. The search-path messages
   of the application object ("setsearchpath", "setsearchpath_nonrecursive",
   "sethelppath", "setactionpath" to "zel") are registered from the start.

   Format letters of the add functions: "s" symbol, "l" integer, "f" float,
   "o" object. Main thread only. */
#ifndef ZEL_TEXTPREFERENCES_H
#define ZEL_TEXTPREFERENCES_H

#include "zel/binbuf.h"

ZEL_BEGIN_DECLS

/* Lets lines "receiver selector ..." run from text preference files. */
ZEL_API void textpreferences_allow(t_symbol *receiver, t_symbol *selector);
/* Runs the file name of the settings folder. A non-zero path does nothing
   and gives 0. A missing folder or file gives -1, or with fallback the
   application's default preferences. 0 when it ran. */
ZEL_API short textpreferences_read(const char *name, short path, short fallback);
/* A new empty message list to collect lines. */
ZEL_API t_binbuf *textpreferences_open(void);
/* Appends "zel" and the formatted atoms, ended by ";". */
ZEL_API void textpreferences_add(t_binbuf *list, const char *fmt, ...);
/* Appends the formatted atoms alone, ended by ";". */
ZEL_API void textpreferences_addraw(t_binbuf *list, const char *fmt, ...);
/* Appends "zel setoption" and the formatted atoms, ended by ";". */
ZEL_API void textpreferences_addoption(t_binbuf *list, const char *fmt, ...);
/* Appends "zel", name and the four integers, ended by ";". */
ZEL_API void textpreferences_addrect(t_binbuf *list, const char *name, long a, long b, long c, long d);
/* Writes the lines as a text file of type "TEXT" name in the folder path and
   frees the list. The new text goes to a temporary file that then replaces
   the old one, so a failed write leaves the old file as it was. 0, or
   non-zero (after a console error) when it could not be written. */
ZEL_API short textpreferences_close(t_binbuf *list, const char *name, short path);

ZEL_END_DECLS

#endif
