/* Dictionaries shared by name (the registry is in zel/value_registry.h):
   atoms naming registered values turned into copies of them, values that
   may hold dictionaries, arrays and texts sent out of an outlet, and a
   dictionary checked against a schema. Any thread. */
#ifndef ZEL_DICTOBJ_H
#define ZEL_DICTOBJ_H

#include "zel/dictionary.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Writes one out atom per input (a pair "dictionary"/"array"/"string" and a
   registered name counts once with pairs on); registered values named by
   "obj:" names (and wrapped values) become copies the caller owns. The
   number written; out must hold count atoms. */
ZEL_API long dictobj_convertatoms(long count, t_atom *atoms, long ignored, t_atom *out);
ZEL_API long dictobj_convertatoms2(long count, t_atom *atoms, t_atom *out);
ZEL_API long dictobj_convertatoms_impl(long count, t_atom *atoms, t_atom *out, long pairs);
/* "null", "int", "float", "symbol", or an object's class name ("array" for
   an atom array); the empty symbol otherwise. */
ZEL_API t_symbol *dictobj_atomtotype(const t_atom *a);

/* Sending atoms that may hold values: one value goes by its name, a list
   that begins with an object goes as one registered array (legacy 0) or as
   "obj:" names (legacy 1), anything else as it is. */
ZEL_API void *dictobj_outlet_atoms(void *outlet, long count, t_atom *atoms);
ZEL_API void *dictobj_outlet_atoms_prefix(void *outlet, t_symbol *prefix, long count, t_atom *atoms);
ZEL_API void *dictobj_outlet_atoms_prefix_ext(void *outlet, t_symbol *prefix, long count, t_atom *atoms,
                                              long legacy);
/* Sends the space and the value's name (registered under a fresh one first
   when it has none). */
ZEL_API void *dictobj_outlet_atoms_prefix_regob(void *outlet, t_symbol *prefix, t_object *x, t_symbol *space);

/* 1 when the candidate holds every key of the schema with matching values
   ("*" matches anything, nested dictionaries recursively), else 0. */
ZEL_API long dictobj_validate(t_dictionary *schema, t_dictionary *candidate);
/* 1 when both atoms are texts (symbols or text objects) of the same bytes. */
ZEL_API long dictobj_validate_stringtest(const t_atom *a, const t_atom *b);

ZEL_END_DECLS

#endif
