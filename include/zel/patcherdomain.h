/* Patcher domains: what a plug-in needs to build a patcher kind of its own.
   A name space of classes that holds the object box and the comment, a class
   factory for it, objects whose inlets and outlets change in number while
   they live, and a dependency graph per patcher mirroring the cords between
   such objects, refusing cords that would close a loop.
   An object taking part answers "patcherdomain_getdomain" (1, outlet: the
   outlet's domain symbol), "patcherdomain_getmultinode" (domain, direction
   1 output / 0 input, port: its node or null) and
   "patcherdomain_getmultigraph" (domain: the graph or null).
   Main thread only. */
#ifndef ZEL_PATCHERDOMAIN_H
#define ZEL_PATCHERDOMAIN_H

#include "zel/multigraph.h"
#include "zel/class.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The creation function a domain's class factory calls for each new object
   of its name space (null: objects are made by name in the name space). */
typedef t_object *(*t_patcherdomain_create)(t_symbol *space, t_symbol *classname, long argc, t_atom *argv);

/* Prepares the class name space: registers its class factory when creation
   data is given and none is registered yet, then copies "newobj" and
   "comment" of "box" into it. Answers the name space's "newobj" class when
   it had one already, else the error code of copying "comment" (0). */
ZEL_API void *patcherdomain_namespace_init(t_symbol *space, t_patcherdomain_create create);
/* Registers a class in the name space with its box flag out of the way. 0. */
ZEL_API long patcherdomain_class_register(t_symbol *space, t_class *c);

/* A null-terminated array of proxies for inlets count-1 down to 1 (null for
   a count below 2); stuff is each proxy's inlet-number location. 0. */
ZEL_API long patcherdomain_makeinlets(t_object *x, long count, void ***inlets, t_atom_long *stuff);
/* A null-terminated array of count outlets of the type (null: untyped),
   first outlet first (null for a count below 1). 0. */
ZEL_API long patcherdomain_makeoutlets(t_object *x, long count, void ***outlets, const char *type);
/* Grows or shrinks the proxies; cords at a removed inlet are removed from
   the object's patcher first. The array is replaced. 0. */
ZEL_API long patcherdomain_inlets_resize(t_object *x, long newcount, void ***inlets, long oldcount);
/* Grows or shrinks the outlets (removed from the last down, their cords
   first). The array is replaced. 0. */
ZEL_API long patcherdomain_outlets_resize(t_object *x, long newcount, void ***outlets, long oldcount,
                                          const char *type);
/* Frees every proxy of the array and the array. 0. */
ZEL_API long patcherdomain_freeinlets(void *ignored, void **inlets);
/* Frees the array only: the outlets go with their object. 0. */
ZEL_API long patcherdomain_freeoutlets(void *ignored, void **outlets);

/* The object's node in its patcher's graph of that name (made with the
   first node); the graph through *graph. Null (and *graph null) when the
   object has no patcher or memory runs out. */
ZEL_API t_multinode *patcherdomain_node_new(t_object *x, t_symbol *graphname, long inputs, long outputs,
                                            t_multigraph **graph);
/* Takes the node out of the graph and frees it; the graph goes with its
   last node. 0. */
ZEL_API long patcherdomain_node_free(t_object *x, t_symbol *graphname, t_multinode *node);

/* For linklist_sort over edges: 1 when a's cord ends right of b's (or at the
   same x, lower). */
ZEL_API long patcherdomain_patchline_cmpfn(void *a, void *b);
/* 1 when the cord may be made: the source has a node for the outlet, the
   destination one for the inlet, and the destination does not reach the
   source (no loop). A class's "connectionaccept". */
ZEL_API long patcherdomain_simple_connectionaccept(t_object *source, t_object *destination, long outlet,
                                                   long inlet);
/* Keeps the graph in step with a cord change (0 removed, 1 made, 2 order
   changed); acts only for the source end. A class's "patchlineupdate".
   0, -1, or the graph's error for a cord that would close a loop. */
ZEL_API long patcherdomain_simple_patchlineupdate(t_object *x, t_object *cord, long type, t_object *source,
                                                  long outlet, t_object *destination, long inlet);

ZEL_END_DECLS

#endif
