/* Locating files by name: a path written into the name, open collectives,
   the folder of the patcher the current event runs for, the default path,
   the search-path cache and, with slow-but-complete searching, the search
   path itself. Names are writable buffers of MAX_PATH_CHARS bytes: a
   search may add a suffix of a wanted type or take an alias's target name;
   a failed search leaves the name as it was. types with ntypes <= 0 means
   any type. The searches take no lock of their own; any thread. */
#ifndef ZEL_LOCATEFILE_H
#define ZEL_LOCATEFILE_H

#include "zel/filetypelist.h"
#include "zel/path.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Flags of locatefile_extended_flags. */
enum {
  LOCATEFILE_NOCOLLECTIVES = 1,
  LOCATEFILE_COLLECTIVESONLY = 2,
  LOCATEFILE_NOPATCHERFOLDER = 8 /* also skips the default path */
};

/* ---- The general search: 0 when found, non-zero when not ---- */

/* After the collective being loaded and the current project, the search
   with flags 0. */
ZEL_API short locatefile_extended(char *name, short *path, t_fourcc *type, const t_fourcc *types,
                                  short ntypes);
/* The current project's search (unless limited to collectives), else the
   search with flags. Also bound to "__locatefile_extended_flags__". */
ZEL_API short locatefile_extended_flags(char *name, short *path, t_fourcc *type, const t_fourcc *types,
                                        short ntypes, long flags);
/* The search itself, without normalising the name or asking the project. */
ZEL_API short locatefile_extended_flags_internal(char *name, short *path, t_fourcc *type,
                                                 const t_fourcc *types, short ntypes, long flags);
/* The search driven by a type list: entry gets the list entry the file
   matched. 0; or -1 with the name emptied and path 0. */
ZEL_API short path_locatefile_filetypelist(char *name, short *path, t_filetypelist_entry *entry,
                                           const t_filetypelist *list);

/* ---- Older entry points ---- */

/* A message-list file ("zelb" or "TEXT", no alias); isbinary 1 for "zelb". */
ZEL_API short locatefile(char *name, short *path, short *isbinary);
/* Any file or folder of that name; foundname (MAX_PATH_CHARS bytes) gets
   the name found. 0 or 1. */
ZEL_API short locateanyfile(const char *name, char *foundname, short *path);
/* A file (no alias) of the type and creator (0: any). */
ZEL_API short locatefiletype(char *name, short *path, t_fourcc type, t_fourcc creator);
/* The default path, then the search path; no collectives, cache or
   suffixes. */
ZEL_API short locatefilelist(char *name, short *path, t_fourcc *type, const t_fourcc *types, short ntypes);

/* ---- Parts of the search ---- */

/* A name that is itself a path (relative to the default path, or
   absolute), with its type and creator checked. 0 or -1. */
ZEL_API short path_searchpathname(char *name, short *path, t_fourcc *type, const t_fourcc *types,
                                  t_fourcc creator, short ntypes);
/* The file in one folder; an alias only with resolve (outpath: its
   target's folder). 0 or the failure code. */
ZEL_API short path_findfile(const char *name, short path, short *outpath, t_fourcc *type,
                            const t_fourcc *types, t_fourcc creator, short ntypes, short resolve);
/* path_findfile over every folder of a list. 0, else non-zero. */
ZEL_API short path_searchfilelist(t_pathlink *list, const char *name, short *path, t_fourcc *type,
                                  const t_fourcc *types, t_fourcc creator, short ntypes, short resolve);
/* The first folder of the list holding name as a file or folder. 0 or 1. */
ZEL_API short path_searchanyfile(t_pathlink *list, const char *name, short *path);
/* The default path, then its suffix search. 0 or -1. */
ZEL_API short path_locatefile_defaultsearchpath(char *name, short *path, t_fourcc *type,
                                                const t_fourcc *types, short ntypes);
/* The name with each suffix of the wanted types, in each folder of the
   list; the name gets the suffix found. 0 or -1. */
ZEL_API short path_pathlistextendedsearch(t_pathlink *list, char *name, short *path, t_fourcc *type,
                                          const t_fourcc *types, short ntypes);
/* The open collectives (of the project's device when there is a project).
   lowpriority tells a match that later ones outrank. 0 or -1. */
ZEL_API short locatefile_extended_flags_internal_xpcoll(char *name, short *path, t_fourcc *type,
                                                        const t_fourcc *types, short ntypes,
                                                        short *lowpriority);
/* The suffix search in the collectives. 0 or -1. */
ZEL_API short path_xpcollextendedsearch(char *name, short *path, t_fourcc *type, const t_fourcc *types,
                                        short ntypes, short *lowpriority);
/* Follows an alias: a folder target gives its id and an empty name (a
   package, with packages set, counts as a file), a file its folder's id
   and its name. 0 or -1. */
ZEL_API short path_resolvefile(char *name, short path, short *outpath);
ZEL_API short path_resolvefile_pack(char *name, short path, short *outpath, short packages);
/* The folders that apply to the current event (a collective's temporary
   folder, or the project's search path): a new block of count ids the
   caller frees with sysmem_freeptr. The count; 0 and null when none. Also
   bound to "__path_getsearchpath_forcontext__". */
ZEL_API short path_getsearchpath_forcontext(short *count, short **ids);

ZEL_END_DECLS

#endif
