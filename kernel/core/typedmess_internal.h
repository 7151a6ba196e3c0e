// Method look-up and typed calls inside the kernel: the steps typed dispatch
// is made of, the symbols it compares against, and the connection points of
// the attribute family and the object-creation object.
#pragma once

#include <atomic>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "zel/class.h"
#include "zel/host/dispatch.h"

// The class's record for a selector: hashed once registered with 21 or more
// records, else a scan of the record array; null when none. A remembered
// place is tried inline first.
t_messlist *class_fastmess_lookup(t_class *c, t_symbol *s);
inline t_messlist *class_fastmess(t_class *c, t_symbol *s) {
  if (c && s) {
    if (t_messlist *m = zel::classes::rememberedRecord(c, s)) return m;
  }
  return class_fastmess_lookup(c, s);
}
// The function of the object's method (per-object methods first), or null.
// The object must be live.
method getfn_shared(t_object *x, t_symbol *s);
// The record typed dispatch calls for the selector, or null, in dispatch
// order; exact stops after attribute names. typedmess_lookup also posts
// "doesn't understand".
t_messlist *typedmess_lookup_quiet(t_object *x, t_symbol *s, long exact);
t_messlist *typedmess_lookup(t_object *x, t_symbol *s, long exact);
// Converts atoms to a record's argument types: 0, -1 bad, -2 extra (the
// arguments before the surplus converted), -3 missing. buffer holds 8 atoms.
long typedmess_checkandconverttypes(const t_messlist *m, long count, const t_atom *atoms, int *outcount,
                                    t_atom *buffer);
// Calls one record with conversion and reporting. The object-creation
// object, or a null receiver, calls a constructor (no object argument).
void *typedmess_fun(t_object *x, t_messlist *m, t_symbol *s, long count, t_atom *atoms);
// A "float" method that calls the object's "int" method with the value
// truncated toward zero.
void *stdfloat(t_object *x, double value);
// The "sendbox" method of box classes: sends the message in the atoms to
// the object's box. 0 when delivered, -1 otherwise (as a pointer).
void *object_sendbox(t_object *x, t_symbol *s, long count, t_atom *atoms);
// The fixed records for "no method" and "free".
t_messlist *typedmess_nonmethod();
t_messlist *typedmess_freemethod();

namespace zel::dispatch {

// A live object: non-null, with a method table and the magic word. Reads
// the two header words only.
inline bool isLive(const void *x) {
  auto *ob = static_cast<const t_object *>(x);
  return ob && ob->o_messlist && ob->o_magic == OBJECT_MAGIC;
}

// A float truncated toward zero, saturated at the integer limits (NaN is 0).
t_atom_long truncatedLong(double v);

// The object-creation object (bound to "#N"), or null while there is none.
t_object *creationObject();

// The attribute step of typed dispatch: the record that sends an attribute
// name (or "get" and the name) to the attribute family, or null when the
// selector names no attribute the user may reach. consulted is set when an
// attribute was found, which lets the search go on also in exact mode.
t_messlist *attributeRecord(t_object *x, t_symbol *s, bool &consulted);
// The functions the attribute step's two records call, fn(x, selector,
// count, atoms): the attribute family installs object_attr_getdump and
// object_attr_setvalueof here when it starts. Until then both records call
// a function that does nothing and answers null.
void setAttributeMessageFunctions(method getdump, method setvalueof);

}  // namespace zel::dispatch
