/* Object prototypes: saved attribute values for the boxes of one class,
   found at start-up in the "object-prototypes" folders of the application
   and of every enabled package, by class name and prototype name. Main
   thread only. */
#ifndef ZEL_PROTOTYPE_H
#define ZEL_PROTOTYPE_H

#include "zel/binbuf.h"
#include "zel/dictionary.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* One prototype file: its name with suffix, the prototype name (the file
   name without its document suffix) and its folder. */
typedef struct _prototype_file {
  t_symbol *filename;
  t_symbol *name;
  short path;
} t_prototype_file;

/* Gathers all prototypes, once. */
ZEL_API void prototype_init5(void);
ZEL_API t_prototype_file *prototype_getnamed(t_symbol *classname, t_symbol *name);
/* 0 with a new dictionary read from a ".zelproto" file; -1 (and *d null)
   for an unknown prototype, another kind of file or a file that is gone.
   Without a class name the first class in table order that has the name
   is taken. */
ZEL_API long prototype_getdictionary(t_symbol *classname, t_symbol *name, t_dictionary **d);
/* The result of reading the file into a new message list (the caller's);
   -1 for an unknown prototype. */
ZEL_API long prototype_getbinbuf(t_symbol *classname, t_symbol *name, t_binbuf **b);

ZEL_END_DECLS

#endif
