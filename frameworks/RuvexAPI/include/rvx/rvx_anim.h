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
   up again. An "anim" (or "name") that would make the node its own
   ancestor is refused with an error and the parent kept.
   Look state, in the parent's space: "direction" (the node's -z axis,
   unit) and "lookat" turn the node and update each other, lookat =
   position + direction x the look distance (1 at first, then the distance
   of the last "lookat"); "up" (0 1 0); "locklook" 1 keeps facing "lookat"
   when the position moves; "tripod" 1 turns without rolling away from
   "up". "inherit_position", "inherit_rotate", "inherit_scale" (1): 0 takes
   that part of the world transform from the node alone. Read-only
   "worldpos", "worldquat" and "worldscale" are the world transform's
   parts. "rotatexyz", "rotate" and "anim_turn" take degrees. Messages: "update" (force), "clone" (node: copy this node's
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

/* The fields the engine reads directly (it writes them through the
   attributes, which keep the node's cached world up to date); the rest is
   private. */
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
