// What the editing layer needs of parts of the system that are not built
// yet, each in its least form (bodies in patcheredit_neighbours.cpp). When a
// part arrives its body replaces the least form here; callers stay as they
// are. What the layer takes from built parts is in patcheredit_links*.
//
//   other name spaces      class information of the reference system for
//                          "box" only
#pragma once

#include "zel/zel.h"

namespace zel::patcheredit::neighbours {

// least form until the reference system provides other name spaces: the
// class information of a class in a name space, the application's provider
// for "box" (it has no data in this system), none for any other.
t_object *classInfoInNamespace(t_symbol *classname, t_symbol *space);

}  // namespace zel::patcheredit::neighbours
