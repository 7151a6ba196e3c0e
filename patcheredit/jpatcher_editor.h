// The editing side of the patcher document class (the methods and
// attributes its class-registration hook adds) and the patcher operations
// of the editing layer that other layers call directly.
#pragma once

#include "zel/zel.h"

extern "C" {

// 1 when the patcher can be saved, is no collective's and it or one of its
// subpatchers has edits since its last save.
long jpatcher_editor_isdirty(t_object *patcher);
// The patcher's toolbar changes under "toolbaradditions" and
// "toolbarexclusions" (each written only when not empty); reading appends.
void jpatcher_toolbarmods_appendtodictionary(t_object *patcher, t_object *d);
void jpatcher_toolbarmods_fromdictionary(t_object *patcher, t_object *d);
// 1 when the item is in the patcher's toolbar additions (additions non-zero)
// or exclusions.
long jpatcher_toolbarmods_contains(t_object *patcher, long additions, t_symbol *item);
// A new untitled, unlocked and shown patcher, or null.
t_object *jpatcher_newdefault(void);
// The open top-level patcher of the file (path 0: any folder), or null.
t_object *jpatcher_windowalreadyopen(const char *filename, short path);
// The background of a patcher painted inside its box, by the box's "bgmode"
// (only while the box shows the patcher, "viewvisibility" on).
void jpatcher_bgcolor_override(t_object *patcher, t_jrgba *colour);

}  // extern "C"

// A patcher shown in a box: its transforms into a bpatcher box or an
// embedded subpatcher box, and its context menu (jpatcher_transform.cpp).
void jpatcher_editor_addboxed(t_class *c);
extern "C" {
// The new box dictionary of each transform (the caller frees it); null for
// a patcher without a box.
t_dictionary *jpatcher_transform_tobpatcher(t_object *patcher);
t_dictionary *jpatcher_transform_tosubpatcher(t_object *patcher);
// The context menu of a patcher in a box: with *item 0 it fills labels (room
// for two) and sets *item to their count; with 1 or 2 it performs that item.
void jpatcher_contextmenu(t_object *patcher, long *item, t_symbol **labels);
// Links the patcher's cord and port colours to the host colour table.
void jpatcher_register_zft_colorlink(t_class *c);
}  // extern "C"
