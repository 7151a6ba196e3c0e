/* The animation node "rvx_anim_node": a transform (position, anchor,
   orientation, scale) that may follow a parent node named by "anim" and
   drives at most one target (a second non-empty "target" is refused).
   "worldtransform" is 16 floats, column-major. Mode numbers:
     0 parent: follows the parent named by "anim" ("animmode" "parent");
     1 local: ignores any parent ("local");
     2 world: its transform is in world space ("world");
     3 explicit: follows a parent named by the user ("explicit");
     4 detached: ignores any parent and is never re-parented ("detached").
   Bit RVX_ANIM_PARENT_CHANGED of flags tells the node to look its parent
   up again. Messages: "update" (force), "clone" (node: copy this node's
   transform state into it), "set_type" (class name), "dirty",
   "anim_move", "anim_turn" (degrees), "anim_grow", "anim_reset",
   "update_node". Every node is registered in "nobox" under its "name". */
#ifndef RVX_ANIM_H
#define RVX_ANIM_H

#include "rvx/rvx_core.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  RVX_ANIM_MODE_PARENT = 0,
  RVX_ANIM_MODE_LOCAL = 1,
  RVX_ANIM_MODE_WORLD = 2,
  RVX_ANIM_MODE_EXPLICIT = 3,
  RVX_ANIM_MODE_DETACHED = 4
};

enum { RVX_ANIM_PARENT_CHANGED = 0x4, RVX_ANIM_MAX_DEPTH = 64 };

/* The fields the engine reads directly; the rest is private. */
typedef struct rvx_anim_node_public {
  t_object ob;
  long explicitparent;
  long mode;
  t_symbol *parentname;
  long flags;
} t_rvx_anim_node_public;

#ifdef __cplusplus
}
#endif

#endif
