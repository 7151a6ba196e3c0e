/* File kinds: named groups of suffix-type pairs ("patcher", "helpfile",
   "textfile", ...) with an icon, and child kinds that apply only inside
   folders of a given name. A kind is an object of the "nobox" class
   "filekind" with the attributes "name", "parent" (read-only: the parent's
   name), "showextension", "definedfoldername", "iconfile" and "definedpath"
   (read-only). Kinds live until the process ends. Meant for the main
   thread. */
#ifndef ZEL_FILEKIND_H
#define ZEL_FILEKIND_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Adds the pair to the kind (made when new); the first kind to take a pair
   is the one its lookups find. */
ZEL_API void filekind_add(t_symbol *kind, t_symbol *suffix, t_symbol *type);
/* A new kind entered under its name; null when memory is lacking. */
ZEL_API t_object *filekind_new(t_symbol *name);
/* "definekind": a name, then "@parent", "@showextension" and "@folder"
   with their values. 0. */
ZEL_API t_zel_err filekind_define(void *receiver, t_symbol *s, long argc, t_atom *argv);
/* Posts every pair key with its kind. */
ZEL_API void filekind_dump(void);

/* The kind of the file name in the folder path (a child kind when one of
   the four nearest folders has its folder name): 0, or -1 when none. */
ZEL_API long filekind_getobj(const char *name, short path, t_object **kind);
/* The kind's name: 0; else -1 with "folder" or "file". */
ZEL_API long filekind_getname(const char *name, short path, t_symbol **kindname);
/* As filekind_getname for a file a folder listing gave with its type
   (never "fold"): the disk is read only when the suffix does not settle
   the type. */
ZEL_API long filekind_getname_listed(const char *name, short path, t_fourcc listed, t_symbol **kindname);
/* The kind of a bare name (type may be 0), reading nothing from disk: 0
   with its name, else -1 (kindname "file" or the empty symbol). */
ZEL_API long filekind_getname_fromfilename(const char *name, t_fourcc type, t_symbol **kindname);
/* The type of each of the kind's pairs: a new block the caller frees with
   sysmem_freeptr when allocated is 1. -1 when there is no such kind. */
ZEL_API long filekind_getfiletypes(t_symbol *kindname, long *count, t_fourcc **types, char *allocated);
/* The kind's icon file, or null. */
ZEL_API t_symbol *filekind_geticonfileforname(t_symbol *kindname);
/* The names of all kinds in ascending order: a new block the caller frees
   with sysmem_freeptr (null with count 0 when there are none). */
ZEL_API void filekind_getnames(long *count, t_symbol ***names);
/* Sorts symbols by their texts, byte by byte. 0, or -1. */
ZEL_API long symbolarray_sort(long count, t_symbol **symbols);
/* The kind's icon image with one reference for the caller, or null. */
ZEL_API void *filekind_nametoicon(t_symbol *kindname);

ZEL_END_DECLS

#endif
