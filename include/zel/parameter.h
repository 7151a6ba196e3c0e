/* Parameters: the parameter record that makes an object's value a parameter
   (type, range, steps, exponent, units, display texts, automation and
   ramps), and the host colour table through which boxes inside a device of
   the host application take the host's colours. */
#ifndef ZEL_PARAMETER_H
#define ZEL_PARAMETER_H

#include "zel/class.h"
#include "zel/geometry.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Start-up and shut-down of the parameter subsystem: classes, symbols,
   global settings and host colours; parameter_free frees the colour tables.
   Main thread, once each. */
ZEL_API void parameter_init(void);
ZEL_API void parameter_free(void);

/* 1 when the object's host device is the host application's device object,
   else 0 (also for null). */
ZEL_API long object_parameter_is_in_Trelo(t_object *x);
/* The hub of the object's patcher tree, or null; the hub is not made. */
ZEL_API t_object *object_parameter_get_hub(t_object *x);
/* The hub of a patcher (pass its hub holder), or null. With create, makes
   it and the patcher's parameter registry when missing. */
ZEL_API t_object *parameter_get_hub_for_patcher(t_object *patcher, long create);
/* The host index of the named Float, Int or Enum parameter of the hub, or
   -1. */
ZEL_API t_atom_long param_hub_get_param_index(t_object *hub, t_symbol *name);
/* 1 when the object's "parameter_enable" is on and it has a parameter
   record, else 0. */
ZEL_API long object_parameter_is_parameter(t_object *x);
/* The host device object of the object's patcher (or its project), or null. */
ZEL_API t_zel_err object_parameter_getplugdevice(t_object *x, t_object **device);

/* ---- host colours ---- */

/* 71, the number of host colours. */
ZEL_API long trelo_default_color_count(void);
/* The host colour's name, "trelo_" + its name, its default colour as text;
   the empty text (or empty symbol) outside 0..70. Never freed. */
ZEL_API const char *trelo_default_color_string(long index);
ZEL_API t_symbol *trelo_default_color_symbol(long index);
ZEL_API const char *trelo_default_dynamic_color_string(long index);
ZEL_API const char *trelo_default_color_rgbastring(long index);
/* The current colour (the host's, else the default); all zeros outside
   0..70. */
ZEL_API t_jrgba trelo_default_color_rgba(long index);
/* The colour of a host colour name, its theme colour name or label; black
   with alpha 1 for an unknown name. */
ZEL_API t_jrgba trelo_default_color_rgba_from_symbol(t_symbol *name);
/* 0 and the colour, or -1 (alpha set to 1) for an unknown name. The object
   is not used. */
ZEL_API t_zel_err object_parameter_color_get(t_object *x, t_symbol *name, t_jrgba *colour);
/* Makes every default colour current again. */
ZEL_API t_zel_err param_global_initializecolors(void);
/* Deprecated: the attribute's default becomes the host colour's theme
   colour; logs a note naming the class and attribute. */
ZEL_API void class_parameter_register_default_color(t_class *c, t_symbol *attrname, t_symbol *colorname);

ZEL_END_DECLS

#endif
