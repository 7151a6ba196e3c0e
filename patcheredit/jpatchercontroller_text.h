// Text entry edits: an in-box edit starts with beginentertext and commits
// with entertext (inside a kernel event context of kind 2, code 769); the
// message forms "entertext" and "settext" are what undo and redo replay.
#pragma once

#include "zel/zel.h"

extern "C" {

// Prepares the pending commands for the box (an atom naming it); -1 always.
long jpatchercontroller_beginentertext(t_object *controller, t_atom *box);
// text: the new text, or null when the box's text field holds it.
long jpatchercontroller_entertext(t_object *controller, t_atom *box, long fixwidth, const char *text);
// A text invocation ("entertext" when enter, else "settext") for the box:
// the open command's do list gets it at the tail, any other list at the head.
long jpatchercontroller_savetext(t_object *controller, t_linklist *list, t_object *box, long enter, long storeflag);

}  // extern "C"

namespace zel::patcheredit {
void addTextEdits(t_class *c);
}
