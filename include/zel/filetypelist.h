/* File type lists: what a dialog, the locator or a plug-in accepts, as a
   fixed list of at most 128 entries that are four-character types or
   suffixes (with their dot), in the order added. An empty list accepts every
   file. A list and a types-and-suffixes record are kernel memory blocks:
   free them with sysmem_freeptr and types_and_suffixes_free. */
#ifndef ZEL_FILETYPELIST_H
#define ZEL_FILETYPELIST_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

enum { FILETYPELIST_MAX = 128 };

/* Entry kinds. */
enum { FILETYPELIST_TYPE = 0, FILETYPELIST_SUFFIX = 1 };

typedef struct _filetypelist_entry {
  char kind;
  union {
    t_fourcc type;
    t_symbol *suffix;
  } value;
} t_filetypelist_entry;

typedef struct _filetypelist {
  t_filetypelist_entry entries[FILETYPELIST_MAX];
  t_atom_long count;
} t_filetypelist;

/* The split form the native dialogs take. */
typedef struct _types_and_suffixes {
  t_fourcc *types;
  t_atom_long typecount;
  t_symbol **suffixes;
  t_atom_long suffixcount;
} t_types_and_suffixes;

/* ---- Building ---- */

/* A new list of one type entry per type; null for more than 128 types or
   when memory is lacking. */
ZEL_API t_filetypelist *filetypelist_from_types(const t_fourcc *types, long count);
/* Adds a suffix entry for each symbol beginning with ".", a type entry for
   any other symbol, while there is room (replace empties the list first).
   0 when an atom was no symbol, else 1. */
ZEL_API short filetypelist_addtypes(t_filetypelist *list, long argc, const t_atom *argv, short replace);
/* A new list of the record's types, then its suffixes; 0 (no list) when
   they are more than 128. */
ZEL_API short filetypelist_from_types_and_suffixes(const t_types_and_suffixes *record,
                                                   t_filetypelist **list);
/* A new record of the list's types and suffixes in list order; 0 with a
   null record when memory is lacking. */
ZEL_API short filetypelist_to_types_and_suffixes(const t_filetypelist *list,
                                                 t_types_and_suffixes **record);
/* Arrays for size elements each (null for 0), counts 0; -1 when memory is
   lacking (the record is then empty), else 0. */
ZEL_API short types_and_suffixes_setup(t_types_and_suffixes *record, long size);
/* Frees both arrays and clears the record. */
ZEL_API void types_and_suffixes_cleanup(t_types_and_suffixes *record);
/* Frees both arrays and the record. */
ZEL_API void types_and_suffixes_free(t_types_and_suffixes *record);

/* ---- Reading ---- */

/* The entry as a symbol (a type trimmed of trailing spaces); null outside
   the list. */
ZEL_API t_symbol *filetypelist_gettypesym(const t_filetypelist *list, long index);
/* One symbol atom per entry for the first argc entries ("????" for an
   entry that has none, answering 0); argv may be null to only check. */
ZEL_API short filetypelist_gettypes(const t_filetypelist *list, long argc, t_atom *argv);

/* ---- Matching ---- */

/* 1 when the name's suffix equals a suffix entry exactly (case counts) or
   a non-zero type equals a type entry; index gets the first such entry, -1
   for an empty list (which matches every file). */
ZEL_API short filetypelist_file_matches(const t_filetypelist *list, const char *name, t_fourcc type,
                                        long *index);
/* 1 when the name's suffix (ignoring case) or its registered type matches
   an entry, copied to entry. With no list or an empty one, entry describes
   the name (its type, else its suffix), 0 when it has no suffix. */
ZEL_API short fileformat_filetypelist_containsfiletype(const char *name, t_filetypelist_entry *entry,
                                                       const t_filetypelist *list);

ZEL_END_DECLS

#endif
