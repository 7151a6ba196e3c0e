// Patcher domains (zel/patcherdomain.h): exported for plug-ins that build a
// patcher kind of their own; nothing in the program calls them.

#include "zel/patcherdomain.h"

#include "zel/class.h"
#include "zel/host/symbols.h"
#include "zel/inlet.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatchline.h"
#include "zel/linklist.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/outlet.h"
#include "zel/post.h"
#include "zel/proxy.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

t_object *lookup(t_object *x, const char *key) {
  t_object *value = nullptr;
  return x && object_obex_lookup(x, gensym(key), &value) == KERR_NONE ? value : nullptr;
}

t_object *patcherOf(t_object *x) { return lookup(x, "#P"); }
t_object *boxOf(t_object *x) { return lookup(x, "#B"); }

// The registry name space of a patcher's graphs: a unique symbol kept in the
// patcher's store. The patcher's address would let a later patcher made at
// the same place find the graphs of a freed one.
t_symbol *graphSpace(t_object *patcher, bool make) {
  t_symbol *space = nullptr;
  if (object_obex_lookupsym(patcher, ps_hashpatcherdomain_space, &space) == KERR_NONE && space) return space;
  // Callers that only want to find a graph pass false: without a stored symbol no graph was
  // registered through here, and none needs making.
  if (!make) return nullptr;
  space = symbol_unique();
  // A symbol that could not be stored is not handed out, since the next call would make a
  // different one and miss graphs registered under this one.
  if (object_obex_storesym(patcher, ps_hashpatcherdomain_space, space) != KERR_NONE) return nullptr;
  return space;
}

// One entry more than asked for, left null, ends the array. entriesOf and patcherdomain_freeinlets
// stop at it and need no count.
void **newArray(long entries) {
  auto **a = static_cast<void **>(sysmem_newptrclear((t_ptr_size)(entries + 1) * (t_ptr_size)sizeof(void *)));
  return a;
}

// Counting stops at the first null, so an entry that could not be made also hides those after it.
long entriesOf(void **a) {
  long n = 0;
  while (a && a[n]) ++n;
  return n;
}

// Cords at an inlet or outlet about to go would point at nothing.
void dropCordsAt(t_object *x, void *io) {
  t_object *patcher = patcherOf(x), *box = boxOf(x);
  if (patcher && box && io) jpatcher_freelinesconnectedto(patcher, box, 0, io);
}

t_symbol *domainOf(t_object *source, long outlet) {
  return static_cast<t_symbol *>(
      object_method(source, ps_patcherdomain_getdomain, (void *)1, (void *)(t_ptr_int)outlet));
}

// Direction 1 asks for the node behind an outlet and 0 for the one behind an inlet; the port is
// the outlet's or inlet's number.
t_multinode *nodeOf(t_object *x, t_symbol *domain, long direction, long port) {
  return static_cast<t_multinode *>(
      object_method(x, ps_patcherdomain_getmultinode, domain, (void *)(t_ptr_int)direction, (void *)(t_ptr_int)port));
}

// The outlet number comes from the caller and is checked against the node's own count before it
// indexes the outputs. Fewer than two edges have no order to restore.
void sortOutlet(t_multinode *node, long outlet) {
  if (!node || outlet < 0 || outlet >= node->outputcount || !node->outputs) return;
  t_linklist *edges = node->outputs[outlet];
  if (edges && linklist_getsize(edges) > 1) linklist_sort(edges, patcherdomain_patchline_cmpfn);
}

}  // namespace

