/* The Clue window: a small floating window explaining what lies under the
   mouse, a locked patcher with a headline box and a text box. Texts written
   while it is closed are kept and shown when it opens. Named clues come
   from "zelclues.json" in the "interfaces" folder. Main thread only. */
#ifndef ZEL_JCLUE_H
#define ZEL_JCLUE_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Once: the class, the clue file, the two preferences, the colours and the
   quit task. Run by the first jclue_new or jclue_getmessage. */
ZEL_API void jclue_initclass(void);
/* Defines "cluewindow_startup" and "cluewindow_rect" on "zel" (once). */
ZEL_API void jclue_definepreferences(void);
/* The Clue object with its window patcher. */
ZEL_API t_object *jclue_new(void);
/* Shows the window, making the Clue object when there is none. */
ZEL_API void jclue_show(void);
/* The Clue object while the window exists, else null. */
ZEL_API t_object *jclue_get(void);
/* A headline and a text; user 1 for the user's own text (annotation), 0
   for the system's, negative to keep the last kind. */
ZEL_API void jclue_writetext(long user, const char *headline, const char *text);
/* The clue of that id in the class's table as system text; nothing when
   there is none. */
ZEL_API void jclue_writemessage(t_symbol *classname, t_symbol *id);
/* The texts of a clue (symbols' texts, valid for the program's life); the
   outputs stay as they are when there is none. 1 when found. */
ZEL_API long jclue_getmessage(t_symbol *classname, t_symbol *id, const char **headline, const char **text);
/* An empty headline and text, keeping the last kind. */
ZEL_API void jclue_clear(void);
/* The quit task: frees the Clue object. */
ZEL_API void jclue_shutdown(void);
ZEL_API t_zel_err jclue_attr_getrect(t_object *x, t_object *attr, long *argc, t_atom **argv);
/* Stores four atoms as the window's rectangle, width and height at least
   50. */
ZEL_API t_zel_err jclue_attr_setrect(t_object *x, t_object *attr, long argc, t_atom *argv);

ZEL_END_DECLS

#endif
