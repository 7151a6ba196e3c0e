/* The class finder: class names grouped in categories, both kept in
   alphabetical order ignoring case, for the application's object lists.
   Duplicates are kept. Main thread only. */
#ifndef ZEL_FINDER_H
#define ZEL_FINDER_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Adds the class name to the category (made when new). The receiver (the
   application object) is not used. 0. */
ZEL_API long finder_symaddclass(t_object *receiver, t_symbol *category, t_symbol *classname);
/* The category's class names in order, in a new block the caller frees,
   and their count; count 0 (block untouched) for an unknown or empty one. */
ZEL_API void finder_getclasses(t_symbol *category, long *count, t_symbol ***classes);
/* Posts every category ("cat: %s") and its class names (" %s"). */
ZEL_API void finder_test(void);
/* For plug-ins of the older style; does nothing. */
ZEL_API void finder_addclass(const char *category, const char *classname);

ZEL_END_DECLS

#endif
