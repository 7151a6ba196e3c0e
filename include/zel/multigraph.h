/* The dependency multigraph: nodes with numbered input and output ports,
   edges joining an output port to an input port (several may join the same
   pair), graphs that keep their source and sink nodes up to date, walks,
   dependency chains, and a scheduler with a parallel iterator that hands the
   nodes of a graph to worker threads in dependency order.
   Graph, node and edge calls take no lock: use them from one thread at a
   time, and never while a scheduler pass over the graph runs. Free flags
   are those of linklist.h (ownflag_*). */
#ifndef ZEL_MULTIGRAPH_H
#define ZEL_MULTIGRAPH_H

#include "zel/linklist.h"
#include "zel/sysparallel.h"

ZEL_BEGIN_DECLS

/* A node (class "multinode"). Plug-ins read these fields; their order is
   frozen. */
typedef struct _multinode {
  t_object ob;
  t_atom_long flags;          /* how data is freed with the node */
  void *data;                 /* the user's pointer */
  t_atom_long inputcount;
  t_linklist **inputs;        /* one list of edges per input port */
  t_atom_long incoming;       /* edges into the node */
  t_atom_long outputcount;
  t_linklist **outputs;       /* one list of edges per output port */
  t_atom_long outgoing;       /* edges out of the node */
  int32_t completed;          /* changed atomically by the scheduler */
} t_multinode;

/* An edge (class "multiedge"). */
typedef struct _multiedge {
  t_object ob;
  t_atom_long flags;
  void *data;
  t_multinode *source;
  t_atom_long outlet;
  t_multinode *destination;
  t_atom_long inlet;
} t_multiedge;

/* A graph (class "graph"); it owns its nodes and edges. */
typedef struct _multigraph {
  t_object ob;
  t_atom_long flags; /* stored, not used */
  void *owner;       /* stored, not used */
  t_linklist *nodes;
  t_linklist *edges;
  t_linklist *sources; /* nodes without incoming edges */
  t_linklist *sinks;   /* nodes without outgoing edges */
} t_multigraph;

typedef struct _multigraph_scheduler t_multigraph_scheduler;
typedef struct _multigraph_parallel_iterator t_multigraph_parallel_iterator;

/* Walk switches of multinode_iterfun. */
enum {
  MULTINODE_ITER_UPSTREAM = 0x01,  /* follow inputs instead of outputs */
  MULTINODE_ITER_EDGES = 0x02,     /* hand fn the edge, not a node */
  MULTINODE_ITER_DATA = 0x04,      /* hand fn the node's data */
  MULTINODE_ITER_ONCE = 0x08,      /* hand each thing once; skip it after */
  MULTINODE_ITER_BREAK = 0x10,     /* a non-zero fn result ends this node's edges */
  MULTINODE_ITER_SHALLOW = 0x20,   /* only the start node's own edges */
  MULTINODE_ITER_SELF = 0x40       /* first hand fn the start node */
};

/* ---- nodes and edges ---- */

/* A count below 1 gives no ports of that kind. Null when memory runs out. */
ZEL_API t_multinode *multinode_new(long inputcount, long outputcount, void *data, long flags);
/* Class destructor (reached through freeobject): edges still attached are
   taken out of the lists of the node at their other end, not freed. */
ZEL_API void multinode_free(t_multinode *x);
/* Resizes the port blocks, keeping the surviving ports; edges of removed
   ports are not detached (disconnect them first). Answers -1 in every case. */
ZEL_API long multinode_resizeio(t_multinode *x, long inputcount, long outputcount);
/* An edge in both nodes' port lists, edge counts unchanged; null for a null
   node, a port out of range or a missing list. */
ZEL_API t_multiedge *multiedge_new(t_multinode *source, long outlet, t_multinode *destination,
                                   long inlet, void *data, long flags);
/* As multiedge_new, also counting the edge in both nodes. */
ZEL_API t_multiedge *multinode_connect(t_multinode *source, long outlet, t_multinode *destination,
                                       long inlet, void *data, long flags);
/* Takes the first matching edge out of both nodes and gives it to the
   caller (not freed); null when none. */
ZEL_API t_multiedge *multinode_disconnect(t_multinode *source, long outlet,
                                          t_multinode *destination, long inlet);
/* Takes the edge out of its nodes' lists, leaving alone the end equal to
   except; counts unchanged. 0, -1 for a null edge. */
ZEL_API long multiedge_disconnect(t_multiedge *x, t_multinode *except);
/* Class destructor: frees data by the edge flags. */
ZEL_API void multiedge_free(t_multiedge *x);
/* 1 when other can be reached from node along outputs (node itself only
   through a path back to it). */
ZEL_API long multinode_hasdescendant(t_multinode *node, t_multinode *other);
/* Calls fn(thing, arg) along the edges by the MULTINODE_ITER_* switches.
   Without MULTINODE_ITER_ONCE the graph must have no cycle. 0. */
