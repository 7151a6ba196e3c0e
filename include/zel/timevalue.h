/* Time values (class "time"): one time in any unit (ms, hh:mm:ss, hz,
   samples, ticks, bbu, bars.beats.units, notevalues) kept for an owner
   object, usually behind a time-valued attribute declared with
   class_time_addattr. A value follows the owner's transport through tempo
   and signature changes and can call the owner back at its time: on the
   transport for tempo-relative units, on a clock (or a setclock) for fixed
   ones. Used from the thread that services the owner's scheduler; no lock.
   The flag bits are the time_flag_* of zel/itm.h. */
#ifndef ZEL_TIMEVALUE_H
#define ZEL_TIMEVALUE_H

#include "zel/class.h"
#include "zel/itm.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _timeobject t_timeobject;
typedef struct _itm_interface t_itm_interface;

/* Registers "time" and "itm_interface" (itm_initclass calls it). */
ZEL_API void time_initclass(void);

/* Declares the time-valued attribute and the companions its flags ask for. */
ZEL_API void class_time_addattr(t_class *c, const char *attrname, const char *label, long flags);
/* The attribute's accessors. */
ZEL_API t_zel_err time_attr_getvalue(t_object *owner, t_object *attr, long *count, t_atom **atoms);
ZEL_API t_zel_err time_attr_setvalue(t_object *owner, t_object *attr, long count, t_atom *atoms);

/* A new time value for the owner's attribute (may be null); callback is
   called as callback(callback owner, defer, value). Free it with
   object_free in the owner's destructor. Null when memory runs out. */
ZEL_API t_timeobject *time_new(t_object *owner, t_symbol *attrname, method callback, long flags);
ZEL_API t_timeobject *time_new_custom(t_object *owner, t_symbol *attrname, method callback, long flags,
                                      t_object *callbackowner);
/* The owner's record of its values and transport (one reference on it). */
ZEL_API t_itm_interface *itm_interface_new(t_object *owner, t_symbol *transportname);

ZEL_API t_timeobject *time_getnamed(t_object *owner, t_symbol *attrname);
ZEL_API t_itm *time_getitm(t_timeobject *t);
ZEL_API t_object *time_getowner(t_timeobject *t);

/* Sets the value from atoms, followed by unit unless unit is null or
   "list". Atoms that are not a time change nothing. */
ZEL_API void time_setvalue(t_timeobject *t, t_symbol *unit, long count, t_atom *atoms);
ZEL_API void time_setticks(t_timeobject *t, double ticks);
ZEL_API double time_getticks(t_timeobject *t);
ZEL_API double time_getms(t_timeobject *t);

/* Scheduling the callback; quantize is another time value or null. */
ZEL_API void time_schedule(t_timeobject *t, t_timeobject *quantize);
/* At most once per interval (the value is the interval). */
ZEL_API void time_schedule_limit(t_timeobject *t, t_timeobject *quantize);
ZEL_API void time_now(t_timeobject *t, t_timeobject *quantize);
ZEL_API void time_stop(t_timeobject *t);
/* The clock function of values made with time_flag_owntick. */
ZEL_API void time_tick(t_timeobject *t);
/* The delay in ticks that puts t on a multiple of quantize. */
ZEL_API double time_calcquantize(t_timeobject *t, t_itm *itm, t_timeobject *quantize);

/* Phase (0 to 1) of the transport's position in the value's period, and
   its advance per sample (increment may be null). */
ZEL_API void time_getphase(t_timeobject *t, double *phase, double *increment, double *ticks);
/* Keeps the owner's attribute equal to the value in ms. */
ZEL_API void time_listen(t_timeobject *t, t_symbol *attrname);
/* Moves a set clock to the setclock of the name (empty: the scheduler). */
ZEL_API void time_setclock(t_timeobject *t, t_symbol *name);
/* Disables the owner's "quantize" and "transport" while the unit is fixed. */
ZEL_API void time_enable_attributes(t_timeobject *t);
ZEL_API long time_isfixedunit(t_timeobject *t);

ZEL_END_DECLS

#endif
