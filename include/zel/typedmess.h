/* Typed message dispatch: one message (a selector and atoms) delivered to one
   object through the method its class or the object registered for the
   selector, with the atoms converted to the method's argument types. The
   look-ups built on the same tables live here too. No locks: class tables
   are read as they stand; any thread may send. */
#ifndef ZEL_TYPEDMESS_H
#define ZEL_TYPEDMESS_H

#include "zel/class.h"

ZEL_BEGIN_DECLS

/* Sends the message: the object's own methods, then attribute names, then
   "obj:" selectors of registered objects, then "anything". The method's
   result, or null when none was found ("doesn't understand" is posted) or
   the arguments were refused. The count is taken as 16-bit. */
ZEL_API void *typedmess(t_object *x, t_symbol *s, long count, t_atom *atoms);

/* The default handling of a "list" message: the object's "list" method, or
   the atoms spread over its inlets and the first atom to "int" or "float". */
ZEL_API void stdlist(t_object *x, t_symbol *s, long count, t_atom *atoms);

/* The method record of the selector; the "nonmethod" record for a class
   without records, the "free" record for "free", else null. object_mess
   reads per-object methods first; neither sees attributes or "anything". */
ZEL_API t_messlist *class_mess(t_class *c, t_symbol *s);
ZEL_API t_messlist *object_mess(t_object *x, t_symbol *s);
/* The function; object_free for "free", method_false when missing. */
ZEL_API method class_method(t_class *c, t_symbol *s);
/* The method object, per-object methods first; null when none. */
ZEL_API t_object *object_getmethod_object(t_object *x, t_symbol *s);

/* The accessor of the attribute a selector names ("name" the setter, "getname"
   the getter), or null. *attr receives the attribute, *get 1 for a getter.
   object_attr_method gives null for a class whose attributes are hidden and
   also reads the object's own attributes; class_attr_method reads the class
   table alone. */
ZEL_API method object_attr_method(t_object *x, t_symbol *s, t_object **attr, t_atom_long *get);
ZEL_API method class_attr_method(t_class *c, t_symbol *s, t_object **attr, t_atom_long *get);

/* The typed wrapper record of an untyped method, or null; the object's own
   wrappers first when its class has per-object methods. */
ZEL_API t_messlist *class_typedwrapper_get(t_class *c, t_symbol *s);
ZEL_API t_messlist *object_typedwrapper_get(t_object *x, t_symbol *s);

/* Function look-ups behind a validity check ("getfn (%s): corrupt object"
   and its kin): getfn posts "doesn't understand" and gives nullfn, egetfn
   gives nullfn silently, zgetfn null. */
ZEL_API method getfn(t_object *x, t_symbol *s);
ZEL_API method egetfn(t_object *x, t_symbol *s);
ZEL_API method zgetfn(t_object *x, t_symbol *s);
/* Does nothing; 0. */
ZEL_API void *nullfn(void);

ZEL_END_DECLS

#endif
