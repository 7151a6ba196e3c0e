// What the patcher needs of parts of the system that are not built yet or
// lie above it, each in its least form (bodies in patcher_neighbours.cpp).
//
//   patcher editing    "jpatchercontroller" with no-op transactions where
//                      the editing layer has not registered the real class
//   load serial        the outermost load context's id
#pragma once

#include "patcher/jpatcher_internal.h"
#include "zel/host/patcher_neighbours.h"
#include "zel/qd.h"

namespace zel::patcher::neighbours {

// ---- patcher editing ----
t_object *controller_new(t_object *patcher);

// least form until the kernel keeps a load serial
// The id of the outermost load context on this thread, or a fresh number
// outside any load.
t_atom_long loadserial();

}  // namespace zel::patcher::neighbours
