/* Calls with arguments in another shape than an atom list: one plain value,
   a plain array, a line of text, a message list, another object's attribute or value, or
   atom_setformat letters (zel/atom_format.h). Each builds a temporary atom
   list, hands it to its receiver and releases it:
   object_method_*   object_method_typed(x, s, count, atoms, result)
   call_method_*     fn(x, s, count, atoms, result) (KERR_BADPTR, nothing
                     called, for a null fn)
   object_attr_set*  the attribute's setter (notifying)
   object_new_*      the class's constructor (null on failure)
   The receiver's result is the answer. Arrays of up to 2048 values and
   single values allocate nothing; a longer array that cannot have its
   block answers KERR_OUTOFMEM without calling. The caller's thread. */
#ifndef ZEL_OBJECT_CALL_H
#define ZEL_OBJECT_CALL_H

#include "zel/zel_types.h"

struct binbuf;

ZEL_BEGIN_DECLS

ZEL_API t_zel_err call_method_typed(method fn, void *x, t_symbol *s, long count, t_atom *atoms, t_atom *result);

/* ---- by selector */
ZEL_API t_zel_err object_method_parse(void *x, t_symbol *s, const char *text, t_atom *result);
ZEL_API t_zel_err object_method_binbuf(void *x, t_symbol *s, struct binbuf *list, t_atom *result);
ZEL_API t_zel_err object_method_attrval(void *x, t_symbol *s, t_symbol *attrname, void *source, t_atom *result);
ZEL_API t_zel_err object_method_objval(void *x, t_symbol *s, void *source, t_atom *result);
/* The result atom comes before the format, as the values must come last. */
ZEL_API t_zel_err object_method_format(void *x, t_symbol *s, t_atom *result, const char *format, ...);
ZEL_API t_zel_err object_method_char(void *x, t_symbol *s, unsigned char value, t_atom *result);
ZEL_API t_zel_err object_method_long(void *x, t_symbol *s, t_atom_long value, t_atom *result);
ZEL_API t_zel_err object_method_float(void *x, t_symbol *s, float value, t_atom *result);
ZEL_API t_zel_err object_method_double(void *x, t_symbol *s, double value, t_atom *result);
ZEL_API t_zel_err object_method_sym(void *x, t_symbol *s, t_symbol *value, t_atom *result);
ZEL_API t_zel_err object_method_obj(void *x, t_symbol *s, void *value, t_atom *result);
ZEL_API t_zel_err object_method_char_array(void *x, t_symbol *s, long count, const unsigned char *values,
                                           t_atom *result);
ZEL_API t_zel_err object_method_long_array(void *x, t_symbol *s, long count, const t_atom_long *values, t_atom *result);
ZEL_API t_zel_err object_method_float_array(void *x, t_symbol *s, long count, const float *values, t_atom *result);
ZEL_API t_zel_err object_method_double_array(void *x, t_symbol *s, long count, const double *values, t_atom *result);
ZEL_API t_zel_err object_method_sym_array(void *x, t_symbol *s, long count, t_symbol *const *values, t_atom *result);
ZEL_API t_zel_err object_method_obj_array(void *x, t_symbol *s, long count, void *const *values, t_atom *result);

/* ---- of a given function */
ZEL_API t_zel_err call_method_parse(method fn, void *x, t_symbol *s, const char *text, t_atom *result);
ZEL_API t_zel_err call_method_binbuf(method fn, void *x, t_symbol *s, struct binbuf *list, t_atom *result);
ZEL_API t_zel_err call_method_attrval(method fn, void *x, t_symbol *s, t_symbol *attrname, void *source,
                                      t_atom *result);
ZEL_API t_zel_err call_method_objval(method fn, void *x, t_symbol *s, void *source, t_atom *result);
ZEL_API t_zel_err call_method_format(method fn, void *x, t_symbol *s, t_atom *result, const char *format, ...);
ZEL_API t_zel_err call_method_char(method fn, void *x, t_symbol *s, unsigned char value, t_atom *result);
ZEL_API t_zel_err call_method_long(method fn, void *x, t_symbol *s, t_atom_long value, t_atom *result);
ZEL_API t_zel_err call_method_float(method fn, void *x, t_symbol *s, float value, t_atom *result);
ZEL_API t_zel_err call_method_double(method fn, void *x, t_symbol *s, double value, t_atom *result);
ZEL_API t_zel_err call_method_sym(method fn, void *x, t_symbol *s, t_symbol *value, t_atom *result);
ZEL_API t_zel_err call_method_obj(method fn, void *x, t_symbol *s, void *value, t_atom *result);
ZEL_API t_zel_err call_method_char_array(method fn, void *x, t_symbol *s, long count, const unsigned char *values,
                                         t_atom *result);
ZEL_API t_zel_err call_method_long_array(method fn, void *x, t_symbol *s, long count, const t_atom_long *values,
                                         t_atom *result);
ZEL_API t_zel_err call_method_float_array(method fn, void *x, t_symbol *s, long count, const float *values,
                                          t_atom *result);
ZEL_API t_zel_err call_method_double_array(method fn, void *x, t_symbol *s, long count, const double *values,
                                           t_atom *result);
ZEL_API t_zel_err call_method_sym_array(method fn, void *x, t_symbol *s, long count, t_symbol *const *values,
                                        t_atom *result);
ZEL_API t_zel_err call_method_obj_array(method fn, void *x, t_symbol *s, long count, void *const *values,
                                        t_atom *result);

/* ---- an attribute of x */
ZEL_API t_zel_err object_attr_setparse(void *x, t_symbol *attrname, const char *text);
ZEL_API t_zel_err object_attr_setbinbuf(void *x, t_symbol *attrname, struct binbuf *list);
ZEL_API t_zel_err object_attr_setattrval(void *x, t_symbol *attrname, t_symbol *sourceattr, void *source);
ZEL_API t_zel_err object_attr_setobjval(void *x, t_symbol *attrname, void *source);
ZEL_API t_zel_err object_attr_setformat(void *x, t_symbol *attrname, const char *format, ...);

/* ---- a new object of a class */
ZEL_API void *object_new_parse(t_symbol *space, t_symbol *classname, const char *text);
ZEL_API void *object_new_binbuf(t_symbol *space, t_symbol *classname, struct binbuf *list);
ZEL_API void *object_new_attrval(t_symbol *space, t_symbol *classname, t_symbol *attrname, void *source);
ZEL_API void *object_new_objval(t_symbol *space, t_symbol *classname, void *source);
ZEL_API void *object_new_format(t_symbol *space, t_symbol *classname, const char *format, ...);

ZEL_END_DECLS

#endif
