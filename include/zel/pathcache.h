/* The search-path file cache: for each cached folder the names of its
   files, indexed by full name and by base name (the name without its type's
   suffix), each folder watched so that changes on disk reach the cache. The
   kernel keeps one cache for the search path (path_getcache); projects and
   collectives make private ones. A cache has no lock of its own: it is
   changed on the main thread; look-ups run on the thread that locates a
   file. Names are compared ignoring the case of ASCII letters. */
#ifndef ZEL_PATHCACHE_H
#define ZEL_PATHCACHE_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _pathcache_fast t_pathcache_fast;
typedef struct _folder_entry t_folder_entry;
typedef struct _file_entry t_file_entry;

/* Called with its argument and the path id when a cached folder changes. */
typedef void (*t_pathcache_folderchanged)(void *arg, short path);

/* A new empty cache with size slots per table (101 for 0 or less); null
   when a table cannot be made. Freed with pathcache_fast_free. */
ZEL_API t_pathcache_fast *pathcache_fast_new(long size);
ZEL_API void pathcache_fast_free(t_pathcache_fast *cache);
ZEL_API void pathcache_fast_setfolderchangedcallback(t_pathcache_fast *cache, t_pathcache_folderchanged fn,
                                                     void *arg);

/* Reads the folder's files into the cache and watches it, replacing an
   earlier entry of the folder. 0; -1 for a folder named "node_modules" or
   beginning with ".", or one that cannot be opened. */
ZEL_API long pathcache_fast_addfolder(t_pathcache_fast *cache, short path);
/* Adds one file to a folder entry (folder may be null); type 0 finds the
   type from the suffix; fileref (may be null) is the kernel's file
   reference, giving the date and size. The new entry, or null. */
ZEL_API t_file_entry *pathcache_fast_addfileinfolder(t_pathcache_fast *cache, t_folder_entry *folder,
                                                     const char *name, short path, t_fourcc type,
                                                     void *fileref);
/* Adds one file that belongs to no folder entry. 0 or -1. */
ZEL_API long pathcache_fast_addfile(t_pathcache_fast *cache, const char *name, short path, t_fourcc type);
ZEL_API void pathcache_fast_removefolder(t_pathcache_fast *cache, short path);
/* Removes one file (name in lower case); path 0 removes the file a look-up
   finds. 0 or -1. */
ZEL_API long pathcache_fast_removefileinfolder(t_pathcache_fast *cache, const char *name, short path);

/* Finds name (MAX_PATH_CHARS bytes; replaced by the file's name with its
   case) among the wanted types (ntypes 0: any): 0 with its folder and type,
   else -1 and name unchanged. Warns once about a name that several folders
   of the search path hold. */
ZEL_API long pathcache_fast_locatefile(t_pathcache_fast *cache, char *name, short *path, t_fourcc *type,
                                       const t_fourcc *types, long ntypes);
/* The same, also giving the file entry. */
ZEL_API long pathcache_fast_locate_entry(t_pathcache_fast *cache, char *name, short *path, t_fourcc *type,
                                         const t_fourcc *types, long ntypes, t_file_entry **entry);
/* 1 when the folder is cached, else 0. */
ZEL_API long pathcache_fast_containsfolder(t_pathcache_fast *cache, short path);
/* A new list of the path ids of every cached folder (the caller frees it
   with object_free; the ids are no objects). */
ZEL_API struct _linklist *pathcache_fast_getpaths(t_pathcache_fast *cache);
/* Writes the cache's folders and files to the program log. */
ZEL_API void pathcache_fast_dump(t_pathcache_fast *cache);
/* Records a further folder holding a file of that name (main cache only). */
ZEL_API void pathcache_fast_add_duplicate(t_pathcache_fast *cache, t_symbol *name, short path);
/* Posts the further folders recorded for the name (main cache only). */
ZEL_API void pathcache_fast_post_duplicates(t_pathcache_fast *cache, t_symbol *name);

/* The MD5 text of the folder's files (name, date, size each), in a new
   kernel block the caller frees with sysmem_freeptr. 0 or -1. */
ZEL_API long folder_entry_getsignature(t_folder_entry *folder, char **text);

/* The search path's cache: built once at application start-up (unless the
   preference switch is off), then kept in step with the search path. */
ZEL_API void path_buildcache(void);
ZEL_API t_pathcache_fast *path_getcache(void);
ZEL_API void path_dumppathcache(void);
/* The main cache's folder-changed function: a folder gone from disk leaves
   the search path with its sub-folders; one still there is re-read, with
   new sub-folders of a recursive folder joining the search path. */
ZEL_API void path_pathcache_notifyfolderchanged(void *arg, short path);

ZEL_END_DECLS

#endif
