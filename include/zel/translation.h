/* The interface translation table that symbol_tr, gensym_tr, str_tr and
   sprintf_tr read. */
#ifndef ZEL_TRANSLATION_H
#define ZEL_TRANSLATION_H

#include "zel/hashtab.h"

ZEL_BEGIN_DECLS

/* Installs the table: a hashtab from symbol (English text) to symbol
   (translation), filled before it is installed and not changed afterwards,
   as it is read without a lock on any thread. Null removes it. */
ZEL_API void translation_core_map(t_hashtab *map);

/* 0 and the current translation's "interfaces" folder in *path when that
   folder holds the file name, else the English "interfaces" folder
   (path_sysnameinpath's answer). */
ZEL_API short translation_getinterfacepath(const char *name, short *path);

ZEL_END_DECLS

#endif
