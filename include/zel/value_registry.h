/* The registries of named values: an atom array, a kernel text (t_string)
   or a dictionary registered by name in the name space "array", "string" or
   "dictionary", so that messages can carry the name instead of the value.
   Values are registered through object_register; the registry holds the
   value itself. Any thread (the object registry's own lock). */
#ifndef ZEL_VALUE_REGISTRY_H
#define ZEL_VALUE_REGISTRY_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Registers the value under *name, or under a new unique name (written back
   to *name) when *name is null or the empty symbol. The registered object,
   which may differ from the one given; null on failure. */
ZEL_API t_object *arrayobj_register(t_object *x, t_symbol **name);
ZEL_API t_object *stringobj_register(t_object *x, t_symbol **name);
ZEL_API t_object *dictobj_register(t_object *x, t_symbol **name);
/* Undoes a registration; the result of object_unregister. */
ZEL_API t_zel_err arrayobj_unregister(t_object *x);
ZEL_API t_zel_err stringobj_unregister(t_object *x);
ZEL_API t_zel_err dictobj_unregister(t_object *x);
/* The name the value is registered under in its space, or null. */
ZEL_API t_symbol *arrayobj_namefromptr(t_object *x);
ZEL_API t_symbol *stringobj_namefromptr(t_object *x);
ZEL_API t_symbol *dictobj_namefromptr(t_object *x);
/* The atoms of the array registered under the name, in a new block the
   caller frees: nested texts become symbols of their text, other nested
   objects stay object atoms holding one reference each, which the caller
   releases with freeobject. -1 when no array has the name. */
ZEL_API t_zel_err arrayobj_toatomlist(t_symbol *name, long *count, t_atom **atoms);
/* One symbol atom of the whole text registered under the name (the empty
   symbol for an empty text), in a new block; -1 when none has the name. */
ZEL_API t_zel_err stringobj_toatomlist(t_symbol *name, long *count, t_atom **atoms);

ZEL_END_DECLS

#endif
