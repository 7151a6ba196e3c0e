// The kernel's side of the object attribute API: reading and writing with
// the external flag, the storage target, freezing, marks and predicates
// that the patcher, inspector and class registration read.
#pragma once

#include "zel/host/object_attr.h"
#include "zel/object_attr.h"
#include "zel/attr_inspect.h"

// The reads and writes with the external flag that the host's upper layers
// call too are in zel/host/object_attr.h.
t_zel_err object_attr_setvalueof_ext(void *x, t_symbol *name, long count, t_atom *atoms);
// A class hook ("attr_get", "attr_gettarget", "attr_getnames") found once
// per class and cached in the given field of its record: 0 not looked up,
// -1 none, else the function. Racing threads store the same answer.
method object_attr_classhook(t_object *x, t_atom_long *cache, t_symbol *selector);
// Clears the modified mark of every attribute the object lists; 0.
t_zel_err object_attr_cleanall(void *x);
// Sets "parameter_enable" from the dictionary when both have it.
t_zel_err object_attr_parameter_process(void *x, t_dictionary *d);
// The predicates, the frozen and external reads are in zel/host/object_attr.h;
// object_attr_inspectable and object_attr_unique in zel/attr_inspect.h.


// Gives a colour attribute the "dynamiccolor_default" attribute and asks the
// application to attach theme colours to it.
t_zel_err zelcore_class_attr_dynamiccolor_flags(t_class *c, const char *attrname);
