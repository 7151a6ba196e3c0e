/* Boxes from text and the scripted replacement of boxes. */
#ifndef ZEL_JPATCHER_SCRIPT_H
#define ZEL_JPATCHER_SCRIPT_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* A box from the text typed into an object box; null when the text does not
   parse or the patcher's "newobject" fails. */
ZEL_API t_object *newobject_fromboxtext(t_object *patcher, const char *text);
/* A box from printf-style attribute text that begins "@zelclass" and the
   class name; null when the patcher's "newobject" fails. The text is
   formatted whole, never cut. */
ZEL_API t_object *newobject_sprintf(t_object *patcher, const char *format, ...) __attribute__((format(printf, 2, 3)));
/* argv: a scripting name, then a creation message and its arguments. The
   named box gives way to what the message makes. Always 0. */
ZEL_API long jpatcher_script_replace(t_object *patcher, long argc, t_atom *argv);

ZEL_END_DECLS

#endif
