// Parameters by name or by box, as the mapping window and the patcher view
// read and test them. A patcher argument is any patcher of the tree (its
// hub holder's hub answers); a box argument may be the box or the object in
// it. Never included by plug-ins. Main thread only.
#pragma once

#include "zel/zel_types.h"

namespace zel::parameters {

// One float atom (allocated when the caller gives none).
t_zel_err parameter_api_getvalue(t_object *patcher, t_symbol *name, long *count, t_atom **atoms);
// A record of type Float, Int or Enum that is not deleted.
long parameter_api_objectisparameter(t_object *patcher, t_object *box);
long parameter_api_objectismappable(t_object *patcher, t_object *box, long allowenable);
// 0 no object; 1 a parameter whose mode cannot be switched; 2 not a
// parameter but able to become one with its own range; 3 a parameter.
long parameter_api_getparameterenablestate(t_object *patcher, t_object *box);
t_symbol *parameter_api_getparamname(t_object *patcher, t_object *box);

}  // namespace zel::parameters
