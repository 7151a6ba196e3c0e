/* Classes: the record that names a class, sizes its instances, holds its
   constructor, destructor and method records, and the name spaces ("box"
   for what a patcher can hold, "nobox" for the rest) in which classes are
   registered by name. A class is built between class_new and
   class_register; registration marks its tables read-only so that any
   thread may read them without locking. Classes live until the program ends. */
#ifndef ZEL_CLASS_H
#define ZEL_CLASS_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

struct _hashtab;

/* One method record: selector, function, argument types ended by
   atomtype_nothing (at most 7 types). */
typedef struct messlist {
  t_symbol *selector;
  method function;
  char argtypes[8];
} t_messlist;

/* The class record. Plug-ins read these fields; their order is frozen. */
typedef struct zelclass {
  t_symbol *name;
  method destructor;
  t_atom_long instance_size;
  char short_header;
  char no_inlet;
  t_symbol *file_name;
  t_messlist *constructor;
  method menu_constructor;
  t_atom_ulong flags;
  t_atom_long method_count;
  t_messlist *methods;
  struct _hashtab *attributes;
  struct _hashtab *extra;
  t_atom_long obex_offset;
  struct _hashtab *method_objects;
  t_atom_long attr_get_cache;
  t_atom_long attr_target_cache;
  t_atom_long attr_getnames_cache;
  struct zelclass *superclass;
} t_class;

/* Class flags. */
enum {
  CLASS_FLAG_BOX = 0x1,
  CLASS_FLAG_NEWDICTIONARY = 0x4,
  CLASS_FLAG_METHODOBJECTS_ONLY = 0x8,
  CLASS_FLAG_UI = 0x10,
  CLASS_FLAG_ALIAS = 0x20,
  CLASS_FLAG_MULTITOUCH = 0x40,
  CLASS_FLAG_DO_NOT_PARSE_ATTR_ARGS = 0x80,
  CLASS_FLAG_NOZERO = 0x100,
  CLASS_FLAG_NOATTRIBUTES = 0x10000,
  CLASS_FLAG_PARAMETER = 0x40000,
  CLASS_FLAG_OBJECT_METHOD = 0x100000,
  CLASS_FLAG_PROXYMASTER = 0x400000,
  CLASS_FLAG_VALUEREFERENCE = 0x10000000
};

/* Creating and filling. The argument types follow as int arguments ended
   by 0. Null when memory runs out. */
ZEL_API t_class *class_new(const char *name, method constructor, method destructor, long size,
                           method menu_constructor, long type, ...);
/* 0, or KERR_BADPTR for a null class. Not locked: finish before registering
   or from one thread. */
ZEL_API t_zel_err class_addmethod(t_class *c, method m, const char *name, ...);
/* As class_addmethod, also for the method-object-only classes. */
ZEL_API t_zel_err class_replacemethod(t_class *c, method m, const char *name, ...);
/* Fills one record from a 0-ended list of int types (at most 7 kept). */
ZEL_API void messlist_init(t_messlist *record, method m, const char *name, ...);
/* The class's method object for the selector, or null. */
ZEL_API t_object *class_getmethod_object(t_class *c, t_symbol *selector);
ZEL_API t_zel_err class_addtypedwrapper(t_class *c, method m, const char *name, ...);
/* KERR_NONE, KERR_BADPTR (null class), KERR_GENERIC (name spaces not made
   yet) or KERR_DUPLICATE (name taken; never reported for "box"). A null
   space is "nobox". */
ZEL_API t_zel_err class_register(t_symbol *space, t_class *c);
ZEL_API t_zel_err class_doregister(t_symbol *space, t_class *c);
ZEL_API t_zel_err box_class_register(t_class *c);
/* Enters a copy of the record under another name; the copy shares tables. */
ZEL_API t_zel_err class_alias(t_class *c, t_symbol *name);
ZEL_API t_zel_err class_copy(t_symbol *space, t_symbol *name, t_symbol *new_space,
                             t_symbol *new_name);
/* Frees the record and its tables; the caller removes it from its space. */
ZEL_API t_zel_err class_free(t_class *c);

/* Finding. These may load a plug-in. */
ZEL_API t_class *class_findbyname(t_symbol *space, t_symbol *name);
ZEL_API t_class *class_findbyname_casefree(t_symbol *space, t_symbol *name);
/* Never loads; a null space is "nobox". */
ZEL_API t_class *class_getifloaded(t_symbol *space, t_symbol *name);
ZEL_API t_class *class_getifloaded_casefree(t_symbol *space, t_symbol *name);
/* 0 when a plug-in defining the class was loaded, else KERR_GENERIC. */
ZEL_API t_zel_err class_load(t_symbol *name);
ZEL_API t_symbol *class_nameget(t_class *c);
/* 1 when a class-table entry's key equals the symbol's text ignoring case. */
ZEL_API long class_symcompare_casefree(void *entry, t_symbol *s);
/* The space's class table, made when missing; null before kernel start-up. */
ZEL_API struct _hashtab *class_namespace_fromsym(t_symbol *space);
/* The space a class is registered in, or the empty symbol. */
ZEL_API t_symbol *class_namespace(t_class *c);
ZEL_API t_symbol *object_namespace(t_object *x);
/* The class names of a space in a new block the caller frees; 0. */
ZEL_API t_zel_err class_namespace_getclassnames(t_symbol *space, long *count, t_symbol ***names);

/* Class-wide values. */
ZEL_API t_zel_err class_extra_store(t_class *c, t_symbol *key, t_object *value);
ZEL_API t_zel_err class_extra_storeflags(t_class *c, t_symbol *key, t_object *value, long flags);
ZEL_API void *class_extra_lookup(t_class *c, t_symbol *key);
ZEL_API t_zel_err class_sticky(t_class *c, t_symbol *kind, t_symbol *name, t_object *value);
ZEL_API t_zel_err class_sticky_clear(t_class *c, t_symbol *kind, t_symbol *name);
ZEL_API t_zel_err class_addadornment(t_class *c, t_object *adornment);
ZEL_API void *class_adornment_get(t_class *c, t_symbol *name);
ZEL_API t_zel_err class_setpath(t_class *c, short path);
ZEL_API short class_getpath(t_class *c);
ZEL_API t_atom_long class_obexoffset_get(t_class *c);
ZEL_API void class_obexoffset_set(t_class *c, t_atom_long offset);
ZEL_API long class_is_box(t_class *c);
ZEL_API long class_is_ui(t_class *c);
ZEL_API long class_is_multitouch(t_class *c);
ZEL_API void class_set_ui(t_class *c);
ZEL_API void class_set_multitouch(t_class *c);
/* The attribute names as hashtab_getkeys gives them; none when hidden. */
ZEL_API t_zel_err class_attr_getnames(t_class *c, long *count, t_symbol ***names);
/* Fills types (room for 16) with the four-character types of the kinds. */
ZEL_API long typelist_make(t_fourcc *types, long kinds, short *count);

ZEL_END_DECLS

#endif
