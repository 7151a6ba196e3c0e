/* The patcher document in its least form: a "jpatcher" ("nobox") made from
   a "patcher" dictionary holds the boxes of its "boxes" array; each box
   holds the object made from its text ("newobj") or from its "zelclass",
   or a sub-patcher from its own "patcher" dictionary; a box whose class
   cannot be made is a placeholder keeping its saved dictionary. Every patcher enters the
   loadbang queue when made and leaves it when freed. Main thread only. */
#ifndef ZEL_JPATCHER_H
#define ZEL_JPATCHER_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Visits one patcher; non-zero stops the walk. */
typedef long (*t_jpatcher_visit_fn)(t_object *patcher, void *arg);

/* Registers "jpatcher" and the box class "newobj" ("nobox") and hands the
   kernel's loaders the patcher operations they use; start-up. */
ZEL_API void jpatcher_initclass(void);

/* The box with that scripting name, or null. */
ZEL_API t_object *jpatcher_getnamedbox(t_object *patcher, t_symbol *name);
/* Visits the patcher and its sub-patchers; flag 2 visits sub-patchers first
   and the patcher last. The patcher at which a visit stopped goes to
   *result (null when none stopped). 0, or -1 for a null patcher. */
ZEL_API t_zel_err jpatcher_traverse_flags(t_object *patcher, t_jpatcher_visit_fn fn, void *arg,
                                          t_object **result, long flags);
/* Gives the parameters of the patcher and its sub-patchers their initial
   values (there are none yet). */
ZEL_API void jpatcher_loadbang_parameter(t_object *patcher);
/* Shows an error bar in the patcher's window (through the patcher service
   table); button and address may be null. */
ZEL_API void jpatcher_error_obtrusive(t_object *patcher, t_object *owner, const char *text, const char *button,
                                      t_symbol *address, t_symbol *noshowkey);
/* Binds the table whose entries the next patcher copies into its extension
   store; the previous table. */
ZEL_API t_object *jpatcher_setnextobexprototype(t_object *table);
/* "appversion"::"modernui" of a patcher dictionary (0 when absent); with
   null, of the document being loaded ("modernui" of the dictionary bound
   to "##loader_appversion##"), 1 when none is. */
ZEL_API long jpatcher_dictionary_modernui(t_object *dictionary);
/* The number of boxes, and box number index (null past the end). */
ZEL_API long jpatcher_getboxcount(t_object *patcher);
ZEL_API t_object *jpatcher_getbox(t_object *patcher, long index);

/* The object the box holds (null for none). */
ZEL_API t_object *jbox_get_object(t_object *box);
/* Nonzero for a placeholder: a box whose "zelclass" names no class. */
ZEL_API long jbox_get_bogus(t_object *box);
/* A placeholder's copy of the dictionary it was loaded from (the box owns
   it), null for other boxes. */
ZEL_API struct _dictionary *jbox_get_saveddictionary(t_object *box);
/* The box's scripting name (the empty symbol for none). */
ZEL_API t_symbol *jbox_get_varname(t_object *box);
/* Renames the box; the patcher's clients hear "varname_unset" (old name)
   and "varname_set" (new name) with the box. */
ZEL_API void jbox_set_varname(t_object *box, t_symbol *name);

ZEL_END_DECLS

#endif
