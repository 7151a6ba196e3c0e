/* Attributes and atoms of framework objects over the kernel's calls.
   Offset attributes are made with rvx_object_new:
     "rvx_attr_offset": name, type, flags, getter, setter, offset;
     "rvx_attr_offset_array": name, type, size, flags, getter, setter,
       count offset (0: always size; else a long in the owner), offset.
   Flag words: RVX_ATTR_FLAGS visible and settable; adding 0x2 or 0x200
   refuses a patcher's set (code still sets); RVX_ATTR_HIDDEN invisible;
   RVX_ATTR_READONLY read-only for patchers. */
#ifndef RVX_ATTR_H
#define RVX_ATTR_H

#include "rvx/rvx_core.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  RVX_ATTR_FLAGS = 0x8040000,
  RVX_ATTR_SET_OPAQUE = 0x2,
  RVX_ATTR_SET_OPAQUE_USER = 0x200,
  RVX_ATTR_HIDDEN = 0x8040300,
  RVX_ATTR_READONLY = 0x302
};

RVX_API t_atom_long rvx_attr_getlong(void *x, t_symbol *name);
RVX_API t_zel_err rvx_attr_setlong(void *x, t_symbol *name, t_atom_long value);
RVX_API t_atom_float rvx_attr_getfloat(void *x, t_symbol *name);
RVX_API t_zel_err rvx_attr_setfloat(void *x, t_symbol *name, t_atom_float value);
RVX_API t_symbol *rvx_attr_getsym(void *x, t_symbol *name);
RVX_API t_zel_err rvx_attr_setsym(void *x, t_symbol *name, t_symbol *value);
RVX_API void *rvx_attr_getobj(void *x, t_symbol *name);
RVX_API t_zel_err rvx_attr_setobj(void *x, t_symbol *name, void *value);
/* Array getters fill at most max values and answer how many they wrote. */
RVX_API long rvx_attr_getlong_array(void *x, t_symbol *name, long max, t_atom_long *values);
RVX_API t_zel_err rvx_attr_setlong_array(void *x, t_symbol *name, long count, const t_atom_long *values);
RVX_API long rvx_attr_getchar_array(void *x, t_symbol *name, long max, unsigned char *values);
RVX_API t_zel_err rvx_attr_setchar_array(void *x, t_symbol *name, long count, const unsigned char *values);
RVX_API long rvx_attr_getfloat_array(void *x, t_symbol *name, long max, float *values);
RVX_API t_zel_err rvx_attr_setfloat_array(void *x, t_symbol *name, long count, const float *values);
RVX_API long rvx_attr_getdouble_array(void *x, t_symbol *name, long max, double *values);
RVX_API t_zel_err rvx_attr_setdouble_array(void *x, t_symbol *name, long count, const double *values);
RVX_API long rvx_attr_getsym_array(void *x, t_symbol *name, long max, t_symbol **values);
RVX_API t_zel_err rvx_attr_setsym_array(void *x, t_symbol *name, long count, t_symbol *const *values);
/* A set as a patcher makes it: refused (KERR_GENERIC) when patchers may
   not set the attribute; clients hear "attr_modified". */
RVX_API t_zel_err rvx_attr_user_setvalueof(void *x, t_symbol *name, long count, t_atom *atoms);
RVX_API t_zel_err rvx_attr_user_touch(void *x, t_symbol *name);
RVX_API t_zel_err rvx_attr_addfilterset_clip(t_object *attr, double min, double max, long usemin, long usemax);
RVX_API t_zel_err rvx_attr_addfilterset_proc(t_object *attr, method proc);

/* Atoms. */
RVX_API t_atom_long rvx_atom_getlong(const t_atom *a);
RVX_API t_atom_float rvx_atom_getfloat(const t_atom *a);
RVX_API t_symbol *rvx_atom_getsym(const t_atom *a);
RVX_API void *rvx_atom_getobj(const t_atom *a);
RVX_API t_zel_err rvx_atom_setlong(t_atom *a, t_atom_long value);
RVX_API t_zel_err rvx_atom_setfloat(t_atom *a, double value);
RVX_API t_zel_err rvx_atom_setsym(t_atom *a, t_symbol *value);
RVX_API t_zel_err rvx_atom_setobj(t_atom *a, void *value);
/* The index-th atom's value; an index past the list answers KERR_GENERIC
   and leaves *value as it was. */
RVX_API t_zel_err rvx_atom_arg_getlong(t_atom_long *value, long index, long count, const t_atom *atoms);
RVX_API t_zel_err rvx_atom_arg_getfloat(float *value, long index, long count, const t_atom *atoms);
RVX_API t_zel_err rvx_atom_arg_getdouble(double *value, long index, long count, const t_atom *atoms);
RVX_API t_zel_err rvx_atom_arg_getsym(t_symbol **value, long index, long count, const t_atom *atoms);

#ifdef __cplusplus
}
#endif

#endif
