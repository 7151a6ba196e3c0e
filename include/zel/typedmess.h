/* Method look-up on the class tables and the typed call of a method record
   with atoms converted to its argument types. No locks. */
#ifndef ZEL_TYPEDMESS_H
#define ZEL_TYPEDMESS_H

#include "zel/class.h"

ZEL_BEGIN_DECLS

/* The method record of the selector; the "nonmethod" record for a class
   without records, the "free" record for "free", else null. */
ZEL_API t_messlist *class_mess(t_class *c, t_symbol *s);
ZEL_API t_messlist *object_mess(t_object *x, t_symbol *s);
/* The function; object_free for "free", method_false when missing. */
ZEL_API method class_method(t_class *c, t_symbol *s);
/* The method object, per-object methods first; null when none. */
ZEL_API t_object *object_getmethod_object(t_object *x, t_symbol *s);
ZEL_API t_messlist *class_typedwrapper_get(t_class *c, t_symbol *s);
ZEL_API t_messlist *object_typedwrapper_get(t_object *x, t_symbol *s);
/* Function look-ups behind a validity check: getfn posts "doesn't
   understand" and gives nullfn, egetfn gives nullfn silently, zgetfn null. */
ZEL_API method getfn(t_object *x, t_symbol *s);
ZEL_API method egetfn(t_object *x, t_symbol *s);
ZEL_API method zgetfn(t_object *x, t_symbol *s);
/* Does nothing; 0. */
ZEL_API void *nullfn(void);

ZEL_END_DECLS

#endif
