/* The registries of named values: an atom array, a kernel text (t_string)
   or a dictionary registered by name in the name space "array", "string" or
   "dictionary", so that messages can carry the name instead of the value.
   Values are registered through object_register; the registry holds the
   value itself. Any thread (the object registry's own lock). */
#ifndef ZEL_VALUE_REGISTRY_H
#define ZEL_VALUE_REGISTRY_H

#include "zel/atomarray.h"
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
/* The value registered under the name with one more reference, or null
   (also for a value of another kind); the release drops one reference. */
ZEL_API t_object *arrayobj_findregistered_retain(t_symbol *name);
ZEL_API t_object *dictobj_findregistered_retain(t_symbol *name);
ZEL_API t_object *stringobj_findregistered_retain(t_symbol *name);
ZEL_API void arrayobj_release(t_object *x);
ZEL_API void dictobj_release(t_object *x);
ZEL_API void stringobj_release(t_object *x);
/* A new copy of the value registered under the name, owned by the caller;
   null when none is there. */
ZEL_API t_object *arrayobj_findregistered_clone(t_symbol *name);
ZEL_API t_object *dictobj_findregistered_clone(t_symbol *name);
ZEL_API t_object *stringobj_findregistered_clone(t_symbol *name);

/* A reduced copy of the array's atoms in a new block the caller frees: only
   integers, floats and symbols. A nested text becomes the symbol of its
   text, a nested array or dictionary the "obj:" name of a clone registered
   under a fresh name (the registry keeps it), any other object
   "<other-object>". 0; count 0 and a null block for an empty array; -1 for
   null arguments or when memory runs out. */
ZEL_API t_zel_err arrayobj_cloneatoms_reducing(t_atomarray *x, long *count, t_atom **atoms);
/* The reduced copy of the array registered under the name (held while it
   is copied). 0, or -1 when no array has the name. */
ZEL_API t_zel_err arrayobj_toatomlist(t_symbol *name, long *count, t_atom **atoms);

/* Object atoms made fit to send. safety_flags: a dictionary, atom array or
   text goes to safety_flags_regob; any other object becomes the symbol
   "<other-object>" (result 1); an atom that is no object stays (result 0).
   safety_flags_regob: the atom becomes the value's "obj:" name; flags 1
   registers an unregistered value under a fresh name and retains it (also
   a registered one), other flags name an unregistered value
   "<class>_object". 0; 1 for an atom it leaves alone. safety is flags 0. */
ZEL_API long dictobj_atom_safety(t_atom *a);
ZEL_API long dictobj_atom_safety_flags(t_atom *a, long flags);
ZEL_API long dictobj_atom_safety_flags_regob(t_atom *a, long flags);
/* Releases the dictionary or atom array an object atom holds. */
ZEL_API void dictobj_atom_release(t_atom *a);
/* One symbol atom of the whole text registered under the name (the empty
   symbol for an empty text), held while it is read, in the caller's atom
   (*count 1 or more and *atoms given) or a new block; -1 when none has the
   name. */
ZEL_API t_zel_err stringobj_toatomlist(t_symbol *name, long *count, t_atom **atoms);

ZEL_END_DECLS

#endif
