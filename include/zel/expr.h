/* The expression language for plug-ins: compile a formula such as
   "$i1 * 2 + sin($f2)" once with expr_new and evaluate it with expr_eval
   as often as needed; and the table access that expressions use. An
   expression object is freed with freeobject. An object is evaluated on
   one thread at a time; compiling may happen on any thread. */
#ifndef ZEL_EXPR_H
#define ZEL_EXPR_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Compiles the atoms (at most 255 characters of their text). types, nine
   atoms, receives per inlet the type word 0 (unused), atomtype_long,
   atomtype_float, atomtype_sym or atomtype_obj (a signal variable). The
   object, or null after "bad expression %s" was posted. */
ZEL_API void *expr_new(long argc, t_atom *argv, t_atom *types);
/* Sets inlet k from atom k where the types suit (inlets from argc on become
   the integer 0), evaluates and writes the value to result: 1, or 0 after
   posting (result untouched). */
ZEL_API short expr_eval(void *x, long argc, t_atom *argv, t_atom *result);

/* The entries (signed 64-bit) and their number of the table bound to s:
   0, or -1 when s is not bound to a "tabledata" object (outputs untouched;
   the table may leave them unset, so initialise them). Any thread. */
ZEL_API long table_get(t_symbol *s, t_atom_long ***hp, t_atom_long *sp);
/* Tells the table's clients "modified": 0, or -1 as table_get. */
ZEL_API long table_dirty(t_symbol *s);
/* Kept for old callers: always null. */
ZEL_API void *tabfromhandle(t_handle h, long n);

ZEL_END_DECLS

#endif
