/* A plug-in for the patcher-domain tests, built on exported functions only:
   the name space "zdom" with a class factory, and two classes whose objects
   ("zdnode <inlets> <outlets>" and "zdend <inlets>") keep a node each in
   their patcher's graph "zgraph", accept cords through the domain's loop
   check and follow cord changes. */
#include "zel/zel.h"
#include "zel/patcherdomain.h"

/* Shared by both classes. The two counts must match the arrays they describe, because resizing
   passes them as the old sizes and the port check in zdnode_getmultinode relies on them. */
typedef struct {
  t_object ob;
  void **inlets;
  void **outlets;
  long inletcount;
  long outletcount;
  t_atom_long inletnumber;
  t_atom_long lastinlet;
  t_multinode *node;
  t_multigraph *graph;
} t_zdnode;

static t_class *s_node, *s_end;
static t_atom_long s_made; /* objects the factory made */

#define M(f) ((method)(void (*)(void))(f))

/* The count rises before the object is made, so a call that yields NULL is counted too. */
static t_object *zdom_create(t_symbol *space, t_symbol *classname, long argc, t_atom *argv) {
  ++s_made;
  return (t_object *)object_new_typed(space, classname, argc, argv);
}

/* Builds either kind of object from its class and port counts. Counts are clamped to at least one
   inlet and no fewer than zero outlets: 0 and -2 become 1 and 0. The node is made last, from the
   clamped counts, so it agrees with the inlets and outlets. */
static t_zdnode *zdnode_make(t_class *c, long inlets, long outlets) {
  t_zdnode *x = (t_zdnode *)object_alloc(c);
  if (!x) return NULL;
  x->inletcount = inlets < 1 ? 1 : inlets;
  x->outletcount = outlets < 0 ? 0 : outlets;
  patcherdomain_makeinlets((t_object *)x, x->inletcount, &x->inlets, &x->inletnumber);
  patcherdomain_makeoutlets((t_object *)x, x->outletcount, &x->outlets, NULL);
  x->node = patcherdomain_node_new((t_object *)x, gensym("zgraph"), x->inletcount, x->outletcount, &x->graph);
  return x;
}

static void *zdnode_new(t_symbol *s, long argc, t_atom *argv) {
  (void)s;
  /* A missing argument counts as 1, so "zdnode 3" has three inlets and one outlet. */
  return zdnode_make(s_node, argc > 0 ? (long)atom_getlong(argv) : 1, argc > 1 ? (long)atom_getlong(argv + 1) : 1);
}

static void *zdend_new(t_symbol *s, long argc, t_atom *argv) {
  (void)s;
  /* The outlet count is fixed at 0 and arguments after the first are ignored: "zdend 2 5" has two
     inlets and no outlets. */
  return zdnode_make(s_end, argc > 0 ? (long)atom_getlong(argv) : 1, 0);
}

/* Takes the node out under the same graph name it was created with, then releases both port
   arrays. */
static void zdnode_free(t_zdnode *x) {
  patcherdomain_node_free((t_object *)x, gensym("zgraph"), x->node);
  patcherdomain_freeinlets(NULL, x->inlets);
  patcherdomain_freeoutlets(NULL, x->outlets);
}

/* All ports belong to one domain, so direction and port make no difference. */
static t_symbol *zdnode_getdomain(t_zdnode *x, long direction, long port) {
  (void)x;
  (void)direction;
  (void)port;
  return gensym("zgraph");
}

/* Answers the node only for the right domain and an existing port. Direction 1 means outlets, any
   other value inlets. With two inlets and one outlet, port 1 gives the node for direction 0 but
   NULL for direction 1. */
static t_multinode *zdnode_getmultinode(t_zdnode *x, t_symbol *domain, long direction, long port) {
  if (domain != gensym("zgraph") || !x->node || port < 0) return NULL;
  if (direction == 1 ? port >= x->outletcount : port >= x->inletcount) return NULL;
  return x->node;
}

static t_multigraph *zdnode_getmultigraph(t_zdnode *x, t_symbol *domain) {
  return domain == gensym("zgraph") ? x->graph : NULL;
}

/* Drops the number and keeps just the inlet it arrived at, which "lastinlet" reads back. */
static void zdnode_int(t_zdnode *x, t_atom_long n) {
  (void)n;
  x->lastinlet = proxy_getinlet((t_object *)x);
}

/* The stored counts are the old sizes these calls need, so they are overwritten only afterwards.
   The arrays go in by address, which lets the calls replace them. */
static void zdnode_resize(t_zdnode *x, long inlets, long outlets) {
  patcherdomain_inlets_resize((t_object *)x, inlets, &x->inlets, x->inletcount);
  patcherdomain_outlets_resize((t_object *)x, outlets, &x->outlets, x->outletcount, NULL);
  x->inletcount = inlets;
  x->outletcount = outlets;
}

static t_atom_long zdnode_lastinlet(t_zdnode *x) { return x->lastinlet; }
static void **zdnode_inletarray(t_zdnode *x) { return x->inlets; }
static void **zdnode_outletarray(t_zdnode *x) { return x->outlets; }
static t_multinode *zdnode_node(t_zdnode *x) { return x->node; }
/* The tally is shared by the whole plug-in, so any object gives the same answer. */
static t_atom_long zdnode_made(t_zdnode *x) {
  (void)x;
  return s_made;
}

/* Both classes get the same methods and differ in name and constructor. The cord handlers are the
   library's own functions, installed directly, while the three domain queries are answered by this
   file. */
static t_class *zdnode_class(const char *name, method constructor) {
  t_class *c = class_new(name, constructor, M(zdnode_free), sizeof(t_zdnode), NULL, atomtype_gimme, 0);
  class_addmethod(c, M(zdnode_getdomain), "patcherdomain_getdomain", atomtype_cant, 0);
  class_addmethod(c, M(zdnode_getmultinode), "patcherdomain_getmultinode", atomtype_cant, 0);
  class_addmethod(c, M(zdnode_getmultigraph), "patcherdomain_getmultigraph", atomtype_cant, 0);
  class_addmethod(c, M(patcherdomain_simple_connectionaccept), "connectionaccept", atomtype_cant, 0);
  class_addmethod(c, M(patcherdomain_simple_patchlineupdate), "patchlineupdate", atomtype_cant, 0);
  class_addmethod(c, M(zdnode_int), "int", atomtype_long, 0);
  class_addmethod(c, M(zdnode_resize), "resize", atomtype_long, atomtype_long, 0);
  class_addmethod(c, M(zdnode_lastinlet), "lastinlet", atomtype_cant, 0);
  class_addmethod(c, M(zdnode_inletarray), "inletarray", atomtype_cant, 0);
  class_addmethod(c, M(zdnode_outletarray), "outletarray", atomtype_cant, 0);
  class_addmethod(c, M(zdnode_node), "node", atomtype_cant, 0);
  class_addmethod(c, M(zdnode_made), "made", atomtype_cant, 0);
  patcherdomain_class_register(gensym("zdom"), c);
  return c;
}

/* The name space and its factory are set up before the two classes are registered into it. */
ZEL_API void ext_main(void *bundle) {
  (void)bundle;
  patcherdomain_namespace_init(gensym("zdom"), zdom_create);
  s_node = zdnode_class("zdnode", M(zdnode_new));
  s_end = zdnode_class("zdend", M(zdend_new));
}
