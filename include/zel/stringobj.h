/* Text values: the framework that the "string" box, the "string." operator
   classes and "array.join" are built on (input methods that turn any
   message into one text, per-object input strings and registered output
   strings, the lock record), and the "string" box with its wrapper class
   "stringwrap". The registry is in zel/value_registry.h. Positions and
   counts of the operators are UTF-8 characters, read by lead bytes. */
#ifndef ZEL_STRINGOBJ_H
#define ZEL_STRINGOBJ_H

#include "zel/class.h"
#include "zel/zel_types.h"
#include "zel/zelstring.h"

ZEL_BEGIN_DECLS

/* Input kinds handed down the input path to "atomproc". */
enum {
  STRINGOBJ_KIND_INT = 1,
  STRINGOBJ_KIND_FLOAT = 2,
  STRINGOBJ_KIND_LIST = 3,
  STRINGOBJ_KIND_ANYTHING = 4,
  STRINGOBJ_KIND_STRING = 7
};

/* Bits of stringobj_setupclass's flags: the first eight leave an input
   method out; the last two put a refusing method in place of "dictionary"
   or "array" (winning over 16 and 32). */
enum {
  STRINGOBJ_NO_INT = 1,
  STRINGOBJ_NO_FLOAT = 2,
  STRINGOBJ_NO_LIST = 4,
  STRINGOBJ_NO_ANYTHING = 8,
  STRINGOBJ_NO_DICTIONARY = 16,
  STRINGOBJ_NO_ARRAY = 32,
  STRINGOBJ_NO_STRING = 64,
  STRINGOBJ_NO_INLETINFO = 128,
  STRINGOBJ_REFUSE_DICTIONARY = 0x100000,
  STRINGOBJ_REFUSE_ARRAY = 0x200000
};

/* Slots of a lock record: inputs from 0, outputs from
   STRINGOBJ_LOCK_OUTBASE (or from the object's input count when it has
   more inputs); stringobj_lockrecord_size gives what an object needs (at
   least STRINGOBJ_LOCK_SLOTS). The record comes in zeroed. */
enum { STRINGOBJ_LOCK_OUTBASE = 8, STRINGOBJ_LOCK_SLOTS = 16 };

/* Inlet record: its input text (locking on, not registered) and, from
   index 1, a proxy. */
typedef struct _stringobj_inlet {
  t_object ob;
  t_object *owner;
  t_atom_long index;
  t_string *string;
  void *proxy;
} t_stringobj_inlet;

/* Outlet record: its output text (locking on) registered under name. */
typedef struct _stringobj_outlet {
  t_object ob;
  t_object *owner;
  t_atom_long index;
  t_string *string;
  t_symbol *name;
  void *outlet;
} t_stringobj_outlet;

/* ---- framework ---- */
ZEL_API void stringobj_support_init(void);
/* Input methods, the counts, class flag 0x10000000 and the destructor hook. */
ZEL_API void stringobj_setupclass(t_class *c, long in, long out, long flags);
/* Inlet records in-1..0, outlet records out-1..0 and, always, the object
   mutex. */
ZEL_API void stringobj_setupobject_direct(t_object *x, long in, long out);
ZEL_API void *stringobj_inlet_new(t_object *owner, t_atom_long index);
ZEL_API void stringobj_inlet_free(t_stringobj_inlet *x);
ZEL_API void *stringobj_outlet_new(t_object *owner, t_atom_long index);
ZEL_API void stringobj_outlet_free(t_stringobj_outlet *x);
ZEL_API long stringobj_lockrecord_size(t_object *x);
ZEL_API long stringobj_lockrecord_outbase(t_object *x);
/* Object mutex, then input read locks in inlet order, then output write
   locks in outlet order (null record: the mutex only). */
ZEL_API t_zel_err stringobj_lock_direct(t_object *x, t_string **record, long in, long out);
/* Releases what the lock took and clears the record's slots. */
ZEL_API void stringobj_unlock(t_object *x, t_string **record);
/* The input path: -1 when there was nothing to set or no memory, else 0. */
ZEL_API t_atom_long stringobj_setatoms(t_object *x, t_symbol *s, long count, t_atom *atoms, long kind);
ZEL_API t_atom_long stringobj_atomproc_default(t_object *x, long count, t_atom *atoms, long kind);
/* Stores into the inlet's text; on inlet 0 calls "bang"; 1 for another inlet. */
ZEL_API t_atom_long stringobj_stringproc_default(t_object *x, const char *text);
ZEL_API void stringobj_method_unsupported(t_object *x, t_symbol *s, long count, t_atom *atoms);
ZEL_API void stringobj_freeobject(t_object *x);
ZEL_API void string_internals_init(void);
/* The character position at or after start where pattern first occurs in
   text, or -1. */
ZEL_API t_atom_long stringobj_indexof_impl(const char *text, const char *pattern, t_atom_long start);

/* ---- the string box ---- */
ZEL_API void stringobj_initclass(void);
ZEL_API void *stringobj_new(t_symbol *classname, long count, t_atom *atoms);
ZEL_API void stringobj_free(t_object *x);
ZEL_API t_zel_err stringobj_setattr_name(t_object *x, void *attr, long count, t_atom *atoms);
ZEL_API t_zel_err stringobj_getattr_length(t_object *x, void *attr, long *count, t_atom **atoms);
ZEL_API t_atom_long stringobj_stringproc(t_object *x, const char *text);

ZEL_END_DECLS

#endif
