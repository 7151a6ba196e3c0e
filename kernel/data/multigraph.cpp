// Graphs of the multigraph: the node and edge lists they own, and the
// source and sink lists kept up to date on every edge change, so that a
// scheduler pass starts without scanning the graph. Clients attached to a
// graph hear "add", "remove", "connect" and "disconnect".

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/data/multigraph_internal.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/object_register.h"
#include "zel/symbol.h"

namespace zel::multigraph {
namespace {

using zel::asMethod;

void notify(t_multigraph *x, const char *message, void *data) {
  object_notify(x, gensym(message), data);
}

// Takes null because multigraph_free also runs on a graph whose lists were only partly made.
void freeList(t_linklist *list) {
  if (list) freeobject(reinterpret_cast<t_object *>(list));
}

// Takes out every edge of one port list through the graph; an edge the
// graph cannot find (made outside it) is only unlinked, so the loop ends.
void disconnectPort(t_multigraph *x, t_linklist *port) {
  // The size and first edge are read afresh on each pass, since a disconnect shortens the list and
  // frees the edge; a counting index would skip entries.
  while (linklist_getsize(port) > 0) {
    auto *e = static_cast<t_multiedge *>(linklist_getindex(port, 0));
    if (!e) break;
    if (multigraph_disconnect(x, e->source, e->outlet, e->destination, e->inlet) != 0)
      multiedge_disconnect(e, nullptr);
  }
}

// Either port array may be null, which the loop conditions treat as having no ports. The node
// itself keeps its place in the graph.
void disconnectAll(t_multigraph *x, t_multinode *node) {
  for (t_atom_long p = 0; node->outputs && p < node->outputcount; ++p)
    disconnectPort(x, node->outputs[p]);
  for (t_atom_long p = 0; node->inputs && p < node->inputcount; ++p)
    disconnectPort(x, node->inputs[p]);
}

// Source and sink upkeep for the ends of a changed edge.
void updateEnds(t_multigraph *x, t_multinode *source, const t_multinode &sourceBefore,
                t_multinode *destination, const t_multinode &destinationBefore) {
  // With an edge from a node to itself both ends are one node, so a second update would repeat the
  // same change, for example appending it to the sources twice when its last edge goes.
  multigraph_updatefast(x, source, &sourceBefore);
  if (destination != source) multigraph_updatefast(x, destination, &destinationBefore);
}

}  // namespace

t_class *graphClass() {
  static t_class *const c = class_new("graph", asMethod(multigraph_new), asMethod(multigraph_free),
                                      sizeof(t_multigraph), nullptr, atomtype_cant, 0);
  return c;
}

void initclass() {
  // Calling the four accessors here makes each class if nothing has used it yet; one that could
  // not be made is null and is not registered.
  for (t_class *c : {nodeClass(), edgeClass(), schedulerClass(), graphClass()})
    if (c) class_register(ps_nobox, c);
}

}  // namespace zel::multigraph

using namespace zel::multigraph;

