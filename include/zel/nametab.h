/* The object name table: for each declared object name, the file that
   defines it, its help name and help tab, with the reverse maps (file to
   object names, help name to files), and the help category tables. Filled
   by start-up files ("objectfile" and the category messages to the
   application object) and by built-in classes; nothing is ever removed.
   Main thread only; nothing here locks. */
#ifndef ZEL_NAMETAB_H
#define ZEL_NAMETAB_H

#include "zel/hashtab.h"
#include "zel/linklist.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The most file names one help name records. */
enum { NAMETAB_MAX_HELPFILES = 16 };

/* The files that share a help name. */
typedef struct _nametab_helpfiles {
  t_atom_long count;
  t_symbol *names[NAMETAB_MAX_HELPFILES];
} t_nametab_helpfiles;

/* Lists objectname as defined by filename, with its help name (the file
   name when helpname is the empty symbol or null) and help tab (may be
   null). A name declared again replaces its entry. */
ZEL_API void nametab_add(t_symbol *objectname, t_symbol *filename, t_symbol *helpname, t_symbol *helptab);
/* The listed file name into buffer (512 bytes, at most 511 characters) and
   1; 1 and nothing copied when the listed name is empty. An unlisted name
   gives the object name itself and 0. A name that would leave its folder
   (one holding a separator, or "." or "..") is never handed out as a file
   name: the buffer is emptied and 0 returned. */
ZEL_API long nametab_filename(char *buffer, t_symbol *objectname);
/* The listed help name into buffer (256 bytes, at most 255 characters) and
   1; otherwise (also for a name that would leave its folder) an empty
   buffer and 0. */
ZEL_API long nametab_helpname(char *buffer, t_symbol *objectname);
/* The listed help tab, or null. */
ZEL_API t_symbol *nametab_helptab(t_symbol *objectname);
/* The file name, less a suffix of the plug-in, patcher and text types, as
   a symbol: the first object name listed for that file and 1, or the
   stripped name itself and 0. */
ZEL_API long nametab_objectname(const char *filename, t_symbol **name);
/* The stripped file name (as nametab_objectname) through stripped, and the
   list of the file's entries, or null; the table keeps the list. */
ZEL_API t_linklist *nametab_oblist(const char *filename, t_symbol **stripped);
/* One more than the object names listed for the file, 1 when none. */
ZEL_API long nametab_objectcount(t_symbol *filename);
/* The files sharing the help name, or null; the table keeps the block. */
ZEL_API t_nametab_helpfiles *nametab_filenames_for_helpname(t_symbol *helpname);
/* Listed object names holding text (mode 0), beginning with it (mode 1), or
   holding it but not at the start (any other mode), in table order: a new
   block the caller frees (null and 0 when none). A text of fewer than two
   characters writes nothing. */
ZEL_API void nametab_getmatches(const char *text, long *count, t_symbol ***names, long mode);
/* Adds *name to the aliases of the class being set up by the plug-in
   loader, unless a box class of that name (in any case) is loaded. */
ZEL_API void nametab_makealias(t_symbol **name);

/* ---- help categories ---- */

/* Append category to the categories of a class name, of the first word of
   an object box's text, of a patcher tag, or of a general help name. The
   receiver (the application object) is not used. */
ZEL_API void nametab_defineclassnamehelpcategory(t_object *receiver, t_symbol *classname, t_symbol *category);
ZEL_API void nametab_definetexthelpcategory(t_object *receiver, t_symbol *word, t_symbol *category);
ZEL_API void nametab_definetaghelpcategory(t_object *receiver, t_symbol *tag, t_symbol *category);
ZEL_API void nametab_definegeneralhelpcategory(t_object *receiver, t_symbol *name, t_symbol *category);
/* Appends a help file and a help item to the category's help entries. */
ZEL_API void nametab_definehelpnameforcategory(t_object *receiver, t_symbol *category, t_symbol *helpfile,
                                               t_symbol *helpitem);
/* Appends the symbol to the atom array stored under key, or stores a new
   one-symbol array. */
ZEL_API void nametab_appendsym(t_hashtab *table, t_symbol *key, t_symbol *symbol);
/* Appends the category's help files to files and its help items to items
   (lists of symbols), in definition order; nothing for an unknown one. */
ZEL_API void nametab_entriesforcategory(t_symbol *category, t_linklist *files, t_linklist *items);
/* The help files and items of a box's categories: those of its object's
   class name, of the name its object answers to "generalhelpname", of the
   first word of an object box's ("newobj") text and of a patcher's
   ("jpatcher") first tag, in that order. *count gets the number of files;
   with files and items given, new blocks of that many symbols each, which
   the caller frees. */
ZEL_API void nametab_generalhelpforbox(t_object *box, long *count, t_symbol ***files, t_symbol ***items);

ZEL_END_DECLS

#endif
