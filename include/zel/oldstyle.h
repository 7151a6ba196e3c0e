/* The old-style class API: a class defined by setup and addmess calls while
   the loader holds a definition open (plug-ins of the oldest kind), instances
   made from the class's old-style handle, and the small functions of the old
   API. Definitions run on the main thread; the calls that define do nothing
   while no definition is open. */
#ifndef ZEL_OLDSTYLE_H
#define ZEL_OLDSTYLE_H

#include "zel/class.h"

ZEL_BEGIN_DECLS

/* Defining. setup gives the constructor and its argument types (type, then
   ints ended by 0; at most 6 in all) and stores the handle at *ident when
   the definition ends; a menu function refuses the class. */
ZEL_API void setup(t_messlist **ident, method makefun, method freefun, long size, method menufun,
                   int type, ...);
/* Appends a method; types as ints ended by 0, at most 7 kept. */
ZEL_API void addmess(method f, const char *selector, ...);
ZEL_API void addbang(method f);
ZEL_API void addint(method f);
ZEL_API void addfloat(method f);
/* "in1".."in9" (an integer) and "ft1".."ft9" (a float); a number outside
   1..9 posts "inlet method out of range" and is taken as 1. */
ZEL_API void addinx(method f, short n);
ZEL_API void addftx(method f, short n);
ZEL_API void class_setname(const char *classname, const char *filename);
/* Marks the class as having no first inlet. */
ZEL_API void class_noinlet(t_messlist *handle);
ZEL_API void class_setnoinlet(t_class *c);
/* Registers the class being defined under another name too. */
ZEL_API void alias(const char *name);

/* Instances of the class in the handle's record 0; null when allocation
   fails. newobject(NULL) first builds an empty class. box_obj_new defines
   the class through definefn on first use and stores its handle at *ident. */
ZEL_API void *newobject(void *handle);
ZEL_API void *c_newobject(t_messlist *handle);
ZEL_API void *box_obj_new(t_messlist **ident, method definefn);

/* The object the object-creation object makes for the selector and atoms;
   null when there is no such object or no constructor of that name. */
ZEL_API void *newinstance(t_symbol *s, short count, t_atom *atoms);

/* The version number (0x860 until set). */
ZEL_API long zelversion(void);
ZEL_API void zelversion_set(short version);
/* The current logical time in milliseconds: of the calling thread's
   scheduler (else the global one), cut towards zero; of the object's
   scheduler as a double. On the audio thread, the time of its vector. */
ZEL_API t_atom_long gettime(void);
ZEL_API t_atom_long getschedtime(void);
ZEL_API double gettime_forobject(t_object *x);
/* Retired: 0, and nothing. */
ZEL_API long getexttime(void);
ZEL_API void evnum_incr(void);

/* "symobject": an object holding a symbol, for symbol lists. */
typedef struct symobject {
  t_object obj;
  t_symbol *sym;
  long flags;
  void *thing;
} t_symobject;

/* A new symobject holding s (the empty symbol for null); null when memory
   runs out. */
ZEL_API t_symobject *symobject_new(t_symbol *s);
/* 1 when the symobject holds the symbol, else 0 (a linklist match function). */
ZEL_API long symobject_linklist_match(void *x, void *s);

ZEL_END_DECLS

#endif
