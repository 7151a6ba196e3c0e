/* A* search over an unbounded grid of integer cells with a time limit: the
   hidden classes "astar" and "astarnode" ("nobox"). The owner may answer
   "movementcost" (search, node, x, y, direction) and "heuristiccost"
   (search, x, y); otherwise the built-in costs apply. Runs in the calling
   thread and shares nothing. */
#ifndef ZEL_ASTAR_H
#define ZEL_ASTAR_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _astar t_astar;

/* One cell reached by the search. Directions, y growing downward: 0 up-left,
   1 up, 2 up-right, 3 right, 4 down-right, 5 down, 6 down-left, 7 left. */
typedef struct _astarnode {
  t_object ob;
  struct _astarnode *parent; /* null for the start */
  t_atom_long direction;     /* of the step from the parent */
  t_atom_long x, y;
  t_atom_long f, g, h; /* total, so far, estimate */
} t_astarnode;

/* A new search owned by owner (may be null); null when it cannot be made. */
ZEL_API t_astar *astar_new(t_object *owner, double timelimit);
/* Only the four steps up, right, down and left when set. */
ZEL_API void astar_setorthogonal(t_astar *x, long orthogonal);
/* 0 when the goal was reached, -1 on time-out or when every reachable cell
   was closed. */
ZEL_API long astar_process(t_astar *x, t_atom_long startx, t_atom_long starty, t_atom_long goalx,
                           t_atom_long goaly);
/* The found path from start to goal as count (x, y) pairs in a new block the
   caller frees with sysmem_freeptr; count 0 and no block without a path.
   Always -1: callers judge by the count. */
ZEL_API long astar_getpath(t_astar *x, long *count, t_atom_long **points);
ZEL_API void astar_free(t_astar *x);
/* The built-in costs: 14 per diagonal, 10 per straight cell; 10 per cell of
   Manhattan distance to the goal. */
ZEL_API t_atom_long astar_movementcost(t_astar *x, t_astarnode *node, t_atom_long cx, t_atom_long cy);
ZEL_API t_atom_long astar_heuristiccost(t_astar *x, t_atom_long cx, t_atom_long cy);
/* The key cells share in the tables: (y << 16) | (x & 0xffff). */
ZEL_API t_atom_long astar_cellkey(t_atom_long cx, t_atom_long cy);

ZEL_END_DECLS

#endif
