/* Attribute objects: a named, typed property of an object, itself a kernel
   object of one of the "nobox" classes "attribute" (value in its own block),
   "attr_offset" (a field of the owner), "attr_offset_array" (an array in the
   owner) or "attribute_threadspecific" (one integer per thread). Values cross
   as atoms: a getter is getter(owner, attr, long *count, t_atom **atoms), a
   setter setter(owner, attr, long count, t_atom *atoms), both answering a
   result code. A getter given a non-zero *count and a non-null *atoms fills
   the caller's array; otherwise it stores a kernel block the caller frees
   with sysmem_freeptr (null and count 0 when there is nothing). Filters
   ("attr_filter_clip", "attr_filter_proc") change values on the way in or
   out. Any thread: stored values lock themselves, offset values do not. */
#ifndef ZEL_ATTRIBUTE_H
#define ZEL_ATTRIBUTE_H

#include "zel/zel_types.h"

struct binbuf;

ZEL_BEGIN_DECLS

/* Attribute flag bits. */
enum {
  attrflag_get_closed = 0x1,
  attrflag_set_closed = 0x2,
  attrflag_user_get_closed = 0x100,
  attrflag_user_set_closed = 0x200,
  attrflag_get_defer = 0x10000,
  attrflag_get_usurp = 0x20000,
  attrflag_get_defer_low = 0x40000,
  attrflag_get_usurp_low = 0x80000,
  attrflag_set_defer = 0x1000000,
  attrflag_set_usurp = 0x2000000,
  attrflag_set_defer_low = 0x4000000,
  attrflag_set_usurp_low = 0x8000000,
  attrflag_box = 0x10000000,
  attrflag_modified = 0x20000000
};

/* The record every attribute class begins with; plug-ins read its fields,
   so their order is frozen. */
typedef struct attribute {
  t_object ob;
  t_symbol *name;
  t_symbol *type;
  t_atom_long flags;
  method get;
  method set;
  t_object *filterget;
  t_object *filterset;
} t_attribute;

/* Creation. Each answers the new attribute, or null when memory (or, for
   thread-specific ones, a thread key) runs out. Null accessors mean the
   class's own; a null or empty type becomes "atom" for stored values. */
ZEL_API t_object *attribute_new(const char *name, t_symbol *type, long flags, method getter, method setter);
/* attribute_new with the class's accessors, holding the parsed text (a
   "symbol" attribute given no atoms holds the empty symbol). */
ZEL_API t_object *attribute_new_parse(const char *name, t_symbol *type, long flags, const char *text);
/* A value at a byte offset inside the owner; the type is kept as given. */
ZEL_API t_object *attr_offset_new(const char *name, t_symbol *type, long flags, method getter, method setter,
                                  long offset);
/* An array of at most size elements at offset; with a non-zero countoffset
   the owner holds the current count as a 64-bit integer there. Note the
   order: the count offset comes before the data offset. */
ZEL_API t_object *attr_offset_array_new(const char *name, t_symbol *type, long size, long flags, method getter,
                                        method setter, long countoffset, long offset);

/* Stored-value attributes made with a value (from a symbol, number,
   object, atoms, a message list, another object's attribute or value, or atom_setformat
   letters). In the last six forms a "symbol" attribute given no value
   holds the empty symbol. Null when the attribute cannot be made. */
ZEL_API t_object *attribute_new_sym(const char *name, t_symbol *type, long flags, t_symbol *value);
ZEL_API t_object *attribute_new_long(const char *name, t_symbol *type, long flags, t_atom_long value);
ZEL_API t_object *attribute_new_float(const char *name, t_symbol *type, long flags, double value);
ZEL_API t_object *attribute_new_obj(const char *name, t_symbol *type, long flags, void *value);
ZEL_API t_object *attribute_new_atoms(const char *name, t_symbol *type, long flags, long count, t_atom *atoms);
ZEL_API t_object *attribute_new_binbuf(const char *name, t_symbol *type, long flags, struct binbuf *list);
ZEL_API t_object *attribute_new_attrval(const char *name, t_symbol *type, long flags, t_symbol *attrname, void *source);
ZEL_API t_object *attribute_new_objval(const char *name, t_symbol *type, long flags, void *source);
ZEL_API t_object *attribute_new_format(const char *name, t_symbol *type, long flags, const char *format, ...);

/* Filter installers: 0, or -1 for a null attribute or when the filter
   cannot be made. Clip filters scale (when asked), then clip to min and max. */
ZEL_API t_zel_err attr_addfilterset_clip(t_object *attr, double min, double max, long usemin, long usemax);
ZEL_API t_zel_err attr_addfilterset_clip_scale(t_object *attr, double scale, double min, double max, long usemin,
                                               long usemax);
ZEL_API t_zel_err attr_addfilterget_clip(t_object *attr, double min, double max, long usemin, long usemax);
ZEL_API t_zel_err attr_addfilterget_clip_scale(t_object *attr, double scale, double min, double max, long usemin,
                                               long usemax);
/* As attr_addfilterset_clip. */
ZEL_API t_zel_err attr_addfilter_clip(t_object *attr, double min, double max, long usemin, long usemax);
/* The scaled set filter, then a get filter dividing by the scale. */
ZEL_API t_zel_err attr_addfilter_clip_scale(t_object *attr, double scale, double min, double max, long usemin,
                                            long usemax);
/* proc(owner, attr, count, atoms) changes the atoms in place. */
ZEL_API t_zel_err attr_addfilterset_proc(t_object *attr, method proc);
ZEL_API t_zel_err attr_addfilterget_proc(t_object *attr, method proc);

/* A setter that calls the method object held in the attribute's own
   attribute "typedfun"; 0 (KERR_BADPTR for a null attribute). Without a
   method object it posts "attr_typedfun_set: no method object". */
ZEL_API t_zel_err attr_typedfun_set(void *owner, t_object *attr, long count, t_atom *atoms);

ZEL_END_DECLS

#endif