extern "C" {

t_multigraph *multigraph_new(void *owner, long flags) {
  auto *x = static_cast<t_multigraph *>(object_alloc(graphClass()));
  if (!x) return nullptr;
  x->owner = owner;
  x->flags = flags;
  x->nodes = linklist_new();
  x->edges = linklist_new();
  x->sources = linklist_new();
  x->sinks = linklist_new();
  // The graph is usable only with all four lists. freeobject runs multigraph_free, which skips
  // those that are null.
  if (!x->nodes || !x->edges || !x->sources || !x->sinks) {
    freeobject(&x->ob);
    return nullptr;
  }
  return x;
}

void multigraph_free(t_multigraph *x) {
  if (!x) return;
  // Sources and sinks hold nodes that are also in the node list, so these two lists are chucked,
  // which leaves their items alone; freeing them like the node list would free the same nodes
  // twice.
  if (x->sources) linklist_chuck(x->sources);
  if (x->sinks) linklist_chuck(x->sinks);
  freeList(x->nodes);
  freeList(x->edges);
  x->sources = x->sinks = x->nodes = x->edges = nullptr;
}

long multigraph_add(t_multigraph *x, t_multinode *node) {
  if (!x || !node) return -1;
  if (linklist_append(x->nodes, node) < 0) return -1;
  // A node with no edges goes on both lists; one already wired up goes only where its count is
  // zero.
  if (node->incoming == 0) linklist_append(x->sources, node);
  if (node->outgoing == 0) linklist_append(x->sinks, node);
  notify(x, "add", node);
  return (long)linklist_getsize(x->nodes);
}

long multigraph_remove(t_multigraph *x, t_multinode *node) {
  if (!x || !node) return -1;
  // The edges go first: losing its last incoming or outgoing edge puts the node on the sources or
  // sinks, and the chucks below then take it off again. The node is not freed, so clients can
  // still read it in the notification and the caller keeps it.
  disconnectAll(x, node);
  linklist_chuckobject(x->nodes, node);
  linklist_chuckobject(x->sources, node);
  linklist_chuckobject(x->sinks, node);
  notify(x, "remove", node);
  return (long)linklist_getsize(x->nodes);
}

long multigraph_disconnectnode(t_multigraph *x, t_multinode *node) {
  if (!x || !node) return -1;
  disconnectAll(x, node);
  return 0;
}

// An edge closes a cycle when its source can already be reached from its destination. With A to B
// and B to C in place, connecting C to A finds C below A and returns -1.
long multigraph_connect(t_multigraph *x, t_multinode *source, long outlet, t_multinode *destination,
                        long inlet, void *data, long flags) {
  if (!x || !source || !destination) return -1;
  // A node joined to itself is the shortest cycle; walks would never end.
  if (source == destination || multinode_hasdescendant(destination, source)) return -1;
  return multigraph_connect_relaxed(x, source, outlet, destination, inlet, data, flags);
}

long multigraph_connect_relaxed(t_multigraph *x, t_multinode *source, long outlet,
                                t_multinode *destination, long inlet, void *data, long flags) {
  if (!x || !source || !destination) return -1;
  // Copied before the edge is made, because updateEnds needs the old edge counts to see which ones
  // left or reached zero.
  const t_multinode sourceBefore = *source;
  const t_multinode destinationBefore = *destination;
  t_multiedge *e = multinode_connect(source, outlet, destination, inlet, data, flags);
  if (!e) return -1;
  // Sources and sinks have not been touched yet, so undoing the node connection and freeing the
  // edge is the whole rollback.
  if (linklist_append(x->edges, e) < 0) {
    multinode_disconnect(source, outlet, destination, inlet);
    e->data = nullptr;  // still the caller's
    freeobject(&e->ob);
    return -1;
  }
  updateEnds(x, source, sourceBefore, destination, destinationBefore);
  notify(x, "connect", e);
  return 0;
}

long multigraph_disconnect(t_multigraph *x, t_multinode *source, long outlet,
                           t_multinode *destination, long inlet) {
  if (!x || !source || !destination) return -1;
  const t_multinode sourceBefore = *source;
  const t_multinode destinationBefore = *destination;
  t_multiedge *e = multinode_disconnect(source, outlet, destination, inlet);
  if (!e) return -1;
  // Clients are told while the edge is still allocated and in the edge list; sources and sinks
  // still show the state before the change. The edge must leave the list before it is freed, or
  // the list would hold a dead pointer.
  notify(x, "disconnect", e);
  linklist_chuckobject(x->edges, e);
  freeobject(&e->ob);
  updateEnds(x, source, sourceBefore, destination, destinationBefore);
  return 0;
}

long multigraph_updatefast(t_multigraph *x, t_multinode *node, const t_multinode *before) {
  if (!x || !node || !before) return -1;
  // Only a count crossing zero changes a list: incoming going 0 to 1 takes the node off the
  // sources, 1 to 0 puts it back, and 1 to 2 does nothing. That keeps a node from being listed
  // twice.
  if (before->incoming != 0 && node->incoming == 0)
    linklist_append(x->sources, node);
  else if (before->incoming == 0 && node->incoming != 0)
    linklist_chuckobject(x->sources, node);
  if (before->outgoing != 0 && node->outgoing == 0)
    linklist_append(x->sinks, node);
  else if (before->outgoing == 0 && node->outgoing != 0)
    linklist_chuckobject(x->sinks, node);
  // A node without edges is in both lists and so counts twice in this sum.
  return (long)(linklist_getsize(x->sources) + linklist_getsize(x->sinks));
}

}  // extern "C"
