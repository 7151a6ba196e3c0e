// Nodes and edges of the multigraph. A node holds one edge list per port;
// an edge sits in its source's output list and its destination's input
// list. Invariant kept by every call here: an edge is in both lists or in
// neither, and no list holds an edge to a freed node.

#include <new>

#include "kernel/core/object_method_internal.h"
#include "kernel/data/multigraph_internal.h"
#include "zel/object.h"
#include "zel/sysmem.h"

namespace zel::multigraph {
namespace {

using zel::asMethod;

// Guards every port index used in this file. Ports are null when the count is 0, and a negative
// port is refused, so with count 2 only 0 and 1 pass.
bool validPort(t_linklist *const *ports, t_atom_long count, long port) {
  return ports && port >= 0 && port < count && ports[port];
}

// Relies on count still being the block's length, so multinode_free calls it before zeroing the
// counts.
void freePorts(t_linklist **ports, t_atom_long count) {
  if (!ports) return;
  for (t_atom_long i = 0; i < count; ++i)
    if (ports[i]) linklist_chuck(ports[i]);
  sysmem_freeptr(ports);
}

// A zeroed block of count lists: `keep` survivors from old, new empty lists
// after them. Null (old untouched) when memory runs out; also for count 0.
t_linklist **resizedPorts(t_linklist **old, t_atom_long oldcount, t_atom_long count) {
  if (count <= 0) return nullptr;
  auto **ports = static_cast<t_linklist **>(sysmem_newptrclear(count * sizeof(t_linklist *)));
  if (!ports) return nullptr;
  // Growing from 2 to 4 keeps 2 and makes lists for slots 2 and 3; shrinking from 4 to 2 keeps 2
  // and makes none.
  t_atom_long keep = oldcount < count ? oldcount : count;
  // The list pointers themselves carry over, so surviving ports keep their edges and the port
  // numbers stored in those edges still fit.
  for (t_atom_long i = 0; i < keep; ++i) ports[i] = old ? old[i] : nullptr;
  for (t_atom_long i = keep; i < count; ++i) {
    ports[i] = linklist_new();
    if (!ports[i]) {
      // Undoes only the lists made here. Slots below keep still belong to the old block, which the
      // caller goes on using.
      for (t_atom_long j = keep; j < i; ++j) linklist_chuck(ports[j]);
      sysmem_freeptr(ports);
      return nullptr;
    }
  }
  return ports;
}

// Moves one direction to a new count; false (nothing changed) on failure.
bool resizeDirection(t_linklist **&ports, t_atom_long &count, long wanted) {
  t_atom_long n = wanted < 1 ? 0 : wanted;
  // A new node asked for 0 ports ends here too, with a null block.
  if (n == count) return true;
  t_linklist **fresh = resizedPorts(ports, count, n);
  // Null means failure only when ports were wanted; for n of 0 it is the proper result.
  if (n > 0 && !fresh) return false;
  // Runs only when shrinking, and only after the new block exists, so a failed allocation has cost
  // nothing.
  for (t_atom_long i = n; i < count; ++i)
    if (ports && ports[i]) linklist_chuck(ports[i]);
  // Frees the block alone: the surviving lists now hang from fresh.
  if (ports) sysmem_freeptr(ports);
  ports = fresh;
  count = n;
  return true;
}

// Parallel edges between the same two ports are allowed, so several may match; the first in list
// order wins. The walk cannot stop early, hence the test of found.
t_multiedge *firstMatch(t_linklist *list, t_multinode *source, long outlet, t_multinode *destination,
                        long inlet) {
  t_multiedge *found = nullptr;
  eachEdge(list, [&](t_multiedge *e) {
    if (!found && e->source == source && e->outlet == outlet && e->destination == destination &&
        e->inlet == inlet)
      found = e;
  });
  return found;
}

// Takes every edge still attached to a dying node out of its other end.
void detachEdges(t_multinode *x) {
  // Works on copies because multiedge_disconnect changes lists, which must not happen while
  // eachValue walks them. Passing x as the exception leaves its own lists alone: for an edge from
  // A to x, only A's output list is changed.
  for (bool upstream : {true, false})
    for (t_multiedge *e : edgesOf(x, upstream)) multiedge_disconnect(e, x);
}

}  // namespace

void freeData(t_atom_long flags, void *data) {
  // These two flags win over ownflag_memory. With no flag set the data is freed as an object, so
  // plain memory needs ownflag_memory.
  if (!data || (flags & (ownflag_reference | ownflag_data))) return;
  if (flags & ownflag_memory)
    sysmem_freeptr(data);
  else
    freeobject(static_cast<t_object *>(data));
}

// Adds to out without clearing it; the walk's frames share one buffer and depend on that. Growing
// out may throw std::bad_alloc.
void appendEdges(const t_multinode *n, bool upstream, std::vector<t_multiedge *> &out) {
  auto add = [&](t_multiedge *e) { out.push_back(e); };
  if (upstream)
    eachPortEdge(n->inputs, n->inputcount, add);
  else
    eachPortEdge(n->outputs, n->outputcount, add);
}

std::vector<t_multiedge *> edgesOf(const t_multinode *n, bool upstream) {
  std::vector<t_multiedge *> edges;
  appendEdges(n, upstream, edges);
  return edges;
}

// The static makes the class once, even when threads race to be first. Naming multinode_free here
// is what lets freeobject clean up a node.
t_class *nodeClass() {
  static t_class *const c = class_new("multinode", asMethod(multinode_new), asMethod(multinode_free),
                                      sizeof(t_multinode), nullptr, atomtype_cant, 0);
  return c;
}

t_class *edgeClass() {
  static t_class *const c = class_new("multiedge", asMethod(multiedge_new), asMethod(multiedge_free),
                                      sizeof(t_multiedge), nullptr, atomtype_cant, 0);
  return c;
}

}  // namespace zel::multigraph

