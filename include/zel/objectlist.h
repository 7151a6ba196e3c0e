/* Object lists: the objects the inspector edits together (selected boxes,
   a patcher, patch cords, or the objects such boxes hold). A list holds
   references in order and owns none of them; a member may appear twice.
   freeobject frees the list and its array only. Main thread only. */
#ifndef ZEL_OBJECTLIST_H
#define ZEL_OBJECTLIST_H

#include "zel/dictionary.h"

ZEL_BEGIN_DECLS

typedef struct _objectlist {
  t_object ob;
  t_atom_long count;
  t_object **members; /* null when count is 0 */
} t_objectlist;

/* Room for count members, copied from objects when given (null members
   otherwise); an empty list when count is 0 or memory runs out. */
ZEL_API t_objectlist *objectlist_new(long count, t_object **objects);
/* Frees the array and sets the count to 0 (the class's free method). */
ZEL_API void objectlist_free(t_objectlist *list);
/* Members from object atoms, or with flag nonzero from long atoms holding
   object addresses; atoms of other types are left out. */
ZEL_API t_objectlist *objectlist_new_fromatoms(long count, t_atom *atoms, long flag);
/* A new atom array (freed with sysmem_freeptr) of the members as object
   atoms; 0. */
ZEL_API t_zel_err objectlist_toatoms(t_objectlist *list, long *count, t_atom **atoms);
/* A new list of the objects the member boxes hold. */
ZEL_API t_objectlist *objectlist_fromboxobjectlist(t_objectlist *list);

ZEL_API long objectlist_same(t_objectlist *a, t_objectlist *b);
ZEL_API long objectlist_contains(t_objectlist *list, t_object *object);
/* 1 when count is the list's and every object is a member (order ignored);
   a null list matches only an empty array. */
ZEL_API long objectlist_matchlist(t_objectlist *list, long count, t_object **objects);
ZEL_API long objectlist_atom_sameobjects(t_objectlist *list, long count, t_atom *atoms);
ZEL_API t_atom_long objectlist_count(t_objectlist *list);
ZEL_API t_object *objectlist_getfirst(t_objectlist *list);
ZEL_API long objectlist_sameclass(t_objectlist *list);
ZEL_API t_symbol *objectlist_classname(t_objectlist *list);

/* The attribute names every member shares for editing, in the first
   member's order; the caller frees *names (sysmem_freeptr) when *count is
   not 0. */
ZEL_API t_zel_err objectlist_getcommonboxattributes(t_objectlist *list, long *count, t_symbol ***names);
/* The inspectable names of the first member when every member has its
   class and it is not a patcher; *count 0 otherwise. */
ZEL_API t_zel_err objectlist_getcommonobjattributes(t_objectlist *list, long *count, t_symbol ***names);

/* Attaches the client to every member, registering unregistered members
   in the "box" space. A member freed while attached leaves the list. */
ZEL_API t_zel_err objectlist_attach(t_objectlist *list, t_object *client);
ZEL_API t_zel_err objectlist_detach(t_objectlist *list, t_object *client);

ZEL_API t_zel_err objectlist_attr_setvalueof(t_objectlist *list, t_symbol *name, long argc, t_atom *argv);
/* One undoable step through the controller. */
ZEL_API t_zel_err objectlist_setattr(t_objectlist *list, t_symbol *name, t_object *controller, long argc,
                                     t_atom *argv);
ZEL_API t_zel_err objectlist_setinherited(t_objectlist *list, t_symbol *name, t_object *controller, long flag);
/* Gives every member an instance attribute ("instanceattr" 1) holding the
   value; the first member's new attribute. */
ZEL_API t_object *objectlist_addattr(t_objectlist *list, t_symbol *name, t_symbol *type, long flags, long argc,
                                     t_atom *argv);
ZEL_API t_zel_err objectlist_deleteattr(t_objectlist *list, t_symbol *name);
/* Removes the last position holding the object. */
ZEL_API t_zel_err objectlist_remove(t_objectlist *list, t_object *object);
ZEL_API t_zel_err objectlist_notify(t_objectlist *list, t_symbol *message, void *data);
ZEL_API void objectlist_redraw(t_objectlist *list);
ZEL_API long objectlist_allhavestyle(t_objectlist *list);
ZEL_API long objectlist_anyhasstyle(t_objectlist *list);

/* Reveals the first member in a patcher view and tinges them all. */
ZEL_API void objectlist_show(t_objectlist *list);
/* Applies the dictionary's values (only the named attribute when name is
   not null) to every member: one undoable "pasteattr" step when the first
   member's patcher has a controller. Nothing is recorded when no value
   was set. */
ZEL_API t_zel_err objectlist_apply(t_objectlist *list, t_symbol *name, t_dictionary *d);
ZEL_API long objectlist_attr_isparam(t_objectlist *list, t_symbol *name);
ZEL_API long objectlist_params_purgeable(t_objectlist *list, t_symbol *name);

ZEL_END_DECLS

#endif
