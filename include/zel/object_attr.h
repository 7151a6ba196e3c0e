/* Attributes by name. An object's attribute is looked up in its own table
   (extension-store key "attributes"), then in its class's table, then
   through the class's "attr_get" method. Values cross as count and atoms
   in the getter protocol of zel/attribute.h. Every write through this API
   marks the attribute modified and, unless external, sends "attr_modified"
   with the attribute to the object's clients. Declaring: class_addattr and
   its forms add to a class before it registers; object_addattr to one
   object at any time (clients hear "attr_added", "attr_deleted"). No locks
   of their own: stored values lock themselves; callers that need several
   changes to appear at once hold object_attr_lock. */
#ifndef ZEL_OBJECT_ATTR_H
#define ZEL_OBJECT_ATTR_H

#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/hashtab.h"

ZEL_BEGIN_DECLS

/* ---- finding, reading and writing */

/* The attribute, or null (null object or class, or no such attribute). */
ZEL_API t_object *object_attr_get(void *x, t_symbol *name);
/* The getter's or setter's result; KERR_GENERIC for a null object or
   pointer, or when no attribute of that name is found. */
ZEL_API t_zel_err object_attr_getvalueof(void *x, t_symbol *name, long *count, t_atom **atoms);
ZEL_API t_zel_err object_attr_setvalueof(void *x, t_symbol *name, long count, t_atom *atoms);
/* The method behind "get<name>": sends the name and value to the object's
   "dumpout" method; nothing without one. */
ZEL_API void *object_attr_getdump(void *x, t_symbol *selector, long count, t_atom *atoms);
/* Marks the attribute modified and sends "attr_modified" without changing
   it; KERR_GENERIC when there is no such attribute. */
ZEL_API t_zel_err object_attr_touch(void *x, t_symbol *name);
/* Touches every attribute named in the text (at most 256 names); 0 when
   each one was found, else KERR_GENERIC. */
ZEL_API t_zel_err object_attr_touch_parse(void *x, const char *names);

/* Plain values: getters answer 0, 0.0 or null when nothing can be read;
   setters KERR_GENERIC when there is no such attribute. */
ZEL_API t_atom_long object_attr_getlong(void *x, t_symbol *name);
ZEL_API t_atom_float object_attr_getfloat(void *x, t_symbol *name);
ZEL_API char object_attr_getchar(void *x, t_symbol *name);
ZEL_API t_symbol *object_attr_getsym(void *x, t_symbol *name);
ZEL_API void *object_attr_getobj(void *x, t_symbol *name);
ZEL_API t_zel_err object_attr_setlong(void *x, t_symbol *name, t_atom_long value);
ZEL_API t_zel_err object_attr_setfloat(void *x, t_symbol *name, t_atom_float value);
ZEL_API t_zel_err object_attr_setchar(void *x, t_symbol *name, char value);
ZEL_API t_zel_err object_attr_setsym(void *x, t_symbol *name, t_symbol *value);
ZEL_API t_zel_err object_attr_setobj(void *x, t_symbol *name, void *value);
/* Array getters fill at most max values and answer the attribute's full
   count (0 when nothing can be read). Array setters send at most 256. */
ZEL_API long object_attr_getlong_array(void *x, t_symbol *name, long max, t_atom_long *values);
ZEL_API long object_attr_getchar_array(void *x, t_symbol *name, long max, unsigned char *values);
ZEL_API long object_attr_getfloat_array(void *x, t_symbol *name, long max, float *values);
ZEL_API long object_attr_getdouble_array(void *x, t_symbol *name, long max, double *values);
ZEL_API long object_attr_getsym_array(void *x, t_symbol *name, long max, t_symbol **values);
ZEL_API t_zel_err object_attr_setlong_array(void *x, t_symbol *name, long count, const t_atom_long *values);
ZEL_API t_zel_err object_attr_setchar_array(void *x, t_symbol *name, long count, const unsigned char *values);
ZEL_API t_zel_err object_attr_setfloat_array(void *x, t_symbol *name, long count, const float *values);
ZEL_API t_zel_err object_attr_setdouble_array(void *x, t_symbol *name, long count, const double *values);
ZEL_API t_zel_err object_attr_setsym_array(void *x, t_symbol *name, long count, t_symbol *const *values);

/* ---- attribute arguments ("@name values...") and dictionaries */

/* The index of the first "@name" atom (a symbol or string object); the
   count (taken as 16 bits) when there is none. */
ZEL_API long attr_args_offset(long count, t_atom *atoms);
/* Sends each "@name" group to the object as the message name with its
   values; names the user cannot set are reported. Flag bit 0: a trailing
   "@name" without values is sent too. */