using namespace zel::multigraph;

extern "C" {

t_multinode *multinode_new(long inputcount, long outputcount, void *data, long flags) {
  auto *x = static_cast<t_multinode *>(object_alloc(nodeClass()));
  if (!x) return nullptr;
  x->flags = flags;
  // Both calls read the ports and counts before anything here sets them, so they need object_alloc
  // to return zeroed memory.
  if (!resizeDirection(x->inputs, x->inputcount, inputcount) ||
      !resizeDirection(x->outputs, x->outputcount, outputcount)) {
    x->data = nullptr;  // the caller keeps its data when the node cannot be made
    // Ends in multinode_free, which releases the input lists if only the outputs failed.
    freeobject(&x->ob);
    return nullptr;
  }
  x->data = data;
  return x;
}

void multinode_free(t_multinode *x) {
  if (!x) return;
  try {
    // Must come before freePorts, since the node's own lists are what tell which neighbours to
    // visit.
    detachEdges(x);
  } catch (const std::bad_alloc &) {
    // Without memory for the edge copy the neighbours keep their edges.
  }
  freePorts(x->inputs, x->inputcount);
  freePorts(x->outputs, x->outputcount);
  x->inputs = x->outputs = nullptr;
  x->inputcount = x->outputcount = 0;
  freeData(x->flags, x->data);
  x->data = nullptr;
}

long multinode_resizeio(t_multinode *x, long inputcount, long outputcount) {
  if (!x) return -1;
  // Each direction stands alone: one that runs out of memory keeps its old ports while the other
  // may still change.
  resizeDirection(x->inputs, x->inputcount, inputcount);
  resizeDirection(x->outputs, x->outputcount, outputcount);
  return -1;
}

// Puts the edge in both lists but leaves the incoming and outgoing counts to multinode_connect.
t_multiedge *multiedge_new(t_multinode *source, long outlet, t_multinode *destination, long inlet,
                           void *data, long flags) {
  if (!source || !destination || !validPort(source->outputs, source->outputcount, outlet) ||
      !validPort(destination->inputs, destination->inputcount, inlet))
    return nullptr;
  auto *e = static_cast<t_multiedge *>(object_alloc(edgeClass()));
  if (!e) return nullptr;
  e->source = source;
  e->outlet = outlet;
  e->destination = destination;
  e->inlet = inlet;
  t_linklist *out = source->outputs[outlet];
  t_linklist *in = destination->inputs[inlet];
  if (linklist_append(out, e) < 0) {
    freeobject(&e->ob);
    return nullptr;
  }
  if (linklist_append(in, e) < 0) {
    // The edge leaves the output list before it is freed, so that no list is left pointing at
    // freed memory.
    linklist_chuckobject(out, e);
    freeobject(&e->ob);
    return nullptr;
  }
  // Set only after both appends succeed: until then data is null, so freeing the edge on failure
  // leaves the caller's data alone.
  e->flags = flags;
  e->data = data;
  return e;
}

t_multiedge *multinode_connect(t_multinode *source, long outlet, t_multinode *destination, long inlet,
                               void *data, long flags) {
  t_multiedge *e = multiedge_new(source, outlet, destination, inlet, data, flags);
  if (!e) return nullptr;
  // Counted only once the edge is in both lists. The scheduler compares completed with incoming,
  // so a node fed by two edges waits for two releases.
  ++source->outgoing;
  ++destination->incoming;
  return e;
}

// Takes the edge out of both lists and returns it without freeing it, so its data stays usable by
// the caller.
t_multiedge *multinode_disconnect(t_multinode *source, long outlet, t_multinode *destination,
                                  long inlet) {
  if (!source || !destination || !validPort(source->outputs, source->outputcount, outlet))
    return nullptr;
  t_multiedge *e = firstMatch(source->outputs[outlet], source, outlet, destination, inlet);
  if (!e) return nullptr;
  --source->outgoing;
  --destination->incoming;
  linklist_chuckobject(source->outputs[outlet], e);
  // Checked again because a resize may have removed this port since the edge was made.
  if (validPort(destination->inputs, destination->inputcount, inlet))
    linklist_chuckobject(destination->inputs[inlet], e);
  return e;
}

// Unlinks the edge at both ends except at the node given, and does not free it. A null except
// unlinks both.
long multiedge_disconnect(t_multiedge *x, t_multinode *except) {
  if (!x) return -1;
  t_multinode *s = x->source;
  t_multinode *d = x->destination;
  if (s && s != except && validPort(s->outputs, s->outputcount, x->outlet))
    linklist_chuckobject(s->outputs[x->outlet], x);
  if (d && d != except && validPort(d->inputs, d->inputcount, x->inlet))
    linklist_chuckobject(d->inputs[x->inlet], x);
  return 0;
}

// Does not touch the port lists, so the edge must have been taken out of them first.
void multiedge_free(t_multiedge *x) {
  if (!x) return;
  freeData(x->flags, x->data);
  x->data = nullptr;
}

}  // extern "C"
