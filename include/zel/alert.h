/* Modal alerts and the first step of quitting. Alerts run on the main
   thread in a modal loop and answer the button chosen: 1 for the first,
   3 for the second, 2 for the third (without a third button any answer but
   the first is 3). Only ouchstring and ouchstring_va may be called from
   other threads: they show the text later, on the main thread. */
#ifndef ZEL_ALERT_H
#define ZEL_ALERT_H

#include <stdarg.h>

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* A warning with one button "OK": the text formatted into at most 255
   bytes (cut at a character boundary). From another thread the text waits
   until the main thread runs its queue; a second one while one waits is
   dropped. */
ZEL_API void ouchstring(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
ZEL_API void ouchstring_va(const char *fmt, va_list args);
/* The main-thread half of a waiting warning: shows it unformatted. */
ZEL_API void warn_exec(void);
/* Buttons "Yes" (1), "No" (3), "Cancel" (2). */
ZEL_API short advise(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
/* The message, its explanation and up to three buttons (b2, b3 may be
   null); 0 and nothing shown for a null message. */
ZEL_API short advise_explain(const char *message, const char *explanation, const char *b1, const char *b2,
                             const char *b3);
/* The same as a sheet on the window. */
ZEL_API short wind_advise_explain(t_object *window, const char *message, const char *explanation,
                                  const char *b1, const char *b2, const char *b3);
/* The save-changes alert: "Save" (1), "Cancel" (3), "Don't Save" (2); the
   text formatted into at most 2047 bytes. */
ZEL_API short wind_advise(t_object *window, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
/* Disable "Save" or "Cancel" in the next save-changes alert only. */
ZEL_API void wind_nosave(void);
ZEL_API void wind_nocancel(void);
/* Takes back a wind_nocancel that no alert used. */
ZEL_API void wind_nocancel_clear(void);
/* Asks every window to close and quits when none refuses (main thread). */
ZEL_API void wind_quit(void);
/* Marks the patcher of every window as having no unsaved changes. */
ZEL_API void wind_allclean(void);
ZEL_API void wind_clean(t_object *window);

ZEL_END_DECLS

#endif