ZEL_API void attr_args_process(void *x, long count, t_atom *atoms);
ZEL_API void attr_args_process_flags(void *x, long count, t_atom *atoms, long flags);
/* Stores each "@name" group with values under name (one atom, or an atom
   array for two or more). */
ZEL_API void attr_args_dictionary(t_dictionary *d, long count, t_atom *atoms);
/* Sets every attribute the dictionary names, in its order and under its
   lock ("style", "parameter_enable" last, and box attributes skipped), then
   clears every attribute's modified mark. */
ZEL_API void attr_dictionary_process(void *x, t_dictionary *d);
/* Posts "invalid attribute <key>" for each key that is no attribute the
   user may set ("#P" and "##parameter_prototype##" are left alone). */
ZEL_API void attr_dictionary_check(void *x, t_dictionary *d);

/* ---- listing, permissions and marks */

/* The class's names then the object's own (each once) in a new block the
   caller frees; 0. Nothing when the class hides its attributes. */
ZEL_API t_zel_err object_attr_getnames(void *x, long *count, t_symbol ***names);
/* Appends the names a user may read and set and that are not hidden to
   *list (made when null). Flag bit 0: leave out box attributes; bit 1: only
   the object's own, without "autosave". */
ZEL_API void object_getattrlist(void *x, long flags, t_linklist **list);
/* The attribute's "usercanget"/"usercanset"; 0 when there is none. */
ZEL_API long object_attr_usercanget(void *x, t_symbol *name);
ZEL_API long object_attr_usercanset(void *x, t_symbol *name);
/* The object's own mark when it has one, else the attribute's own
   "invisible"/"disabled". */
ZEL_API long object_attr_getinvisible(void *x, t_symbol *name);
ZEL_API long object_attr_getdisabled(void *x, t_symbol *name);
/* Sets the object's mark and sends "attr_setinvisible"/"attr_setdisabled";
   KERR_GENERIC when there is no such attribute. */
ZEL_API t_zel_err object_attr_setinvisible(void *x, t_symbol *name, long flag);
ZEL_API t_zel_err object_attr_setdisabled(void *x, t_symbol *name, long flag);
/* Freezes (non-zero) the attribute on this object at its current value,
   or thaws it; sends "attr_freeze". KERR_GENERIC when there is no such
   attribute, or when thawing one that was never frozen. */
ZEL_API t_zel_err object_attr_freeze(void *x, t_symbol *name, long freeze);

/* ---- declaring attributes */

/* 0; KERR_BADPTR for a null class or attribute or one without a name;
   KERR_GENERIC when the table cannot be made. The class owns the attribute
   (a same-named one is freed). Before class_register only. */
ZEL_API t_zel_err class_addattr(t_class *c, t_object *attr);
/* A stored-value attribute holding the atoms (a "symbol" one given none
   holds the empty symbol); KERR_GENERIC when it cannot be made or added. */
ZEL_API t_zel_err class_addattr_atoms(t_class *c, const char *name, t_symbol *type, long flags, long count,
                                      t_atom *atoms);
ZEL_API t_zel_err class_addattr_parse(t_class *c, const char *name, t_symbol *type, long flags,
                                      const char *text);
/* The value from atom_setformat letters and arguments. */
ZEL_API t_zel_err class_addattr_format(t_class *c, const char *name, t_symbol *type, long flags,
                                       const char *format, ...);
ZEL_API t_object *class_attr_get(t_class *c, t_symbol *name);

/* As the class forms, for one object; clients hear "attr_added". */
ZEL_API t_zel_err object_addattr(void *x, t_object *attr);
ZEL_API t_zel_err object_addattr_atoms(void *x, const char *name, t_symbol *type, long flags, long count,
                                       t_atom *atoms);
ZEL_API t_zel_err object_addattr_parse(void *x, const char *name, t_symbol *type, long flags,
                                       const char *text);
ZEL_API t_zel_err object_addattr_format(void *x, const char *name, t_symbol *type, long flags,
                                        const char *format, ...);
/* 0 (also for an absent name); KERR_BADPTR for null arguments;
   KERR_GENERIC for an invalid object or one without attributes of its own.
   Delete sends "attr_deleted" then frees; chuck hands the attribute back to
   the caller's care without a word. */
ZEL_API t_zel_err object_deleteattr(void *x, t_symbol *name);
ZEL_API t_zel_err object_chuckattr(void *x, t_symbol *name);
/* The same for the object's own methods. */
ZEL_API t_zel_err object_deletemethod(void *x, t_symbol *selector);
ZEL_API t_zel_err object_chuckmethod(void *x, t_symbol *selector);
/* Adds to the object a clone of every attribute the table holds; 0. */
ZEL_API t_zel_err object_attrhash_apply(void *x, t_hashtab *table);

