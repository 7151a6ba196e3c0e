/* Loading plug-in classes ("externals") from bundles: a bundle "<name>.zlo"
   found by class name is checked for the processor the program runs on,
   loaded, and its entry function "ext_main" (older bundles: "main") is
   called inside a class-install context, so every class it registers is
   installed with its aliases. A bundle that failed is not tried again until
   the main queue next runs. Loading runs on the thread that creates the
   object, normally the main thread. */
#ifndef ZEL_EXTERNAL_H
#define ZEL_EXTERNAL_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Loads the class from the file in the path: an open collective first, then
   a ".zlo" bundle. 0 when loaded; -1 or a file-layer code otherwise. */
ZEL_API short external_load(const char *name, short path, t_symbol *classname);
/* Loads the bundle name in the path and runs its entry function. 0 when
   loaded; -1 or a file-layer code otherwise, with one error naming the
   class (none for a bundle that failed already in this burst). */
ZEL_API short external_bundleload(const char *name, const char *classname, short path);
/* 1 when the bundle (a folder path or a "file://" URL) holds code for this
   processor, else 0, also when it reports no architectures. */
ZEL_API long external_bundleload_contains_valid_architecture(const char *url);
/* Records message under the class name in the category's table of the
   top-level patcher being loaded; *first becomes 1 when the class had no
   record there, else 0. Outside a patcher load *first is left alone. */
ZEL_API void external_log_loadfail_to_toplevel_patcher(t_symbol *category, t_symbol *classname,
                                                       t_symbol *message, long *first);
/* Marks the bundle as failed until the main queue next runs. */
ZEL_API void external_loadfailset(short path, const char *name);
/* Forgets every failed bundle. */
ZEL_API void external_loadfailclear(void);
/* The interface translation of text, or text itself. */
ZEL_API const char *str_tr(const char *text);
/* No longer supported: posts a bug line; 0. */
ZEL_API long force_install(void);

ZEL_END_DECLS

#endif
