/* Parameter-enabled classes and objects: a box class with "getvalueof" and
   "setvalueof" becomes a parameter when it registers; its parameter mode,
   range overrides, info ids and the roads of a value between the object
   and its parameter. Main thread unless a call says otherwise. */
#ifndef ZEL_PARAMETER_OBJECT_H
#define ZEL_PARAMETER_OBJECT_H

#include "zel/class.h"
#include "zel/zel_types.h"

struct _dictionary;

ZEL_BEGIN_DECLS
/* ---- parameter-enabled classes and objects ----
   Results: 0 for success, -1 when the object is not parameter-enabled or
   the parameter is missing, -4 when atoms cannot be allocated. */

/* What a class tells class_parameter_mappable about its own range. flags:
   bits 0..3 the kind (1 toggle 0/1, 2 toggle off/on, 3 Enum with the
   class's range, 4 Int 0..127, 5 Int 0..255, 6 Int with the class's
   range), 0x10 the class overrides its range, 0x1000 not mappable.
   override_kind: 1 minimum and maximum attributes (first, second: their
   names; third: read-only), 2 a size attribute (first: its name; second:
   read-only), 3 functions (first: range getter (x, double *lo, double *hi),
   second: range setter (x, double lo, double hi), third: an attribute name
   to watch). */
typedef struct _parameter_mappable_info {
  t_atom_long flags;
  t_atom_long override_kind;
  void *first;
  void *second;
  void *third;
  long (*hasminmax_get)(t_object *x);
  long (*hasminmax_set)(t_object *x, long flag);
  long (*enumgetter)(t_object *x, long *count, t_atom **atoms, long flags);
  long (*enumsetter)(t_object *x, long count, t_atom *atoms);
} t_parameter_mappable_info;

/* What changed in an object's parameter, filled by object_parameter_notify
   for the class's own "notify": an info id (-1 nothing of interest, 35 the
   host device's state), and atoms the caller frees. */
typedef struct _parameter_notify_data {
  t_atom_long type;
  t_atom_long ac;
  t_atom *av;
} t_parameter_notify_data;

ZEL_API t_zel_err class_parameter_init(t_class *c);
/* flags: 1 a pre-method follows, 2 a post-method follows, 4 a wrapper
   follows in place of the default one, 0x8000 registered unchanged; then
   the argument types ended by 0. -2 for a null class. */
ZEL_API t_zel_err class_parameter_addmethod(t_class *c, method m, const char *name, long flags, ...);
ZEL_API t_zel_err class_parameter_mappable(t_class *c, t_parameter_mappable_info *info);
ZEL_API t_zel_err class_parameter_setinfo(t_class *c, long id, long count, t_atom *atoms);
ZEL_API t_zel_err class_parameter_getinfo(t_class *c, long id, long *count, t_atom **atoms);

ZEL_API t_zel_err object_parameter_alloc(t_object *x);
ZEL_API t_zel_err object_parameter_init(t_object *x, long type);
/* flags bit 1: the type is fixed. -1 for an object without extension store. */
ZEL_API t_zel_err object_parameter_init_flags(t_object *x, long type, long flags);
ZEL_API t_zel_err object_parameter_free(t_object *x);
ZEL_API t_zel_err object_parameter_enable_get(t_object *x, t_object *attr, long *count, t_atom **atoms);
ZEL_API t_zel_err object_parameter_enable_set(t_object *x, t_object *attr, long count, t_atom *atoms);
ZEL_API t_zel_err object_parameter_mappable_get(t_object *x, t_object *attr, long *count, t_atom **atoms);
ZEL_API t_zel_err object_parameter_mappable_set(t_object *x, t_object *attr, long count, t_atom *atoms);
/* The saved "parameter_enable" of the box being made: 1 or 0, -1 none. */
ZEL_API long object_parameter_getenable_savestate(void);
ZEL_API t_zel_err object_parameter_dictionary_process(t_object *x, struct _dictionary *d);
ZEL_API long object_parameter_is_initialized(t_object *x);
ZEL_API long object_parameter_get_order(t_object *x);
/* The host device's items for the object's parameter in a box's context
   menu: count is cleared, then the device fills it and the item arrays the
   caller passes on (only when the parameter is enabled and automated). */
