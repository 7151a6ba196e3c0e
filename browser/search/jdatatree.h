// A tree of named items that a box shows in a tree view of its patcher
// view: the items ("jdatatreeitem": name, associated data and the tree-view
// item), the model ("jdatatree": the component and the attached root), the
// box "jdtquery" that its owner fills through "add", and the test box
// "jdatatreetest" that shows the default folder. Main thread only.
//
// Every item's tree-view item is owned by the tree view it sits in:
// deleting the view frees the items; freeing an item removes (and deletes)
// its tree-view item and those below it first.
#pragma once

#include "zel/zel.h"

extern "C" {

// Registers "jdatatreeitem", "jdatatree", "jdtquery" and "jdatatreetest".
void jdatatree_initclass(void);

// A new item (free it with "free_cb" or object_free).
t_object *jdatatreeitem_new(t_symbol *name, void *data);
// An empty model for the box.
t_object *jdatatree_new(t_object *owner);
// Shows the model in a new component of the view, with the root item (or
// none).
void jdatatree_patchervis(t_object *tree, t_object *view, t_object *root);

}  // extern "C"
