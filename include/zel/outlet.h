/* Outlets: the sending ends of patch cords. An outlet keeps an ordered list
   of links, one per receiver; sending walks that list in order on the
   calling thread. Connecting and disconnecting take the owner's scheduler
   lock; sending takes none and may run on any thread. Outlets and owners
   travel as untyped pointers. */
#ifndef ZEL_OUTLET_H
#define ZEL_OUTLET_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

struct _atomarray;

/* Creation. A null owner gives an outlet linked into no list. The new*
   forms put the outlet first in the owner's list (it becomes number 0);
   null when memory runs out. A null type is an untyped outlet. */
ZEL_API void *outlet_new(void *owner, const char *type);
ZEL_API void *c_outlet_new(void *owner, t_symbol *type);
ZEL_API void *bangout(void *owner);
ZEL_API void *intout(void *owner);
ZEL_API void *floatout(void *owner);
ZEL_API void *listout(void *owner);
ZEL_API void *outlet_append(void *owner, void *ignored, t_symbol *type);
/* Right after the given outlet; first when it is null. */
ZEL_API void *outlet_insert_after(void *owner, void *ignored, t_symbol *type, void *after);

/* Connections. outlet_add: 0 connected, 1 refused (reported). The newest
   link is delivered first; the patcher re-sorts links into visual order. */
ZEL_API short outlet_add(void *x, void *receiver);
/* 1 when outlet_add would connect; posts nothing, takes no lock. */
ZEL_API short outlet_canadd(void *x, void *receiver);
/* 0 allowed, 1 refused; report non-zero posts the reasons. */
ZEL_API short outlet_docheck(void *x, void *receiver, char report);
/* Links without a check or lock; 0. */
ZEL_API long outlet_doadd(void *x, void *receiver);
/* Removes the first link to the receiver. */
ZEL_API void outlet_rm(void *x, void *receiver);
ZEL_API short outlet_connected(void *x, void *object);
/* The receiver of the first link, or null. */
ZEL_API void *outlet_get(void *x);
/* Position of the first link to the receiver, or -1. */
ZEL_API t_atom_long outlet_getorder(void *x, void *receiver);
ZEL_API long outlet_hasmultipleconnections(void *x);
ZEL_API t_atom_long outlet_count(void *object);
ZEL_API void *outlet_nth(void *object, t_atom_long n);
/* The outlet's number in its owner's list; 0 without owner. */
ZEL_API t_atom_long outlet_ordinal(void *x);
/* 0 disables (nothing is delivered), anything else enables. */
ZEL_API void outlet_enable(void *x, short on);

/* Watchpoint monitors on the first link to a receiver. The monitor is kept,
   not owned, under the key in the link's extension store. */
ZEL_API void outlet_addmonitor(void *x, t_object *monitor, void *receiver, t_symbol *key,
                               t_atom_ulong flags);
ZEL_API void outlet_removemonitor(void *x, void *receiver, t_symbol *key, t_atom_ulong flags);
/* Removes a store entry without freeing it; -1 for a bad object or none. */
ZEL_API t_zel_err object_obex_chuck(void *x, t_symbol *key);

/* The link class "dll". */
ZEL_API void *dll_new(void *next);
ZEL_API void dll_free(void *link);
ZEL_API void dll_notify(void *link, t_symbol *key, void *a, void *b, void *c);

/* Telling the objects upstream that connections changed ("userconnect"),
   and looking through subpatcher inlets for the outlets that feed them. */
ZEL_API void outlet_notify(void *x);
ZEL_API void checkchain(void *x);
ZEL_API t_symbol *outlet_gets2(void *x, t_object **owner, long *ordinal);
ZEL_API void outlet_gets2_nth(void *x, long n, t_object **owner, t_symbol **type, long *ordinal,
                              long direct);

/* Freeing: outlet_free is the destructor; outlet_delete also has the
   patcher free the cords at this outlet. */
ZEL_API void outlet_free(void *x);
ZEL_API void outlet_delete(void *x);

/* Delivery: 1 when the links were walked, 0 when nothing was delivered
   (null or disabled outlet, stack overflow, disabled patcher, debugger). */
ZEL_API void *outlet_bang(void *x);
ZEL_API void *outlet_int(void *x, t_atom_long value);
ZEL_API void *outlet_float(void *x, double value);
/* The selector is recorded for the debugger only; receivers get "list". */
ZEL_API void *outlet_list(void *x, t_symbol *s, short count, t_atom *atoms);
ZEL_API void *outlet_anything(void *x, t_symbol *s, short count, t_atom *atoms);

/* Value references: "array" or "string" with the registered name, converted
   for receivers that cannot take a reference. */
ZEL_API void *outlet_object(void *x, t_symbol *s, t_symbol *name);
ZEL_API void *outlet_array(void *x, t_symbol *name);
ZEL_API void *outlet_string(void *x, t_symbol *name);
/* The message chosen from the atoms (a number, a list, or a selector and
   its arguments); unwrap sends dictionary, array and string objects by name. */
ZEL_API void *outlet_atoms_ext(void *x, short count, t_atom *atoms, long unwrap);
ZEL_API void *outlet_atoms(void *x, short count, t_atom *atoms);
ZEL_API void *outlet_atoms_prefix(void *x, t_symbol *s, t_atom_long count, t_atom *atoms);
ZEL_API void *outlet_atomarray(void *x, struct _atomarray *array);
/* Calls the method on each connected inlet owner of the named class. */
ZEL_API void outlet_msg(void *x, t_symbol *classname, t_symbol *s, void *a, void *b);
/* Sends to the object while its outlets carry the connections of the
   substitute outlets (at most 60), then puts its own back; null. */
ZEL_API void *substmess(void *object, void *stop, void *substitute, t_symbol *s, short count, t_atom *atoms);
ZEL_API void *outlet_substmess(void *x, void *substitute, t_symbol *s, short count, t_atom *atoms);
ZEL_API void *outlet_fanmess(void *x, void *substitute, t_symbol *s, short count, t_atom *atoms);

/* The message cache that a patch cord's probe reads; filled only with
   event probing on in an editor edition. getdata gives the truncation flag
   (0x20); with no caller array it allocates one the caller frees. */
ZEL_API void outlet_cache(void *x, t_symbol *s, t_atom_long count, t_atom *atoms);
ZEL_API long outlet_cache_getdata(void *x, t_symbol **s, t_atom_long *count, t_atom **atoms,
                                  t_atom_long *counter);
ZEL_API void outlet_cache_clear(void *x);

/* The top-level patcher's outlets after a stack overflow. */
ZEL_API long object_patcher_outletsdisabled(t_object *x);
ZEL_API void object_patcher_disableoutlets(t_object *x);
ZEL_API t_object *object_top_patcher(t_object *x);
ZEL_API t_object *object_top_patcher_with_fallback(t_object *x);
ZEL_API t_object *outlet_error_listener_new(t_object *x);
ZEL_API void outlet_error_listener_free(t_object *listener);
ZEL_API void outlet_error_listener_errordismissed(t_object *listener);
ZEL_API void outlet_error_listener_putuperror(t_object *listener);

ZEL_END_DECLS

#endif
