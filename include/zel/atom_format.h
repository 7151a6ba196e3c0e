/* Atoms to and from plain values: format strings of type letters that
   build atoms from variable arguments (atom_setformat) or store atoms
   through pointers (atom_getformat), and copies between atoms and plain
   arrays. No shared state; any thread.

   Building letters: c (int), l (int, 32 bits), x (64-bit integer), f and d
   (double), s (symbol), z (text; null gives "<NULL>"), o (object), a
   (atom pointer; null gives the integer 0), p (text, parsed), v (object,
   its "getvalueof"), @ (attribute name, object: its value), and the array
   letters A C L X F D S O Z, each taking an int count and an array (L also
   posts a warning, as its width is ambiguous). Reading letters: c l x f d
   s z o a and the same array letters; l stores 64 bits when reading. */
#ifndef ZEL_ATOM_FORMAT_H
#define ZEL_ATOM_FORMAT_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* With a non-zero *count and a non-null *atoms the caller's array is filled
   up to its count; otherwise a block of exactly the atoms made is stored
   (the caller frees it with sysmem_freeptr; left alone when none were
   made). 0, or KERR_OUTOFMEM (atoms null, count 0) when no block. */
ZEL_API t_zel_err atom_setformat(long *count, t_atom **atoms, const char *format, ...);
/* Stores each atom's value through the pointer of its letter; a null
   pointer consumes its atoms. Always 0. */
ZEL_API t_zel_err atom_getformat(long count, t_atom *atoms, const char *format, ...);

/* The value of an object's attribute, or of its "getvalueof" method, in the
   getter protocol of zel/attribute.h; the reader's result, or KERR_BADPTR
   for a null count or atoms pointer. */
ZEL_API t_zel_err atom_setattrval(long *count, t_atom **atoms, t_symbol *attrname, void *x);
ZEL_API t_zel_err atom_setobjval(long *count, t_atom **atoms, void *x);

/* Plain arrays into atoms: min(count, n) atoms written; KERR_GENERIC when
   count < n (not every value fitted), else 0. Nothing is written for null
   arrays or counts below 1. */
ZEL_API t_zel_err atom_setchar_array(long count, t_atom *atoms, long n, const unsigned char *values);
ZEL_API t_zel_err atom_setlong_array(long count, t_atom *atoms, long n, const t_atom_long *values);
ZEL_API t_zel_err atom_setfloat_array(long count, t_atom *atoms, long n, const float *values);
ZEL_API t_zel_err atom_setdouble_array(long count, t_atom *atoms, long n, const double *values);
ZEL_API t_zel_err atom_setsym_array(long count, t_atom *atoms, long n, t_symbol *const *values);
ZEL_API t_zel_err atom_setobj_array(long count, t_atom *atoms, long n, void *const *values);
ZEL_API t_zel_err atom_setatom_array(long count, t_atom *atoms, long n, const t_atom *values);
/* Atoms into plain arrays: min(count, n) values read; KERR_GENERIC when
   n < count (not every atom was read), else 0. */
ZEL_API t_zel_err atom_getchar_array(long count, const t_atom *atoms, long n, unsigned char *values);
ZEL_API t_zel_err atom_getlong_array(long count, const t_atom *atoms, long n, t_atom_long *values);
ZEL_API t_zel_err atom_getfloat_array(long count, const t_atom *atoms, long n, float *values);
ZEL_API t_zel_err atom_getdouble_array(long count, const t_atom *atoms, long n, double *values);
ZEL_API t_zel_err atom_getsym_array(long count, const t_atom *atoms, long n, t_symbol **values);
ZEL_API t_zel_err atom_getobj_array(long count, const t_atom *atoms, long n, void **values);
ZEL_API t_zel_err atom_getatom_array(long count, const t_atom *atoms, long n, t_atom *values);

ZEL_END_DECLS

#endif
