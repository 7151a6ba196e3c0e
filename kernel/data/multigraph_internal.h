// Shared pieces of the multigraph files: the classes, freeing by the free
// flags, and reading a node's port lists.
#pragma once

#include <vector>

#include "kernel/data/linklist_internal.h"
#include "zel/multigraph.h"

namespace zel::multigraph {

// Class records, made on first use; initclass registers them in "nobox".
t_class *nodeClass();
t_class *edgeClass();
t_class *graphClass();
t_class *schedulerClass();
void initclass();

// Frees a node's or edge's data as its free flags say.
void freeData(t_atom_long flags, void *data);

// Calls f(value) for every value of the list in order, holding the list's
// lock: f must not change the list.
template <typename T, typename F>
void eachValue(t_linklist *list, F &&f) {
  if (!list) return;
  zel::linklist::Guard hold(list, false);
  for (t_llelem *e = list->first; e; e = e->next)
    if (e->value) f(static_cast<T *>(e->value));
}

template <typename F>
void eachEdge(t_linklist *list, F &&f) {
  eachValue<t_multiedge>(list, f);
}

// The same over every port of one direction, ports in order.
template <typename F>
void eachPortEdge(t_linklist *const *ports, t_atom_long count, F &&f) {
  if (!ports) return;
  for (t_atom_long p = 0; p < count; ++p) eachEdge(ports[p], f);
}

// Appends the node's edges in one direction (inputs when upstream).
void appendEdges(const t_multinode *n, bool upstream, std::vector<t_multiedge *> &out);
// A copy of the node's edges in one direction.
std::vector<t_multiedge *> edgesOf(const t_multinode *n, bool upstream);

}  // namespace zel::multigraph
