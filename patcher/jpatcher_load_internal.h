// The patcher's functions for loading and keeping its boxes: reading a
// patcher dictionary, pasting boxes and cords, box ids and small queries,
// the lifecycle bangs over the patcher tree, the tree itself and the
// library's start-up. Main thread only. Exported ones are in zel/jpatcher.h,
// the ones the rest of the program calls in zel/host/jpatcher.h.
#pragma once

#include "patcher/jpatcher_internal.h"
#include "zel/atom.h"
#include "zel/binbuf.h"
#include "zel/geometry.h"
#include "zel/host/jpatcher.h"

struct _dictionary;

namespace zel::patcher {

// ---- box ids (jpatcher_boxids.cpp) ----
// True when the id cache holds a box of that id.
bool idtaken(Patcher *x, t_symbol *id);
t_symbol *newobjid(Patcher *x);
t_object *getboxfromid(Patcher *x, t_symbol *id);
// Sizes the id index once for `more` boxes about to be linked, so that it
// does not grow (each growth moves every entry) while a document pastes.
void reserveBoxIds(Patcher *x, long more);
// Frees the id index (the patcher is going).
void dropBoxIds(Patcher *x);

// The setters of "locked_bgcolor" and "editing_bgcolor".
t_zel_err setLockedBgcolor(Patcher *x, t_object *attr, long argc, t_atom *argv);
t_zel_err setEditingBgcolor(Patcher *x, t_object *attr, long argc, t_atom *argv);

// ---- pasting (jpatcher_paste.cpp) ----
// Records a box made through the patcher: the last box made and the log.
void logNewObject(Patcher *x, t_object *box);
// A copy of the message list holding only messages to the old text format's
// own receivers; each other message is refused with an error line.
t_binbuf *formatMessagesOnly(t_binbuf *b);

// ---- reading (jpatcher_dictionary.cpp) ----
// Every member of the record gets its default (a new patcher id too).
void initDefaults(Patcher *x);

// ---- the tree (jpatcher_tree.cpp) ----
// Shows the patcher, making its view when none owns a window.
t_object *visPatcher(Patcher *x, long check);
// The tree's messages and the loading, pasting and tree methods (jpatcher_tree_methods.cpp).
void addTreeMethods(t_class *c);

}  // namespace zel::patcher
