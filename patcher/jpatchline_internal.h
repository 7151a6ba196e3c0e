// What the cord files share beyond the record (zel/host/jpatchline_record.h).
// A cord joins outlet outletnum of box1 to inlet inletnum of box2 of one
// patcher; while both ends are attached and it is not disabled it owns one
// kernel connection. connected is 1 only while outlet and inlet are both
// set. The end points are never stored: they come from the boxes' inlet and
// outlet placement. Main thread only.
#pragma once

#include "zel/host/jpatchline_record.h"
#include "zel/jpatchline.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/zel_types.h"

namespace zel::patcher {

t_class *patchlineClass();

// Geometry (jpatchline_geometry.cpp).
void addGeometryMessages(t_class *c);
// Makes room for max(n, 10) points; false when memory runs out.
bool allocTrail(Patchline *x, t_atom_long n);
void freeTrail(Patchline *x);

// A cord from atoms (patcher, source, outlet, destination, inlet); null
// when the class refuses it.
t_object *newCord(t_object *patcher, t_object *source, long outlet, t_object *destination, long inlet);

// Refreshes a cord after box moved (or, markedOnly, when an end carries
// the patcher's current mark): indexes, order, straight ends, views.
void refreshCord(Patchline *l, t_object *box, bool markedOnly);

// The patcher's cord colour: its "patchlinecolor", else its default.
t_jrgba patcherCordColor(t_object *patcher);

}  // namespace zel::patcher