extern "C" {

void *patcherdomain_namespace_init(t_symbol *space, t_patcherdomain_create create) {
  if (!space) return nullptr;
  if (create && !object_findregistered(ps_jpatcher_classfactory, space)) {
    if (void *factory = object_new(ps_nobox, ps_jpatcher_classfactory, space, (void *)create))
      object_register(ps_jpatcher_classfactory, space, factory);
  }
  if (t_class *newobj = class_findbyname(space, ps_newobj)) return newobj;
  class_copy(ps_box, ps_newobj, space, ps_newobj);
  return (void *)(t_ptr_int)class_copy(ps_box, ps_comment, space, ps_comment);
}

long patcherdomain_class_register(t_symbol *space, t_class *c) {
  if (!space || !c) return 0;
  // A box class in another name space would be taken for one of "box".
  c->flags &= ~(t_atom_ulong)CLASS_FLAG_BOX;
  class_register(space, c);
  // The flag is off only while the class is being registered; afterwards it is set, whether or not
  // the class had it before.
  c->flags |= CLASS_FLAG_BOX;
  return 0;
}

long patcherdomain_makeinlets(t_object *x, long count, void ***inlets, t_atom_long *stuff) {
  if (!inlets) return 0;
  *inlets = nullptr;
  // The return value is 0 in every case, so a null array is how the caller learns that there are
  // no proxies, be it for a count below 2 or for lack of memory.
  if (count < 2) return 0;
  void **a = newArray(count - 1);
  if (!a) return 0;
  for (long number = count - 1, i = 0; number >= 1; --number, ++i) a[i] = proxy_new(x, number, stuff);
  *inlets = a;
  return 0;
}

long patcherdomain_makeoutlets(t_object *x, long count, void ***outlets, const char *type) {
  if (!outlets) return 0;
  *outlets = nullptr;
  if (count < 1) return 0;
  void **a = newArray(count);
  if (!a) return 0;
  // Outlets are made from the last index down but stored by index, so a[0] is the one made last.
  for (long i = count - 1; i >= 0; --i) a[i] = outlet_new(x, type);
  *outlets = a;
  return 0;
}

long patcherdomain_inlets_resize(t_object *x, long newcount, void ***inlets, long oldcount) {
  if (!x || !inlets) return 0;
  // The first inlet is the object's own and needs no proxy.
  if (!object_class(x)->no_inlet) {
    // Inlet counts become proxy counts. Growing from 2 to 4 inlets makes them 1 and 3: the old
    // proxy is kept, and proxies are appended for inlets 2 and 3.
    newcount = newcount > 0 ? newcount - 1 : 0;
    oldcount = oldcount > 0 ? oldcount - 1 : 0;
  }
  void **old = *inlets;
  // The array may hold fewer than the caller says (a proxy that failed).
  if (oldcount > entriesOf(old)) oldcount = entriesOf(old);
  // The new array is made before anything is deleted, so a failed allocation leaves the object and
  // the caller's array as they were.
  void **a = newArray(newcount);
  if (!a) return 0;
  for (long p = 0; p < newcount && p < oldcount; ++p) a[p] = old[p];
  for (long p = oldcount; p < newcount; ++p) a[p] = proxy_append(x, p + 1, nullptr);
  for (long p = newcount; p < oldcount; ++p) {
    // The cords must go first, while the proxy can still name its inlet.
    dropCordsAt(x, proxy_getinletptr(old[p]));
    proxy_delete(old[p]);
  }
  if (old) sysmem_freeptr(old);
  *inlets = a;
  return 0;
}

long patcherdomain_outlets_resize(t_object *x, long newcount, void ***outlets, long oldcount, const char *type) {
  if (!x || !outlets) return 0;
  void **old = *outlets;
  if (oldcount > entriesOf(old)) oldcount = entriesOf(old);
  auto drop = [x](long from, long to) {
    // Outlets are found by position in the object, so deletion runs from the highest down; going
    // upwards would shift the positions still to be visited.
    for (long i = to - 1; i >= from; --i) {
      void *o = outlet_nth(x, i);
      if (!o) continue;
      dropCordsAt(x, o);
      outlet_delete(o);
    }
  };
  if (newcount < 1) {
    drop(0, oldcount);
    if (old) sysmem_freeptr(old);
    *outlets = nullptr;
    return 0;
  }
  void **a = newArray(newcount);
  if (!a) return 0;
  for (long i = 0; i < newcount && i < oldcount; ++i) a[i] = old[i];
  for (long i = oldcount; i < newcount; ++i) a[i] = outlet_append(x, nullptr, type ? gensym(type) : nullptr);
  drop(newcount, oldcount);
  if (old) sysmem_freeptr(old);
  *outlets = a;
  return 0;
}

long patcherdomain_freeinlets(void *, void **inlets) {
  for (long i = 0; inlets && inlets[i]; ++i) proxy_delete(inlets[i]);
  if (inlets) sysmem_freeptr(inlets);
  return 0;
}

// Only the array is freed, not the outlets it lists, whereas patcherdomain_freeinlets also deletes
// each proxy.
long patcherdomain_freeoutlets(void *, void **outlets) {
  if (outlets) sysmem_freeptr(outlets);
  return 0;
}

// Objects of one patcher that give the same graph name share one graph, made and registered at the
// first request. The node is added to it by reference, and a node the graph refuses is freed
// again. On failure both the result and *graph are null.
t_multinode *patcherdomain_node_new(t_object *x, t_symbol *graphname, long inputs, long outputs,
                                    t_multigraph **graph) {
  if (graph) *graph = nullptr;
  t_object *patcher = patcherOf(x);
  t_symbol *space = patcher && graphname ? graphSpace(patcher, true) : nullptr;
  if (!space) return nullptr;
  auto *g = static_cast<t_multigraph *>(object_findregistered(space, graphname));
  if (!g) {
    g = multigraph_new(patcher, 1);
    if (!g) return nullptr;
    object_register(space, graphname, g);
  }
  t_multinode *node = multinode_new(inputs, outputs, x, ownflag_reference);
  if (!node) return nullptr;
  if (multigraph_add(g, node) < 0) {
    freeobject(&node->ob);
    return nullptr;
  }
  if (graph) *graph = g;
  return node;
}

long patcherdomain_node_free(t_object *x, t_symbol *graphname, t_multinode *node) {
  t_object *patcher = patcherOf(x);
  t_symbol *space = patcher && graphname ? graphSpace(patcher, false) : nullptr;
  auto *g = space ? static_cast<t_multigraph *>(object_findregistered(space, graphname)) : nullptr;
  // The node leaves the graph before it is freed, so the graph never lists a dead node. A result
  // of 0 is taken to mean that no nodes remain, and the graph is then unregistered and freed too.
  if (g && node && multigraph_remove(g, node) == 0) {
    object_unregister(g);
    freeobject(&g->ob);
  }
  if (node) freeobject(&node->ob);
  return 0;
}

// The edge's data is the cord given to multigraph_connect. The result is 1 when the first cord
// ends further right or, at equal x, lower down: ends (40, 90) and (40, 20) give 1, the reverse
// gives 0.
long patcherdomain_patchline_cmpfn(void *a, void *b) {
  auto *ea = static_cast<t_multiedge *>(a), *eb = static_cast<t_multiedge *>(b);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (ea) jpatchline_get_endpoint(static_cast<t_object *>(ea->data), &x1, &y1);
  if (eb) jpatchline_get_endpoint(static_cast<t_object *>(eb->data), &x2, &y2);
  return (x1 > x2 || (x1 == x2 && y1 > y2)) ? 1 : 0;
}

// Both ends must have a node in the domain of the source's outlet, and the cord may not close a
// loop. With A feeding B and B feeding C, a cord from C to A is refused because C is already a
// descendant of A.
long patcherdomain_simple_connectionaccept(t_object *source, t_object *destination, long outlet, long inlet) {
  if (!source || !destination) return 0;
  t_symbol *domain = domainOf(source, outlet);
  t_multinode *from = nodeOf(source, domain, 1, outlet);
  if (!from) return 0;
  t_multinode *to = nodeOf(destination, domain, 0, inlet);
  return to && !multinode_hasdescendant(to, from) ? 1 : 0;
}

long patcherdomain_simple_patchlineupdate(t_object *x, t_object *cord, long type, t_object *source, long outlet,
                                          t_object *destination, long inlet) {
  // Only the call made on the source object acts, so a cord reported to both of its ends changes
  // the graph once.
  if (!x || x != source || !destination) return 0;
  t_symbol *domain = domainOf(source, outlet);
  auto *graph = static_cast<t_multigraph *>(object_method(source, ps_patcherdomain_getmultigraph, domain));
  t_multinode *from = nodeOf(source, domain, 1, outlet);
  t_multinode *to = nodeOf(destination, domain, 0, inlet);
  switch (type) {
    case 0:
      if (graph && from && to) multigraph_disconnect(graph, from, outlet, to, inlet);
      return 0;
    case 1: {
      if (!graph || !from || !to) return 0;
      if (inlet == 0 && to->inputcount < 1) return -1;
      // The graph refers to the cord without owning it. An error here, as for a loop, is posted
      // and returned, and the sorting is skipped.
      long err = multigraph_connect(graph, from, outlet, to, inlet, cord, ownflag_reference);
      if (err) {
        object_error(x, "infinite loop connecting outlet %ld to (%s) inlet %ld", outlet,
                     object_classname(destination)->s_name, inlet);
        return err;
      }
      sortOutlet(from, outlet);
      return 0;
    }
    case 2:
      // The connection stays as it is; only the order of the outlet's edges is worked out anew
      // from the cords' present end points.
      if (graph && from && to) sortOutlet(from, outlet);
      return 0;
    default:
      return 0;
  }
}

}  // extern "C"
