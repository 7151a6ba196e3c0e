// The edits that make, remove and replace boxes. The flags of a new-objects
// edit: 0x1 to the front, 0x2 scroll into view, 0x4 to the patcher's offset
// point, 0x8 fix width, 0x10 select, 0x20 clear of other boxes, 0x40 into
// the visible canvas, 0x200 record nothing, 0x400 connect to the
// selection, 0x800 remember the class in "recent".
#pragma once

#include "patcheredit/jpatchercontroller_internal.h"
#include "zel/zel.h"

extern "C" {

// Box entries are {"box": box dictionary}.
long jpatchercontroller_newobjects(t_object *controller, long flags, long count, t_atom *entries);
long jpatchercontroller_removeobjects(t_object *controller, long count, t_atom *boxes);
long jpatchercontroller_replace(t_object *controller, long flags, t_dictionary *replacement, long count,
                                t_atom *boxes);
void jpatchercontroller_setkeepnewobjects(t_object *controller, long value);
long jpatchercontroller_disableoffset(t_object *controller, long value);
// Places, selects, connects and records the boxes of the new-object log; -1.
long jpatchercontroller_processnewobjects(t_object *controller, t_object *view, long flags);
// Records "newobjects" (and "newlines" for their cords) into the list of
// the command: appended to its do list, else at the head.
t_zel_err jpatchercontroller_saveboxes(t_object *controller, t_object *command, t_linklist *list, long flags,
                                       long count, t_atom *boxes);
// One box from a box dictionary (the caller keeps it), or null.
t_object *jpatchercontroller_createobject(t_object *controller, t_dictionary *d, long flags);
// Replaces the box by the named prototype of its class, as one undoable
// step named after the prototype; -1 in every case.
long jpatchercontroller_applyboxprototype(t_object *controller, t_object *box, t_symbol *name, long flags);

}  // extern "C"

namespace zel::patcheredit {

void addBoxEdits(t_class *c);
// The view's selected boxes and cords into the controller, which the
// connecting of new boxes reads; and their release.
void captureSelection(Controller *x);
void releaseCapturedSelection(Controller *x);
void movetoavoidcollision(Controller *x, t_object *view, long count, t_atom *boxes);
t_object *createNewobjectsInvocation(Controller *x, long flags, long count, t_atom *boxes);
// refresh < 0: no flag.
t_object *createRemoveobjectsInvocation(Controller *x, long refresh, long count, t_atom *boxes);
long saveBoxes(Controller *x, Command *command, t_linklist *list, long flags, long count, t_atom *boxes,
               bool withcords);

}  // namespace zel::patcheredit