/* ---- attributes of attributes */

/* Adds attr to the class attribute named attrname; KERR_GENERIC (and an
   error line) when the class has none. */
ZEL_API t_zel_err class_attr_addattr(t_class *c, t_symbol *attrname, t_object *attr);
ZEL_API t_zel_err class_attr_addattr_atoms(t_class *c, const char *attrname, const char *name, t_symbol *type,
                                           long flags, long count, t_atom *atoms);
ZEL_API t_zel_err class_attr_addattr_parse(t_class *c, const char *attrname, const char *name, t_symbol *type,
                                           long flags, const char *text);
ZEL_API t_zel_err class_attr_addattr_format(t_class *c, const char *attrname, const char *name, t_symbol *type,
                                            long flags, const char *format, ...);
/* As the class forms, on the object's own copy of the attribute (made
   first, see object_attr_enforcelocal). */
ZEL_API t_zel_err object_attr_addattr(void *x, t_symbol *attrname, t_object *attr);
ZEL_API t_zel_err object_attr_addattr_atoms(void *x, const char *attrname, const char *name, t_symbol *type,
                                            long flags, long count, t_atom *atoms);
ZEL_API t_zel_err object_attr_addattr_parse(void *x, const char *attrname, const char *name, t_symbol *type,
                                            long flags, const char *text);
ZEL_API t_zel_err object_attr_addattr_format(void *x, const char *attrname, const char *name, t_symbol *type,
                                             long flags, const char *format, ...);
/* Gives the object its own copy of the attribute it sees (normally its
   class's), which hides that one from then on; 0 when it has one already;
   KERR_GENERIC (and an error line) when there is nothing to copy. */
ZEL_API t_zel_err object_attr_enforcelocal(void *x, t_symbol *attrname);
ZEL_API t_object *class_attr_attr_get(t_class *c, t_symbol *attrname, t_symbol *name);
ZEL_API t_zel_err class_attr_attr_setvalueof(t_class *c, t_symbol *attrname, t_symbol *name, long count,
                                             t_atom *atoms);
ZEL_API t_zel_err class_attr_attr_getvalueof(t_class *c, t_symbol *attrname, t_symbol *name, long *count,
                                             t_atom **atoms);
/* On the attribute the object sees (shared with its class unless the
   object has its own copy); KERR_GENERIC when there is none. */
ZEL_API t_object *object_attr_attr_get(void *x, t_symbol *attrname, t_symbol *name);
ZEL_API t_zel_err object_attr_attr_setvalueof(void *x, t_symbol *attrname, t_symbol *name, long count,
                                              t_atom *atoms);
ZEL_API t_zel_err object_attr_attr_getvalueof(void *x, t_symbol *attrname, t_symbol *name, long *count,
                                              t_atom **atoms);

/* ---- menu commands */

/* The class gets the method name (atomtype_gimmeback) calling handler, or
   command without one; 0. Before class_register only. */
ZEL_API t_zel_err class_addcommand(t_class *c, method command, method enabler, method handler,
                                   const char *name);
/* 0 and the function, or KERR_GENERIC (*fn null once a table was found). */
ZEL_API t_zel_err object_getcommand(void *x, t_symbol *name, method *fn);
ZEL_API t_zel_err object_getenabler(void *x, t_symbol *name, method *fn);
/* The command's answer for (x, name, count, atoms, result); 0 when none. */
ZEL_API t_zel_err object_handlecommand(void *x, t_symbol *name, long count, t_atom *atoms, t_atom *result);
/* The enabler's answer for (x, name); 0 when none. */
ZEL_API long object_commandenabled(void *x, t_symbol *name);

/* ---- other */

/* Replaces "#N" placeholders in the atoms by the owning patcher's
   arguments; KERR_GENERIC (atoms unchanged) outside any patcher. */
ZEL_API t_zel_err object_replaceargs(void *x, long count, t_atom *atoms, char keepunmatched,
                                     char keepstring);
/* Accessors of removed attributes: nothing to read, nothing changes. */
ZEL_API t_zel_err object_attr_obsolete_getter(void *owner, t_object *attr, long *count, t_atom **atoms);
ZEL_API t_zel_err object_attr_obsolete_setter(void *owner, t_object *attr, long count, t_atom *atoms);
ZEL_API void object_method_obsolete(void *x, t_symbol *selector, long count, t_atom *atoms);

ZEL_END_DECLS

#endif
