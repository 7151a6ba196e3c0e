/* Collections: named groupings of material for the file browser (a list of
   files, a saved search, or a container of further collections). The
   user's ".zelcoll" files in "collections" of the user folder, the factory
   list "factory_content.json" in the application's "interfaces" folder and
   the packages' "collections" folders. Main thread only. */
#ifndef ZEL_COLLECTION_H
#define ZEL_COLLECTION_H

#include "zel/atomarray.h"
#include "zel/dictionary.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

enum {
  COLLECTION_TYPE_CONTAINER = 1,
  COLLECTION_TYPE_FILELIST = 2,
  COLLECTION_TYPE_UNKNOWN = 3,
  COLLECTION_TYPE_QUERY = 4
};
/* Source flags of the gathering calls. */
enum { COLLECTION_SOURCE_USER = 1, COLLECTION_SOURCE_FACTORY = 2, COLLECTION_SOURCE_PACKAGES = 4 };

/* Registers "collection", "collectionlist" and "collectionmanager", makes
   the manager and binds it to "##collectionmanager##". */
ZEL_API void collection_initclass(void);

/* A new collection (nobox object, freed with object_free); null for a
   missing or empty name. Texts are copied, dictionaries of a container
   become nested collections, anything else that fits no type is dropped. */
ZEL_API t_object *collection_new(t_symbol *name, long type, long argc, t_atom *argv);
ZEL_API t_object *collection_fromdictionary(t_dictionary *d);
/* The collection dictionary (a new one) of a collection. */
ZEL_API t_dictionary *collection_todictionary(t_object *collection);

/* Lists: a new list of the readable collections; null without any. */
ZEL_API t_object *collectionlist_fromdictionary(t_dictionary *d);
ZEL_API long collectionlist_read(const char *filename, short path, t_object **out);
ZEL_API long collectionlist_getsize(t_object *list);
ZEL_API t_object *collectionlist_getindex(t_object *list, long index);
/* The member of that name, containers searched with nested names
   ("outer/member"); not a copy. */
ZEL_API t_object *collectionlist_getnamed(t_object *list, t_symbol *name);
/* -1 for an empty list. */
ZEL_API long collectionlist_write(t_object *list, const char *filename, short path);
/* A new dictionary, null for an empty list. */
ZEL_API t_dictionary *collectionlist_todictionary(t_object *list);
/* A new array of name symbols, containers replaced by their nested names. */
ZEL_API t_atomarray *collectionlist_getnames(t_object *list);

/* Files of the user's collections folder. Names that would reach outside
   the folder ("/", "..", a leading ".") are refused with -1. */
ZEL_API long collection_write(t_object *collection, short path);
ZEL_API long collection_deletenamed(t_symbol *name);
ZEL_API long collection_renamenamed(t_symbol *oldname, t_symbol *newname);
ZEL_API long collection_updatefromdictionary(t_dictionary *d);

/* Reading from one source: a list file in path, or (null list file) the
   collection files of path (0: the user's collections folder). */
ZEL_API t_object *collection_getnamedinvol(const char *listfile, short path, t_symbol *name);
ZEL_API t_atomarray *collection_getatomarrayforvol(const char *listfile, short path);
ZEL_API long collection_getnamesinvol(const char *listfile, short path, long *count, t_symbol ***names);
ZEL_API long collection_getallnames(t_atomarray **out, long flags);
ZEL_API long collection_getall(t_atomarray **out, long flags);
ZEL_API t_object *collection_findnamed(t_symbol *name, long flags);
/* The file names the collection stands for, as keys with the value 1. */
ZEL_API void collection_maketestdictionary(t_object *collection, t_dictionary **out);

ZEL_END_DECLS

#endif
