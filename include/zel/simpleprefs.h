/* Simple preferences: one free dictionary of remembered choices that any
   part may store in and read without declaring anything, kept in
   "zelsimplepreferences.json" in the settings folder. Each store leads to
   one write on the main thread (several stores in one main-queue pass to
   one); a write still pending at shut-down is made then. */
#ifndef ZEL_SIMPLEPREFS_H
#define ZEL_SIMPLEPREFS_H

#include "zel/dictionary.h"

ZEL_BEGIN_DECLS

/* Reads the file (an empty dictionary without one) and starts watching;
   once, early in start-up. */
ZEL_API void simpleprefs_init(void);
/* The dictionary, never null after simpleprefs_init; callers never free it. */
ZEL_API t_dictionary *simpleprefs_dictionary(void);
/* Writes a pending store now; shut-down. */
ZEL_API void simpleprefs_shutdown(void);

ZEL_END_DECLS

#endif
