/* File utilities the path layer needs from the system: the user's data
   folders, deleting, copying and moving whole folders and single files,
   removing an extended attribute from a tree, and the bundle folder that
   holds running code. Results are 0 or a negative file code (-43 not found,
   -48 exists, -5000 access denied...), with the further refusals each
   function lists. They run on the caller's thread and take no locks. */
#ifndef ZEL_FILEUTIL_H
#define ZEL_FILEUTIL_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The user's data folder ($XDG_DATA_HOME, else ~/.local/share) as a path id
   in *path. 0, or -1 (*path unchanged) when it has no path id. */
ZEL_API short cocoa_utils_appsupportfolderpath(short *path);
/* The shared data folder (the first of $XDG_DATA_DIRS, else
   /usr/local/share), not created. 0, or -1 (*path unchanged) when it does
   not exist. */
ZEL_API short cocoa_utils_usersharedfolderpath(short *path);
/* Deletes the folder name in path with everything in it. 0; 1 when the path
   cannot be made or nothing is there; else the system's code. */
ZEL_API short cocoa_utils_path_deletefolder(short path, const char *name);
/* Copies (move 0) or moves a folder to dstname in dstpath, replacing what is
   there; a replaced folder survives a copy that fails. Items whose path
   below the destination contains one of the skip symbols are left out
   (skipnames may be null). *outpath (may be null) is 0, then the new
   folder's path id. 0; 1 when a path cannot be made; else the system's
   code. */
ZEL_API short cocoa_utils_path_copyfolder(short srcpath, short dstpath, const char *dstname, short *outpath,
                                          long skipcount, const t_atom *skipnames, long move);
/* Copies or moves a file or folder between native paths. The same item:
   0, nothing done. A folder at dst: console error, -1. A file at dst is
   replaced, and survives a copy or move that fails. */
ZEL_API short cocoa_utils_copyfile(const char *src, const char *dst);
ZEL_API short cocoa_utils_movefile(const char *src, const char *dst);
/* Removes the extended attribute from the item (not following a link) and,
   for a folder, from every item below it; failures are ignored. 0, or -1
   when the path cannot be made. */
ZEL_API short cocoa_utils_removexattr(short path, const char *name, const char *attribute);
/* The bundle folder holding the running code (for a function: the image
   that holds it): the nearest enclosing bundle with this application's
   identifier, else the innermost bundle. A new kernel block the caller frees
   with sysmem_freeptr; null when the code lies in no bundle. */
ZEL_API char *GetCurrentlyExecutingBundle(void);
ZEL_API char *GetCurrentlyExecutingBundleOfFunction(const void *function);

ZEL_END_DECLS

#endif
