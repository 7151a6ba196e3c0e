// The owner's side of a parameter: the attribute class "attr_param" whose
// attribute-attributes are the parameter attributes (attr_param.cpp), info
// ids, class defaults and dummy attributes (param_info.cpp), range
// overrides (param_minmax.cpp), parameter-enabled classes and objects
// (param_enable.cpp) and the value roads between owner and record
// (param_valueof.cpp).
#pragma once

#include "parameters/param_object_internal.h"
#include "zel/attribute.h"
#include "zel/host/param_owner.h"
#include "zel/parameter_object.h"

// The kernel's building blocks of an attribute class (kernel/core/attr.cpp).
void attr_setup_class(t_class *c);
void attr_object_setup(t_attribute *x, const char *name, t_symbol *type, long flags, method getter, method setter);
void attr_object_clone(t_attribute *src, t_attribute *copy);
void attr_object_delete(t_attribute *x);
t_zel_err attr_filterset_wrap_method(void *owner, t_attribute *x, long count, t_atom *atoms, method setter);

namespace zel::parameters {

// ---- attr_param ----
struct t_attr_param {
  t_attribute a;
  t_object *obj;  // the object the attribute belongs to
};

void attr_param_init();
t_class *attr_param_class();
t_object *attr_param_new(t_object *owner, t_symbol *name, t_symbol *type, long flags, method getter, method setter);
// The record of an object ("_parameter"), or null.
t_param_object *param_record_of(t_object *owner);
// The object's box path of box ids ("obj-7::obj-3"), at most 2048 bytes.
t_symbol *param_box_path(t_object *owner);

// ---- info ids, prototypes and dummy attributes ----
void parameter_symtab_init();
constexpr long kInfoDeviceState = 35;
long class_parameter_dummy_attr_init(t_class *c);
void object_parameter_enable_dummy_attrs(t_object *x);
void object_parameter_disable_dummy_attrs(t_object *x);
// "##parameter_prototype##" of the class's prototype, or null.
t_dictionary *param_class_prototype(t_class *c, bool make);

// ---- range overrides ----
// The range a parameter is asked to take, passed to the owner's class.
void param_minmax_set_fromrange(t_object *x, long type, double *low, double *high, long count, t_atom *atoms,
                                long *outcount, t_atom **outatoms);

// ---- parameter-enabled objects ----
// Classes made parameter-capable before parameter_init get their attributes.
void param_enable_late_classes();
bool param_object_enabled(t_object *x);

// ---- value roads ----
// The hub's automation value without a host index: clipped and stepped,
// the ramp stopped, and the record ticked at once.
void param_object_set_automation_value(t_param_object *x, double linear);
// The road of an owner's own value change (no setting state, or 0, 5, 6).
long param_owner_value_changed(t_param_object *x, long count, t_atom *atoms);
t_zel_err object_valueof_get(t_object *owner, t_object *attr, long *count, t_atom **atoms);
t_zel_err object_valueof_set(t_object *owner, t_object *attr, long count, t_atom *atoms);
void param_current_to_initial(t_param_object *x);
void param_object_trelo_gesture_begin(t_param_object *x);
void param_object_trelo_gesture_begin_qfn(t_param_object *x);

void parameter_get_methods(t_class *c, t_symbol *selector, long enabled, method *real, method *pre, method *post);
long class_parameter_add_dummy_attr(t_class *c, t_class *attrclass, t_symbol *name);

}  // namespace zel::parameters

// The host's entry into a parameter's info view (called by the Clue window).
extern "C" {
void object_parameter_treloinfo_clear(void);
}