ZEL_API long multinode_iterfun(t_multinode *node, long flags, method fn, void *arg);
/* A new list (not owning its nodes) of node and every node it draws from,
   each after all nodes it draws from; null on a cycle, with *cyclenode
   (when given) the node whose visit found it. The caller frees the list. */
ZEL_API t_linklist *multinode_dependency_chain(t_multinode *node, t_multinode **cyclenode);

/* ---- graphs ---- */

/* Null when memory runs out. */
ZEL_API t_multigraph *multigraph_new(void *owner, long flags);
/* Class destructor: frees every node and edge of the graph. */
ZEL_API void multigraph_free(t_multigraph *x);
/* Adds the node (the graph owns it then) and notifies "add"; the node
   count, -1 for a null argument or when memory runs out. */
ZEL_API long multigraph_add(t_multigraph *x, t_multinode *node);
/* Disconnects and frees the node's edges, takes it out and notifies
   "remove"; the node is the caller's again. The nodes left, -1 for null. */
ZEL_API long multigraph_remove(t_multigraph *x, t_multinode *node);
/* Disconnects and frees every edge of the node. 0, -1 for null. */
ZEL_API long multigraph_disconnectnode(t_multigraph *x, t_multinode *node);
/* -1, changing nothing, when the edge would close a cycle (a node joined to
   itself included); else as multigraph_connect_relaxed. */
ZEL_API long multigraph_connect(t_multigraph *x, t_multinode *source, long outlet,
                                t_multinode *destination, long inlet, void *data, long flags);
/* Makes and counts the edge without a cycle test, keeps sources and sinks,
   notifies "connect"; 0, or -1 when the edge cannot be made. */
ZEL_API long multigraph_connect_relaxed(t_multigraph *x, t_multinode *source, long outlet,
                                        t_multinode *destination, long inlet, void *data,
                                        long flags);
/* Notifies "disconnect" with the first matching edge, then frees it; 0, or
   -1 when there is no such edge. */
ZEL_API long multigraph_disconnect(t_multigraph *x, t_multinode *source, long outlet,
                                   t_multinode *destination, long inlet);
/* Updates sources and sinks for a node whose edges changed, given a copy of
   the node taken before; the sources count plus the sinks count. */
ZEL_API long multigraph_updatefast(t_multigraph *x, t_multinode *node, const t_multinode *before);
/* Every node reachable upstream from a sink, in dependency order (an empty
   list for a graph without sinks); null on a cycle, as the node chain. */
ZEL_API t_linklist *multigraph_dependency_chain(t_multigraph *x, t_multinode **cyclenode);

/* ---- scheduling ---- */

/* A scheduler over the graph's dependency chain (none for a cyclic graph:
   its passes hand out nothing). Null when memory runs out. */
ZEL_API t_multigraph_scheduler *multigraph_scheduler_new(t_multigraph *graph);
/* Class destructor: frees the scheduler's lists (not the nodes) and locks. */
ZEL_API void multigraph_scheduler_free(t_multigraph_scheduler *x);
/* The next node whose inputs are all complete, waiting while none is ready;
   null once the pass is finished. Any thread. */
ZEL_API t_multinode *multigraph_scheduler_acquire(t_multigraph_scheduler *x);
/* Completes the node's outgoing edges; the number of nodes it made ready. */
ZEL_API long multigraph_scheduler_release(t_multigraph_scheduler *x, t_multinode *node);
/* Starts the next pass; call it only between passes. 0, -1 for null. */
ZEL_API long multigraph_scheduler_complete(t_multigraph_scheduler *x);

/* fn(worker, node, data) for each node of a pass. */
typedef void (*t_multigraph_iterfn)(t_sysparallel_worker *worker, t_multinode *node, void *data);

/* An iterator over a parallel task of that many workers (see
   sysparallel_task_new) with the task priority taskflags; a null data makes
   the iterator itself the data. Null when memory runs out. */
ZEL_API t_multigraph_parallel_iterator *multigraph_parallel_iterator_new(
    t_multigraph_scheduler *scheduler, void *data, t_multigraph_iterfn fn, long workers,
    char taskflags);
ZEL_API void multigraph_parallel_iterator_scheduler(t_multigraph_parallel_iterator *x,
                                                    t_multigraph_scheduler *scheduler);
ZEL_API void multigraph_parallel_iterator_data(t_multigraph_parallel_iterator *x, void *data);
/* Runs one pass on the workers and returns when it is done: the task's
   result, or 0 at once when no node is ready, -1 for null. */
ZEL_API long multigraph_parallel_iterator_execute(t_multigraph_parallel_iterator *x);
/* The worker loop run by each worker of the task. */
ZEL_API void *multigraph_parallel_iterator_workerproc(t_sysparallel_worker *worker);
/* Frees the task and the iterator (not the scheduler). */
ZEL_API void multigraph_parallel_iterator_free(t_multigraph_parallel_iterator *x);

ZEL_END_DECLS

#endif
