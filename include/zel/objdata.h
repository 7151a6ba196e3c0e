/* Object categories and the object collection. The category table is
   read from "obj-qlookup.json" (the application's, merged with those of
   packages): each object's categories, palette entry and flags. The object
   collection keeps, per name space, the objects and texts typed recently
   (at most 20 in "recent"), saved in the simple preferences under
   "objectcollection". Main thread only. */
#ifndef ZEL_OBJDATA_H
#define ZEL_OBJDATA_H

#include "zel/dictionary.h"
#include "zel/hashtab.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Flags of a table entry. */
enum {
  OBJDATA_FLAG_PALETTE = 1, /* the entry has a "palette" dictionary */
  OBJDATA_FLAG_QUERY = 2,   /* a filter result from a browser query */
  OBJDATA_FLAG_AUDIO = 8,   /* a category holds "Tov" or "Audio" */
  OBJDATA_FLAG_RUVEX = 16   /* a category holds "Ruvex" */
};

/* The filter's test: non-zero keeps the object. role is "object" for
   table entries and the item's role name for query items. */
typedef long (*t_objdata_test)(void *data, t_symbol *name, t_symbol *digest, long flags, t_symbol *role);

/* 0, or -1 when the application's table cannot be found or read. */
ZEL_API long objdata_init(void);
ZEL_API long objdata_ismemberofcategory(t_symbol *object, t_symbol *category);
ZEL_API void *objdata_getcategorybadge(t_symbol *category);
ZEL_API void objdata_setcategorybadge(t_symbol *category, void *badge);
ZEL_API void objdata_addobjecttocategory(t_symbol *object, t_symbol *category);
/* A new table from category name to category record (freed with the
   table); null before objdata_init. Query objects answer "execute" (out
   count, out names, out role names; theirs) and "getlabel". */
ZEL_API t_hashtab *objdata_performfilter(t_objdata_test test, void *data, long flags, long count,
                                         t_object **queries);
/* The display order of two category records: "Basic" first, then by
   name with case. */
ZEL_API long objdata_categoryname_sort(t_object *a, t_object *b);
/* A category record's name, entry count and entries (sorted by name
   without case). */
ZEL_API t_symbol *objdata_category_getname(t_object *record);
ZEL_API long objdata_category_getcount(t_object *record);
ZEL_API t_dictionary *objdata_category_getentry(t_object *record, long index);

/* The object collection. */
ZEL_API void objectcollection_initclass(void);
ZEL_API void objectcollection_addobject(t_symbol *space, t_symbol *list, t_object *box);
ZEL_API void objectcollection_addtext(t_symbol *space, t_symbol *kind, t_symbol *list, t_symbol *text);
/* The collection of the key "first|second", made when missing. */
ZEL_API t_object *objectcollection_lookup(t_symbol *first, t_symbol *second);
/* The list (symbols, most recent first) of a collection; the array is the
   collection's. 0 with the count, -1 without the list. */
ZEL_API long objectcollection_getlist(t_object *collection, t_symbol *list, long *count, t_atom **atoms);

ZEL_END_DECLS

#endif