ZEL_API void object_parameter_getcontextmenuitems(t_object *x, long *count, void *a1, void *a2, void *a3);
/* Performs the device's item of that index for the object's parameter. */
ZEL_API void object_parameter_contextaction(t_object *x, void *item);
ZEL_API long object_parameter_is_automated(t_object *x);
ZEL_API t_zel_err object_parameter_wants_focus(t_object *x);
ZEL_API long object_parameter_is_in_zeltilde(t_object *x);
ZEL_API long object_parameter_notify(t_object *x, t_symbol *s, t_symbol *msg, void *sender, void *data,
                                     t_parameter_notify_data *info);

/* Info ids: the symbol of an id (the empty symbol for none), the id of a
   symbol (-1 for none). */
ZEL_API t_symbol *object_parameter_type2symbol(long id);
ZEL_API long object_parameter_symbol2type(t_symbol *s);
ZEL_API t_zel_err object_parameter_setinfo(t_object *x, long id, long count, t_atom *atoms);
/* 35 the host device's state, 40 the owner's scale, 41 normalised and 42
   the linear value; other ids read the attribute of that id. */
ZEL_API t_zel_err object_parameter_getinfo(t_object *x, long id, long *count, t_atom **atoms);

/* Range overrides. */
ZEL_API long object_parameter_hasminmax_true(void);
ZEL_API long object_parameter_hasminmax_false(void);
ZEL_API long object_parameter_enum_toggle_offon(t_object *x, long *count, t_atom **atoms);
ZEL_API long object_parameter_enum_toggle_zeroone(t_object *x, long *count, t_atom **atoms);
ZEL_API t_zel_err object_parameter_minmax_get(t_object *x, t_object *attr, long *count, t_atom **atoms);
ZEL_API t_zel_err object_parameter_minmax_set(t_object *x, t_object *attr, long count, t_atom *atoms);
ZEL_API t_zel_err object_parameter_minmax_set_fromrange(t_object *x, long type, double *low, double *high, long count,
                                                        t_atom *atoms, long *outcount, t_atom **outatoms);
ZEL_API t_zel_err object_parameter_range_from_minmax(t_object *x, long type, long *count, t_atom **atoms);
ZEL_API t_zel_err object_parameter_override_minimum_set(t_object *x, t_object *attr, long count, t_atom *atoms);
ZEL_API t_zel_err object_parameter_override_maximum_set(t_object *x, t_object *attr, long count, t_atom *atoms);
ZEL_API t_zel_err object_parameter_override_size_set(t_object *x, t_object *attr, long count, t_atom *atoms);

/* Values. mode: 1 set from the real value, 2 read, 3 set from the
   normalised value silently, 4 set from the real value silently, 0 as 3
   with notification. -1 when refused (inside the owner's own update) or
   when it only converted. */
ZEL_API t_zel_err object_parameter_value_set(t_object *x, long mode, double *normalised, double *real, char notify);
/* source 1 the automation value (an Int rounded half away from zero), else
   the linear value; form 0 normalised, 2 the owner's scale, else as is. */
ZEL_API double object_parameter_value_get(t_object *x, long source, long form, double *result);
ZEL_API t_zel_err object_parameter_value_getvalueof(t_object *x, long *count, t_atom **atoms);
ZEL_API t_zel_err object_parameter_value_setvalueof(t_object *x, long count, t_atom *atoms, char notify);
ZEL_API t_zel_err object_parameter_value_setvalueof_nonotify(t_object *x, long count, t_atom *atoms, char notify);
ZEL_API t_zel_err object_parameter_value_changed(t_object *x, char notify);
ZEL_API t_zel_err object_parameter_value_changed_nonotify(t_object *x, char notify);
ZEL_API t_zel_err object_parameter_current_to_initial(t_object *x);
ZEL_API t_zel_err object_parameter_string_get(t_object *x, char **text, double value);
ZEL_API t_zel_err object_parameter_stringtovalue(t_object *x, double *value, const char *text);
/* 1 when a preset-restore setting state of the object is open on this
   thread. */
ZEL_API long object_parameter_is_in_endrestorepreset(t_object *x);
/* The object's parameter record, or null. */
ZEL_API t_object *object_parameter_getparameter(t_object *x);
/* The record of that long name in the current list of the hub of the
   object's hub holder (no hub is made), or null. */
ZEL_API t_object *object_parameter_get_param_object(t_object *x, t_symbol *name);

ZEL_END_DECLS

#endif
