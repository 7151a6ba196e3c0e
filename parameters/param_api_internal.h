// Parameters by name for code outside their owners: the hidden classes
// "paramlistener" and "paraminfoprovider", the box "param.api", and the
// functions through which the mapping table and the patcher view read, set
// and test parameters by name or by box. A patcher argument is any patcher
// of the tree (its hub holder's hub answers); a box argument may be the box
// or the object in it. Main thread, except where noted.
#pragma once

#include "parameters/param_hub_internal.h"
#include "zel/host/param_api.h"
#include "zel/zel_types.h"

namespace zel::parameters {

// Registers "paramlistener", "paraminfoprovider" and the box "param.api".
void parameter_api_init();

t_zel_err parameter_api_getinfo(t_object *patcher, t_symbol *name, ParamApiInfo *info);
long parameter_api_verify_paramname(t_object *patcher, t_symbol *name);
t_object *parameter_api_box_fromparamname(t_object *patcher, t_symbol *name);
// The first atom sets the value on the owner's scale; a value within 2^-23
// of a whole number is taken as that number.
t_zel_err parameter_api_setvalue(t_object *patcher, t_symbol *name, long count, t_atom *atoms);
// One float atom (allocated when the caller gives none).
t_zel_err parameter_api_getnormalizedvalue(t_object *patcher, t_symbol *name, long *count, t_atom **atoms);

// The box "param.api": "getinfo" registers its description dictionary
// under a fresh name only while it sends "dictionary <name>"; a receiver
// that keeps the name finds nothing under it afterwards.

}  // namespace zel::parameters
