// Method look-up and typed calls inside the kernel.
#pragma once

#include "zel/class.h"

// The class's record for a selector: hashed once registered with 21 or more
// records, else a scan of the record array; null when none.
t_messlist *class_fastmess(t_class *c, t_symbol *s);
// The function of the object's method (per-object methods first), or null.
method getfn_shared(t_object *x, t_symbol *s);
// Converts atoms to a record's argument types: 0, -1 bad, -2 extra (the
// arguments before the surplus converted), -3 missing. buffer holds 8 atoms.
long typedmess_checkandconverttypes(const t_messlist *m, long count, const t_atom *atoms, int *outcount,
                                    t_atom *buffer);
// Calls one record with conversion and reporting. A null receiver calls a
// constructor (no object argument), as the object-creation object does.
void *typedmess_fun(t_object *x, t_messlist *m, t_symbol *s, long count, t_atom *atoms);
// The "sendbox" method of box classes.
void *object_sendbox(t_object *x, t_symbol *s, long count, t_atom *atoms);
// The fixed records for "no method" and "free".
t_messlist *typedmess_nonmethod();
t_messlist *typedmess_freemethod();
