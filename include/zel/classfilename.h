/* Plug-in bundle properties: the text keys and values a bundle lists under
   "TRVObjectProperties" in its information list (for example
   "trvfactoryexternal" "yes" for a plug-in shipped with the program), asked
   for by file or class name, and the check of a factory plug-in's version
   against the program's. Each file name's properties are read once per run
   and cached, also when the bundle cannot be read (then it has none).
   Main thread only; nothing here locks. */
#ifndef ZEL_CLASSFILENAME_H
#define ZEL_CLASSFILENAME_H

#include "zel/class.h"
#include "zel/hashtab.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The value of the property of the bundle filename in path, or null. With
   path 0 the bundle is located by name among plug-in files. The first call
   for a file name decides its properties for the rest of the run. */
ZEL_API t_symbol *classfilename_getproperty_forfile(t_symbol *filename, short path, t_symbol *property);
/* The same with path 0. */
ZEL_API t_symbol *classfilename_getproperty(t_symbol *filename, t_symbol *property);
/* The same for the file the class was loaded from; null for a null class. */
ZEL_API t_symbol *class_getproperty(t_class *c, t_symbol *property);
/* Stores the bundle's properties in table (property symbol to value
   symbol). 0; -1 when path is 0 or the bundle or its information list
   cannot be opened. Keys longer than 255 bytes and values longer than 511
   are cut at a character boundary. */
ZEL_API long classfilename_doreadproperties(t_symbol *filename, short path, t_hashtab *table);
/* For a factory plug-in (property "trvfactoryexternal" "yes") in a path
   other than 0: compares the bundle's "CFBundleVersion" (major.minor.patch,
   missing or unreadable parts 0) with the program's version. 0 when equal
   or not checked, 1 when the bundle is newer, -1 when older; with report a
   mismatch posts two bug lines naming objectname. */
ZEL_API long classfilename_verify_version(t_symbol *filename, short path, const char *objectname, long report);

ZEL_END_DECLS

#endif
